/*
 * Checks the date routines of MyDate: adding days, converting between Jalali and Gregorian,
 * turning texts into milliseconds and back, counting days, and the clock texts. A test with a
 * _data slot is table-driven: that slot fills the rows, and Qt runs the slot of the same name once
 * per row, which fetches the columns by name. Two pieces of shared state steer the results, the
 * selected_lang preference ("0" Jalali, "1" Gregorian) and the clock MyDate reads. init() resets
 * the first before each run and cleanup() the second after it, so a test sets what it needs before
 * it calls MyDate.
 */
#include "TempEnv.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"

#include <QtTest>

#include <memory>

// Dates are compared with local Qt date-times built the same way, so the tests hold in any
// time zone.
class TestMyDate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkZero_data();
    void checkZero();
    void dateAddDay_data();
    void dateAddDay();
    void convertToShamsi_data();
    void convertToShamsi();
    void reverseDateTime_data();
    void reverseDateTime();
    void convertDateTimeToMilli_data();
    void convertDateTimeToMilli();
    void milliRoundTrip_data();
    void milliRoundTrip();
    void milliEdgeTexts();
    void convertDateToMilli();
    void longDates_data();
    void longDates();
    void convertStringToShamsi_data();
    void convertStringToShamsi();
    void birthdays_data();
    void birthdays();
    void daysRemainingAndBetween();
    void currentTextsFollowTheChoice();
    void weekdayNames_data();
    void weekdayNames();
    void clockText();

private:
    // The choice is stored as text, and the routines treat values other than "0" and "1"
    // differently: for "2", dateAddDay() works in Gregorian, convertDateTimeToMilli() gives 0 and
    // currentDateForShow() gives an empty text.
    void setLang(const QString &v) { MyPreferences::setString(QStringLiteral("selected_lang"), v); }
    // Replaces the clock MyDate reads with one that stands still, so day counts and "current"
    // texts have fixed answers. It must be called before the routine under test and lasts until
    // cleanup().
    void fixNow(QDate d, QTime t = QTime(12, 0, 0))
    {
        const QDateTime at(d, t);
        // The date-time is captured by copy, because the clock is called after this function has
        // returned.
        MyDate::setClock([at] { return at; });
    }
    // Builds the day through MyDate's own Jalali calendar, so a mistake in that calendar could
    // cancel out in tests that use it. The rows of convertToShamsi_data() tie Jalali days to
    // literal Gregorian ones instead.
    static QDate j(int y, int m, int d) { return MyDate::jalali().dateFromParts(y, m, d); }

    // A member rather than a local, so the temporary environment outlives initTestCase() and
    // serves the whole run.
    std::unique_ptr<TempEnv> m_env;
};

void TestMyDate::initTestCase()
{
    // The environment has to be in place before the preferences are loaded on the next line.
    m_env = std::make_unique<TempEnv>();
    MyPreferences::loadPref();
}

// Qt calls this before each data row as well, so a choice set by one row cannot reach the next.
void TestMyDate::init() { setLang(QString()); }

// Runs after a failed check too, since a failing QCOMPARE only returns from the test function. A
// fixed clock therefore never leaks into the following test.
void TestMyDate::cleanup() { MyDate::setClock({}); }

// The result has two digits and fits a minute or second: one digit gets a leading zero, 0 to 59
// stay, and anything larger, or an empty text, becomes "00".
void TestMyDate::checkZero_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("one digit") << "7"
                               << "07";
    QTest::newRow("empty") << ""
                           << "00";
    QTest::newRow("too large") << "75"
                               << "00";
    // The dot is dropped before the range counts: "5.0" turns into "50", which is below 60 and
    // stays.
    QTest::newRow("dot removed") << "5.0"
                                 << "50";
    QTest::newRow("two digits") << "08"
                                << "08";
    QTest::newRow("59 kept") << "59"
                             << "59";
    QTest::newRow("60") << "60"
                        << "00";
}

void TestMyDate::checkZero()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(MyDate::checkZero(in), out);
}

