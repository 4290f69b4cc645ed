#pragma once

#include "db/Tables.h"

// Summed stock of cache rows; every figure 0 unless the reader fills it.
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

// The per-store stock cache: rebuilt from the live movement rows of the current fiscal year.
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

    // Rebuilds a normal product's rows, one per live store (stores where it never moved read
    // 0). True when a row changed or was created. Product 0 writes nothing.
    static bool updateNormalProduct(qint64 productId);
    // One variant's rows, one per live store.
    static void updateSKUInventory(qint64 productId, qint64 skuId);
    // Every live variant of an advanced product.
    static void updateAdvancedProduct(qint64 productId);
    // Recomputes every product flagged stale (`must_update` = 1) and clears the flags.
    static void mustUpdate();
    // The stock of every product in the cache (of one store when storeId is above 0), one record
    // per product in product-id order, with PRODUCT_ID, INVENTORY and SUB_INVENTORY.
    static QList<inventory_i> getAllProductInventory(qint64 storeId = 0);
    // The product's cache rows summed, over every store or only `storeId` when it is 1 or more.
    static inventory_i getProductInventorySlow(qint64 productId, qint64 storeId = 0);

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
