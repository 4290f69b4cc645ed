/*
 * Keeps the inventory table, a cache of stock per product, variant and store, in step with one
 * year's in_out movements, and reads stock back from it. A recomputation sums the counted
 * movements per store and upserts a row for each store that Store lists: a normal product under
 * sku 0, an advanced one under each live variant. The upserts need the unique index from
 * ensureUniqueIndex(), so it has to exist before any recomputation. The readers add up cached
 * rows, except getYearStock(), which goes back to the movements.
 */
#include "records/Inventory.h"

#include "core/Decimal.h"
#include "core/Login.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/DbWorker.h"
#include "db/Recompute.h"
#include "db/RecordKind.h"
#include "db/Tables.h"
#include "records/StockNumbers.h"
#include "records/Store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

#include <stdexcept>
#include <utility>
#include <vector>

// Nothing here makes product, variant and store unique together, though upsert() names those three
// as its conflict target; ensureUniqueIndex() adds that rule separately.
QList<Colume> Inventory::first_columes() const
{
    return {
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_ID, INTEGER},
        {SKU_ID, INTEGER},
        {STORE_ID, INTEGER},
        {INPUT, INTEGER},
        {OUTPUT, INTEGER},
        {SUB_INPUT, INTEGER},
        {SUB_OUTPUT, INTEGER},
        {QStringLiteral("must_update"), INTEGER_DEFAULT},
    };
}

namespace {

// A movement counts in the main pair or in the sub-unit pair, never in both, and nothing here
// converts one into the other.
struct Totals
{
    stocknum::Total input, output, subInput, subOutput;
};

// The four totals per store of one product or variant, summed exactly.
using StoreTotals = QHash<qint64, Totals>;

// The movement columns every recomputation reads, in this order.
const QString movementColumns =
    QStringLiteral("COALESCE(store_id, 0), COALESCE(from_store_id, 0), input, output, COALESCE(is_sub, 0)");
// Produced lines never count: their materials carry the stock change.
const QString countedRows = QStringLiteral(" AND remove = 0 AND year = ? AND COALESCE(production_inout_id, 0) != -1");

// Adds one movement row (columns from `first` on, as movementColumns). A variant's quantities
// are all main-unit ones; a transfer adds its input to the destination and takes it from the
// source as negative input.
void addMovement(StoreTotals &totals, const SqlStatement &st, int first, bool variant)
{
    const qint64 store = st.int64(first);
    const qint64 fromStore = st.int64(first + 1);
    const int in = first + 2;
    // Only the value 1 marks a sub-unit row. For a variant the mark is ignored, so its sub totals
    // stay empty and the whole quantity lands in the main ones.
    const bool sub = !variant && st.int64(first + 4) == 1;
    if (fromStore != 0) {
        Totals &to = totals[store];
        Totals &from = totals[fromStore];
        (sub ? to.subInput : to.input).add(st, in);
        (sub ? from.subInput : from.input).add(st, in, -1);
        return;
    }
    Totals &t = totals[store];
    (sub ? t.subInput : t.input).add(st, in);
    (sub ? t.subOutput : t.output).add(st, first + 3);
}

// Totals one product or one variant, depending on the column named. keyColumn goes into the SQL as
// it stands, so it has to be a column name fixed in the code. The id is the first placeholder and
// the year inside countedRows the second. A store without movements gets no entry, which the
// callers read as zero.
StoreTotals movementsOf(const QString &keyColumn, qint64 id, qint64 year, bool variant)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT ") + movementColumns + QStringLiteral(" FROM in_out WHERE ") + keyColumn
                         + QStringLiteral(" = ?") + countedRows);
    st.bind(1, id);
    st.bind(2, year);
    StoreTotals totals;
    while (st.step())
        addMovement(totals, st, 0, variant);
    return totals;
}

// A conflict replaces the old totals instead of adding to them, so repeating a recomputation gives
// the same row. SQLite refuses the conflict clause when no unique index matches it. The variant
// form does not name the sub-unit columns, so an update leaves them as they are.
SqlStatement upsert(bool variant)
{
    return DB::db().prepare(
        variant ? QStringLiteral(
            "INSERT INTO inventory (product_id, sku_id, store_id, input, output) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (product_id, sku_id, store_id) DO UPDATE SET "
            "input = excluded.input, output = excluded.output")
                : QStringLiteral(
                    "INSERT INTO inventory (product_id, sku_id, store_id, input, output, sub_input, sub_output) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (product_id, sku_id, store_id) DO UPDATE SET "
                    "input = excluded.input, output = excluded.output, "
                    "sub_input = excluded.sub_input, sub_output = excluded.sub_output"));
}

// The doubles a cache row holds, as opposed to the exact Totals. writeRows() compares in this
// form, so a total is rounded first and then matched against what is stored.
struct Figures
{
    double input = 0, output = 0, subInput = 0, subOutput = 0;
    bool operator==(const Figures &) const = default;
};

// The sub-unit figures of a variant are forced to 0 here and in storedRows() alike, so a column
// that the variant upsert does not write can never make a row look changed.
Figures figuresOf(const Totals &t, bool variant)
{
    return {t.input.value(), t.output.value(), variant ? 0.0 : t.subInput.value(), variant ? 0.0 : t.subOutput.value()};
}

