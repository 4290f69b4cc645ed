/*
 * Words the time elapsed between two millisecond stamps in Persian, from moments to years, and
 * builds the bracketed age note shown after a date. The forms without a current time take it from
 * MyDate::now() and pass it on. Date texts are first converted to milliseconds, and a result of
 * zero or less gives no age.
 */
#include "core/TimeAgo.h"

#include "core/MyDate.h"
#include "core/Test.h"

#include <QDateTime>

namespace Common {

QString timeDifferent(qint64 milli) { return timeDifferent(milli, MyDate::now().toMSecsSinceEpoch()); }

QString timeDifferent(qint64 milli, qint64 nowMilli)
{
    const qint64 d = nowMilli - milli;
    // A stamp later than now gives a negative difference and also ends here.
    if (d < 60000)
        return QStringLiteral("چند لحظه پیش");
    if (d / 60000 < 60)
        return QString::number(d / 60000) + QStringLiteral(" دقیقه پیش");
    if (d / 3600000 < 24)
        return QString::number(d / 3600000) + QStringLiteral(" ساعت پیش");
    const qint64 days = d / 86400000;
    // Counts elapsed time, not calendar days: 24 hours up to just under 48 read as yesterday.
    if (days == 1)
        return QStringLiteral("دیروز");
    if (days < 30)
        return QString::number(days) + QStringLiteral(" روز پیش");
    const qint64 months = d / 2592000000LL;
    const qint64 years = d / 31536000000LL;
    // From 360 to 364 days the 30-day count is 12 while no full year has passed: say 12 months.
    if (months <= 11 || years < 1)
        return QString::number(months) + QStringLiteral(" ماه پیش");
    return QString::number(years) + QStringLiteral(" سال پیش");
}

QString timeDifferentOf(const QString &dateTime)
{
    const qint64 milli = MyDate::convertDateTimeToMilli(dateTime);
    return milli > 0 ? timeDifferent(milli) : QString();
}

QString ageNoteOf(const QString &dateTime) { return ageNoteOfMilli(MyDate::convertDateTimeToMilli(dateTime)); }

QString dateWithAge(const QString &dateTime)
{
    if (dateTime.isEmpty())
        return {};
    // The marks U+202A and U+202C keep the date in left-to-right order inside right-to-left text.
    return Test::bold(QChar(0x202A) + dateTime + QChar(0x202C)) + ageNoteOf(dateTime);
}

QString ageNoteOfMilli(qint64 milli) { return ageNoteOfMilli(milli, MyDate::now().toMSecsSinceEpoch()); }

QString ageNoteOfMilli(qint64 milli, qint64 nowMilli)
{
    if (milli <= 0)
        return {};
    return Test::small(QStringLiteral(" (") + timeDifferent(milli, nowMilli) + QLatin1Char(')'));
}

} // namespace Common
