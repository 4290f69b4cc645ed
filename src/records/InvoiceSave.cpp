#include "records/InvoiceSave.h"

#include "records/InvoiceAmount.h"

#include "core/AppEvents.h"
#include "core/Common.h"
#include "core/InputFormatters.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/Cheque_Draft.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/Pay_Recive.h"
#include "records/Pay_Recive_Draft.h"
#include "records/PriceColumn.h"
#include "records/ReturnedLines.h"

#include <QSet>

namespace InvoiceSave {

namespace {

const QString personTable = QStringLiteral("person");
const QString productTable = QStringLiteral("product");

// A working copy's amount as the real row stores it: a long stored text with every digit, any
// other as its double, as it has always been written.
QVariant storedAmount(double amount, const QString &stored)
{
    const QString longText = Test::longAmountText(stored);
    return longText.isEmpty() ? QVariant(amount) : QVariant(longText);
}

bool numberTaken(bool isBuy, qint64 number, qint64 id)
{
    return isBuy ? Buy_Sell::isBuyInvoiceNumberExist(number, id) : Buy_Sell::isSellInvoiceNumberExist(number, id);
}

// The number the invoice gets, decided while this unit holds the write lock, so no other
// writer can take it between the check and the insert.
qint64 settleNumber(const Request &r)
{
    if (!r.drawNumber) {
        if (numberTaken(r.isBuy, r.number, r.id))
            throw Refused(numberTakenNow);
        return r.number;
    }
    qint64 n = r.number;
    if (n < 1 || numberTaken(r.isBuy, n, r.id)) {
        n = r.isBuy ? Buy_Sell::getNextBuyInvoiceNumber(r.id) : Buy_Sell::getNextSellInvoiceNumber(r.id);
        while (!r.isBuy && r.numberReserved && r.numberReserved(n))
            ++n;
    }
    return n;
}

qint64 invoicePerson(const Request &r) { return std::max(r.buyer, r.seller); }

void flagPerson(qint64 id)
{
    if (id > 0)
        Tables::mustUpdate(personTable, id);
}

// Rows added to an invoice of another fiscal year belong to its year, not to the current one.
void stampYear(const QString &table, const QString &idColumn, qint64 id, qint64 year)
{
    if (year < 0 || year == DB::currentYear())
        return;
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE %1 SET year = ? WHERE %2 = ?").arg(table, idColumn));
    st.bind(1, year);
    st.bind(2, id);
    st.exec();
}

// Whether the row a working copy was made from is still live: one removed meanwhile (another
// window, the synchronisation) is written again as a new row, so the payment the user saved is
// not lost into a removed row.
bool isLiveRow(const QString &table, const QString &idColumn, qint64 id)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND remove = 0 LIMIT 1").arg(table, idColumn));
    st.bind(1, id);
    return st.step();
}

// An amount of a line as it is written: the text of a long one (every digit), else the double.
QVariant lineAmount(const ListStruct &line, const QString &amount, double value)
{
    const QString t = line.longText(amount);
    return t.isEmpty() ? QVariant(value) : QVariant(t);
}

// The unit price a movement row stores: exact, in its text, when a long amount makes it one a
// double cannot hold whole.
QVariant lastPriceValue(const ListStruct &line, bool linesHaveTax)
{
    if (!line.longAmounts.isEmpty()) {
        const Decimal unit = InvoiceAmount::line(line.exact(ListStruct::FEE), line.exact(ListStruct::OFF),
                                                 line.exact(ListStruct::OFF_PERCENT), line.exact(ListStruct::TAX),
                                                 linesHaveTax, Decimal::fromInt(1))
                                 .unit;
        const QString t = Test::longAmountText(unit.toAmountText());
        if (!t.isEmpty())
            return t;
        return unit.toDouble();
    }
    return lastPrice(line, linesHaveTax);
}

KeyValues invoiceValues(const Request &r, qint64 number)
{
    KeyValues v{{Buy_Sell::NAME, r.personName},
                {Buy_Sell::BUYER_ID, r.buyer},
                {Buy_Sell::SELLER_ID, r.seller},
                {Buy_Sell::AMOUNT, r.amountText.isEmpty() ? QVariant(r.amount) : QVariant(r.amountText)},
                {Buy_Sell::PAY, r.pay}};
    const QVariant off = r.offIsPercent || r.offText.isEmpty() ? QVariant(r.off) : QVariant(r.offText);
    if (r.isEdit) {
        v.append({Buy_Sell::OFF_PERCENT, r.offIsPercent ? r.off : 0.0});
        v.append({Buy_Sell::OFF, r.offIsPercent ? QVariant(0.0) : off});
    } else {
        v.append({r.offIsPercent ? Buy_Sell::OFF_PERCENT : Buy_Sell::OFF, off});
    }
    v.append({Buy_Sell::TRACKING_CODE, r.trackingCode});
    v.append({Buy_Sell::HAVE_TAX, r.haveTax});
    v.append({Buy_Sell::INVOICE_NUMBER, number});
    v.append({Buy_Sell::INFO, r.info});
    v.append({Buy_Sell::INVOICE_INFO, r.invoiceInfo});
    v.append({Buy_Sell::DATE_TIME, r.dateTime});
    return v;
}

// Flags the product's stock stale, unless it is one of `recomputed`: the products whose stock
// this unit recomputes before its commit and that were clear before it. Their flag would be
// cleared again in the same unit; not setting it spares a write of the product row and of its
// flag's index.
void flagProduct(qint64 id, const QSet<qint64> &recomputed)
{
    if (id != 0 && !recomputed.contains(id))
        Tables::mustUpdate(productTable, id);
}

void insertLine(const Request &r, const ListStruct &line, qint64 rowNumber, qint64 year, const QSet<qint64> &recomputed)
{
    flagProduct(line.product_id, recomputed);
    KeyValues v{{InOut::NAME, line.name},
                {InOut::INVOICE_ROW_ID, rowNumber},
                {InOut::PRODUCT_ID, line.product_id},
                {InOut::SKU_ID, line.sku_id},
                {InOut::SERVICE_ID, line.service_id},
                {InOut::INVOICE_COST_ID, line.invoice_cost_id},
                {InOut::SERVICE_FIX_PRICE, line.service_fix_price},
                {InOut::STORE_ID, line.store_id},
                {InOut::PERSON_ID, invoicePerson(r)},
                {InOut::IS_SUB, line.isSub ? QStringLiteral("1") : QStringLiteral("0")},
                {InOut::BUY_SELL_ID, r.id},
                {InOut::FEE, lineAmount(line, ListStruct::FEE, line.fee)},
                {InOut::PRICE, lastPriceValue(line, r.linesHaveTax)},
                {InOut::OFF, lineAmount(line, ListStruct::OFF, line.off)},
                {InOut::OFF_PERCENT, lineAmount(line, ListStruct::OFF_PERCENT, line.off_percent)},
                {InOut::EXPIRY_DATE, line.expire_date},
                {InOut::EXPIRY_DATE_TYPE, line.expire_date_type},
                {InOut::UNIT, line.unit},
                {InOut::INVOICE_INFO, line.invoice_info},
                {InOut::DATE_TIME, r.dateTime},
                {InOut::INPUT, r.isBuy ? lineAmount(line, ListStruct::COUNT, line.count) : QVariant(0.0)},
                {InOut::OUTPUT, r.isBuy ? QVariant(0.0) : lineAmount(line, ListStruct::COUNT, line.count)},
                {InOut::TAX, lineAmount(line, ListStruct::TAX, line.tax)}};
    const qint64 id = DB::insert(InOut::TABLE, v, true);
    stampYear(InOut::TABLE, InOut::ID, id, year);
}

// Leaves out of `v` each indexed column of the movement row whose stored value is the one `v`
// would write (compared by SQLite, as it would store the value): a line kept as it was then
// rewrites none of the indices on its product, variant, store and quantities. With no such row,
// or more than one, every column stays.
void dropUnchangedIndexed(KeyValues &v, qint64 inOutId)
{
    static const QStringList indexed{InOut::PRODUCT_ID,          InOut::SKU_ID, InOut::STORE_ID, InOut::IS_SUB,
                                     InOut::PRODUCTION_INOUT_ID, InOut::INPUT,  InOut::OUTPUT,   InOut::EXPIRY_DATE,
                                     InOut::EXPIRY_DATE_TYPE};
    QList<qsizetype> at;
    QString sql = QStringLiteral("SELECT ");
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (!indexed.contains(v.at(i).name))
            continue;
        if (!at.isEmpty())
            sql += QStringLiteral(", ");
        sql += v.at(i).name + QStringLiteral(" IS ?");
        at.append(i);
    }
    if (at.isEmpty())
        return;
    SqlStatement st = DB::db().prepare(sql + QStringLiteral(" FROM in_out WHERE in_out_id = ?"));
    for (qsizetype k = 0; k < at.size(); ++k)
        st.bindValue(int(k + 1), v.at(at.at(k)).value, SqlStatement::Form::RowText);
    st.bind(int(at.size() + 1), inOutId);
    if (!st.step())
        return;
    QList<bool> same;
    for (qsizetype k = 0; k < at.size(); ++k)
        same.append(st.int64(int(k)) == 1);
    if (st.step())
        return;
    for (qsizetype k = at.size() - 1; k >= 0; --k)
        if (same.at(k))
            v.removeAt(at.at(k));
}

