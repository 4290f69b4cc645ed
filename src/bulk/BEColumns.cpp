/*
 * Defines the bulk editor's columns and decides which cells of a row can be edited. The catalogue
 * is built through beColumnsMake, which turns a set of marks into the flags of a record, and is
 * then filtered by the kinds of row present. lockOf combines those flags with the row's own state
 * and with two key lists, reached through onAdvancedProduct and inheritedBySku. Keys tie the parts
 * together: one renamed in the catalogue but not in the lists loses its rule without an error.
 */
#include "bulk/BEColumns.h"

#include "bulk/BERow.h"
#include "core/Test.h"

bool BEColumn::isTextInput() const { return type == BEType::text || type == BEType::number || type == BEType::price; }

bool BEColumn::onAdvancedProduct() const { return BEColumns::advancedKeys().contains(key); }

bool BEColumn::inheritedBySku() const { return BEColumns::inheritedBySkuKeys().contains(key); }

namespace {

// Marks of the catalogue's table: P applies to products, V to variants, O online only, S needs
// a sub unit.
enum BEColumnsMark : unsigned { P = 1, V = 2, O = 4, S = 8 };

// Each mark is one bit, so marks are joined with | and tested with &. P | S is 1 + 8 = 9 and sets
// onProduct and needsSubUnit alone. The title and the group must be null-terminated, as fromUtf16
// gets no length.
BEColumn beColumnsMake(const char *key, const char16_t *title, BEType type, double width, unsigned marks,
                       const char16_t *group)
{
    BEColumn c;
    c.key = QString::fromLatin1(key);
    c.title = QString::fromUtf16(title);
    c.type = type;
    c.width = width;
    c.onProduct = marks & P;
    c.onSku = marks & V;
    c.onlineOnly = marks & O;
    c.needsSubUnit = marks & S;
    c.group = QString::fromUtf16(group);
    return c;
}

} // namespace

QList<BEColumn> BEColumns::all(bool hasProduct, bool hasSku)
{
    const char16_t *general = u"عمومی";
    const char16_t *prices = u"قیمت\u200cها";
    const char16_t *units = u"واحدها";
    const char16_t *stock = u"انبار";
    const char16_t *size = u"ابعاد و وزن";
    const char16_t *notes = u"توضیحات";
    const char16_t *online = u"فروشگاه آنلاین";
    const char16_t *other = u"سایر";
    // The order of the entries is the order of the result, as the filter below only skips. An
    // entry needs P or V: with neither, applies would be false on every row. O is only carried on
    // the record as onlineOnly; neither the filter nor lockOf tests it.
    const QList<BEColumn> catalogue = {
        beColumnsMake("name", u"نام", BEType::text, 170, P | V, general),
        beColumnsMake("product_code", u"کد کالا", BEType::text, 120, P, general),
        beColumnsMake("sku_code", u"کد SKU", BEType::text, 120, V, general),
        beColumnsMake("bar_code", u"بارکد", BEType::text, 150, P | V, general),
        beColumnsMake("main_group", u"گروه کالایی", BEType::group, 170, P, general),
        beColumnsMake("tags", u"برچسب\u200cها", BEType::tags, 170, P, general),
        beColumnsMake("attributes", u"ویژگی\u200cها", BEType::attributes, 175, V, general),
        beColumnsMake("buy_price", u"قیمت خرید", BEType::price, 125, P | V, prices),
        beColumnsMake("sell_price", u"قیمت فروش", BEType::price, 125, P | V, prices),
        beColumnsMake("sell_price2", u"قیمت فروش ۲", BEType::price, 125, P | V, prices),
        beColumnsMake("tax", u"مالیات ٪", BEType::number, 90, P, prices),
        beColumnsMake("unit", u"واحد", BEType::text, 95, P, units),
        beColumnsMake("unit_sub", u"واحد فرعی", BEType::text, 100, P | S, units),
        beColumnsMake("qty", u"تعداد در کارتن", BEType::number, 115, P, units),
        beColumnsMake("buy_price_sub", u"قیمت خرید واحد فرعی", BEType::price, 125, P | S, units),
        beColumnsMake("sell_price_sub", u"قیمت فروش واحد فرعی", BEType::price, 125, P | S, units),
        beColumnsMake("sell_price_sub2", u"قیمت فروش ۲ واحد فرعی", BEType::price, 125, P | S, units),
        beColumnsMake("min_inventory", u"حداقل موجودی", BEType::number, 110, P | V, stock),
        beColumnsMake("min_expire", u"هشدار انقضا (روز)", BEType::number, 110, P | V, stock),
        beColumnsMake("weight", u"وزن (گرم)", BEType::number, 95, P | V, size),
        beColumnsMake("width", u"عرض (mm)", BEType::number, 95, P | V, size),
        beColumnsMake("height", u"ارتفاع (mm)", BEType::number, 95, P | V, size),
        beColumnsMake("length", u"طول (mm)", BEType::number, 95, P | V, size),
        beColumnsMake("invoice_info", u"توضیح فاکتور", BEType::text, 190, P | V, notes),
        beColumnsMake("info", u"توضیحات", BEType::text, 190, P | V, notes),
        beColumnsMake("is_online", u"نمایش در فروشگاه اینترنتی", BEType::boolean, 90, P | V | O, online),
        beColumnsMake("online_off", u"تخفیف فروشگاه اینترنتی", BEType::price, 120, P | V | O, online),
        beColumnsMake("online_info", u"توضیح فروشگاه اینترنتی", BEType::text, 190, P | V | O, online),
        beColumnsMake("online_key_value", u"مشخصات فروشگاه اینترنتی", BEType::keyValue, 190, P | V | O, online),
        beColumnsMake("archive", u"بایگانی", BEType::boolean, 80, P | V, other),
    };
    QList<BEColumn> out;
    out.reserve(catalogue.size());
    // Only sku_code and attributes lack P, so they are what goes when hasSku is false. With both
    // arguments false a column needs both P and V to stay, as name does.
    for (const BEColumn &c : catalogue) {
        if (!hasSku && !c.onProduct)
            continue;
        if (!hasProduct && !c.onSku)
            continue;
        out.append(c);
    }
    return out;
}

