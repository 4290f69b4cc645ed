/*
 * Checks the sales chart, day summary and alert figures by storing rows in a test account and
 * comparing the calculated results with fixed expectations. QtTest runs init() before each test
 * function or data row and cleanup() after it, so a case starts with an account of its own. A case
 * that depends on the date injects it with setToday() before it asks for any figure. Documents are
 * stored through add(), persons directly through DB::insert. The language, the clock, the login
 * role and the access rights outlive a single case, so init() and cleanup() put them back.
 */
#include "TestAccount.h"
#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "lists/DashboardAlerts.h"
#include "lists/DaySummary.h"
#include "lists/SalesChart.h"

#include <QtTest>

#include <memory>

// The dashboard's sales chart, day summary and alert counts on a fixture of one account, with
// an injected today.
class TestDashboardFigures : public QObject
{
    Q_OBJECT
private slots:
    // One environment serves the whole run, while the account inside it is replaced for each case.
    void initTestCase() { m_env = std::make_unique<TempEnv>(); }
    void init();
    void cleanup();

    void chart_data();
    void chart();
    void summaryOfEmptyDay();
    void summary();
    void summaryOfLongAmounts_data();
    void summaryOfLongAmounts();
    void summaryTitle();
    void cheques_data();
    void cheques();
    void birthdays_data();
    void birthdays();
    void sharedDatesCountEveryRow();
    void alertRows();
    void arrangement_data();
    void arrangement();

private:
    // Declared before m_account, so it is destroyed after it: members go in reverse order of
    // declaration, and the account must not outlive its environment.
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<TestAccount> m_account;
};

namespace {

// The fiscal year the test account is created with and the one add() writes by default. Rows meant
// to be left out for their year carry year + 1.
constexpr qint64 year = 3;

// Maps the language preference to the calendar the expectations are written in: "1" gives the
// Gregorian one, any other text the Jalali one.
const Calendar &calendarOf(const QString &lang)
{
    return lang == QLatin1String("1") ? MyDate::gregorian() : MyDate::jalali();
}

// Reads a plain "year/month/day" in the given calendar. The text must have three parts and no
// time: in "1404/01/02 - 10:00:00" the last part would be "02 - 10:00:00", which toInt() turns
// into 0.
QDate dayOf(const QString &text, const Calendar &cal)
{
    const QStringList p = text.split(u'/');
    return cal.dateFromParts(p[0].toInt(), p[1].toInt(), p[2].toInt());
}

// Fixes the application's clock at 15:00 on the given day. The lambda holds its own copy of the
// date-time, because the clock is read long after this function has returned.
void setToday(QDate today)
{
    const QDateTime at(today, QTime(15, 0));
    MyDate::setClock([at] { return at; });
}

// Stores one row and fills in the fiscal year and the entering user where the caller gave none. A
// value given by the caller wins, which is how a case places a row in another year or under
// another user. The list is taken by value, so the defaults never reach the caller's list.
qint64 add(const QString &table, KeyValues values)
{
    if (!KeyValue::find(values, QStringLiteral("year")))
        values << KeyValue(QStringLiteral("year"), year);
    if (!KeyValue::find(values, QStringLiteral("insert_by_user")))
        values << KeyValue(QStringLiteral("insert_by_user"), Login::getLoginUserName());
    return DB::insert(table, values, false, false);
}

} // namespace

void TestDashboardFigures::init()
{
    static int serial = 0;
    // The serial number gives each account a name of its own, dash1, dash2 and so on, so rows
    // stored by one case cannot add to the sums of the next.
    m_account =
        std::make_unique<TestAccount>(QStringLiteral("dash%1").arg(++serial), TestAccount::Create::Schema, year);
    // chart() and summaryTitle() may leave the Gregorian language set, and cleanup() does not undo
    // that, so it is reset here before a case starts.
    MyPreferences::setString(QStringLiteral("selected_lang"), QString());
}

void TestDashboardFigures::cleanup()
{
    // QtTest calls cleanup() after a failed case too, so a check that returned early cannot leave
    // the marketer role, a restricted right or a fixed clock behind for the next case.
    Login::setLogAsMarketer(false);
    for (const char *r : {"view_cheque", "view_person", "view_product"})
        Access::setValue(QString::fromLatin1(r), std::nullopt);
    MyDate::setClock({});
    m_account.reset();
}

