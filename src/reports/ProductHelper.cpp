/*
 * Turns the product, variant, stock-cache and movement tables into the goods reports, each as list
 * rows, spreadsheet rows or totals, depending on the report mode. A report reads its rows in one
 * or a few passes over the store filter, drops what the query did not choose, and hands the rest
 * to the row builders, which take their texts from a ProductRows filled once per list.
 * productTotals gathers the figures of several reports in one run, sharing one read of the
 * products and one of the movements. The overloads at the end run two of the reports on the global
 * Report state. Quantities held in sub-units are divided by the product's zarib before they join
 * main units.
 */
#include "reports/ProductHelper.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/FormaterAppend.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/SKU.h"
#include "records/InOut.h"
#include "records/InvoiceCost.h"
#include "records/Inventory.h"
#include "records/StockNumbers.h"
#include "reports/Report.h"
#include "reports/ReportCells.h"
#include "reports/ScaledSum.h"

#include <QHash>
#include <QSet>

#include <map>
#include <optional>

#include <algorithm>

namespace {

// The statement needs one placeholder per store, numbered on from `first`; an empty list binds
// nothing.
void bindStores(SqlStatement &st, int first, const QList<qint64> &stores)
{
    for (int i = 0; i < stores.size(); ++i)
        st.bind(first + i, stores.at(i));
}

// A statement over this year's rows in the query's stores: the year first, then the stores.
void bindYearAndStores(SqlStatement &st, const ReportQuery &q)
{
    // The year's placeholder must come before the text of storeWhere in the statement, since the
    // stores are bound from 2 on.
    st.bind(1, DB::currentYear());
    bindStores(st, 2, q.storeFilter());
}

QString stockLine(double stock, const QString &unit)
{
    return QStringLiteral("موجودی: ") + Formater::formater(stock) + u' ' + unit;
}

// --- low stock ---

struct LowItem
{
    bool variant = false;
    qint64 id = 0;
    // Equal to `id` for a product; for a variant, the product that owns it, through which its unit
    // is found.
    qint64 productId = 0;
    QString name;
    QString unit; // a product's own; a variant's is read from its product for its row
    QString barCode, info;
    double stock = 0;
};

// Every low product and variant, products first, in the tables' own order. Only the items with a
// minimum stock are read, each with its cache rows (over the report's stores) in the same
// statement; the stock is summed exactly, as the cache's own readers sum it. Names and units
// are kept only when rows are made of them.
QList<LowItem> lowItems(const ReportQuery &q, bool withTexts)
{
    const QList<qint64> stores = q.storeFilter();
    const QString storeJoin = q.storeWhere(QStringLiteral("i.store_id"));
    QList<LowItem> low;

    // A product's stock: its main units and its sub-units, each as input less output.
    struct Group
    {
        qint64 id = 0;
        bool open = false;
        stocknum::Total main, sub;
    };
    // The store condition belongs to the join, not to the WHERE clause: an item with no cache row
    // in these stores still comes back once, with null figures, and can be listed as low. ORDER BY
    // keeps the rows of one item together, which the grouping below depends on.
    SqlStatement products = DB::db().prepare(
        QStringLiteral("SELECT p.product_id, p.is_advanced_product, p.min_inventory, p.zarib, p.name, p.unit, "
                       "i.input, i.output, i.sub_input, i.sub_output, p.bar_code, p.info FROM product p "
                       "LEFT JOIN inventory i ON i.product_id = p.product_id")
        + storeJoin + QStringLiteral(" WHERE p.remove = 0 AND p.min_inventory NOT IN ('', '0') ORDER BY p.id"));
    bindStores(products, 1, stores);
    Group g;
    LowItem pending;
    double pendingMin = 0, pendingZarib = 0;
    // Ends the open item and keeps it if its stock is at or below its minimum. With 5 main units,
    // 6 sub-units and a zarib of 12 the stock is 5 + 6 / 12 = 5.5, so a minimum of 5.5 lists it
    // and a minimum of 5 does not. Clearing `open` makes a second call harmless, which happens
    // after skipped items and after the loops.
    const auto close = [&] {
        if (!g.open)
            return;
        g.open = false;
        const double main = g.main.value(), sub = g.sub.value();
        pending.stock = pendingZarib != 0 ? main + sub / pendingZarib : main;
        if (pending.stock <= pendingMin)
            low.append(pending);
    };
    // A row of another item closes the one before: true when the row is an item's first.
    const auto nextItem = [&](qint64 id) {
        // A skipped item never opens a group, so each of its further rows counts as a first row
        // again and is skipped by the same test.
        if (g.open && id == g.id)
            return false;
        close();
        return true;
    };
    // The item whose rows follow, with its minimum stock and its zarib.
    const auto openItem = [&](LowItem item, double min, double zarib) {
        // `pending` is set before `g`, which takes its id from it; the item before must already be
        // closed, or its figures would be lost.
        pending = std::move(item);
        pendingMin = min;
        pendingZarib = zarib;
        g = Group{pending.id, true, {}, {}};
    };
    while (products.step()) {
        const qint64 id = products.int64(0);
        if (nextItem(id)) {
            // The item before was closed by nextItem, so leaving here loses nothing. Variants are
            // judged in the second pass by their own minimum.
            if (Test::tIntUtf8(products.utf8(1)) == 1)
                continue;
            const double min = Test::tDoubleUtf8(products.utf8(2));
            // The statement drops only the texts '' and '0'; any other text that reads as zero
            // ends here.
            if (min == 0)
                continue;
            LowItem item{false, id, id, {}, {}, {}, {}, 0};
            if (withTexts) {
                item.name = products.text(4);
                item.unit = products.text(5);
                item.barCode = products.text(10);
                item.info = products.text(11);
            }
            openItem(std::move(item), min, Test::tDoubleUtf8(products.utf8(3)));
        }
        // Reached for every row of an open item, one row per cache entry; the factor -1 takes the
        // output away from the same running total.
        g.main.add(products, 6);
        g.main.add(products, 7, -1);
        g.sub.add(products, 8);
        g.sub.add(products, 9, -1);
    }
    // The last product has no following row to close it. This must also come before the variants
    // are read: a variant whose id equals that product's id would otherwise be taken for more of
    // its rows.
    close();

    // A variant's cache rows carry its product too, which finds them through the cache's index.
    SqlStatement variants = DB::db().prepare(
        QStringLiteral(
            "SELECT s.sku_id, s.product_id, s.min_inventory, s.name, i.input, i.output, s.bar_code, s.info FROM sku s "
            "LEFT JOIN inventory i ON i.product_id = s.product_id AND i.sku_id = s.sku_id")
        + storeJoin + QStringLiteral(" WHERE s.remove = 0 AND s.min_inventory NOT IN ('', '0') ORDER BY s.id"));
    bindStores(variants, 1, stores);
    while (variants.step()) {
        const qint64 id = variants.int64(0);
        if (nextItem(id)) {
            const double min = Test::tDoubleUtf8(variants.utf8(2));
            if (min == 0)
                continue;
            LowItem item{true, id, variants.int64(1), {}, {}, {}, {}, 0};
            if (withTexts) {
                item.name = variants.text(3);
                item.barCode = variants.text(6);
                item.info = variants.text(7);
            }
            openItem(std::move(item), min, 0); // variants carry no sub-unit stock
        }
        // `sub` stays empty for a variant and its zarib is 0, so close takes the main figure
        // alone.
        g.main.add(variants, 4);
        g.main.add(variants, 5, -1);
    }
    close();
    return low;
}

// --- near expiry ---

struct Batch
{
    qint64 inOutId = 0;
    qint64 productId = 0;
    // Below 1 when the batch belongs to the product itself and not to a variant.
    qint64 skuId = 0;
    QString expiry;
    // The expiry text as a number, so that dates can be compared with the limit and sorted.
    qint64 expiryLong = 0;
};

// The last day (as a long date) that a batch of this calendar and window may expire on to be
// listed: today plus the window, counted in the calendar the date was entered in.
qint64 limitOf(bool gregorian, int window, QHash<qint64, qint64> &cache)
{
    // The calendar takes the lowest bit and the window the bits above it, so the two never mix: a
    // window of 30 gives key 60 for Jalali and 61 for Gregorian.
    const qint64 key = (qint64(window) << 1) | (gregorian ? 1 : 0);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    // Worked out once for each window and calendar of a run, since many batches share them and the
    // date conversion would otherwise be repeated for each row.
    const QDate day = MyDate::now().date().addDays(window);
    const qint64 limit =
        MyDate::convertDateToLongDate(MyDate::dateText(day, gregorian ? MyDate::gregorian() : MyDate::jalali()));
    cache.insert(key, limit);
    return limit;
}

// In the movement rows' order when `ordered` (the list's rows); the count takes them as the
// batches' index gives them.
QList<Batch> expiringBatches(const ReportQuery &q, bool ordered)
{
    // The product must be live, and so must the variant of a variant batch.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT io.in_out_id, io.input, io.expiry_date, io.expiry_date_type, io.is_finish, io.sku_id, "
                       "io.product_id, p.min_expire, s.sku_id, s.min_expire FROM in_out io "
                       "JOIN product p ON p.product_id = io.product_id AND p.remove = 0 "
                       "LEFT JOIN sku s ON s.sku_id = io.sku_id AND s.remove = 0 "
                       "WHERE io.remove = 0 AND io.year = ? AND io.expiry_date IS NOT NULL AND io.expiry_date != ''")
        + q.storeWhere(QStringLiteral("io.store_id")) + (ordered ? QStringLiteral(" ORDER BY io.id") : QString()));
    bindYearAndStores(st, q);
    QHash<qint64, qint64> limits;
    QList<Batch> found;
    while (st.step()) {
        if (Test::tDoubleUtf8(st.utf8(1)) == 0 || Test::tIntUtf8(st.utf8(4)) == 1)
            continue;
        const qint64 productId = Test::tIntUtf8(st.utf8(6));
        if (productId == 0)
            continue;
        const qint64 skuId = Test::tIntUtf8(st.utf8(5));
        // The left join gives a null variant id when the variant is removed or absent. Such a
        // batch is dropped and does not fall back on the product's own window.
        if (skuId >= 1 && st.isNull(8))
            continue;
        // A variant's batch uses the variant's window, any other the product's. The fraction is
        // cut off, so 7.9 days count as 7.
        const int window = int(Test::tDoubleUtf8(st.utf8(skuId >= 1 ? 9 : 7)));
        const QString expiry = st.text(2);
        const qint64 expiryLong = MyDate::convertDateToLongDate(expiry);
        // The limit day itself is still listed, and so is a batch whose date has already passed:
        // with a window of 30, today plus 30 stays and today plus 31 is dropped.
        if (expiryLong > limitOf(Test::tIntUtf8(st.utf8(3)) != 0, window, limits))
            continue;
        found.append({st.int64(0), productId, skuId, expiry, expiryLong});
    }
    return found;
}

