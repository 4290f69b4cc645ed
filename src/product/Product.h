#pragma once

#include "core/LongAmounts.h"
#include "db/KeyValue.h"
#include "db/Tables.h"
#include "records/InOut.h"

#include <QList>
#include <QString>

#include <functional>
#include <limits>

struct RecordKind;

// One product row as the screens use it. STOCK … EXPIRE_TEXT are not stored: the product list
// fills them while it loads.
struct Product_i
{
    qint64 ID = 0;
    QString PRODUCT_CODE;
    QString BAR_CODE;
    QString NAME;
    qint64 TYPE = 0;
    bool IS_ADVANCED_PRODUCT = false;
    qint64 MAIN_GROUP = 0;
    qint64 SUB_GROUP = 0;
    QList<qint64> TAGS;
    QString VARIABLES;
    QString UNIT;
    QString UNIT_SUB;
    double BUY_PRICE = 0;
    double ZARIB = 0;
    double TAX = 0;
    double SELL_PRICE = 0;
    double SELL_PRICE2 = 0;
    double BUY_PRICE_SUB = 0;
    double SELL_PRICE_SUB = 0;
    double SELL_PRICE_SUB2 = 0;
    double MIN_EXPIRE = 0;
    double MIN_INVENTORY = 0;
    QString INVOICE_INFO;
    qint64 IS_ONLINE = 0;
    qint64 ARCHIVE = 0;
    double CARTON_QTY = 0;
    double ONLINE_OFF = 0;
    double WEIGHT = 0;
    double WIDTH = 0;
    double HEIGHT = 0;
    double LENGTH = 0;
    QString ONLINE_INFO;
    QString ONLINE_KEY_VALUE;
    double STOCK = 0;
    double SUB_STOCK = 0;
    double TOTAL_STOCK = 0;
    qint64 SEARCH_SCORE = 0;
    QString SKU_NAMES;
    qint64 NEAREST_EXPIRE = std::numeric_limits<qint64>::max();
    QString EXPIRE_TEXT;
    QString LINK;
    QString INFO;
    qint64 UPDATE_TIME_MILLI = 0;
    QString INSERT_BY_USER;
    qint64 REMOVE = 0;
    // The stored texts of the amounts above that their doubles cannot hold whole, by column
    // (getInstance keeps those of every amount column, the product list those of its prices).
    LongAmounts LONG_AMOUNTS;
};

struct inventory_i;

// The statistics of a product's (or variant's) rows in the current fiscal year, read at once:
// what getProductAvarageBuyPrice, getProductAvarageSellPrice, InOut::getProductAllPay and
// InOut::getProductAllIncomes give.
struct ProductFigures
{
    double averageBuyPrice = 0, averageSellPrice = 0, allPay = 0, allIncomes = 0;
};

// Lowest and highest prices over an advanced product's variants.
struct Prices
{
    double minBuy = 0, maxBuy = 0, minSell = 0, maxSell = 0, minSell2 = 0, maxSell2 = 0;
};