void rewriteLine(const Request &r, const ListStruct &line, qint64 rowNumber, const QSet<qint64> &recomputed)
{
    KeyValues v{{InOut::NAME, line.name},
                {InOut::PRODUCT_ID, line.product_id},
                {InOut::SKU_ID, line.sku_id},
                {InOut::SERVICE_ID, line.service_id},
                {InOut::INVOICE_COST_ID, line.invoice_cost_id},
                {InOut::STORE_ID, line.store_id},
                {InOut::INVOICE_ROW_ID, rowNumber},
                {InOut::PRICE, lastPriceValue(line, r.linesHaveTax)},
                {InOut::IS_SUB, line.isSub ? QStringLiteral("1") : QStringLiteral("0")},
                {InOut::FEE, lineAmount(line, ListStruct::FEE, line.fee)},
                {InOut::OFF, lineAmount(line, ListStruct::OFF, line.off)},
                {InOut::OFF_PERCENT, lineAmount(line, ListStruct::OFF_PERCENT, line.off_percent)},
                {InOut::INVOICE_INFO, line.invoice_info},
                {InOut::TAX, lineAmount(line, ListStruct::TAX, line.tax)},
                {InOut::PERSON_ID, invoicePerson(r)},
                {InOut::SERVICE_FIX_PRICE, line.service_fix_price},
                {InOut::UNIT, line.unit},
                {InOut::EXPIRY_DATE, line.expire_date},
                {InOut::EXPIRY_DATE_TYPE, line.expire_date_type},
                {InOut::PRODUCTION_INOUT_ID, qint64(0)},
                {InOut::DATE_TIME, r.dateTime},
                {r.isBuy ? InOut::INPUT : InOut::OUTPUT, lineAmount(line, ListStruct::COUNT, line.count)}};
    dropUnchangedIndexed(v, line.inout_id);
    DB::update(InOut::TABLE, v, {{InOut::ID, line.inout_id}}, true);
    if (line.product_id > 0)
        flagProduct(line.product_id, recomputed);
}

