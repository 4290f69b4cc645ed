#include "labels/screens/PrintPageFrame.h"

#include "ui/CommonUi.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace PrintPageFrame {

QVBoxLayout *build(QWidget *page, const QString &title, const QString &barName, std::function<void()> print,
                   std::function<void()> save)
{
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<QWidget> self(page);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.title = title;
    bar.desc = title;
    bar.onClose = [self] {
        if (self)
            Common::closePage(self);
    };
    auto *appBar = new MyAppBar(bar);
    appBar->setObjectName(barName);
    col->addWidget(appBar);

    bindIntent<PrintIntent>(page, [self, print = std::move(print)] {
        if (self && print)
            print();
    });
    bindIntent<SaveIntent>(page, [self, save = std::move(save)] {
        if (self && save)
            save();
    });
    QTimer::singleShot(0, page, [self] {
        if (self)
            self->setFocus();
    });
    return col;
}

} // namespace PrintPageFrame