const QStringList &BEColumns::defaultKeys()
{
    // Built on the first call and kept for the run, so the returned reference stays valid.
    static const QStringList keys = {QStringLiteral("name"), QStringLiteral("buy_price"), QStringLiteral("sell_price")};
    return keys;
}

// These are name and the keys of inheritedBySkuKeys, so an advanced product can still change what
// its variants take from it. A key added to that list must be added here too, or an advanced
// product's own row locks it.
const QStringList &BEColumns::advancedKeys()
{
    static const QStringList keys = {QStringLiteral("name"), QStringLiteral("main_group"), QStringLiteral("tags"),
                                     QStringLiteral("unit"), QStringLiteral("tax")};
    return keys;
}

// The name is not among them: the catalogue marks it P | V, so a variant has its own.
const QStringList &BEColumns::inheritedBySkuKeys()
{
    static const QStringList keys = {QStringLiteral("main_group"), QStringLiteral("tags"), QStringLiteral("unit"),
                                     QStringLiteral("tax")};
    return keys;
}

bool BEColumns::applies(const BEColumn &column, const BERow &row)
{
    return row.isSku ? column.onSku : column.onProduct;
}

// Each rule returns at once, so their order decides which reason is given. On an advanced product
// without a sub unit, unit_sub gives advancedProduct, not noSubUnit, while tax passes every rule
// and gives none.
BELock BEColumns::lockOf(const BEColumn &column, const BERow &row)
{
    if (!applies(column, row))
        return BELock::notApplicable;
    if (row.isHeader)
        return BELock::header;
    if (row.isSku && column.inheritedBySku())
        return BELock::inheritedBySku;
    if (!row.isSku && row.isAdvanced && !column.onAdvancedProduct())
        return BELock::advancedProduct;
    // A factor that is absent or no number reads as 0 too.
    if (column.needsSubUnit && Test::tDouble(row.data.text(QStringLiteral("zarib"))) == 0)
        return BELock::noSubUnit;
    return BELock::none;
}
