/*
 * Turns a gathered report into the table an export writes. generateArray picks the table builder
 * by the state's entity, then adds the summary rows, the title and a time-stamped file name;
 * showProductSummury instead ranks the goods on the shown invoices. Rows come from shownRows, so
 * the kind filter and display order carry over to the export, while product lines, invoice
 * numbers, names and reasons are read from the database during the export. Each builder writes its
 * heading row first and must add the cells of later rows in the same order and under the same
 * conditions. A cancelled run leaves through a ReportCancelled exception, which nothing here
 * catches.
 */
#include "reports/EntityReportExport.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/JsonText.h"
#include "core/Test.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Deposit.h"
#include "records/Withdrawal.h"
#include "reports/ActivityTops.h"
#include "reports/EntityReportTexts.h"
#include "reports/Report.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace EntityReport {

namespace {

QString f(double x) { return Formater::formater(x); }
// The row's own amount: every digit of a long stored one.
QString ownAmount(double x, const Struct &r) { return Formater::amount(x, r.priceText); }
// The row's running balance, with every digit where a long stored amount is in it.
QString balanceOf(double x, const Struct &r)
{
    return r.balanceText.isEmpty() ? f(x) : Formater::amount(x, r.balanceText);
}

// What follows a money column's title: the currency in brackets.
QString inCurrency() { return QStringLiteral(" (") + G::currency() + u')'; }

// Cells are matched to titles by position alone, so a title added, dropped or moved here needs the
// same change in the loop that fills the rows.
ExcelRow headRow(const QStringList &titles)
{
    ExcelRow head;
    for (const QString &t : titles)
        head.add(t);
    return head;
}

// Callers raise their counter before each call and the flag is looked at on multiples of 64 only:
// rows 64, 128, 192 and so on. A state without a control cannot be cancelled.
void check(const MState &s, qint64 n)
{
    if ((n & 63) == 0 && s.control && s.control->cancelled.load())
        throw ReportCancelled();
}

// What the person table needs beyond the rows themselves. Each inner QStringList is one product
// line of four cells.
struct Lines
{
    // Two maps rather than one because invoice ids and return ids come from different columns, so
    // the same number may stand for one of each.
    QHash<qint64, QList<QStringList>> ofInvoice, ofReturn;
    // Keyed by buy_sell_id; an invoice without an entry is shown as "0" by personTable.
    QHash<qint64, QString> numbers;
};

// The product lines of the shown invoices and returns, as the invoice gives them for export
// (fee, unit, quantity, name), and the invoices' numbers: one read each.
Lines readLines(const MState &s)
{
    QList<qint64> invoices, returns;
    // Serves twice: its keys are the set of shown invoices, its value tells a purchase (true) from
    // a sale and so which quantity column counts.
    QHash<qint64, bool> purchase;
    for (const Struct &r : s.shownRows) {
        if (r.kind == kindBuy || r.kind == kindSell) {
            invoices << r.id;
            purchase.insert(r.id, r.kind == kindBuy);
        } else if (r.kind == kindBackFromBuy || r.kind == kindBackFromSell) {
            returns << r.id;
        }
    }
    Lines out;
    // A report with only payments or cheques needs no query at all.
    if (invoices.isEmpty() && returns.isEmpty())
        return out;
    // The ids travel as one JSON array per parameter, so the statement text stays the same however
    // many documents are shown. The left joins keep a line whose product, variant, service or cost
    // row is not found, and the order by invoice_row_id carries over into each document's list.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT m.buy_sell_id, m.back_buy_sell_id, m.product_id, m.sku_id, m.service_id, m.invoice_cost_id, m.name, m.unit, "
        "m.input, m.output, m.is_sub, m.fee, p.name, p.unit, p.unit_sub, k.name, v.name, v.unit, c.name, c.unit "
        "FROM in_out m LEFT JOIN product p ON p.product_id = m.product_id LEFT JOIN sku k ON k.sku_id = m.sku_id "
        "LEFT JOIN service v ON v.service_id = m.service_id LEFT JOIN invoice_cost c ON c.invoice_cost_id = m.invoice_cost_id "
        "WHERE m.remove = 0 AND (m.buy_sell_id IN (SELECT value FROM json_each(?1)) "
        "OR m.back_buy_sell_id IN (SELECT value FROM json_each(?2))) ORDER BY m.invoice_row_id"));
    st.bind(1, JsonText::idArray(invoices));
    st.bind(2, JsonText::idArray(returns));
    QSet<qint64> returnSet(returns.cbegin(), returns.cend());
    qint64 n = 0;
    while (st.step()) {
        check(s, ++n);
        const qint64 invoice = st.int64(0), back = st.int64(1);
        const qint64 product = st.int64(2), sku = st.int64(3), service = st.int64(4), cost = st.int64(5);
        const bool sub = st.int64(10) == 1;
        // The first id of at least 1, tried as product, service, then cost, decides where name and
        // unit come from; a line with none of them uses the name and unit stored on the line
        // itself. Only a product has a sub-unit text, so a sub-unit line of another sort gets an
        // empty unit.
        QString name, unit;
        if (product >= 1) {
            name = st.text(12);
            if (sku >= 1)
                name += QStringLiteral(" - ") + st.text(15);
            unit = sub ? st.text(14) : st.text(13);
        } else if (service >= 1) {
            name = st.text(16);
            unit = sub ? QString() : st.text(17);
        } else if (cost >= 1) {
            name = st.text(18);
            unit = sub ? QString() : st.text(19);
        } else {
            name = st.text(6);
            unit = sub ? QString() : st.text(7);
        }
        const double in = Test::tDouble(st.text(8)), outQ = Test::tDouble(st.text(9));
        // The fee is kept as stored text as well as a number, so that a long amount is written
        // with all its digits instead of the rounded double.
        const QString feeStored = st.text(11);
        const QString fee = Formater::amount(Test::tDouble(feeStored), Test::longAmountText(feeStored));
        // The two tests are independent: a line carrying both ids is listed under the invoice and
        // under the return when both are shown. The membership checks matter because the query's
        // OR may bring in a line through one id while its other id belongs to a document outside
        // the list. For a return the larger column is taken, so input 0 and output 3 give 3,
        // whichever way the goods went.
        if (back > 0 && returnSet.contains(back))
            out.ofReturn[back].append({fee, unit, f(std::max(in, outQ)), name});
        // A purchase counts what came in, a sale what went out.
        if (invoice > 0 && purchase.contains(invoice))
            out.ofInvoice[invoice].append({fee, unit, f(purchase.value(invoice) ? in : outQ), name});
    }
    if (!invoices.isEmpty()) {
        // Rows arrive by ascending id and the first one seen for a buy_sell_id is kept, so the
        // lowest id decides the number if several rows share an invoice.
        SqlStatement num = DB::db().prepare(QStringLiteral(
            "SELECT buy_sell_id, invoice_number FROM buy_sell WHERE buy_sell_id IN (SELECT value FROM json_each(?1)) "
            "ORDER BY id"));
        num.bind(1, JsonText::idArray(invoices));
        while (num.step())
            if (!out.numbers.contains(num.int64(0)))
                out.numbers.insert(num.int64(0), QString::number(Test::tInt(num.text(1))));
    }
    return out;
}

