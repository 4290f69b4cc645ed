#include "records/Buy_Sell.h"

#include "core/AppEvents.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/LongAmounts.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TestUtf8.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/KeptStatements.h"
#include "db/Recompute.h"
#include "db/RecordKind.h"
#include "db/Settings.h"
#include "records/Cheque.h"
#include "records/DocumentHeader.h"
#include "records/InOut.h"
#include "records/InvoiceAmount.h"
#include "records/InvoiceSave.h"
#include "records/Pay_Recive.h"
#include "records/PersonLink.h"
#include "records/ReturnedLines.h"

#include <algorithm>
#include <utility>

QList<Colume> Buy_Sell::first_columes() const
{
    return DocumentHeader::columns(*this, {
                                              {NAME, TEXT_DEFAULT},
                                              {PAY, TEXT_DEFAULT},
                                              {OFF, TEXT_DEFAULT},
                                              {OFF_PERCENT, TEXT_DEFAULT},
                                              {HAVE_TAX, INTEGER},
                                              {INVOICE_NUMBER, INTEGER_DEFAULT},
                                              {INVOICE_INFO, TEXT_DEFAULT},
                                              {TRACKING_CODE, TEXT_DEFAULT},
                                              {SEND_STATUS, INTEGER_DEFAULT},
                                          });
}

Buy_Sell_i Buy_Sell::getInstance(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT buy_sell_id, buyer_id, seller_id, amount, pay, off, off_percent, have_tax, invoice_number, "
        "send_status, tracking_code, date_time, info, invoice_info, update_time_milli, insert_time_milli "
        "FROM buy_sell WHERE buy_sell_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    Buy_Sell_i b;
    if (!st.step())
        return b;
    b.buy_sell_id = Test::tInt(st.text(0));
    b.buyer_id = Test::tInt(st.text(1));
    b.seller_id = Test::tInt(st.text(2));
    const QString amount = st.text(3);
    b.amount = Test::tDouble(amount);
    b.amountText = Test::longAmountText(amount);
    const QString pay = st.text(4);
    b.pay = Test::tDouble(pay);
    b.payText = Test::longAmountText(pay);
    const QString off = st.text(5);
    b.off = Test::tDouble(off);
    b.offText = Test::longAmountText(off);
    b.off_percent = Test::tDouble(st.text(6));
    b.have_tax = Test::tInt(st.text(7));
    b.invoice_number = Test::tInt(st.text(8));
    b.send_status = Test::tInt(st.text(9));
    b.tracking_code = st.text(10);
    b.date_time = st.text(11);
    b.info = st.text(12);
    b.invoice_info = st.text(13);
    b.update_time_milli = Test::tInt(st.text(14));
    b.insert_time_milli = Test::tInt(st.text(15));
    return b;
}

bool Buy_Sell::isBuy(qint64 id) { return get_buyer_id(id) == -1; }