// sales: "date|amount" rows, "date|amount|y" in the next fiscal year.
void TestDashboardFigures::chart_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QStringList>("sales");
    QTest::addColumn<QStringList>("current"); // first and last dates
    QTest::addColumn<QStringList>("previous"); // first and last dates
    QTest::addColumn<double>("todaySales");
    QTest::addColumn<double>("yesterdaySales");
    QTest::addColumn<double>("change");

    // 1404/01/02 is a Saturday: the week starts today, yesterday is the last day of the previous one.
    QTest::newRow("jalali saturday") << "" << false << "1404/01/02"
                                     << QStringList{"1404/01/01 - 10:00:00|100", "1404/01/02 - 09:00:00|150",
                                                    "1404/01/03 - 09:00:00|999", "1404/01/02|500|y",
                                                    "2025/03/22 - 09:00:00|700"}
                                     << QStringList{"1404/01/02", "1404/01/02"}
                                     << QStringList{"1403/12/25", "1404/01/01"} << 150.0 << 100.0 << 50.0;
    // The Gregorian week starts on Monday, so the current period is one day long and Sunday
    // belongs to the previous week. 1404/01/04 is the same day as 2025/03/24, yet its 50 is not
    // counted: sales are matched by their date in the chart's calendar. Today is therefore 0
    // against 200, a change of -100 percent.
    QTest::newRow("gregorian monday") << "1" << false << "2025/03/24"
                                      << QStringList{"2025/03/23 - 08:00:00|200", "1404/01/04 - 08:00:00|50"}
                                      << QStringList{"2025/03/24", "2025/03/24"}
                                      << QStringList{"2025/03/17", "2025/03/23"} << 0.0 << 200.0 << -100.0;
    // The current week runs from Saturday up to today and no further, here four days, while the
    // previous one is a full seven. The sale of 1403/12/24 is one day too old for it. The change
    // is (100 - 80) / 80 * 100 = 25.
    QTest::newRow("mid-week") << "" << false << "1404/01/05"
                              << QStringList{"1404/01/04 - 10:00:00|80", "1404/01/05|100", "1403/12/24|5"}
                              << QStringList{"1404/01/02", "1404/01/05"} << QStringList{"1403/12/25", "1404/01/01"}
                              << 100.0 << 80.0 << 25.0;
    // On the first of a month yesterday lies in the previous period, so its sales have to be found
    // there. 1403 has a 30th of Esfand, which makes that period 30 days long.
    QTest::newRow("day 1 after a 30-day month")
        << "" << true << "1404/01/01" << QStringList{"1403/12/30 - 10:00:00|40", "1404/01/01|40"}
        << QStringList{"1404/01/01", "1404/01/01"} << QStringList{"1403/12/01", "1403/12/30"} << 40.0 << 40.0 << 0.0;
    // 1404 ends on 12/29, so yesterday is the 29th and not a 30th that does not exist. A sale at
    // 23:59:59 still belongs to its day, and the one of 1404/11/30 falls before the previous
    // month.
    QTest::newRow("day 1 after a 29-day month")
        << "" << true << "1405/01/01" << QStringList{"1404/12/29 - 23:59:59|10", "1404/11/30|10"}
        << QStringList{"1405/01/01", "1405/01/01"} << QStringList{"1404/12/01", "1404/12/29"} << 0.0 << 10.0 << -100.0;
    // Added as doubles, 0.1 and 0.2 give 0.30000000000000004, so this row passes only if the sum
    // is made in decimals. With no sales yesterday there is nothing to divide by and the change is
    // given as 0.
    QTest::newRow("exact sums") << "" << false << "1404/01/05"
                                << QStringList{"1404/01/05 - 10:00:00|0.1", "1404/01/05 - 11:00:00|0.2"}
                                << QStringList{"1404/01/02", "1404/01/05"} << QStringList{"1403/12/25", "1404/01/01"}
                                << 0.3 << 0.0 << 0.0;
    // Two days' rows interleaved, one written without its time: each row counts for its own day.
    QTest::newRow("days interleaved") << "" << false << "1404/01/05"
                                      << QStringList{"1404/01/04 - 10:00:00|80", "1404/01/05 - 09:00:00|0.1",
                                                     "1404/01/04 - 11:00:00|20", "1404/01/05 - 12:00:00|0.2",
                                                     "1404/01/05|0.05"}
                                      << QStringList{"1404/01/02", "1404/01/05"}
                                      << QStringList{"1403/12/25", "1404/01/01"} << 0.35 << 100.0
                                      << (0.35 - 100.0) / 100.0 * 100;
    // Without sales the periods still have an entry for each day: 10 for the current month up to
    // today and 31 for the whole month before it.
    QTest::newRow("no sales") << "" << true << "1404/02/10" << QStringList{} << QStringList{"1404/02/01", "1404/02/10"}
                              << QStringList{"1404/01/01", "1404/01/31"} << 0.0 << 0.0 << 0.0;
}

