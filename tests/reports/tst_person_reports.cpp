// The report centre's periods (either calendar, local midnights across a short day) and the
// person reports over a small account: totals with and without a period or a person choice,
// the lists and export sheets of every person key, and that a list or export run leaves the
// totals alone.
#include "../person/PersonDocs.h"
#include "TempEnv.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "person/Person.h"
#include "reports/PersonHelper.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QtTest>

#include <cmath>
#include <ctime>

// QTest keeps column values in QVariants, so the query type is made known to the metatype system.
// totals_data() and lists_data() then carry whole queries from a row to its test through addColumn
// and QFETCH.
Q_DECLARE_METATYPE(ReportQuery)

using namespace persontest;

namespace {

// The instant is worked out in the process's local zone, so a result depends on the TZ set in
// initTestCase(). An invalid date gives 0, the value that stands for an open bound in the expected
// periods.
qint64 midnight(QDate d) { return d.isValid() ? QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch() : 0; }

// Persons 11 (علی) and 12 (رضا) trade; 13 (مینا) has nothing; 14 is removed.
struct Book
{
    // The ids are kept for the records that a list or sheet should show, plus inv3. The rows
    // expected nowhere (the removed invoice, the one of person 14, the payment with person 0) are
    // written without keeping their id.
    qint64 inv1 = 0, inv2 = 0, inv3 = 0, inv5 = 0;
    qint64 p1 = 0, p2 = 0, p3 = 0;
};

// Fills the account that is open, so a TestAccount must exist before the call. The dates are
// spread around the period of inMonth(): inv5 lies before it and p2 one day after it, while inv1
// and inv2 sit on its first and last day, which shows that both ends belong to it.
Book writeBook()
{
    Book b;
    for (auto [id, name] : {std::pair<qint64, const char *>{11, "علی"}, {12, "رضا"}, {13, "مینا"}, {14, "حذف شده"}})
        person(QString::fromUtf8(name), {{"person_id", id}});
    // The person is marked as removed after being written, and still gets a live invoice of 999
    // below. A total or list that looked at the invoice's own remove mark alone would take that
    // amount in.
    DB::db().exec(QStringLiteral("UPDATE person SET remove = 1 WHERE person_id = 14"));
    // علی joined on 1403/05/03 (2024-07-24), the others long before.
    DB::db().exec(QStringLiteral("UPDATE person SET insert_time_milli = %1 WHERE person_id = 11")
                      .arg(midnight(QDate(2024, 7, 24)) + 3600000));
    // The two sides of a record are the first two arguments of invoice() and payment(), with -1
    // for the account itself. In an invoice the first is the buyer and the second the seller; in a
    // payment the first gives the money and the second gets it.
    const auto on = [](const char *date) { return KeyValues{{"date_time", QString::fromLatin1(date)}}; };
    b.inv1 = invoice(11, -1, "100.1", on("1403/05/01 - 10:00:00")); // a sale to علی
    b.inv2 = invoice(-1, 12, "50.2", on("1403/05/10 - 10:00:00")); // a purchase from رضا
    b.inv3 = invoice(11, 12, "30", on("1403/05/05 - 10:00:00")); // between two persons
    invoice(14, -1, "999", on("1403/05/05 - 10:00:00")); // of a removed person
    b.inv5 = invoice(12, -1, "0.2", on("1403/04/01 - 10:00:00")); // an earlier sale to رضا
    KeyValues removed = on("1403/05/02 - 10:00:00");
    removed << KeyValue("remove", qint64(1));
    invoice(11, -1, "1000", removed);
    b.p1 = payment(11, -1, "60.1", on("1403/05/02 - 10:00:00")); // received from علی
    b.p2 = payment(-1, 12, "20.2", on("1403/05/11 - 10:00:00")); // paid to رضا
    b.p3 = payment(11, 12, "5", on("1403/05/03 - 10:00:00")); // علی paid رضا
    payment(0, -1, "7", on("1403/05/03 - 10:00:00")); // no person on one side
    cheque(11, -1, "1500");
    // The cheque is tied to inv1 after both exist, since the invoice's id is known only then. The
    // update has no WHERE and relies on this being the sole cheque of the account; sheets() finds
    // its 1500 in the row of inv1.
    DB::db().exec(QStringLiteral("UPDATE cheque SET buy_sell_id = %1").arg(b.inv1));
    // A product line with a free name and no stock item behind it: 2 units at 50.05 make the 100.1
    // of inv1. It gives the sale's export row the one product line that sheets() reads.
    line(QStringLiteral("buy_sell_id"), b.inv1, "0", "2", "50.05",
         {{"name", QStringLiteral("خدمت آزاد")}, {"unit", QStringLiteral("ساعت")}});
    // The persons' cached sums from the invoices' stored amounts.
    for (qint64 id : {11, 12, 13, 14})
        Person::update(id, false);
    // The sums are refreshed last, once the invoices and payments are in. Refreshed earlier, they
    // would lack the records written after them, and the balances compared in totals() and
    // debtAndRequestLists() would rest on old sums.
    return b;
}

ReportQuery allTime() { return ReportQuery{}; }

// Builds by hand what a date range carries: the long dates as yyyymmdd in the user's calendar and
// the milliseconds as local midnights. The upper millisecond is the midnight after the last day,
// so all of that day falls before it, whereas toLongDate names the last day itself.
ReportQuery periodQuery(QDate from, QDate to, qint64 fromLong, qint64 toLong)
{
    ReportQuery q;
    q.fromMilli = midnight(from);
    // The day is added to the date and not as 86,400,000 ms to the instant, so the bound stays on
    // a midnight when the clocks change in between.
    q.toMilli = midnight(to.addDays(1));
    q.fromLongDate = fromLong;
    q.toLongDate = toLong;
    q.hasPeriod = q.hasDatePeriod = true;
    return q;
}

// 1403/05/01 to 1403/05/10.
ReportQuery inMonth() { return periodQuery(QDate(2024, 7, 22), QDate(2024, 7, 31), 14030501, 14030510); }

// allPersons has to be switched off along with filling the list; the two fields together make the
// choice that personChosen() answers from in totals().
ReportQuery onlyPersons(QList<qint64> ids)
{
    ReportQuery q;
    q.allPersons = false;
    q.selectedPersons = std::move(ids);
    return q;
}

// Keeps the order of the rows, so comparing the result with a list of ids checks the sorting as
// well as the content.
QList<qint64> ids(const QList<ReportDetailStruct> &rows)
{
    QList<qint64> out;
    for (const ReportDetailStruct &r : rows)
        out << r.id;
    return out;
}

} // namespace

