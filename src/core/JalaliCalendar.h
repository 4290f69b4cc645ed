#pragma once

#include <QDate>

// A day as three numbers of some calendar; all zero when there is no such day.
struct CalendarDay
{
    int year = 0;
    int month = 0;
    int day = 0;

    bool isValid() const { return year != 0; }
    bool operator==(const CalendarDay &) const = default;
};

// The Jalali (Iranian solar) calendar as Iran keeps it: a year starts on the day whose noon in
// Tehran follows the March equinox. From 1300 to 1500 that is exactly the 33-year rule below;
// Qt's own Jalali calendar starts 1437 and 1470 a day early, so dates are never converted
// through QCalendar. Years 1 to kMaxYear; day numbers are Julian days, as QDate counts them.
class JalaliCalendar
{
public:
    static constexpr int kMaxYear = 999999;

    static bool isLeapYear(int year);
    static int daysInYear(int year); // 0 outside the years above
    static int daysInMonth(int year, int month); // 0 when there is no such month
    static bool isDateValid(int year, int month, int day);

    // The Julian day of a valid date; 0 when the numbers make no date.
    static qint64 julianDay(int year, int month, int day);
    static CalendarDay fromJulianDay(qint64 julianDay);

    // An invalid QDate / day when the input is not a day.
    static QDate toDate(int year, int month, int day);
    static CalendarDay fromDate(QDate date);
};
