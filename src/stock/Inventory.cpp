/*
 * Keeps a per-store stock table in step with the movement rows and sums it for readers. The update
 * methods recompute a product's or variant's figures from the live rows of the current year and
 * overwrite or insert one cache row per live store. mustUpdate runs them for products flagged
 * stale, while the two readers only add up what the cache holds. A reader therefore sees a changed
 * movement only after one of the updates has run.
 */
#include "stock/Inventory.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/Test.h"
#include "db/DB.h"
#include "stock/Store.h"

#include <QHash>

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

// One store's figures, gathered as lists and added in one go at the end. Main and sub units stay
// apart because the cache stores them in separate columns.
struct StoreTotals
{
    QList<double> input, output, subInput, subOutput;
};

// Gives 0 for a store without movements, without handing Common::sum an empty list.
double total(const QList<double> &values) { return values.isEmpty() ? 0.0 : Common::sum(values); }

} // namespace

// Adds up the product's movements per store, then writes the result for each live store. The
// figures are absolute and not increments, so running it twice leaves the same cache rows.
bool Inventory::updateNormalProduct(qint64 productId)
{
    if (productId == 0)
        return false;
    QHash<qint64, StoreTotals> entries;
    SqlStatement rows = DB::db().prepare(QStringLiteral(
        "SELECT production_inout_id, store_id, from_store_id, input, output, is_sub FROM in_out "
        "WHERE product_id = ? AND remove = 0 AND year = ?"));
    rows.bind(1, productId).bind(2, G::year());
    while (rows.step()) {
        if (Test::tInt(rows.text(0)) == -1)
            continue; // a produced line: its materials carry the stock change
        const qint64 store = Test::tInt(rows.text(1));
        const qint64 from = Test::tInt(rows.text(2));
        const double in = Test::tDouble(rows.text(3));
        const double out = Test::tDouble(rows.text(4));
        const bool sub = Test::tInt(rows.text(5)) == 1;
        // This reference must be used before entries[from] is reached below: inserting another key
        // into a QHash can move its items and leave the reference dangling.
        StoreTotals &to = entries[store];
        (sub ? to.subInput : to.input).append(in);
        // Moving 5 from store 2 to store 1 adds 5 to the input of store 1 and -5 to the input of
        // store 2, so the product's total over both stores stays the same. The output column of a
        // transfer row is not read into the totals here.
        if (from != 0) {
            // A transfer takes the quantity from the source as negative input.
            (sub ? entries[from].subInput : entries[from].input).append(-in);
        } else {
            (sub ? to.subOutput : to.output).append(out);
        }
    }

    bool changed = false;
    // Walks the live stores and not the hash, so a store without movements still gets a row of
    // zeros, and figures gathered for a removed store are not written.
    for (qint64 store : Store::getStoresId()) {
        const StoreTotals e = entries.value(store);
        const double in = total(e.input), out = total(e.output);
        const double subIn = total(e.subInput), subOut = total(e.subOutput);
        SqlStatement has = DB::db().prepare(
            QStringLiteral("SELECT COUNT(*) FROM inventory WHERE product_id = ? AND store_id = ?"));
        has.bind(1, productId).bind(2, store);
        has.step();
        if (has.int64(0) > 0) {
            // The old figures have to be read before the update below replaces them. Once one
            // difference is found, the remaining stores skip this read.
            if (!changed) {
                const inventory_i now = getProductInventorySlow(productId, store);
                changed = now.INPUT != in || now.OUTPUT != out || now.SUB_INPUT != subIn || now.SUB_OUTPUT != subOut;
            }
            DB::update(TABLE, {{INPUT, in}, {OUTPUT, out}, {SUB_INPUT, subIn}, {SUB_OUTPUT, subOut}},
                       {{PRODUCT_ID, productId}, {STORE_ID, store}}, false);
        } else {
            changed = true;
            DB::insert(TABLE,
                       {{PRODUCT_ID, productId}, {SKU_ID, qint64(0)}, {STORE_ID, store}, {INPUT, in}, {OUTPUT, out},
                        {SUB_INPUT, subIn}, {SUB_OUTPUT, subOut}},
                       false, false);
        }
    }
    return changed;
}

// Sums the matching cache rows; a storeId below 1 means all stores. For an advanced product the
// rows of its variants are included, since they carry its product id. Stock is input minus output,
// separately for main and sub units, with no conversion between them.
inventory_i Inventory::getProductInventorySlow(qint64 productId, qint64 storeId)
{
    inventory_i r;
    r.PRODUCT_ID = productId;
    r.STORE_ID = storeId;
    QString sql = QStringLiteral("SELECT input, output, sub_input, sub_output FROM inventory WHERE product_id = ?");
    if (storeId >= 1)
        sql += QStringLiteral(" AND store_id = ?");
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, productId);
    if (storeId >= 1)
        st.bind(2, storeId);
    // The leading 0 keeps the lists from being empty, so a product without cache rows reads as 0.
    QList<double> in{0}, out{0}, subIn{0}, subOut{0};
    while (st.step()) {
        in.append(Test::tDouble(st.text(0)));
        out.append(Test::tDouble(st.text(1)));
        subIn.append(Test::tDouble(st.text(2)));
        subOut.append(Test::tDouble(st.text(3)));
    }
    r.INPUT = Common::sum(in);
    r.OUTPUT = Common::sum(out);
    r.SUB_INPUT = Common::sum(subIn);
    r.SUB_OUTPUT = Common::sum(subOut);
    r.INVENTORY = Common::sum2(r.INPUT, -r.OUTPUT);
    r.SUB_INVENTORY = Common::sum2(r.SUB_INPUT, -r.SUB_OUTPUT);
    return r;
}