namespace {

struct BuySellLine
{
    BuyListRow::Kind kind = BuyListRow::Kind::Free;
    qint64 itemId = 0;
    QString name;
    QString rowName; // the row's own name, for a catalogue row whose name is gone
    QString unit;
    double input = 0;
    double output = 0;
    double price = 0;
    double fee = 0;
    double off = 0;
    double offPercent = 0;
    double tax = 0;
    QString info;
    // The stored texts of the amounts above a double cannot hold whole, by column.
    LongAmounts longAmounts;
};

// The live lines of an invoice (or, with a return id, of that return) in their order, with the
// names and units of the catalogue rows they sell.
QList<BuySellLine> buySellLines(qint64 id, qint64 backBuySellId)
{
    // Names and units come from the catalogue tables; this layer reads them by name because
    // the catalogue itself builds on the invoice.
    const auto name = [](const QString &table, qint64 rowId) {
        return Tables::getStringValue(table, QStringLiteral("name"), rowId);
    };
    const auto unit = [](const QString &table, const QString &column, qint64 rowId) {
        return Tables::getStringValue(table, column, rowId);
    };
    SqlStatement st = DB::db().prepare(
        QStringLiteral(
            "SELECT product_id, sku_id, service_id, invoice_cost_id, name, unit, input, output, is_sub, price, fee, "
            "off, off_percent, tax, invoice_info "
            "FROM in_out WHERE remove = 0 AND %1 = ? ORDER BY invoice_row_id")
            .arg(backBuySellId > 0 ? QStringLiteral("back_buy_sell_id") : QStringLiteral("buy_sell_id")));
    st.bind(1, backBuySellId > 0 ? backBuySellId : id);
    QList<BuySellLine> lines;
    while (st.step()) {
        const qint64 product = Test::tInt(st.text(0)), sku = Test::tInt(st.text(1));
        const qint64 service = Test::tInt(st.text(2)), cost = Test::tInt(st.text(3));
        const bool sub = Test::tInt(st.text(8)) == 1;
        BuySellLine l;
        l.rowName = st.text(4);
        if (product >= 1) {
            l.kind = sku >= 1 ? BuyListRow::Kind::Variant : BuyListRow::Kind::Product;
            l.itemId = sku >= 1 ? sku : product;
            l.name = name(QStringLiteral("product"), product);
            if (sku >= 1)
                l.name += QStringLiteral(" - ") + name(QStringLiteral("sku"), sku);
            l.unit =
                unit(QStringLiteral("product"), sub ? QStringLiteral("unit_sub") : QStringLiteral("unit"), product);
        } else if (service >= 1) {
            l.kind = BuyListRow::Kind::Service;
            l.itemId = service;
            l.name = name(QStringLiteral("service"), service);
            l.unit = sub ? QString() : unit(QStringLiteral("service"), QStringLiteral("unit"), service);
        } else if (cost >= 1) {
            l.kind = BuyListRow::Kind::InvoiceCost;
            l.itemId = cost;
            l.name = name(QStringLiteral("invoice_cost"), cost);
            l.unit = sub ? QString() : unit(QStringLiteral("invoice_cost"), QStringLiteral("unit"), cost);
        } else {
            l.name = l.rowName;
            l.unit = sub ? QString() : st.text(5);
        }
        l.input = l.longAmounts.read(InOut::INPUT, st, 6);
        l.output = l.longAmounts.read(InOut::OUTPUT, st, 7);
        l.price = l.longAmounts.read(InOut::PRICE, st, 9);
        l.fee = l.longAmounts.read(InOut::FEE, st, 10);
        l.off = l.longAmounts.read(InOut::OFF, st, 11);
        l.offPercent = l.longAmounts.read(InOut::OFF_PERCENT, st, 12);
        l.tax = l.longAmounts.read(InOut::TAX, st, 13);
        l.info = st.text(14);
        lines.append(l);
    }
    return lines;
}

// A sale when the shop sells, also when both or neither side is the shop.
bool buySellIsPurchase(qint64 id) { return Buy_Sell::get_buyer_id(id) == -1 && Buy_Sell::get_seller_id(id) != -1; }

} // namespace

QString Buy_Sell::getBuyListAsText(qint64 id)
{
    const bool purchase = buySellIsPurchase(id);
    QString text;
    for (const BuySellLine &l : buySellLines(id, 0))
        text += l.name + u' '
                + (purchase ? Formater::amount(l.input, l.longAmounts.text(InOut::INPUT))
                            : Formater::amount(l.output, l.longAmounts.text(InOut::OUTPUT)))
                + u' ' + l.unit + QStringLiteral(" فی ") + Formater::amount(l.price, l.longAmounts.text(InOut::PRICE))
                + u'\n';
    return text;
}