void TestDashboardFigures::chart()
{
    QFETCH(QString, lang);
    QFETCH(bool, monthly);
    QFETCH(QString, today);
    QFETCH(QStringList, sales);
    QFETCH(QStringList, current);
    QFETCH(QStringList, previous);
    QFETCH(double, todaySales);
    QFETCH(double, yesterdaySales);
    QFETCH(double, change);

    // The language and the clock both have to be set before calculate(), which takes no date or
    // calendar and gets only the choice between week and month.
    MyPreferences::setString(QStringLiteral("selected_lang"), lang);
    const Calendar &cal = calendarOf(lang);
    setToday(dayOf(today, cal));
    for (const QString &s : sales) {
        const QStringList f = s.split(u'|');
        // The id -1 stands for the account itself: a row with it as seller is a sale, one with it
        // as buyer a purchase. A third field in the data text moves the sale to the next fiscal
        // year.
        add(QStringLiteral("buy_sell"), {{"seller_id", -1},
                                         {"buyer_id", 7},
                                         {"amount", f[1]},
                                         {"date_time", f[0]},
                                         {"year", f.size() > 2 ? year + 1 : year}});
    }
    // A purchase and a removed sale on today never count.
    add(QStringLiteral("buy_sell"), {{"seller_id", 7}, {"buyer_id", -1}, {"amount", "1000"}, {"date_time", today}});
    add(QStringLiteral("buy_sell"),
        {{"seller_id", -1}, {"buyer_id", 7}, {"amount", "1000"}, {"date_time", today}, {"remove", 1}});

    const SalesChart::Result r = SalesChart::calculate(monthly);
    QCOMPARE(r.current.first().date, current[0]);
    QCOMPARE(r.current.last().date, current[1]);
    QCOMPARE(r.previous.first().date, previous[0]);
    QCOMPARE(r.previous.last().date, previous[1]);
    // The lists hold one entry per calendar day, with both ends included, hence the + 1. From
    // 1404/01/02 to 1404/01/05 is a distance of three days and four entries.
    QCOMPARE(r.current.size(), qsizetype(dayOf(current[0], cal).daysTo(dayOf(current[1], cal)) + 1));
    QCOMPARE(r.previous.size(), qsizetype(dayOf(previous[0], cal).daysTo(dayOf(previous[1], cal)) + 1));
    // Compared with == because QCOMPARE on doubles allows a small relative difference and would
    // accept 0.30000000000000004 for 0.3. The message prints 17 digits so that such a difference
    // can be seen.
    QVERIFY2(r.todaySales == todaySales, qPrintable(QString::number(r.todaySales, 'g', 17)));
    QCOMPARE(r.yesterdaySales, yesterdaySales);
    QCOMPARE(r.salesChangePercent, change);
    QCOMPARE(r.current.last().dateLong, MyDate::convertDateToLongDate(today));
}

void TestDashboardFigures::summaryOfEmptyDay()
{
    // A day without rows still gives the eight lines, in a fixed order: sales, purchases,
    // payments, receipts, cheques paid, cheques received, returns of sales, returns of purchases.
    // summary() relies on that order when it compares by index.
    const QList<DaySummary::Line> lines = DaySummary::lines(QStringLiteral("1404/01/05"));
    QCOMPARE(lines.size(), 8);
    QStringList labels;
    for (const DaySummary::Line &l : lines) {
        labels << l.label;
        QCOMPARE(l.count, 0);
        QVERIFY(l.total.isZero());
    }
    QCOMPARE(labels, (QStringList{"فروش: ", "خرید: ", "پرداخت: ", "دریافت: ", "چک پرداختی: ", "چک دریافتی: ",
                                  "برگشت از فروش: ", "برگشت از خرید: "}));
    QCOMPARE(lines[1].shaded, true);
    QCOMPARE(lines[2].shaded, false);
}