// Names of persons, read once each.
class Names
{
public:
    // Id 0 stands for no person and gives an empty text without a lookup. The result is cached as
    // well, so a long list with few persons costs few reads.
    QString of(qint64 id)
    {
        auto it = m_names.find(id);
        if (it == m_names.end())
            it = m_names.insert(id, id == 0 ? QString() : Person::getName(id));
        return *it;
    }

private:
    QHash<qint64, QString> m_names;
};

// Puts date and clock time on separate lines of one cell: "1403/01/10 - 10:00:00" breaks at the
// hyphen. Every hyphen in the text becomes a break, and the copy is needed because replace changes
// the string in place.
QString timeText(const QString &dateTime) { return QString(dateTime).replace(u'-', u'\n').trimmed(); }

// One row per document, with up to eleven columns: merge adds the attached and remaining amounts,
// an employee's report adds the person. Both flags are tested once for the heading and again for
// each row, and the two places must agree.
void personTable(const MState &s, QList<ExcelRow> &rows)
{
    // Taken from the state, not from the preference, so the columns fit the way the rows were
    // gathered even if the setting has changed since.
    const bool merge = s.merge;
    const bool employee = isEmployee(s.input);
    const QString cur = inCurrency();
    ExcelRow head;
    head.add(QStringLiteral("زمان"));
    head.add(QStringLiteral("نوع ردیف"));
    head.add(QStringLiteral("مبلغ") + cur);
    if (merge) {
        head.add(QStringLiteral("ضمیمه شده") + cur);
        head.add(QStringLiteral("مانده این ردیف") + cur);
    }
    head.add(QStringLiteral("مانده کل") + cur);
    if (employee)
        head.add(QStringLiteral("شخص"));
    head.add(QStringLiteral("اطلاعات بیشتر"));
    head.add(QStringLiteral("شماره فاکتور"));
    head.add(QStringLiteral("کالاها و خدمات"));
    rows << head;
    // Read for the whole list before the loop, so invoices and returns cost two queries in total
    // rather than some per row.
    const Lines lines = readLines(s);
    Names names;
    qint64 n = 0;
    for (const Struct &r : s.shownRows) {
        check(s, ++n);
        ExcelRow row;
        row.add(timeText(r.dateTime.text()));
        // These defaults serve the kinds that do not set them: an opening row keeps an empty
        // amount, and payments and cheques keep "0" as attached.
        QString kind = QStringLiteral("-"), amount, attached = QStringLiteral("0"), table;
        // The amount sits in a different field by kind: credit for a purchase or a return from a
        // sale, debit for a sale or a return from a purchase, paid or received for payments and
        // cheques. On an invoice row paid and received hold the joined payments instead, which is
        // why they feed the attached cell there.
        switch (r.kind) {
        case kindBuy:
            table = QStringLiteral("buy_sell"), kind = QStringLiteral("خرید"), amount = ownAmount(r.credit, r);
            // The trailing word is added only above 0, so an invoice with nothing joined shows a
            // bare zero.
            attached = Formater::amount(r.paid, r.attachedTexts.text(Struct::paidField))
                       + (r.paid > 0 ? QStringLiteral(" پرداخت شده") : QString());
            break;
        case kindSell:
            table = QStringLiteral("buy_sell"), kind = QStringLiteral("فروش"), amount = ownAmount(r.debit, r);
            attached = Formater::amount(r.received, r.attachedTexts.text(Struct::receivedField))
                       + (r.received > 0 ? QStringLiteral(" دریافت شده") : QString());
            break;
        case kindPay:
            table = QStringLiteral("pay_recive"), kind = QStringLiteral("پرداخت"), amount = ownAmount(r.paid, r);
            break;
        case kindRecive:
            table = QStringLiteral("pay_recive"), kind = QStringLiteral("دریافت"), amount = ownAmount(r.received, r);
            break;
        case kindChequePay:
            table = QStringLiteral("cheque"), kind = QStringLiteral("چک پرداختی"), amount = ownAmount(r.paid, r);
            break;
        case kindChequeRecive:
            table = QStringLiteral("cheque"), kind = QStringLiteral("چک دریافتی"), amount = ownAmount(r.received, r);
            break;
        // Returns clear the attached text, leaving that cell empty where a payment's shows 0.
        case kindBackFromBuy:
            table = QStringLiteral("back_buy_sell"), kind = QStringLiteral("برگشت از خرید"),
            amount = ownAmount(r.debit, r), attached.clear();
            break;
        case kindBackFromSell:
            table = QStringLiteral("back_buy_sell"), kind = QStringLiteral("برگشت از فروش"),
            amount = ownAmount(r.credit, r), attached.clear();
            break;
        // No table is set here, so the row is tied to no stored document; its figure appears in
        // the balance column alone.
        case kindPersonOpening:
            kind = QStringLiteral("مانده");
            break;
        default:
            break;
        }
        row.add(kind);
        row.add(amount);
        if (merge) {
            row.add(attached);
            // Only purchases and sales have a remaining amount; the others get a formatted 0 to
            // keep the columns in line.
            row.add(r.kind == kindBuy || r.kind == kindSell
                        ? Formater::amount(r.docRemaining, r.attachedTexts.text(Struct::remainingField))
                        : f(0));
        }
        row.add(balanceOf(r.balance, r));
        if (employee)
            row.add(names.of(r.partyId));
        row.add(r.info);
        // The last cell has no text of its own and carries the product lines as a nested list. A
        // return has no number in this table, so its number cell stays empty, and remaining kinds
        // get two empty cells.
        if (r.kind == kindBuy || r.kind == kindSell) {
            row.add(lines.numbers.value(r.id, QStringLiteral("0")));
            row.add(QString(), lines.ofInvoice.value(r.id));
        } else if (r.kind == kindBackFromBuy || r.kind == kindBackFromSell) {
            row.add(QString());
            row.add(QString(), lines.ofReturn.value(r.id));
        } else {
            row.add(QString());
            row.add(QString());
        }
        // Ties the exported row to its record by table name and id; the table is empty just for
        // kinds that name none, such as the opening row.
        if (!table.isEmpty())
            row.set(table, r.id);
        rows << row;
    }
}