// A value that fromDouble cannot turn into a Decimal becomes a default Decimal, so one bad figure
// does not stop the sum.
Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }

void checkEvery(const ReportQuery &q, qint64 n)
{
    // The mask keeps the ten lowest bits, so the query is asked at n = 1024, 2048 and so on. The
    // callers count up before calling, hence a pass of fewer than 1024 rows does not ask here at
    // all.
    if ((n & 1023) == 0)
        q.checkCancelled();
}

QString withCurrency(const QString &title) { return title + QStringLiteral(" (") + G::currency() + u')'; }

// The live products, each with the figures the passes need, read once per run.
struct LiveProduct
{
    // The divisor that turns a sub-unit quantity into main units; the passes that use it divide
    // only when it is above 0.
    double zarib = 0;
    bool advanced = false;
};
QHash<qint64, LiveProduct> liveProducts()
{
    QHash<qint64, LiveProduct> live;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT product_id, zarib, is_advanced_product FROM product WHERE remove = 0 ORDER BY id"));
    while (st.step()) {
        const qint64 id = st.int64(0);
        // If a product id occurs twice, the row with the lowest table id wins.
        if (!live.contains(id))
            live.insert(id, {Test::tDoubleUtf8(st.utf8(1)), Test::tIntUtf8(st.utf8(2)) == 1});
    }
    return live;
}

// The live product of a movement the query counts, else the end of `live`: a transfer between
// stores, a row with neither product nor variant, a removed product and an item not chosen
// count for nothing. Asked once per movement row of the totals: kept inline, and the product
// is read only where the caller needs it.
Q_ALWAYS_INLINE QHash<qint64, LiveProduct>::const_iterator countedMovement(const ReportQuery &q,
                                                                           const QHash<qint64, LiveProduct> &live,
                                                                           qint64 fromStore, qint64 productId,
                                                                           qint64 skuId)
{
    // The result is an iterator into `live`, so callers must compare it with the end of that same
    // hash and leave the hash unchanged while they use it.
    if (fromStore > 0 || (productId == 0 && skuId == 0))
        return live.constEnd();
    const auto product = live.constFind(productId);
    if (product == live.constEnd())
        return product;
    // A variant's row is judged by whether the variant is chosen, even though it names its product
    // too; a plain row is judged by the product.
    if (skuId < 1 ? !q.itemChosen(Product::TABLE, productId) : !q.itemChosen(SKU::TABLE, skuId))
        return live.constEnd();
    return product;
}

// A product's stock in main units: its stock, plus the sub stock in main units with a zarib.
double mainStock(const inventory_i &r, double zarib)
{
    // With a zarib of 12, a stock of 3 and a sub stock of 18 make 3 + 18 / 12 = 4.5. Without a
    // positive zarib the sub stock is left out, since nothing tells how to convert it.
    return zarib > 0 ? Common::sum2(r.INVENTORY, r.SUB_INVENTORY / zarib) : r.INVENTORY;
}

