/*
 * Reads, checks and writes the stored text of a date field, and names its weekday. Reading and
 * checking are separate steps: parse accepts any numbers, and text gives a string only for parts
 * that pass isValid. The year range is tested before a calendar is asked to compute with the year.
 */
#include "core/DateParts.h"

#include "core/MyDate.h"
#include "core/Test.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <limits>

namespace {

QString two(int v) { return v >= 0 && v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v); }

// Held at int's ends, so a number beyond them stays out of range instead of wrapping into it.
int piece(const QString &s)
{
    return int(
        std::clamp<qint64>(Test::tInt(s.trimmed()), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool yearComputable(int year) { return MyDate::yearInRange(year); }

} // namespace

const Calendar &DateParts::calendar(int dateType) { return Calendar::ofDateType(dateType); }

std::optional<DateParts> DateParts::parse(const QString &text)
{
    DateParts p;
    QString datePart = text;
    // The first dash splits date from time, so a minus sign counts as one: "-5/1/1" leaves "5/1/1"
    // as the time, which has no colon, and the parse gives nothing.
    const qsizetype dash = text.indexOf(u'-');
    if (dash >= 0) {
        datePart = text.left(dash).trimmed();
        const QStringList t = text.mid(dash + 1).trimmed().split(u':');
        if (t.size() < 2)
            return std::nullopt;
        p.hour = piece(t[0]);
        p.minute = piece(t[1]);
        p.second = t.size() > 2 ? piece(t[2]) : 0;
    }
    const QStringList d = datePart.split(u'/');
    if (d.size() < 3)
        return std::nullopt;
    p.year = piece(d[0]);
    p.month = piece(d[1]);
    p.day = piece(d[2]);
    return p;
}

DateParts DateParts::now(int dateType)
{
    const QDateTime n = MyDate::now();
    const CalendarDay ymd = calendar(dateType).partsFromDate(n.date());
    const QTime t = n.time();
    return {ymd.year, ymd.month, ymd.day, t.hour(), t.minute(), t.second()};
}

bool DateParts::isValid(int dateType, bool onlyDate) const
{
    if (!yearComputable(year) || !calendar(dateType).isDateValid(year, month, day))
        return false;
    if (onlyDate)
        return true;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

QString DateParts::text(int dateType, bool onlyDate) const
{
    if (!isValid(dateType, onlyDate))
        return {};
    QString s = QString::number(year) + u'/' + two(month) + u'/' + two(day);
    if (!onlyDate)
        s += QStringLiteral(" - ") + two(hour) + u':' + two(minute) + u':' + two(second);
    return s;
}

QString DateParts::dayName(int dateType) const
{
    if (!yearComputable(year))
        return {};
    const QDate d = calendar(dateType).dateFromParts(year, month, day);
    if (!d.isValid())
        return {};
    static const QStringList fa = {QStringLiteral("شنبه"),     QStringLiteral("یکشنبه"),
                                   QStringLiteral("دوشنبه"),   QStringLiteral("سه‌شنبه"),
                                   QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"),
                                   QStringLiteral("جمعه")};
    static const QStringList en = {QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                   QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
                                   QStringLiteral("Sunday")};
    // Julian day 0 was a Monday, so the remainder by 7 indexes the English list directly. The
    // Persian list starts at Saturday, hence the shift by 2: 1 January 2000 is day 2451545,
    // remainder 5, giving "Saturday" at 5 and "شنبه" at (5 + 2) % 7 = 0.
    const qint64 jd = d.toJulianDay();
    return dateType == 1 ? en[int(jd % 7)] : fa[int((jd + 2) % 7)];
}

int pickerMonthLength(int dateType, int year, int month)
{
    if (month == 0)
        return 31;
    if (dateType == 1) {
        if (!yearComputable(year) || month < 1 || month > 12)
            return 31;
        return Calendar::gregorian().daysInMonth(year, month);
    }
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    // A year out of range counts as a common year, so the leap rule is not asked about it.
    return yearComputable(year) && Calendar::jalali().isLeapYear(year) ? 30 : 29;
}
