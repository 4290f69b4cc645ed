/*
 * Feeds MyDate and DateParts numbers that no calendar can hold and checks that each routine
 * answers with its own failure value: 0, an empty text, no value, or the input unchanged. Years 1
 * to 9999 are the accepted range, and both edges are tested from inside and outside. The language
 * choice and the clock are global to MyDate, so tests set them first and cleanup() resets both
 * after each data row.
 */
#include "TempEnv.h"
#include "core/DateParts.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"

#include <QtTest>

#include <memory>

// Date texts from outside (the server, synchronisation, imported files) with numbers far out
// of any calendar: each reader and conversion treats them as invalid dates and computes
// nothing with them.
class TestMyDateRange : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempEnv> m_env;
    void setLang(const QString &v) { MyPreferences::setString(QStringLiteral("selected_lang"), v); }

private slots:
    void initTestCase()
    {
        // The temporary environment must exist before the preferences are loaded.
        m_env = std::make_unique<TempEnv>();
        MyPreferences::loadPref();
    }
    void cleanup()
    {
        setLang(QString());
        MyDate::setClock({});
    }

    void outOfRangeDatesAreInvalid_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("date");
        // Each bad date is tried in both calendars, since they take separate paths to a day
        // number.
        for (const char *lang : {"0", "1"}) {
            QTest::addRow("%s huge year", lang) << lang << "584556019/06/15";
            QTest::addRow("%s year 10000", lang) << lang << "10000/01/01";
            QTest::addRow("%s year 0", lang) << lang << "0/01/01";
            QTest::addRow("%s negative year", lang) << lang << "-5/01/01";
            QTest::addRow("%s int max year", lang) << lang << "2147483647/01/01";
            QTest::addRow("%s beyond int", lang) << lang << "99999999999/01/01";
            // The lowest int is a case of its own: subtracting even 1 from it, as when a month
            // becomes a zero-based index, overflows.
            QTest::addRow("%s lowest month", lang) << lang << "1403/-2147483648/01";
            QTest::addRow("%s lowest day", lang) << lang << "1403/01/-2147483648";
        }
    }
    void outOfRangeDatesAreInvalid()
    {
        QFETCH(QString, lang);
        QFETCH(QString, date);
        setLang(lang);
        QCOMPARE(MyDate::convertDateToMilli(date), 0);
        QCOMPARE(MyDate::convertDateTimeToMilli(date + " - 10:00:00"), 0);
        QCOMPARE(MyDate::dateAddDay(date, 1), date);
        // No clock is fixed here: a refused date gives 0 whatever today is.
        QCOMPARE(MyDate::howDayRemining(date), 0);
        QCOMPARE(MyDate::dayesBetwean2Date(date, "1403/01/01"), 0);
        QCOMPARE(MyDate::dayesBetwean2DateGeorguic(date, "2024/01/01"), 0);
        QCOMPARE(MyDate::convertStringToShamsi(date), JalaliDate{});
        // Parsing and validity are separate steps: these texts have the right shape, so parse()
        // yields parts, and isValid() is what turns them down. The flag is true for a date alone
        // and false where a time follows.
        QVERIFY(!DateParts::parse(date)->isValid(lang.toInt(), true));
        QVERIFY(DateParts::parse(date)->text(lang.toInt(), true).isEmpty());
    }

    void rollingAndAddingStayInRange()
    {
        setLang("1");
        // Months and days roll over in 64 bits: the largest numbers neither wrap nor reach a year.
        QCOMPARE(MyDate::dayesBetwean2DateGeorguic("2024/2147483647/01", "2024/01/01"), 0);
        QCOMPARE(MyDate::dayesBetwean2DateGeorguic("2024/01/2147483647", "2024/01/01"), 0);
        QCOMPARE(MyDate::dayesBetwean2DateGeorguic("2024/13/01", "2024/01/01"), 366); // still rolls
        // A sum that would leave the range gives back the starting date; the next line shows that
        // the last day itself can still be reached.
        QCOMPARE(MyDate::dateAddDay("9999/12/31", 1), QStringLiteral("9999/12/31"));
        QCOMPARE(MyDate::dateAddDay("9999/12/30", 1), QStringLiteral("9999/12/31"));
        QCOMPARE(MyDate::dateAddDay("0001/01/01", -1), QStringLiteral("0001/01/01"));
        QCOMPARE(MyDate::dateAddDay("2024/01/01", 2147483647), QStringLiteral("2024/01/01"));
        MyDate::setClock([] { return QDateTime(QDate(2024, 3, 1), QTime(12, 0)); });
        QVERIFY(!MyDate::howMuchDayToBirthday("2000/01/2147483647").has_value());
        QCOMPARE(MyDate::howMuchDayToBirthday("2000/03/02"), std::optional<int>(1));
        setLang("0");
        // 400 days lead past the end of 9999 whether or not that year is leap, so the Jalali date
        // stays as it was.
        QCOMPARE(MyDate::dateAddDay("9999/12/29", 400), QStringLiteral("9999/12/29"));
    }

    void conversionsRefuseFarValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("huge gregorian year") << "584556019-06-15 10:00:00";
        QTest::newRow("year 10000") << "10000-01-01 00:00:00";
        // The first dash separates and the second is the minus sign of the month.
        QTest::newRow("lowest month") << "2024--2147483648-01 00:00:00";
    }
    void conversionsRefuseFarValues()
    {
        QFETCH(QString, text);
        QCOMPARE(MyDate::convertToShamsi(text), QStringLiteral(" - "));
    }

    void timesBeyondIntAreInvalid()
    {
        setLang("1");
        // 4294967296 is 2^32. Cut down to 32 bits it would become hour 0 and pass as midnight.
        QCOMPARE(MyDate::convertDateTimeToMilli("2024/01/01 - 4294967296:00:00"), 0);
        QVERIFY(!DateParts::parse("2024/01/01 - 4294967296:00:00")->isValid(1, false));
        QVERIFY(!DateParts::parse("4294969320/01/01")->isValid(1, true)); // 2^32 + 2024
    }

    void millisecondsFarAwayGiveNoText()
    {
        // The first two are the ends of the qint64 range, where adding a zone offset could
        // overflow.
        for (const char *ms : {"9223372036854775807", "-9223372036854775808", "253402300800000000"})
            QCOMPARE(MyDate::convertTimeMilliToDateTime(QString::fromLatin1(ms)), QString());
        // The last day of the range still has its text.
        setLang("1");
        const qint64 last = QDateTime(QDate(9999, 12, 31), QTime(12, 0)).toMSecsSinceEpoch();
        QCOMPARE(MyDate::convertTimeMilliToDateTime(QString::number(last)), QStringLiteral("9999/12/31 - 12:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestMyDateRange)
#include "tst_mydate_range.moc"