// The product and variant of every line, removed lines included (their stock changes too).
QList<StockItem> stockItemsOf(const QList<ListStruct> &lines)
{
    QList<StockItem> items;
    items.reserve(lines.size());
    for (const ListStruct &line : lines)
        items.append({line.product_id, line.sku_id});
    return items;
}

struct StoredRow
{
    qint64 id = 0;
    qint64 productId = 0;
    qint64 skuId = 0;
    qint64 productionId = 0;
};

QList<StoredRow> liveRows(const QString &column, qint64 value)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral(
            "SELECT in_out_id, product_id, sku_id, production_inout_id FROM in_out WHERE %1 = ? AND remove = 0")
            .arg(column));
    st.bind(1, value);
    QList<StoredRow> rows;
    while (st.step())
        rows.append({st.int64(0), st.int64(1), st.int64(2), st.int64(3)});
    return rows;
}

// The products of `items` whose stock is not flagged stale before the save. The save recomputes
// the stock of each of them in the same unit, so they stay clear: the lines written leave them
// unflagged, and a flag a removed row set is cleared at the end. The next stock check then does
// not recompute them once more. One flagged already (by a write outside this save) stays
// flagged.
QSet<qint64> unflaggedProducts(const QList<StockItem> &items)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT must_update FROM product WHERE product_id = ?"));
    QSet<qint64> clear;
    for (const StockItem &item : items) {
        const qint64 id = item.productId;
        if (id <= 0 || clear.contains(id))
            continue;
        st.bind(1, id);
        bool flagged = false;
        bool found = false;
        while (st.step()) {
            found = true;
            flagged = flagged || st.int64(0) != 0;
        }
        st.reset();
        if (found && !flagged)
            clear.insert(id);
    }
    return clear;
}