// Places 6 and 7 exist only in the normal form of the statement, so `variant` has to be the flag
// that upsert() was given. The reset at the end lets one prepared statement serve row after row.
void write(SqlStatement &st, qint64 productId, qint64 skuId, qint64 store, const Figures &f, bool variant)
{
    st.bind(1, productId);
    st.bind(2, skuId);
    st.bind(3, store);
    st.bind(4, f.input);
    st.bind(5, f.output);
    if (!variant) {
        st.bind(6, f.subInput);
        st.bind(7, f.subOutput);
    }
    st.exec();
    st.reset();
}

// The cache rows of a product as stored, per variant (0 for a normal product) and store.
using StoredRows = QHash<qint64, QHash<qint64, Figures>>;

// Without a skuId the rows of every variant come back in one query, which saves
// updateAdvancedProduct() a read per variant. The sku is selected last, in column 5, and becomes
// the outer key.
StoredRows storedRows(qint64 productId, std::optional<qint64> skuId, bool variant)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral(
            "SELECT store_id, input, output, sub_input, sub_output, sku_id FROM inventory WHERE product_id = ?")
        + (skuId ? QStringLiteral(" AND sku_id = ?") : QString()));
    st.bind(1, productId);
    if (skuId)
        st.bind(2, *skuId);
    StoredRows stored;
    while (st.step())
        stored[st.int64(5)].insert(st.int64(0),
                                   Figures{stocknum::read(st, 1).toDouble(), stocknum::read(st, 2).toDouble(),
                                           variant ? 0.0 : stocknum::read(st, 3).toDouble(),
                                           variant ? 0.0 : stocknum::read(st, 4).toDouble()});
    return stored;
}

// Writes the row of every store in `stores` that differs from `stored`; returns whether any
// row was created or changed.
bool writeRows(SqlStatement &upsert, qint64 productId, qint64 skuId, const QList<qint64> &stores,
               const StoreTotals &totals, const QHash<qint64, Figures> &stored, bool variant)
{
    bool changed = false;
    for (qint64 store : stores) {
        // A store without movements yields default totals and so figures of zero. A store whose
        // last movement was removed is thereby set back to 0 instead of keeping its old stock.
        const Figures f = figuresOf(totals.value(store), variant);
        const auto old = stored.constFind(store);
        // Skipped only when a row exists and is equal. A store that has no row yet gets one even
        // if all its figures are 0.
        if (old != stored.constEnd() && *old == f)
            continue;
        changed = true;
        write(upsert, productId, skuId, store, f, variant);
    }
    return changed;
}

// Writes one live store's row of every store in `stores`; returns whether any row was created
// or changed.
bool writeRows(qint64 productId, qint64 skuId, const QList<qint64> &stores, const StoreTotals &totals, bool variant)
{
    // For a single product or variant. Callers with many of them prepare one statement, read the
    // stored rows together and use the overload above.
    const StoredRows stored = storedRows(productId, skuId, variant);
    SqlStatement st = upsert(variant);
    return writeRows(st, productId, skuId, stores, totals, stored.value(skuId), variant);
}

// A product id with no row counts as not advanced, so update() treats it as a normal product.
bool isAdvanced(qint64 productId)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT is_advanced_product FROM product WHERE product_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, productId);
    return st.step() && DbNumbers::toInt(st.text(0)) == 1;
}

// May return an sku twice, or 0, if the table holds such rows; updateAdvancedProduct() filters
// both out.
QList<qint64> liveVariants(qint64 productId)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT sku_id FROM sku WHERE product_id = ? AND remove = 0 ORDER BY id"));
    st.bind(1, productId);
    QList<qint64> ids;
    while (st.step())
        ids.append(st.int64(0));
    return ids;
}

// One variant's totals per store, in the order its stores turn up: a variant has a handful.
struct VariantTotals
{
    std::vector<std::pair<qint64, Totals>> stores;

    // The reference holds only until the next call that adds a store, because the vector may then
    // move its elements. Use it up before asking for another store.
    Totals &of(qint64 store)
    {
        for (auto &[s, t] : stores)
            if (s == store)
                return t;
        return stores.emplace_back(store, Totals{}).second;
    }
};