// A chosen product's stock in the in-stock and out-of-stock totals.
void countStock(ProductTotals &t, double stock)
{
    // A zero or negative stock counts as out of stock, and a negative one does not reduce the
    // total.
    if (stock > 0) {
        ++t.inStockCount;
        t.stockTotal += exact(stock);
    } else {
        ++t.outOfStockCount;
    }
}

// This pair lets pickMostMoved work on both kinds of figures: plain Decimals from mostProdctInOut
// and scaled sums from movementTotals.
Decimal movedDecimal(const Decimal &d) { return d; }
Decimal movedDecimal(const scaledsum::Sum &s) { return s.decimal(); }

// The products with the largest input and output, in the order of `ids` (the first met keeps a
// tie): each one's main figures with its sub figures in main units.
template <typename Figures>
void pickMostMoved(ProductTotals &t, const QList<qint64> &ids, const QHash<qint64, Figures> &figures,
                   const QHash<qint64, LiveProduct> &live)
{
    for (const qint64 id : ids) {
        const auto it = figures.constFind(id);
        if (it == figures.constEnd())
            continue;
        // An id that is not among the live products gets a default LiveProduct, whose zarib of 0
        // leaves its sub figures out.
        const double zarib = live.value(id).zarib;
        Decimal input = movedDecimal(it->in), output = movedDecimal(it->out);
        // An input of 10 main units and 24 sub-units with a zarib of 12 counts as 10 + 24 / 12 =
        // 12. The sub figures are added up before the division, so each is divided once per
        // product.
        if (zarib > 0) {
            input += movedDecimal(it->subIn) / exact(zarib);
            output += movedDecimal(it->subOut) / exact(zarib);
        }
        // The comparison is strict and starts from the value already in `t`: an equal later
        // product does not replace an earlier one, and a product that does not exceed the starting
        // value is not chosen.
        if (input > t.mostInputAmount) {
            t.mostInputAmount = input;
            t.mostInputProductId = id;
        }
        if (output > t.mostOutputAmount) {
            t.mostOutputAmount = output;
            t.mostOutputProductId = id;
        }
    }
}

QString movementName(qint64 productId, qint64 skuId, qint64 invoiceCostId)
{
    // The variant is tested first because its row carries the product id as well; testing the
    // product first would lose the variant's name.
    if (skuId >= 1)
        return Product::getName(productId) + QStringLiteral(" - ") + SKU::getName(skuId);
    if (productId >= 1)
        return Product::getName(productId);
    if (invoiceCostId >= 1)
        return InvoiceCost::getName(invoiceCostId);
    return {};
}

QString movementUnit(qint64 productId, bool isSub)
{
    return isSub ? Product::getSubUnit(productId, QString()) : Product::getUnit(productId, QString());
}

void openProduct(ReportDetailStruct &r, qint64 id)
{
    // The id is captured by value because the action runs later, when the row it was set on may
    // have moved or the loop variable is gone.
    r.activity = [id](std::function<void()> onClose) { Product::view(id, std::move(onClose)); };
}

void openVariant(ReportDetailStruct &r, qint64 id)
{
    r.activity = [id](std::function<void()> onClose) { SKU::view(id, std::move(onClose)); };
}

ExcelRow stockAlertTitles()
{
    ExcelRow t;
    // These titles and the cells added by stockAlertRow must keep the same order and number.
    for (const char *title : {"نام کالا", "موجودی", "بارکد", "اطلاعات بیشتر"})
        t.add(QString::fromUtf8(title));
    return t;
}

// The end of a stock alert list: an export's title row first, or the list's rows (those from
// `first` on) in their order.
template <typename Less>
void finishStockAlerts(ReportMode mode, ReportOutput &out, qsizetype first, Less less)
{
    // Every mode other than Excel is sorted here, so a count must return before this call. The
    // titles go in front of whatever the export already holds and therefore must be added once,
    // after the rows. The stable sort leaves rows with equal keys in the order they were read.
    if (mode == ReportMode::Excel)
        out.excel.insert(0, stockAlertTitles());
    else
        std::stable_sort(out.rows.begin() + first, out.rows.end(), less);
}

ExcelRow stockAlertRow(const QString &name, double stock, const QString &barCode, const QString &info)
{
    ExcelRow r;
    r.add(name);
    r.add(Formater::formater(stock));
    r.add(barCode);
    r.add(info);
    return r;
}

} // namespace