// Lists the movements of one product or variant with the running stock after each. The main and
// sub stock come from the row's goods part, already computed by the gathering.
void productTable(const MState &s, QList<ExcelRow> &rows)
{
    const QString cur = inCurrency();
    // The sub-unit stock column appears as soon as one shown row has a non-zero figure. Heading
    // and rows use this same flag, so it must be settled before the heading is built.
    const bool subColumn =
        std::any_of(s.shownRows.cbegin(), s.shownRows.cend(), [](const Struct &r) { return r.goods().stockSub != 0; });
    ExcelRow head = headRow(QStringList{QStringLiteral("نوع ردیف"), QStringLiteral("کالا / تنوع"),
                                        QStringLiteral("زمان"), QStringLiteral("تعداد"), QStringLiteral("واحد"),
                                        QStringLiteral("تخفیف") + cur, QStringLiteral("قیمت") + cur,
                                        QStringLiteral("خریدار یا فروشنده"), QStringLiteral("موجودی")});
    if (subColumn)
        head.add(QStringLiteral("موجودی فرعی"));
    head.add(QStringLiteral("اطلاعات بیشتر"));
    rows << head;
    // Fallback for rows that carry no name. A variant is written as product name, " - ", variant
    // name, and takes precedence over productId.
    QString ownName;
    if (s.input.skuId >= 1)
        ownName =
            Product::getName(SKU::getProuctId(s.input.skuId)) + QStringLiteral(" - ") + SKU::getName(s.input.skuId);
    else
        ownName = Product::getName(s.input.productId);
    Names names;
    qint64 n = 0;
    for (const Struct &r : s.shownRows) {
        check(s, ++n);
        const Goods &g = r.goods();
        ExcelRow row;
        // Whatever is neither an input nor an output, such as the opening row, is labelled as
        // stock.
        row.add(r.kind == kindInput    ? QStringLiteral("ورودی")
                : r.kind == kindOutput ? QStringLiteral("خروجی")
                                       : QStringLiteral("موجودی"));
        row.add(g.name.isEmpty() ? ownName : g.name);
        row.add(r.dateTime.text());
        // Quantity and unit must be chosen by the same flag, or a count of sub-units would stand
        // beside the name of the main unit.
        row.add(f(r.isSub ? g.subQuantity : g.quantity));
        row.add(r.isSub ? g.subUnit : g.unit);
        row.add(f(0));
        row.add(Formater::amount(r.price, r.priceText));
        row.add(names.of(r.partyId));
        row.add(f(g.stockMain));
        if (subColumn)
            row.add(f(g.stockSub));
        row.add(r.info);
        row.set(QStringLiteral("in_out"), r.id);
        rows << row;
    }
}