// The counted rows of the variants that `totals` holds, read once through the product's own
// rows (one ordered read, where one read per variant visits the table's pages in turn). False
// when some row of those variants names another product: only a read per variant counts that.
// With `figures`, every row read is added to the product's figures too. Each quantity is read
// once for both, and the columns come in the table's order (NULL reads as 0 in every integer
// column, as addMovement and the figures take it).
bool variantMovementsThroughProduct(qint64 productId, qint64 year, QHash<qint64, StoreTotals> &totals,
                                    InOut::FiguresSum *figures)
{
    SqlConnection &c = DB::db();
    // Counts the rows read for the wanted variants, to be compared at the end with a count that
    // does not look at the product.
    qint64 seen = 0;
    {
        QHash<qint64, qsizetype> slotOf;
        slotOf.reserve(totals.size());
        std::vector<VariantTotals> perVariant(size_t(totals.size()));
        // Gives each variant a dense index into perVariant: the first gets 0, the next 1. The keys
        // are fixed here, before any row is read.
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            slotOf.insert(it.key(), slotOf.size());
        // These are the positions in the SELECT below. The last three columns are selected only
        // when figures are wanted, so Price, IsSub and Return must not be read otherwise.
        enum { Sku, Store, FromStore, Production, Input, Output, Price, IsSub, Return };
        SqlStatement st =
            c.prepare(QStringLiteral("SELECT sku_id, store_id, from_store_id, production_inout_id, input, output")
                      + (figures ? QStringLiteral(", price, is_sub, back_buy_sell_id") : QString())
                      + QStringLiteral(" FROM in_out WHERE product_id = ? AND remove = 0 AND year = ?"));
        st.bind(1, productId);
        st.bind(2, year);
        while (st.step()) {
            const std::optional<qint64> in = stocknum::whole(st, Input), out = stocknum::whole(st, Output);
            const qint64 from = st.int64(FromStore);
            // Runs before the variant filter and before the test for produced lines. The figures
            // therefore take every live row of the product for the year, including rows without a
            // variant and produced lines, which the stock leaves out.
            if (figures)
                figures->add(st, InOut::FiguresSum::Row{.input = Input,
                                                        .output = Output,
                                                        .price = Price,
                                                        .in = in,
                                                        .out = out,
                                                        .p = stocknum::whole(st, Price),
                                                        .sub = st.int64(IsSub) == 1,
                                                        .isReturn = st.int64(Return) >= 1,
                                                        .transfer = from >= 1});
            const auto slot = slotOf.constFind(st.int64(Sku));
            // Skips rows without a variant (a NULL sku reads as 0, which is never in the map) and
            // rows whose variant is not a live one of this product.
            if (slot == slotOf.cend())
                continue;
            // Counted before produced lines are dropped, because the count at the end includes
            // them too. Moving this below the next test would make every product with a produced
            // line look like a mismatch.
            ++seen;
            if (st.int64(Production) == -1)
                continue;
            // As addMovement of a variant: a transfer adds its input to the destination and
            // takes it from the source.
            VariantTotals &v = perVariant[size_t(*slot)];
            const qint64 store = st.int64(Store);
            // A transfer of 5 from store 1 to store 2 gives store 2 an input of 5 and store 1 an
            // input of -5. Its output column is not read.
            if (from != 0) {
                v.of(store).input.add(in, st, Input);
                v.of(from).input.add(in, st, Input, -1);
                continue;
            }
            // No other store is asked for while this reference is in use, so it stays valid for
            // both additions.
            Totals &t = v.of(store);
            t.input.add(in, st, Input);
            t.output.add(out, st, Output);
        }
        for (auto it = slotOf.cbegin(); it != slotOf.cend(); ++it) {
            // The key is already in `totals`, since slotOf was built from it, so this adds no
            // entry. A variant without rows keeps an empty set of stores.
            StoreTotals &stores = totals[it.key()];
            for (auto &[store, t] : perVariant[size_t(*it)].stores)
                stores.insert(store, std::move(t));
        }
    }
    // The same rows counted through the variants' index alone, whatever product they name.
    SqlStatement st = c.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM in_out WHERE sku_id IN (SELECT sku_id FROM sku WHERE product_id = ? AND remove = 0 AND sku_id != 0) "
        "AND year = ? AND remove = 0"));
    st.bind(1, productId);
    st.bind(2, year);
    // If 12 rows were seen through the product and the variants have 13 in all, one of them names
    // another product. The totals are then short by that row, and the caller has to discard them.
    return st.step() && st.int64(0) == seen;
}

} // namespace

// --- recomputation ---

void Inventory::update(qint64 productId) { update(productId, DB::currentYear()); }

void Inventory::update(qint64 productId, qint64 year)
{
    // The two kinds are cached under different keys: sku 0 for a normal product, the variant's own
    // id for an advanced one.
    if (isAdvanced(productId))
        updateAdvancedProduct(productId, year);
    else
        updateNormalProduct(productId, year);
}

// Returns true when a recomputation ran, whether or not it changed any row, and false when the
// product was not flagged.
bool Inventory::updateIfFlagged(qint64 productId)
{
    if (Tables::getIntValue(QStringLiteral("product"), QStringLiteral("must_update"), productId) != 1)
        return false;
    // The recomputation reads every movement under the write lock, so a flag set by any write
    // committed before it is answered by it and may go.
    Transaction unit;
    // The flag is cleared after the recomputation and in the same unit, so a failure before the
    // commit does not leave a stale cache with its flag gone.
    update(productId);
    SqlStatement st = DB::db().prepare(
        QStringLiteral("UPDATE product SET must_update = 0 WHERE product_id = ? AND must_update != 0"));
    st.bind(1, productId);
    st.exec();
    unit.commit();
    return true;
}

bool Inventory::updateNormalProduct(qint64 productId) { return updateNormalProduct(productId, DB::currentYear()); }

// Returns whether any cache row was created or changed. Product 0 stands for no product: nothing
// is read or written and the answer is false.
bool Inventory::updateNormalProduct(qint64 productId, qint64 year)
{
    if (productId == 0)
        return false;
    Transaction unit;
    const StoreTotals totals = movementsOf(QStringLiteral("product_id"), productId, year, false);
    // A normal product's row has sku 0 and not NULL. SQLite's unique indexes treat NULLs as
    // different from one another, so with NULL the upsert would insert a new row each time.
    const bool changed = writeRows(productId, 0, Store::getStoresId(), totals, false);
    unit.commit();
    return changed;
}

