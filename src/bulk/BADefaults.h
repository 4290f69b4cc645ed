#pragma once

#include <QMap>
#include <QString>

// The values the bulk product entry gives new rows, and the margin of its automatic sell price.
struct BADefaults
{
    QString unit;
    QString tax;
    QString group; // main group id "|" sub-group id
    QString tags; // "#12#40#"
    QString store;
    QString expire; // in the calendar of dateType
    QString margin;
    bool online = false;
    int dateType = 0; // 0 Jalali, 1 Gregorian

    QMap<QString, QString> toMap() const;
    static BADefaults fromMap(const QMap<QString, QString> &map);
    BADefaults copy() const { return fromMap(toMap()); }
    // The default of a column, empty for a column without one.
    QString valueFor(const QString &columnKey) const;
};
