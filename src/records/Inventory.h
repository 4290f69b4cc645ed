#pragma once

#include "db/Tables.h"
#include "records/InOut.h"

#include <QFuture>
#include <QHash>
#include <QList>

#include <optional>

struct RecordKind;

// Summed stock figures of the cache (every field 0 when not filled).
struct inventory_i
{
    qint64 ID = 0;
    qint64 PRODUCT_ID = 0;
    qint64 SKU_ID = 0;
    qint64 STORE_ID = 0;
    double INPUT = 0;
    double OUTPUT = 0;
    double SUB_INPUT = 0;
    double SUB_OUTPUT = 0;
    double INVENTORY = 0;
    double SUB_INVENTORY = 0;
};

// The per-store stock cache, recomputed from the live movement rows of a fiscal year, and its
// readers. Every screen and report reads stock from here, never from the movement rows.
//
// One cache row per product (sku_id 0) or variant and live store, kept unique by an index and
// written by upsert; each recomputation of a product or variant is one unit of work, so the
// UI thread and a worker recomputing the same product never both insert.
//
// The routines without a year use the calling thread's current fiscal year.
class Inventory : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("inventory");
    static inline const QString ID = QStringLiteral("inventory_id");
    static inline const QString PRODUCT_ID = QStringLiteral("product_id");
    static inline const QString SKU_ID = QStringLiteral("sku_id");
    static inline const QString STORE_ID = QStringLiteral("store_id");
    static inline const QString INPUT = QStringLiteral("input");
    static inline const QString OUTPUT = QStringLiteral("output");
    static inline const QString SUB_INPUT = QStringLiteral("sub_input");
    static inline const QString SUB_OUTPUT = QStringLiteral("sub_output");
    static inline const QString UNIQUE_INDEX = QStringLiteral("idx_inventory_unique_product_sku_store");

    // --- recomputation ---
    static void update(qint64 productId);
    static void update(qint64 productId, qint64 year);
    // update, in the current year, of a product flagged stale (`must_update`), and its flag
    // cleared in the same unit of work; false, and nothing written, for one not flagged.
    static bool updateIfFlagged(qint64 productId);
    // True when a cache row of the product was created or changed.
    static bool updateNormalProduct(qint64 productId);
    static bool updateNormalProduct(qint64 productId, qint64 year);
    // updateNormalProduct of each of the products (ids of normal products), with one read of
    // their movements and one of their cache rows for all of them: a bulk save recomputes
    // thousands of new products in its own unit of work.
    static void updateNormalProducts(const QList<qint64> &productIds);
    static void updateNormalProducts(const QList<qint64> &productIds, qint64 year);
    static void updateAdvancedProduct(qint64 productId);
    static void updateAdvancedProduct(qint64 productId, qint64 year);
    // With `figures`, the rows read are added to the product's figures as well.
    static void updateAdvancedProduct(qint64 productId, qint64 year, InOut::FiguresSum *figures);
    // update in the current fiscal year; of a product with variants also the product's figures
    // (InOut::getProductFigures), summed from the same reading of its rows.
    static std::optional<InOut::Figures> updateWithFigures(qint64 productId);
    static void updateSKUInventory(qint64 productId, qint64 skuId);
    static void updateSKUInventory(qint64 productId, qint64 skuId, qint64 year);
    // Empties the cache and recomputes every live product.
    static void updateAllInventory();
    static void updateAllInventory(qint64 year);
    // Empties the cache and recomputes the given products in one pass over the year's rows.
    static void rebuild(const QList<qint64> &productIds, qint64 year);
    // Recomputes the products flagged stale and clears the flags of those it recomputed.
    static void mustUpdate();
    static void mustUpdate(qint64 year);
    // updateNormalProduct in a one-shot worker on its own connection; -1 gives false at once.
    static QFuture<bool> updateNormalProduct_by_thread(qint64 productId);

    // Fills the stock step of the whole-database recomputation.
    static void installRecompute();
    // Makes the unique index; an older cache holding doubled rows is emptied and rebuilt first.
    static void ensureUniqueIndex();

    // --- readers ---
    // storeId below 1 sums every store.
    static inventory_i getProductInventorySlow(qint64 productId, qint64 store_id = 0);
    // An empty list sums every store.
    static inventory_i getProductInventoryForStores(qint64 productId, const QList<qint64> &storeIds);
    static inventory_i getProductInputOutput(qint64 productId);
    static inventory_i getProductInventoryInStore(qint64 productId, qint64 storeId, qint64 sku_id = 0);
    // One record per store, in store order. Exactly one of the ids may be above 0, else
    // std::invalid_argument.
    static QList<inventory_i> getProductInventoryDetails(qint64 productId, qint64 skuId);
    static inventory_i getSkuInventory(qint64 skuId);
    static inventory_i getSkuInventoryForStores(qint64 skuId, const QList<qint64> &storeIds);
    static double getSkuInevntorySlow(qint64 skuId, qint64 storeId);
    // The stock of a product (skuId 0) or of a variant in a fiscal year, summed over every store
    // straight from that year's counted movement rows: the cache holds the current year only.
    static inventory_i getYearStock(qint64 productId, qint64 skuId, qint64 year);
    // One record per product in product order; an empty cache gives one record of product 0.
    static QList<inventory_i> getAllProductInventory(qint64 store_id = 0);
    static QList<inventory_i> getAllProductInventoryForStores(const QList<qint64> &storeIds);
    // The stock of every product with cache rows (in one store when storeId > 0): main and sub
    // units, input less output, summed exactly as getAllProductInventory sums them. With
    // variants, also each variant's stock (main units) over the same rows. One read in the
    // table's own order: walking the cache by product id costs a seek per row.
    struct Stock
    {
        double main = 0;
        double sub = 0;
    };
    static QHash<qint64, Stock> productStocks(qint64 storeId = 0, QHash<qint64, double> *variants = nullptr);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