QList<QStringList> Buy_Sell::getBuyListAsArray(qint64 id, qint64 back_buy_sell_id)
{
    const bool purchase = back_buy_sell_id <= 0 && buySellIsPurchase(id);
    QList<QStringList> out;
    for (const BuySellLine &l : buySellLines(id, back_buy_sell_id)) {
        const double quantity = back_buy_sell_id > 0 ? std::max(l.input, l.output) : purchase ? l.input : l.output;
        const QString quantityText = l.longAmounts.text(quantity == l.input ? InOut::INPUT : InOut::OUTPUT);
        out.append({Formater::amount(l.fee, l.longAmounts.text(InOut::FEE)), l.unit,
                    Formater::amount(quantity, quantityText), l.name});
    }
    return out;
}

BuyListTable Buy_Sell::getBuyListAsTable(qint64 id, qint64 back_buy_sell_id)
{
    BuyListTable table;
    table.invoice = id >= 1;
    table.haveTax = table.invoice && haveTax(id);
    const QList<BuySellLine> lines = buySellLines(id, table.invoice ? 0 : back_buy_sell_id);
    if (!table.invoice && back_buy_sell_id <= 0)
        return table;
    for (const BuySellLine &l : lines) {
        BuyListRow r;
        r.number = table.rows.size() + 1;
        r.kind = l.kind;
        r.itemId = l.itemId;
        r.name = l.name.isEmpty() ? l.rowName : l.name;
        r.unit = l.unit;
        r.quantity = std::max(l.input, l.output);
        r.fee = l.fee;
        r.offPercent = l.offPercent;
        InvoiceAmount::Line a;
        Decimal quantity;
        if (l.longAmounts.isEmpty()) {
            a = InvoiceAmount::line(l.fee, l.off, l.offPercent, l.tax, table.haveTax, r.quantity);
            quantity = InvoiceAmount::exact(r.quantity);
        } else {
            // Every digit of the long texts counts.
            const auto exact = [&l](const QString &column, double value) {
                const QString t = l.longAmounts.text(column);
                return t.isEmpty() ? InvoiceAmount::exact(value)
                                   : Decimal::fromText(QStringView(t)).value_or(InvoiceAmount::exact(value));
            };
            quantity = std::max(exact(InOut::INPUT, l.input), exact(InOut::OUTPUT, l.output));
            a = InvoiceAmount::line(exact(InOut::FEE, l.fee), exact(InOut::OFF, l.off),
                                    exact(InOut::OFF_PERCENT, l.offPercent), exact(InOut::TAX, l.tax), table.haveTax,
                                    quantity);
            r.exact = table.exact = true;
            r.feeText = l.longAmounts.text(InOut::FEE);
            r.quantityText = Test::longAmountText(quantity.toAmountText());
        }
        r.discount = a.discount;
        r.tax = a.tax;
        r.total = a.total;
        r.info = l.info;
        table.quantity += r.quantity;
        table.exactQuantity += quantity;
        table.discount += a.discount * quantity;
        table.sum += a.total;
        table.rows.append(r);
    }
    return table;
}

qint64 Buy_Sell::get_tax(qint64 id) { return Tables::getIntValue(TABLE, HAVE_TAX, id); }

qint64 Buy_Sell::get_buyer_id(qint64 id) { return Tables::getIntValue(TABLE, BUYER_ID, id); }

qint64 Buy_Sell::get_seller_id(qint64 id) { return Tables::getIntValue(TABLE, SELLER_ID, id); }

namespace {

// An invoice's payments total as `pay` stores it: the double's text, as it has always been,
// unless a payment's stored amount is one a double cannot hold whole; then the exact sum's
// text, so a settled long invoice keeps no remainder in its last digits.
QString storedPay(const AmountTotal &pay)
{
    const QString exact = pay.longText();
    return exact.isEmpty() ? KeyValue::doubleText(pay.value()) : exact;
}

} // namespace