// One row per use of a service, with kindInput read as a service received and any other kind as
// one provided. The quantity comes from the goods part, which reads as 0 when the row never wrote
// it.
void serviceTable(const MState &s, QList<ExcelRow> &rows)
{
    const QString cur = inCurrency();
    rows << headRow(QStringList{QStringLiteral("نوع ردیف"), QStringLiteral("زمان"),
                                QStringLiteral("هزینه تمام شده") + cur, QStringLiteral("قیمت") + cur,
                                QStringLiteral("تعداد"), QStringLiteral("تخفیف") + cur,
                                QStringLiteral("اطلاعات بیشتر")});
    for (const Struct &r : s.shownRows) {
        ExcelRow row;
        row.add(r.kind == kindInput ? QStringLiteral("دریافت خدمت") : QStringLiteral("ارائه خدمت"));
        row.add(r.dateTime.text());
        row.add(f(0));
        row.add(f(r.price));
        row.add(f(r.goods().quantity));
        row.add(f(0));
        row.add(r.info);
        row.set(QStringLiteral("in_out"), r.id);
        rows << row;
    }
}

// Lists the deposits and withdrawals of a cash box or bank account with the balance after each.
// The reason is not part of the gathered row and is looked up by id for each one, so the time this
// takes grows with the list.
void accountTable(const MState &s, QList<ExcelRow> &rows)
{
    const QString cur = inCurrency();
    rows << headRow(QStringList{QStringLiteral("نوع ردیف"), QStringLiteral("زمان"), QStringLiteral("مقدار") + cur,
                                QStringLiteral("موجودی") + cur, QStringLiteral("علت"),
                                QStringLiteral("اطلاعات بیشتر")});
    qint64 n = 0;
    for (const Struct &r : s.shownRows) {
        check(s, ++n);
        ExcelRow row;
        QString reason;
        if (r.kind == kindDeposit) {
            row.add(QStringLiteral("واریزی"));
            row.set(QStringLiteral("deposit"), r.id);
            reason = Deposit::getResion(r.id);
        } else if (r.kind == kindWithdrawal) {
            row.add(QStringLiteral("برداشت"));
            row.set(QStringLiteral("withdrawal"), r.id);
            reason = Withdrawal::getResion(r.id);
        } else {
            // The opening row lands here: an empty kind cell keeps the later cells under their
            // titles, and it gets no reason and no record.
            row.add(QString());
        }
        row.add(r.dateTime.text());
        // Amount and balance each have their own stored text, priceText and balanceText, because
        // either can exceed what a double holds while the other does not.
        row.add(ownAmount(r.price, r));
        row.add(balanceOf(r.fundBalance, r));
        row.add(reason);
        row.add(r.info);
        rows << row;
    }
}

