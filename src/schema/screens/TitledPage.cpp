/*
 * Builds the bar-over-scroll-area layout of a page and swaps its scrolled content: the area that
 * makeTitledPage returns is the one to hand to replaceContent.
 */
#include "schema/screens/TitledPage.h"

#include "ui/MyAppBar.h"
#include "ui/PageLook.h"
#include "ui/ScreenClose.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea *makeTitledPage(QWidget *page, const QString &objectName, const QString &title)
{
    QVBoxLayout *col = PageLook::column(page, objectName);
    col->setSpacing(0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.title = title;
    bar.desc = title;
    // The guarded pointer turns a close that arrives after the page is gone into nothing.
    bar.onClose = [self = QPointer<QWidget>(page)] {
        if (self)
            closeScreenOf(self);
    };
    col->addWidget(new MyAppBar(bar));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    return scroll;
}

void replaceContent(QScrollArea *area, QWidget *content)
{
    // setWidget alone would delete the old content at once; taking it out first leaves the
    // deletion to the event loop.
    if (QWidget *old = area->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    content->setAutoFillBackground(false);
    area->setWidget(content);
}