namespace ProductHelper {

// --- stock readers ------------------------------------------------------------------------

QHash<qint64, inventory_i> _reportProductInventories(const ReportQuery &q)
{
    // With a store filter the figures cover just those stores; otherwise the reader without a
    // store list is used.
    const QList<inventory_i> list = q.hasStoreFilter() ? Inventory::getAllProductInventoryForStores(q.storeFilter())
                                                       : Inventory::getAllProductInventory();
    QHash<qint64, inventory_i> byProduct;
    byProduct.reserve(list.size());
    // A later row for the same product replaces the earlier one, so the list is expected to hold
    // one row per product.
    for (const inventory_i &r : list)
        byProduct.insert(r.PRODUCT_ID, r);
    return byProduct;
}

inventory_i _reportProductInventory(const ReportQuery &q, qint64 productId)
{
    return q.hasStoreFilter() ? Inventory::getProductInventoryForStores(productId, q.storeFilter())
                              : Inventory::getProductInventorySlow(productId);
}

inventory_i _reportSkuInventory(const ReportQuery &q, qint64 skuId)
{
    return q.hasStoreFilter() ? Inventory::getSkuInventoryForStores(skuId, q.storeFilter())
                              : Inventory::getSkuInventory(skuId);
}

// --- row builders -------------------------------------------------------------------------

ProductRows::ProductRows(const ReportQuery &q, bool withStocks)
    : m_stocks(withStocks ? _reportProductInventories(q) : QHash<qint64, inventory_i>()),
      m_style(Formater::currentStyle()), m_currency(G::currency())
{
    // The group names are read before the products because each product's group text is put
    // together from them during its own read. Everything the rows show is held in hashes, so a
    // long list needs no statement per row for it.
    QHash<qint64, QString> groups;
    SqlStatement g =
        DB::db().prepare(QStringLiteral("SELECT product_category_id, name FROM product_category ORDER BY id"));
    while (g.step())
        if (!groups.contains(g.int64(0)))
            groups.insert(g.int64(0), g.text(1));
    // Neither this read nor the one of the variants filters on `remove`, so the texts of removed
    // items can be found too.
    SqlStatement p = DB::db().prepare(QStringLiteral(
        "SELECT product_id, name, unit, unit_sub, zarib, main_group, sub_group FROM product ORDER BY id"));
    while (p.step()) {
        const qint64 id = p.int64(0);
        if (m_products.contains(id))
            continue;
        Item item{p.text(1), p.text(2), p.text(3), Test::tDoubleUtf8(p.utf8(4)), {}};
        const QString main = groups.value(Test::tIntUtf8(p.utf8(5)));
        // A product without a main group gets no group text, even if a subgroup is set; with both,
        // the text reads "main / sub".
        if (!main.isEmpty()) {
            const QString sub = groups.value(Test::tIntUtf8(p.utf8(6)));
            item.group = sub.isEmpty() ? main : main + QStringLiteral(" / ") + sub;
        }
        m_products.insert(id, std::move(item));
    }
    SqlStatement v = DB::db().prepare(QStringLiteral("SELECT sku_id, product_id, name FROM sku ORDER BY id"));
    while (v.step())
        if (!m_variants.contains(v.int64(0)))
            m_variants.insert(v.int64(0), {Test::tIntUtf8(v.utf8(1)), v.text(2)});
}

const ProductRows::Item &ProductRows::product(qint64 id) const
{
    const auto it = m_products.constFind(id);
    // An unknown id gives the shared empty item, so callers show blank texts and need no check.
    // The reference points into this object and is valid only as long as it lives unchanged.
    return it == m_products.constEnd() ? m_none : *it;
}

// Uses the style taken when the object was built, so all rows of one list are formatted alike.
QString ProductRows::number(double value) const { return Formater::format(value, m_style); }

ReportDetailStruct &addProductToListArray(QList<ReportDetailStruct> &rows, const ProductRows &texts, qint64 productId)
{
    const ProductRows::Item &p = texts.product(productId);
    // `texts` must have been built with stocks; without them its stock table is empty.
    const inventory_i stock = texts.stock(productId);
    const QString stockText = QStringLiteral("موجودی: ")
                              + getproductInventoryAsString(p.unit, p.subUnit, stock.INVENTORY, stock.SUB_INVENTORY,
                                                            p.zarib, false, texts.style());
    ReportDetailStruct r;
    r.id = productId;
    r.name = p.name;
    // The group takes a line of its own above the stock and is left out entirely when the product
    // has none.
    r.desc = p.group.isEmpty() ? stockText : p.group + u'\n' + stockText;
    r.imagePrefix = Product::preImageName;
    openProduct(r, productId); // the view of an advanced product is its own
    r.icon = MyIcons::Kind::Cart;
    rows.append(std::move(r));
    // The reference points into `rows`; another append may move the elements, so it must not be
    // kept beyond that.
    return rows.last();
}

ReportDetailStruct &getSKUCusrorForListArray(QList<ReportDetailStruct> &rows, const ProductRows &texts, qint64 skuId)
{
    // The variant leads to its product, which supplies the first half of the name and the group.
    const ProductRows::Item &p = texts.product(texts.variantProduct(skuId));
    ReportDetailStruct r;
    r.id = skuId;
    r.name = p.name + QStringLiteral(" - ") + texts.variantName(skuId);
    r.desc = QStringLiteral("گروه کالا: ") + p.group;
    r.imagePrefix = SKU::preImageName;
    openVariant(r, skuId);
    r.icon = MyIcons::Kind::Cart;
    rows.append(std::move(r));
    return rows.last();
}

ReportDetailStruct &getInOutCusrorForListArray(QList<ReportDetailStruct> &rows, const ProductRows &texts,
                                               const MovementRow &m)
{
    const ProductRows::Item &p = texts.product(m.productId);
    const QString variant = m.skuId >= 1 ? texts.variantName(m.skuId) : QString();
    // Unlike the other names this one is looked up on the spot, and only for a row that has
    // neither a variant nor a product.
    const QString cost =
        m.skuId < 1 && m.productId < 1 && m.invoiceCostId >= 1 ? InvoiceCost::getName(m.invoiceCostId) : QString();
    const QString &unit = m.isSub ? p.subUnit : p.unit;
    // Each text built in one piece: the item, its count and unit; the price and currency.
    QString name;
    // The 48 leaves room for the separators, the label and the number, so the text normally grows
    // without a second allocation; a longer number would only cost one more.
    name.reserve(p.name.size() + variant.size() + cost.size() + unit.size() + 48);
    // Variant before product, as in movementName, since a variant's row carries both ids.
    if (m.skuId >= 1) {
        name += p.name;
        name += u" - ";
        name += variant;
    } else if (m.productId >= 1) {
        name += p.name;
    } else {
        name += cost;
    }
    name += u" - تعداد: ";
    // A movement is shown by its larger side: an input of 0 and an output of 3 give a count of 3.
    // The arrow below tells the direction.
    FormaterAppend::appendFormat(name, std::max(m.input, m.output), texts.style());
    name += u' ';
    name += unit;
    // The row is built in place to avoid a copy, so `r` is valid only until the list grows again.
    ReportDetailStruct &r = rows.emplaceBack();
    r.id = m.inOutId;
    r.name = std::move(name);
    r.setLinesLater(texts.movementForm(), m.price, QString(), m.dateTime);
    r.imagePrefix = InOut::preImageName;
    // The action keeps its own copy of the id, because `m` belongs to the caller's loop and is
    // gone by the time the row is opened.
    const qint64 id = m.inOutId;
    r.activity = [id](std::function<void()> onClose) { InOut::view(id, std::move(onClose)); };
    r.icon = m.input > 0 ? MyIcons::Kind::ArrowDown : MyIcons::Kind::ArrowUp;
    r.date = MyDate::convertDateToLongDate(m.dateTime);
    return r;
}

ExcelRow getProductForExcel(const ReportQuery &q, qint64 productId)
{
    ExcelRow row;
    // Id 0 asks for the title row. Its twelve titles must stay in the order of the cells added
    // below and of those in getSKUForExcel, since both kinds of row share one sheet.
    if (productId == 0) {
        for (const char *title : {"نام کالا", "کد کالا", "گروه کالا", "ورود کالا", "خروج کالا", "موجودی", "واحد شمارش"})
            row.add(QString::fromUtf8(title));
        row.add(withCurrency(QStringLiteral("قیمت خرید")));
        row.add(withCurrency(QStringLiteral("قیمت فروش")));
        row.add(withCurrency(QStringLiteral("قیمت فروش دوم")));
        row.add(QStringLiteral("بارکد"));
        row.add(QStringLiteral("اطلاعات بیشتر"));
        return row;
    }
    const Product_i p = Product::getInstance(productId);
    const inventory_i s = _reportProductInventory(q, productId);
    // Puts the main and sub quantities of one figure into a single text in the product's two
    // units.
    const auto stock = [&](double main, double sub) {
        return getproductInventoryAsString(p.UNIT, p.UNIT_SUB, main, sub, p.ZARIB);
    };
    row.set(Product::TABLE, productId);
    row.add(p.NAME);
    row.add(p.PRODUCT_CODE);
    row.add(ProductCategory::getGroupLongName(productId));
    row.add(stock(s.INPUT, s.SUB_INPUT));
    row.add(stock(s.OUTPUT, s.SUB_OUTPUT));
    row.add(stock(s.INVENTORY, s.SUB_INVENTORY));
    row.add(p.UNIT);
    row.add(Formater::formater(p.BUY_PRICE));
    row.add(Formater::formater(p.SELL_PRICE));
    row.add(Formater::formater(p.SELL_PRICE2));
    row.add(p.BAR_CODE);
    row.add(p.INFO);
    return row;
}

// Fills the same twelve columns as getProductForExcel, whose titles stand above these rows. The
// quantities are plain numbers without a sub-unit part, and the unit and group come from the
// owning product.
ExcelRow getSKUForExcel(const ReportQuery &q, qint64 skuId)
{
    const SKU_i v = SKU::getInstance(skuId);
    const inventory_i s = _reportSkuInventory(q, skuId);
    ExcelRow row;
    row.set(SKU::TABLE, skuId);
    row.add(Product::getName(v.PRODUCT_ID) + QStringLiteral(" - ") + v.NAME);
    row.add(v.SKU_CODE);
    row.add(ProductCategory::getGroupLongName(v.PRODUCT_ID));
    row.add(Formater::formater(s.INPUT));
    row.add(Formater::formater(s.OUTPUT));
    row.add(Formater::formater(s.INVENTORY));
    row.add(Product::getUnit(v.PRODUCT_ID, QString()));
    row.add(Formater::formater(v.BUY_PRICE));
    row.add(Formater::formater(v.SELL_PRICE));
    row.add(Formater::formater(v.SELL_PRICE2));
    row.add(v.BAR_CODE);
    row.add(v.INFO);
    return row;
}

ExcelRow getInOutForExcel(qint64 inOutId)
{
    ExcelRow row;
    // Id 0 asks for the titles, ten of them, in the same order as the ten cells added below.
    if (inOutId == 0) {
        row.add(QStringLiteral("شناسه"));
        row.add(QStringLiteral("نام"));
        row.add(withCurrency(QStringLiteral("قیمت")));
        for (const char *title : {"تعداد", "واحد", "زمان", "شخص", "اطلاعات بیشتر", "شرح فاکتور", "تاریخ انقضا"})
            row.add(QString::fromUtf8(title));
        return row;
    }
    const InOut_i m = InOut::getInstance(inOutId);
    row.set(InOut::TABLE, inOutId);
    row.add(QString::number(inOutId));
    row.add(movementName(m.PRODUCT_ID, m.SKU_ID, m.INVOICE_COST_ID));
    row.add(Formater::formater(m.PRICE));
    // One column serves both directions, so the larger of input and output is written.
    row.add(Formater::formater(std::max(m.INPUT, m.OUTPUT)));
    row.add(movementUnit(m.PRODUCT_ID, m.IS_SUB == 1));
    row.add(m.DATE_TIME);
    row.add(Person::getName(m.PERSON_ID));
    row.add(m.INFO);
    row.add(m.INVOICE_INFO);
    row.add(m.EXPIRY_DATE);
    return row;
}

// --- entry routines -----------------------------------------------------------------------

namespace {

// What a list's rows show, read once; an export or a count reads none.
std::optional<ProductRows> listTexts(const ReportQuery &q, ReportMode mode, bool withStocks = true)
{
    std::optional<ProductRows> texts;
    // The result is empty for the other modes, so a caller may dereference it only once it knows
    // that the mode is List.
    if (mode == ReportMode::List)
        texts.emplace(q, withStocks);
    return texts;
}

// A product's row of a list or of an export.
void addProductRow(const ReportQuery &q, ReportMode mode, ReportOutput &out, const std::optional<ProductRows> &texts,
                   qint64 id)
{
    // The other branch dereferences `texts`, so this must not be called for totals; callers handle
    // that mode themselves.
    if (mode == ReportMode::Excel)
        out.excel.append(getProductForExcel(q, id));
    else
        addProductToListArray(out.rows, *texts, id);
}

} // namespace

void numberOnProducts(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    // Both ends of the period are included, and without a period every row passes.
    const auto inPeriod = [&q](qint64 milli) { return !q.hasPeriod || (q.fromMilli <= milli && milli <= q.toMilli); };
    qint64 n = 0;
    // Each row of a statement whose insert time (at `milliColumn`) lies in the period, by its id.
    const auto eachAdded = [&](SqlStatement &st, int milliColumn, const auto &take) {
        // `take` runs while the statement stands on the row, so it may read further columns of
        // that row. The counter `n` goes on from the products to the variants.
        while (st.step()) {
            checkEvery(q, ++n);
            if (inPeriod(Test::tIntUtf8(st.utf8(milliColumn))))
                take(st.int64(0));
        }
    };
    const std::optional<ProductRows> texts = listTexts(q, mode);
    SqlStatement products = DB::db().prepare(
        QStringLiteral("SELECT product_id, insert_time_milli FROM product WHERE remove = 0 ORDER BY id"));
    // The total counts every live product added in the period, whatever is chosen; only the rows
    // of a list or export are held against the choice.
    eachAdded(products, 1, [&](qint64 id) {
        if (mode == ReportMode::Totals)
            ++out.products.productCount;
        else if (q.itemChosen(Product::TABLE, id))
            addProductRow(q, mode, out, texts, id);
    });
    // Variants add nothing to the product count, so a count ends before they are read.
    if (mode == ReportMode::Totals)
        return;
    SqlStatement variants = DB::db().prepare(
        QStringLiteral("SELECT sku_id, product_id, insert_time_milli FROM sku WHERE remove = 0 ORDER BY id"));
    eachAdded(variants, 2, [&](qint64 id) {
        // A variant is shown if it is chosen itself or if its product is. The product id is read
        // from the statement's current row, which is still in place here.
        if (!q.itemChosen(SKU::TABLE, id) && !q.itemChosen(Product::TABLE, Test::tIntUtf8(variants.utf8(1))))
            return;
        if (mode == ReportMode::Excel)
            out.excel.append(getSKUForExcel(q, id));
        else
            getSKUCusrorForListArray(out.rows, *texts, id);
    });
    // Put in front last, so the sheet gets its titles even when no row was found.
    if (mode == ReportMode::Excel)
        out.excel.insert(0, getProductForExcel(q, 0));
}

void getProductByInventory(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    const std::optional<ProductRows> texts = listTexts(q, mode);
    // A list's rows hold the stock they show: the same rows serve the choice.
    const QHash<qint64, inventory_i> stocks = texts ? texts->stocks() : _reportProductInventories(q);
    const QHash<qint64, LiveProduct> live = liveProducts();
    // Any other report key that leads here lists the products that are out of stock.
    const bool withStock = q.reportKey == QLatin1String("goods_by_inventory");
    qint64 n = 0;
    for (const qint64 id : Product::products()) {
        checkEvery(q, ++n);
        if (!q.itemChosen(Product::TABLE, id))
            continue;
        // A product with no cache row gets a default inventory row.
        const double stock = mainStock(stocks.value(id), live.value(id).zarib);
        if (mode == ReportMode::Totals) {
            countStock(out.products, stock);
            continue;
        }
        // Splits at zero in the same way as countStock, so a list shows the products that the
        // matching total counts.
        if ((stock > 0) != withStock)
            continue;
        addProductRow(q, mode, out, texts, id);
    }
    if (mode == ReportMode::Excel)
        out.excel.insert(0, getProductForExcel(q, 0));
}

void allPayForProduct(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    const QHash<qint64, LiveProduct> live = liveProducts();
    // Totals need both directions from the same read, so neither flag is set for them. With
    // neither flag in a list or export, rows of both directions are shown.
    const bool wantInput = mode != ReportMode::Totals && q.reportKey == QLatin1String("input");
    const bool wantOutput = mode != ReportMode::Totals && q.reportKey == QLatin1String("output");
    // A list of inputs (outputs) leaves the rows whose stored input (output) is plainly zero to
    // SQLite; every other row is judged below as before.
    const QString plainlyNonZero = wantInput    ? QStringLiteral(" AND input NOT IN ('', '0', '0.0')")
                                   : wantOutput ? QStringLiteral(" AND output NOT IN ('', '0', '0.0')")
                                                : QString();
    SqlStatement st = DB::db().prepare(
        QStringLiteral(
            "SELECT in_out_id, is_sub, input, output, from_store_id, date_time, sku_id, product_id, invoice_cost_id, "
            "price FROM in_out NOT INDEXED WHERE remove = 0 AND year = ?")
        + plainlyNonZero + q.storeWhere(QStringLiteral("store_id")) + QStringLiteral(" ORDER BY id"));
    // The added zero test holds no placeholder, so the year is still the first and the stores
    // follow from 2.
    bindYearAndStores(st, q);
    // Movement rows show no stock, so reading the stock figures is spared.
    const std::optional<ProductRows> texts = listTexts(q, mode, false);
    ProductTotals &t = out.products;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        const qint64 productId = reportcell::intOf(st, 7), skuId = reportcell::intOf(st, 6);
        const auto product = countedMovement(q, live, reportcell::intOf(st, 4), productId, skuId);
        if (product == live.constEnd())
            continue;
        // The statement drops only three spellings of zero; any other stored value that reads as
        // zero is caught here.
        if (wantInput || wantOutput) {
            // A list of inputs or outputs passes over the other rows before reading more of them.
            if (reportcell::doubleOf(st, wantInput ? 2 : 3) == 0)
                continue;
        }
        const QString dateTime = st.text(5);
        // The period is compared by whole days with both ends included; the time of day in the
        // movement's text does not matter.
        if (q.hasPeriod) {
            const qint64 day = MyDate::convertOnlyDateToLongDate(dateTime);
            if (day < q.fromLongDate || day > q.toLongDate)
                continue;
        }
        const bool isSub = reportcell::intOf(st, 1) == 1;
        if (mode == ReportMode::Totals) {
            const Decimal input = stocknum::read(st, 2), output = stocknum::read(st, 3), price = stocknum::read(st, 9);
            // The quantity is turned into main units, but the amount below uses the quantity as
            // entered, because the price belongs to the unit of the row. With a zarib of 12, an
            // input of 24 sub-units at a price of 5 adds 24 / 12 = 2 to the quantity and 24 * 5 =
            // 120 to the amount.
            Decimal quantity = std::max(input, output);
            if (isSub && product->zarib > 0)
                quantity = quantity / exact(product->zarib);
            if (input > Decimal()) {
                t.inputQuantity += quantity;
                t.inputPaid += input * price;
            } else if (output > Decimal()) {
                t.outputQuantity += quantity;
                t.outputReceived += output * price;
            }
            continue;
        }
        MovementRow m;
        m.inOutId = st.int64(0);
        m.input = reportcell::doubleOf(st, 2);
        m.output = reportcell::doubleOf(st, 3);
        // The export reads the full record by its id, so the remaining fields are filled only for
        // a list.
        if (mode == ReportMode::Excel) {
            out.excel.append(getInOutForExcel(m.inOutId));
            continue;
        }
        m.productId = productId;
        m.skuId = skuId;
        m.invoiceCostId = reportcell::intOf(st, 8);
        m.price = reportcell::doubleOf(st, 9);
        m.isSub = isSub;
        m.dateTime = dateTime;
        getInOutCusrorForListArray(out.rows, *texts, m);
    }
    if (mode == ReportMode::Excel)
        out.excel.insert(0, getInOutForExcel(0));
}