AmountTotal Buy_Sell::checkPayes(qint64 id)
{
    SqlConnection &c = DB::db();
    SqlStatement read = c.prepare(QStringLiteral("SELECT amount FROM pay_recive WHERE remove = 0 AND buy_sell_id = ?")
                                  + G::yearQueryBound());
    read.bind(1, id);
    read.bind(2, DB::currentYear());
    AmountTotal pay;
    while (read.step())
        pay.addStored(read.utf8(0));
    // In update's form: the same sum stores the same text whichever of the two wrote it.
    SqlStatement write = c.prepare(QStringLiteral("UPDATE buy_sell SET pay = ? WHERE buy_sell_id = ?"));
    write.bind(1, storedPay(pay));
    write.bind(2, id);
    write.exec();
    return pay;
}

double Buy_Sell::getPayes(qint64 id) { return Tables::getDoubleValue(TABLE, PAY, id); }

bool Buy_Sell::haveTax(qint64 id) { return Tables::getIntValue(TABLE, HAVE_TAX, id) == 1; }

namespace {

// The invoice's recomputed amount and the text stored for it.
std::pair<double, QString> buySellUpdate(qint64 id)
{
    if (id == 0)
        return {0, QString()};
    SqlConnection &c = DB::db();
    // Lines and payments of every fiscal year: an invoice owns them wherever they were saved.
    static const QString linesSql =
        QStringLiteral("SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0");
    static const QString paysSql = QStringLiteral("SELECT amount FROM pay_recive WHERE buy_sell_id = ? AND remove = 0");
    static const QString offSql =
        QStringLiteral("SELECT off, off_percent FROM buy_sell WHERE buy_sell_id = ? AND remove = 0 LIMIT 1");
    static const QString writeSql =
        QStringLiteral("UPDATE buy_sell SET amount = ?, pay = ?, must_update = 0 WHERE buy_sell_id = ?");

    Decimal lineSum;
    // A line stored with an amount a double cannot hold whole makes the stored amount the exact
    // text (as its lines' sum is); otherwise it is written as the double it has always been.
    bool longLine = false;
    {
        SqlStatement st = c.prepare(linesSql);
        st.bind(1, id);
        while (st.step()) {
            const QByteArrayView input = st.utf8(0), output = st.utf8(1), price = st.utf8(2);
            longLine = longLine || !Test::longAmountTextUtf8(input).isEmpty()
                       || !Test::longAmountTextUtf8(output).isEmpty() || !Test::longAmountTextUtf8(price).isEmpty();
            lineSum += std::max(Test::tDecimalUtf8(input), Test::tDecimalUtf8(output)) * Test::tDecimalUtf8(price);
        }
    }

    AmountTotal pay;
    {
        SqlStatement st = c.prepare(paysSql);
        st.bind(1, id);
        while (st.step())
            pay.addStored(st.utf8(0));
    }

    Decimal off, offPercent;
    {
        SqlStatement st = c.prepare(offSql);
        st.bind(1, id);
        if (st.step()) {
            longLine = longLine || !Test::longAmountText(st.text(0)).isEmpty();
            off = Test::tDecimal(st.text(0));
            offPercent = Test::tDecimal(st.text(1));
        }
    }
    const Decimal exactAmount = InvoiceAmount::amount(lineSum, off, offPercent);
    const double amount = exactAmount.toDouble();
    // Past 2^53 a double no longer holds every whole number, short lines or long: the exact
    // text is stored, whose digits a double's text would change.
    const QString amountText = LongAmounts::beyondDouble(exactAmount) ? exactAmount.toAmountText()
                               : longLine                             ? Test::longAmountText(exactAmount.toAmountText())
                                                                      : QString();

    QString stored = amountText.isEmpty() ? KeyValue::doubleText(amount) : amountText;
    SqlStatement st = c.prepare(writeSql);
    st.bind(1, stored);
    st.bind(2, storedPay(pay));
    st.bind(3, id);
    st.exec();
    return {amount, std::move(stored)};
}

} // namespace

