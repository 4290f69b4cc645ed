/*
 * Checks the conversion between Julian day numbers, QDate and Jalali dates, along with month
 * lengths, leap years and validity. Fixed dates pin down single days, mostly around year ends,
 * where a misplaced leap day shows first. Two walks then go through 1300 to 1500 day by day, one
 * against a counter that steps by the calendar's own month lengths and one against Qt's calendar.
 * The last tests cover the ends of the supported range and the Calendar interface that serves both
 * Jalali and Gregorian dates.
 */
#include "core/Calendar.h"
#include "core/JalaliCalendar.h"

#include <QCalendar>
#include <QtTest>

// The Iranian calendar as Iran keeps it (Nowruz on the day whose noon in Tehran follows the
// equinox). Qt's Jalali calendar is the reference only where it keeps it too.
class TestJalaliCalendar : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot once for each row of the slot with the same name and the ending _data;
    // the slots without one run once.
    void days_data();
    void days();
    void validity_data();
    void validity();
    void wholeRangeRoundTrips();
    void agreesWithQtOutsideItsTwoWrongYears();
    void yearBounds();
    void calendarFacade();
};

void TestJalaliCalendar::days_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::newRow("1300 starts") << QDate(1921, 3, 21) << 1300 << 1 << 1;
    QTest::newRow("1403 leap day") << QDate(2025, 3, 20) << 1403 << 12 << 30;
    QTest::newRow("1404 starts") << QDate(2025, 3, 21) << 1404 << 1 << 1;
    QTest::newRow("1404 last day") << QDate(2026, 3, 20) << 1404 << 12 << 29;
    // Counted by hand: 1405 starts on 21 March 2026, six months of 31 days and two of 30 make 246,
    // and 24 more give day 270 of the year, which is 15 December.
    QTest::newRow("mid 1405") << QDate(2026, 12, 15) << 1405 << 9 << 24;
    // The leap day comes five years after that of 1403, not four, so a plain four-year rule would
    // fail on this row.
    QTest::newRow("1408 leap day") << QDate(2030, 3, 20) << 1408 << 12 << 30;
    QTest::newRow("1436 leap day") << QDate(2058, 3, 20) << 1436 << 12 << 30;
    QTest::newRow("1437 starts") << QDate(2058, 3, 21) << 1437 << 1 << 1;
    QTest::newRow("1437 last day") << QDate(2059, 3, 20) << 1437 << 12 << 29;
    QTest::newRow("1469 leap day") << QDate(2091, 3, 20) << 1469 << 12 << 30;
    QTest::newRow("1470 starts") << QDate(2091, 3, 21) << 1470 << 1 << 1;
    QTest::newRow("1500 last day") << QDate(2122, 3, 20) << 1500 << 12 << 29;
    // The first six months have 31 days and the seventh has 30, so this pair of rows tests the
    // change of length.
    QTest::newRow("month 6 ends") << QDate(2024, 9, 21) << 1403 << 6 << 31;
    QTest::newRow("month 7 starts") << QDate(2024, 9, 22) << 1403 << 7 << 1;
}

void TestJalaliCalendar::days()
{
    QFETCH(QDate, gregorian);
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QCOMPARE(JalaliCalendar::fromDate(gregorian), (CalendarDay{y, m, d}));
    QCOMPARE(JalaliCalendar::toDate(y, m, d), gregorian);
    // julianDay must give the same day as toDate without going through QDate.
    QCOMPARE(JalaliCalendar::julianDay(y, m, d), gregorian.toJulianDay());
}

