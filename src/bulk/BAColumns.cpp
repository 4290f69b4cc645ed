/*
 * Holds the catalogue of columns for the product entry grid and answers questions about it by key,
 * group and preset. baBuildAll lists the columns in a fixed order, leaving out those that need
 * several stores unless g_baMultiStore is set; g_baColumns takes that function and serves all()
 * and byKey(). setMultiStore changes the flag alone, so resetCaches() is needed as well for the
 * cached list to follow it. The name column stands apart: byKey() answers it, but all() does not
 * contain it. toGrid() turns a column into the form the shared grid works with.
 */
#include "bulk/BAColumns.h"

#include "bulk/BEColumns.h"
#include "bulk/BulkColumnCache.h"
#include "core/MyIcons.h"

#include <QHash>

namespace {

// Shared by the whole program. It is read when the list is built and again at each presets() call.
bool g_baMultiStore = false;

// p and s say whether the column applies to product rows and to variant rows: "tags" has true,
// false and so belongs to products only. The key goes through fromLatin1, so it must be plain
// Latin text. maxLen stays 0 for columns that give no length.
BAColumn baColumn(const char *key, const QString &title, BAType type, double width, bool p, bool s,
                  const QString &group, int maxLen = 0, bool multiStore = false)
{
    BAColumn c;
    c.key = QString::fromLatin1(key);
    c.title = title;
    c.type = type;
    c.width = width;
    c.onProduct = p;
    c.onSku = s;
    c.groupTitle = group;
    c.maxLen = maxLen;
    c.needsMultiStore = multiStore;
    return c;
}

QList<BAColumn> baBuildAll()
{
    const QString general = QStringLiteral("عمومی");
    const QString prices = QStringLiteral("قیمت‌ها");
    const QString stock = QStringLiteral("انبار و موجودی");
    const QString units = QStringLiteral("واحدها");
    const QString size = QStringLiteral("ابعاد و وزن");
    const QString notes = QStringLiteral("توضیحات");
    const QString online = QStringLiteral("فروشگاه آنلاین");
    using T = BAType;
    // The order here is the order of all(), of the group titles and of the preset with every
    // column, so moving a line changes all three. The keys are also used as text in the presets
    // and in advancedKeys(), and must be changed there too.
    const QList<BAColumn> every = {
        baColumn("product_code", QStringLiteral("کد کالا"), T::text, 120, true, false, general, 50),
        baColumn("sku_code", QStringLiteral("کد تنوع"), T::text, 120, false, true, general, 50),
        baColumn("bar_code", QStringLiteral("بارکد"), T::text, 150, true, true, general, 50),
        baColumn("attributes", QStringLiteral("ویژگی‌ها"), T::attributes, 175, false, true, general),
        baColumn("main_group", QStringLiteral("گروه کالایی"), T::group, 170, true, false, general),
        baColumn("tags", QStringLiteral("برچسب‌ها"), T::tags, 160, true, false, general),
        baColumn("buy_price", QStringLiteral("قیمت خرید"), T::price, 125, true, true, prices),
        baColumn("sell_price", QStringLiteral("قیمت فروش"), T::price, 125, true, true, prices),
        baColumn("sell_price2", QStringLiteral("قیمت فروش ۲"), T::price, 125, true, true, prices),
        baColumn("tax", QStringLiteral("مالیات ٪"), T::number, 90, true, false, prices),
        baColumn("__inventory", QStringLiteral("موجودی اولیه"), T::number, 110, true, true, stock),
        baColumn("__expire", QStringLiteral("تاریخ انقضا"), T::date, 130, true, true, stock),
        baColumn("__store", QStringLiteral("انبار"), T::store, 120, true, true, stock, 0, true),
        baColumn("__inventory_sub", QStringLiteral("موجودی اولیه (فرعی)"), T::number, 120, true, false, stock),
        baColumn("min_inventory", QStringLiteral("حداقل موجودی"), T::number, 110, true, true, stock),
        baColumn("min_expire", QStringLiteral("هشدار انقضا (روز)"), T::number, 115, true, true, stock),
        baColumn("unit", QStringLiteral("واحد"), T::text, 105, true, false, units, 30),
        baColumn("unit_sub", QStringLiteral("واحد فرعی"), T::text, 110, true, false, units, 30),
        baColumn("zarib", QStringLiteral("ضریب واحد فرعی"), T::number, 110, true, false, units),
        baColumn("qty", QStringLiteral("تعداد در کارتن"), T::number, 115, true, false, units),
        baColumn("buy_price_sub", QStringLiteral("قیمت خرید واحد فرعی"), T::price, 130, true, false, units),
        baColumn("sell_price_sub", QStringLiteral("قیمت فروش واحد فرعی"), T::price, 130, true, false, units),
        baColumn("sell_price_sub2", QStringLiteral("قیمت فروش ۲ واحد فرعی"), T::price, 135, true, false, units),
        baColumn("weight", QStringLiteral("وزن (گرم)"), T::number, 95, true, true, size),
        baColumn("width", QStringLiteral("عرض (mm)"), T::number, 95, true, true, size),
        baColumn("height", QStringLiteral("ارتفاع (mm)"), T::number, 95, true, true, size),
        baColumn("length", QStringLiteral("طول (mm)"), T::number, 95, true, true, size),
        baColumn("invoice_info", QStringLiteral("توضیح فاکتور"), T::multiline, 180, true, true, notes, 500),
        baColumn("info", QStringLiteral("توضیحات"), T::multiline, 180, true, true, notes, 2000),
        baColumn("is_online", QStringLiteral("نمایش در فروشگاه اینترنتی"), T::boolean, 95, true, true, online),
        baColumn("online_off", QStringLiteral("تخفیف فروشگاه اینترنتی"), T::price, 120, true, true, online),
        baColumn("online_info", QStringLiteral("توضیح فروشگاه اینترنتی"), T::multiline, 180, true, true, online, 5000),
        baColumn("online_key_value", QStringLiteral("مشخصات فروشگاه اینترنتی"), T::keyValue, 180, true, true, online),
    };
    QList<BAColumn> out;
    // Only "__store" is marked as needing several stores, so with the flag off it is the one
    // column left out.
    for (const BAColumn &c : every)
        if (!c.needsMultiStore || g_baMultiStore)
            out.append(c);
    return out;
}

// Takes the function and not a finished list, because the result depends on a flag that can change
// while the program runs.
BulkColumnCache<BAColumn> g_baColumns(baBuildAll);

} // namespace