void Inventory::updateNormalProducts(const QList<qint64> &productIds)
{
    updateNormalProducts(productIds, DB::currentYear());
}

// Does for many products what updateNormalProduct() does for one, with one read of the movements
// and one of the cache for the whole list. It does not ask whether a product is advanced, so the
// caller has to pass normal ones only.
void Inventory::updateNormalProducts(const QList<qint64> &productIds, qint64 year)
{
    // The ids once each, in the order given, as a JSON array for json_each.
    QList<qint64> order;
    order.reserve(productIds.size());
    QSet<qint64> seen;
    seen.reserve(productIds.size());
    QByteArray list;
    list.reserve(productIds.size() * 12 + 2);
    list += '[';
    for (qint64 id : productIds) {
        if (id == 0 || seen.contains(id))
            continue;
        seen.insert(id);
        order.append(id);
        // A length above 1 means an id already follows the bracket. For the ids 7, 0, 7, 9 the
        // result is [7,9].
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += ']';
    // Nothing is opened or read when the list is empty or holds only zeros.
    if (order.isEmpty())
        return;
    const QString ids = QString::fromLatin1(list);
    SqlConnection &c = DB::db();
    Transaction unit;
    QHash<qint64, StoreTotals> totals;
    totals.reserve(order.size());
    {
        SqlStatement st = c.prepare(
            QStringLiteral("SELECT product_id, ") + movementColumns
            + QStringLiteral(" FROM in_out WHERE product_id IN (SELECT value FROM json_each(?))") + countedRows);
        st.bind(1, ids);
        st.bind(2, year);
        // The product id takes column 0 here, so the movement columns start at 1.
        while (st.step())
            addMovement(totals[st.int64(0)], st, 1, false);
    }
    // The cache rows as stored: a normal product's are those of sku 0.
    QHash<qint64, QHash<qint64, Figures>> stored;
    {
        SqlStatement st = c.prepare(
            QStringLiteral("SELECT product_id, store_id, input, output, sub_input, sub_output, sku_id FROM inventory "
                           "WHERE product_id IN (SELECT value FROM json_each(?))"));
        st.bind(1, ids);
        while (st.step())
            if (st.int64(6) == 0)
                stored[st.int64(0)].insert(st.int64(1),
                                           Figures{stocknum::read(st, 2).toDouble(), stocknum::read(st, 3).toDouble(),
                                                   stocknum::read(st, 4).toDouble(), stocknum::read(st, 5).toDouble()});
    }
    const QList<qint64> stores = Store::getStoresId();
    SqlStatement st = upsert(false);
    // Written in the cache's key order: each row goes next to the one before it in the indexes,
    // where new products' random ids would send every row to another page.
    std::sort(order.begin(), order.end());
    const StoreTotals none;
    const QHash<qint64, Figures> nothingStored;
    for (qint64 id : std::as_const(order)) {
        const auto t = totals.constFind(id);
        const auto s = stored.constFind(id);
        writeRows(st, id, 0, stores, t == totals.cend() ? none : *t, s == stored.cend() ? nothingStored : *s, false);
    }
    unit.commit();
}

void Inventory::updateAdvancedProduct(qint64 productId) { updateAdvancedProduct(productId, DB::currentYear()); }

void Inventory::updateAdvancedProduct(qint64 productId, qint64 year)
{
    updateAdvancedProduct(productId, year, nullptr);
}

// With `figures` set, the same pass over the movements also feeds the sale and purchase sums. They
// are complete even if the stock has to fall back to one read per variant, because all the
// product's rows have been read by then.
void Inventory::updateAdvancedProduct(qint64 productId, qint64 year, InOut::FiguresSum *figures)
{
    if (productId == 0)
        return;
    Transaction unit;
    QList<qint64> order;
    QHash<qint64, StoreTotals> totals;
    // Every live variant gets an entry before the movements are read, since only variants present
    // in `totals` are counted. One without movements is thus still written, with zeros.
    for (qint64 sku : liveVariants(productId))
        if (sku != 0 && !totals.contains(sku)) {
            totals.insert(sku, {});
            order.append(sku);
        }
    // False means that some movement of these variants names another product. The partial totals
    // are dropped and each variant is read again by its sku alone.
    if (!variantMovementsThroughProduct(productId, year, totals, figures)) {
        for (qint64 sku : order)
            updateSKUInventory(productId, sku, year);
        unit.commit();
        return;
    }
    const QList<qint64> stores = Store::getStoresId();
    // One read covers the stored rows of all the variants; the loop below picks out each variant's
    // share.
    const StoredRows stored = storedRows(productId, std::nullopt, true);
    SqlStatement st = upsert(true);
    for (qint64 sku : order)
        writeRows(st, productId, sku, stores, totals.value(sku), stored.value(sku), true);
    unit.commit();
}

// Brings the cache up to date and, for an advanced product, returns the figures gathered on the
// way, which saves a second read of its movements. An empty result means the product is normal or
// 0, and the caller has to get the figures elsewhere.
std::optional<InOut::Figures> Inventory::updateWithFigures(qint64 productId)
{
    const qint64 year = DB::currentYear();
    if (productId == 0 || !isAdvanced(productId)) {
        update(productId, year);
        return std::nullopt;
    }
    InOut::FiguresSum figures;
    updateAdvancedProduct(productId, year, &figures);
    return figures.result();
}

void Inventory::updateSKUInventory(qint64 productId, qint64 skuId)
{
    updateSKUInventory(productId, skuId, DB::currentYear());
}

void Inventory::updateSKUInventory(qint64 productId, qint64 skuId, qint64 year)
{
    // Sku 0 is the key of normal products, so writing a variant under it would overwrite another
    // kind of row.
    if (productId == 0 || skuId == 0)
        return;
    Transaction unit;
    // Selected by variant alone, so movements that name a different product count as well. The
    // rows are stored under the productId passed in.
    const StoreTotals totals = movementsOf(QStringLiteral("sku_id"), skuId, year, true);
    writeRows(productId, skuId, Store::getStoresId(), totals, true);
    unit.commit();
}

void Inventory::updateAllInventory() { updateAllInventory(DB::currentYear()); }

void Inventory::updateAllInventory(qint64 year)
{
    // Removed products are not in the list, and since rebuild() empties the table first, they end
    // up without cache rows.
    QList<qint64> ids;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY id"));
    while (st.step())
        ids.append(st.int64(0));
    rebuild(ids, year);
}

// Replaces the whole cache, not just the rows of the given products: one that is missing from
// productIds loses its rows. The ids may repeat; the first occurrence is used.
void Inventory::rebuild(const QList<qint64> &productIds, qint64 year)
{
    SqlConnection &c = DB::db();
    Transaction unit;
    c.exec(QStringLiteral("DELETE FROM inventory"));

    // What each wanted product stands for: itself (normal) or its live variants (advanced).
    QSet<qint64> wanted(productIds.cbegin(), productIds.cend());
    // Wanted products that are not in this set are treated as normal, including ids with no
    // product row.
    QSet<qint64> advanced;
    {
        SqlStatement st = c.prepare(QStringLiteral("SELECT product_id, is_advanced_product FROM product"));
        while (st.step())
            if (wanted.contains(st.int64(0)) && DbNumbers::toInt(st.text(1)) == 1)
                advanced.insert(st.int64(0));
    }
    QHash<qint64, QList<qint64>> variantsOf;
    QHash<qint64, qint64> productOfVariant;
    {
        SqlStatement st = c.prepare(QStringLiteral("SELECT sku_id, product_id FROM sku WHERE remove = 0 ORDER BY id"));
        while (st.step()) {
            const qint64 sku = st.int64(0), product = st.int64(1);
            // Variants of normal products are skipped, as those products are counted by their own
            // id under sku 0.
            if (!advanced.contains(product) || sku == 0)
                continue;
            if (!productOfVariant.contains(sku))
                productOfVariant.insert(sku, product);
            variantsOf[product].append(sku);
        }
    }

    // One pass over the year's counted rows.
    QHash<qint64, StoreTotals> ofProduct, ofVariant;
    {
        // The constant condition is there because countedRows begins with AND. The year is the
        // only placeholder.
        SqlStatement st = c.prepare(QStringLiteral("SELECT COALESCE(product_id, 0), COALESCE(sku_id, 0), ")
                                    + movementColumns + QStringLiteral(" FROM in_out WHERE 1") + countedRows);
        st.bind(1, year);
        while (st.step()) {
            const qint64 product = st.int64(0), sku = st.int64(1);
            // The two tests are independent. A row that names a normal product and a variant of an
            // advanced one counts for both, as it would if each were recomputed alone.
            if (wanted.contains(product) && !advanced.contains(product))
                addMovement(ofProduct[product], st, 2, false);
            if (sku != 0 && productOfVariant.contains(sku))
                addMovement(ofVariant[sku], st, 2, true);
        }
    }

    const QList<qint64> stores = Store::getStoresId();
    // Both statements are prepared once and reused for every row. Rows are written without
    // comparing, because the table was emptied above and there is nothing to match.
    SqlStatement normal = upsert(false);
    SqlStatement variant = upsert(true);
    QSet<qint64> done;
    for (qint64 product : productIds) {
        if (product == 0 || done.contains(product))
            continue;
        done.insert(product);
        if (!advanced.contains(product)) {
            // A product without movements yields empty totals and is still written, with zeros in
            // every store.
            const StoreTotals totals = ofProduct.value(product);
            for (qint64 store : stores)
                write(normal, product, 0, store, figuresOf(totals.value(store), false), false);
            continue;
        }
        for (qint64 sku : variantsOf.value(product)) {
            const StoreTotals totals = ofVariant.value(sku);
            for (qint64 store : stores)
                write(variant, product, sku, store, figuresOf(totals.value(store), true), true);
        }
    }
    unit.commit();
}

void Inventory::mustUpdate() { mustUpdate(DB::currentYear()); }

// Recomputes in flagged mode, product by product through update(), so each id takes the path of
// its own kind. The year travels in the context, and the whole step shares one unit.
void Inventory::mustUpdate(qint64 year)
{
    Transaction unit;
    Recompute::runStepWith(Inventory::TABLE, Recompute::Context{Recompute::Mode::Flagged, year},
                           [](const QList<qint64> &ids, const Recompute::Context &ctx) {
                               for (qint64 id : ids)
                                   update(id, ctx.year);
                           });
    unit.commit();
}

QFuture<bool> Inventory::updateNormalProduct_by_thread(qint64 productId)
{
    if (productId == -1) {
        // Answers without going to the worker. The promise has to be started, given its result and
        // finished before it is destroyed, since a QPromise destroyed unfinished cancels its
        // future.
        QPromise<bool> done;
        done.start();
        done.addResult(false);
        done.finish();
        return done.future();
    }
    // The year is read on the calling thread and captured by value, so the job works on the year
    // that was current when it was asked for.
    const qint64 year = DB::currentYear();
    return DbWorker::run(Login::getLoginUserName(), [productId, year] { return updateNormalProduct(productId, year); });
}

void Inventory::installRecompute()
{
    Recompute::setRoutine(Inventory::TABLE, [](const QList<qint64> &ids, const Recompute::Context &ctx) {
        // Mode::All empties and refills the table in one pass over the movements; any other mode
        // touches only the products it is given.
        if (ctx.mode == Recompute::Mode::All) {
            rebuild(ids, ctx.year);
            return;
        }
        for (qint64 id : ids)
            update(id, ctx.year);
    });
}

void Inventory::ensureUniqueIndex()
{
    SqlConnection &c = DB::db();
    const QString create = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + UNIQUE_INDEX
                           + QStringLiteral(" ON inventory (product_id, sku_id, store_id)");
    {
        SqlStatement st = c.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        st.bind(1, UNIQUE_INDEX);
        // Once the index exists the table cannot hold duplicates, so the search for them below is
        // skipped.
        if (st.step())
            return;
    }
    Transaction unit;
    bool doubled = false;
    {
        // GROUP BY puts NULLs together while a unique index keeps them apart, so this may find
        // duplicates the index would have accepted. The cost is a rebuild, not a failure.
        SqlStatement st = c.prepare(QStringLiteral(
            "SELECT 1 FROM inventory GROUP BY product_id, sku_id, store_id HAVING COUNT(*) > 1 LIMIT 1"));
        doubled = st.step();
    }
    if (doubled) {
        // The cache holds nothing that cannot be recomputed.
        c.exec(QStringLiteral("DELETE FROM inventory"));
        // The order matters: the index cannot be created while duplicates exist, and the refill's
        // upserts cannot run before it exists.
        c.exec(create);
        updateAllInventory();
    } else {
        c.exec(create);
    }
    unit.commit();
}

// --- readers ---

namespace {

// Sums the four columns of the selected cache rows (input, output, sub_input, sub_output from
// column `first` on).
struct Sum
{
    Totals t;
    void add(const SqlStatement &st, int first)
    {
        t.input.add(st, first);
        t.output.add(st, first + 1);
        t.subInput.add(st, first + 2);
        t.subOutput.add(st, first + 3);
    }
    void fill(inventory_i &r) const
    {
        r.INPUT = t.input.value();
        r.OUTPUT = t.output.value();
        r.SUB_INPUT = t.subInput.value();
        r.SUB_OUTPUT = t.subOutput.value();
        // Subtracts the exact sums and rounds once. Subtracting the rounded values would let
        // errors show: 0.3 - 0.1 in doubles gives 0.19999999999999998, here 0.2.
        r.INVENTORY = (t.input.decimal() - t.output.decimal()).toDouble();
        r.SUB_INVENTORY = (t.subInput.decimal() - t.subOutput.decimal()).toDouble();
    }
};

const QString sumColumns = QStringLiteral("input, output, sub_input, sub_output");

// One placeholder per store id.
QString placeholders(qsizetype count)
{
    // A count of 3 gives (?,?,?). The callers handle an empty list themselves before they get
    // here, since to them it means every store.
    QStringList marks(count, QStringLiteral("?"));
    return QStringLiteral("(") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
}

// Adds up all matching cache rows, over stores and variants alike. The values are bound in order,
// so they have to follow the question marks in `where`. With no match the result is all zeros and
// lastStore keeps what the caller put there.
inventory_i sumWhere(const QString &where, const QList<qint64> &values, qint64 *lastStore = nullptr)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + sumColumns
                                       + QStringLiteral(", store_id FROM inventory WHERE ") + where);
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values.at(i));
    Sum sum;
    while (st.step()) {
        sum.add(st, 0);
        if (lastStore)
            *lastStore = st.int64(4);
    }
    inventory_i r;
    sum.fill(r);
    return r;
}

} // namespace