void TestDashboardFigures::summary()
{
    const QString day = QStringLiteral("1404/01/05 - 10:00:00");
    add(QStringLiteral("buy_sell"), {{"seller_id", -1}, {"buyer_id", 7}, {"amount", "0.1"}, {"date_time", day}});
    add(QStringLiteral("buy_sell"), {{"seller_id", -1}, {"buyer_id", 7}, {"amount", "0.2"}, {"date_time", day}});
    // Neither this removed sale nor the one of the next year below may reach the sales line, which
    // stays at 0.1 + 0.2 = 0.3 from two rows.
    add(QStringLiteral("buy_sell"),
        {{"seller_id", -1}, {"buyer_id", 7}, {"amount", "50"}, {"date_time", day}, {"remove", 1}});
    add(QStringLiteral("buy_sell"),
        {{"seller_id", -1}, {"buyer_id", 7}, {"amount", "50"}, {"date_time", day}, {"year", year + 1}});
    add(QStringLiteral("buy_sell"), {{"seller_id", 7}, {"buyer_id", -1}, {"amount", "300"}, {"date_time", day}});
    // This payment runs between two other persons. With -1 on neither side it belongs to neither
    // the payment nor the receipt line, so the payment line stays at 0.
    add(QStringLiteral("pay_recive"), {{"payer_id", 7}, {"receiver_id", 8}, {"amount", "900"}, {"date_time", day}});
    add(QStringLiteral("pay_recive"), {{"payer_id", 7}, {"receiver_id", -1}, {"amount", "40"}, {"date_time", day}});
    // A cheque in state 3 is counted but its amount is not added. With the pending one below, the
    // line of received cheques shows 250 from 2 rows, not 1250.
    add(QStringLiteral("cheque"),
        {{"payer_id", 7}, {"receiver_id", -1}, {"amount", "1000"}, {"is_passed", 3}, {"date_time", day}});
    add(QStringLiteral("cheque"),
        {{"payer_id", 7}, {"receiver_id", -1}, {"amount", "250"}, {"is_passed", 1}, {"date_time", day}});
    add(QStringLiteral("cheque"),
        {{"payer_id", -1}, {"receiver_id", 7}, {"amount", "60"}, {"is_passed", 2}, {"date_time", day}});
    add(QStringLiteral("back_buy_sell"), {{"seller_id", -1}, {"buyer_id", 7}, {"amount", "15"}, {"date_time", day}});
    // Dated one day later, so the line for returned purchases stays empty. It also shows that a
    // date without a time is compared as a whole day.
    add(QStringLiteral("back_buy_sell"),
        {{"seller_id", 7}, {"buyer_id", -1}, {"amount", "25"}, {"date_time", "1404/01/06"}});

    const QList<DaySummary::Line> lines = DaySummary::lines(QStringLiteral("1404/01/05"));
    const QList<std::pair<QString, qint64>> want = {{"0.3", 2}, {"300", 1}, {"0", 0},  {"40", 1},
                                                    {"60", 1},  {"250", 2}, {"15", 1}, {"0", 0}};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(lines[i].total.toString(), want[i].first);
        QCOMPARE(lines[i].count, want[i].second);
    }
}

// Sales stored with more digits than a double holds: the day's sales line keeps every digit.
void TestDashboardFigures::summaryOfLongAmounts_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("shown");
    // 99999999999999999999999 + 2 carries through every digit. A double keeps about 17 significant
    // digits and would lose the final 1.
    QTest::newRow("23 nines and 2") << QStringList{"99999999999999999999999.0", "2.0"}
                                    << "100,000,000,000,000,000,000,001";
    QTest::newRow("short ones") << QStringList{"1500.0", "0.1", "0.2"} << "1,500.3";
}

void TestDashboardFigures::summaryOfLongAmounts()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, shown);
    for (const QString &a : amounts)
        add(QStringLiteral("buy_sell"),
            {{"seller_id", -1}, {"buyer_id", 7}, {"amount", a}, {"date_time", "1404/01/05 - 10:00:00"}});
    const DaySummary::Line sales = DaySummary::lines(QStringLiteral("1404/01/05")).at(0);
    // The double alone cannot carry the long sum, so longTotal is handed over with it and the
    // shown text must have every digit.
    QCOMPARE(Formater::amount(sales.total.toDouble(), sales.longTotal), shown);
}

