#include "reports/ProductHelper.h"

#include "core/Formater.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "reports/Report.h"
#include "stock/InOut.h"
#include "stock/Inventory.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString storeCondition(const QString &column, const QList<qint64> &stores)
{
    if (stores.isEmpty())
        return {};
    QStringList marks(stores.size(), QStringLiteral("?"));
    return QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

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

// Every low product and variant, products first, in the tables' own order. Names and units are
// read only when rows are made of them.
QList<LowItem> lowItems(bool withTexts)
{
    const QList<qint64> stores = Report::storeFilter();
    QHash<qint64, inventory_i> productStock;
    for (const inventory_i &r : Inventory::getAllProductInventoryForStores(stores))
        productStock.insert(r.PRODUCT_ID, r);

    QList<LowItem> low;
    SqlStatement products = DB::db().prepare(QStringLiteral(
        "SELECT product_id, is_advanced_product, min_inventory, zarib, name, unit FROM product WHERE remove = 0"));
    while (products.step()) {
        if (Test::tIntUtf8(products.utf8(1)) == 1)
            continue;
        const double min = Test::tDoubleUtf8(products.utf8(2));
        if (min == 0)
            continue;
        const qint64 id = products.int64(0);
        const inventory_i r = productStock.value(id);
        const double zarib = Test::tDoubleUtf8(products.utf8(3));
        const double stock = zarib != 0 ? r.INVENTORY + r.SUB_INVENTORY / zarib : r.INVENTORY;
        if (stock > min)
            continue;
        LowItem item{false, id, id, {}, {}, stock};
        if (withTexts) {
            item.name = products.text(4);
            item.unit = products.text(5);
        }
        low.append(item);
    }

    QHash<qint64, double> skuStock;
    for (const inventory_i &r : Inventory::getAllSkuInventory(stores))
        skuStock.insert(r.SKU_ID, r.INVENTORY);
    SqlStatement variants = DB::db().prepare(QStringLiteral("SELECT sku_id, product_id, min_inventory, name FROM sku WHERE remove = 0"));
    while (variants.step()) {
        const double min = Test::tDoubleUtf8(variants.utf8(2));
        if (min == 0)
            continue;
        const qint64 id = variants.int64(0);
        const double stock = skuStock.value(id);
        if (stock > min)
            continue;
        LowItem item{true, id, variants.int64(1), {}, {}, stock};
        if (withTexts)
            item.name = variants.text(3);
        low.append(item);
    }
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

QList<Batch> expiringBatches()
{
    const QList<qint64> stores = Report::storeFilter();
    // The product must be live, and so must the variant of a variant batch.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT io.in_out_id, io.input, io.expiry_date, io.expiry_date_type, io.is_finish, io.sku_id, "
                       "io.product_id, p.min_expire, s.sku_id, s.min_expire FROM in_out io "
                       "JOIN product p ON p.product_id = io.product_id AND p.remove = 0 "
                       "LEFT JOIN sku s ON s.sku_id = io.sku_id AND s.remove = 0 "
                       "WHERE io.remove = 0 AND io.year = ? AND io.expiry_date IS NOT NULL AND io.expiry_date != ''")
        + storeCondition(QStringLiteral("io.store_id"), stores));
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
    for (const Batch &b : expiringBatches())
        (b.skuId >= 1 ? variants : products).insert(b.skuId >= 1 ? b.skuId : b.productId);
    Report::expireSoonCount = int(variants.size() + products.size());
}

void expireSoon(QList<ReportDetailStruct> &rows)
{
    const qsizetype first = rows.size();
    const QList<qint64> stores = Report::storeFilter();
    for (const Batch &b : expiringBatches()) {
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