// The Jalali rows cross the places where month lengths change: months 1 to 6 have 31 days, 7 to 11
// have 30, and month 12 has 29, or 30 in a leap year.
void TestMyDate::dateAddDay_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");
    QTest::newRow("end of leap Jalali year") << "0"
                                             << "1403/12/30" << 1 << "1404/01/01";
    QTest::newRow("end of common Jalali year") << "0"
                                               << "1402/12/29" << 1 << "1403/01/01";
    QTest::newRow("back over leap day") << "0"
                                        << "1404/01/01" << -1 << "1403/12/30";
    QTest::newRow("month 6 to 7") << "0"
                                  << "1403/06/31" << 1 << "1403/07/01";
    QTest::newRow("month 7 back to 6") << "0"
                                       << "1403/07/01" << -1 << "1403/06/31";
    QTest::newRow("month 11 has 30 days") << "0"
                                          << "1403/11/30" << 1 << "1403/12/01";
    // 1403 is a leap year: 6 x 31 + 5 x 30 + 30 = 366 days, so adding 366 lands on the first day
    // of 1404.
    QTest::newRow("a whole leap year") << "0"
                                       << "1403/01/01" << 366 << "1404/01/01";
    // 1402 is a common year and its month 12 ends on day 29. A date that does not exist comes back
    // unchanged; it is neither rolled forward nor emptied.
    QTest::newRow("no such Jalali day kept") << "0"
                                             << "1402/12/30" << 1 << "1402/12/30";
    // This row and the three after it pin leap years far ahead: 1436 and 1469 have a day 30 in
    // month 12, while 1437 goes from day 29 straight to 1438.
    QTest::newRow("into 1436's leap day") << "0"
                                          << "1436/12/29" << 1 << "1436/12/30";
    QTest::newRow("1436's leap day to 1437") << "0"
                                             << "1436/12/30" << 1 << "1437/01/01";
    QTest::newRow("1469's leap day to 1470") << "0"
                                             << "1469/12/30" << 1 << "1470/01/01";
    QTest::newRow("1437 is common") << "0"
                                    << "1437/12/29" << 1 << "1438/01/01";
    QTest::newRow("Gregorian leap day") << "1"
                                        << "2024/02/28" << 1 << "2024/02/29";
    QTest::newRow("Gregorian common year") << "1"
                                           << "2023/02/28" << 1 << "2023/03/01";
    QTest::newRow("Gregorian year end") << "1"
                                        << "2024/12/31" << 1 << "2025/01/01";
    QTest::newRow("any non-zero choice is Gregorian") << "2"
                                                      << "2024/12/31" << 1 << "2025/01/01";
}

void TestMyDate::dateAddDay()
{
    QFETCH(QString, lang);
    QFETCH(QString, date);
    QFETCH(int, days);
    QFETCH(QString, expected);
    setLang(lang);
    QCOMPARE(MyDate::dateAddDay(date, days), expected);
}

// The input is Gregorian with dashes, as the server sends it, and the output is Jalali with
// slashes. The selected_lang choice is not set here, since the direction is fixed.
void TestMyDate::convertToShamsi_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("out");
    QTest::newRow("Nowruz 1403, no time") << "2024-03-20" << false << "1403/01/01 00:00:00";
    QTest::newRow("server date-time") << "2024-07-30 08:07:06" << false << "1403/05/09 08:07:06";
    QTest::newRow("reversed") << "2024-07-30 08:07:06" << true << "08:07:06 - 1403/05/09";
    // Surrounding spaces are ignored and missing seconds are filled with 00, just as a missing
    // time becomes 00:00:00 in the first row.
    QTest::newRow("leap day of 1403") << " 2025-03-20 23:59 " << false << "1403/12/30 23:59:00";
    QTest::newRow("Nowruz 1404") << "2025-03-21" << false << "1404/01/01 00:00:00";
    QTest::newRow("leap day of 1436") << "2058-03-20 10:11:12" << false << "1436/12/30 10:11:12";
    QTest::newRow("Nowruz 1437") << "2058-03-21" << false << "1437/01/01 00:00:00";
    QTest::newRow("leap day of 1469") << "2091-03-20" << false << "1469/12/30 00:00:00";
    QTest::newRow("Nowruz 1470") << "2091-03-21" << false << "1470/01/01 00:00:00";
    // A date that cannot be converted gives the bare separator " - ", the same text whether or not
    // the reversed order is asked for.
    QTest::newRow("zero date") << "0000-00-00 00:00:00" << false << " - ";
    QTest::newRow("zero date reversed") << "0000-00-00 00:00:00" << true << " - ";
    QTest::newRow("year below 100") << "0099-01-01" << false << " - ";
}