void TestDashboardFigures::summaryTitle()
{
    setToday(MyDate::jalali().dateFromParts(1404, 1, 5));
    // For today the word for "today" takes the place of the weekday label handed in here. On any
    // other day that label is shown as it was given, which the "4" below makes visible.
    SalesData p = SalesChart::createSalesData(MyDate::jalali().dateFromParts(1404, 1, 5), MyDate::jalali(),
                                              QStringLiteral("سه‌شنبه"));
    QCOMPARE(DaySummary::title(p), QStringLiteral("1404/01/05 - امروز"));
    p = SalesChart::createSalesData(MyDate::jalali().dateFromParts(1404, 1, 4), MyDate::jalali(), QStringLiteral("4"));
    QCOMPARE(DaySummary::title(p), QStringLiteral("1404/01/04 - 4"));
    // In the Gregorian chart the date is today's Gregorian one.
    MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("1"));
    p = SalesChart::createSalesData(QDate(2025, 3, 25), MyDate::gregorian(), QStringLiteral("Tuesday"));
    QCOMPARE(DaySummary::title(p), QStringLiteral("2025/03/25 - امروز"));
    // 1404/01/03 is a Sunday. The expected name has a zero-width non-joiner between its two parts,
    // written as an escape because it cannot be seen in the text.
    QCOMPARE(SalesChart::weekdayLabel(MyDate::jalali().dateFromParts(1404, 1, 3), MyDate::jalali()),
             QStringLiteral("یک\u200Cشنبه"));
}

// One cheque a row: due in `due` days (empty: no date), its state and year, who entered it,
// the setting and the right.
void TestDashboardFigures::cheques_data()
{
    QTest::addColumn<QString>("setting"); // "" absent
    QTest::addColumn<int>("due");
    QTest::addColumn<int>("passed");
    QTest::addColumn<bool>("otherYear");
    QTest::addColumn<int>("right"); // -1: owner
    QTest::addColumn<bool>("ownRow");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("subtitle");

    // With no setting stored the alert looks 5 days ahead, so the rows with an empty setting
    // expect this subtitle, even those whose count is 0.
    const QString days5 = QStringLiteral("چک‌های سررسید تا 5 روز آینده");
    const QString today = QStringLiteral("چک‌های سررسید امروز");
    QTest::newRow("today, N 0") << "0" << 0 << 1 << false << -1 << true << 1 << today;
    QTest::newRow("yesterday") << "" << -1 << 1 << false << -1 << true << 0 << days5;
    // The last day of the range is included: on 1404/01/05 a cheque due on 1404/01/10 counts and
    // one due on 1404/01/11 does not.
    QTest::newRow("in N days") << "" << 5 << 1 << false << -1 << true << 1 << days5;
    QTest::newRow("in N + 1 days") << "" << 6 << 1 << false << -1 << true << 0 << days5;
    QTest::newRow("passed") << "" << 1 << 2 << false << -1 << true << 0 << days5;
    QTest::newRow("not passed") << "" << 1 << 3 << false << -1 << true << 0 << days5;
    QTest::newRow("state 0 as pending") << "" << 1 << 0 << false << -1 << true << 1 << days5;
    QTest::newRow("another year") << "" << 1 << 1 << true << -1 << true << 0 << days5;
    // The setting is held between 0 and 30. The pair of rows for 45 shows the limit from both
    // sides: day 30 counts, day 31 does not, and the subtitle names 30. The pair for -2 does the
    // same at the lower end.
    QTest::newRow("45 acts as 30") << "45" << 30 << 1 << false << -1 << true << 1
                                   << QStringLiteral("چک‌های سررسید تا 30 روز آینده");
    QTest::newRow("45, in 31 days") << "45" << 31 << 1 << false << -1 << true << 0
                                    << QStringLiteral("چک‌های سررسید تا 30 روز آینده");
    QTest::newRow("-2 acts as 0") << "-2" << 0 << 1 << false << -1 << true << 1 << today;
    QTest::newRow("-2, tomorrow") << "-2" << 1 << 1 << false << -1 << true << 0 << today;
    // Right 1 narrows the count to cheques the logged-in user entered, and right 0 gives 0 even
    // for an own cheque.
    QTest::newRow("own only, another's") << "" << 1 << 1 << false << 1 << false << 0 << days5;
    QTest::newRow("own only, own") << "" << 1 << 1 << false << 1 << true << 1 << days5;
    QTest::newRow("no right") << "" << 1 << 1 << false << 0 << true << 0 << days5;
}

