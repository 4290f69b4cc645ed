#include "reports/ProductHelper.h"

#include "core/Formater.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/StockNumbers.h"
#include "reports/Report.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

void bindStores(SqlStatement &st, int first, const QList<qint64> &stores)
{
    for (int i = 0; i < stores.size(); ++i)
        st.bind(first + i, stores.at(i));
}

bool chosen(const QString &kind, qint64 id)
{
    return Report::allProducts || Report::selectedProducts.contains(kind + QString::number(id));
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
    qint64 productId = 0;
    QString name;
    QString unit; // a product's own; a variant's is read from its product for its row
    double stock = 0;
};

// Every low product and variant, products first, in the tables' own order. Only the items with a
// minimum stock are read, each with its cache rows (over the report's stores) in the same
// statement; the stock is summed exactly, as the cache's own readers sum it. Names and units
// are kept only when rows are made of them.
QList<LowItem> lowItems(bool withTexts)
{
    const QList<qint64> stores = Report::storeFilter();
    const QString storeJoin = Report::storeWhere(QStringLiteral("i.store_id"));
    QList<LowItem> low;

    // A product's stock: its main units and its sub-units, each as input less output.
    struct Group
    {
        qint64 id = 0;
        bool open = false;
        stocknum::Total main, sub;
    };
    SqlStatement products = DB::db().prepare(
        QStringLiteral("SELECT p.product_id, p.is_advanced_product, p.min_inventory, p.zarib, p.name, p.unit, "
                       "i.input, i.output, i.sub_input, i.sub_output FROM product p "
                       "LEFT JOIN inventory i ON i.product_id = p.product_id")
        + storeJoin
        + QStringLiteral(" WHERE p.remove = 0 AND p.min_inventory NOT IN ('', '0') ORDER BY p.id"));
    bindStores(products, 1, stores);
    Group g;
    LowItem pending;
    double pendingMin = 0, pendingZarib = 0;
    const auto close = [&] {
        if (!g.open)
            return;
        g.open = false;
        const double main = g.main.value(), sub = g.sub.value();
        pending.stock = pendingZarib != 0 ? main + sub / pendingZarib : main;
        if (pending.stock <= pendingMin)
            low.append(pending);
    };
    while (products.step()) {
        const qint64 id = products.int64(0);
        if (!g.open || id != g.id) {
            close();
            if (Test::tIntUtf8(products.utf8(1)) == 1)
                continue;
            pendingMin = Test::tDoubleUtf8(products.utf8(2));
            if (pendingMin == 0)
                continue;
            pendingZarib = Test::tDoubleUtf8(products.utf8(3));
            pending = LowItem{false, id, id, {}, {}, 0};
            if (withTexts) {
                pending.name = products.text(4);
                pending.unit = products.text(5);
            }
            g = Group{id, true, {}, {}};
        }
        g.main.add(products, 6);
        g.main.add(products, 7, -1);
        g.sub.add(products, 8);
        g.sub.add(products, 9, -1);
    }
    close();

    // A variant's cache rows carry its product too, which finds them through the cache's index.
    SqlStatement variants = DB::db().prepare(
        QStringLiteral("SELECT s.sku_id, s.product_id, s.min_inventory, s.name, i.input, i.output FROM sku s "
                       "LEFT JOIN inventory i ON i.product_id = s.product_id AND i.sku_id = s.sku_id")
        + storeJoin + QStringLiteral(" WHERE s.remove = 0 AND s.min_inventory NOT IN ('', '0') ORDER BY s.id"));
    bindStores(variants, 1, stores);
    while (variants.step()) {
        const qint64 id = variants.int64(0);
        if (!g.open || id != g.id) {
            close();
            pendingMin = Test::tDoubleUtf8(variants.utf8(2));
            if (pendingMin == 0)
                continue;
            pendingZarib = 0; // variants carry no sub-unit stock
            pending = LowItem{true, id, variants.int64(1), {}, {}, 0};
            if (withTexts)
                pending.name = variants.text(3);
            g = Group{id, true, {}, {}};
        }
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
    qint64 skuId = 0;
    QString expiry;
    qint64 expiryLong = 0;
};

// The last day (as a long date) that a batch of this calendar and window may expire on to be
// listed: today plus the window, counted in the calendar the date was entered in.
qint64 limitOf(bool gregorian, int window, QHash<qint64, qint64> &cache)
{
    const qint64 key = (qint64(window) << 1) | (gregorian ? 1 : 0);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    const QDate day = MyDate::now().date().addDays(window);
    const qint64 limit = MyDate::convertDateToLongDate(MyDate::dateText(day, gregorian ? MyDate::gregorian() : MyDate::jalali()));
    cache.insert(key, limit);
    return limit;
}

// In the movement rows' order when `ordered` (the list's rows); the count takes them as the
// batches' index gives them.
QList<Batch> expiringBatches(bool ordered)
{
    const QList<qint64> stores = Report::storeFilter();
    // The product must be live, and so must the variant of a variant batch.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT io.in_out_id, io.input, io.expiry_date, io.expiry_date_type, io.is_finish, io.sku_id, "
                       "io.product_id, p.min_expire, s.sku_id, s.min_expire FROM in_out io "
                       "JOIN product p ON p.product_id = io.product_id AND p.remove = 0 "
                       "LEFT JOIN sku s ON s.sku_id = io.sku_id AND s.remove = 0 "
                       "WHERE io.remove = 0 AND io.year = ? AND io.expiry_date IS NOT NULL AND io.expiry_date != ''")
        + Report::storeWhere(QStringLiteral("io.store_id")) + (ordered ? QStringLiteral(" ORDER BY io.id") : QString()));
    st.bind(1, DB::currentYear());
    bindStores(st, 2, stores);
    QHash<qint64, qint64> limits;
    QList<Batch> found;
    while (st.step()) {
        if (Test::tDoubleUtf8(st.utf8(1)) == 0 || Test::tIntUtf8(st.utf8(4)) == 1)
            continue;
        const qint64 productId = Test::tIntUtf8(st.utf8(6));
        if (productId == 0)
            continue;
        const qint64 skuId = Test::tIntUtf8(st.utf8(5));
        if (skuId >= 1 && st.isNull(8))
            continue;
        const int window = int(Test::tDoubleUtf8(st.utf8(skuId >= 1 ? 9 : 7)));
        const QString expiry = st.text(2);
        const qint64 expiryLong = MyDate::convertDateToLongDate(expiry);
        if (expiryLong > limitOf(Test::tIntUtf8(st.utf8(3)) != 0, window, limits))
            continue;
        found.append({st.int64(0), productId, skuId, expiry, expiryLong});
    }
    return found;
}

} // namespace

