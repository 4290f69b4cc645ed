#pragma once

#include "db/Tables.h"

#include <QStringList>

#include <functional>

// One fiscal year in memory; a year that is not found reads as id 0 with empty texts.
struct Year_i
{
    qint64 id = 0;
    QString name;
    QString info;
    QString dateTime;
};

// The fiscal years of the account. Ids are small integers: 0 for the first year, and every
// closing takes the next one.
class Year : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("year");
    static inline const QString ID = QStringLiteral("year_id");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
    static inline const QString preImageName = QStringLiteral("year_");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;

    // The eight tables whose rows belong to a fiscal year, in this fixed order.
    static QStringList tabelsByYear();

    // The largest live year id; creates year 0 when there is none.
    static qint64 getLastYearId();
    // The largest year id ever given, deleted years included; creates year 0 on an empty table.
    static qint64 getLargestAssignedYearId();
    // Makes sure exactly one live row has year id 0.
    static void addFirstYear();

    static Year_i getInstance(qint64 id);
    // Every live year, in table order.
    static QList<Year_i> liveYears();
    static QString getName(qint64 id);
    // The live current year's name; "دوره مالی اول" when it has no row; "" when reading fails.
    static QString getCurrentYearName();

    // The year a closing or a deletion chose, recorded inside its transaction together with
    // the owed full recomputation (Recompute::markAllStale), until the preference names it
    // (switchDone makes it current and clears the record). At start, settleCurrentYear makes a
    // year so recorded current, or the latest live year when the current one is not live.
    static void recordSwitch(qint64 yearId);
    static void switchDone(qint64 yearId);
    static void settleCurrentYear();

    // What the fiscal-year globals and the calendar give; installed at start.
    static void setCurrentDateTimeSource(std::function<QString()> source);
    static void setForgetCurrentYearHandler(std::function<void()> handler);
    static QString currentDateTime();
};