void TestMyDate::convertToShamsi()
{
    QFETCH(QString, in);
    QFETCH(bool, reverse);
    QFETCH(QString, out);
    QCOMPARE(MyDate::convertToShamsi(in, reverse), out);
}

// Both separators, " - " and a plain space, lead to the same swapped text with " - " in the
// middle. Without a time there is nothing to swap and the text is returned as it is.
void TestMyDate::reverseDateTime_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("stored form") << "1403/05/09 - 08:07:06"
                                 << "08:07:06 - 1403/05/09";
    QTest::newRow("server form") << "1403/05/09 08:07:06"
                                 << "08:07:06 - 1403/05/09";
    QTest::newRow("date only") << "1403/05/09"
                               << "1403/05/09";
}

void TestMyDate::reverseDateTime()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(MyDate::reverseDateTime(in), out);
}

// The text must have a date, a dash and at least an hour. Whatever cannot be read as a real moment
// in the chosen calendar gives 0.
void TestMyDate::convertDateTimeToMilli_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QDateTime>("expected"); // invalid: 0
    const QDate d(2024, 7, 30);
    QTest::newRow("no dash") << "0"
                             << "1403/05/09" << QDateTime();
    // Minutes and seconds may be left out and count as zero, so "10" means 10:00:00.
    QTest::newRow("hour only") << "0"
                               << "1403/05/09 - 10" << QDateTime(d, QTime(10, 0));
    QTest::newRow("full Jalali") << "0"
                                 << "1403/05/09 - 08:07:06" << QDateTime(d, QTime(8, 7, 6));
    QTest::newRow("Gregorian") << "1"
                               << "2024/07/30 - 10:20:30" << QDateTime(d, QTime(10, 20, 30));
    // Month 13 is refused here and not rolled into the next year, unlike in
    // dayesBetwean2DateGeorguic().
    QTest::newRow("month 13") << "0"
                              << "1403/13/01 - 10:00:00" << QDateTime();
    QTest::newRow("missing day") << "0"
                                 << "1403/05 - 10:00:00" << QDateTime();
    QTest::newRow("not a Jalali leap day") << "0"
                                           << "1402/12/30 - 10:00:00" << QDateTime();
    QTest::newRow("other choice") << "2"
                                  << "2024/07/30 - 10:20:30" << QDateTime();
    QTest::newRow("empty") << "0"
                           << "" << QDateTime();
}

void TestMyDate::convertDateTimeToMilli()
{
    QFETCH(QString, lang);
    QFETCH(QString, in);
    QFETCH(QDateTime, expected);
    setLang(lang);
    QCOMPARE(MyDate::convertDateTimeToMilli(in), expected.isValid() ? expected.toMSecsSinceEpoch() : 0);
}

// Going there and back shows that both directions agree, but an error shared by both would pass.
// The rows of convertDateTimeToMilli_data() compare the first direction with Qt.
void TestMyDate::milliRoundTrip_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::newRow("Jalali") << "0"
                            << "1403/05/09 - 08:07:06";
    QTest::newRow("Jalali leap day, last second") << "0"
                                                  << "1403/12/30 - 23:59:59";
    QTest::newRow("Jalali first day") << "0"
                                      << "1404/01/01 - 00:00:00";
    QTest::newRow("Jalali leap day of 1436") << "0"
                                             << "1436/12/30 - 12:00:00";
    QTest::newRow("Nowruz 1470") << "0"
                                 << "1470/01/01 - 06:30:00";
    QTest::newRow("Gregorian") << "1"
                               << "2024/02/29 - 13:45:00";
}

