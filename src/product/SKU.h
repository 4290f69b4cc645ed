#pragma once

#include "core/LongAmounts.h"
#include "db/Tables.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct RecordKind;

// One variant row.
struct SKU_i
{
    qint64 ID = 0;
    qint64 PRODUCT_ID = 0;
    QString NAME;
    QString SKU_CODE;
    QString ATTRIBUTES;
    double BUY_PRICE = 0;
    double SELL_PRICE = 0;
    double SELL_PRICE2 = 0;
    QString INVOICE_INFO;
    QString BAR_CODE;
    QString ONLINE_INFO;
    QString ONLINE_KEY_VALUE;
    double MIN_INVENTORY = 0;
    double MIN_EXPIRE = 0;
    qint64 TYPE = 0;
    qint64 IS_ONLINE = 0;
    double ONLINE_OFF = 0;
    double WEIGHT = 0;
    double WIDTH = 0;
    double HEIGHT = 0;
    double LENGTH = 0;
    QString INFO;
    qint64 UPDATE_TIME_MILLI = 0;
    qint64 REMOVE = 0;
    // The stored texts of the amounts above that their doubles cannot hold whole, by column.
    LongAmounts LONG_AMOUNTS;
};

// One chip naming a variant's attribute value; the colour attribute's values carry their colour.
struct AttributeChip
{
    QString text;
    std::optional<QColor> color;
};

class SKU : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("sku");
    static inline const QString ID = QStringLiteral("sku_id");
    static inline const QString PRODUCT_ID = QStringLiteral("product_id");
    static inline const QString preImageName = QStringLiteral("sku_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString TYPE = QStringLiteral("type");
    static inline const QString FORMULA = QStringLiteral("formula");
    static inline const QString SKU_CODE = QStringLiteral("sku_code");
    static inline const QString ATTRIBUTES = QStringLiteral("attributes");
    static inline const QString BUY_PRICE = QStringLiteral("buy_price");
    static inline const QString SELL_PRICE = QStringLiteral("sell_price");
    static inline const QString SELL_PRICE2 = QStringLiteral("sell_price2");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString BAR_CODE = QStringLiteral("bar_code");
    static inline const QString MIN_EXPIRE = QStringLiteral("min_expire");
    static inline const QString MIN_INVENTORY = QStringLiteral("min_inventory");
    static inline const QString WEIGHT = QStringLiteral("weight");
    static inline const QString HEIGHT = QStringLiteral("height");
    static inline const QString WIDTH = QStringLiteral("width");
    static inline const QString LENGTH = QStringLiteral("length");
    static inline const QString IS_ONLINE = QStringLiteral("is_online");
    static inline const QString ONLINE_OFF = QStringLiteral("online_off");
    static inline const QString ONLINE_INFO = QStringLiteral("online_info");
    static inline const QString ONLINE_KEY_VALUE = QStringLiteral("online_key_value");
    static inline const QString ARCHIVE = QStringLiteral("archive");
    static inline const QString INFO = QStringLiteral("info");

    static const QStringList &priceColumns();

    // Soft-deleted rows are read too; no row gives the default record.
    static SKU_i getInstance(qint64 id);
    static QString getName(qint64 id);
    static qint64 getProuctId(qint64 id);
    // A column that is not one of priceColumns() reads 0.
    static double getPrice(qint64 id, const QString &column);
    // A user change: stamped and sent. A column that is not one of priceColumns() writes nothing.
    static void updatePrice(qint64 id, const QString &column, double value);
    static bool isExist(qint64 id);
    // The live variants of a product in stored order (newest first when asked), each with its
    // id, name and product.
    static QList<SKU_i> liveVariants(qint64 productId, bool newestFirst = false);
    // Whether another live variant has this code: skuId above 0 does not count against
    // itself, 0 (a new variant) counts every row, a negative id gives false.
    static bool isSKUExistByCode(const QString &code, qint64 skuId);
    // Whether another live variant of the same product has this name; a negative id gives false.
    static bool isSkuExistByName(const QString &name, qint64 productId, qint64 skuId);
    static void remove(qint64 id);
    static void view(qint64 id, std::function<void()> onClose = {});
    static QString getInsertUserName(qint64 id);
    // The chips of the variant's values, in the order of its pairs, for the pairs whose
    // attribute is among its product's attributes and that have a value.
    static QList<AttributeChip> getAttributeChips(qint64 id);
    // Start-up: live variants whose pairs still use "attribute_id" / "value_id" are rewritten
    // to "a" / "b" as user changes (so the server gets the new form).
    static void fixMinifyError();

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