double Buy_Sell::update(qint64 id) { return buySellUpdate(id).first; }

QString Buy_Sell::updateStoredAmount(qint64 id) { return buySellUpdate(id).second; }

namespace {

// Sales and purchases are told apart by the shop's side; each kind has its own index over the
// side, the year, the remove flag and the number as these queries read it (rows from the
// server may hold the number as text, hence the cast).
// The fiscal year an invoice is numbered in: its own when it is stored, else the current one
// (bound as ?1). Read inside the statements that need it, so a number costs one statement; the
// index over the business id, the remove flag and the year answers it without a sort.
QString numberingYearSql(bool stored)
{
    return stored ? QStringLiteral("COALESCE((SELECT year FROM buy_sell WHERE buy_sell_id = ?3 AND year IS NOT NULL "
                                   "ORDER BY remove LIMIT 1), ?1)")
                  : QStringLiteral("?1");
}

// The number after the highest of the year, at least the first number the invoice settings give
// (1 when none is set): the setting and the highest number are read in one statement.
qint64 nextInvoiceNumber(bool sale, qint64 invoiceId)
{
    // The setting's key is a constant of the text, not a parameter converted at every call.
    const auto sqlFor = [](const QString &side, const char *startKey, bool stored) {
        return QStringLiteral(
                   "SELECT (SELECT COALESCE(setting_value, '') FROM setting WHERE setting_key = '%3' "
                   "ORDER BY id LIMIT 1), (SELECT COALESCE(CAST(invoice_number AS INTEGER), 0) FROM buy_sell "
                   "WHERE %1 = -1 AND year = %2 AND remove = 0 ORDER BY CAST(invoice_number AS INTEGER) DESC LIMIT 1)")
            .arg(side, numberingYearSql(stored), QLatin1StringView(startKey));
    };
    static const QString sql[2][2] = {
        {sqlFor(Buy_Sell::BUYER_ID, "buy_invoice_info", false), sqlFor(Buy_Sell::BUYER_ID, "buy_invoice_info", true)},
        {sqlFor(Buy_Sell::SELLER_ID, "invoice_number", false), sqlFor(Buy_Sell::SELLER_ID, "invoice_number", true)}};
    KeptStatements::Use st(sql[sale ? 1 : 0][invoiceId > 0 ? 1 : 0]);
    st->bind(1, DB::currentYear());
    if (invoiceId > 0)
        st->bind(3, invoiceId);
    qint64 start = 1;
    if (st->step()) {
        if (!st->isNull(0))
            start = DbNumbers::toInt(st->text(0));
        if (!st->isNull(1)) {
            const qint64 highest = st->int64(1);
            if (highest >= start)
                return highest + 1;
        }
    }
    return start;
}

bool invoiceNumberExists(bool sale, qint64 number, qint64 id)
{
    const auto sqlFor = [](const QString &side, bool stored) {
        return QStringLiteral("SELECT 1 FROM buy_sell WHERE %1 = -1 AND year = %2 AND remove = 0 "
                              "AND CAST(invoice_number AS INTEGER) = ?4 AND buy_sell_id != ?3 LIMIT 1")
            .arg(side, numberingYearSql(stored));
    };
    static const QString sql[2][2] = {{sqlFor(Buy_Sell::BUYER_ID, false), sqlFor(Buy_Sell::BUYER_ID, true)},
                                      {sqlFor(Buy_Sell::SELLER_ID, false), sqlFor(Buy_Sell::SELLER_ID, true)}};
    KeptStatements::Use st(sql[sale ? 1 : 0][id > 0 ? 1 : 0]);
    st->bind(1, DB::currentYear());
    st->bind(3, id);
    st->bind(4, number);
    return st->step();
}

QList<qint64> liveIdsOfInvoice(const QString &table, const QString &idColumn, qint64 invoiceId)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE buy_sell_id = ? AND remove = 0 ORDER BY id").arg(idColumn, table));
    st.bind(1, invoiceId);
    QList<qint64> ids;
    while (st.step())
        ids << Test::tInt(st.text(0));
    return ids;
}

} // namespace

