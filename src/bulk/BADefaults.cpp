/*
 * Converts the bulk entry's defaults to and from a text map and looks up the default of a grid
 * column. The same map carries copy(), so a field added to the struct has to be in both toMap and
 * fromMap or the copy loses it. Map keys and column keys are separate sets: the group is "group"
 * in the map and "main_group" as a column.
 */
#include "bulk/BADefaults.h"

#include "core/Test.h"

QMap<QString, QString> BADefaults::toMap() const
{
    return {
        {QStringLiteral("unit"), unit},
        {QStringLiteral("tax"), tax},
        {QStringLiteral("group"), group},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("store"), store},
        {QStringLiteral("expire"), expire},
        {QStringLiteral("margin"), margin},
        {QStringLiteral("online"), online ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("dateType"), QString::number(dateType)},
    };
}

BADefaults BADefaults::fromMap(const QMap<QString, QString> &map)
{
    BADefaults d;
    d.unit = map.value(QStringLiteral("unit"));
    d.tax = map.value(QStringLiteral("tax"));
    d.group = map.value(QStringLiteral("group"));
    d.tags = map.value(QStringLiteral("tags"));
    d.store = map.value(QStringLiteral("store"));
    d.expire = map.value(QStringLiteral("expire"));
    d.margin = map.value(QStringLiteral("margin"));
    d.online = map.value(QStringLiteral("online"), QStringLiteral("0")) == QLatin1String("1");
    // A map without "dateType" gives 0, the Jalali calendar.
    d.dateType = int(Test::tInt(map.value(QStringLiteral("dateType"), QStringLiteral("0"))));
    return d;
}

QString BADefaults::valueFor(const QString &columnKey) const
{
    if (columnKey == QLatin1String("unit"))
        return unit;
    if (columnKey == QLatin1String("tax"))
        return tax;
    if (columnKey == QLatin1String("main_group"))
        return group;
    if (columnKey == QLatin1String("tags"))
        return tags;
    if (columnKey == QLatin1String("__store"))
        return store;
    if (columnKey == QLatin1String("__expire"))
        return expire;
    // Off gives an empty text here, not the "0" of toMap, so it reads as no default.
    if (columnKey == QLatin1String("is_online"))
        return online ? QStringLiteral("1") : QString();
    return QString();
}