void TestJalaliCalendar::validity_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<bool>("valid");
    // Day 30 of month 12 exists only in leap years, so each leap year here is paired with the year
    // after it.
    QTest::newRow("1403/12/30") << 1403 << 12 << 30 << true;
    QTest::newRow("1404/12/30") << 1404 << 12 << 30 << false;
    QTest::newRow("1436/12/30") << 1436 << 12 << 30 << true;
    QTest::newRow("1437/12/30") << 1437 << 12 << 30 << false;
    QTest::newRow("1469/12/30") << 1469 << 12 << 30 << true;
    QTest::newRow("1470/12/30") << 1470 << 12 << 30 << false;
    QTest::newRow("1403/07/31") << 1403 << 7 << 31 << false;
    QTest::newRow("1403/06/31") << 1403 << 6 << 31 << true;
    QTest::newRow("day 0") << 1403 << 5 << 0 << false;
    QTest::newRow("month 13") << 1403 << 13 << 1 << false;
    QTest::newRow("month 0") << 1403 << 0 << 1 << false;
    QTest::newRow("year 0") << 0 << 1 << 1 << false;
    QTest::newRow("negative year") << -5 << 1 << 1 << false;
}

void TestJalaliCalendar::validity()
{
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(bool, valid);
    QCOMPARE(JalaliCalendar::isDateValid(y, m, d), valid);
    // toDate must answer a date that does not exist with an invalid QDate, not roll over into the
    // next month.
    QCOMPARE(JalaliCalendar::toDate(y, m, d).isValid(), valid);
    QCOMPARE(Calendar::jalali().isDateValid(y, m, d), valid);
}

// Day by day through 1300–1500: the conversion both ways, the month lengths and the leap years
// must describe one and the same sequence of days.
void TestJalaliCalendar::wholeRangeRoundTrips()
{
    // Advanced by hand below, one day per turn, and never set from the converted value, so an
    // error in the conversion cannot carry over into what is expected.
    CalendarDay expected{1300, 1, 1};
    const qint64 first = QDate(1921, 3, 21).toJulianDay();
    const qint64 last = QDate(2122, 3, 20).toJulianDay();
    int leapYears = 0;
    for (qint64 jd = first; jd <= last; ++jd) {
        const CalendarDay got = JalaliCalendar::fromJulianDay(jd);
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("day %1 is %2/%3/%4, expected %5/%6/%7")
                                 .arg(jd)
                                 .arg(got.year)
                                 .arg(got.month)
                                 .arg(got.day)
                                 .arg(expected.year)
                                 .arg(expected.month)
                                 .arg(expected.day)));
        if (JalaliCalendar::julianDay(got.year, got.month, got.day) != jd)
            QFAIL(qPrintable(QStringLiteral("day %1 does not round-trip").arg(jd)));
        // The length is asked for the month just walked through, before month or year move on.
        if (++expected.day > JalaliCalendar::daysInMonth(expected.year, expected.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                // This still concerns the year that has just ended, so the year may be raised only
                // after the leap count and the length check.
                leapYears += JalaliCalendar::isLeapYear(expected.year) ? 1 : 0;
                QCOMPARE(JalaliCalendar::daysInYear(expected.year),
                         JalaliCalendar::isLeapYear(expected.year) ? 366 : 365);
                ++expected.year;
            }
        }
    }
    // The counter has stepped once past 1500/12/29, which shows that 1500 ended exactly on the
    // last day of the walk.
    QCOMPARE(expected, (CalendarDay{1501, 1, 1}));
    // Eight leap years in each 33.
    QVERIFY(leapYears >= 48 && leapYears <= 49);
}

// Qt 6.4 agrees with the Iranian calendar except that it starts 1437 and 1470 a day early:
// 732 days in all. Every other day of 1300–1500 must come out as Qt has it.
void TestJalaliCalendar::agreesWithQtOutsideItsTwoWrongYears()
{
    const QCalendar qt(QCalendar::System::Jalali);
    // Each span has 366 days: the last day of the leap year before, which Qt already counts as the
    // new year, and the 365 days of the year itself.
    auto inWrongYear = [](QDate d) {
        return (d >= QDate(2058, 3, 20) && d <= QDate(2059, 3, 20))
               || (d >= QDate(2091, 3, 20) && d <= QDate(2092, 3, 19));
    };
    int differing = 0;
    for (QDate d(1921, 3, 21); d <= QDate(2122, 3, 20); d = d.addDays(1)) {
        const auto q = qt.partsFromDate(d);
        const bool same = CalendarDay{q.year, q.month, q.day} == JalaliCalendar::fromDate(d);
        // Fails in both directions: when the calendars differ outside the two years, and when they
        // agree inside them.
        if (same == inWrongYear(d))
            QFAIL(qPrintable(d.toString(Qt::ISODate)));
        differing += same ? 0 : 1;
    }
    QCOMPARE(differing, 732);
}