void TestMyDate::milliRoundTrip()
{
    QFETCH(QString, lang);
    QFETCH(QString, text);
    setLang(lang);
    const qint64 ms = MyDate::convertDateTimeToMilli(text);
    // 0 is the answer for an unreadable text, so it is ruled out first; otherwise the next line
    // would format the epoch and report a confusing mismatch.
    QVERIFY(ms != 0);
    QCOMPARE(MyDate::convertTimeMilliToDateTime(QString::number(ms)), text);
}

// "null" and an empty text have no date and give an empty text, while "0" is a real moment, the
// epoch, and is written out like any other.
void TestMyDate::milliEdgeTexts()
{
    setLang(QStringLiteral("0"));
    QCOMPARE(MyDate::convertTimeMilliToDateTime(QStringLiteral("null")), QString());
    QCOMPARE(MyDate::convertTimeMilliToDateTime(QString()), QString());
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0);
    QCOMPARE(MyDate::convertTimeMilliToDateTime(QStringLiteral("0")), MyDate::dateTimeText(epoch, MyDate::jalali()));
    // Only year and month are checked: the epoch is 1348/10/11 in UTC, but west of it the local
    // day is still 1348/10/10.
    QVERIFY(MyDate::convertTimeMilliToDateTime(QStringLiteral("0")).startsWith(QLatin1String("1348/10/")));
}

// A date without a time stands for the start of that day in local time. Days missing from the
// chosen calendar, such as 1404/12/30, and choices other than "0" and "1" give 0.
void TestMyDate::convertDateToMilli()
{
    setLang(QStringLiteral("0"));
    QCOMPARE(MyDate::convertDateToMilli(QStringLiteral("1403/01/01")),
             QDate(2024, 3, 20).startOfDay().toMSecsSinceEpoch());
    QCOMPARE(MyDate::convertDateToMilli(QString()), 0);
    QCOMPARE(MyDate::convertDateToMilli(QStringLiteral("1436/12/30")),
             QDate(2058, 3, 20).startOfDay().toMSecsSinceEpoch());
    QCOMPARE(MyDate::convertDateToMilli(QStringLiteral("1404/12/30")), 0);
    setLang(QStringLiteral("1"));
    QCOMPARE(MyDate::convertDateToMilli(QStringLiteral("2024/03/20")),
             QDate(2024, 3, 20).startOfDay().toMSecsSinceEpoch());
    setLang(QStringLiteral("3"));
    QCOMPARE(MyDate::convertDateToMilli(QStringLiteral("2024/03/20")), 0);
}

// The digits are joined into one number, which sorts like the date itself. A full date-time has 14
// digits, 14030509080706, far beyond a 32-bit int, hence the qint64 columns.
void TestMyDate::longDates_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<qint64>("full");
    QTest::addColumn<qint64>("dateOnly");
    QTest::newRow("date") << "1403/05/09" << qint64(14030509) << qint64(14030509);
    QTest::newRow("date-time") << "1403/05/09 - 08:07:06" << qint64(14030509080706) << qint64(14030509);
    QTest::newRow("empty") << "" << qint64(0) << qint64(0);
    // Too short to hold a date: the full form still takes the digit as a number, while the
    // date-only form gives 0.
    QTest::newRow("one character") << "7" << qint64(7) << qint64(0);
}

void TestMyDate::longDates()
{
    QFETCH(QString, in);
    QFETCH(qint64, full);
    QFETCH(qint64, dateOnly);
    QCOMPARE(MyDate::convertDateToLongDate(in), full);
    QCOMPARE(MyDate::convertOnlyDateToLongDate(in), dateOnly);
}

// A time after the date is ignored. Failure is reported as 0/1/1, so callers can recognise it by
// the year 0.
void TestMyDate::convertStringToShamsi_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::newRow("date-time") << "1403/05/09 - 08:07:06" << 1403 << 5 << 9;
    QTest::newRow("leap day") << "1403/12/30" << 1403 << 12 << 30;
    QTest::newRow("no such day") << "1402/12/30" << 0 << 1 << 1;
    QTest::newRow("1436's leap day") << "1436/12/30" << 1436 << 12 << 30;
    QTest::newRow("1404 is common") << "1404/12/30" << 0 << 1 << 1;
    QTest::newRow("two pieces") << "1403/05" << 0 << 1 << 1;
}

