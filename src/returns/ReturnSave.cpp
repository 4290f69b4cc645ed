/*
 * Saves a return: write refuses lines with bad amounts, opens a transaction, runs checkInventorys
 * and then hands over to writeNew or writeEdit. Both writers put down the header first, then the
 * lines, flag the persons concerned, and refresh the stock once after the last line. Reading the
 * old state, the check and the writes share one transaction, so a throw at any step before the
 * commit leaves nothing behind. The change is announced only after the commit.
 */
#include "returns/ReturnSave.h"

#include "core/AppEvents.h"
#include "core/InputFormatters.h"
#include "core/S.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/SqlIdArray.h"
#include "records/BackBuySell.h"
#include "records/InOut.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <tuple>

// Named, not anonymous: the files of a library are compiled together.
namespace ReturnSaveParts {

const QString personTable = QStringLiteral("person");
const QString productTable = QStringLiteral("product");

// A double with no Decimal form counts as a default Decimal instead of failing the save.
Decimal exact(double v) { return Decimal::fromDouble(v).value_or(Decimal()); }

// A stored movement as the over-return check counts it.
struct Counted
{
    qint64 productId = 0;
    bool isSub = false;
    Decimal quantity; // the larger of input and output
};

// Reads four neighbouring columns starting at first, and the query must select them in the order
// input, output, is_sub, product_id. The two queries of checkInventorys do so with first 1 and 3.
Counted countedOf(const SqlStatement &st, int first)
{
    return {Test::tInt(st.text(first + 3)), Test::tInt(st.text(first + 2)) == 1,
            std::max(Test::tDecimal(st.text(first)), Test::tDecimal(st.text(first + 1)))};
}

// The zarib of each product, exactly; 0 when the product has none.
QHash<qint64, Decimal> zaribs(const QSet<qint64> &products)
{
    QHash<qint64, Decimal> out;
    if (products.isEmpty())
        return out;
    // A product id can have several rows. ORDER BY remove brings the live one (remove = 0) ahead
    // of removed ones, and the loop keeps only the first row it meets for an id.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT product_id, zarib FROM product WHERE product_id IN (SELECT value FROM json_each(?)) ORDER BY remove"));
    st.bind(1, sqlIdArray(products));
    while (st.step()) {
        const qint64 id = st.int64(0);
        if (!out.contains(id))
            out.insert(id, Test::tDecimal(st.text(1)));
    }
    return out;
}

// With a zarib of 12, 6 sub-units are 6 / 12 = 0.5 main units. A product without a positive zarib
// keeps its quantity unchanged, which also rules out a division by zero.
Decimal mainUnits(const Decimal &quantity, bool isSub, qint64 productId, const QHash<qint64, Decimal> &zarib)
{
    const Decimal z = zarib.value(productId);
    return isSub && z.sign() > 0 ? quantity / z : quantity;
}

void flagPerson(qint64 id)
{
    // Skips the shop (-1) and a person not chosen (0), so callers can pass both sides of a return
    // without asking which one is the person.
    if (id > 0)
        Tables::mustUpdate(personTable, id);
}

// An amount of a line as it is written: the text of a long one (every digit), else the double.
QVariant lineAmount(const ListStruct &line, const QString &amount, double value)
{
    const QString t = line.longText(amount);
    return t.isEmpty() ? QVariant(value) : QVariant(t);
}

// The return's amount: its exact text when a line's long amount makes it one a double cannot
// hold whole, else the double as always.
QVariant amountValue(const Decimal &amount, const QList<ListStruct> &lines)
{
    const bool anyLong =
        std::any_of(lines.begin(), lines.end(), [](const ListStruct &l) { return !l.longAmounts.isEmpty(); });
    const QString t = anyLong ? Test::longAmountText(amount.toAmountText()) : QString();
    return t.isEmpty() ? QVariant(amount.toDouble()) : QVariant(t);
}

// Goods of a returned sale go into the input column and those of a returned purchase into output.
// Only that one column is named in the write; the other is left alone.
KeyValue quantityValue(const ReturnSave::Request &r, const ListStruct &line)
{
    return {r.isBackFromSell() ? InOut::INPUT : InOut::OUTPUT, lineAmount(line, ListStruct::COUNT, line.count)};
}

// The return's id is an argument of its own because a new return's request may still hold 0 after
// writeNew has drawn one.
void insertInOut(const ReturnSave::Request &r, qint64 id, const ListStruct &line, qint64 rowNumber)
{
    DB::insert(InOut::TABLE,
               {{InOut::NAME, line.name},
                {InOut::BACK_ATTACH_ID, line.back_attach_id},
                {InOut::INVOICE_ROW_ID, rowNumber},
                {InOut::FEE, lineAmount(line, ListStruct::FEE, line.fee)},
                {InOut::PRICE, lineAmount(line, ListStruct::FEE, line.fee)},
                {InOut::PRODUCT_ID, line.product_id},
                {InOut::SKU_ID, line.sku_id},
                {InOut::STORE_ID, line.store_id},
                {InOut::PERSON_ID, r.person()},
                {InOut::IS_SUB, line.isSub ? QStringLiteral("1") : QStringLiteral("0")},
                {InOut::BACK_BUY_SELL_ID, id},
                {InOut::DATE_TIME, r.dateTime},
                quantityValue(r, line)},
               true);
    if (line.product_id != 0)
        Tables::mustUpdate(productTable, line.product_id);
}

// A stored line rewritten from the form. The unit and the store go too: the check counted the
// quantity in the unit the form shows, and the stock follows the store.
void rewriteInOut(const ReturnSave::Request &r, const ListStruct &line, qint64 rowNumber)
{
    // The row is found by its in_out_id alone, so the caller must first make sure it belongs to
    // this return. Product, variant and the link to the invoice line are not among the values
    // written and stay as stored.
    DB::update(InOut::TABLE,
               {{InOut::NAME, line.name},
                {InOut::INVOICE_ROW_ID, rowNumber},
                {InOut::FEE, lineAmount(line, ListStruct::FEE, line.fee)},
                {InOut::PRICE, lineAmount(line, ListStruct::FEE, line.fee)},
                {InOut::IS_SUB, line.isSub ? QStringLiteral("1") : QStringLiteral("0")},
                {InOut::STORE_ID, line.store_id},
                {InOut::PERSON_ID, r.person()},
                {InOut::DATE_TIME, r.dateTime},
                quantityValue(r, line)},
               {{InOut::ID, line.inout_id}}, true);
    if (line.product_id > 0)
        Tables::mustUpdate(productTable, line.product_id);
}

// Shared by insert and update, so it leaves out the id, which writeNew puts in front. The amount
// is summed from the lines here, not taken from the request.
KeyValues headerValues(const ReturnSave::Request &r)
{
    return {{BackBuySell::BUYER_ID, r.buyer},
            {BackBuySell::SELLER_ID, r.seller},
            {BackBuySell::AMOUNT, ReturnSaveParts::amountValue(ReturnSave::getAllPrice(r.lines), r.lines)},
            {BackBuySell::DATE_TIME, r.dateTime},
            {BackBuySell::INFO, r.info},
            {BackBuySell::INVOICE_INFO, r.invoiceInfo}};
}

// Without liveOnly a removed return is found too: writeNew asks this way so that its id is not
// used a second time, while an edit needs a live one.
bool headerExists(qint64 id, bool liveOnly)
{
    SqlStatement st = DB::db().prepare(
        liveOnly ? QStringLiteral("SELECT 1 FROM back_buy_sell WHERE back_buy_sell_id = ? AND remove = 0 LIMIT 1")
                 : QStringLiteral("SELECT 1 FROM back_buy_sell WHERE back_buy_sell_id = ? LIMIT 1"));
    st.bind(1, id);
    return st.step();
}

struct StoredLine
{
    qint64 productId = 0;
    qint64 skuId = 0;
};

// The return's live lines by in_out_id, as they stand before the edit.
QHash<qint64, StoredLine> storedLines(qint64 id)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT in_out_id, product_id, sku_id FROM in_out WHERE back_buy_sell_id = ? AND remove = 0"));
    st.bind(1, id);
    QHash<qint64, StoredLine> out;
    while (st.step())
        out.insert(st.int64(0), {st.int64(1), st.int64(2)});
    return out;
}

