/*
 * Describes the contents of the dashboard as plain data: quick actions, list tiles, add-ons and
 * tools, each with its texts and mostly with a Target, which is a screen name plus named
 * arguments. Nothing is opened here; the caller takes the Target and does that. No state is kept
 * between calls, but newSellTarget reads a setting each time, so lists built earlier do not follow
 * a later change of it. The functions at the end choose the layout from a width.
 */
#include "lists/DashboardMenu.h"

#include "core/MyColors.h"
#include "db/Settings.h"

#include <QColor>

namespace DashboardMenu {
namespace {

// -1 as a party is the shop itself, 0 a party the editor asks for.
Target invoice(qint64 buyer, qint64 seller)
{
    // So invoice(0, -1) is a sale whose buyer is still to be chosen, and invoice(-1, 0) a purchase
    // whose seller is.
    return {QStringLiteral("ActivityAddOrEditBuySell"),
            {{QStringLiteral("buyer_id"), buyer}, {QStringLiteral("seller_id"), seller}}};
}

// Uses the same party values as invoice: payRecive(0, -1) is money received, payRecive(-1, 0)
// money paid. The zeros are written as qint64(0) so that the variants hold the same type as the
// party ids and not an int.
Target payRecive(qint64 payer, qint64 receiver)
{
    return {QStringLiteral("ActivityAddOrEditPayRecive"),
            {{QStringLiteral("payer_id"), payer},
             {QStringLiteral("receiver_id"), receiver},
             {QStringLiteral("pay_recive_id"), qint64(0)},
             {QStringLiteral("buy_sell_id"), qint64(0)},
             {QStringLiteral("is_draft"), false}}};
}

// Party values as in payRecive. Here the cheque's own id is the one that is 0, along with the
// invoice it could belong to.
Target cheque(qint64 payer, qint64 receiver)
{
    return {QStringLiteral("ActivityAddOrEditCheque"),
            {{QStringLiteral("cheque_id"), qint64(0)},
             {QStringLiteral("buy_sell_id"), qint64(0)},
             {QStringLiteral("payer_id"), payer},
             {QStringLiteral("receiver_id"), receiver},
             {QStringLiteral("is_draft"), false}}};
}

// The sides are those of the original deal, not of the way the goods travel back: a returned sale
// is productBack(0, -1), with the shop still the seller. The list conditions for "back_sell" and
// "back_buy" rely on the same sides.
Target productBack(qint64 buyer, qint64 seller)
{
    return {QStringLiteral("ActivityAddOrEditProductBack"),
            {{QStringLiteral("buyer_id"), buyer},
             {QStringLiteral("seller_id"), seller},
             {QStringLiteral("back_buy_sell_id"), qint64(0)}}};
}

// The kind has to be one that ActivityListsState knows; for another one it finds no list
// description and loads nothing.
Target list(const QString &kind) { return {QStringLiteral("ActivityLists"), {{QStringLiteral("kind"), kind}}}; }

Target plain(const QString &screen) { return {screen, {}}; }

} // namespace

// The setting counts as on when it is not stored. Both the quick action and the F3 key get their
// target here, so they follow the same choice.
Target newSellTarget()
{
    if (Settings::getBoolean(QStringLiteral("enable_three_sell_sessions"), true))
        return {QStringLiteral("ActivityThreeSaleSessions"), {{QStringLiteral("buyer_id"), qint64(0)}}};
    return invoice(0, -1);
}

// The texts "F3" to "F6" are labels only; functionKeyTarget decides what the keys do, so a change
// in one place needs the same change in the other. The last entry, the tools, has an empty Target:
// there is no single screen behind it, and its choices come from toolEntries.
QList<QuickAction> quickActions()
{
    return {
        {QStringLiteral("فروش جدید"), QStringLiteral("فروش داشتید؟-از این قسمت ثبت کنید."), QStringLiteral("sell"),
         QStringLiteral("F3"), MyColors::sell_color(), newSellTarget()},
        {QStringLiteral("خرید جدید"), QStringLiteral("خرید کردید؟-از این قسمت ثبت کنید."), QStringLiteral("buy"),
         QStringLiteral("F4"), MyColors::buy_color(), invoice(-1, 0)},
        {QStringLiteral("دریافت جدید"), QStringLiteral("دریافتی داشتید؟-از این قسمت ثبت کنید."),
         QStringLiteral("recive"), QStringLiteral("F5"), MyColors::recive_color(), payRecive(0, -1)},
        {QStringLiteral("پرداخت جدید"), QStringLiteral("پرداخت کردید؟-از این قسمت ثبت کنید."), QStringLiteral("pay"),
         QStringLiteral("F6"), MyColors::pay_color(), payRecive(-1, 0)},
        {QStringLiteral("چک دریافتی"), QStringLiteral("چک دریافت کردید؟-از این قسمت ثبت کنید."),
         QStringLiteral("cheqeu_recive"), QString(), MyColors::recive_color(), cheque(0, -1)},
        {QStringLiteral("چک پرداختی"), QStringLiteral("چک پرداخت کردید؟-از این قسمت ثبت کنید."),
         QStringLiteral("cheqeu_pay"), QString(), MyColors::pay_color(), cheque(-1, 0)},
        {QStringLiteral("برگشت از فروش"), QStringLiteral("کالا برگشت داده شده؟-از این قسمت ثبت کنید."),
         QStringLiteral("back_sell"), QString(), MyColors::back_from_sell_color(), productBack(0, -1)},
        {QStringLiteral("برگشت از خرید"),
         QStringLiteral("کالا برگشت داده‌اید؟-از این قسمت ثبت کنید."),
         QStringLiteral("back_buy"), QString(), MyColors::back_from_buy_color(), productBack(-1, 0)},
        {QStringLiteral("پیش‌فاکتور"),
         QStringLiteral("ثبت پیش‌فاکتور جدید\n"),
         QStringLiteral("invoice"),
         QString(),
         MyColors::transparent(),
         {QStringLiteral("ActivityAddOrEditPreInvoice"),
          {{QStringLiteral("pre_invoice_id"), qint64(0)}, {QStringLiteral("person_id"), qint64(0)}}}},
        {QStringLiteral("ابزارها"),
         QStringLiteral("تبدیل رقم به حروف\nتغییر گروهی قیمت کالاها"),
         QStringLiteral("tools"),
         QString(),
         MyColors::transparent(),
         {}},
    };
}

// Repeats the targets of the first four quick actions. Any other key gives nullopt, which lets the
// caller tell a key without a function from one with a target.
std::optional<Target> functionKeyTarget(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_F3:
        return newSellTarget();
    case Qt::Key_F4:
        return invoice(-1, 0);
    case Qt::Key_F5:
        return payRecive(0, -1);
    case Qt::Key_F6:
        return payRecive(-1, 0);
    default:
        return std::nullopt;
    }
}