void TestMyDate::convertStringToShamsi()
{
    QFETCH(QString, in);
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    // The outer parentheses are needed: braces do not protect commas in a macro argument, so the
    // preprocessor would split the initialiser.
    QCOMPARE(MyDate::convertStringToShamsi(in), (JalaliDate{y, m, d}));
}

// The choice stays as init() leaves it for all rows, so it is the birthday's own text, 1370 or
// 1990, that decides the calendar.
void TestMyDate::birthdays_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<int>("days"); // -1: none
    // In a common year the birthday moves back to the last day of the month: 1402/12/01 plus 28
    // days is 1402/12/29. In leap year 1403 it keeps day 30, one day later.
    QTest::newRow("30 Esfand in a common year") << j(1402, 12, 1) << "1370/12/30" << 28;
    QTest::newRow("30 Esfand in a leap year") << j(1403, 12, 1) << "1370/12/30" << 29;
    QTest::newRow("30 Esfand in 1436") << j(1436, 12, 1) << "1370/12/30" << 29;
    QTest::newRow("30 Esfand in 1437") << j(1437, 12, 1) << "1370/12/30" << 28;
    QTest::newRow("Nowruz after 1436's leap day") << j(1436, 12, 30) << "1370/01/01" << 1;
    QTest::newRow("Jalali today") << j(1403, 5, 9) << "1370/05/09" << 0;
    // The next one is 1404/05/09. The span from 1403/05/09 has 366 days because it contains
    // 1403/12/30, and one of them is already over.
    QTest::newRow("Jalali passed yesterday") << j(1403, 5, 10) << "1370/05/09" << 365;
    QTest::newRow("29 Feb in a common year") << QDate(2023, 2, 1) << "1990/02/29" << 27;
    QTest::newRow("29 Feb in a leap year") << QDate(2024, 2, 1) << "1990/02/29" << 28;
    // The coming birthday falls in 2024, a leap year, so the count runs to 29 February itself: 365
    // days from 1 March 2023.
    QTest::newRow("29 Feb passed, next year leap") << QDate(2023, 3, 1) << "1990/02/29" << 365;
    QTest::newRow("Gregorian today") << QDate(2024, 7, 30) << "1990/07/30" << 0;
    // Only 29 February is pulled back to the month's end. 31 April rolls over to 1 May, 30 days
    // after 1 April.
    QTest::newRow("day beyond month end rolls") << QDate(2023, 4, 1) << "1990/04/31" << 30;
    QTest::newRow("month 13") << j(1403, 5, 9) << "1370/13/01" << -1;
    QTest::newRow("two pieces") << j(1403, 5, 9) << "1370/05" << -1;
    QTest::newRow("day 0") << j(1403, 5, 9) << "1370/05/00" << -1;
    QTest::newRow("not a date") << j(1403, 5, 9) << "abc" << -1;
}

void TestMyDate::birthdays()
{
    QFETCH(QDate, today);
    QFETCH(QString, birthday);
    QFETCH(int, days);
    // Half an hour before midnight, a count based on elapsed hours instead of calendar days would
    // come out too low.
    fixNow(today, QTime(23, 30));
    const auto got = MyDate::howMuchDayToBirthday(birthday);
    if (days < 0)
        QVERIFY(!got.has_value());
    else
        QCOMPARE(got.value_or(-1), days);
}

