#pragma once

#include "core/Calendar.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// A day of the Jalali calendar as plain numbers. Unlike QDate it can hold the placeholder
// 0/1/1 that convertStringToShamsi answers for texts that are not a date.
struct JalaliDate
{
    int year = 0;
    int month = 1;
    int day = 1;

    bool isValid() const;
    QDate toQDate() const; // invalid for the placeholder
    bool operator==(const JalaliDate &) const = default;
};

// Date texts in the calendar the user chose with the preference "selected_lang" (Jalali for
// "0" or nothing, Gregorian otherwise). Stored forms: "1403/05/09" and "1403/05/09 - 08:07:06",
// always Latin digits, local time.
class MyDate
{
public:
    // Tests fix "now" here; an empty function puts the system clock back.
    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock);
    static QDateTime now();

    // The years every reader and conversion accepts, in either calendar; a text with a year
    // outside them reads as an invalid date, and nothing is computed with it.
    static constexpr int firstYear = 1;
    static constexpr int lastYear = 9999;
    static bool yearInRange(qint64 year) { return year >= firstYear && year <= lastYear; }

    static const Calendar &jalali();
    static const Calendar &gregorian();

    // The integer read from "selected_lang": 0 Jalali, 1 Gregorian, anything else is neither.
    static int calendarChoice();

    static QString checkZero(const QString &t);

    static QString currentDateTime();
    static QString currentDate();
    static qint64 currentDateLong();
    static QString currentDateGerogios();
    static QString currentDateTimeForExport();
    static QString currentDateForShow();

    static QString convertTimeMilliToDateTime(const QString &t);
    static qint64 convertDateToMilli(const QString &t);
    static qint64 convertDateTimeToMilli(const QString &t);
    static qint64 convertDateToLongDate(const QString &t);
    static qint64 convertOnlyDateToLongDate(const QString &t);
    static QString convertToShamsi(const QString &t, bool reverse = false);
    static JalaliDate convertStringToShamsi(const QString &t);
    static QString reverseDateTime(const QString &t);

    static QString dateAddDay(const QString &t, int n);
    static std::optional<int> howMuchDayToBirthday(const QString &t);
    // Calendar days from today to the date (year, month and day joined by "/", in the user's
    // calendar): 0 today, negative once past, whatever the clocks did in between; nothing when
    // the text is not a date. howDayRemining gives 0 for that.
    static std::optional<int> daysFromToday(const QString &t);
    static int howDayRemining(const QString &t);
    static int dayesBetwean2Date(const QString &a, const QString &b);
    static int dayesBetwean2DateGeorguic(const QString &a, const QString &b);
    static int dayUntilToday(const QString &date, bool georgian);

    // The date and date-time forms of a day (and time) in the given calendar.
    static QString dateText(QDate date, const Calendar &cal);
    static QString dateTimeText(const QDateTime &dt, const Calendar &cal);

    static QString jalaliMonthName(int month); // 1..12
    static QString jalaliWeekdayName(QDate date);
    static QString englishMonthName(int month); // 1..12
    static QString englishWeekdayName(QDate date);
};
