// Stored date-time texts to milliseconds and back, Jalali days to Gregorian and back, and
// amounts to display text, each beside the plain Qt path. Lists format thousands of these per
// screen. The texts' baselines read and write the fixed "yyyy/MM/dd - hh:mm:ss" form by hand
// (a format string would be parsed again for every text, work the program never does) and
// leave the calendar and the local time to Qt: QDate, QTime and QDateTime in local time.

#include "core/Formater.h"
#include "core/JalaliCalendar.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"

#include <QCalendar>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kCount = 1'000'000;
constexpr int kRepeats = 3;
const QString kFormat = QStringLiteral("yyyy/MM/dd - hh:mm:ss");

volatile qint64 g_sink = 0;

double medianNsPerOp(const std::function<qint64()> &run)
{
    std::vector<double> ns;
    for (int r = 0; r < kRepeats; ++r) {
        QElapsedTimer t;
        t.start();
        g_sink = g_sink + run();
        ns.push_back(double(t.nsecsElapsed()) / kCount);
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2];
}

// The number of `n` digits from `at`, read by hand as the stored form is fixed.
int digitsAt(const QString &t, qsizetype at, int n)
{
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i)
        v = v * 10 + (t.at(i).unicode() - u'0');
    return v;
}

// "yyyy/MM/dd - hh:mm:ss" written by hand.
QString dateTimeText(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d/%02d/%02d - %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf, n);
}

void report(const char *name, double ours, double baseline)
{
    std::printf("%s %.1f ns/op\n", name, ours);
    std::printf("%s_baseline %.1f ns/op\n", name, baseline);
    std::printf("ratio %s %.2f\n", name, ours / baseline);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("APPDATA", QFile::encodeName(home.path()));
    MyPreferences::loadPref(false);
    MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("0"));
    MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("1"));

    QRandomGenerator rng(20240730);
    const qint64 from = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 span = qint64(6) * 365 * 24 * 3600 * 1000;
    std::vector<QString> jalaliTexts, gregorianTexts, msTexts;
    std::vector<double> amounts;
    jalaliTexts.reserve(kCount);
    gregorianTexts.reserve(kCount);
    msTexts.reserve(kCount);
    amounts.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const qint64 ms = (from + qint64(rng.bounded(quint64(span)))) / 1000 * 1000;
        msTexts.push_back(QString::number(ms));
        jalaliTexts.push_back(MyDate::convertTimeMilliToDateTime(msTexts.back()));
        gregorianTexts.push_back(QDateTime::fromMSecsSinceEpoch(ms).toString(kFormat));
        amounts.push_back(double(qint64(rng.bounded(2'000'000'000u)) - 1'000'000'000) / 1000.0);
    }

    const double toMs = medianNsPerOp([&] {
        qint64 s = 0;
        for (const QString &t : jalaliTexts)
            s += MyDate::convertDateTimeToMilli(t);
        return s;
    });
    const double toMsBase = medianNsPerOp([&] {
        qint64 s = 0;
        for (const QString &t : gregorianTexts)
            s += QDateTime(QDate(digitsAt(t, 0, 4), digitsAt(t, 5, 2), digitsAt(t, 8, 2)),
                           QTime(digitsAt(t, 13, 2), digitsAt(t, 16, 2), digitsAt(t, 19, 2)))
                     .toMSecsSinceEpoch();
        return s;
    });
    report("datetime_text_to_ms", toMs, toMsBase);

    const double dateOnly = medianNsPerOp([&] {
        qint64 s = 0;
        for (const QString &t : jalaliTexts)
            s += MyDate::convertDateToMilli(t.left(10));
        return s;
    });
    const double dateOnlyBase = medianNsPerOp([&] {
        qint64 s = 0;
        // The day's local midnight, as the program gives, from the same ten letters.
        for (const QString &t : gregorianTexts) {
            const QString day = t.left(10);
            s += QDateTime(QDate(digitsAt(day, 0, 4), digitsAt(day, 5, 2), digitsAt(day, 8, 2)), QTime(0, 0))
                     .toMSecsSinceEpoch();
        }
        return s;
    });
    report("date_text_to_ms", dateOnly, dateOnlyBase);

    const double toText = medianNsPerOp([&] {
        qint64 s = 0;
        for (const QString &t : msTexts)
            s += MyDate::convertTimeMilliToDateTime(t).size();
        return s;
    });
    const double toTextBase = medianNsPerOp([&] {
        qint64 s = 0;
        for (const QString &t : msTexts)
            s += dateTimeText(QDateTime::fromMSecsSinceEpoch(t.toLongLong())).size();
        return s;
    });
    report("ms_to_datetime_text", toText, toTextBase);

    // The calendar itself: a day to Jalali and back, against Qt's Jalali calendar.
    std::vector<QDate> days;
    days.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        days.push_back(QDate(1921, 3, 21).addDays(rng.bounded(73000)));
    const double conv = medianNsPerOp([&] {
        qint64 s = 0;
        for (QDate d : days) {
            const CalendarDay j = JalaliCalendar::fromDate(d);
            s += JalaliCalendar::toDate(j.year, j.month, j.day).toJulianDay();
        }
        return s;
    });
    const QCalendar qtJalali(QCalendar::System::Jalali);
    const double convBase = medianNsPerOp([&] {
        qint64 s = 0;
        for (QDate d : days) {
            const QCalendar::YearMonthDay j = qtJalali.partsFromDate(d);
            s += qtJalali.dateFromParts(j.year, j.month, j.day).toJulianDay();
        }
        return s;
    });
    report("jalali_conversion", conv, convBase);

    const double fmt = medianNsPerOp([&] {
        qint64 s = 0;
        for (double x : amounts)
            s += Formater::formater(x).size();
        return s;
    });
    const Formater::Style style = Formater::currentStyle();
    const double fmtStyle = medianNsPerOp([&] {
        qint64 s = 0;
        for (double x : amounts)
            s += Formater::format(x, style).size();
        return s;
    });
    const double fmtBase = medianNsPerOp([&] {
        qint64 s = 0;
        for (double x : amounts)
            s += QString::number(x, 'f', 2).size();
        return s;
    });
    report("format_amount", fmt, fmtBase);
    std::printf("format_amount_style_read_once %.1f ns/op\n", fmtStyle);
    std::printf("ratio format_amount_style_read_once %.2f\n", fmtStyle / fmtBase);
    return 0;
}