void TestDashboardFigures::cheques()
{
    QFETCH(QString, setting);
    QFETCH(int, due);
    QFETCH(int, passed);
    QFETCH(bool, otherYear);
    QFETCH(int, right);
    QFETCH(bool, ownRow);
    QFETCH(int, count);
    QFETCH(QString, subtitle);

    const QDate today = MyDate::jalali().dateFromParts(1404, 1, 5);
    setToday(today);
    if (!setting.isEmpty())
        Settings::setString(QStringLiteral("cheque_due_alert_days"), setting, false);
    // Rights are tested as a marketer. With -1 the case keeps the owner's login and sets no right.
    if (right >= 0) {
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_cheque"), right);
    }
    add(QStringLiteral("cheque"), {{"payer_id", 7},
                                   {"receiver_id", -1},
                                   {"amount", "100"},
                                   {"is_passed", passed},
                                   {"due_date", MyDate::dateText(today.addDays(due), MyDate::jalali()) + " - 00:00:00"},
                                   {"year", otherYear ? year + 1 : year},
                                   {"insert_by_user", ownRow ? Login::getLoginUserName() : QStringLiteral("other")}});
    // A cheque without a readable date never counts.
    add(QStringLiteral("cheque"), {{"payer_id", 7}, {"receiver_id", -1}, {"is_passed", 1}, {"due_date", "no date"}});
    QCOMPARE(DashboardAlerts::dueSoonChequeCount(), count);
    // The count is passed in as 1 rather than taken from above, because a row with count 0 is left
    // out and its subtitle could not be checked.
    const auto rows = DashboardAlerts::rows({}, 1, 0);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].subtitle, subtitle);
}

void TestDashboardFigures::birthdays_data()
{
    QTest::addColumn<QString>("today"); // Gregorian
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("count");

    QTest::newRow("today, N 0") << "2025/03/25"
                                << "0"
                                << "1990/03/25" << -1 << 1;
    // With no setting stored the range is 3 days, so from 25 March the 28th still counts and the
    // 29th does not. The year of birth plays no part in the comparison.
    QTest::newRow("in N days") << "2025/03/25"
                               << ""
                               << "1990/03/28" << -1 << 1;
    QTest::newRow("in N + 1 days") << "2025/03/25"
                                   << ""
                                   << "1990/03/29" << -1 << 0;
    QTest::newRow("yesterday") << "2025/03/25"
                               << ""
                               << "1990/03/24" << -1 << 0;
    QTest::newRow("29 February, common year") << "2025/02/28"
                                              << "0"
                                              << "2000/02/29" << -1 << 1;
    // 1403 has a 30th of Esfand, 1404 does not: 1404/12/29 is 2026-03-20.
    QTest::newRow("30 Esfand in a 29-day year") << "2026/03/20"
                                                << "0"
                                                << "1370/12/30" << -1 << 1;
    // Mehr has 30 days: the 31st comes on the 30th (1404/07/30 is 2025-10-22).
    QTest::newRow("31st in a 30-day month") << "2025/10/22"
                                            << "0"
                                            << "1370/07/31" << -1 << 1;
    // 2025/03/25 is 1404/01/05, so 1370/01/05 read as a Jalali date falls on today.
    QTest::newRow("below 1901 is Jalali") << "2025/03/25"
                                          << "0"
                                          << "1370/01/05" << -1 << 1;
    // The first year taken as Gregorian. Read as 5 January it is far from today, whereas a Jalali
    // reading would give the 5th of Farvardin, which is today, and a count of 1.
    QTest::newRow("1901 is Gregorian") << "2025/03/25"
                                       << "0"
                                       << "1901/01/05" << -1 << 0;
    QTest::newRow("no right") << "2025/03/25"
                              << ""
                              << "1990/03/25" << 0 << 0;
    QTest::newRow("not a date") << "2025/03/25"
                                << ""
                                << "1990/13/45" << -1 << 0;
}

void TestDashboardFigures::birthdays()
{
    QFETCH(QString, today);
    QFETCH(QString, setting);
    QFETCH(QString, birthday);
    QFETCH(int, right);
    QFETCH(int, count);

    setToday(dayOf(today, MyDate::gregorian()));
    if (!setting.isEmpty())
        Settings::setString(QStringLiteral("birthday_alert_days"), setting, false);
    if (right >= 0) {
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_person"), right);
    }
    // Stored without add(), so the person gets no fiscal year. The removed person below has the
    // same birthday and must not raise the count to 2.
    DB::insert(QStringLiteral("person"),
               {{"name", "علی"}, {"birthday", birthday}, {"insert_by_user", Login::getLoginUserName()}}, false, false);
    DB::insert(QStringLiteral("person"), {{"name", "رضا"}, {"birthday", birthday}, {"remove", 1}}, false, false);
    QCOMPARE(DashboardAlerts::birthdayAlertCount(), count);
}

