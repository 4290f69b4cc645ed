/*
 * Works out a product's price averages, variant price ranges, expiry rows and dated input and
 * output totals, reading stored rows anew at each call. The average getters go through
 * getProductFigures, which takes summed sides from InOut and divides amount by quantity. Sums run
 * in Decimal and become double only at the end, so many small quantities add up without binary
 * rounding. The in_out queries written here cover the current fiscal year and rows that are not
 * removed.
 */
#include "product/Product.h"

#include "core/Decimal.h"
#include "core/JalaliCalendar.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/StockNumbers.h"

#include <limits>

namespace {

// "2025/03/21" (a time after "-" ignored) as "1404/01/01"; a text that is no Gregorian date
// gives "0/01/01".
QString jalaliOfGregorian(const QString &text)
{
    const QStringList parts = text.section(QLatin1Char('-'), 0, 0).trimmed().split(QLatin1Char('/'));
    // This fallback stays when there are not three parts, a part is no number, or the day does not
    // exist, as in "2025/02/30".
    CalendarDay j{0, 1, 1};
    if (parts.size() == 3) {
        bool a = false, b = false, c = false;
        const QDate date(parts[0].toInt(&a), parts[1].toInt(&b), parts[2].toInt(&c));
        if (a && b && c && date.isValid())
            j = JalaliCalendar::fromDate(date);
    }
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QString::number(j.year) + QLatin1Char('/') + two(j.month) + QLatin1Char('/') + two(j.day);
}

// Sub-unit quantities count in main units (÷ zarib) when the product has a zarib; their
// amount is the same either way (quantity ÷ zarib × price × zarib).
double average(const InOut::Figures::Side &side, const Decimal &zarib)
{
    // With 2 main units, 6 sub-units and a zarib of 12 the quantity is 2 + 6 / 12 = 2.5, so an
    // amount of 500 averages 200. A zarib of 0 or less adds the sub-quantity unscaled, which also
    // avoids dividing by zero.
    const Decimal quantity = side.quantity + (zarib.sign() > 0 ? side.subQuantity / zarib : side.subQuantity);
    return quantity.isZero() ? 0.0 : (side.amount / quantity).toDouble();
}

} // namespace

double Product::getProductAvarageSellPrice(qint64 id, const QString &kind)
{
    return getProductFigures(id, kind).averageSellPrice;
}
double Product::getProductAvarageBuyPrice(qint64 id, const QString &kind)
{
    return getProductFigures(id, kind).averageBuyPrice;
}

ProductFigures Product::getProductFigures(qint64 id, const QString &kind)
{
    // Only the exact text "sku" makes id a variant's id; with other texts it is looked up as a
    // product's.
    if (kind != QStringLiteral("sku"))
        return getProductFigures(id, InOut::getProductFigures(id, false));
    // A variant's rows are in its own units.
    const InOut::Figures f = InOut::getProductFigures(id, true);
    return {average(f.buy, Decimal()), average(f.sell, Decimal()), f.pay, f.incomes};
}

// A caller that already holds the summed figures can use this overload to spare a second reading
// of the movements; just the zarib is fetched.
ProductFigures Product::getProductFigures(qint64 id, const InOut::Figures &f)
{
    const Decimal zarib = Decimal::fromDouble(Product::getZarib(id)).value_or(Decimal());
    return {average(f.buy, zarib), average(f.sell, zarib), f.pay, f.incomes};
}

Prices Product::getMinMaxBuyPrice(qint64 productId)
{
    // Infinity marks "no price above 0 seen yet". Sell prices 0, 120 and 90 give a lowest of 90
    // and a highest of 120: the 0 counts as unpriced and must not become the minimum.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double lo[3] = {inf, inf, inf}, hi[3] = {0, 0, 0};
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT buy_price, sell_price, sell_price2 FROM sku WHERE remove = 0 AND product_id = ? ORDER BY id"));
    st.bind(1, productId);
    while (st.step()) {
        for (int i = 0; i < 3; ++i) {
            const double v = DbNumbers::toDouble(st.text(i));
            hi[i] = std::max(hi[i], v);
            if (v > 0)
                lo[i] = std::min(lo[i], v);
        }
    }
    // Without a positive price the marker is still there and would reach the caller as an infinite
    // price.
    for (double &v : lo)
        if (v == inf)
            v = 0;
    return {lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]};
}

