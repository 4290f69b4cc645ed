#pragma once

#include "core/Decimal.h"
#include "core/LongAmounts.h"
#include "lists/SalesChart.h"

#include <QList>
#include <QString>

// What a tap on a day of the sales chart shows: the day's totals and counts of the shop's
// eight kinds of document in the current fiscal year.
namespace DaySummary {

struct Line
{
    QString label; // "فروش: " …
    Decimal total;
    // The total's text where an amount stored with more digits than a double holds is in it.
    QString longTotal;
    qint64 count = 0;
    bool shaded = false;
};

// The eight lines for the day `date` ("1404/01/03"): sales, purchases, payments, receipts,
// paid and received cheques, returns of sales and of purchases. A cheque that did not pass is
// counted but not totalled.
QList<Line> lines(const QString &date);

// The point's date, " - " and its label, or "امروز" when the point is today.
QString title(const SalesData &point);

} // namespace DaySummary