void mostProdctInOut(const ReportQuery &q, ReportOutput &out)
{
    // The figures Product::getProductInputOutputByLongDate gives each product, from one read.
    struct Figures
    {
        Decimal in, out, subIn, subOut;
    };
    // Summed in whatever order the rows arrive; the order that decides a tie comes from the
    // product ids at the end.
    QHash<qint64, Figures> figures;
    SqlStatement st = DB::db().prepare(
        QStringLiteral(
            "SELECT product_id, date_time, input, output, COALESCE(is_sub, 0) FROM in_out NOT INDEXED WHERE remove = 0 "
            "AND year = ? AND COALESCE(from_store_id, 0) < 1 AND COALESCE(production_inout_id, 0) != -1")
        + q.storeWhere(QStringLiteral("store_id")));
    bindYearAndStores(st, q);
    // Two zero bounds mean that no period was given; the dates are then not converted at all.
    const bool allDates = q.fromLongDate == 0 && q.toLongDate == 0;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        if (!allDates) {
            const qint64 day = MyDate::convertOnlyDateToLongDate(st.text(1));
            if (day < q.fromLongDate || day > q.toLongDate)
                continue;
        }
        // Rows are gathered for any product id, even a removed or unchosen one. pickMostMoved
        // looks up only the ids it is given, so figures of products outside Product::products have
        // no effect.
        Figures &f = figures[st.int64(0)];
        const bool sub = st.int64(4) == 1;
        (sub ? f.subIn : f.in) += stocknum::read(st, 2);
        (sub ? f.subOut : f.out) += stocknum::read(st, 3);
    }
    pickMostMoved(out.products, Product::products(), figures, liveProducts());
}