inventory_i Inventory::getProductInventorySlow(qint64 productId, qint64 store_id)
{
    // A store id below 1 means every store. STORE_ID below repeats the argument and says nothing
    // about where stock was found.
    inventory_i r = store_id >= 1 ? sumWhere(QStringLiteral("product_id = ? AND store_id = ?"), {productId, store_id})
                                  : sumWhere(QStringLiteral("product_id = ?"), {productId});
    r.PRODUCT_ID = productId;
    r.STORE_ID = store_id;
    return r;
}

inventory_i Inventory::getProductInventoryForStores(qint64 productId, const QList<qint64> &storeIds)
{
    inventory_i r = storeIds.isEmpty()
                        ? getProductInventorySlow(productId)
                        : sumWhere(QStringLiteral("product_id = ? AND store_id IN ") + placeholders(storeIds.size()),
                                   QList<qint64>{productId} + storeIds);
    r.PRODUCT_ID = productId;
    r.STORE_ID = 0;
    return r;
}

inventory_i Inventory::getProductInputOutput(qint64 productId)
{
    // Leaves PRODUCT_ID and STORE_ID at their defaults; only the quantities are filled.
    return sumWhere(QStringLiteral("product_id = ?"), {productId});
}

inventory_i Inventory::getProductInventoryInStore(qint64 productId, qint64 storeId, qint64 sku_id)
{
    // Stays 0 when the cache has no matching row, so STORE_ID in the result tells a store without
    // a row from one whose stock is 0.
    qint64 store = 0;
    inventory_i r = sku_id > 0
                        ? sumWhere(QStringLiteral("store_id = ? AND product_id = ? AND sku_id = ?"),
                                   {storeId, productId, sku_id}, &store)
                        : sumWhere(QStringLiteral("store_id = ? AND product_id = ?"), {storeId, productId}, &store);
    r.STORE_ID = store;
    return r;
}

