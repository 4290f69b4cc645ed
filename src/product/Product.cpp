/*
 * Reads, checks and changes product rows through static calls that take a product_id, so no row is
 * held between calls. getInstance loads a whole row into a Product_i, while the small getters
 * fetch one column. The duplicate checks and the barcode generator share one query helper, run
 * over the product table and, for codes and barcodes, over the sku table as well. Removal and the
 * choice of view both depend on isAdvanced, which tells whether variants have to be considered.
 * The barcode digit source is the one piece of state set from outside, and it affects only
 * barcodes generated after it is set.
 */
#include "product/Product.h"

#include "db/RecordKind.h"
#include "db/RecordRow.h"
#include "product/SKU.h"
#include "records/PriceColumn.h"

#include "core/Hook.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/JsonDetails.h"
#include "db/StoredRow.h"
#include "db/TableTail.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace {

// Built on first use and returned by reference, so that drawDigit reads the same object that
// setBarcodeDigitSource assigns to.
Hook<int(int, int)> &barcodeDigitSource()
{
    static Hook<int(int, int)> source;
    return source;
}

int drawDigit(int from, int to)
{
    // A digit from a source that was set is used unchecked, so the source must keep to the range:
    // a 10 would add two characters and make the barcode longer than 13.
    if (barcodeDigitSource())
        return barcodeDigitSource()(from, to);
    // bounded() leaves out its upper end, hence the + 1: for 0 to 9 it is called with 0 and 10.
    return QRandomGenerator::global()->bounded(from, to + 1);
}

// True when a live row of `table` has `column` = value and an id column other than `exceptId`
// (0 excludes nothing).
bool liveRowExists(const QString &table, const QString &column, const QString &value, const QString &idColumn,
                   qint64 exceptId)
{
    // SQL cannot bind table and column names, so they are joined into the text and must be fixed
    // constants; the searched value is bound, so a quote in it stays plain text. IS NOT, unlike
    // <>, is also true for a NULL id, so such a row still counts as a duplicate.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + column
                         + QStringLiteral(" = ? AND remove = 0 AND ") + idColumn + QStringLiteral(" IS NOT ? LIMIT 1"));
    st.bind(1, value);
    st.bind(2, exceptId);
    return st.step();
}

} // namespace

