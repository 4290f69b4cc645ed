/*
 * Turns a report's state and rows into the Persian texts that are shown: the title, the header
 * cells, the row cells and the summary block. The entity picks the columns, and the kind of a row
 * picks its label and which of its amounts is printed, so the header and the row builders must
 * change together to keep cells under their titles. An amount goes to the formatter as a number
 * with an optional stored text. Nothing is kept between calls; names come from lookups by id.
 */
#include "reports/EntityReportTexts.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/FundAcc.h"
#include "records/ProductHelper.h"
#include "records/Service.h"
#include "records/Store.h"

#include <cmath>

namespace EntityReport {

// The first filter that is set wins, in the order written here: an input with both a person and a
// store is titled by the person alone. With no filter set the title is empty.
QString getTitle(const Input &in)
{
    if (in.personId > 0)
        return QStringLiteral("معاملات ") + Person::getName(in.personId);
    if (!in.employeeUsername.isEmpty())
        return QStringLiteral("معاملات کارمند ") + in.employeeUsername;
    // Either id is enough, and the variant comes first: productId 7 with skuId 12 gives the name
    // of variant 12, while skuId 0 falls back to product 7.
    if (in.productId > 0 || in.skuId > 0)
        return QStringLiteral("گزارش ") + (in.skuId >= 1 ? SKU::getName(in.skuId) : Product::getName(in.productId));
    if (in.serviceId >= 1)
        return QStringLiteral("گزارش ") + Service::getName(in.serviceId);
    if (in.fundAccId > 0)
        return QStringLiteral("لیست وازیر و برداشت از ") + FundAcc::getName(in.fundAccId);
    if (in.storeId >= 1)
        return QStringLiteral("گزارش انبار ") + Store::getName(in.storeId);
    return {};
}

// The list's length is the number of columns: five for products, stores and persons, four for
// accounts and services. The row builders return the same lengths, with an empty fifth cell where
// a row has nothing to put there.
QStringList getFirstRow(Entity entity, bool newToOld)
{
    const QString money = Test::small(QStringLiteral(" (") + G::currency() + u')');
    const QString time = QStringLiteral("زمان ") + (newToOld ? QStringLiteral("↓") : QStringLiteral("↑"));
    const QString kind = QStringLiteral("نوع");
    switch (entity) {
    case Entity::Product:
    case Entity::Store:
        return {kind, QStringLiteral("تعداد"), QStringLiteral("فی") + money, time, QStringLiteral("موجودی")};
    case Entity::Person:
        return {kind, QStringLiteral("مبلغ") + money, QStringLiteral("مانده") + money, time, QStringLiteral("بیشتر")};
    case Entity::Account:
        return {kind, QStringLiteral("مبلغ") + money, QStringLiteral("موجودی") + money, time};
    case Entity::Service:
        return {kind, QStringLiteral("تعداد"), QStringLiteral("فی") + money, time};
    case Entity::None:
        break;
    }
    return {};
}

// A text such as "1403/05/02 - 14:30" becomes the two lines "1403/05/02" and "14:30", with the age
// in small type below. A text without a dash comes back unchanged and gets no age.
QString timeCell(const QString &dateTime)
{
    if (dateTime.isEmpty() || !dateTime.contains(u'-'))
        return dateTime;
    QStringList lines = dateTime.split(u'-');
    for (QString &l : lines)
        l = l.trimmed();
    QString text = lines.join(u'\n');
    // The age is worked out from the whole original text, not from the trimmed lines; when it
    // comes back empty the extra line is left out.
    const QString age = Common::timeDifferentOf(dateTime);
    if (!age.isEmpty())
        text += u'\n' + Test::small(u'(' + age + u')');
    return text;
}

namespace {

QString b(double x) { return Formater::formaterBold(x); }
// The row's own amount: every digit of a long stored one.
QString ownBold(double x, const Struct &r) { return Formater::amountBold(x, r.priceText); }

// Cells for product, store and service reports. A row that is neither input nor output keeps an
// empty label and price and shows only the name prefix and the note.
QStringList stockRow(const MState &s, const Struct &r)
{
    const Goods &g = r.goods();
    // The rows of a store can belong to different products, so each carries its product's name; in
    // the other reports the name appears only in the advanced mode.
    const bool withName = s.entity == Entity::Store || s.isAdvanced;
    const QString prefix = withName ? g.name + QStringLiteral(" | ") : QString();
    QString label, second, third;
    if (r.kind == kindInput || r.kind == kindOutput) {
        label = r.kind == kindInput ? QStringLiteral("ورودی") : QStringLiteral("خروجی");
        // The sub unit is printed only for a sub row in a product report. Store and service
        // reports print the main quantity and unit even when isSub is set.
        second = prefix + u' '
                 + (r.isSub && s.entity == Entity::Product ? b(g.subQuantity) + u' ' + g.subUnit
                                                           : b(g.quantity) + u' ' + g.unit);
        third = Formater::amountBold(r.price, r.priceText);
    } else {
        second = prefix;
    }
    if (!g.note.isEmpty())
        second += QStringLiteral(" (") + g.note + QStringLiteral(") ");
    // The trim takes off the blank that an empty prefix leaves in front and the one after a note's
    // closing bracket.
    QStringList cells{label, second.trimmed(), third, timeCell(r.dateTime.text())};
    // These two branches add the fifth cell; a service row stops at four, as its header does.
    if (s.entity == Entity::Product)
        cells << ProductHelper::getproductInventoryAsString(g.unit, g.subUnit, g.stockMain, g.stockSub, s.zarib, true);
    else if (s.entity == Entity::Store)
        cells << QString(); // a store's rows carry no running stock
    return cells;
}

// A row that is neither a deposit nor a withdrawal has no label and no amount but still shows its
// balance and time.
QStringList accountRow(const Struct &r)
{
    QString label, second;
    if (r.kind == kindDeposit) {
        label = QStringLiteral("واریزی");
        second = ownBold(r.price, r);
    } else if (r.kind == kindWithdrawal) {
        label = QStringLiteral("برداشت");
        second = ownBold(r.price, r) + u' ';
    }
    // The balance has a stored text of its own; priceText belongs to the row's amount and must not
    // be used for it. Without a balance text the number alone is formatted.
    const QString balance =
        r.balanceText.isEmpty() ? b(r.fundBalance) : Formater::amountBold(r.fundBalance, r.balanceText);
    return {label, second, balance, timeCell(r.dateTime.text())};
}

// The kind decides which field is the row's amount: a purchase and a return from a sale print
// credit, a sale and a return of a purchase print debit, payments and cheques print paid or
// received. The fifth cell holds what was settled on the invoice itself, or a cheque's info.
QStringList personRow(const Struct &r)
{
    QString label, second, fifth;
    switch (r.kind) {
    case kindBuy:
        label = QStringLiteral("خرید");
        second = u' ' + ownBold(r.credit, r);
        // The paid amount has its text in attachedTexts under its own field, because priceText
        // goes with the credit. With nothing paid the fifth cell stays empty.
        if (r.paid > 0)
            fifth = QStringLiteral("پرداخت:\n") + Formater::amountBold(r.paid, r.attachedTexts.text(Struct::paidField));
        break;
    case kindSell:
        label = QStringLiteral("فروش");
        second = ownBold(r.debit, r);
        if (r.received > 0)
            fifth = QStringLiteral("دریافت:\n")
                    + Formater::amountBold(r.received, r.attachedTexts.text(Struct::receivedField));
        break;
    case kindPay:
        label = QStringLiteral("پرداخت");
        second = ownBold(r.paid, r);
        break;
    case kindRecive:
        label = QStringLiteral("دریافت");
        second = ownBold(r.received, r);
        break;
    case kindChequePay:
        label = QStringLiteral("چک پرداختی");
        second = ownBold(r.paid, r);
        fifth = r.info;
        break;
    case kindChequeRecive:
        label = QStringLiteral("چک دریافتی");
        second = ownBold(r.received, r);
        fifth = r.info;
        break;
    case kindBackFromBuy:
        label = QStringLiteral("برگشت کالا");
        second = ownBold(r.debit, r);
        break;
    case kindBackFromSell:
        label = QStringLiteral("برگشت کالا");
        second = ownBold(r.credit, r);
        break;
    default:
        // Rows of the remaining kinds get no label, and their amount loses its sign: a
        // docRemaining of -500 is printed as 500.
        second = u' ' + b(std::fabs(r.docRemaining));
        break;
    }
    const QString balance = r.balanceText.isEmpty() ? b(r.balance) : Formater::amountBold(r.balance, r.balanceText);
    return {label, second, balance, timeCell(r.dateTime.text()), fifth};
}

} // namespace

QStringList getRow(const MState &state, const Struct &row)
{
    switch (state.entity) {
    case Entity::Product:
    case Entity::Store:
    case Entity::Service: {
        QStringList cells = stockRow(state, row);
        return cells;
    }
    case Entity::Account:
        return accountRow(row);
    case Entity::Person:
        return personRow(row);
    case Entity::None:
        break;
    }
    return {};
}

// Buy and sell share one screen and key, as do the two kinds of payment, cheque and return, while
// deposits and withdrawals have one each. Stock movements are the only kinds that also depend on
// the entity.
RowTarget targetOf(Entity entity, const Struct &row)
{
    switch (row.kind) {
    case kindInput:
    case kindOutput:
        if (entity == Entity::Product || entity == Entity::Store || entity == Entity::Service)
            return {QStringLiteral("ActivityViewInOut"), QStringLiteral("in_out_id")};
        break;
    case kindDeposit:
        return {QStringLiteral("ActivityViewDeposit"), QStringLiteral("deposit_id")};
    case kindWithdrawal:
        return {QStringLiteral("ActivityViewWithdrawal"), QStringLiteral("withdrawal_id")};
    case kindBuy:
    case kindSell:
        return {QStringLiteral("ActivityViewBuySell"), QStringLiteral("buy_sell_id")};
    case kindPay:
    case kindRecive:
        return {QStringLiteral("ActivityViewPayResive"), QStringLiteral("pay_recive_id")};
    case kindChequePay:
    case kindChequeRecive:
        return {QStringLiteral("ActivityViewCheque"), QStringLiteral("cheque_id")};
    case kindBackFromBuy:
    case kindBackFromSell:
        return {QStringLiteral("ActivityViewBackFromBuySell"), QStringLiteral("back_buy_sell_id")};
    default:
        break;
    }
    return {};
}

// The ids keep the order of the shown rows, and repeats are not removed. Returns from a sale have
// another kind and are not included.
QList<qint64> shownSaleIds(const MState &state)
{
    QList<qint64> ids;
    for (const Struct &r : state.shownRows)
        if (r.kind == kindSell)
            ids << r.id;
    return ids;
}

// The sums come from a single summaryOf call, while the profit is handed in by the caller and
// printed only for a person. Each line ends in a line break, the last one too.
QString summaryText(const MState &state, double profit)
{
    const Summary s = summaryOf(state);
    const QString suffix = u' ' + G::currency();
    QString t;
    // A sum with a long stored amount in it shows every digit.
    const auto money = [&](const QString &label, double x, const char *name = nullptr) {
        // The name is the key under which the sum's long text is looked up. Without a name, as for
        // the profit, the text stays empty and the number alone is formatted.
        const QString text = name ? s.texts.text(QString::fromLatin1(name)) : QString();
        t += label + Formater::amountBold(x, text) + u' ' + suffix + u'\n';
    };
    // The same line without the currency, for stock quantities and an account's sums.
    const auto plain = [&](const QString &label, double x, const char *name = nullptr) {
        const QString text = name ? s.texts.text(QString::fromLatin1(name)) : QString();
        t += label + Formater::amountBold(x, text) + u'\n';
    };
    switch (state.entity) {
    case Entity::Person:
        money(QStringLiteral("خرید : "), s.buy, "buy");
        money(QStringLiteral("فروش : "), s.sell, "sell");
        money(QStringLiteral("پرداخت : "), s.pay, "pay");
        money(QStringLiteral("دریافت : "), s.receive, "receive");
        money(QStringLiteral("چکهای پرداختی : "), s.chequePay, "chequePay");
        money(QStringLiteral("چکهای دریافتی : "), s.chequeReceive, "chequeReceive");
        money(QStringLiteral("برگشت از خرید : "), s.backFromBuy, "backFromBuy");
        money(QStringLiteral("برگشت از فروش : "), s.backFromSell, "backFromSell");
        money(QStringLiteral("سود حاصل از فروش : "), profit);
        break;
    case Entity::Product:
    case Entity::Store:
    case Entity::Service:
        plain(QStringLiteral("کل ورودی : "), s.input);
        plain(QStringLiteral("کل خروجی : "), s.output);
        break;
    case Entity::Account:
        plain(QStringLiteral("کل واریز : "), s.deposit, "deposit");
        plain(QStringLiteral("کل برداشت : "), s.withdrawal, "withdrawal");
        break;
    case Entity::None:
        break;
    }
    return t;
}

} // namespace EntityReport