QList<inventory_i> Inventory::getProductInventoryDetails(qint64 productId, qint64 skuId)
{
    // Only one of the two ids may be positive. If neither is, the query goes by productId.
    if (productId > 0 && skuId > 0)
        throw std::invalid_argument(" حتما حتما فقط یکی از آیدی ها ارسال بشه");
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT ") + sumColumns + QStringLiteral(", store_id FROM inventory WHERE ")
                         + (skuId > 0 ? QStringLiteral("sku_id") : QStringLiteral("product_id"))
                         + QStringLiteral(" = ? ORDER BY store_id"));
    st.bind(1, skuId > 0 ? skuId : productId);
    QList<inventory_i> list;
    QList<Sum> sums;
    qint64 previous = 0;
    while (st.step()) {
        const qint64 store = st.int64(4);
        // Rows arrive sorted by store, so a change of store starts a new entry. The test for an
        // empty list is needed because a first row with store 0 would equal the initial value of
        // `previous`.
        if (list.isEmpty() || store != previous) {
            list.append(inventory_i{});
            list.last().STORE_ID = store;
            sums.append(Sum{});
        }
        sums.last().add(st, 0);
        previous = store;
    }
    // The two lists run in parallel. Only the stock figures are passed on; input and output stay 0
    // in the entries.
    for (int i = 0; i < list.size(); ++i) {
        inventory_i full;
        sums.at(i).fill(full);
        list[i].INVENTORY = full.INVENTORY;
        list[i].SUB_INVENTORY = full.SUB_INVENTORY;
    }
    return list;
}

