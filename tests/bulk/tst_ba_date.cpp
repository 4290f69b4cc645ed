// The bulk grids' date arithmetic on the program's clock, and the reading of imported dates.
#include "bulk/BADate.h"
#include "core/MyDate.h"

#include <QDateTime>
#include <QtTest>

// Checks month arithmetic and the rewriting of imported date text in two data-driven tests. Each
// _data slot builds a table, and Qt Test runs the slot of the same name once per row of it. The
// month test pins MyDate's clock before it calls BADate, so its results do not depend on the day
// of the run. That clock is shared state, which cleanup() resets.
class tst_BADate : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, also when a comparison failed and left the slot
    // early, so a pinned clock never reaches the next row.
    void cleanup() { MyDate::setClock({}); }

    void addMonths_data()
    {
        QTest::addColumn<QDate>("today");
        // 0 in the jalali rows and 1 in the gregorian ones.
        QTest::addColumn<int>("calendar");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("date");
        // 2024-04-19 is 1403/01/31.
        QTest::addRow("jalali 31 of month 1, +1") << QDate(2024, 4, 19) << 0 << 1 << "1403/02/31";
        // Months 1 to 6 have 31 days and month 7 has 30, so day 31 is kept one month on but drops
        // to 30 here.
        QTest::addRow("jalali 31 of month 1, +6") << QDate(2024, 4, 19) << 0 << 6 << "1403/07/30";
        // 2024-02-19 is 1402/11/30 (1402 is common); 2025-02-18 is 1403/11/30 (1403 is leap).
        QTest::addRow("jalali 11/30 +1, common year") << QDate(2024, 2, 19) << 0 << 1 << "1402/12/29";
        QTest::addRow("jalali 11/30 +1, leap year") << QDate(2025, 2, 18) << 0 << 1 << "1403/12/30";
        // 2025-03-20 is 1403/12/30: a month on is the next year's first month, two years on
        // a common year's month 12.
        QTest::addRow("jalali month 12 +1") << QDate(2025, 3, 20) << 0 << 1 << "1404/01/30";
        QTest::addRow("jalali 12/30 +24 into a common year") << QDate(2025, 3, 20) << 0 << 24 << "1405/12/29";
        QTest::addRow("jalali today, zero-padded") << QDate(2024, 3, 24) << 0 << 0 << "1403/01/05";
        QTest::addRow("gregorian 31 january +1") << QDate(2023, 1, 31) << 1 << 1 << "2023/02/28";
        QTest::addRow("gregorian 31 january +1, leap") << QDate(2024, 1, 31) << 1 << 1 << "2024/02/29";
        QTest::addRow("gregorian december +1") << QDate(2024, 12, 5) << 1 << 1 << "2025/01/05";
    }
    void addMonths()
    {
        QFETCH(QDate, today);
        QFETCH(int, calendar);
        QFETCH(int, months);
        QFETCH(QString, date);
        // One minute before midnight, so the day must still be the clock's own. today is captured
        // by value because the clock outlives this statement.
        MyDate::setClock([today] { return QDateTime(today, QTime(23, 59, 0)); });
        QCOMPARE(BADate::addMonths(calendar, months), date);
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addRow("dashes, padded") << "1402-1-5"
                                        << "1402/01/05";
        QTest::addRow("time after T") << "2024-01-05T10:20:00"
                                      << "2024/01/05";
        QTest::addRow("time after a blank") << "2024-01-05 10:20"
                                            << "2024/01/05";
        // The parts keep their places: 05 stands first, where a year would, and loses its zero,
        // while 01 stays two digits wide and 2024 remains last.
        QTest::addRow("dots, not reordered") << "05.01.2024"
                                             << "5/01/2024";
        QTest::addRow("back slashes") << "1402\\12\\1"
                                      << "1402/12/01";
        // With fewer than three parts the text comes back as it was, without padding.
        QTest::addRow("two parts") << "1402/1"
                                   << "1402/1";
        QTest::addRow("no date") << "abc"
                                 << "abc";
        QTest::addRow("persian digits keep theirs") << "۱۴۰۲-۰۱-۰۵"
                                                    << "۱۴۰۲/۰۱/۰۵";
        QTest::addRow("blank") << "   "
                               << "";
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QCOMPARE(BADate::normalize(text), date);
    }
};

// Runs on a QCoreApplication, so no test here may need a window.
QTEST_GUILESS_MAIN(tst_BADate)
#include "tst_ba_date.moc"
