#pragma once

#include "core/Calendar.h"

#include <QDate>
#include <QList>
#include <QString>

// One day of the dashboard's sales chart.
struct SalesData
{
    QString label;
    QString date; // "1404/01/03" in the chart's calendar
    double amount = 0;
    double count = 0;
    qint64 dateLong = 0; // the digits of date as one number
};

// The figures of the sales chart: the days of the current and of the previous week or month
// with their sales, today's and yesterday's sales and the change between them.
namespace SalesChart {

struct Result
{
    QList<SalesData> current; // the current period up to and including today
    QList<SalesData> previous; // the whole previous period
    double todaySales = 0;
    double yesterdaySales = 0;
    double salesChangePercent = 0;
};

// The chart's calendar: "selected_lang" read as an integer, 0 (or nothing) Jalali, any other
// value Gregorian.
const Calendar &chartCalendar();

SalesData createSalesData(QDate day, const Calendar &cal, const QString &label);

// The empty points of the two periods around `today`.
Result periods(QDate today, const Calendar &cal, bool monthly);

// The points and figures of today (MyDate's clock) from the current fiscal year's sales of
// the shop. Only the sales dated within the two periods are read; each day is summed exactly.
Result calculate(bool monthly);

// The label of a weekly point: the week day's name with its spaces made half-spaces.
QString weekdayLabel(QDate day, const Calendar &cal);

} // namespace SalesChart