// Recomputes the stock of every product and variant of the invoice's lines (removed ones
// included), then of the additional items (what the invoice held before an edit), each once;
// then clears the flag a removal in the save set on a product of `clear` whose stock it has
// just recomputed (a product that holds no flag is not written).
void _refreshInventoryForSaleItems(const Request &r, const QSet<qint64> &clear,
                                   const QList<StockItem> &additionalItems = {})
{
    const QList<StockItem> items = stockItemsOf(r.lines) + additionalItems;
    refreshStock(items);
    SqlStatement st = DB::db().prepare(
        QStringLiteral("UPDATE product SET must_update = 0 WHERE product_id = ? AND must_update != 0"));
    QSet<qint64> done;
    for (const StockItem &item : items) {
        if (!clear.contains(item.productId) || done.contains(item.productId))
            continue;
        done.insert(item.productId);
        st.bind(1, item.productId);
        st.exec();
        st.reset();
    }
}

void writePrices(const QList<PriceChange> &prices)
{
    for (const PriceChange &p : prices)
        PriceColumn::write(p.table, p.allowed, p.id, p.column, p.value);
}

qint64 liveInvoiceYear(qint64 id, bool *exists)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT year, remove FROM buy_sell WHERE buy_sell_id = ?"));
    st.bind(1, id);
    qint64 year = 0;
    bool live = false;
    *exists = false;
    while (st.step()) {
        *exists = true;
        if (st.int64(1) == 0) {
            live = true;
            year = st.int64(0);
        }
    }
    return live ? year : -1;
}

// Refuses what the editor's fields would have refused (a minus, no number), for callers that
// hand the save values with no field in front: a negative or unreadable count, price or
// discount of a live line, a line percentage above 100, a negative document discount or one of
// more than 100 percent. Nothing is written.
void refuseValues(const Request &r)
{
    qint64 row = 0;
    for (const ListStruct &line : r.lines) {
        if (line.is_remove)
            continue;
        if (const QString refusal = lineRefusal(line, ++row); !refusal.isEmpty())
            throw Refused(refusal);
    }
    const double off = r.offIsPercent || r.offText.isEmpty() ? r.off : Test::tDecimal(r.offText).toDouble();
    const QString refusal = AmountField::valueRefusal(off, r.offIsPercent ? QStringLiteral("درصد تخفیف کلی")
                                                                          : QStringLiteral("مبلغ تخفیف کلی"));
    if (!refusal.isEmpty())
        throw Refused(refusal);
    if (r.offIsPercent && r.off > 100)
        throw Refused(QStringLiteral("درصد تخفیف نمی‌تواند از ۱۰۰ بیشتر باشد."));
}