namespace {

// The sums of one side (input or output) of the movement totals: the main quantities, the
// sub-unit quantities of each zarib (divided once at the end: the sum of the quotients is the
// quotient of the sum), and the amounts.
struct MovementSide
{
    scaledsum::Sum quantity;
    // Keyed by the zarib itself. Quantities enter undivided and only with a zarib above 0, so the
    // division in quantityTotal has a non-zero divisor.
    std::map<double, scaledsum::Sum> subQuantity;
    // An amount is the product of two scaled cells, so it needs a scale of its own, different from
    // that of the quantities.
    scaledsum::Sum amount{scaledsum::kProductScale};

    Decimal quantityTotal() const
    {
        Decimal total = quantity.decimal();
        // Sub quantities of 18 and 6 with a zarib of 12 are held as 24 and add 24 / 12 = 2, with
        // one division where each row would have needed its own.
        for (const auto &[zarib, sum] : subQuantity)
            total += sum.decimal() / exact(zarib);
        return total;
    }
};

// One product's input and output of the period, in main and sub units.
struct MovementFigures
{
    scaledsum::Sum in, out, subIn, subOut;
};

// The live products read once for the whole pass: their ids in the table's order (as
// Product::products gives them), each one's figures (as liveProducts), and how many were added
// in the query's period (as numberOnProducts counts them).
struct ProductBook
{
    QList<qint64> ids;
    QHash<qint64, LiveProduct> live;
    qint64 addedInPeriod = 0;

