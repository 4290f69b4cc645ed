#include "lists/SalesChart.h"

#include "core/Decimal.h"
#include "core/ExactSum.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/WellFormedText.h"
#include "db/DB.h"

#include <QHash>

#include <vector>

namespace SalesChart {

namespace {

// MyDate::convertOnlyDateToLongDate of stored date-times, worked out once for each date: the
// day is in the text before its first "-", and a range of days holds few dates. Looked up by
// the stored bytes of that part, the last one first (rows of a day mostly come together).
class SalesChartDays
{
public:
    qint64 of(QByteArrayView stored)
    {
        // A short text is read whole (the conversion gives 0 below two characters).
        if (stored.size() < 8)
            return MyDate::convertOnlyDateToLongDate(WellFormedText::fromUtf8(stored));
        const qsizetype dash = stored.indexOf('-');
        const QByteArrayView date = dash < 0 ? stored : stored.first(dash);
        if (m_hasLast && date == QByteArrayView(m_last))
            return m_lastDay;
        auto it = m_days.constFind(QByteArray::fromRawData(date.data(), date.size()));
        if (it == m_days.cend()) {
            // The part before the dash read as the whole text reads it: with its dash, or whole.
            const QString text = dash < 0 ? WellFormedText::fromUtf8(stored) : WellFormedText::fromUtf8(date) + u'-';
            it = m_days.insert(date.toByteArray(), MyDate::convertOnlyDateToLongDate(text));
        }
        m_last = it.key();
        m_lastDay = *it;
        m_hasLast = true;
        return m_lastDay;
    }

private:
    QHash<QByteArray, qint64> m_days;
    QByteArray m_last;
    qint64 m_lastDay = 0;
    bool m_hasLast = false;
};

// Test::tDouble of the stored amount's text, read from its bytes.
double salesChartAmount(const SqlStatement &st, int column)
{
    const QByteArrayView stored = st.utf8(column);
    for (const char c : stored)
        if (static_cast<unsigned char>(c) >= 0x80)
            return Test::tDouble(st.text(column));
    return Test::tDoubleUtf8(stored);
}

} // namespace

const Calendar &chartCalendar() { return MyDate::calendarChoice() != 0 ? Calendar::gregorian() : Calendar::jalali(); }

QString weekdayLabel(QDate day, const Calendar &cal)
{
    // Qt numbers the days from Monday (1) to Sunday (7).
    static const char16_t *const jalali[7] = {u"دو شنبه", u"سه شنبه", u"چهار شنبه", u"پنج شنبه",
                                              u"جمعه",    u"شنبه",    u"یک شنبه"};
    static const char *const gregorian[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                             "Friday", "Saturday", "Sunday"};
    const int i = day.dayOfWeek() - 1;
    QString name = cal.isGregorian() ? QString::fromLatin1(gregorian[i]) : QString::fromUtf16(jalali[i]);
    return name.replace(u' ', QChar(0x200C));
}

SalesData createSalesData(QDate day, const Calendar &cal, const QString &label)
{
    SalesData d;
    d.date = MyDate::dateText(day, cal);
    d.dateLong = MyDate::convertDateToLongDate(d.date);
    d.label = label;
    return d;
}

Result periods(QDate today, const Calendar &cal, bool monthly)
{
    Result r;
    if (monthly) {
        auto monthStartOf = [&cal](QDate d) {
            const CalendarDay p = cal.partsFromDate(d);
            return cal.dateFromParts(p.year, p.month, 1);
        };
        auto sameMonth = [&cal](QDate a, QDate b) {
            const CalendarDay pa = cal.partsFromDate(a), pb = cal.partsFromDate(b);
            return pa.year == pb.year && pa.month == pb.month;
        };
        auto dayLabel = [&cal](QDate d) { return QString::number(cal.partsFromDate(d).day); };
        const QDate monthStart = monthStartOf(today);
        const QDate previousStart = monthStartOf(monthStart.addDays(-1));
        for (int i = 0; i < 31; ++i) {
            const QDate d = previousStart.addDays(i);
            if (!sameMonth(d, previousStart))
                break;
            r.previous << createSalesData(d, cal, dayLabel(d));
        }
        for (int i = 0; i < 31; ++i) {
            const QDate d = monthStart.addDays(i);
            if (!sameMonth(d, monthStart) || d > today)
                break;
            r.current << createSalesData(d, cal, dayLabel(d));
        }
        return r;
    }
    const int firstDay = cal.isGregorian() ? Qt::Monday : Qt::Saturday;
    QDate start = today.addDays(-7);
    while (start.dayOfWeek() != firstDay)
        start = start.addDays(-1);
    int weekStarts = 0;
    for (int i = 0; i < 14; ++i) {
        const QDate d = start.addDays(i);
        if (d > today)
            break;
        if (d.dayOfWeek() == firstDay)
            ++weekStarts;
        (weekStarts < 2 ? r.previous : r.current) << createSalesData(d, cal, weekdayLabel(d, cal));
    }
    return r;
}

Result calculate(bool monthly)
{
    const Calendar &cal = chartCalendar();
    const QDate today = MyDate::now().date();
    Result r = periods(today, cal, monthly);
    if (r.current.isEmpty())
        return r;

    // Both lists hold at most 31 days: one index of day -> point per list.
    QHash<qint64, int> currentIndex, previousIndex;
    for (int i = 0; i < r.current.size(); ++i)
        currentIndex.insert(r.current[i].dateLong, i);
    for (int i = 0; i < r.previous.size(); ++i)
        previousIndex.insert(r.previous[i].dateLong, i);
    std::vector<ExactSum> currentSums(r.current.size()), previousSums(r.previous.size());

    // Stored date-times begin with the day ("1404/01/03 - 10:00:00"), so one text range holds
    // both periods; a day written another way matches no point and is not needed.
    const QString first = r.previous.isEmpty() ? r.current.first().date : r.previous.first().date;
    const QString last = r.current.last().date + QChar(0xFFFF);
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT amount, date_time FROM buy_sell WHERE seller_id = -1 AND remove = 0 AND year = ?1 "
                       "AND date_time >= ?2 AND date_time < ?3"));
    st.bind(1, DB::currentYear());
    st.bind(2, first);
    st.bind(3, last);
    SalesChartDays days;
    while (st.step()) {
        const qint64 day = days.of(st.utf8(1));
        const auto c = currentIndex.constFind(day);
        const auto p = previousIndex.constFind(day);
        if (c == currentIndex.cend() && p == previousIndex.cend())
            continue;
        // Each amount exactly as its double's shortest text, as Decimal::fromDouble reads it.
        const double amount = salesChartAmount(st, 0);
        if (c != currentIndex.cend()) {
            currentSums[*c].add(amount);
            r.current[*c].count += 1;
        }
        if (p != previousIndex.cend()) {
            previousSums[*p].add(amount);
            r.previous[*p].count += 1;
        }
    }
    for (int i = 0; i < r.current.size(); ++i)
        r.current[i].amount = currentSums[i].decimal().toDouble();
    for (int i = 0; i < r.previous.size(); ++i)
        r.previous[i].amount = previousSums[i].decimal().toDouble();

    const qint64 todayLong = MyDate::convertDateToLongDate(MyDate::dateText(today, cal));
    for (int i = 0; i < r.current.size(); ++i) {
        if (r.current[i].dateLong != todayLong)
            continue;
        r.todaySales = r.current[i].amount;
        if (r.current.size() > 1 && i > 0)
            r.yesterdaySales = r.current[i - 1].amount;
        break;
    }
    if (r.current.size() == 1 && !r.previous.isEmpty())
        r.yesterdaySales = r.previous.last().amount;
    if (r.yesterdaySales > 0)
        r.salesChangePercent = (r.todaySales - r.yesterdaySales) / r.yesterdaySales * 100;
    return r;
}

} // namespace SalesChart
