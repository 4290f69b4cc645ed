#include "core/JalaliCalendar.h"

namespace {

// Julian day of 1/01/01 (21 March 622 in the proleptic Gregorian calendar).
constexpr qint64 kEpoch = 1948320;

// Days before each month: six months of 31 days, five of 30, then Esfand.
constexpr int kDaysBefore[12] = {0, 31, 62, 93, 124, 155, 186, 216, 246, 276, 306, 336};

constexpr qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

bool inRange(int year) { return year >= 1 && year <= JalaliCalendar::kMaxYear; }

// Days from the epoch to 1 Farvardin of the year.
qint64 yearStart(qint64 year) { return 365 * (year - 1) + floorDiv(8 * year + 21, 33); }

} // namespace

bool JalaliCalendar::isLeapYear(int year) { return floorMod(25 * qint64(year) + 11, 33) < 8; }

int JalaliCalendar::daysInYear(int year)
{
    if (!inRange(year))
        return 0;
    return isLeapYear(year) ? 366 : 365;
}

int JalaliCalendar::daysInMonth(int year, int month)
{
    if (!inRange(year) || month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeapYear(year) ? 30 : 29;
}

bool JalaliCalendar::isDateValid(int year, int month, int day) { return day >= 1 && day <= daysInMonth(year, month); }

qint64 JalaliCalendar::julianDay(int year, int month, int day)
{
    if (!isDateValid(year, month, day))
        return 0;
    return kEpoch + yearStart(year) + kDaysBefore[month - 1] + day - 1;
}

CalendarDay JalaliCalendar::fromJulianDay(qint64 jd)
{
    static const qint64 first = julianDay(1, 1, 1);
    static const qint64 last = julianDay(kMaxYear, 12, daysInMonth(kMaxYear, 12));
    if (jd < first || jd > last)
        return {};
    const qint64 days = jd - kEpoch;
    // The estimate of the 33-year cycle is exact or one year off at the edges of a year.
    qint64 year = 1 + floorDiv(33 * days + 3, 12053);
    if (days < yearStart(year))
        --year;
    else if (days >= yearStart(year + 1))
        ++year;
    const int dayOfYear = int(days - yearStart(year));
    const int month = dayOfYear < 186 ? dayOfYear / 31 : (dayOfYear - 6) / 30;
    return {int(year), month + 1, dayOfYear - kDaysBefore[month] + 1};
}

QDate JalaliCalendar::toDate(int year, int month, int day)
{
    const qint64 jd = julianDay(year, month, day);
    return jd == 0 ? QDate() : QDate::fromJulianDay(jd);
}

CalendarDay JalaliCalendar::fromDate(QDate date)
{
    return date.isValid() ? fromJulianDay(date.toJulianDay()) : CalendarDay{};
}