qint64 writeNew(const ReturnSave::Request &r)
{
    const qint64 id = r.id > 0 ? r.id : DB::generateRandomNumber(BackBuySell::TABLE);
    if (headerExists(id, false))
        throw std::runtime_error("a return with this id exists already");
    KeyValues header = headerValues(r);
    header.prepend({BackBuySell::ID, id});
    DB::insert(BackBuySell::TABLE, header, true);
    QList<InvoiceSave::StockItem> items;
    // Removed lines still use up a position: with the second of three lines removed, the others
    // are stored as rows 1 and 3.
    for (qsizetype p = 0; p < r.lines.size(); ++p) {
        const ListStruct &line = r.lines[p];
        if (line.is_remove)
            continue;
        insertInOut(r, id, line, p + 1);
        items.append({line.product_id, line.sku_id});
    }
    flagPerson(r.buyer);
    flagPerson(r.seller);
    InvoiceSave::refreshStock(items);
    return id;
}

qint64 writeEdit(const ReturnSave::Request &r)
{
    if (!headerExists(r.id, true))
        throw std::runtime_error("the return is no longer live");
    // Must be read before the header is updated, or it would give the new person. The larger id is
    // the person, since the shop is -1: buyer 57 and seller -1 give 57.
    const qint64 oldPerson = std::max(BackBuySell::getBuyerId(r.id), BackBuySell::getSellerId(r.id));
    const QHash<qint64, StoredLine> stored = storedLines(r.id);
    QList<InvoiceSave::StockItem> items;
    // The products of the stored lines are collected first, so a line removed by this edit still
    // gets its stock refreshed.
    for (const StoredLine &s : stored)
        items.append({s.productId, s.skuId});

    DB::update(BackBuySell::TABLE, headerValues(r), {{BackBuySell::ID, r.id}}, true);
    for (qsizetype p = 0; p < r.lines.size(); ++p) {
        const ListStruct &line = r.lines[p];
        // An id that is not among this return's live lines never leads to an update or a removal
        // of that row.
        const bool isStored = line.inout_id != 0 && stored.contains(line.inout_id);
        if (line.is_remove) {
            // A line added and removed in the form before any save has no row to remove.
            if (isStored)
                InOut::remove(line.inout_id);
            continue;
        }
        // A line whose row is gone meanwhile (or never was) is written afresh.
        if (isStored)
            rewriteInOut(r, line, p + 1);
        else
            insertInOut(r, r.id, line, p + 1);
        items.append({line.product_id, line.sku_id});
    }
    flagPerson(r.buyer);
    flagPerson(r.seller);
    // When the edit moves the return to another person, the earlier one is flagged as well, since
    // their totals change too.
    flagPerson(oldPerson);
    InvoiceSave::refreshStock(items);
    return r.id;
}

} // namespace ReturnSaveParts

