/*
 * Tests how a period choice becomes a first and a last day, kept as numbers such as 14040103 for
 * 1404/01/03, together with a label and a refusal flag. One data table counts periods back from a
 * scripted clock in the Jalali or the Gregorian calendar, another feeds start and end texts, and a
 * last test reads single days out of stored texts. Clock and language are shared by the whole
 * process, so choices() sets them for its row and cleanup() puts them back.
 */
#include "TempEnv.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/TimeRange.h"

#include <QtTest>

#include <memory>

class TestTimeRange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The environment must exist before the preferences are loaded, and it is a member so that
        // it lasts until the test object goes.
        m_env = std::make_unique<TempEnv>();
        MyPreferences::loadPref();
    }
    void cleanup()
    {
        // Qt Test runs this after each data row, so a fixed day or a Gregorian setting does not
        // leak into the next one.
        MyDate::setClock({});
        MyPreferences::setString(QStringLiteral("selected_lang"), QString());
    }

    void choices_data();
    void choices();
    void rangeOfFields_data();
    void rangeOfFields();
    void dayOfStoredTexts();

private:
    std::unique_ptr<TempEnv> m_env;
};

// Goes straight to the Jalali calendar, so the expected dates do not depend on the language under
// test.
static QDate jalali(int y, int m, int d) { return MyDate::jalali().dateFromParts(y, m, d); }

void TestTimeRange::choices_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("choice");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("label");

    const QDate nowruz = jalali(1404, 1, 3);
    QTest::newRow("all") << "" << nowruz << 0 << qint64(0) << qint64(0) << "";
    QTest::newRow("today") << "" << nowruz << 1 << qint64(14040103) << qint64(14040103) << "";
    // Esfand 1403 has 30 days (a leap year): six days back from 1404/01/03 is 1403/12/27.
    QTest::newRow("week across the new year")
        << "" << nowruz << 2 << qint64(14031227) << qint64(14040103) << "1403/12/27 تا 1404/01/03";
    // Twenty-nine days back: two reach 1404/01/01, the third 1403/12/30, and the other 26 end at
    // 1403/12/04.
    QTest::newRow("month across the new year")
        << "" << nowruz << 3 << qint64(14031204) << qint64(14040103) << "1403/12/04 تا 1404/01/03";
    QTest::newRow("unknown choice is all") << "" << nowruz << 9 << qint64(0) << qint64(0) << "";
    // Language "1" gives Gregorian day numbers. February 2025 has 28 days, so six days back from 2
    // March is 24 February.
    QTest::newRow("gregorian week") << "1" << QDate(2025, 3, 2) << 2 << qint64(20250224) << qint64(20250302)
                                    << "2025/02/24 تا 2025/03/02";
    // February 2024 has 29 days, so 29 days back from 1 March is 1 February.
    QTest::newRow("gregorian month in a leap year")
        << "1" << QDate(2024, 3, 1) << 3 << qint64(20240201) << qint64(20240301) << "2024/02/01 تا 2024/03/01";
}

void TestTimeRange::choices()
{
    QFETCH(QString, lang);
    QFETCH(QDate, today);
    QFETCH(int, choice);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QString, label);
    MyPreferences::setString(QStringLiteral("selected_lang"), lang);
    // A minute before midnight still belongs to the day. The lambda copies this value because the
    // clock stays installed until cleanup(), when the local is already gone.
    const QDateTime at(today, QTime(23, 59, 0));
    MyDate::setClock([at] { return at; });

    // The two 1400 dates must leave no trace in the result: these choices count from the clock,
    // not from the fields.
    const TimeRange r = TimeRange::calculate(choice, QStringLiteral("1400/01/01"), QStringLiteral("1400/01/02"));
    QCOMPARE(r.fromDay, from);
    QCOMPARE(r.toDay, to);
    QCOMPARE(r.label, label);
    QVERIFY(!r.refused);
    QCOMPARE(r.inForce(), from > 0);
    if (from > 0) {
        // Splits the day number into its parts: for 14031227, / 10000 gives 1403, / 100 % 100
        // gives 12 and % 100 gives 27.
        const QDate first = lang.isEmpty() ? jalali(int(from / 10000), int(from / 100 % 100), int(from % 100))
                                           : QDate(int(from / 10000), int(from / 100 % 100), int(from % 100));
        // Today included: a week is seven days, a month thirty.
        const int expectedDays = choice == 1 ? 1 : choice == 2 ? 7 : 30;
        QCOMPARE(first.daysTo(today) + 1, qint64(expectedDays));
        QCOMPARE(r.fromText.size(), 10);
        // The bound is compared as a number: for 20240201 this asks about 20240200, which is no
        // calendar day but must still fall outside.
        QVERIFY(!r.contains(from - 1));
        QVERIFY(r.contains(from));
        QVERIFY(r.contains(to));
    }
}