Result writeNew(const Request &r)
{
    bool exists = false;
    liveInvoiceYear(r.id, &exists);
    if (r.id <= 0 || exists)
        throw std::runtime_error("an invoice with this id exists already");
    const QSet<qint64> clear = unflaggedProducts(stockItemsOf(r.lines));
    Result result;
    result.number = settleNumber(r);
    KeyValues values = invoiceValues(r, result.number);
    values.prepend({Buy_Sell::ID, r.id});
    DB::insert(Buy_Sell::TABLE, values, true);
    flagPerson(r.buyer);
    flagPerson(r.seller);
    qint64 row = 0;
    for (const ListStruct &line : r.lines) {
        if (!line.is_remove)
            insertLine(r, line, ++row, -1, clear);
    }
    result.transfers = activePayesAndCheques(r.id, r.buyer, r.seller, r.dateTime);
    _refreshInventoryForSaleItems(r, clear);
    writePrices(r.prices);
    Buy_Sell::update(r.id);
    return result;
}

// Refuses an edit that would leave a return holding more of a line than the line keeps: a line
// cut below what was returned of it, or a returned line removed. Reads the returns inside the
// save's unit, so a return saved meanwhile by another window or copy of the program is seen.
void refuseBelowReturned(const Request &r, const QList<StoredRow> &storedRows, const QSet<qint64> &kept)
{
    QSet<qint64> ids;
    for (const StoredRow &row : storedRows)
        ids.insert(row.id);
    const QHash<qint64, Decimal> returned = ReturnedLines::ofLines(ids);
    if (returned.isEmpty())
        return;
    for (const StoredRow &row : storedRows) {
        if (kept.contains(row.id) || !returned.contains(row.id))
            continue;
        const InOut_i gone = InOut::getInstance(row.id);
        throw Refused(ReturnedLines::removedReturned(
            gone.NAME, Tables::getIntValue(InOut::TABLE, InOut::INVOICE_ROW_ID, row.id),
            ReturnedLines::fromMainUnits(returned.value(row.id), gone.IS_SUB == 1, gone.PRODUCT_ID)));
    }
    qint64 liveNumber = 0;
    for (const ListStruct &line : r.lines) {
        if (!line.is_remove)
            ++liveNumber;
        if (line.inout_id <= 0 || !returned.contains(line.inout_id))
            continue;
        const Decimal back = returned.value(line.inout_id);
        if (line.is_remove) {
            throw Refused(ReturnedLines::removedReturned(
                line.name, Tables::getIntValue(InOut::TABLE, InOut::INVOICE_ROW_ID, line.inout_id),
                ReturnedLines::fromMainUnits(back, line.isSub, line.product_id)));
        }
        const Decimal count = ReturnedLines::toMainUnits(line.exact(ListStruct::COUNT), line.isSub, line.product_id);
        if (count < back)
            throw Refused(ReturnedLines::lessThanReturned(
                line.name, liveNumber, ReturnedLines::fromMainUnits(back, line.isSub, line.product_id)));
    }
}