// Multiline is not counted here but is in isTextValue(): "info" gives false here and true there,
// while "tags" gives false in both.
bool BAColumn::isTextInput() const { return type == BAType::text || type == BAType::number || type == BAType::price; }

bool BAColumn::isTextValue() const { return isTextInput() || type == BAType::multiline; }

// Decided by key and not by a field of the column, so the name column counts too although all()
// does not list it.
bool BAColumn::onAdvancedProduct() const { return BAColumns::advancedKeys().contains(key); }

bool BAColumn::inheritedBySku() const { return BAColumns::inheritedBySkuKeys().contains(key); }

// Passes on key, title, width, group and length limit. onProduct and onSku are not carried over,
// so a caller that needs them must keep the BAColumn. The width loses any fraction.
GridColumn BAColumn::toGrid() const
{
    GridKind kind = GridKind::Picker;
    switch (type) {
    case BAType::text:
        kind = GridKind::Text;
        break;
    case BAType::multiline:
        kind = GridKind::Multiline;
        break;
    case BAType::number:
        kind = GridKind::Number;
        break;
    case BAType::price:
        kind = GridKind::Price;
        break;
    case BAType::boolean:
        kind = GridKind::Boolean;
        break;
    // Attributes, group, tags, date, store and keyValue have no kind of their own and are all
    // pickers; the icon set below tells them apart. A new BAType without a case here becomes a
    // picker as well.
    default:
        kind = GridKind::Picker;
        break;
    }
    GridColumn c = GridColumn::of(key, title, kind, int(width));
    c.group = groupTitle;
    c.maxLen = maxLen;
    // The chosen kinds carry a small sign of their type beside the summary.
    switch (type) {
    case BAType::keyValue:
        c.pickerIcon = int(MyIcons::Kind::ListLines);
        break;
    case BAType::group:
        c.pickerIcon = int(MyIcons::Kind::GridView);
        break;
    case BAType::attributes:
        c.pickerIcon = int(MyIcons::Kind::Palette);
        break;
    case BAType::tags:
        c.pickerIcon = int(MyIcons::Kind::Tag);
        break;
    case BAType::store:
        c.pickerIcon = int(MyIcons::Kind::Store);
        break;
    case BAType::date:
        c.pickerIcon = int(MyIcons::Kind::Calendar);
        break;
    case BAType::number:
    case BAType::price:
        c.pickerIcon = int(MyIcons::Kind::Calculator); // every number cell offers the number pad
        break;
    // Text, multiline and boolean columns keep the icon value that GridColumn::of gave them.
    default:
        break;
    }
    return c;
}