// Gives one entry for each movement with an expiry, not one per product, so a product can appear
// several times.
QList<InOut_i> Product::getProductExpierArray()
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT date_time, product_id, expiry_date, expiry_date_type FROM in_out "
                                        "WHERE remove = 0 AND is_finish = 0 AND year = ? ORDER BY id"));
    st.bind(1, DB::currentYear());
    QList<InOut_i> list;
    while (st.step()) {
        const QString expiry = st.text(2);
        if (expiry.isEmpty())
            continue;
        InOut_i r;
        r.EXPIRY_DATE_TYPE = DbNumbers::toInt(st.text(3));
        r.PRODUCT_ID = st.int64(1);
        r.DATE_TIME = st.text(0);
        // INFO keeps the date as entered, while EXPIRY_DATE below is Jalali for type 1.
        r.INFO = expiry;
        if (r.EXPIRY_DATE_TYPE == 1) {
            r.EXPIRY_DATE = jalaliOfGregorian(expiry);
        } else {
            r.EXPIRY_DATE = expiry;
        }
        list.append(r);
    }
    return list;
}

inventory_i Product::getProductInputOutputByLongDate(qint64 productId, qint64 fromDate, qint64 toDate,
                                                     const QList<qint64> &storeIds)
{
    QString sql =
        QStringLiteral("SELECT date_time, input, output, COALESCE(is_sub, 0) FROM in_out WHERE product_id = ? "
                       "AND remove = 0 AND year = ? AND COALESCE(from_store_id, 0) < 1 "
                       "AND COALESCE(production_inout_id, 0) != -1");
    // An empty list means no store limit. Otherwise each store gets its own placeholder, numbered
    // from 3 because product and year take 1 and 2.
    if (!storeIds.isEmpty()) {
        QStringList marks(storeIds.size(), QStringLiteral("?"));
        sql += QStringLiteral(" AND store_id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, productId);
    st.bind(2, DB::currentYear());
    for (int i = 0; i < storeIds.size(); ++i)
        st.bind(3 + i, storeIds.at(i));
    Decimal in, out, subIn, subOut;
    while (st.step()) {
        const qint64 day = MyDate::convertOnlyDateToLongDate(st.text(0));
        // Both bounds 0 switch the date limit off; otherwise both ends are included. A lower bound
        // of 14040101 with an upper bound of 0 therefore matches no day.
        if (!(fromDate == 0 && toDate == 0) && !(fromDate <= day && day <= toDate))
            continue;
        // Sub-unit rows are summed apart and not converted by zarib, so the caller has to combine
        // the two pairs.
        const bool sub = st.int64(3) == 1;
        (sub ? subIn : in) += stocknum::read(st, 1);
        (sub ? subOut : out) += stocknum::read(st, 2);
    }
    inventory_i r;
    r.INPUT = in.toDouble();
    r.OUTPUT = out.toDouble();
    r.SUB_INPUT = subIn.toDouble();
    r.SUB_OUTPUT = subOut.toDouble();
    return r;
}

// The prefix keeps product 7 ("product7") apart from variant 7 ("sku7"). Advanced products get no
// key of their own; variants are listed by their own rows.
QStringList Product::product_and_sku()
{
    QStringList keys;
    SqlStatement p = DB::db().prepare(
        QStringLiteral("SELECT product_id FROM product WHERE remove = 0 AND is_advanced_product = 0 ORDER BY id"));
    while (p.step())
        keys << QStringLiteral("product") + QString::number(p.int64(0));
    SqlStatement s = DB::db().prepare(QStringLiteral("SELECT sku_id FROM sku WHERE remove = 0 ORDER BY id"));
    while (s.step())
        keys << QStringLiteral("sku") + QString::number(s.int64(0));
    return keys;
}