    static ProductBook read(const ReportQuery &q)
    {
        ProductBook b;
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id, zarib, is_advanced_product, insert_time_milli FROM product WHERE remove = 0 ORDER BY id"));
        while (st.step()) {
            // The id is appended for every row, while the hash below keeps only the first row of a
            // repeated id.
            b.ids.append(reportcell::intOf(st, 0));
            const qint64 id = st.int64(0);
            if (!b.live.contains(id))
                b.live.insert(id, {Test::tDoubleUtf8(st.utf8(1)), Test::tIntUtf8(st.utf8(2)) == 1});
            if (!q.hasPeriod) {
                ++b.addedInPeriod;
            } else {
                const qint64 milli = Test::tIntUtf8(st.utf8(3));
                // The condition counts as 1 or 0, with both ends of the period included.
                b.addedInPeriod += q.fromMilli <= milli && milli <= q.toMilli;
            }
        }
        return b;
    }
};

// getProductByInventory's totals over the book.
void inventoryTotals(const ReportQuery &q, const ProductBook &book, ReportOutput &out)
{
    const QHash<qint64, inventory_i> stocks = _reportProductInventories(q);
    qint64 n = 0;
    for (const qint64 id : book.ids) {
        checkEvery(q, ++n);
        if (!q.itemChosen(Product::TABLE, id))
            continue;
        // A product without cache rows gets a default inventory row here, as in
        // getProductByInventory, so both count it alike.
        countStock(out.products, mainStock(stocks.value(id), book.live.value(id).zarib));
    }
}

// allPayForProduct and mostProdctInOut asked for totals, from one read of the movements; a
// step done after each.
void movementTotals(const ReportQuery &q, const ProductBook &book, ReportOutput &out)
{
    using scaledsum::i128;
    const QHash<qint64, LiveProduct> &live = book.live;
    // Both routines' conditions, the largest input and output's as SQLite judges them; the
    // date only where a period asks for it.
    const bool allDates = q.fromLongDate == 0 && q.toLongDate == 0;
    // The date is read when either total needs it. It is the last column, so the numbers of the
    // others are the same with and without it.
    const bool dated = q.hasPeriod || !allDates;
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT is_sub, input, output, from_store_id, sku_id, product_id, price, "
                                        "COALESCE(from_store_id, 0) < 1 AND COALESCE(production_inout_id, 0) != -1")
                         + (dated ? QStringLiteral(", date_time") : QString())
                         + QStringLiteral(" FROM in_out NOT INDEXED WHERE remove = 0 AND year = ?")
                         + q.storeWhere(QStringLiteral("store_id")));
    bindYearAndStores(st, q);
    MovementSide inputs, outputs;
    QHash<qint64, MovementFigures> figures;
    ProductTotals &t = out.products;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        // Every cell taken as stored before any is read in another type.
        const SqlStatement::Cell subCell = st.cell(0), fromCell = st.cell(3), skuCell = st.cell(4),
                                 productCell = st.cell(5);
        // The quick way needs all three cells to fit the scaled integers. If one fails, the later
        // ones may not have been read, so the slow way reads all of them again as Decimals.
        i128 input = 0, output = 0, price = 0;
        const bool fast = scaledsum::readCell(st, 1, input) && scaledsum::readCell(st, 2, output)
                          && scaledsum::readCell(st, 6, price);
        const qint64 fromStore = reportcell::intOf(st, 3, fromCell), skuId = reportcell::intOf(st, 4, skuCell),
                     productId = reportcell::intOf(st, 5, productCell);
        const bool isSub = reportcell::intOf(st, 0, subCell) == 1;
        qint64 day = 0;
        bool dayRead = false;
        // Converts the row's date on first use and remembers it, as up to four comparisons ask for
        // it. Column 8 exists only when `dated` is true; both places that call this first test a
        // condition that implies it.
        const auto dayOf = [&] {
            if (!dayRead) {
                day = MyDate::convertOnlyDateToLongDate(st.text(8));
                dayRead = true;
            }
            return day;
        };
        // The largest input and output: every product's figures, its own or not.
        if (st.int64(7) == 1 && (allDates || (dayOf() >= q.fromLongDate && dayOf() <= q.toLongDate))) {
            // This comes before the checks further down because their `continue` would drop rows,
            // such as those of unchosen items, which the largest input and output must still take
            // in.
            MovementFigures &f = figures[reportcell::int64Of(st, 5, productCell)];
            const bool sub = reportcell::int64Of(st, 0, subCell) == 1; // as COALESCE(is_sub, 0)
            if (fast) {
                (sub ? f.subIn : f.in).add(input);
                (sub ? f.subOut : f.out).add(output);
            } else {
                (sub ? f.subIn : f.in).add(stocknum::read(st, 1));
                (sub ? f.subOut : f.out).add(stocknum::read(st, 2));
            }
        }
        // The quantities and amounts in and out.
        const auto product = countedMovement(q, live, fromStore, productId, skuId);
        if (product == live.constEnd())
            continue;
        // Uses the day already converted above, if there is one.
        if (q.hasPeriod && (dayOf() < q.fromLongDate || dayOf() > q.toLongDate))
            continue;
        const bool divided = isSub && product->zarib > 0;
        if (fast) {
            const i128 quantity = std::max(input, output);
            // Input is tested first, as in allPayForProduct; a row with neither side above zero
            // has no place in the totals.
            MovementSide *side = input > 0 ? &inputs : output > 0 ? &outputs : nullptr;
            if (!side)
                continue;
            const i128 moved = input > 0 ? input : output;
            // Sub-units are stored whole under their zarib and divided at the end, which keeps
            // this path in integer arithmetic.
            if (divided)
                side->subQuantity[product->zarib].add(quantity);
            else
                side->quantity.add(quantity);
            // Both factors carry the cell scale, so their plain product carries the scale that
            // `amount` was built with. If the product does not fit into 128 bits, the same amount
            // is worked out with Decimals.
            if (i128 amount = 0; !__builtin_mul_overflow(moved, price, &amount))
                side->amount.add(amount);
            else
                side->amount.add(scaledsum::toDecimal(moved, scaledsum::kCellScale)
                                 * scaledsum::toDecimal(price, scaledsum::kCellScale));
            continue;
        }
        // The slow way follows the same rules with Decimals. It divides sub-units at once and adds
        // the result to the main quantity, which quantityTotal joins with the others anyway.
        const Decimal in = stocknum::read(st, 1), outQty = stocknum::read(st, 2), pr = stocknum::read(st, 6);
        Decimal quantity = std::max(in, outQty);
        if (divided)
            quantity = quantity / exact(product->zarib);
        if (in > Decimal()) {
            inputs.quantity.add(quantity);
            inputs.amount.add(in * pr);
        } else if (outQty > Decimal()) {
            outputs.quantity.add(quantity);
            outputs.amount.add(outQty * pr);
        }
    }
    t.inputQuantity += inputs.quantityTotal();
    t.inputPaid += inputs.amount.decimal();
    t.outputQuantity += outputs.quantityTotal();
    t.outputReceived += outputs.amount.decimal();
    // Two steps are reported from here, one for the quantities and amounts and one for the largest
    // movements, standing for the two routines this pass replaces.
    q.stepDone();
    pickMostMoved(t, book.ids, figures, live);
    q.stepDone();
}

} // namespace