// Built anew at each call and kept out of baBuildAll, so code that goes through all() has to add
// this column itself.
BAColumn BAColumns::name()
{
    return baColumn("name", QStringLiteral("نام کالا"), BAType::text, 190, true, true, QStringLiteral("عمومی"), 200);
}

// The reference leads into the cache, so it should not be held across resetCaches().
const QList<BAColumn> &BAColumns::all() { return g_baColumns.all(); }

std::optional<BAColumn> BAColumns::byKey(const QString &key)
{
    // Tested first because the cached list has no "name" entry.
    if (key == QLatin1String("name"))
        return name();
    return g_baColumns.byKey(key);
}

// Also serves as the first preset, so a change here changes that preset too.
QStringList BAColumns::defaultKeys()
{
    return {QStringLiteral("bar_code"), QStringLiteral("buy_price"), QStringLiteral("sell_price"),
            QStringLiteral("__inventory")};
}

// Each preset is a title with its column keys in order. The flag is read directly here, while the
// last preset goes through the cached list, so the two agree on "__store" only if the cache was
// reset after the flag changed.
QList<std::pair<QString, QStringList>> BAColumns::presets()
{
    QStringList stocktaking = {QStringLiteral("bar_code"), QStringLiteral("__inventory"), QStringLiteral("__expire")};
    // With several stores the list becomes bar_code, __inventory, __expire, __store, buy_price,
    // min_inventory; otherwise __store is simply absent.
    if (g_baMultiStore)
        stocktaking.append(QStringLiteral("__store"));
    stocktaking << QStringLiteral("buy_price") << QStringLiteral("min_inventory");
    QStringList every;
    for (const BAColumn &c : all())
        every.append(c.key);
    return {
        {QStringLiteral("ثبت سریع"), defaultKeys()},
        {QStringLiteral("انبارگردانی"), stocktaking},
        {QStringLiteral("دسته‌بندی"),
         {QStringLiteral("product_code"), QStringLiteral("main_group"), QStringLiteral("tags"),
          QStringLiteral("unit")}},
        {QStringLiteral("واحدها"),
         {QStringLiteral("unit"), QStringLiteral("unit_sub"), QStringLiteral("zarib"), QStringLiteral("qty"),
          QStringLiteral("buy_price_sub"), QStringLiteral("sell_price_sub")}},
        {QStringLiteral("ارسال و بسته‌بندی"),
         {QStringLiteral("weight"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("length")}},
        {QStringLiteral("فروشگاه آنلاین"),
         {QStringLiteral("bar_code"), QStringLiteral("sell_price"), QStringLiteral("is_online"),
          QStringLiteral("online_off"), QStringLiteral("online_info")}},
        {QStringLiteral("کامل"), every},
    };
}

const QSet<QString> &BAColumns::advancedKeys()
{
    static const QSet<QString> keys = {QStringLiteral("name"),       QStringLiteral("product_code"),
                                       QStringLiteral("main_group"), QStringLiteral("tags"),
                                       QStringLiteral("unit"),       QStringLiteral("tax")};
    return keys;
}

const QSet<QString> &BAColumns::inheritedBySkuKeys()
{
    // The entry grid's variants take from their product what the bulk editor's do.
    static const QSet<QString> keys(BEColumns::inheritedBySkuKeys().cbegin(), BEColumns::inheritedBySkuKeys().cend());
    return keys;
}

// Titles come in the order of their first column, each once. The stock group stays when "__store"
// is left out, as its other columns still carry the title.
QStringList BAColumns::groupTitles()
{
    QStringList out;
    for (const BAColumn &c : all())
        if (!out.contains(c.groupTitle))
            out.append(c.groupTitle);
    return out;
}

void BAColumns::setMultiStore(bool multi) { g_baMultiStore = multi; }

bool BAColumns::multiStore() { return g_baMultiStore; }

// Call after setMultiStore(), so that all() and byKey() follow the new value.
void BAColumns::resetCaches() { g_baColumns.reset(); }