void TestDashboardFigures::sharedDatesCountEveryRow()
{
    // Many rows share a date: each counts once for itself, whatever the rows seen before it.
    const QDate today = MyDate::jalali().dateFromParts(1404, 1, 5);
    setToday(today);
    const auto due = [&](int days) -> QString {
        return MyDate::dateText(today.addDays(days), MyDate::jalali()) + " - 00:00:00";
    };
    // Within the 5 days are the three cheques due tomorrow and the one due in 2 days, which makes
    // 4. The two due in 9 days are out of range.
    for (const int days : {1, 9, 1, 1, 9, 2})
        add(QStringLiteral("cheque"),
            {{"payer_id", 7}, {"receiver_id", -1}, {"is_passed", 1}, {"due_date", due(days)}});
    // Shares its due date with cheques that count but has been passed, so its state must be looked
    // at for the row itself and not remembered by date.
    add(QStringLiteral("cheque"), {{"payer_id", 7}, {"receiver_id", -1}, {"is_passed", 2}, {"due_date", due(1)}});
    QCOMPARE(DashboardAlerts::dueSoonChequeCount(), 4);
    // The same day as 1404/01/05, now named in the Gregorian calendar. Three birthdays fall on the
    // next day, one is weeks away and one is empty, so the count is 3.
    setToday(dayOf(QStringLiteral("2025/03/25"), MyDate::gregorian()));
    for (const char *birthday : {"1990/03/26", "1990/04/20", "1990/03/26", "", "1990/03/26"})
        DB::insert(QStringLiteral("person"), {{"name", "علی"}, {"birthday", QString::fromLatin1(birthday)}}, false,
                   false);
    QCOMPARE(DashboardAlerts::birthdayAlertCount(), 3);
}

void TestDashboardFigures::alertRows()
{
    const ProductAlertHooks::Counts products{2, 3};
    // Joins title and count into one text, so a single comparison checks which rows there are,
    // their order and their numbers.
    auto titles = [](const QList<DashboardAlerts::RowInfo> &rows) {
        QStringList t;
        for (const auto &r : rows)
            t << r.title + QString::number(r.count);
        return t;
    };
    QCOMPARE(titles(DashboardAlerts::rows(products, 4, 5)),
             (QStringList{"تاریخ انقضای کالا2", "موجودی کم کالا3", "سررسید چک4", "تولد اشخاص5"}));
    QCOMPARE(DashboardAlerts::rows(products, 4, 5).last().subtitle, QStringLiteral("تولدهای 3 روز آینده"));
    // A count of 0 makes no row, so with nothing to report the list is empty.
    QVERIFY(DashboardAlerts::rows({}, 0, 0).isEmpty());
    Login::setLogAsMarketer(true);
    // Without the right to see products both product rows disappear although their counts are 2
    // and 3. The cheque row is missing for its count of 0, and the birthday row stays.
    Access::setValue(QStringLiteral("view_product"), 0);
    QCOMPARE(titles(DashboardAlerts::rows(products, 0, 1)), QStringList{"تولد اشخاص1"});
}

void TestDashboardFigures::arrangement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<int>("rowWidth");
    // From 680 up the rows stand on one line and no row width is given. From 360 to 679 the
    // expected widths equal (width - 6) / 2 rounded down: 673 / 2 gives 336 and 354 / 2 gives 177.
    // Below 360 a row takes the full width.
    QTest::newRow("680") << 680 << true << 0;
    QTest::newRow("679") << 679 << false << 336;
    QTest::newRow("360") << 360 << false << 177;
    QTest::newRow("359") << 359 << false << 359;
}

void TestDashboardFigures::arrangement()
{
    QFETCH(int, width);
    QFETCH(bool, oneLine);
    QFETCH(int, rowWidth);
    const auto a = DashboardAlerts::arrange(width);
    QCOMPARE(a.oneLine, oneLine);
    QCOMPARE(a.rowWidth, rowWidth);
}

// Runs the tests with a QCoreApplication and so needs no display. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDashboardFigures)
#include "tst_dashboard_figures.moc"
