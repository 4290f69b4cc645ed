/*
 * Builds the widgets and menu entries of a product's view and asks for its profit. Data lines
 * become table rows, rows become a named table, and section folds such widgets under a title. Menu
 * entries close the shown sheet before they open a screen by its registry name, and they hand the
 * caller's refresh on as that screen's close callback. askProfit is the one piece that waits for a
 * worker, and it ties the answer to the view's life.
 */
#include "product/screens/ProductViewParts.h"

#include "core/MyColors.h"
#include "core/WhenDone.h"
#include "product/Product.h"
#include "records/Benefit.h"
#include "records/InOut.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/Waiting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace ProductViewParts {

MyTableRow::Ptr tableRow(const ProductViewData::Line &l, std::function<void()> onClick)
{
    // A divider returns before onClick is used, so a callback passed with one is dropped.
    if (l.divider) {
        auto r = std::make_shared<MyTableRow>();
        r->value = QString();
        r->color = MyColors::text_black();
        return r;
    }
    MyTableRow::Ptr r = PageLook::tableLine(l.title, l.value, std::move(onClick));
    // Other lines keep the colour that tableLine gave them.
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
    // Takes the rest of the row; without it the layout would centre the fixed-size circle in the
    // full width.
    h->addStretch(1);
    return holder;
}

QWidget *nameHeader(const QString &name, const QString &nameObject, bool wrap)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(8, 0, 8, 0);
    auto *icon = new QLabel;
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::Box, MyColors::color_attention(), 24).pixmap(24, 24));
    row->addWidget(icon);
    auto *text = new MyText(name.isEmpty() ? QStringLiteral("-") : name,
                            {.bold = true, .color = MyColors::text_black(), .size = 16});
    text->setObjectName(nameObject);
    if (wrap)
        text->setWordWrap(true);
    row->addWidget(text, 1);
    return w;
}

std::function<void()> closeAndOpen(const QString &screen, ScreenHooks::Args args, std::function<void()> onClose)
{
    // Everything is captured by value because the entry runs long after this call has returned.
    // closeShown names no sheet, so it has to run while the menu is still the one shown.
    return [screen, args, onClose] {
        MyBottomSheet::closeShown();
        ScreenHooks::open(screen, args, onClose);
    };
}

MyBtn *reportButton(qint64 productId, double textSize, int type)
{
    auto *report = new MyBtn(
        [productId] {
            ScreenHooks::open(QStringLiteral("ActivityReport"), {{Product::ID, productId}});
        },
        QStringLiteral("برای مشاهده لیست ورودی و خروجی کالا روی این قسمت کلیک کنید."),
        {.text_size = textSize, .type = type, .wrap = true});
    report->setObjectName(QStringLiteral("reportButton"));
    return report;
}

QList<BottomSheetStruct> stockEntries(QWidget *context, qint64 productId, const ScreenHooks::Args &moveArgs,
                                      std::function<void()> refresh)
{
    const qint64 id = productId;
    ScreenHooks::Args in = moveArgs;
    // Set after moveArgs is copied, so these win over the same keys in it: if moveArgs names
    // product 7 and productId is 9, both editors get 9.
    in.insert(InOut::ID, qint64(0));
    in.insert(InOut::PRODUCT_ID, id);
    // Copied before the direction is set, so the two maps differ only in "input".
    ScreenHooks::Args out = in;
    in.insert(QStringLiteral("input"), true);
    out.insert(QStringLiteral("input"), false);
    QList<BottomSheetStruct> items;
    items.append({.title = QStringLiteral("ثبت ورودی جدید"),
                  .icon = MyIcons::Kind::Add,
                  .onClick = closeAndOpen(QStringLiteral("ActivityAddOrEditInputOutput"), in, refresh),
                  .barColor = MyColors::sell_color()});
    items.append({.title = QStringLiteral("ثبت خروجی جدید"),
                  .icon = MyIcons::Kind::Add,
                  .onClick = closeAndOpen(QStringLiteral("ActivityAddOrEditInputOutput"), out, refresh),
                  .barColor = MyColors::buy_color()});
    // The transfer entry builds its own sheet when it is tapped, by which time the context widget
    // may be gone; the host window then takes its place.
    QPointer<QWidget> ctx(context);
    items.append({.title = QStringLiteral("انتقال کالا به انبار دیگر"),
                  .icon = MyIcons::Kind::CompareArrows,
                  .onClick = [ctx, id, refresh] {
                      // The first sheet is closed before the second is shown. Each entry of the
                      // second closes that one in turn through closeAndOpen.
                      MyBottomSheet::closeShown();
                      QList<BottomSheetStruct> sub;
                      sub.append({.title = QStringLiteral("لیست انتقالات کالا"),
                                  .icon = MyIcons::Kind::ListNumbered,
                                  .onClick = closeAndOpen(QStringLiteral("ActivityTransferList"),
                                                          {{InOut::PRODUCT_ID, id}}, refresh)});
                      sub.append({.title = QStringLiteral("انتقال جدید کالا"),
                                  .icon = MyIcons::Kind::Add,
                                  .onClick = closeAndOpen(QStringLiteral("ActivityAddOrEditProductTransfer"),
                                                          {{InOut::ID, qint64(0)}, {InOut::PRODUCT_ID, id}}, refresh)});
                      MyBottomSheet(ctx ? ctx.data() : Common::hostWindow(), sub).show();
                  }});
    // Opens the same screen as reportButton, but with refresh as the close callback, which the
    // button does not pass.
    items.append({.title = QStringLiteral("لیست ورودی و خروجی کالا"),
                  .icon = MyIcons::Kind::BarChart,
                  .onClick = closeAndOpen(QStringLiteral("ActivityReport"), {{Product::ID, id}}, refresh)});
    return items;
}

QFuture<double> askProfit(QObject *view, qint64 productId, std::function<void(double)> done)
{
    // Nothing here cancels the worker when the view goes away; its answer is just dropped. The
    // future is returned so that the caller can follow the work itself.
    QFuture<double> worker = Benefit::getProductBenefitByThread(productId, QStringLiteral("product"));
    QPointer<QObject> self(view);
    whenDone<double>(worker, view, [self, done](double profit) {
        if (self)
            done(profit);
    });
    return worker;
}

} // namespace ProductViewParts