// The counterpart of updateNormalProduct for one variant. Movements are found by skuId alone;
// productId is needed for a newly inserted row. There is no split by unit, so the sub columns are
// not written.
void Inventory::updateSKUInventory(qint64 productId, qint64 skuId)
{
    if (skuId == 0 || productId == 0)
        return;
    QHash<qint64, QPair<QList<double>, QList<double>>> entries; // store -> (inputs, outputs)
    SqlStatement rows = DB::db().prepare(QStringLiteral(
        "SELECT production_inout_id, store_id, from_store_id, input, output FROM in_out "
        "WHERE sku_id = ? AND remove = 0 AND year = ?"));
    rows.bind(1, skuId).bind(2, G::year());
    while (rows.step()) {
        if (Test::tInt(rows.text(0)) == -1)
            continue;
        const double in = Test::tDouble(rows.text(3));
        auto &to = entries[Test::tInt(rows.text(1))];
        // Both appends come before entries[from] below, which may rehash and invalidate this
        // reference.
        to.first.append(in);
        to.second.append(Test::tDouble(rows.text(4)));
        if (const qint64 from = Test::tInt(rows.text(2)); from != 0)
            entries[from].first.append(-in);
    }
    for (qint64 store : Store::getStoresId()) {
        const auto e = entries.value(store);
        const double in = total(e.first), out = total(e.second);
        SqlStatement has = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM inventory WHERE sku_id = ? AND store_id = ?"));
        has.bind(1, skuId).bind(2, store);
        has.step();
        if (has.int64(0) > 0)
            DB::update(TABLE, {{INPUT, in}, {OUTPUT, out}}, {{SKU_ID, skuId}, {STORE_ID, store}}, false);
        else
            DB::insert(TABLE, {{PRODUCT_ID, productId}, {SKU_ID, skuId}, {STORE_ID, store}, {INPUT, in}, {OUTPUT, out}},
                       false, false);
    }
}

void Inventory::updateAdvancedProduct(qint64 productId)
{
    // The ids are collected before the rebuilds start, so no cache row is written while this query
    // is still being stepped.
    QList<qint64> skus;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT sku_id FROM sku WHERE product_id = ? AND remove = 0 ORDER BY id"));
    st.bind(1, productId);
    while (st.step())
        skus.append(Test::tInt(st.text(0)));
    for (qint64 sku : skus)
        updateSKUInventory(productId, sku);
}

// Rebuilds and the clearing of the flags share one transaction, so a flag is not committed as
// cleared without the figures it stood for.
void Inventory::mustUpdate()
{
    QList<QPair<qint64, bool>> stale;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT product_id, is_advanced_product FROM product WHERE must_update = 1 ORDER BY id"));
    while (st.step())
        stale.append({Test::tInt(st.text(0)), Test::tInt(st.text(1)) == 1});
    if (stale.isEmpty())
        return;
    Transaction unit;
    for (const auto &[id, advanced] : stale) {
        if (advanced)
            updateAdvancedProduct(id);
        else
            updateNormalProduct(id);
    }
    DB::db().prepare(QStringLiteral("UPDATE product SET must_update = 0 WHERE must_update = 1")).exec();
    unit.commit();
}

// Relies on the rows arriving in product order: figures are gathered while the id stays the same
// and turned into a record when it changes. Without the ORDER BY a product could come out as
// several partial records.
QList<inventory_i> Inventory::getAllProductInventory(qint64 storeId)
{
    QList<inventory_i> out;
    QString sql = QStringLiteral("SELECT product_id, input, output, sub_input, sub_output FROM inventory WHERE product_id != 0");
    if (storeId > 0)
        sql += QStringLiteral(" AND store_id = ?");
    SqlStatement st = DB::db().prepare(sql + QStringLiteral(" ORDER BY product_id"));
    if (storeId > 0)
        st.bind(1, storeId);
    // 0 means that no product has been started; the query leaves out product id 0, so it cannot
    // clash with a real one.
    qint64 current = 0;
    QList<double> main, sub;
    const auto flush = [&] {
        if (current == 0)
            return;
        inventory_i r;
        r.PRODUCT_ID = current;
        r.STORE_ID = storeId;
        r.INVENTORY = total(main);
        r.SUB_INVENTORY = total(sub);
        out.append(r);
        main.clear();
        sub.clear();
    };
    while (st.step()) {
        const qint64 id = Test::tInt(st.text(0));
        if (id != current) {
            flush();
            current = id;
        }
        // Outputs go in negated, so one sum gives the stock: 10 in and 3 out in one store plus 4
        // in at another gives 11.
        main << Test::tDouble(st.text(1)) << -Test::tDouble(st.text(2));
        sub << Test::tDouble(st.text(3)) << -Test::tDouble(st.text(4));
    }
    // The last product has no following row to trigger its record.
    flush();
    return out;
}
