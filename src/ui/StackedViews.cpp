/*
 * Gives pages a stack of views and builds the views they share. stack() prepares the page and
 * installs the layout, show() then switches views in it, and shown() reports the current one by
 * its object name, so a view needs a name to be recognised.
 */
#include "ui/StackedViews.h"

#include "ui/CommonUi.h"
#include "ui/PageLook.h"
#include "core/SectionLayout.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace StackedViews {

QStackedLayout *stack(QWidget *page, const QString &objectName)
{
    PageLook::prepare(page, objectName);
    auto *s = new QStackedLayout(page);
    s->setContentsMargins(0, 0, 0, 0);
    return s;
}

void show(QStackedLayout *stack, QWidget *view)
{
    // The check keeps a view from being added again; a view already in the stack is only brought
    // to the front.
    if (stack->indexOf(view) < 0)
        stack->addWidget(view);
    stack->setCurrentWidget(view);
}

QString shown(const QStackedLayout *stack)
{
    QWidget *w = stack->currentWidget();
    return w ? w->objectName() : QString();
}

QWidget *refused()
{
    QWidget *no = Common::noPermissionUi();
    no->setObjectName(QStringLiteral("noPermission"));
    return no;
}

QWidget *loading(QWidget *page, const QString &text)
{
    QWidget *w = Common::loading_screen(text);
    w->setObjectName(QStringLiteral("loading"));
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    // Esc works only while the focus is inside this view, so it doesn't act for the other views of
    // the stack.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(esc, &QShortcut::activated, page, [page] { Common::closePage(page); });
    return w;
}

QWidget *listView(QVBoxLayout **column)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("list"));
    *column = new QVBoxLayout(view);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(0);
    return view;
}

// The area owns the content; the caller only fills the returned layout. The stretches 1, 100 and 1
// give the column nearly the whole width until it reaches its maximum, and the rest goes to the
// sides: were the limit 600, a 1000 wide area inside the margins would leave 200 on each side.
QVBoxLayout *centredColumn(QScrollArea *area, const QString &areaName, int marginX, int marginY, int spacing)
{
    area->setObjectName(areaName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(marginX, marginY, marginX, marginY);
    auto *column = new QWidget;
    column->setMaximumWidth(SectionLayout::formMaxWidth);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    area->setWidget(content);
    return rows;
}

} // namespace StackedViews