// Movements of many goods through one store, so each row names its own product and unit, and no
// running stock is listed.
void storeTable(const MState &s, QList<ExcelRow> &rows)
{
    const QString cur = inCurrency();
    rows << headRow(QStringList{QStringLiteral("نوع ردیف"), QStringLiteral("نام کالا"), QStringLiteral("زمان"),
                                QStringLiteral("تعداد"), QStringLiteral("واحد"), QStringLiteral("قیمت") + cur,
                                QStringLiteral("اطلاعات بیشتر")});
    for (const Struct &r : s.shownRows) {
        ExcelRow row;
        row.add(r.kind == kindInput ? QStringLiteral("ورودی") : QStringLiteral("خروجی"));
        row.add(r.goods().name);
        row.add(r.dateTime.text());
        row.add(f(r.goods().quantity));
        row.add(r.goods().unit);
        row.add(f(r.price));
        row.add(r.info);
        row.set(QStringLiteral("in_out"), r.id);
        rows << row;
    }
}

} // namespace

// Label and value pairs for the totals over the shown rows. Only person, product and account
// reports have them; a service or store report gets an empty list although summaryOf has input and
// output figures for it.
ExportHelper::SummaryRows getSummaryRowsForExport(const MState &state)
{
    const Summary s = summaryOf(state);
    const QString suffix = u' ' + G::currency();
    // A sum with a long stored amount in it is written with every digit.
    const auto money = [&](double x, const char *name) -> QString {
        // The name must match the key under which summaryOf filed the text. With a misspelt one
        // the lookup finds no text, and a long sum loses its exact digits.
        return Formater::amount(x, s.texts.text(QString::fromLatin1(name))) + suffix;
    };
    switch (state.entity) {
    case Entity::Person:
        return {{QStringLiteral("خرید"), money(s.buy, "buy")},
                {QStringLiteral("فروش"), money(s.sell, "sell")},
                {QStringLiteral("پرداخت"), money(s.pay, "pay")},
                {QStringLiteral("دریافت"), money(s.receive, "receive")},
                {QStringLiteral("چکهای پرداختی"), money(s.chequePay, "chequePay")},
                {QStringLiteral("چکهای دریافتی"), money(s.chequeReceive, "chequeReceive")},
                {QStringLiteral("برگشت از خرید"), money(s.backFromBuy, "backFromBuy")},
                {QStringLiteral("برگشت از فروش"), money(s.backFromSell, "backFromSell")}};
    case Entity::Product:
        // Quantities in main units, hence no currency after them.
        return {{QStringLiteral("کل ورودی"), f(s.input)}, {QStringLiteral("کل خروجی"), f(s.output)}};
    case Entity::Account:
        return {{QStringLiteral("کل واریز"), money(s.deposit, "deposit")},
                {QStringLiteral("کل برداشت"), money(s.withdrawal, "withdrawal")}};
    default:
        return {};
    }
}