qint64 Buy_Sell::getNextSellInvoiceNumber(qint64 invoiceId) { return nextInvoiceNumber(true, invoiceId); }

qint64 Buy_Sell::getNextBuyInvoiceNumber(qint64 invoiceId) { return nextInvoiceNumber(false, invoiceId); }

bool Buy_Sell::isSellInvoiceNumberExist(qint64 number, qint64 id) { return invoiceNumberExists(true, number, id); }

bool Buy_Sell::isBuyInvoiceNumberExist(qint64 number, qint64 id) { return invoiceNumberExists(false, number, id); }

const QList<ShippingStatus> &Buy_Sell::shippingStatuses()
{
    static const QList<ShippingStatus> statuses{{0, QStringLiteral("ارسال نشده")},
                                                {3, QStringLiteral("آماده‌سازی")},
                                                {7, QStringLiteral("ارسال شده")}};
    return statuses;
}

QColor Buy_Sell::getShippingStatusColor(qint64 status)
{
    if (status == 0)
        return MyColors::buy_color();
    if (status == 3)
        return MyColors::sell_color();
    return MyColors::recive_color();
}

void Buy_Sell::setTrackingCode(qint64 id, const QString &code)
{
    DB::update(TABLE, {{TRACKING_CODE, code}}, {{ID, id}}, true);
}

void Buy_Sell::setStatus(qint64 id, qint64 status) { DB::update(TABLE, {{SEND_STATUS, status}}, {{ID, id}}, true); }

void Buy_Sell::remove(qint64 id)
{
    if (id == 0)
        return;
    DocumentHeader::remove(TABLE, id, [id] {
        // A return of its goods would outlive it and credit what was never sold.
        if (ReturnedLines::anyOnInvoice(id))
            throw InvoiceSave::Refused(ReturnedLines::invoiceHasReturns());
        for (qint64 line : liveIdsOfInvoice(InOut::TABLE, InOut::ID, id))
            InOut::remove(line);
        for (qint64 payment : liveIdsOfInvoice(Pay_Recive::TABLE, Pay_Recive::ID, id))
            Pay_Recive::remove(payment);
        for (qint64 cheque : liveIdsOfInvoice(Cheque::TABLE, Cheque::ID, id))
            Cheque::remove(cheque);
    });
}

void Buy_Sell::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{ID, id}}); }

RecordKind Buy_Sell::kind()
{
    RecordKind k = RecordKind::synced(2, 1);
    // A sale is an invoice whose buyer is a person; the shop's own purchases have the shop (-1).
    k.views = {
        {QStringLiteral("ActivityViewBuySell"), QStringLiteral("مشاهده فاکتور"), QStringLiteral("خرید با موفقیت")},
        {QStringLiteral("ActivityViewBuySell"), {}, QStringLiteral("فروش با موفقیت")}};
    const auto isSale = [](qint64 id) { return Tables::getIntValue(TABLE, QStringLiteral("buyer_id"), id) != -1; };
    k.viewOf = [isSale](qint64 id) { return isSale(id) ? 1 : 0; };
    k.afterSave = [isSale](qint64 id) {
        return isSale(id) ? RecordKind::AfterSave::Sale : RecordKind::AfterSave::View;
    };
    k.printScreen = QStringLiteral("ActivityInvoiceA4");
    k.messageScreen = QStringLiteral("SmsPanel.sendSellSms");
    k.partyColumns = {QStringLiteral("buyer_id"), QStringLiteral("seller_id")};
    k.partyTable = QStringLiteral("person");
    k.recompute.place = 0;
    k.recompute.columns = {QStringLiteral("amount"), QStringLiteral("pay")};
    return k;
}