void TestTimeRange::rangeOfFields_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("inForce");
    QTest::addColumn<QString>("fromText");
    QTest::addColumn<QString>("label");

    QTest::newRow("both") << "1403/05/01"
                          << "1403/05/09" << false << true << "1403/05/01"
                          << "";
    QTest::newRow("one day") << "1403/05/09"
                             << "1403/05/09" << false << true << "1403/05/09"
                             << "";
    QTest::newRow("unpadded field") << "1403/5/1"
                                    << "1403/05/09" << false << true << "1403/05/01"
                                    << "";
    QTest::newRow("both empty") << ""
                                << "" << false << false << ""
                                << "";
    // Without a start there is no range: nothing is refused, and contains() lets every day pass.
    QTest::newRow("only the end") << ""
                                  << "1403/05/09" << false << false << ""
                                  << "";
    // A start without an end is refused just like an end before the start.
    QTest::newRow("only the start") << "1403/05/01"
                                    << "" << true << false << ""
                                    << "old label";
    QTest::newRow("end before start") << "1403/05/09"
                                      << "1403/05/01" << true << false << ""
                                      << "old label";
}

void TestTimeRange::rangeOfFields()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, refused);
    QFETCH(bool, inForce);
    QFETCH(QString, fromText);
    QFETCH(QString, label);
    // The old label comes back when the fields are refused; otherwise the label is cleared.
    const TimeRange r = TimeRange::calculate(TimeRange::Range, from, to, QStringLiteral("old label"));
    QCOMPARE(r.refused, refused);
    QCOMPARE(r.inForce(), inForce);
    QCOMPARE(r.fromText, fromText);
    QCOMPARE(r.label, label);
    if (refused)
        QCOMPARE(r.fromDay + r.toDay, qint64(0));
    // Outside a range in force a day is refused; without one every day passes.
    QCOMPARE(r.contains(14030401), !inForce);
}

void TestTimeRange::dayOfStoredTexts()
{
    QCOMPARE(TimeRange::dayOf(QStringLiteral("1403/05/09 - 08:07:06")), qint64(14030509));
    QCOMPARE(TimeRange::dayOf(QStringLiteral("1403/05/09")), qint64(14030509));
    QCOMPARE(TimeRange::dayOf(QString()), qint64(0));
    QCOMPARE(TimeRange::dayOf(QStringLiteral("garbage")), qint64(0));
    // A year beyond the calendar is no day (and its number would not fit).
    QCOMPARE(TimeRange::dayOf(QStringLiteral("9223372036854775807/01/01")), qint64(0));
    // The first five-digit year would give 100000101, one digit more than the other day numbers.
    QCOMPARE(TimeRange::dayOf(QStringLiteral("10000/01/01")), qint64(0));
    QCOMPARE(
        TimeRange::refusalText(),
        QStringLiteral("تاریخ شروع نمی‌تواند از تاریخ پایان بزرگتر باشد."));
}

QTEST_GUILESS_MAIN(TestTimeRange)
#include "tst_timerange.moc"
