/*
 * Brings a date text to the year/month/day form by making its separators alike, cutting off a time
 * of day and padding month and day, and hands back the cleaned text when the parts are not three
 * whole numbers.
 */
#include "bulk/BADate.h"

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
    // A lone sign is no number, and at most 12 digits keep the value well inside qint64.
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

} // namespace

QString BADate::normalize(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    t.replace(QLatin1Char('-'), QLatin1Char('/'));
    t.replace(QLatin1Char('.'), QLatin1Char('/'));
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The first space ends the date: "1403/5/7 10:30" becomes "1403/5/7" here and "1403/05/07" at
    // the end.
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