// The first six tiles pass the kinds of ActivityListsState. The last one has an empty Target
// because it stands for the further lists given by otherLists, so a caller has to check for that
// before opening a screen.
QList<ListTile> listTiles()
{
    using K = MyIcons::Kind;
    return {
        {QStringLiteral("لیست فروش‌ها"), K::Cart, MyColors::sell_color(), list(QStringLiteral("sells"))},
        {QStringLiteral("لیست خریدها"), K::Cart, MyColors::buy_color(), list(QStringLiteral("buyes"))},
        {QStringLiteral("لیست دریافت‌ها"), K::Payments, MyColors::recive_color(),
         list(QStringLiteral("recives"))},
        {QStringLiteral("لیست پرداخت‌ها"), K::Payments, MyColors::pay_color(),
         list(QStringLiteral("payes"))},
        {QStringLiteral("لیست برگشت از فروش"), K::Undo, MyColors::back_from_sell_color(),
         list(QStringLiteral("back_sell"))},
        {QStringLiteral("لیست برگشت از خرید"), K::Redo, MyColors::back_from_buy_color(),
         list(QStringLiteral("back_buy"))},
        {QStringLiteral("لیست پیش‌فاکتورها"),
         K::LongReceipt,
         QColor(0x00, 0x96, 0x88),
         {QStringLiteral("ActivityPreInvoiceList"), {{QStringLiteral("person_id"), qint64(0)}}}},
        {QStringLiteral("لیست آخرین تغییرات"), K::Clock, QColor(0x61, 0x61, 0x61),
         plain(QStringLiteral("ActivityLastChanges"))},
        {QStringLiteral("سایر لیست‌ها"), K::More, QColor(0x67, 0x3a, 0xb7), {}},
    };
}

// The lists behind the last tile of listTiles; their screens take no arguments.
QList<ListTile> otherLists()
{
    return {
        {QStringLiteral("خدمات"), MyIcons::Kind::Star, MyColors::color_attention(),
         plain(QStringLiteral("ActivityListService"))},
        {QStringLiteral("هزینه‌های فاکتور"), MyIcons::Kind::Wallet, MyColors::color_attention(),
         plain(QStringLiteral("ActivityListInvoiceCost"))},
    };
}