qint64 ReturnSave::write(const Request &request)
{
    // What the line fields would have refused (a minus, no number), for callers with no field
    // in front.
    qint64 row = 0;
    for (const ListStruct &line : request.lines) {
        if (line.is_remove)
            continue;
        // This number counts only the lines that remain, unlike the stored row number: after a
        // removed first line, the second is row 1 in the message but is stored as 2.
        const QString at = QStringLiteral(" ردیف ") + QString::number(++row);
        for (const auto &[amount, value, label] :
             {std::tuple{&ListStruct::COUNT, line.count, QStringLiteral("تعداد")},
              std::tuple{&ListStruct::FEE, line.fee, QStringLiteral("قیمت برگشت")}}) {
            // A long amount's text takes precedence over the double, as it does when the line is
            // written.
            const double v = line.longText(*amount).isEmpty() ? value : line.exact(*amount).toDouble();
            if (const QString refusal = AmountField::valueRefusal(v, label + at); !refusal.isEmpty())
                throw InvoiceSave::Refused(refusal);
        }
    }
    Transaction unit;
    if (const std::optional<QString> refused = checkInventorys(request))
        throw InvoiceSave::Refused(*refused);
    const qint64 id = request.isEdit ? ReturnSaveParts::writeEdit(request) : ReturnSaveParts::writeNew(request);
    unit.commit();
    AppEvents::sendDocumentsChanged();
    return id;
}

