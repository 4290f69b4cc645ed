/*
 * Describes the sku table and reads, checks and changes its rows, each holding one variant of a
 * product. The methods are static and keep no record between calls, so each one goes to the
 * database by sku_id, product, name or code. Removal is soft: the list and duplicate queries
 * filter on remove = 0, while lookups by id can still answer for a removed variant. Attribute
 * values are kept as JSON pairs in one column, which getAttributeChips() turns into names and
 * colours and fixMinifyError() brings to the short key form.
 */
#include "product/SKU.h"

#include "product/AttributeStruct.h"
#include "product/Product.h"
#include "product/SKU_Value.h"
#include "records/PriceColumn.h"

#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/StoredRow.h"
#include "db/JsonDetails.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"

// The primary key id is the local row number, while sku_id is a plain integer that the other
// tables refer to. remove, update_time_milli and insert_by_user are read by methods below but are
// not listed here, so they have to come from the appended tail.
QList<Colume> SKU::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {TYPE, INTEGER_DEFAULT},
        {FORMULA, TEXT_DEFAULT},
        {SKU_CODE, TEXT_DEFAULT},
        {ATTRIBUTES, TEXT_DEFAULT},
        {BUY_PRICE, TEXT_DEFAULT},
        {SELL_PRICE, TEXT_DEFAULT},
        {SELL_PRICE2, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {BAR_CODE, TEXT_DEFAULT},
        {MIN_EXPIRE, TEXT_DEFAULT},
        {MIN_INVENTORY, TEXT_DEFAULT},
        {WEIGHT, TEXT_DEFAULT},
        {HEIGHT, TEXT_DEFAULT},
        {WIDTH, TEXT_DEFAULT},
        {LENGTH, TEXT_DEFAULT},
        {IS_ONLINE, TEXT_DEFAULT},
        {ONLINE_OFF, TEXT_DEFAULT},
        {ONLINE_INFO, TEXT_DEFAULT},
        {ONLINE_KEY_VALUE, TEXT_DEFAULT},
        {ARCHIVE, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// Built on the first call and kept until exit, so the returned reference stays valid. getPrice()
// and updatePrice() both pass this list, so a new price column has to be added here before either
// accepts it.
const QStringList &SKU::priceColumns()
{
    static const QStringList columns{BUY_PRICE, SELL_PRICE, SELL_PRICE2};
    return columns;
}

// A missing row leaves ID at 0, which is how a caller can tell it from a stored one. Amounts must
// go through num with their own column name: it also fills LONG_AMOUNTS, and SkuForm::open() asks
// for the long text by that same name. An amount read only as a double would lose digits when the
// form shows it.
SKU_i SKU::getInstance(qint64 id)
{
    SKU_i s;
    const auto row = StoredRow::read(TABLE, id);
    if (!row)
        return s;
    // Each amount as a double, and in its stored text too where a double cannot hold it whole.
    const auto num = [&](const QString &c) {
        const QString t = row->text(c);
        s.LONG_AMOUNTS.read(c, t);
        return Test::tDouble(t);
    };
    s.ID = Test::tInt(row->text(ID));
    s.PRODUCT_ID = Test::tInt(row->text(PRODUCT_ID));
    s.NAME = row->text(NAME);
    s.SKU_CODE = row->text(SKU_CODE);
    s.ATTRIBUTES = row->text(ATTRIBUTES);
    s.BUY_PRICE = num(BUY_PRICE);
    s.SELL_PRICE = num(SELL_PRICE);
    s.SELL_PRICE2 = num(SELL_PRICE2);
    s.INVOICE_INFO = row->text(INVOICE_INFO);
    s.BAR_CODE = row->text(BAR_CODE);
    s.ONLINE_INFO = row->text(ONLINE_INFO);
    s.ONLINE_KEY_VALUE = row->text(ONLINE_KEY_VALUE);
    s.MIN_INVENTORY = num(MIN_INVENTORY);
    s.MIN_EXPIRE = num(MIN_EXPIRE);
    s.TYPE = Test::tInt(row->text(TYPE));
    s.IS_ONLINE = Test::tInt(row->text(IS_ONLINE));
    s.ONLINE_OFF = num(ONLINE_OFF);
    s.WEIGHT = num(WEIGHT);
    s.WIDTH = num(WIDTH);
    s.HEIGHT = num(HEIGHT);
    s.LENGTH = num(LENGTH);
    s.INFO = row->text(INFO);
    s.UPDATE_TIME_MILLI = Test::tInt(row->text(QStringLiteral("update_time_milli")));
    s.REMOVE = Test::tInt(row->text(QStringLiteral("remove")));
    return s;
}

QString SKU::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

qint64 SKU::getProuctId(qint64 id) { return Tables::getIntValue(TABLE, PRODUCT_ID, id); }

double SKU::getPrice(qint64 id, const QString &column) { return PriceColumn::read(TABLE, priceColumns(), id, column); }

void SKU::updatePrice(qint64 id, const QString &column, double value)
{
    PriceColumn::write(TABLE, priceColumns(), id, column, value);
}

bool SKU::isExist(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM sku WHERE sku_id = ? AND remove = 0 LIMIT 1"));
    st.bind(1, id);
    return st.step();
}

// The records are partial: only ID, NAME and PRODUCT_ID are set, and prices and other fields keep
// their defaults, so they must not be written back as whole rows. The order follows the local id,
// not sku_id.
QList<SKU_i> SKU::liveVariants(qint64 productId, bool newestFirst)
{
    SqlStatement st = DB::db().prepare(
        newestFirst
            ? QStringLiteral("SELECT sku_id, name FROM sku WHERE remove = 0 AND product_id = ? ORDER BY id DESC")
            : QStringLiteral("SELECT sku_id, name FROM sku WHERE remove = 0 AND product_id = ? ORDER BY id"));
    st.bind(1, productId);
    QList<SKU_i> out;
    while (st.step()) {
        SKU_i s;
        s.ID = st.int64(0);
        s.NAME = st.text(1);
        s.PRODUCT_ID = productId;
        out.append(s);
    }
    return out;
}

// IS NOT compares null as a value, so a live row whose sku_id is null still counts as another
// variant; with <> it would drop out. The search covers the variants of every product, unlike the
// name check below, which stays within one product.
bool SKU::isSKUExistByCode(const QString &code, qint64 skuId)
{
    if (skuId < 0)
        return false;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT 1 FROM sku WHERE sku_code = ? AND remove = 0 AND sku_id IS NOT ? LIMIT 1"));
    st.bind(1, code);
    st.bind(2, skuId);
    return st.step();
}

bool SKU::isSkuExistByName(const QString &name, qint64 productId, qint64 skuId)
{
    if (skuId < 0)
        return false;
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT 1 FROM sku WHERE name = ? AND product_id = ? AND sku_id IS NOT ? AND remove = 0 LIMIT 1"));
    st.bind(1, name);
    st.bind(2, productId);
    st.bind(3, skuId);
    return st.step();
}

// Marks the row instead of deleting it, so documents that refer to this sku_id can still look up
// its name. The last argument makes it a user change.
void SKU::remove(qint64 id) { DB::softDelete(TABLE, {KeyValue(ID, id)}, true); }

void SKU::view(qint64 id, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityViewSKU"), {{ID, id}}, std::move(onClose));
}

QString SKU::getInsertUserName(qint64 id)
{
    return Tables::getStringValue(TABLE, QStringLiteral("insert_by_user"), id);
}

// Joins three sources: the variant's pairs, its product's '#'-separated attribute ids, and the
// value rows. With variables "1#5" and pairs (1,12) and (7,40), value 12 gives a chip and 40 gives
// none, because 7 is not among the product's attributes. Text that does not parse as a JSON array
// gives an empty list.
QList<AttributeChip> SKU::getAttributeChips(qint64 id)
{
    QList<AttributeChip> chips;
    const QString text = Tables::getStringValue(TABLE, ATTRIBUTES, id);
    const QStringList variables = Product::getVariables(getProuctId(id)).split(QLatin1Char('#'));
    JsonValue doc;
    if (!parseJson(AttributeStruct::repairKeys(text), doc) || doc.kind() != JsonValue::Array)
        return chips;
    for (const JsonValue &item : doc.items()) {
        // Every writer stores objects; anything else names no value.
        if (item.kind() != JsonValue::Object)
            continue;
        qint64 attribute = 0;
        qint64 value = 0;
        for (const auto &[key, v] : item.members()) {
            // A string is taken without its quotes and anything else as its JSON text, so 12 and
            // "12" both read as 12.
            const QString t = v.kind() == JsonValue::String ? v.toString() : v.encode();
            if (key == QLatin1String("a"))
                attribute = Test::tInt(t);
            else if (key == QLatin1String("b"))
                value = Test::tInt(t);
        }
        // Value 0 means that nothing was chosen for the attribute; SkuForm starts its entries with
        // it.
        if (value == 0)
            continue;
        for (const QString &piece : variables) {
            if (Test::tInt(piece) != attribute)
                continue;
            AttributeChip chip{SKU_Value::getName(value), std::nullopt};
            // Attribute 1 is the colour attribute that SKU_Attribute::createDefColorAttr()
            // inserts, so only its values have a colour code to read.
            if (attribute == 1)
                chip.color = MyColors::colorFromHex(SKU_Value::getColor(value));
            chips.append(chip);
        }
    }
    return chips;
}

// Collects the affected rows first and rewrites them afterwards. For example
// {"attribute_id":1,"value_id":12} becomes {"a":1,"b":12}, the keys getAttributeChips() looks for.
void SKU::fixMinifyError()
{
    QList<QPair<qint64, QString>> stale;
    {
        // The inner block ends the SELECT before the updates begin, so no statement is still
        // reading sku while its rows change.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT sku_id, attributes FROM sku WHERE remove = 0"));
        while (st.step()) {
            const QString attributes = st.text(1);
            if (attributes.contains(QStringLiteral("attribute_id")) || attributes.contains(QStringLiteral("value_id")))
                stale.append({Test::tInt(st.text(0)), attributes});
        }
    }
    if (stale.isEmpty())
        return;
    // Opened only when there is something to rewrite, so a start with no old keys writes nothing.
    // The rewrites are stored together at commit.
    Transaction unit;
    for (const auto &[skuId, attributes] : stale) {
        QString fixed = attributes;
        fixed.replace(QStringLiteral("\"attribute_id\""), QStringLiteral("\"a\""))
            .replace(QStringLiteral("\"value_id\""), QStringLiteral("\"b\""));
        DB::update(TABLE, {KeyValue(ATTRIBUTES, fixed)}, {KeyValue(ID, skuId)}, true);
    }
    unit.commit();
}

RecordKind SKU::kind()
{
    RecordKind k = RecordKind::synced(4);
    k.pictureOpensFullScreen = true;
    return k;
}
