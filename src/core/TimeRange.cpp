/*
 * Turns a chosen period into two day numbers and their texts. Calendar steps are left to MyDate;
 * dayOf makes numbers that compare in date order, and textOfDay writes them back as dates.
 * calculate fills a fresh TimeRange, so nothing is kept between calls, and 0 stands for an unset
 * day throughout.
 */
#include "core/TimeRange.h"

#include "core/MyDate.h"

namespace {

QString textOfDay(qint64 day)
{
    if (day <= 0)
        return {};
    // 14030509 splits into 1403, 5 and 9, and the padding below gives "1403/05/09".
    const qint64 y = day / 10000, m = (day / 100) % 100, d = day % 100;
    return QStringLiteral("%1/%2/%3")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

} // namespace

qint64 TimeRange::dayOf(const QString &dateTime)
{
    // Date fields may hand "1403/5/9": pad the parts so the number sorts like the date.
    QString date = dateTime.trimmed();
    const qsizetype cut = date.indexOf(QLatin1Char(' '));
    if (cut >= 0)
        date.truncate(cut);
    const QStringList parts = date.split(QLatin1Char('/'));
    // Text without three "/" parts goes to MyDate whole, with its time part still on it.
    if (parts.size() != 3)
        return MyDate::convertOnlyDateToLongDate(dateTime);
    bool ok1 = false, ok2 = false, ok3 = false;
    const qint64 y = parts[0].toLongLong(&ok1), m = parts[1].toLongLong(&ok2), d = parts[2].toLongLong(&ok3);
    if (!ok1 || !ok2 || !ok3 || !MyDate::yearInRange(y) || m < 1 || m > 12 || d < 1 || d > 31)
        return 0;
    return y * 10000 + m * 100 + d;
}

TimeRange TimeRange::calculate(int choice, const QString &fromField, const QString &toField,
                               const QString &previousLabel)
{
    TimeRange r;
    r.choice = choice;
    const QString today = MyDate::currentDate();
    auto span = [&](int daysBack) {
        const QString first = MyDate::dateAddDay(today, -daysBack);
        r.fromDay = dayOf(first);
        r.toDay = dayOf(today);
        if (daysBack > 0)
            r.label = textOfDay(r.fromDay) + QStringLiteral(" تا ") + textOfDay(r.toDay);
    };
    switch (choice) {
    case Today:
        span(0);
        break;
    case LastWeek:
        // Today is one of the seven days, so the start lies six days back.
        span(6);
        break;
    case LastMonth:
        span(29);
        break;
    case Range: {
        const qint64 from = fromField.trimmed().isEmpty() ? 0 : dayOf(fromField);
        const qint64 to = toField.trimmed().isEmpty() ? 0 : dayOf(toField);
        // An empty end is 0, so a start without an end is refused too. An end without a start
        // passes, but fromDay stays 0 and the range is not in force.
        if (to < from) {
            r.refused = true;
            r.label = previousLabel;
            return r;
        }
        r.fromDay = from;
        r.toDay = to;
        break;
    }
    default:
        r.choice = All;
        break;
    }
    r.fromText = textOfDay(r.fromDay);
    r.toText = textOfDay(r.toDay);
    return r;
}

QString TimeRange::refusalText()
{
    return QStringLiteral("تاریخ شروع نمی‌تواند از تاریخ پایان بزرگتر باشد.");
}