Result writeEdit(const Request &r)
{
    bool exists = false;
    const qint64 year = liveInvoiceYear(r.id, &exists);
    if (year < 0)
        throw std::runtime_error("the invoice is no longer live");
    const qint64 oldPerson = std::max(Buy_Sell::get_buyer_id(r.id), Buy_Sell::get_seller_id(r.id));

    QSet<qint64> kept;
    for (const ListStruct &line : r.lines) {
        if (line.inout_id > 0)
            kept.insert(line.inout_id);
    }
    QList<StockItem> previous;
    QHash<qint64, StoredRow> stored;
    QList<StoredRow> gone;
    const QList<StoredRow> storedRows = liveRows(InOut::BUY_SELL_ID, r.id);
    refuseBelowReturned(r, storedRows, kept);
    // Every product and variant the invoice held before the edit has its stock recomputed.
    auto rememberPreviousInventoryItem = [&previous](const StoredRow &row) {
        previous.append({row.productId, row.skuId});
    };
    for (const StoredRow &row : storedRows) {
        stored.insert(row.id, row);
        rememberPreviousInventoryItem(row);
        if (!kept.contains(row.id))
            gone.append(row);
    }
    const QSet<qint64> clear = unflaggedProducts(stockItemsOf(r.lines) + previous);
    auto rememberMaterials = [&rememberPreviousInventoryItem](qint64 producedId) {
        for (const StoredRow &m : liveRows(InOut::PRODUCTION_INOUT_ID, producedId))
            rememberPreviousInventoryItem(m);
    };

    Result result;
    result.number = settleNumber(r);
    DB::update(Buy_Sell::TABLE, invoiceValues(r, result.number), {{Buy_Sell::ID, r.id}}, true);
    flagPerson(r.buyer);
    flagPerson(r.seller);
    flagPerson(oldPerson);
    result.transfers = activePayesAndCheques(r.id, r.buyer, r.seller, r.dateTime, year);

    for (const StoredRow &row : gone) {
        if (row.productionId == -1)
            rememberMaterials(row.id);
        InOut::remove(row.id);
    }
    qint64 liveNumber = 0;
    for (const ListStruct &line : r.lines) {
        if (line.is_remove) {
            if (line.inout_id > 0 && stored.contains(line.inout_id)) {
                if (stored.value(line.inout_id).productionId == -1)
                    rememberMaterials(line.inout_id);
                InOut::remove(line.inout_id);
            }
            continue;
        }
        ++liveNumber;
        if (line.inout_id > 0 && stored.contains(line.inout_id)) {
            rewriteLine(r, line, liveNumber, clear);
            if (stored.value(line.inout_id).productionId == -1) {
                // A produced line kept in an edit becomes an ordinary line: its materials go.
                for (const StoredRow &m : liveRows(InOut::PRODUCTION_INOUT_ID, line.inout_id)) {
                    rememberPreviousInventoryItem(m);
                    InOut::remove(m.id);
                }
            }
        } else {
            // A line whose row is gone meanwhile (or never existed) is written afresh.
            insertLine(r, line, liveNumber, year, clear);
        }
    }
    _refreshInventoryForSaleItems(r, clear, previous);
    writePrices(r.prices);
    Buy_Sell::update(r.id);
    return result;
}

} // namespace

double lastPrice(const ListStruct &line, bool linesHaveTax)
{
    // The unit price the editor's total counted, by the one line rule: the stored amount, which
    // sums quantity × price, then equals the total the user saw and settled.
    return InvoiceAmount::line(line.fee, line.off, line.off_percent, line.tax, linesHaveTax, 1).unit.toDouble();
}

QStringList deleteDrafts(qint64 invoiceId)
{
    QStringList pictures;
    if (invoiceId <= 0)
        return pictures;
    SqlConnection &c = DB::db();
    const struct
    {
        QString table, idColumn, picture;
    } kinds[] = {{Pay_Recive_Draft::TABLE, Pay_Recive_Draft::ID, Pay_Recive_Draft::preImageName},
                 {Cheque_Draft::TABLE, Cheque_Draft::ID, Cheque_Draft::preImageName}};
    bool any = false;
    for (const auto &k : kinds) {
        SqlStatement st = c.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE buy_sell_id = ?").arg(k.idColumn, k.table));
        st.bind(1, invoiceId);
        while (st.step()) {
            any = true;
            const qint64 id = DbNumbers::toInt(st.text(0));
            if (id > 0)
                pictures.append(k.picture + QString::number(id));
        }
    }
    // None left: no write, so no commit of a unit of its own.
    if (!any)
        return pictures;
    Transaction unit;
    for (const auto &k : kinds) {
        SqlStatement del = c.prepare(QStringLiteral("DELETE FROM %1 WHERE buy_sell_id = ?").arg(k.table));
        del.bind(1, invoiceId);
        del.exec();
    }
    unit.commit();
    return pictures;
}