QList<AddOn> addOns(bool employeeAccount)
{
    QList<AddOn> out;
    // The staff entry comes first and is left out for an employee account, which moves the others
    // up by one: seven entries or six. An entry should therefore be recognised by its content and
    // not by its index.
    if (!employeeAccount)
        out.append({QStringLiteral("مدیریت کارکنان"), QStringLiteral("لیست کارکنان"), QStringLiteral("marketers"),
                    MyColors::color_attention_reverse(), plain(QStringLiteral("ActivityMarketerList"))});
    out.append({
        {QStringLiteral("سامانه ارسال پیامک"),
         QStringLiteral("لیست پیام‌ها - قالب‌های پیامکی"), QStringLiteral("sms"),
         MyColors::color_attention(), plain(QStringLiteral("ActivitySmsList"))},
        {QStringLiteral("آنلاین شاپ"), QStringLiteral("تنظیمات آنلاین شاپ"), QStringLiteral("store"), MyColors::red(),
         plain(QStringLiteral("ActivityOnlineShop"))},
        {QStringLiteral("سفارشات"), QStringLiteral("لیست سفارشات ثبت شده - ثبت سفارش جدید با کاتالوگ"),
         QStringLiteral("order"), MyColors::sell_color(), plain(QStringLiteral("ActivityOrderList"))},
        {QStringLiteral("کاتالوگ"),
         QStringLiteral("ساخت کاتالوگ کالا - برای سفارش گیری سریع‌تر"),
         QStringLiteral("catalog"), MyColors::sell_color(), plain(QStringLiteral("ActivitycatalogList"))},
        {QStringLiteral("چاپخونه"), QStringLiteral("چاپ لیبل کالا"), QStringLiteral("print"), MyColors::green(),
         plain(QStringLiteral("ActivityChapkhane"))},
        {QStringLiteral("رابط برنامه نویسی"), QStringLiteral("(API)"), QStringLiteral("api"),
         MyColors::color_attention(), plain(QStringLiteral("ActivityAPI"))},
    });
    return out;
}

// The database statistics are offered to an admin only, and last, so the first three entries keep
// their places for everyone. The admin condition is applied in this list; toolTarget maps
// whichever tool it is given.
QList<ToolEntry> toolEntries(bool admin)
{
    QList<ToolEntry> out = {
        {Tool::DigitToWord, QStringLiteral("تبدیل رقم به متن")},
        {Tool::SumCalculator, QStringLiteral("جمع هوشمند اعداد")},
        {Tool::MergeSales, QStringLiteral("تجمیع کالاهای چند فاکتور")},
    };
    if (admin)
        out.append({Tool::DbStatistics, QStringLiteral("آمار دیتابیس")});
    return out;
}

Target toolTarget(Tool tool)
{
    // Has no default case, so a compiler can warn when a new Tool is not handled; a value outside
    // the enum ends at the empty Target below.
    switch (tool) {
    case Tool::DigitToWord:
        return plain(QStringLiteral("ActivityDigitToWord"));
    case Tool::SumCalculator:
        return {QStringLiteral("ActivitySumCalculator"),
                {{QStringLiteral("title"), QStringLiteral("جمع هوشمند اعداد")}, {QStringLiteral("flag"), false}}};
    // The first of two steps: this screen lets the user pick several sales, and the picked ids
    // then go through mergeSalesTarget.
    case Tool::MergeSales:
        return {QStringLiteral("ActivitySelect"),
                {{QStringLiteral("kind"), QStringLiteral("sells")}, {QStringLiteral("is_multi_select"), true}}};
    case Tool::DbStatistics:
        return plain(QStringLiteral("ActivityDbTablesInfo"));
    }
    return {};
}

Target mergeSalesTarget(const QList<qint64> &saleIds)
{
    // The arguments are variants, so the ids are wrapped one by one into a QVariantList, in the
    // given order and with duplicates kept.
    QVariantList ids;
    for (qint64 id : saleIds)
        ids << id;
    return {QStringLiteral("ActivityTops.tajmiSells"), {{QStringLiteral("ids"), ids}}};
}

// 700 is still narrow and 701 is wide. listsLayout uses the same limit for BelowTiles, so the two
// have to be changed together.
bool isWide(int width) { return width > 700; }

// Goes from two columns straight to four: 1050 gives 2 and 1051 gives 4.
int quickActionColumns(int width) { return width > 1050 ? 4 : 2; }

// Up to 700 the lists go below the tiles, from 701 to 874 they take one column, and from 875 two.
ListsLayout listsLayout(int width)
{
    if (width <= 700)
        return ListsLayout::BelowTiles;
    if (width < 875)
        return ListsLayout::OneColumn;
    return ListsLayout::TwoColumns;
}

} // namespace DashboardMenu