inventory_i Inventory::getSkuInventory(qint64 skuId)
{
    // Copies the main-unit figures alone, as a variant has no sub-unit ones, and leaves SKU_ID
    // unset; getSkuInventoryForStores() fills it in.
    const inventory_i all = sumWhere(QStringLiteral("sku_id = ?"), {skuId});
    inventory_i r;
    r.INPUT = all.INPUT;
    r.OUTPUT = all.OUTPUT;
    r.INVENTORY = all.INVENTORY;
    return r;
}

inventory_i Inventory::getSkuInventoryForStores(qint64 skuId, const QList<qint64> &storeIds)
{
    inventory_i r;
    if (storeIds.isEmpty()) {
        r = getSkuInventory(skuId);
    } else {
        const inventory_i all = sumWhere(QStringLiteral("sku_id = ? AND store_id IN ") + placeholders(storeIds.size()),
                                         QList<qint64>{skuId} + storeIds);
        r.INPUT = all.INPUT;
        r.OUTPUT = all.OUTPUT;
        r.INVENTORY = all.INVENTORY;
    }
    r.SKU_ID = skuId;
    return r;
}

double Inventory::getSkuInevntorySlow(qint64 skuId, qint64 storeId)
{
    return (storeId > 0 ? sumWhere(QStringLiteral("sku_id = ? AND store_id = ?"), {skuId, storeId})
                        : sumWhere(QStringLiteral("sku_id = ?"), {skuId}))
        .INVENTORY;
}

// Works from the movements, so it can answer for a year the cache was not built for. A positive
// skuId takes precedence over the product.
inventory_i Inventory::getYearStock(qint64 productId, qint64 skuId, qint64 year)
{
    const bool variant = skuId >= 1;
    const StoreTotals totals = variant ? movementsOf(QStringLiteral("sku_id"), skuId, year, true)
                                       : movementsOf(QStringLiteral("product_id"), productId, year, false);
    Decimal in, out, subIn, subOut;
    // Adding up the stores cancels transfers: 5 moved from store 1 to store 2 is -5 and +5 in
    // input. Stores that Store::getStoresId() leaves out are included, unlike in the cache.
    for (const Totals &t : totals) {
        in += t.input.decimal();
        out += t.output.decimal();
        subIn += t.subInput.decimal();
        subOut += t.subOutput.decimal();
    }
    inventory_i r;
    r.PRODUCT_ID = productId;
    r.SKU_ID = variant ? skuId : 0;
    r.INPUT = in.toDouble();
    r.OUTPUT = out.toDouble();
    r.INVENTORY = (in - out).toDouble();
    if (!variant) {
        r.SUB_INPUT = subIn.toDouble();
        r.SUB_OUTPUT = subOut.toDouble();
        r.SUB_INVENTORY = (subIn - subOut).toDouble();
    }
    return r;
}