Result write(const Request &request)
{
    refuseValues(request);
    Transaction unit;
    Result result = request.isEdit ? writeEdit(request) : writeNew(request);
    if (request.dropDrafts)
        result.draftPictures = deleteDrafts(request.id);
    unit.commit();
    AppEvents::sendDocumentsChanged();
    return result;
}

QList<ImageTransfer> activePayesAndCheques(qint64 invoiceId, qint64 buyer, qint64 seller, const QString &invoiceDate,
                                           qint64 year)
{
    QList<ImageTransfer> transfers;
    if (invoiceId == 0 || buyer == 0 || seller == 0)
        return transfers;
    SqlConnection &c = DB::db();
    auto dateOf = [&invoiceDate](const QString &stored) { return stored.isEmpty() ? invoiceDate : stored; };

    struct ChequeDraft
    {
        qint64 draftId, parent;
        double amount;
        bool removed;
        KeyValues values;
    };
    QList<ChequeDraft> cheques;
    {
        SqlStatement st = c.prepare(QStringLiteral(
            "SELECT cheque_draft_id, cheque_id, amount, remove, name, cheque_number, due_date, fund_acc_id, bank_name, "
            "transfer_to_id, transfer_date_time, is_passed, pay_for, info, date_time FROM cheque_draft WHERE buy_sell_id = ? "
            "ORDER BY cheque_draft_id"));
        st.bind(1, invoiceId);
        while (st.step()) {
            const QString stored = st.text(2);
            const double amount = Test::tDouble(stored);
            KeyValues v{{Cheque::PAYER_ID, buyer},
                        {Cheque::RECEIVER_ID, seller},
                        {Cheque::AMOUNT, storedAmount(amount, stored)},
                        {Cheque::NAME, st.text(4)},
                        {Cheque::CHEQUE_NUMBER, st.text(5)},
                        {Cheque::DUE_DATE, st.text(6)},
                        {Cheque::FUND_ACC_ID, st.text(7)},
                        {Cheque::BANK_NAME, st.text(8)},
                        {Cheque::TRANSFER_TO_ID, st.text(9)},
                        {Cheque::TRANSFER_DATE_TIME, st.text(10)},
                        {Cheque::IS_PASSED, st.text(11)},
                        {Cheque::PAY_FOR, st.text(12)},
                        {Cheque::INFO, st.text(13)},
                        {Cheque::DATE_TIME, dateOf(st.text(14))}};
            cheques.append({Test::tInt(st.text(0)), Test::tInt(st.text(1)), amount, st.int64(3) == 1, v});
        }
    }
    for (ChequeDraft &d : cheques) {
        const bool dropped = d.removed || d.amount == 0;
        if (dropped) {
            if (d.parent >= 1)
                Cheque::remove(d.parent);
            continue;
        }
        qint64 realId = d.parent;
        if (d.parent < 1 || !isLiveRow(Cheque::TABLE, Cheque::ID, d.parent)) {
            d.values.append({Cheque::BUY_SELL_ID, invoiceId});
            realId = DB::insert(Cheque::TABLE, d.values, true);
            stampYear(Cheque::TABLE, Cheque::ID, realId, year);
            DB::update(Cheque_Draft::TABLE, {{Cheque_Draft::PARENT_ID, realId}}, {{Cheque_Draft::ID, d.draftId}},
                       false);
        } else {
            DB::update(Cheque::TABLE, d.values, {{Cheque::ID, d.parent}}, true);
        }
        transfers.append(
            {Cheque_Draft::preImageName + QString::number(d.draftId), Cheque::preImageName + QString::number(realId)});
    }

    struct PayDraft
    {
        qint64 draftId, parent;
        double amount;
        bool removed;
        KeyValues values;
    };
    QList<PayDraft> payments;
    {
        SqlStatement st =
            c.prepare(QStringLiteral("SELECT pay_recive_draft_id, pay_recive_id, amount, remove, off, fund_acc_id, "
                                     "method, is_marketer, info, date_time FROM pay_recive_draft WHERE buy_sell_id = ? "
                                     "ORDER BY pay_recive_draft_id"));
        st.bind(1, invoiceId);
        while (st.step()) {
            const QString stored = st.text(2);
            const double amount = Test::tDouble(stored);
            KeyValues v{{Pay_Recive::AMOUNT, storedAmount(amount, stored)},
                        {Pay_Recive::OFF, st.text(4)},
                        {Pay_Recive::PAYER_ID, buyer},
                        {Pay_Recive::RECEIVER_ID, seller},
                        {Pay_Recive::FUND_ACC_ID, Test::tInt(st.text(5))},
                        {QStringLiteral("must_update"), QStringLiteral("1")},
                        {Pay_Recive::METHOD, st.text(6)},
                        {Pay_Recive::IS_MARKETER, st.text(7)},
                        {Pay_Recive::INFO, st.text(8)},
                        {Pay_Recive::DATE_TIME, dateOf(st.text(9))}};
            payments.append({Test::tInt(st.text(0)), Test::tInt(st.text(1)), amount, st.int64(3) == 1, v});
        }
    }
    for (PayDraft &d : payments) {
        if (d.removed || d.amount == 0) {
            if (d.parent >= 1)
                Pay_Recive::remove(d.parent);
            continue;
        }
        qint64 realId = d.parent;
        if (d.parent < 1 || !isLiveRow(Pay_Recive::TABLE, Pay_Recive::ID, d.parent)) {
            d.values.append({Pay_Recive::BUY_SELL_ID, invoiceId});
            realId = DB::insert(Pay_Recive::TABLE, d.values, true);
            stampYear(Pay_Recive::TABLE, Pay_Recive::ID, realId, year);
            DB::update(Pay_Recive_Draft::TABLE, {{Pay_Recive_Draft::PARENT_ID, realId}},
                       {{Pay_Recive_Draft::ID, d.draftId}}, false);
        } else {
            DB::update(Pay_Recive::TABLE, d.values, {{Pay_Recive::ID, d.parent}}, true);
        }
        transfers.append({Pay_Recive_Draft::preImageName + QString::number(d.draftId),
                          Pay_Recive::preImageName + QString::number(realId)});
    }
    Pay_Recive::mustUpdate();
    return transfers;
}