// A test that needs data opens an account of its own, fills it, and asks ReportRuns: calculate()
// for the totals, detail() with false for list rows and with true for an export sheet. QtTest runs
// initTestCase() first, then for a test with rows its _data slot, and cleanup() after each row.
class tst_PersonReports : public QObject
{
    Q_OBJECT
    TempEnv env;
    int m_users = 0;
    // The counter gives a new account name per call. A test function runs once per data row, so a
    // fixed name would let one row find the records written by the row before it.
    QString freshUser() { return QStringLiteral("personreports_%1").arg(++m_users); }

private slots:
    // Runs before the _data slots, which matters because totals_data() and lists_data() already
    // turn dates into milliseconds through inMonth().
    void initTestCase()
    {
        // A zone with summer time, so that a day of 23 hours comes up.
        qputenv("TZ", "Europe/Berlin");
        // Changing the environment variable alone need not reach the C library's zone data;
        // tzset() makes it read TZ again.
        tzset();
    }
    void cleanup()
    {
        // Both settings outlive a test function. Left in place, the fixed day or the Gregorian
        // choice of a period() row would reach the tests that follow, which write and expect
        // Jalali dates.
        MyDate::setClock({});
        MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("0"));
    }

    void period_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QDate>("today");
        // The rows use 0 for all time, 1 for today, 2 for the last week, 3 for the last month and
        // 4 for a range given as text. The from and to texts are filled for kind 4 alone.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("fromLong");
        QTest::addColumn<qint64>("toLong");
        // The first day and the day after the last one are given as dates, and period() turns them
        // into midnights. An invalid QDate stands for a bound of 0.
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QDate>("dayAfter");
        QTest::addColumn<bool>("endBeforeStart");
        const QDate d = QDate(2024, 8, 2); // 1403/05/12
        // Seven days with today among them: 1403/05/06 to 1403/05/12 is 2024-07-27 to 2024-08-02,
        // and the end bound is the midnight that opens 2024-08-03.
        QTest::newRow("last week, jalali") << "0" << d << 2 << ""
                                           << ""
                                           << "1403/05/06 تا 1403/05/12" << qint64(14030506) << qint64(14030512)
                                           << QDate(2024, 7, 27) << QDate(2024, 8, 3) << false;
        // Thirty days with today among them, not a calendar month: 18 days from 1403/04/14 to the
        // end of that 31-day month and 12 days of the next.
        QTest::newRow("last month") << "0" << d << 3 << ""
                                    << ""
                                    << "1403/04/14 تا 1403/05/12" << qint64(14030414) << qint64(14030512)
                                    << QDate(2024, 7, 4) << QDate(2024, 8, 3) << false;
        QTest::newRow("today") << "0" << d << 1 << ""
                               << ""
                               << "" << qint64(14030512) << qint64(14030512) << d << QDate(2024, 8, 3) << false;
        QTest::newRow("all") << "0" << d << 0 << ""
                             << ""
                             << "" << qint64(0) << qint64(0) << QDate() << QDate() << false;
        QTest::newRow("range, both") << "0" << d << 4 << "1403/05/01"
                                     << "1403/05/10"
                                     << "" << qint64(14030501) << qint64(14030510) << QDate(2024, 7, 22)
                                     << QDate(2024, 8, 1) << false;
        // An open start is accepted: the lower bounds stay 0 and the end still counts with its
        // whole day.
        QTest::newRow("range, only the end")
            << "0" << d << 4 << ""
            << "1403/05/10"
            << "" << qint64(0) << qint64(14030510) << QDate() << QDate(2024, 8, 1) << false;
        // An open end is not treated like an open start. The result has all bounds at 0 and is
        // reported as an end before the start, the same outcome as for the range given backwards
        // below.
        QTest::newRow("range, only the start") << "0" << d << 4 << "1403/05/01"
                                               << ""
                                               << "" << qint64(0) << qint64(0) << QDate() << QDate() << true;
        QTest::newRow("range, both empty") << "0" << d << 4 << ""
                                           << ""
                                           << "" << qint64(0) << qint64(0) << QDate() << QDate() << false;
        QTest::newRow("range, end before start") << "0" << d << 4 << "1403/05/10"
                                                 << "1403/05/01"
                                                 << "" << qint64(0) << qint64(0) << QDate() << QDate() << true;
        // The same seven days as in the first row, told in the other calendar: the label and the
        // long dates change while the midnights stay equal.
        QTest::newRow("last week, gregorian") << "1" << d << 2 << ""
                                              << ""
                                              << "2024/07/27 تا 2024/08/02" << qint64(20240727) << qint64(20240802)
                                              << QDate(2024, 7, 27) << QDate(2024, 8, 3) << false;
        // The clocks go forward on 2024-03-31: that day has 23 hours.
        QTest::newRow("today of 23 hours")
            << "1" << QDate(2024, 3, 31) << 1 << ""
            << ""
            << "" << qint64(20240331) << qint64(20240331) << QDate(2024, 3, 31) << QDate(2024, 4, 1) << false;
    }
    void period()
    {
        QFETCH(QString, lang);
        QFETCH(QDate, today);
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, label);
        QFETCH(qint64, fromLong);
        QFETCH(qint64, toLong);
        QFETCH(QDate, firstDay);
        QFETCH(QDate, dayAfter);
        QFETCH(bool, endBeforeStart);
        MyPreferences::setString(QStringLiteral("selected_lang"), lang);
        // The time of day is set to the afternoon on purpose, so a bound taken from the current
        // instant instead of from its midnight would miss the expected value by 15.5 hours.
        MyDate::setClock([today] { return QDateTime(today, QTime(15, 30)); });
        const ReportPeriod p = Report::computePeriod(kind, from, to);
        QCOMPARE(p.label, label);
        QCOMPARE(p.fromLongDate, fromLong);
        QCOMPARE(p.toLongDate, toLong);
        QCOMPARE(p.fromMilli, midnight(firstDay));
        QCOMPARE(p.toMilli, midnight(dayAfter));
        QCOMPARE(p.endBeforeStart, endBeforeStart);
        // Guards the row against losing its point: from midnight to midnight that day has
        // 82,800,000 ms. Without the summer-time zone it would be 86,400,000 and the other checks
        // would still pass.
        if (QByteArray(QTest::currentDataTag()) == "today of 23 hours")
            QCOMPARE(p.toMilli - p.fromMilli, qint64(23 * 3600000));
    }

    void storeWhere()
    {
        // The choices are static fields of Report, so whatever an earlier test left there is
        // cleared before the first check.
        Report::resetChoices();
        Report::allStores = false;
        QCOMPARE(Report::storeWhere(QStringLiteral("store_id")), QString()); // nothing chosen: no condition
        Report::selectedStores = {3, 7};
        // The text holds one placeholder per chosen store and no ids. The values come from
        // storeFilter(), so the two must agree in number: stores 3 and 7 give two marks and two
        // values.
        QCOMPARE(Report::storeWhere(QStringLiteral("store_id")), QStringLiteral(" AND store_id IN (?,?)"));
        QCOMPARE(Report::storeFilter(), (QList<qint64>{3, 7}));
        // The selected stores are still 3 and 7 here. The flag wins over the list, and no
        // condition comes out.
        Report::allStores = true;
        QCOMPARE(Report::storeWhere(QStringLiteral("store_id")), QString());
    }

    void totals_data()
    {
        QTest::addColumn<ReportQuery>("query");
        QTest::addColumn<qint64>("personCount");
        QTest::addColumn<QStringList>("sums"); // buy, sell, pay, receive
        // The largest amounts are per-person turnovers, which differ from the sums. The 30 between
        // persons 11 and 12 is in neither sum, yet it raises the sell turnover of both: 100.1 + 30
        // = 130.1 for person 11 and 0.2 + 30 = 30.2 for person 12.
        QTest::addColumn<QStringList>("most"); // buy, sell, pay, receive as amount:name
        // The invoice between two persons is in neither sum; the payment between them is in
        // both; the payment from no one is nowhere.
        QTest::newRow("all time") << allTime() << qint64(3) << QStringList{"50.2", "100.3", "25.2", "65.1"}
                                  << QStringList{"50.2:رضا", "130.1:علی", "25.2:رضا", "65.1:علی"};
        // inv5 falls out, so sales drop from 100.3 to 100.1, and p2 of 1403/05/11 falls out, so
        // payments drop from 25.2 to 5. The person count is 1 because person 11 alone was added
        // within the period.
        QTest::newRow("1403/05/01 to 1403/05/10") << inMonth() << qint64(1) << QStringList{"50.2", "100.1", "5", "65.1"}
                                                  << QStringList{"50.2:رضا", "130.1:علی", "5:رضا", "65.1:علی"};
        // Only رضا: the payments with علی on a side drop out.
        QTest::newRow("only رضا") << onlyPersons({12}) << qint64(0) << QStringList{"50.2", "0.2", "20.2", "0"}
                                  << QStringList{"50.2:رضا", "30.2:رضا", "25.2:رضا", "0:"};
    }
    void totals()
    {
        QFETCH(ReportQuery, query);
        QFETCH(qint64, personCount);
        QFETCH(QStringList, sums);
        QFETCH(QStringList, most);
        TestAccount account(freshUser());
        writeBook();
        const ReportOutput out = ReportRuns::calculate(Report::Persons, query);
        const PersonTotals &t = out.persons;
        QCOMPARE(t.personCount, personCount);
        QCOMPARE(t.buyTotal.toString(), sums[0]);
        QCOMPARE(t.sellTotal.toString(), sums[1]);
        QCOMPARE(t.payTotal.toString(), sums[2]);
        QCOMPARE(t.receiveTotal.toString(), sums[3]);
        // The return type is spelled out so that the joined text becomes a QString at once. Where
        // string concatenation is set to build lazily, a deduced type would be an expression over
        // temporaries that end with the statement.
        const auto pair = [](const Decimal &a, const QString &n) -> QString { return a.toString() + u':' + n; };
        QCOMPARE(pair(t.mostBuyAmount, t.mostBuyName), most[0]);
        QCOMPARE(pair(t.mostSellAmount, t.mostSellName), most[1]);
        QCOMPARE(pair(t.mostPayAmount, t.mostPayName), most[2]);
        QCOMPARE(pair(t.mostReceiveAmount, t.mostReceiveName), most[3]);

        // Debtors and creditors: each chosen live person's balance, summed exactly; a balance
        // of 0 counts nowhere and the creditors' sum stays negative.
        std::vector<double> debt, credit;
        for (qint64 id : {11, 12, 13})
            if (query.personChosen(id)) {
                // A positive balance is what the person owes, a negative one what the person is
                // owed. The else branch also takes a 0 into the credits, and the line after takes
                // it out again, so that the count matches as well as the sum.
                const double b = Person::getDebitOnly(id);
                (b > 0 ? debt : credit).push_back(b);
                if (b == 0)
                    credit.pop_back();
            }
        QCOMPARE(t.debtorCount, qint64(debt.size()));
        QCOMPARE(t.creditorCount, qint64(credit.size()));
        // The expected value is built with the decimal sum of the doubles. A plain double addition
        // could differ in the last digits and fail although the total is right.
        QCOMPARE(t.debtorTotal, Decimal::sumOfDoubles(debt));
        QCOMPARE(t.creditorTotal, Decimal::sumOfDoubles(credit));
        QVERIFY(t.creditorTotal.sign() <= 0);

        // The per-person reader agrees with the grouped turnovers.
        const auto grouped = PersonHelper::turnovers(query.fromLongDate, query.toLongDate);
        for (qint64 id : {11, 12, 13}) {
            const Person_i one = PersonHelper::getPersonTransactionInLongDate(id, query.fromLongDate, query.toLongDate);
            const PersonHelper::Turnover g = grouped.value(id);
            QCOMPARE(one.sell, g.sell.toDouble());
            QCOMPARE(one.buy, g.buy.toDouble());
            QCOMPARE(one.pay, g.pay.toDouble());
            QCOMPARE(one.receive, g.receive.toDouble());
        }
    }

    // A person's sale or payment stored with more digits than a double holds: the totals, the
    // debtors' or creditors' sum and the person's row of the debt list keep every digit.
    void longAmounts_data()
    {
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QStringList>("receipts");
        QTest::addColumn<QString>("sellTotal");
        QTest::addColumn<QString>("receiveTotal");
        QTest::addColumn<QString>("balance");
        // 99999999999999999999999 + 2 = 100000000000000000000001 needs 24 digits, while a double
        // holds about 17. Through a double the last digit would be lost.
        QTest::newRow("23 nines and 2") << QStringList{"99999999999999999999999.0", "2.0"} << QStringList{}
                                        << "100000000000000000000001"
                                        << "0"
                                        << "100000000000000000000001";
        // The balance is the sales less the receipts: 1000 - 99999999999999999999999 =
        // -99999999999999999998999. It is negative, so this row goes through the creditors' side.
        QTest::newRow("a long receipt") << QStringList{"1000.0"} << QStringList{"99999999999999999999999.0"} << "1000"
                                        << "99999999999999999999999"
                                        << "-99999999999999999998999";
        QTest::newRow("short ones") << QStringList{"0.1", "0.2"} << QStringList{"12"} << "0.3"
                                    << "12"
                                    << "-11.7";
    }
    void longAmounts()
    {
        QFETCH(QStringList, sales);
        QFETCH(QStringList, receipts);
        QFETCH(QString, sellTotal);
        QFETCH(QString, receiveTotal);
        QFETCH(QString, balance);
        TestAccount account(freshUser());
        const qint64 p = person(QStringLiteral("علی"), {{"person_id", 11}});
        for (const QString &a : sales)
            invoice(p, -1, a);
        for (const QString &a : receipts)
            payment(p, -1, a);
        // The balance rests on the person's cached sums, so they are brought up to date after the
        // last record and before the report is asked for.
        Person::update(p, false);

        const ReportOutput out = ReportRuns::calculate(Report::Persons, ReportQuery{});
        QCOMPARE(out.persons.sellTotal.toString(), sellTotal);
        QCOMPARE(out.persons.receiveTotal.toString(), receiveTotal);
        // The sign of the expected balance picks the total, the list key and the label to check,
        // so one body serves both debtors and creditors.
        const bool debt = !balance.startsWith(u'-');
        QCOMPARE((debt ? out.persons.debtorTotal : out.persons.creditorTotal).toString(), balance);

        ReportQuery q;
        q.reportKey = debt ? QStringLiteral("person_by_debt") : QStringLiteral("person_by_request");
        const ReportOutput list = ReportRuns::detail(q, false);
        QCOMPARE(list.rows.size(), 1);
        // fromText() gives an optional, taken here without a check because the balances are
        // well-formed numbers from the table above. The list shows the amount without its sign,
        // since the label already tells who owes whom; the last export cell below keeps the sign.
        const Decimal whole = *Decimal::fromText(QStringView(balance));
        QCOMPARE(list.rows.at(0).descText(), (debt ? QStringLiteral("مانده: ") : QStringLiteral("طلب شخص: "))
                                                 + Formater::format(whole.abs(), Formater::currentStyle()) + u' '
                                                 + G::currency());

        // The persons' export: the sums and the balance with every digit.
        const ExcelRow row = PersonHelper::getPersonForExcel(p);
        QCOMPARE(row.cells.value(3).text,
                 Formater::format(*Decimal::fromText(QStringView(sellTotal)), Formater::currentStyle()));
        QCOMPARE(row.cells.value(4).text,
                 Formater::format(*Decimal::fromText(QStringView(receiveTotal)), Formater::currentStyle()));
        QCOMPARE(row.cells.value(7).text, Formater::format(whole, Formater::currentStyle()));
    }

    void oneBoundCountsNoTurnover()
    {
        TestAccount account(freshUser());
        writeBook();
        // With a start but an end of 0, nothing is counted, even though person 11 has a sale of
        // 100.1 on that very day. Both bounds at 0 mean all time instead, as totals() uses them.
        const Person_i a = PersonHelper::getPersonTransactionInLongDate(11, 14030501, 0);
        // One comparison is enough for the four amounts because the records hold no negative ones,
        // so they cannot cancel each other out.
        QCOMPARE(a.sell + a.buy + a.pay + a.receive, 0.0);
        QVERIFY(PersonHelper::turnovers(14030501, 0).value(11).sell.isZero());
    }

    void lists_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<ReportQuery>("query");
        QTest::addColumn<QString>("expected"); // the rows by name of their record
        // The expected rows are written in list order. inv1 was written before inv5, but inv5 has
        // the earlier date (1403/04/01) and comes first. The sale between two persons, the removed
        // one and that of person 14 stay out.
        QTest::newRow("sales, oldest first") << "sell" << allTime() << "inv5 inv1";
        QTest::newRow("purchases") << "buy" << allTime() << "inv2";
        QTest::newRow("sales in the period") << "sell" << inMonth() << "inv1";
        // Payments come in the order they were written and not by date: p2 of 1403/05/11 stands
        // before p3 of 1403/05/03. The payment between two persons, p3, is in this list and in the
        // receipts too.
        QTest::newRow("payments") << "pay" << allTime() << "p2 p3";
        QTest::newRow("receipts") << "recive" << allTime() << "p1 p3";
        QTest::newRow("payments in the period") << "pay" << inMonth() << "p3";
        QTest::newRow("persons") << "person_list" << allTime() << "11 12 13";
        QTest::newRow("persons, only رضا") << "person_list" << onlyPersons({12}) << "12";
        QTest::newRow("new persons of the period") << "person_list" << inMonth() << "11";
        // All time has balances to list, but a period gives no rows for either of these two keys,
        // and the sheet is then the title row alone.
        QTest::newRow("debtors in a period: none") << "person_by_debt" << inMonth() << "";
        QTest::newRow("creditors in a period: none") << "person_by_request" << inMonth() << "";
    }
    void lists()
    {
        QFETCH(QString, key);
        QFETCH(ReportQuery, query);
        QFETCH(QString, expected);
        TestAccount account(freshUser());
        const Book b = writeBook();
        const QHash<QString, qint64> named = {{"inv1", b.inv1}, {"inv2", b.inv2}, {"inv3", b.inv3}, {"inv5", b.inv5},
                                              {"p1", b.p1},     {"p2", b.p2},     {"p3", b.p3}};
        QList<qint64> want;
        // A word found in the table is a record's name; other words are person ids written as
        // digits. Skipping empty parts makes an empty text mean no rows, where a plain split would
        // give one empty word and so an id of 0.
        for (const QString &w : expected.split(u' ', Qt::SkipEmptyParts))
            want << (named.contains(w) ? named.value(w) : w.toLongLong());
        query.reportKey = key;
        const ReportOutput list = ReportRuns::detail(query, false);
        QCOMPARE(ids(list.rows), want);
        const ReportOutput sheet = ReportRuns::detail(query, true);
        QCOMPARE(sheet.excel.size(), want.size() + 1); // the title row on top
        QVERIFY(sheet.excel.first().imageTable.isEmpty());
        // Neither kind of run touches a total.
        for (const ReportOutput *o : {&list, &sheet}) {
            // Counts are not negative, so a sum of 0 proves that each of the three is 0.
            QCOMPARE(o->persons.debtorCount + o->persons.creditorCount + o->persons.personCount, qint64(0));
            QVERIFY(o->persons.debtorTotal.isZero() && o->persons.creditorTotal.isZero()
                    && o->persons.sellTotal.isZero());
        }
    }

    void debtAndRequestLists()
    {
        TestAccount account(freshUser());
        writeBook();
        for (const char *key : {"person_by_debt", "person_by_request"}) {
            ReportQuery q;
            q.reportKey = QString::fromLatin1(key);
            const bool debt = q.reportKey == QLatin1String("person_by_debt");
            QList<qint64> want;
            for (qint64 id : {11, 12, 13}) {
                const double balance = Person::getDebitOnly(id);
                // A balance of exactly 0 is in neither list, which is why both comparisons are
                // strict. Person 13, who has no records, tests this.
                if (debt ? balance > 0 : balance < 0)
                    want << id;
            }
            const ReportOutput out = ReportRuns::detail(q, false);
            QCOMPARE(ids(out.rows), want);
            for (const ReportDetailStruct &r : out.rows) {
                const double balance = Person::getDebitOnly(r.id);
                QCOMPARE(r.descText(), (debt ? QStringLiteral("مانده: ") : QStringLiteral("طلب شخص: "))
                                           + Formater::formater(std::fabs(balance)) + u' ' + G::currency());
            }
        }
    }

    void rowTexts()
    {
        TestAccount account(freshUser());
        const Book b = writeBook();
        ReportQuery q;
        q.reportKey = QStringLiteral("sell");
        // Taken by value, since the output it comes from is a temporary that ends with this
        // statement. The list runs from the oldest sale to the newest, so the last row is inv1 and
        // not inv5.
        const ReportDetailStruct sale = ReportRuns::detail(q, false).rows.last();
        QCOMPARE(sale.name, QStringLiteral("خریدار: علی"));
        QCOMPARE(sale.descText(), QStringLiteral("مبلغ خرید: ") + Formater::formater(100.1) + u' ' + G::currency());
        QCOMPARE(sale.desc2Text(), QStringLiteral("زمان: 1403/05/01 - 10:00:00"));
        // The date is a number made of the digits of year, month, day, hour, minute and second, so
        // 1403/05/01 - 10:00:00 becomes 14030501100000. Such numbers sort in the order of time.
        QCOMPARE(sale.date, qint64(14030501100000));
        QCOMPARE(sale.imagePrefix, QStringLiteral("buy_sell_"));
        q.reportKey = QStringLiteral("buy");
        QCOMPARE(ReportRuns::detail(q, false).rows.first().name, QStringLiteral("فروشنده: رضا"));
        q.reportKey = QStringLiteral("pay");
        const ReportDetailStruct paid = ReportRuns::detail(q, false).rows.first();
        QCOMPARE(paid.name, QStringLiteral("دریافت کننده: رضا"));
        QCOMPARE(paid.descText(), QStringLiteral("مبلغ پرداختی: ") + Formater::formater(20.2) + u' ' + G::currency());
        QCOMPARE(paid.desc2Text(), QStringLiteral("تاریخ پرداخت: 1403/05/11 - 10:00:00"));
        QCOMPARE(paid.date, qint64(14030511100000));
        q.reportKey = QStringLiteral("recive");
        QCOMPARE(ReportRuns::detail(q, false).rows.first().name, QStringLiteral("پرداخت کننده: علی"));

        // A row's lines are made when it is first read, yet in the number style of when its list
        // was made: a style changed in between shows on the next list only.
        q.reportKey = QStringLiteral("sell");
        // The list is made before the style changes and none of its texts is read until after,
        // which is the order the check depends on. Reading a text earlier would fix its digits and
        // prove nothing.
        const ReportOutput made = ReportRuns::detail(q, false);
        const QString latin = Formater::formater(100.1);
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("1"));
        // Makes sure that the setting really changes the text; if both styles looked alike, the
        // two comparisons below could not tell them apart.
        QVERIFY(Formater::formater(100.1) != latin);
        QCOMPARE(made.rows.last().descText(), QStringLiteral("مبلغ خرید: ") + latin + u' ' + G::currency());
        QCOMPARE(ReportRuns::detail(q, false).rows.last().descText(),
                 QStringLiteral("مبلغ خرید: ") + Formater::formater(100.1) + u' ' + G::currency());
        // Put back here because cleanup() restores the clock and the language but not the digits,
        // and later tests compare with Latin digits.
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("0"));
        Q_UNUSED(b);
    }

    void sheets()
    {
        TestAccount account(freshUser());
        const Book b = writeBook();
        ReportQuery q;
        q.reportKey = QStringLiteral("sell");
        const QList<ExcelRow> sales = ReportRuns::detail(q, true).excel;
        QCOMPARE(sales.first().cells.size(), 12);
        QCOMPARE(sales.first().cells.at(3).text, QStringLiteral("فروش (") + G::currency() + u')');
        // Export rows keep the order read (the list alone is sorted by date).
        const ExcelRow &inv1 = sales.at(1);
        QCOMPARE(inv1.imageTable, QStringLiteral("buy_sell"));
        QCOMPARE(inv1.imageId, b.inv1);
        QCOMPARE(inv1.cells.at(1).text, QStringLiteral("علی"));
        QCOMPARE(inv1.cells.at(5).text, QStringLiteral("1500.0")); // the cheque, plain
        // Product lines sit in a cell as an optional table instead of a text. The presence check
        // comes before the two reads that follow, since they look inside the optional.
        QVERIFY(inv1.cells.at(6).productLines.has_value());
        QCOMPARE(inv1.cells.at(6).productLines->size(), 1);
        QCOMPARE(inv1.cells.at(6).productLines->first().last(), QStringLiteral("خدمت آزاد"));

        // Payments: the title row, then the payments in the reverse of their order.
        q.reportKey = QStringLiteral("recive");
        const QList<ExcelRow> receipts = ReportRuns::detail(q, true).excel;
        QCOMPARE(receipts.first().cells.size(), 6);
        // The receipts list runs p1, p3, and the sheet runs p3, p1.
        QCOMPARE(receipts.at(1).imageId, b.p3);
        QCOMPARE(receipts.at(2).imageId, b.p1);
        QCOMPARE(receipts.at(2).cells.at(1).text, QStringLiteral("علی"));

        q.reportKey = QStringLiteral("person_list");
        const QList<ExcelRow> persons = ReportRuns::detail(q, true).excel;
        QCOMPARE(persons.first().cells.size(), 15);
        QCOMPARE(persons.at(1).cells.at(1).text, QStringLiteral("علی"));
    }

    // A payment's, receipt's or sale's stored amount with more digits than a double holds shows
    // whole in its list row and its export row; a short one as before.
    void longPaymentRows_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999";
        // Near 10 to the power 16 doubles lie 2 apart, so 9999999999999999.99 read as a double
        // becomes 10000000000000000. The shown text must keep all 18 digits.
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99";
        // A short amount still loses its ".0" and gets its separator, so keeping long amounts
        // whole must not change how ordinary ones look.
        QTest::newRow("1500") << "1500.0"
                              << "1,500";
    }
    void longPaymentRows()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        TestAccount account(freshUser());
        person(QStringLiteral("علی"), {{"person_id", qint64(11)}});
        const KeyValues on{{"date_time", QStringLiteral("1403/05/02 - 10:00:00")}};
        // The same amount goes both ways, and each list must show its own record alone: the first
        // is money from the person, the second money to the person.
        const qint64 received = payment(11, -1, amount, on), paid = payment(-1, 11, amount, on);
        KeyValues settled = on;
        // The invoice is stored as paid in full, so the amount and the payments in its export row,
        // cells 3 and 4, are expected to show the same text.
        settled << KeyValue("pay", amount);
        const qint64 sale = invoice(11, -1, amount, settled);
        const QString money = shown + u' ' + G::currency();
        for (const auto &[key, id] :
             {std::pair{QStringLiteral("recive"), received}, std::pair{QStringLiteral("pay"), paid}}) {
            ReportQuery q;
            q.reportKey = key;
            const QList<ReportDetailStruct> rows = ReportRuns::detail(q, false).rows;
            QCOMPARE(ids(rows), QList<qint64>{id});
            QCOMPARE(rows.first().descText(), QStringLiteral("مبلغ پرداختی: ") + money);
            const QList<ExcelRow> sheet = ReportRuns::detail(q, true).excel;
            QCOMPARE(sheet.size(), 2);
            // The amount cell of a payment's sheet carries the currency, unlike the sale's cells
            // below, where the number stands alone because the title names the currency.
            QCOMPARE(sheet.at(1).cells.at(2).text, money);
        }
        // The sale's row, and its amount and payments in its export row.
        ReportQuery q;
        q.reportKey = QStringLiteral("sell");
        const QList<ReportDetailStruct> rows = ReportRuns::detail(q, false).rows;
        QCOMPARE(ids(rows), QList<qint64>{sale});
        QCOMPARE(rows.first().descText(), QStringLiteral("مبلغ خرید: ") + money);
        const QList<ExcelRow> sheet = ReportRuns::detail(q, true).excel;
        QCOMPARE(sheet.size(), 2);
        QCOMPARE(sheet.at(1).cells.at(3).text, shown);
        QCOMPARE(sheet.at(1).cells.at(4).text, shown);
    }

    void plainNumbers()
    {
        // The plain form keeps one decimal place for whole numbers, which is what the cheque cell
        // in sheets() shows.
        QCOMPARE(PersonHelper::plainNumberText(1500), QStringLiteral("1500.0"));
        QCOMPARE(PersonHelper::plainNumberText(0), QStringLiteral("0.0"));
        // The text has as many digits as are needed to read the same double back. 0.1 + 0.2 is not
        // the double nearest to 0.3, so it comes out with 17 digits.
        QCOMPARE(PersonHelper::plainNumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
        QCOMPARE(PersonHelper::plainNumberText(-2.5), QStringLiteral("-2.5"));
    }
};

// Runs the tests with a core application and no window system, since nothing here draws. The
// include after it brings in the meta-object code, needed because the Q_OBJECT class is declared
// in a source file.
QTEST_GUILESS_MAIN(tst_PersonReports)
#include "tst_person_reports.moc"