QList<inventory_i> Inventory::getAllProductInventory(qint64 store_id)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT COALESCE(product_id, 0), store_id, ") + sumColumns + QStringLiteral(" FROM inventory")
        + (store_id > 0 ? QStringLiteral(" WHERE store_id = ?") : QString()) + QStringLiteral(" ORDER BY product_id"));
    if (store_id > 0)
        st.bind(1, store_id);
    QList<inventory_i> list;
    inventory_i current;
    // Signed running sums: input is added and output subtracted in one total, so the stock is
    // rounded once for each product.
    stocknum::Total stock, subStock;
    const auto close = [&] {
        current.INVENTORY = stock.value();
        current.SUB_INVENTORY = subStock.value();
        list.append(current);
    };
    while (st.step()) {
        const qint64 product = st.int64(0);
        // Product 0 is skipped because a PRODUCT_ID of 0 in `current` means that no product has
        // been started.
        if (product == 0)
            continue;
        // Relies on the rows being sorted by product. The finished entry is appended before the
        // sums are cleared for the next one.
        if (current.PRODUCT_ID != 0 && product != current.PRODUCT_ID) {
            close();
            current = inventory_i{};
            stock = {};
            subStock = {};
        }
        current.PRODUCT_ID = product;
        // Overwritten by every row, so without a store filter it ends up as the store of the
        // product's last row.
        current.STORE_ID = st.int64(1);
        stock.add(st, 2);
        stock.add(st, 3, -1);
        subStock.add(st, 4);
        subStock.add(st, 5, -1);
    }
    close();
    return list;
}

QHash<qint64, Inventory::Stock> Inventory::productStocks(qint64 storeId, QHash<qint64, double> *variants)
{
    // Every row in the table's order: walked by an index, each row costs a seek (the unary
    // plus keeps the store's condition off any index).
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT product_id, sku_id, ") + sumColumns + QStringLiteral(" FROM inventory")
                         + (storeId > 0 ? QStringLiteral(" WHERE +store_id = ?") : QString()));
    if (storeId > 0)
        st.bind(1, storeId);
    struct Sums
    {
        stocknum::Total main, sub;
    };
    QHash<qint64, Sums> products;
    QHash<qint64, stocknum::Total> skus;
    {
        // Room for every product (the count comes from an index): growing moves every sum.
        SqlStatement count = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM product"));
        if (count.step())
            products.reserve(count.int64(0));
    }
    // The pointer is taken again whenever the id changes, which is also the only time `products`
    // can grow, so it never outlives a move of the hash's entries.
    qint64 lastProduct = 0;
    Sums *product = nullptr;
    while (st.step()) {
        const qint64 id = st.int64(0);
        if (id != 0) {
            // A product's rows mostly lie together: the cache writes them at once.
            if (!product || id != lastProduct) {
                product = &products[id];
                lastProduct = id;
            }
            product->main.add(st, 2);
            product->main.add(st, 3, -1);
            product->sub.add(st, 4);
            product->sub.add(st, 5, -1);
        }
        // Independent of the product test above, so a row without a product still counts for its
        // variant. Sku 0, the key of normal products, is left out.
        if (variants) {
            const qint64 sku = st.int64(1);
            if (sku > 0) {
                stocknum::Total &v = skus[sku];
                v.add(st, 2);
                v.add(st, 3, -1);
            }
        }
    }
    QHash<qint64, Stock> out;
    out.reserve(products.size());
    for (auto it = products.cbegin(); it != products.cend(); ++it)
        out.insert(it.key(), Stock{it->main.value(), it->sub.value()});
    if (variants) {
        // Whatever the caller's hash held before is discarded, so it ends up with this reading
        // alone.
        variants->clear();
        variants->reserve(skus.size());
        for (auto it = skus.cbegin(); it != skus.cend(); ++it)
            variants->insert(it.key(), it->value());
    }
    return out;
}

QList<inventory_i> Inventory::getAllProductInventoryForStores(const QList<qint64> &storeIds)
{
    if (storeIds.isEmpty())
        return getAllProductInventory();
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id, ") + sumColumns
                                       + QStringLiteral(" FROM inventory WHERE store_id IN ")
                                       + placeholders(storeIds.size()) + QStringLiteral(" ORDER BY product_id"));
    for (int i = 0; i < storeIds.size(); ++i)
        st.bind(i + 1, storeIds.at(i));
    QList<inventory_i> list;
    Sum sum;
    qint64 product = 0;
    // Says whether a group has been started, so that product 0 can form a group of its own and an
    // empty reading gives an empty list.
    bool open = false;
    const auto close = [&] {
        inventory_i r;
        r.PRODUCT_ID = product;
        sum.fill(r);
        list.append(r);
    };
    while (st.step()) {
        const qint64 p = st.int64(0);
        if (open && p != product) {
            close();
            sum = Sum{};
        }
        product = p;
        open = true;
        sum.add(st, 1);
    }
    if (open)
        close();
    return list;
}

RecordKind Inventory::kind()
{
    // The flag is product.must_update, which updateIfFlagged() tests and clears.
    RecordKind k;
    // The stock cache's flag sits on the product row, removed or not.
    k.recompute = {2, QStringLiteral("product"), false};
    return k;
}