QString lineRefusal(const ListStruct &line, qint64 row)
{
    const QString at = QStringLiteral(" ردیف ") + QString::number(row);
    const struct
    {
        const QString &amount;
        double value;
        QString label;
    } values[] = {{ListStruct::COUNT, line.count, QStringLiteral("تعداد")},
                  {ListStruct::FEE, line.fee, QStringLiteral("قیمت")},
                  {ListStruct::OFF, line.off, QStringLiteral("تخفیف")},
                  {ListStruct::OFF_PERCENT, line.off_percent, QStringLiteral("درصد تخفیف")}};
    for (const auto &v : values) {
        // A long amount's sign is its text's.
        const double value = line.longText(v.amount).isEmpty() ? v.value : line.exact(v.amount).toDouble();
        const QString refusal = AmountField::valueRefusal(value, v.label + at);
        if (!refusal.isEmpty())
            return refusal;
    }
    if (line.off_percent > 100)
        return QStringLiteral("تخفیف درصدی نمی‌تواند بالای ۱۰۰ درصد باشد.") + at;
    return {};
}

void refreshStock(const QList<StockItem> &items)
{
    QSet<qint64> products;
    QSet<qint64> variants;
    for (const StockItem &item : items) {
        if (item.productId <= 0)
            continue;
        if (item.skuId < 1) {
            if (!products.contains(item.productId)) {
                products.insert(item.productId);
                Inventory::updateNormalProduct(item.productId);
            }
        } else if (!variants.contains(item.skuId)) {
            variants.insert(item.skuId);
            Inventory::updateSKUInventory(item.productId, item.skuId);
        }
    }
}

} // namespace InvoiceSave
