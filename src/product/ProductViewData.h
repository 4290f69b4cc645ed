#pragma once

#include "product/Product.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What the view of a normal product shows, section by section, as label and value texts (the
// values carry the text view's markup). Every reader queries the database anew; stock comes
// from the stock cache only, never from the movement rows.
namespace ProductViewData {

struct Line
{
    QString title;
    QString value;
    bool divider = false; // an empty separator line
    bool redTitle = false;
    qint64 inOutId = 0; // an expiry line: the movement it opens
};

// "اطلاعات کالا" without the tags line; the buy prices need "view_buy_price" on the product.
QList<Line> informationLines(const Product_i &p);
// "هر کارتن معادل است با  12 عدد", or empty without a zarib.
QString equivalenceLine(const Product_i &p);

// "موجودی": false when the rights leave the section out.
bool showsStock(qint64 productId);
// Totals, then (with more than one live store) a separator and one line per store, then the
// total or the shortage.
QList<Line> stockLines(const Product_i &p);

// "آمار کالا": administrators only, unless "view_report_part" is denied for the product.
bool showsSummary(qint64 productId);
// The two averages and the two sums of the current fiscal year.
QList<Line> summaryLines(qint64 productId);
QList<Line> summaryLines(const ProductFigures &f);
// The profit line: no value while the profit is not known (the view shows its progress circle).
Line profitLine(std::optional<double> profit);

// Days from today to an expiry date: type 1 a Gregorian date against today's Gregorian date,
// anything else a Jalali date against today's Jalali date, whatever calendar is shown. A date
// that cannot be read counts 0.
int daysToExpiry(const QString &date, qint64 dateType);
// The same against a given today, Jalali and Gregorian.
int daysToExpiry(const QString &date, qint64 dateType, const QDate &today, const QString &todayGregorian);
// Movement rows of the product in every fiscal year that are neither finished nor removed and
// carry a date, in stored order.
QList<Line> expiryLines(qint64 productId);
extern const QString noExpiryText;

// "آنلاین شاپ".
QList<Line> onlineShopLines(const Product_i &p);

} // namespace ProductViewData
