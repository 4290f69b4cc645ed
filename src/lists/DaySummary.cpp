/*
 * Builds the day's lines by running one query per entry of a fixed table of document kinds, in the
 * table's order, which is also the order of the result. An entry names the table to read and the
 * column that must hold -1. A kind without documents still yields its line, with a count of 0.
 */
#include "lists/DaySummary.h"

#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"

#include <vector>

namespace DaySummary {

namespace {

struct Kind
{
    const char16_t *label;
    const char *table;
    // The side on which the shop itself, stored as -1, must stand: seller_id makes a buy_sell row
    // a sale, buyer_id a purchase.
    const char *party;
    bool cheque;
};

constexpr Kind kKinds[] = {
    {u"فروش: ", "buy_sell", "seller_id", false},
    {u"خرید: ", "buy_sell", "buyer_id", false},
    {u"پرداخت: ", "pay_recive", "payer_id", false},
    {u"دریافت: ", "pay_recive", "receiver_id", false},
    {u"چک پرداختی: ", "cheque", "payer_id", true},
    {u"چک دریافتی: ", "cheque", "receiver_id", true},
    {u"برگشت از فروش: ", "back_buy_sell", "seller_id", false},
    {u"برگشت از خرید: ", "back_buy_sell", "buyer_id", false},
};

} // namespace

QList<Line> lines(const QString &date)
{
    QList<Line> out;
    const QString pattern = u'%' + date + u'%';
    bool shaded = false;
    for (const Kind &k : kKinds) {
        Line line;
        line.label = QString::fromUtf16(k.label);
        line.shaded = shaded;
        shaded = !shaded;
        // Table and column names are this file's own; the day and the year are bound.
        const QString sql = QStringLiteral("SELECT amount%1 FROM %2 WHERE date_time LIKE ?1 AND remove = 0 "
                                           "AND %3 = -1 AND year = ?2")
                                .arg(k.cheque ? QStringLiteral(", is_passed") : QString(), QLatin1String(k.table),
                                     QLatin1String(k.party));
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, pattern);
        st.bind(2, DB::currentYear());
        AmountTotal amounts;
        while (st.step()) {
            ++line.count;
            // Runs after the count and before the sum: cheques of 100 and 50, the second with
            // is_passed 3, give count 2 and total 100. Column 1 is selected for cheques only, so
            // k.cheque has to be tested first.
            if (k.cheque && Test::tInt(st.text(1)) == 3)
                continue;
            amounts.addStored(st.utf8(0));
        }
        line.total = amounts.exact();
        line.longTotal = amounts.longText();
        out << line;
    }
    return out;
}

QString title(const SalesData &point)
{
    // Compared as text with point.date, so both must be written in the same calendar.
    const QString today = MyDate::dateText(MyDate::now().date(), SalesChart::chartCalendar());
    return point.date + QStringLiteral(" - ") + (point.date == today ? QStringLiteral("امروز") : point.label);
}

} // namespace DaySummary