// Works from the state as handed in and gathers nothing itself, so readReport has to have filled
// shownRows before. Without an entity the table has no rows, but title and file name are still
// set.
ExportTable generateArray(const MState &state)
{
    ExportTable t;
    switch (state.entity) {
    case Entity::Person:
        personTable(state, t.rows);
        break;
    case Entity::Product:
        productTable(state, t.rows);
        break;
    case Entity::Service:
        serviceTable(state, t.rows);
        break;
    case Entity::Account:
        accountTable(state, t.rows);
        break;
    case Entity::Store:
        storeTable(state, t.rows);
        break;
    case Entity::None:
        break;
    }
    t.summary = getSummaryRowsForExport(state);
    t.title = getTitle(state.input);
    t.fileName = t.title + u'_' + MyDate::currentDateTimeForExport();
    return t;
}

// Totals the goods sold (or bought, when sold is false) on the shown invoices of a person or
// employee, one row per product or variant, largest total first. Returns are not subtracted, and
// lines outside the current year are not counted. With no matching invoice the result holds the
// heading row alone.
ExportTable showProductSummury(const MState &state, bool sold)
{
    QList<qint64> invoices;
    for (const Struct &r : state.shownRows)
        if (r.kind == (sold ? kindSell : kindBuy))
            invoices << r.id;
    ActivityTops::TopRows tops;
    if (!invoices.isEmpty()) {
        // The lines alone, in one read through the invoices' index (the "+" keeps the indices of
        // the year and of the removal flag, which walk every line of the year, out of the
        // plan). A product's name and factor are read once each: the name for a new row of the
        // summary, the factor for a sub-unit line.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT m.product_id, m.sku_id, m.input, m.output, m.is_sub, m.from_store_id "
            "FROM in_out m WHERE +m.remove = 0 AND +m.year = ?1 AND m.buy_sell_id IN (SELECT value FROM json_each(?2)) ORDER BY m.id"));
        st.bind(1, DB::currentYear());
        st.bind(2, JsonText::idArray(invoices));
        QHash<qint64, double> factors;
        QHash<qint64, qint64> productOfSku;
        qint64 n = 0;
        while (st.step()) {
            check(state, ++n);
            if (st.int64(5) >= 1)
                continue;
            // Column 3 is the output, used for sales, and column 2 the input, used for purchases.
            // A zero line is dropped so that it neither creates an entry nor adds to a count.
            double q = Test::tDoubleUtf8(st.utf8(sold ? 3 : 2));
            if (q == 0)
                continue;
            const qint64 sku = st.int64(1);
            qint64 product = st.int64(0);
            // Lines with neither a product nor a variant, such as those of a service or an invoice
            // cost, are no goods and stay out of the ranking.
            if (product < 1 && sku < 1)
                continue;
            // A line may name only its variant; the product is then found through the variant,
            // once per variant, since the factor and the name below both need it.
            if (product < 1) {
                auto known = productOfSku.find(sku);
                if (known == productOfSku.end())
                    known = productOfSku.insert(sku, SKU::getProuctId(sku));
                product = *known;
            }
            // Sub-units are turned into main units so that both can be summed: 30 sub-units with a
            // factor of 12 count as 2.5. A factor of 0 or less leaves the quantity as it is, which
            // also avoids dividing by zero.
            if (st.int64(4) == 1) {
                auto zarib = factors.find(product);
                if (zarib == factors.end())
                    zarib = factors.insert(product, Product::getZarib(product));
                if (*zarib > 0)
                    q = Common::devide(q, *zarib);
            }
            // Entries are keyed by product and variant together, with 0 for no variant, so each
            // variant is ranked apart from the plain product. The name is passed as a function
            // because it costs database reads that a repeated entry does not need.
            tops.add(product, sku >= 1 ? sku : 0, Decimal::fromDouble(q).value_or(Decimal()), [&] {
                const QString productName = Product::getName(product);
                return sku >= 1 ? productName + QStringLiteral(" - ") + SKU::getName(sku) : productName;
            });
        }
    }
    QList<StructTop> entries = tops.take();
    // Compares b with a to get descending totals; being stable, the sort leaves entries with equal
    // totals in the order take() gave them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StructTop &a, const StructTop &b) { return b.total < a.total; });
    ExportTable t;
    ExcelRow head;
    head.add(QStringLiteral("عنوان"));
    head.add(QStringLiteral("مقدار"));
    head.add(QStringLiteral("تکرار"));
    t.rows << head;
    for (const StructTop &e : std::as_const(entries)) {
        ExcelRow row;
        row.add(e.name);
        row.add(f(e.total.toDouble()));
        row.add(f(double(e.count)));
        // The row points at the variant when there is one, otherwise at the product.
        if (e.skuId >= 1)
            row.set(QStringLiteral("sku"), e.skuId);
        else
            row.set(QStringLiteral("product"), e.id);
        t.rows << row;
    }
    // A person's id decides first; without one the report is an employee's and the user name
    // itself is used in both title and file name.
    const QString name =
        state.input.personId >= 1 ? Person::getName(state.input.personId) : state.input.employeeUsername;
    t.fileName = name + u'_' + MyDate::currentDateTimeForExport();
    t.title =
        (sold ? QStringLiteral("گزارش کالاهای فروخته شده ـ ") : QStringLiteral("گزارش کالاهای خریداری شده ـ ")) + name;
    return t;
}

} // namespace EntityReport