class Product : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("product");
    static inline const QString ID = QStringLiteral("product_id");
    static inline const QString preImageName = QStringLiteral("product_");
    static inline const QString PRODUCT_CODE = QStringLiteral("product_code");
    static inline const QString IS_ADVANCED_PRODUCT = QStringLiteral("is_advanced_product");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString TYPE = QStringLiteral("type");
    static inline const QString FORMULA = QStringLiteral("formula");
    static inline const QString MAIN_GROUP = QStringLiteral("main_group");
    static inline const QString SUB_GROUP = QStringLiteral("sub_group");
    static inline const QString TAGS = QStringLiteral("tags");
    static inline const QString UNIT = QStringLiteral("unit");
    static inline const QString UNIT_SUB = QStringLiteral("unit_sub");
    static inline const QString BUY_PRICE = QStringLiteral("buy_price");
    static inline const QString SELL_PRICE = QStringLiteral("sell_price");
    static inline const QString SELL_PRICE2 = QStringLiteral("sell_price2");
    static inline const QString BUY_PRICE_SUB = QStringLiteral("buy_price_sub");
    static inline const QString SELL_PRICE_SUB = QStringLiteral("sell_price_sub");
    static inline const QString SELL_PRICE_SUB2 = QStringLiteral("sell_price_sub2");
    static inline const QString ZARIB = QStringLiteral("zarib");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString VARIABLES = QStringLiteral("variables");
    static inline const QString BAR_CODE = QStringLiteral("bar_code");
    static inline const QString MIN_EXPIRE = QStringLiteral("min_expire");
    static inline const QString MIN_INVENTORY = QStringLiteral("min_inventory");
    static inline const QString TAX = QStringLiteral("tax");
    static inline const QString WEIGHT = QStringLiteral("weight");
    static inline const QString HEIGHT = QStringLiteral("height");
    static inline const QString WIDTH = QStringLiteral("width");
    static inline const QString LENGTH = QStringLiteral("length");
    static inline const QString ARCHIVE = QStringLiteral("archive");
    static inline const QString ONLINE_OFF = QStringLiteral("online_off");
    static inline const QString IS_ONLINE = QStringLiteral("is_online");
    static inline const QString ONLINE_INFO = QStringLiteral("online_info");
    static inline const QString ONLINE_KEY_VALUE = QStringLiteral("online_key_value");
    static inline const QString VIEW = QStringLiteral("view");
    static inline const QString LINK = QStringLiteral("_link");
    static inline const QString DETAILS = QStringLiteral("details");
    static inline const QString INFO = QStringLiteral("info");

    // The columns a price may be read from or written to (an invoice line names one).
    static const QStringList &priceColumns();

    static Product_i getInstance(qint64 id);
    static QString getName(qint64 id);
    static QString getUnit(qint64 id, const QString &def);
    static QString getSubUnit(qint64 id, const QString &def);
    static double getZarib(qint64 id);
    // A column that is not one of priceColumns() reads 0.
    static double getPrice(qint64 id, const QString &column);
    // A user change: stamped and sent. A column that is not one of priceColumns() writes nothing.
    static void updatePrice(qint64 id, const QString &column, double value);
    static double getTax(qint64 id);
    static bool isAdvanced(qint64 id);
    // Live rows only, as every check and list below.
    static bool isExist(qint64 id);
    static QList<qint64> products();
    static QString getVariables(qint64 id);
    static QString getInsertUserName(qint64 id);
    static QString getOnlineLink(qint64 id);
    // The link as the server gave it: not sent back.
    static void setOnlineLink(qint64 id, const QString &link);

    // Duplicate checks over live rows; the texts are compared exactly. An id of 0 excludes
    // nothing.
    static bool isProductExistByName(const QString &name, qint64 id);
    // Products and variants share one code space.
    static bool isProductExistByCode(const QString &code, qint64 id);
    static bool isProductExistByBarCode(const QString &barcode, qint64 productId, qint64 skuId);

    // A 13-digit barcode (first digit 1 … 9) that no live product or variant carries.
    static QString generateBarcodeNumber();
    // Draws a digit from `from` … `to` (both included); the default is the system's generator.
    static void setBarcodeDigitSource(std::function<int(int from, int to)> source);

    // Soft-deletes the product, an advanced one with all its variants, in one unit of work.
    static void remove(qint64 id);
    // Counts a view locally: no stamps, nothing sent.
    static void plusView(qint64 id);
    // The online feature list: a JSON array of one-member objects. Throws std::runtime_error
    // for a text that is not such an array.
    static KeyValues convertStringToKeyValue(const QString &text);
    // The product's view (the advanced one for a product with variants); onClose runs when it
    // has closed.
    static void view(qint64 id, std::function<void()> onClose = {});

    // The ids kept in a "#"-separated text column ("3#7#", "#1#3"): every piece that reads
    // as an integer above 0, in order, repeats kept.
    static QList<qint64> idList(const QString &text);
    // The two stored forms of such a list: tags with "#" after each id ("3#7#"), an advanced
    // product's attributes with "#" before each ("#1#3"); none gives "".
    static QString tagsText(const QList<qint64> &ids);
    static QString variablesText(const QList<qint64> &ids);

    // Figures from the live movement rows of the current fiscal year. Kind "sku" selects a
    // variant, anything else a product. Sub-unit rows count in main units (quantity ÷ zarib,
    // price × zarib) when the product has a zarib.
    static double getProductAvarageSellPrice(qint64 id, const QString &kind);
    static double getProductAvarageBuyPrice(qint64 id, const QString &kind);
    static ProductFigures getProductFigures(qint64 id, const QString &kind);
    // The same from the product's figures read already (InOut::getProductFigures of a product).
    static ProductFigures getProductFigures(qint64 id, const InOut::Figures &read);
    static Prices getMinMaxBuyPrice(qint64 productId);
    // Rows not marked finished that carry an expiry date; a Gregorian one is shown as Jalali.
    static QList<InOut_i> getProductExpierArray();
    // Input and output between two long dates (both 0: the whole year), optionally in some
    // stores; transfers and produced lines left out.
    static inventory_i getProductInputOutputByLongDate(qint64 productId, qint64 fromDate, qint64 toDate,
                                                       const QList<qint64> &storeIds);
    // "product<id>" of every live normal product, then "sku<id>" of every live variant.
    static QStringList product_and_sku();

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