void TestJalaliCalendar::yearBounds()
{
    const qint64 first = JalaliCalendar::julianDay(1, 1, 1);
    QCOMPARE(JalaliCalendar::fromJulianDay(first), (CalendarDay{1, 1, 1}));
    // A day before the first supported one gives an empty CalendarDay, not year 0 or a negative
    // year.
    QCOMPARE(JalaliCalendar::fromJulianDay(first - 1), CalendarDay{});
    QCOMPARE(QDate::fromJulianDay(first), QDate(622, 3, 21));

    const int y = JalaliCalendar::kMaxYear;
    // Month 12 has 29 or 30 days depending on the year, so the last day is looked up instead of
    // written down.
    const int lastDay = JalaliCalendar::daysInMonth(y, 12);
    const qint64 last = JalaliCalendar::julianDay(y, 12, lastDay);
    QCOMPARE(JalaliCalendar::fromJulianDay(last), (CalendarDay{y, 12, lastDay}));
    QCOMPARE(JalaliCalendar::fromJulianDay(last + 1), CalendarDay{});
    QVERIFY(!JalaliCalendar::isDateValid(y + 1, 1, 1));
    QCOMPARE(JalaliCalendar::fromDate(QDate()), CalendarDay{});

    // Round trips at the start of every 1000th year, where the year estimate is most likely off.
    for (int year = 1; year <= y; year += 997) {
        // Tries the last day of the year before and the first day of the year, where an estimate
        // wrong by one year shows. The step of 997 leaves 7 when divided by 33, so successive
        // samples fall at different places in the leap cycle.
        for (int delta : {-1, 0}) {
            const qint64 jd = JalaliCalendar::julianDay(year, 1, 1) + delta;
            const CalendarDay c = JalaliCalendar::fromJulianDay(jd);
            // For year 1 the day before lies outside the range and has no date to convert back.
            if (jd < first)
                continue;
            QCOMPARE(JalaliCalendar::julianDay(c.year, c.month, c.day), jd);
            QCOMPARE(c.year, delta == 0 ? year : year - 1);
        }
    }
}

void TestJalaliCalendar::calendarFacade()
{
    const Calendar &j = Calendar::jalali();
    const Calendar &g = Calendar::gregorian();
    // Comparing addresses checks that ofDateType hands out the shared calendar objects themselves.
    // Type 1 is Gregorian, and both 0 and the out-of-range 7 give Jalali.
    QCOMPARE(&Calendar::ofDateType(1), &g);
    QCOMPARE(&Calendar::ofDateType(0), &j);
    QCOMPARE(&Calendar::ofDateType(7), &j);
    QCOMPARE(j.dateFromParts(1436, 12, 30), QDate(2058, 3, 20));
    QCOMPARE(j.partsFromDate(QDate(2058, 3, 21)), (CalendarDay{1437, 1, 1}));
    QCOMPARE(j.daysInMonth(1436, 12), 30);
    QCOMPARE(g.daysInMonth(2024, 2), 29);
    // A month that does not exist has 0 days, and below, a day that does not exist gives a null
    // QDate.
    QCOMPARE(g.daysInMonth(2024, 13), 0);
    QCOMPARE(g.dateFromParts(2024, 2, 30), QDate());
    QCOMPARE(g.partsFromDate(QDate(2024, 7, 31)), (CalendarDay{2024, 7, 31}));
    QCOMPARE(g.partsFromDate(QDate()), CalendarDay{});
    // Both years divide by 100, but only 2000 divides by 400, so 1900 is not a leap year.
    QVERIFY(g.isLeapYear(2000) && !g.isLeapYear(1900));
    QVERIFY(j.isLeapYear(1436) && !j.isLeapYear(1437));
}

// These tests only do date arithmetic, so they run without an application object.
QTEST_APPLESS_MAIN(TestJalaliCalendar)
#include "tst_jalalicalendar.moc"