// Today is fixed at 1403/12/30, which is 2025/03/20, so the same day serves both calendars. Counts
// are signed: positive for days to come, negative for days gone by.
void TestMyDate::daysRemainingAndBetween()
{
    fixNow(j(1403, 12, 30));
    setLang(QStringLiteral("0"));
    QCOMPARE(MyDate::howDayRemining(QStringLiteral("1404/01/01")), 1);
    QCOMPARE(MyDate::howDayRemining(QStringLiteral("1403/12/29")), -1);
    QCOMPARE(MyDate::dayesBetwean2Date(QStringLiteral("1404/01/01"), QStringLiteral("1403/12/29")), 2);
    // The second date does not exist, as 1402 is not a leap year, and the difference then falls to
    // 0.
    QCOMPARE(MyDate::dayesBetwean2Date(QStringLiteral("1404/01/01"), QStringLiteral("1402/12/30")), 0);
    QCOMPARE(MyDate::dayUntilToday(QStringLiteral("1404/01/10"), false), 10);
    // The flag set to true reads the text as Gregorian even though the choice is still "0".
    QCOMPARE(MyDate::dayUntilToday(QStringLiteral("2025/03/21"), true), 1);

    setLang(QStringLiteral("1"));
    QCOMPARE(MyDate::howDayRemining(QStringLiteral("2025/03/21")), 1);
    QCOMPARE(MyDate::howDayRemining(QStringLiteral("2025/03/19")), -1);
    QCOMPARE(MyDate::dayesBetwean2DateGeorguic(QStringLiteral("2024/03/01"), QStringLiteral("2024/02/28")), 2);
    // Here month 13 rolls over: 2024/13/01 counts as 2025/01/01, one day after 2024/12/31.
    QCOMPARE(MyDate::dayesBetwean2DateGeorguic(QStringLiteral("2024/13/01"), QStringLiteral("2024/12/31")), 1);
}

// One fixed moment is written in every form. Without a new choice the texts are Jalali;
// currentDateGerogios() is Gregorian regardless.
void TestMyDate::currentTextsFollowTheChoice()
{
    fixNow(QDate(2024, 7, 30), QTime(8, 7, 6));
    QCOMPARE(MyDate::currentDateTime(), QStringLiteral("1403/05/09 - 08:07:06"));
    QCOMPARE(MyDate::currentDate(), QStringLiteral("1403/05/09"));
    QCOMPARE(MyDate::currentDateLong(), 14030509);
    // This form has neither slashes nor colons, which file names cannot hold on every system.
    QCOMPARE(MyDate::currentDateTimeForExport(), QStringLiteral("14030509_080706"));
    QCOMPARE(MyDate::currentDateGerogios(), QStringLiteral("2024/07/30"));
    setLang(QStringLiteral("1"));
    QCOMPARE(MyDate::currentDate(), QStringLiteral("2024/07/30"));
    QCOMPARE(MyDate::currentDateTime(), QStringLiteral("2024/07/30 - 08:07:06"));
}

void TestMyDate::weekdayNames_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");
    // 2024-07-27 is a Saturday.
    const char16_t *names[] = {u"شنبه", u"یک شنبه", u"دو شنبه", u"سه شنبه", u"چهار شنبه", u"پنج شنبه", u"جمعه"};
    // The names start with Saturday, the first day of the Iranian week, so index i belongs to the
    // day i days after 27 July.
    for (int i = 0; i < 7; ++i) {
        const QDate d = QDate(2024, 7, 27).addDays(i);
        QTest::newRow(qPrintable(d.toString(Qt::ISODate))) << d << QString::fromUtf16(names[i]);
    }
}

void TestMyDate::weekdayNames()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    fixNow(day);
    const QString shown = MyDate::currentDateForShow();
    QVERIFY2(shown.endsWith(u' ' + name), qPrintable(shown));
    // "شنبه" is the tail of every other name: the whole last word group must match.
    QCOMPARE(shown.mid(shown.indexOf(u'\n') + 10), name);
}

// The two layouts differ in more than the calendar: Jalali puts the weekday last, after the time,
// while Gregorian opens with it on a line of its own.
void TestMyDate::clockText()
{
    fixNow(QDate(2024, 7, 30), QTime(8, 7, 6));
    QCOMPARE(MyDate::currentDateForShow(),
             QStringLiteral("<bold>9<//bold> <bold>مرداد<//bold> <bold>1403<//bold>\n08:07:06 سه شنبه"));
    setLang(QStringLiteral("1"));
    QCOMPARE(MyDate::currentDateForShow(),
             QStringLiteral("Tuesday\n<bold>30<//bold> <bold>July<//bold> <bold>2024<//bold>\n08:07:06"));
    setLang(QStringLiteral("2"));
    QCOMPARE(MyDate::currentDateForShow(), QString());
}

// Builds a main() around QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestMyDate)
#include "tst_mydate.moc"
