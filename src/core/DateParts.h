#pragma once

#include "core/Calendar.h"

#include <QString>

#include <optional>

// The six numbers a date field works on, and the rules of its stored text ("1403/05/10" or
// "1403/05/10 - 08:07:06", year unpadded). Calendar 0 is Jalali, 1 Gregorian.
struct DateParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const DateParts &) const = default;

    static const Calendar &calendar(int dateType);

    // A stored text read piece by piece; none when it has fewer than three date pieces or a
    // time part with fewer than two pieces (validity is not checked here).
    static std::optional<DateParts> parse(const QString &text);
    // Now in the calendar, to the second.
    static DateParts now(int dateType);

    // With onlyDate the time is not looked at.
    bool isValid(int dateType, bool onlyDate) const;
    // The stored text, or "" when not valid.
    QString text(int dateType, bool onlyDate) const;
    // "چهارشنبه" / "Wednesday"; "" when the day cannot be formed.
    QString dayName(int dateType) const;
    bool sameDay(const DateParts &other) const
    {
        return year == other.year && month == other.month && day == other.day;
    }
};

// Days of a month as the date picker offers them: 31 for month 0; a Gregorian month its real
// length (31 when the year is out of range); Jalali 31 for months 1–6, 30 for 7–11 and month 12
// 30 in a leap year, else 29.
int pickerMonthLength(int dateType, int year, int month);