namespace ProductHelper {

void lowInventory() { Report::lowInventoryCount += int(lowItems(false).size()); }

void lowInventory(QList<ReportDetailStruct> &rows)
{
    const qsizetype first = rows.size();
    for (const LowItem &item : lowItems(true)) {
        if (!chosen(item.variant ? SKU::TABLE : Product::TABLE, item.id))
            continue;
        ReportDetailStruct r;
        r.id = item.id;
        r.name = item.name;
        r.desc = stockLine(item.stock, item.variant ? Product::getUnit(item.productId, QString()) : item.unit);
        r.imagePrefix = item.variant ? SKU::preImageName : Product::preImageName;
        const qint64 id = item.id;
        if (item.variant)
            r.activity = [id](std::function<void()> onClose) { SKU::view(id, std::move(onClose)); };
        else
            r.activity = [id](std::function<void()> onClose) { Product::view(id, std::move(onClose)); };
        r.icon = MyIcons::Kind::Cart;
        r.value = item.stock;
        rows.append(r);
    }
    std::stable_sort(rows.begin() + first, rows.end(),
                     [](const ReportDetailStruct &a, const ReportDetailStruct &b) { return a.value < b.value; });
}

void expireSoon()
{
    QSet<qint64> variants, products;
    for (const Batch &b : expiringBatches(false))
        (b.skuId >= 1 ? variants : products).insert(b.skuId >= 1 ? b.skuId : b.productId);
    Report::expireSoonCount = int(variants.size() + products.size());
}

void expireSoon(QList<ReportDetailStruct> &rows)
{
    const qsizetype first = rows.size();
    const QList<qint64> stores = Report::storeFilter();
    for (const Batch &b : expiringBatches(true)) {
        if (!Report::allProducts
            && !(Report::selectedProducts.contains(Product::TABLE + QString::number(b.productId))
                 && (b.skuId < 1 || Report::selectedProducts.contains(SKU::TABLE + QString::number(b.skuId)))))
            continue;
        ReportDetailStruct r;
        r.id = b.inOutId;
        r.name = Product::getName(b.productId) + QStringLiteral(" (") + QStringLiteral("تاریخ انقضا: ") + b.expiry
               + QLatin1Char(')');
        r.desc = stockLine(Inventory::getProductInventoryForStores(b.productId, stores).INVENTORY,
                           Product::getUnit(b.productId, QString()));
        r.imagePrefix = InOut::preImageName;
        const qint64 id = b.inOutId;
        r.activity = [id](std::function<void()> onClose) { InOut::view(id, std::move(onClose)); };
        r.icon = MyIcons::Kind::Cart;
        r.date = b.expiryLong;
        rows.append(r);
    }
    std::stable_sort(rows.begin() + first, rows.end(),
                     [](const ReportDetailStruct &a, const ReportDetailStruct &b) { return a.date > b.date; });
}

} // namespace ProductHelper