void productTotals(const ReportQuery &q, ReportOutput &out)
{
    // One read of the products serves the count, the stock totals and the movement totals, so all
    // three see the same set of products.
    const ProductBook book = ProductBook::read(q);
    // The count is left alone when only certain products are chosen, since `addedInPeriod` covers
    // all live ones.
    if (q.allProducts)
        out.products.productCount += book.addedInPeriod;
    q.stepDone();
    inventoryTotals(q, book, out);
    q.stepDone();
    movementTotals(q, book, out); // two steps
    // The stock alerts describe the present state of the whole stock, so they are counted only
    // without a selection and a period. `alertsCounted` tells a count of zero from one that was
    // not made.
    if (q.allProducts && !q.hasPeriod) {
        expireSoon(q, ReportMode::Totals, out);
        lowInventory(q, ReportMode::Totals, out);
        out.products.alertsCounted = true;
    }
    // Reported even when the alerts were passed over, so a run always gives five steps, two of
    // them from movementTotals.
    q.stepDone();
}

void lowInventory(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    if (mode == ReportMode::Totals) {
        // Counts every low item of the stores without looking at the choice, and asks for no texts
        // because no row is made.
        out.products.lowInventoryCount += int(lowItems(q, false).size());
        return;
    }
    // Rows already in the list stay where they are; only those added from here on are sorted.
    const qsizetype first = out.rows.size();
    for (const LowItem &item : lowItems(q, true)) {
        if (!q.itemChosen(item.variant ? SKU::TABLE : Product::TABLE, item.id))
            continue;
        if (mode == ReportMode::Excel) {
            out.excel.append(stockAlertRow(item.name, item.stock, item.barCode, item.info));
            continue;
        }
        ReportDetailStruct r;
        r.id = item.id;
        r.name = item.name;
        // A variant has no unit of its own, so its product's is looked up, and only for the rows
        // that are shown.
        r.desc = stockLine(item.stock, item.variant ? Product::getUnit(item.productId, QString()) : item.unit);
        r.imagePrefix = item.variant ? SKU::preImageName : Product::preImageName;
        if (item.variant)
            openVariant(r, item.id);
        else
            openProduct(r, item.id);
        r.icon = MyIcons::Kind::Cart;
        // Also the key by which finishStockAlerts puts the lowest stock first.
        r.value = item.stock;
        out.rows.append(r);
    }
    finishStockAlerts(mode, out, first,
                      [](const ReportDetailStruct &a, const ReportDetailStruct &b) { return a.value < b.value; });
}

void expireSoon(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    if (mode == ReportMode::Totals) {
        // Two sets, because a variant and a product may have the same id. Two batches of product 5
        // and one of variant 5 make 2: an item counts once, however many of its batches are near
        // expiry.
        QSet<qint64> variants, products;
        for (const Batch &b : expiringBatches(q, false))
            (b.skuId >= 1 ? variants : products).insert(b.skuId >= 1 ? b.skuId : b.productId);
        out.products.expireSoonCount = int(variants.size() + products.size());
        return;
    }
    const qsizetype first = out.rows.size();
    const QList<qint64> stores = q.storeFilter();
    for (const Batch &b : expiringBatches(q, true)) {
        // With a selection, a product's batch needs its product chosen, and a variant's batch
        // needs both product and variant. The entries are the table name followed by the id.
        if (!q.allProducts
            && !(q.selectedProducts.contains(Product::TABLE + QString::number(b.productId))
                 && (b.skuId < 1 || q.selectedProducts.contains(SKU::TABLE + QString::number(b.skuId)))))
            continue;
        if (mode == ReportMode::Excel) {
            if (b.skuId >= 1) {
                const SKU_i v = SKU::getInstance(b.skuId);
                ExcelRow row = stockAlertRow(v.NAME, _reportSkuInventory(q, b.skuId).INVENTORY, v.BAR_CODE, v.INFO);
                row.set(SKU::TABLE, b.skuId);
                out.excel.append(row);
            } else {
                const Product_i p = Product::getInstance(b.productId);
                out.excel.append(
                    stockAlertRow(p.NAME, _reportProductInventory(q, b.productId).INVENTORY, p.BAR_CODE, p.INFO));
            }
            continue;
        }
        ReportDetailStruct r;
        // The row stands for the movement that brought the batch in, so an item with several such
        // batches gets a row for each and opening one shows that movement.
        r.id = b.inOutId;
        r.name = Product::getName(b.productId) + QStringLiteral(" (") + QStringLiteral("تاریخ انقضا: ") + b.expiry
                 + QLatin1Char(')');
        r.desc = stockLine(Inventory::getProductInventoryForStores(b.productId, stores).INVENTORY,
                           Product::getUnit(b.productId, QString()));
        r.imagePrefix = InOut::preImageName;
        const qint64 id = b.inOutId;
        r.activity = [id](std::function<void()> onClose) { InOut::view(id, std::move(onClose)); };
        r.icon = MyIcons::Kind::Cart;
        // Also the sort key: the latest expiry comes first. An export keeps the order of the
        // movement rows instead.
        r.date = b.expiryLong;
        out.rows.append(r);
    }
    finishStockAlerts(mode, out, first,
                      [](const ReportDetailStruct &a, const ReportDetailStruct &b) { return a.date > b.date; });
}

// --- over the shared state ----------------------------------------------------------------

void lowInventory()
{
    ReportOutput out;
    lowInventory(Report::query(), ReportMode::Totals, out);
    // Adds to the shared count, so it must be reset before a new run, or the items are counted
    // twice.
    Report::lowInventoryCount += out.products.lowInventoryCount;
}

void lowInventory(QList<ReportDetailStruct> &rows)
{
    ReportOutput out;
    lowInventory(Report::query(), ReportMode::List, out);
    // The rows are collected apart and already sorted, then appended, so they do not mix with
    // those the caller has.
    rows += out.rows;
}

void expireSoon()
{
    ReportOutput out;
    expireSoon(Report::query(), ReportMode::Totals, out);
    // Replaces the shared count, unlike lowInventory, so a repeated call does not add up.
    Report::expireSoonCount = out.products.expireSoonCount;
}

void expireSoon(QList<ReportDetailStruct> &rows)
{
    ReportOutput out;
    expireSoon(Report::query(), ReportMode::List, out);
    // Appended in their own order, latest expiry first, behind whatever the caller's list already
    // holds.
    rows += out.rows;
}

} // namespace ProductHelper
