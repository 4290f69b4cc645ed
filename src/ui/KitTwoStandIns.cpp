/*
 * Offers clipboard, width and page opening services; pages go through the navigator when there is
 * one and otherwise open as plain Qt windows.
 */
#include "ui/KitTwoStandIns.h"

#include "shell/screens/MyNavi.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QScreen>

namespace KitTwoStandIn {

void copyToClipboard(const QString &text)
{
    // Excluding both brackets inside the match leaves a lone sign alone: in "a < b" nothing is
    // removed.
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    QString plain = text;
    plain.remove(tag);
    QApplication::clipboard()->setText(plain);
}

int getScreenWidth(QWidget *context)
{
    if (context && context->window())
        return context->window()->width();
    const QScreen *s = QApplication::primaryScreen();
    return s ? s->geometry().width() : 800;
}

void openActivity(QWidget *page, std::function<void()> onResume)
{
    if (MyNavi *navi = MyNavi::navi()) {
        navi->push(page, [onResume](const QVariant &) {
            if (onResume)
                onResume();
        });
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close is what makes onResume run here.
    QObject::connect(page, &QObject::destroyed, qApp, [onResume] {
        if (onResume)
            onResume();
    });
    page->show();
}

} // namespace KitTwoStandIn

void closeScreenOf(QWidget *context)
{
    if (!context)
        return;
    // A page that is not on top, or that pop refuses, lets the search climb to outer navigators
    // and finally close the window.
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *navi = qobject_cast<MyNavi *>(w->parentWidget())) {
            if (navi->top() == w && navi->pop())
                return;
        }
    }
    context->window()->close();
}