std::optional<QString> ReturnSave::checkInventorys(const Request &r)
{
    QSet<qint64> attached, own;
    for (const ListStruct &line : r.lines) {
        // Only remaining lines ask for something back, but the ids of removed ones are kept in own
        // too, because this save frees what they had taken.
        if (!line.is_remove && line.back_attach_id > 0)
            attached.insert(line.back_attach_id);
        if (line.inout_id != 0)
            own.insert(line.inout_id);
    }
    if (attached.isEmpty())
        return std::nullopt;
    SqlConnection &c = DB::db();
    const QString ids = sqlIdArray(attached);
    QSet<qint64> products;

    // The invoice lines returned; a removed one has nothing left to return. "+remove" keeps the
    // planner on the id's index: without statistics it would rather walk the remove flag's.
    QHash<qint64, ReturnSaveParts::Counted> sold;
    {
        SqlStatement st =
            c.prepare(QStringLiteral("SELECT in_out_id, input, output, is_sub, product_id FROM in_out "
                                     "WHERE in_out_id IN (SELECT value FROM json_each(?)) AND +remove = 0"));
        st.bind(1, ids);
        while (st.step()) {
            const ReturnSaveParts::Counted row = ReturnSaveParts::countedOf(st, 1);
            sold.insert(st.int64(0), row);
            products.insert(row.productId);
        }
    }
    // What the other returns took of them: every live return line on them but the ones this
    // save rewrites or removes.
    QList<std::pair<qint64, ReturnSaveParts::Counted>> taken;
    {
        SqlStatement st = c.prepare(QStringLiteral(
            "SELECT back_attach_id, in_out_id, back_buy_sell_id, input, output, is_sub, product_id FROM in_out "
            "WHERE back_attach_id IN (SELECT value FROM json_each(?)) AND +remove = 0"));
        st.bind(1, ids);
        while (st.step()) {
            // Both conditions matter: a stored line of this return that the form does not hold is
            // left untouched by the save, so it still counts as taken. For a new return with id 0
            // nothing is skipped.
            if (r.id != 0 && st.int64(2) == r.id && own.contains(st.int64(1)))
                continue;
            const ReturnSaveParts::Counted row = ReturnSaveParts::countedOf(st, 3);
            taken.append({st.int64(0), row});
            products.insert(row.productId);
        }
    }
    // The form's products are added because its lines are converted with their own product's
    // zarib.
    for (const ListStruct &line : r.lines)
        products.insert(line.product_id);
    const QHash<qint64, Decimal> zarib = ReturnSaveParts::zaribs(products);

    QHash<qint64, Decimal> left;
    for (auto it = sold.cbegin(); it != sold.cend(); ++it)
        left.insert(it.key(), ReturnSaveParts::mainUnits(it->quantity, it->isSub, it->productId, zarib));
    // An invoice line that was not found starts from a default Decimal here and below, so any
    // quantity taken from it goes below zero.
    for (const auto &[attach, row] : taken)
        left[attach] -= ReturnSaveParts::mainUnits(row.quantity, row.isSub, row.productId, zarib);

    for (const ListStruct &line : r.lines) {
        if (line.is_remove || line.back_attach_id <= 0)
            continue;
        // A reference, so lines on the same invoice line draw on one remainder. With 10 sold and 4
        // taken by another return, 6 are left; form lines of 5 and 2 bring it to 1 and then -1,
        // and the second is refused. Reaching exactly 0 is allowed.
        Decimal &rest = left[line.back_attach_id];
        rest -= ReturnSaveParts::mainUnits(ReturnSaveParts::exact(line.count), line.isSub, line.product_id, zarib);
        if (rest.sign() < 0) {
            QString text = r.isBackFromSell() ? S::back_count_large_then_sell() : S::back_count_large_then_buy();
            // The message holds a # where the line's name belongs.
            return text.replace(QLatin1Char('#'), line.name);
        }
    }
    return std::nullopt;
}

// Each count is taken in the line's own unit, without the zarib, so a fee is per that unit: 1500 ×
// 2 and 200 × 3 give 3600. An empty list gives a default Decimal.
Decimal ReturnSave::getAllPrice(const QList<ListStruct> &lines)
{
    Decimal sum;
    for (const ListStruct &line : lines)
        if (!line.is_remove)
            sum += line.longAmounts.isEmpty() ? ReturnSaveParts::exact(line.fee) * ReturnSaveParts::exact(line.count)
                                              : line.exact(ListStruct::FEE) * line.exact(ListStruct::COUNT);
    return sum;
}
