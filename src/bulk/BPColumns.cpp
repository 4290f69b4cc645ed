/*
 * Defines the fixed catalogue of columns for the bulk person entry and turns a column into the
 * GridColumn that the grid kit shows. bpBuildAll() writes the list and g_bpColumns is built on it;
 * all() and byKey() read through that cache, and resetCaches() resets it. The name column stays
 * outside the catalogue: name() makes it anew on each call, and byKey() answers it before asking
 * the cache.
 */
#include "bulk/BPColumns.h"

#include "bulk/BPKeys.h"
#include "bulk/BulkColumnCache.h"

#include <QHash>

namespace {

// The key goes through fromLatin1, so it must be plain Latin text; titles come as QString because
// they are Persian. Leaving out the last two arguments gives a column without a length limit that
// is not a phone.
BPColumn bpColumn(const char *key, const QString &title, BPType type, double width, const QString &group,
                  int maxLen = 0, bool phone = false)
{
    BPColumn c;
    c.key = QString::fromLatin1(key);
    c.title = title;
    c.type = type;
    c.width = width;
    c.groupTitle = group;
    c.maxLen = maxLen;
    c.isPhone = phone;
    return c;
}

QList<BPColumn> bpBuildAll()
{
    const QString general = QStringLiteral("عمومی");
    const QString contact = QStringLiteral("تماس و نشانی");
    const QString legal = QStringLiteral("اطلاعات حقوقی");
    const QString money = QStringLiteral("مالی");
    const QString other = QStringLiteral("سایر");
    using T = BPType;
    // The order here is the order of the import's field list and of the full preset. The number
    // after the group is the length limit that BPImport::_build cuts to: a postal code of 25
    // characters keeps its first 20. Columns without that number have 0, which means no limit.
    return {
        bpColumn("person_group", QStringLiteral("گروه‌ها"), T::groups, 175, general),
        bpColumn("birthday", QStringLiteral("تاریخ تولد"), T::date, 130, general),
        bpColumn("phone", QStringLiteral("تلفن"), T::text, 140, contact, 60, true),
        bpColumn("address", QStringLiteral("آدرس"), T::multiline, 220, contact, 1000),
        bpColumn("postal_code", QStringLiteral("کد پستی"), T::text, 120, contact, 20),
        bpColumn("location", QStringLiteral("موقعیت مکانی"), T::location, 150, contact, 100),
        bpColumn("code_shenase_meli", QStringLiteral("کد / شناسه ملی"), T::text, 145, legal, 20),
        bpColumn("code_eghtesadi", QStringLiteral("کد اقتصادی"), T::text, 145, legal, 30),
        bpColumn("__debt", QStringLiteral("بدهی / طلب قبلی"), T::number, 140, money),
        bpColumn("link", QStringLiteral("لینک"), T::text, 160, other, 500),
        bpColumn("info", QStringLiteral("توضیحات"), T::multiline, 200, other, 2000),
    };
}

BulkColumnCache<BPColumn> g_bpColumns(bpBuildAll);

} // namespace

QString bpTypeName(BPType type)
{
    // The starting value also answers for a number outside the enum, so the result always has a
    // name after the dot, as in "BPType.date".
    const char *name = "text";
    switch (type) {
    case BPType::text:
        name = "text";
        break;
    case BPType::number:
        name = "number";
        break;
    case BPType::groups:
        name = "groups";
        break;
    case BPType::date:
        name = "date";
        break;
    case BPType::multiline:
        name = "multiline";
        break;
    case BPType::location:
        name = "location";
        break;
    }
    return QStringLiteral("BPType.") + QLatin1String(name);
}

bool BPColumn::isVirtual() const { return BPKeys::isVirtual(key); }

GridColumn BPColumn::toGrid() const
{
    GridKind kind = GridKind::Picker;
    switch (type) {
    case BPType::text:
        // A phone has no type of its own. It is a text column with isPhone set, so the flag
        // changes the kind only in this case.
        kind = isPhone ? GridKind::Phone : GridKind::Text;
        break;
    case BPType::number:
        kind = GridKind::Number;
        break;
    case BPType::multiline: // edited in their dialogs
    case BPType::date:
    case BPType::groups:
    case BPType::location:
        kind = GridKind::Picker;
        break;
    }
    // The width is cut to whole pixels, not rounded: 120.9 would become 120.
    GridColumn c = GridColumn::of(key, title, kind, int(width));
    c.group = groupTitle;
    c.maxLen = maxLen;
    // Phones and amounts read left to right even though the titles around them are Persian.
    c.leftToRight = isPhone || type == BPType::number;
    return c;
}

BPColumn BPColumns::name()
{
    return bpColumn("name", QStringLiteral("نام شخص"), BPType::text, 190, QStringLiteral("عمومی"), 200);
}

const QList<BPColumn> &BPColumns::all() { return g_bpColumns.all(); }

std::optional<BPColumn> BPColumns::byKey(const QString &key)
{
    // The catalogue has no "name" entry, so without this test the mapping of an imported name
    // column would be dropped in BPImport::_build.
    if (key == QLatin1String("name"))
        return name();
    return g_bpColumns.byKey(key);
}

QStringList BPColumns::defaultKeys()
{
    return {QStringLiteral("phone"), QStringLiteral("person_group"), QStringLiteral("address")};
}

QList<std::pair<QString, QStringList>> BPColumns::presets()
{
    QStringList every;
    // Taken from all(), so a column added to bpBuildAll joins the last preset by itself; the other
    // presets name their keys one by one.
    for (const BPColumn &c : all())
        every.append(c.key);
    return {
        {QStringLiteral("ثبت سریع"), {QStringLiteral("phone"), QStringLiteral("person_group")}},
        {QStringLiteral("دفترچه تلفن"),
         {QStringLiteral("phone"), QStringLiteral("address"), QStringLiteral("postal_code"),
          QStringLiteral("birthday")}},
        {QStringLiteral("مانده اولیه"),
         {QStringLiteral("phone"), QStringLiteral("person_group"), QStringLiteral("__debt")}},
        {QStringLiteral("اطلاعات حقوقی"),
         {QStringLiteral("code_shenase_meli"), QStringLiteral("code_eghtesadi"), QStringLiteral("address"),
          QStringLiteral("postal_code")}},
        {QStringLiteral("کامل"), every},
    };
}

void BPColumns::resetCaches() { g_bpColumns.reset(); }