QList<Colume> Product::first_columes() const
{
    // `id` is the table's own row key, while product_id is what the other methods look a product
    // up by. Prices and measures are text columns, which lets getInstance pass their stored digits
    // to LONG_AMOUNTS before turning them into doubles.
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_CODE, TEXT_DEFAULT},
        {IS_ADVANCED_PRODUCT, INTEGER_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {TYPE, INTEGER_DEFAULT},
        {FORMULA, TEXT_DEFAULT},
        {MAIN_GROUP, TEXT_DEFAULT},
        {SUB_GROUP, TEXT_DEFAULT},
        {TAGS, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {UNIT_SUB, TEXT_DEFAULT},
        {BUY_PRICE, TEXT_DEFAULT},
        {SELL_PRICE, TEXT_DEFAULT},
        {SELL_PRICE2, TEXT_DEFAULT},
        {BUY_PRICE_SUB, TEXT_DEFAULT},
        {SELL_PRICE_SUB, TEXT_DEFAULT},
        {SELL_PRICE_SUB2, TEXT_DEFAULT},
        {ZARIB, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {VARIABLES, TEXT_DEFAULT},
        {BAR_CODE, TEXT_DEFAULT},
        {MIN_EXPIRE, TEXT_DEFAULT},
        {MIN_INVENTORY, TEXT_DEFAULT},
        {TAX, TEXT_DEFAULT},
        {WEIGHT, TEXT_DEFAULT},
        {HEIGHT, TEXT_DEFAULT},
        {WIDTH, TEXT_DEFAULT},
        {LENGTH, TEXT_DEFAULT},
        {ARCHIVE, INTEGER_DEFAULT},
        {ONLINE_OFF, TEXT_DEFAULT},
        {IS_ONLINE, INTEGER},
        {ONLINE_INFO, TEXT_DEFAULT},
        {ONLINE_KEY_VALUE, TEXT_DEFAULT},
        {VIEW, INTEGER_DEFAULT},
        {LINK, TEXT_DEFAULT},
        {DETAILS, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// getPrice and updatePrice pass this list on with the column name their caller gives, so a new
// price column must be added here before either of them can use it.
const QStringList &Product::priceColumns()
{
    static const QStringList columns{BUY_PRICE,     SELL_PRICE,     SELL_PRICE2,
                                     BUY_PRICE_SUB, SELL_PRICE_SUB, SELL_PRICE_SUB2};
    return columns;
}

// Reads both stored forms. "3#7#" splits into "3", "7" and an empty last piece, "#1#3" into an
// empty first piece, "1" and "3"; the test for ids above 0 drops the empty ones.
QList<qint64> Product::idList(const QString &text)
{
    QList<qint64> ids;
    for (const QString &piece : text.split(QLatin1Char('#'))) {
        const qint64 id = Test::tInt(piece);
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

QString Product::tagsText(const QList<qint64> &ids)
{
    QString t;
    for (qint64 id : ids)
        t += QString::number(id) + u'#';
    return t;
}

QString Product::variablesText(const QList<qint64> &ids)
{
    QString t;
    for (qint64 id : ids)
        t += u'#' + QString::number(id);
    return t;
}

// An id without a row gives a default Product_i, so an ID of 0 in the result means nothing was
// found.
Product_i Product::getInstance(qint64 id)
{
    Product_i p;
    const auto row = StoredRow::read(TABLE, id);
    if (!row)
        return p;
    // Each amount as a double, and in its stored text too where a double cannot hold it whole.
    const auto num = [&](const QString &c) {
        // The text goes to LONG_AMOUNTS under its column name first, because the double returned
        // below may have lost digits.
        const QString t = row->text(c);
        p.LONG_AMOUNTS.read(c, t);
        return Test::tDouble(t);
    };
    p.ID = Test::tInt(row->text(ID));
    p.PRODUCT_CODE = row->text(PRODUCT_CODE);
    p.BAR_CODE = row->text(BAR_CODE);
    p.NAME = row->text(NAME);
    p.TYPE = Test::tInt(row->text(TYPE));
    p.IS_ADVANCED_PRODUCT = row->isInteger(IS_ADVANCED_PRODUCT, 1);
    p.MAIN_GROUP = Test::tInt(row->text(MAIN_GROUP));
    p.SUB_GROUP = Test::tInt(row->text(SUB_GROUP));
    p.TAGS = idList(row->text(TAGS));
    // Kept as the stored text, unlike TAGS above; a caller that needs the ids runs it through
    // idList.
    p.VARIABLES = row->text(VARIABLES);
    p.UNIT = row->text(UNIT);
    p.UNIT_SUB = row->text(UNIT_SUB);
    p.BUY_PRICE = num(BUY_PRICE);
    p.ZARIB = num(ZARIB);
    p.TAX = num(TAX);
    p.SELL_PRICE = num(SELL_PRICE);
    p.SELL_PRICE2 = num(SELL_PRICE2);
    p.BUY_PRICE_SUB = num(BUY_PRICE_SUB);
    p.SELL_PRICE_SUB = num(SELL_PRICE_SUB);
    p.SELL_PRICE_SUB2 = num(SELL_PRICE_SUB2);
    p.MIN_EXPIRE = num(MIN_EXPIRE);
    p.MIN_INVENTORY = num(MIN_INVENTORY);
    p.INVOICE_INFO = row->text(INVOICE_INFO);
    p.IS_ONLINE = Test::tInt(row->text(IS_ONLINE));
    p.ARCHIVE = Test::tInt(row->text(ARCHIVE));
    // The carton quantity has no column of its own: it is the "qty" member of the JSON in details,
    // with 0 as the default.
    p.CARTON_QTY = JsonDetails::extract<double>(JsonDetails::read(row->text(DETAILS)), QStringLiteral("qty"), 0.0);
    p.ONLINE_OFF = num(ONLINE_OFF);
    p.WEIGHT = num(WEIGHT);
    p.WIDTH = num(WIDTH);
    p.HEIGHT = num(HEIGHT);
    p.LENGTH = num(LENGTH);
    p.ONLINE_INFO = row->text(ONLINE_INFO);
    p.ONLINE_KEY_VALUE = row->text(ONLINE_KEY_VALUE);
    p.LINK = row->text(LINK);
    p.INFO = row->text(INFO);
    p.UPDATE_TIME_MILLI = Test::tInt(row->text(QStringLiteral("update_time_milli")));
    p.INSERT_BY_USER = row->text(QStringLiteral("insert_by_user"));
    p.REMOVE = Test::tInt(row->text(QStringLiteral("remove")));
    return p;
}

QString Product::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

QString Product::getUnit(qint64 id, const QString &def) { return RecordRow::textOr(TABLE, UNIT, id, def); }

QString Product::getSubUnit(qint64 id, const QString &def) { return RecordRow::textOr(TABLE, UNIT_SUB, id, def); }

double Product::getZarib(qint64 id) { return Tables::getDoubleValue(TABLE, ZARIB, id); }

double Product::getPrice(qint64 id, const QString &column)
{
    return PriceColumn::read(TABLE, priceColumns(), id, column);
}

void Product::updatePrice(qint64 id, const QString &column, double value)
{
    PriceColumn::write(TABLE, priceColumns(), id, column, value);
}

double Product::getTax(qint64 id) { return Tables::getDoubleValue(TABLE, TAX, id); }

bool Product::isAdvanced(qint64 id) { return Tables::getIntValue(TABLE, IS_ADVANCED_PRODUCT, id) == 1; }

bool Product::isExist(qint64 id)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT 1 FROM product WHERE product_id = ? AND remove = 0 LIMIT 1"));
    st.bind(1, id);
    return st.step();
}

QList<qint64> Product::products()
{
    QList<qint64> ids;
    // Sorted by the table's row key, not by product_id, so the ids themselves need not come out
    // ascending.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY id"));
    while (st.step())
        ids.append(Test::tInt(st.text(0)));
    return ids;
}

QString Product::getVariables(qint64 id) { return Tables::getStringValue(TABLE, VARIABLES, id); }

QString Product::getInsertUserName(qint64 id)
{
    return Tables::getStringValue(TABLE, QStringLiteral("insert_by_user"), id);
}

QString Product::getOnlineLink(qint64 id) { return Tables::getStringValue(TABLE, LINK, id); }

void Product::setOnlineLink(qint64 id, const QString &link)
{
    DB::update(TABLE, {KeyValue(LINK, link)}, {KeyValue(ID, id)}, false);
}

// When an existing product is edited, its own id is passed so that its unchanged name is not
// reported as a duplicate.
bool Product::isProductExistByName(const QString &name, qint64 id) { return liveRowExists(TABLE, NAME, name, ID, id); }

bool Product::isProductExistByCode(const QString &code, qint64 id)
{
    return liveRowExists(TABLE, PRODUCT_CODE, code, ID, id)
           || liveRowExists(SKU::TABLE, SKU::SKU_CODE, code, SKU::ID, id);
}

// Each table leaves out its own id, since a product and a variant may have the same number. For a
// new record both ids are 0 and every live row is compared.
bool Product::isProductExistByBarCode(const QString &barcode, qint64 productId, qint64 skuId)
{
    return liveRowExists(TABLE, BAR_CODE, barcode, ID, productId)
           || liveRowExists(SKU::TABLE, SKU::BAR_CODE, barcode, SKU::ID, skuId);
}

// One digit from 1 to 9 and twelve from 0 to 9 make 13, and the first cannot be a leading zero. A
// code already in use is thrown away whole and drawn again without a limit on tries, so a source
// that keeps repeating a used code would never let this return.
QString Product::generateBarcodeNumber()
{
    for (;;) {
        QString code = QString::number(drawDigit(1, 9));
        for (int i = 0; i < 12; ++i)
            code += QString::number(drawDigit(0, 9));
        if (!liveRowExists(TABLE, BAR_CODE, code, ID, 0) && !liveRowExists(SKU::TABLE, SKU::BAR_CODE, code, SKU::ID, 0))
            return code;
    }
}

void Product::setBarcodeDigitSource(std::function<int(int, int)> source) { barcodeDigitSource() = std::move(source); }

void Product::remove(qint64 id)
{
    // Variants and product go together: a failure leaves neither half removed.
    Transaction unit;
    // The flag is read before anything is deleted, and the variants go first, found by the product
    // id they carry.
    if (isAdvanced(id))
        DB::softDelete(SKU::TABLE, {KeyValue(SKU::PRODUCT_ID, id)}, true);
    DB::softDelete(TABLE, {KeyValue(ID, id)}, true);
    unit.commit();
}

void Product::plusView(qint64 id)
{
    // COALESCE is needed because NULL + 1 is NULL in SQL, so an empty counter would never start;
    // with it NULL becomes 1 and 4 becomes 5. The direct UPDATE sets no other column.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("UPDATE product SET view = COALESCE(view, 0) + 1 WHERE product_id = ?"));
    st.bind(1, id);
    st.exec();
}

// Empty text and "[]" both give an empty list, but any other text has to parse as an array. One
// bad item throws and discards the pairs read so far, so a caller never gets a partial list.
KeyValues Product::convertStringToKeyValue(const QString &text)
{
    KeyValues pairs;
    if (text.isEmpty())
        return pairs;
    // Our own parser keeps member order, so "first member" means the stored one.
    JsonValue doc;
    if (!parseJson(text, doc) || doc.kind() != JsonValue::Array)
        throw std::runtime_error("the feature list is not a JSON array");
    for (const JsonValue &item : doc.items()) {
        // An object without members must be refused here, since first() below needs at least one.
        // When there are several, only the first is taken.
        if (item.kind() != JsonValue::Object || item.members().isEmpty())
            throw std::runtime_error("a feature is not a one-member object");
        const auto &[name, value] = item.members().first();
        // The JSON type is carried into the pair, so [{"a":"3"},{"b":3}] gives a text for a and a
        // number for b, and the two can be told apart when the list is stored again.
        switch (value.kind()) {
        case JsonValue::String:
            pairs.append(KeyValue(name, value.toString()));
            break;
        case JsonValue::Int:
            pairs.append(KeyValue(name, value.toInt()));
            break;
        case JsonValue::Double:
            pairs.append(KeyValue(name, value.toDouble()));
            break;
        case JsonValue::Bool:
            pairs.append(KeyValue(name, QVariant(value.toBool())));
            break;
        default:
            // Reached by null, a nested array or a nested object.
            throw std::runtime_error("a feature has no text or number value");
        }
    }
    return pairs;
}

// The product id travels to the screen under the product_id key, whichever of the two screens is
// opened.
void Product::view(qint64 id, std::function<void()> onClose)
{
    ScreenHooks::open(isAdvanced(id) ? QStringLiteral("ActivityViewProduct_advanced")
                                     : QStringLiteral("ActivityViewProduct_normal"),
                      {{ID, id}}, std::move(onClose));
}

// `view` is among the kept columns because plusView counts on this device only, so the count held
// here is the one to preserve.
RecordKind Product::kind()
{
    RecordKind k = RecordKind::synced(1);
    k.picture = MyIcons::Kind::Cart;
    k.pictureOpensFullScreen = true;
    // How often it was opened here, and its picture's local link.
    k.syncKeeps = {QStringLiteral("view"), QStringLiteral("_link")};
    return k;
}
