#pragma once

#include "core/JalaliCalendar.h"

#include <QDate>

// One of the two calendars the program writes dates in. Gregorian days are QDate's own; Jalali
// days come from JalaliCalendar, never from QCalendar's Jalali.
class Calendar
{
public:
    enum class System { Jalali, Gregorian };

    constexpr explicit Calendar(System system) : m_system(system) { }

    static const Calendar &jalali()
    {
        static constexpr Calendar cal(System::Jalali);
        return cal;
    }
    static const Calendar &gregorian()
    {
        static constexpr Calendar cal(System::Gregorian);
        return cal;
    }
    // A date field's calendar number: 1 Gregorian, anything else Jalali.
    static const Calendar &ofDateType(int dateType) { return dateType == 1 ? gregorian() : jalali(); }

    System system() const { return m_system; }
    bool isGregorian() const { return m_system == System::Gregorian; }

    bool isLeapYear(int year) const
    {
        return isGregorian() ? QDate::isLeapYear(year) : JalaliCalendar::isLeapYear(year);
    }
    // 0 when there is no such month.
    int daysInMonth(int year, int month) const
    {
        if (!isGregorian())
            return JalaliCalendar::daysInMonth(year, month);
        return month >= 1 && month <= 12 ? QDate(year, month, 1).daysInMonth() : 0;
    }
    bool isDateValid(int year, int month, int day) const
    {
        return isGregorian() ? QDate::isValid(year, month, day) : JalaliCalendar::isDateValid(year, month, day);
    }
    // An invalid QDate when the numbers make no day.
    QDate dateFromParts(int year, int month, int day) const
    {
        return isGregorian() ? QDate(year, month, day) : JalaliCalendar::toDate(year, month, day);
    }
    CalendarDay partsFromDate(QDate date) const
    {
        if (!isGregorian())
            return JalaliCalendar::fromDate(date);
        CalendarDay p;
        if (date.isValid())
            date.getDate(&p.year, &p.month, &p.day);
        return p;
    }

private:
    System m_system;
};
