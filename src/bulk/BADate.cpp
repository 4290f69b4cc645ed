#include "bulk/BADate.h"

#include "core/JalaliCalendar.h"
#include "core/MyDate.h"

#include <QDate>
#include <QStringList>

namespace {

// Latin digits with an optional sign.
bool baDateIsInteger(const QString &text, qint64 *value)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))
        i = 1;
    if (i == text.size() || text.size() - i > 12)
        return false;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
            return false;
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

QString baDateTwoDigits(qint64 v)
{
    return v >= 0 && v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

QString baDateText(int y, int m, int d)
{
    return QStringLiteral("%1/%2/%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

// A month whose first day the calendar cannot form counts 28 days.
int baMonthLength(int calendar, int year, int month)
{
    if (calendar == 1) {
        const QDate first(year, month, 1);
        return first.isValid() ? first.daysInMonth() : 28;
    }
    const int n = JalaliCalendar::daysInMonth(year, month);
    return n > 0 ? n : 28;
}

} // namespace

QString BADate::addMonths(int calendar, int n, int year, int month, int day)
{
    const qint64 total = qint64(year) * 12 + (month - 1) + n;
    const int y = int(total / 12);
    const int m = int(total % 12) + 1;
    return baDateText(y, m, qMin(day, baMonthLength(calendar, y, m)));
}

QString BADate::addMonths(int calendar, int n)
{
    // Today through the program's clock, which tests can fix.
    const QDate today = MyDate::now().date();
    if (calendar == 1)
        return addMonths(1, n, today.year(), today.month(), today.day());
    const CalendarDay j = JalaliCalendar::fromDate(today);
    return addMonths(calendar, n, j.year, j.month, j.day);
}

QString BADate::normalize(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    t.replace(QLatin1Char('-'), QLatin1Char('/'));
    t.replace(QLatin1Char('.'), QLatin1Char('/'));
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i].isSpace()) {
            t.truncate(i);
            break;
        }
    if (const qsizetype at = t.indexOf(QLatin1Char('T')); at >= 0)
        t.truncate(at);
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return t;
    qint64 v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (!baDateIsInteger(parts[i].trimmed(), &v[i]))
            return t;
    return QString::number(v[0]) + QLatin1Char('/') + baDateTwoDigits(v[1]) + QLatin1Char('/') + baDateTwoDigits(v[2]);
}
