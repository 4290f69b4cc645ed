#include "product/screens/ProductViewParts.h"

#include "core/MyColors.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/PageLook.h"
#include "ui/Waiting.h"

#include <QHBoxLayout>

namespace ProductViewParts {

MyTableRow::Ptr tableRow(const ProductViewData::Line &l, std::function<void()> onClick)
{
    if (l.divider) {
        auto r = std::make_shared<MyTableRow>();
        r->value = QString();
        r->color = MyColors::text_black();
        return r;
    }
    MyTableRow::Ptr r = PageLook::tableLine(l.title, l.value, std::move(onClick));
    if (l.redTitle)
        r->color = MyColors::red();
    return r;
}

QWidget *table(const QList<MyTableRow::Ptr> &rows, const QString &name)
{
    QWidget *t = MyTableRow::myTable(rows);
    t->setObjectName(name);
    return t;
}

QWidget *section(const QList<QWidget *> &children, const QString &title, const QString &name, bool open)
{
    MyExpandLayout::Options o;
    o.initialStateOpen = open;
    auto *s = new MyExpandLayout(children, title, o);
    s->setObjectName(name);
    return s;
}

QWidget *progressCircle(const QString &name)
{
    auto *holder = new QWidget;
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(8, 4, 8, 4);
    auto *circle = new WaitSpinner;
    circle->setObjectName(name);
    circle->setFixedSize(8, 8);
    h->addWidget(circle);
    h->addStretch(1);
    return holder;
}

std::function<void()> closeAndOpen(const QString &screen, ScreenHooks::Args args, std::function<void()> onClose)
{
    return [screen, args, onClose] {
        MyBottomSheet::closeShown();
        ScreenHooks::open(screen, args, onClose);
    };
}

} // namespace ProductViewParts
