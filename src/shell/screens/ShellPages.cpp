#include "shell/screens/ShellPages.h"

#include "core/MyColors.h"
#include "core/S.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ShellPages {

void addNotAvailableLine(QVBoxLayout *column, QWidget *page)
{
    // Equal stretches above and below share the free height, which keeps the line in the middle.
    column->addStretch();
    auto *line = new QLabel(QStringLiteral("این بخش هنوز در این نسخه در دسترس نیست."), page);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch();
}

QWidget *placeholder(const QString &title)
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("placeholderPage"));
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    page->setPalette(pal);
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout();
    auto *back = new QToolButton(page);
    back->setObjectName(QStringLiteral("placeholderBack"));
    // The page runs right to left, so the bar starts at the right edge and back points right.
    back->setArrowType(Qt::RightArrow);
    back->setAutoRaise(true);
    QPointer<QWidget> self(page);
    QObject::connect(back, &QToolButton::clicked, page, [self] {
        if (self)
            Common::closePage(self);
    });
    bar->addWidget(back);
    auto *t = new QLabel(title, page);
    t->setFont(AppFonts::font(15, true));
    // Stretch 1 gives the title the width the button leaves.
    bar->addWidget(t, 1);
    v->addLayout(bar);
    addNotAvailableLine(v, page);
    return page;
}

QWidget *welcomePlaceholder()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("welcomePage"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, MyColors::color_primary_dark());
    // The labels inherit this white from the page; without it they would take the application's
    // text colour on the dark fill.
    pal.setColor(QPalette::WindowText, MyColors::text_always_white());
    page->setPalette(pal);
    auto *v = new QVBoxLayout(page);
    v->addStretch();
    auto *t = new QLabel(S::app_name(), page);
    t->setFont(AppFonts::font(26, true));
    t->setAlignment(Qt::AlignCenter);
    v->addWidget(t);
    auto *line = new QLabel(QStringLiteral("خوش آمدید. برای شروع وارد حساب کاربری خود شوید."), page);
    line->setAlignment(Qt::AlignCenter);
    v->addWidget(line);
    v->addStretch();
    return page;
}

} // namespace ShellPages
