/*
 * Runs the payment, cheque, draft and movement records against a SQLite database and checks what
 * ends up stored. Apart from the due-day test, each case opens its own TestAccount under a fresh
 * user name, writes rows through the static helpers, calls the record class and then reads the
 * tables back. A payer or receiver of -1 is the shop, and which side holds it decides whether a
 * payment becomes a deposit or a withdrawal. Removal is a flag on the row, so movements count as
 * live only where remove = 0.
 */
#include "TestAccount.h"

#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "person/Person.h"
#include "records/Cheque.h"
#include "records/Cheque_Draft.h"
#include "records/Cost.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Pay_Recive.h"
#include "records/Pay_Recive_Draft.h"
#include "records/Withdrawal.h"

#include <QtTest>

#include <ctime>

using namespace testdb;

// Payments and receipts with their postings, cheques, drafts and the reasons of movements.
class TestPayments : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Grows with each call of nextUser(), so two data rows of one test get different accounts and
    // never see each other's rows.
    int serial = 0;
    QString nextUser() { return QStringLiteral("payments_%1").arg(++serial); }

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    // Gives a second holder besides account 1, which the tests use without inserting it. Its
    // totals stay empty until something is posted to it.
    static qint64 bank(const QString &name)
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, name}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}}, true);
    }
    // The amount goes in as text and comes back from the totals in decimal form, "1000" as
    // "1000.0". The keys in extra are appended, not merged, so they must not repeat one of the
    // five set here. Inserting posts nothing by itself: a movement appears only after
    // Pay_Recive::update() or mustUpdate().
    static qint64 payment(qint64 payer, qint64 receiver, qint64 fund, const QString &amount, KeyValues extra = {})
    {
        KeyValues values{{"payer_id", payer},
                         {"receiver_id", receiver},
                         {"fund_acc_id", fund},
                         {"amount", amount},
                         {"date_time", "1402/05/01 - 10:00:00"}};
        values << extra;
        return DB::insert(Pay_Recive::TABLE, values, true);
    }
    // Unlike payment(), this lets the caller choose the state through extra; a cheque without one
    // is pending.
    static qint64 cheque(qint64 payer, qint64 receiver, const QString &amount, KeyValues extra = {})
    {
        KeyValues values{{"payer_id", payer}, {"receiver_id", receiver}, {"amount", amount}};
        values << extra;
        // The default is added only when the caller gave no state, otherwise the insert would name
        // the is_passed column twice.
        if (!KeyValue::isArrayHaveKey(values, "is_passed"))
            values << KeyValue("is_passed", qint64(Cheque::PENDING));
        return DB::insert(Cheque::TABLE, values, true);
    }
    // Returns the stored totals as text, deposit first and withdrawal second. Text keeps apart an
    // account whose totals were never computed ("") and one computed to nothing ("0.0"), which a
    // number would merge.
    static QStringList totals(qint64 fund)
    {
        const QVariantMap r = row(FundAcc::TABLE, QStringLiteral("fund_acc_id = %1").arg(fund));
        return {r.value("deposit").toString(), r.value("withdrawal").toString()};
    }
    // Counts the movements of one payment in either movement table; posting again must replace or
    // keep the movement, so the answer expected is 0 or 1.
    static qint64 live(const QString &table, qint64 paymentId)
    {
        return count(table, QStringLiteral("pay_recive_id = %1 AND remove = 0").arg(paymentId));
    }
    // Changes the payment row without posting it, which leaves the movement out of step until the
    // test calls update() itself.
    static void set(qint64 paymentId, const KeyValues &values)
    {
        DB::update(Pay_Recive::TABLE, values, {{"pay_recive_id", paymentId}}, true);
    }

private slots:
    // The Part's postings: each row writes a payment, posts it, optionally changes it and posts again.
    void postings_data()
    {
        // Two sides separated by one space; postings() splits on it and maps each part to an id.
        QTest::addColumn<QString>("sides"); // payer/receiver: "P" the customer, "Q" another person, "-1" the shop
        // Empty means a single posting. Any other word causes a second one, and "again" is a word
        // that changes nothing first.
        QTest::addColumn<QString>("then"); // the change before the second posting
        QTest::addColumn<qint64>("deposits"); // live movements afterwards
        QTest::addColumn<qint64>("withdrawals");
        QTest::addColumn<QStringList>("first"); // cash box 1's totals
        QTest::addColumn<QStringList>("second"); // the bank account's totals
        // Cash box 1 reads "0.0" even when nothing is posted, because postings() recomputes it at
        // the start. The bank account reads "" until a payment reaches it.
        const QStringList zero{"0.0", "0.0"};
        QTest::newRow("receipt") << "P -1"
                                 << "" << qint64(1) << qint64(0) << QStringList{"1000.0", "0.0"} << QStringList{"", ""};
        // Posting an unchanged payment again must leave one deposit and a total of 1000, not two
        // deposits and 2000.
        QTest::newRow("posted twice") << "P -1"
                                      << "again" << qint64(1) << qint64(0) << QStringList{"1000.0", "0.0"}
                                      << QStringList{"", ""};
        // The shop turns from receiver into payer, so the deposit must go and a withdrawal of 1000
        // must take its place in the same box.
        QTest::newRow("sides swapped") << "P -1"
                                       << "swap" << qint64(0) << qint64(1) << QStringList{"0.0", "1000.0"}
                                       << QStringList{"", ""};
        // Both holders have to be recomputed: the box falls back from 1000 to 0 and the bank
        // account rises to 1000.
        QTest::newRow("holder moved") << "P -1"
                                      << "holder" << qint64(1) << qint64(0) << zero << QStringList{"1000.0", "0.0"};
        // With the shop on both sides no money enters or leaves it, so there is no movement at
        // all.
        QTest::newRow("shop on both sides") << "-1 -1"
                                            << "" << qint64(0) << qint64(0) << zero << QStringList{"", ""};
        // Neither side is the shop, so its accounts are untouched although the payment names box
        // 1.
        QTest::newRow("two persons") << "P Q"
                                     << "" << qint64(0) << qint64(0) << zero << QStringList{"", ""};
    }
    void postings()
    {
        QFETCH(QString, sides);
        QFETCH(QString, then);
        QFETCH(qint64, deposits);
        QFETCH(qint64, withdrawals);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        TestAccount acc(nextUser());
        const qint64 p = person("مشتری"), q = person("دیگری"), other = bank("ملت");
        // Computes the box once before any payment, which turns its totals from empty into "0.0"
        // for the rows that post nothing to it.
        FundAcc::update(1);
        const auto side = [&](const QString &s) { return s == "P" ? p : s == "Q" ? q : qint64(-1); };
        const QStringList two = sides.split(' ');
        // The row starts flagged, so the later check that must_update is 0 proves that posting
        // clears the flag, also where no movement is written.
        const qint64 id = payment(side(two[0]), side(two[1]), 1, "1000", {{"must_update", qint64(1)}});
        Pay_Recive::update(id);
        if (then == "swap")
            set(id, {{"payer_id", qint64(-1)}, {"receiver_id", p}});
        if (then == "holder")
            set(id, {{"fund_acc_id", other}});
        if (!then.isEmpty())
            Pay_Recive::update(id);

        QCOMPARE(live("deposit", id), deposits);
        QCOMPARE(live("withdrawal", id), withdrawals);
        QCOMPARE(totals(1), first);
        QCOMPARE(totals(other), second);
        QCOMPARE(Tables::getIntValue(Pay_Recive::TABLE, "must_update", id), qint64(0));
        // The table rows allow one live movement or none. With one, its content is checked too:
        // the person is the customer whichever side the customer stands on, and the account is the
        // one the payment names last.
        if (deposits + withdrawals == 1) {
            const QString table = deposits ? "deposit" : "withdrawal";
            const QVariantMap m = row(table, QStringLiteral("pay_recive_id = %1 AND remove = 0").arg(id));
            QCOMPARE(m.value("price").toString(), QStringLiteral("1000.0"));
            QCOMPARE(m.value("person_id").toLongLong(), p);
            QCOMPARE(m.value("fund_acc_id").toLongLong(), then == "holder" ? other : qint64(1));
        }
    }

    // Four receipts differ only in flag, year and removal. The flagged ones of this year and of
    // year 1 are posted; the removed one and the one without a flag are passed over.
    void mustUpdatePostsFlaggedLiveRowsOfEveryYear()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("مشتری");
        const qint64 now = payment(p, -1, 1, "10", {{"must_update", qint64(1)}});
        const qint64 earlier = payment(p, -1, 1, "20", {{"must_update", qint64(1)}, {"year", qint64(1)}});
        const qint64 removed = payment(p, -1, 1, "30", {{"must_update", qint64(1)}, {"remove", qint64(1)}});
        const qint64 posted = payment(p, -1, 1, "40");
        Pay_Recive::mustUpdate();
        QCOMPARE(live("deposit", now), qint64(1));
        QCOMPARE(live("deposit", earlier), qint64(1));
        QCOMPARE(live("deposit", removed), qint64(0));
        QCOMPARE(live("deposit", posted), qint64(0));
        // The two posted rows have lost their flag. The removed row keeps its own, as it was
        // skipped rather than handled.
        QCOMPARE(count("pay_recive", "must_update = 1"), qint64(1)); // the removed one
    }

    // Removing a payment takes back its deposit and flags the invoice and the person for a
    // recount, without making the person look edited.
    void removingAnInvoicePayment()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("مشتری");
        const qint64 invoice = DB::insert("buy_sell", {{"buyer_id", p}, {"seller_id", qint64(-1)}}, true);
        const qint64 id = payment(p, -1, 1, "250.5", {{"buy_sell_id", invoice}});
        Pay_Recive::update(id);
        QCOMPARE(totals(1), (QStringList{"250.5", "0.0"}));
        // Taken after the posting, so only what follows can change it. It is compared again once
        // the payment has been removed.
        const QString personStamp =
            row("person", QStringLiteral("person_id = %1").arg(p)).value("update_time_milli").toString();
        // Puts a recognisable name in the user column; a removal that stamped the person as an
        // edit would overwrite it.
        DB::update("person", {{"update_by_user", "someone"}}, {{"person_id", p}}, false);

        Pay_Recive::remove(id);
        QCOMPARE(live("deposit", id), qint64(0));
        QCOMPARE(count("pay_recive", QStringLiteral("pay_recive_id = %1 AND remove = 1").arg(id)), qint64(1));
        QCOMPARE(totals(1), (QStringList{"0.0", "0.0"}));
        QCOMPARE(Tables::getIntValue("buy_sell", "must_update", invoice), qint64(1));
        const QVariantMap who = row("person", QStringLiteral("person_id = %1").arg(p));
        // The flag is set while the user and the time stay as they were, so the row is marked for
        // recounting only.
        QCOMPARE(who.value("must_update").toLongLong(), 1);
        QCOMPARE(who.value("update_by_user").toString(), QStringLiteral("someone"));
        QCOMPARE(who.value("update_time_milli").toString(), personStamp);
    }

    // A posting that fails half-way (the new withdrawal refused) leaves the old deposit and the
    // flag; one inside a unit of work that rolls back leaves nothing.
    void postingsAreOneUnitOfWork()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("مشتری");
        const qint64 id = payment(p, -1, 1, "1000");
        // Posts the deposit that the failing steps below must leave in place.
        Pay_Recive::update(id);
        set(id, {{"payer_id", qint64(-1)}, {"receiver_id", p}, {"must_update", qint64(1)}});
        // RAISE(ABORT) undoes only the statement that hit the trigger. What the posting wrote
        // before it stays unless the posting's own transaction is rolled back, and that is what
        // the checks after it look at.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON withdrawal BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, Pay_Recive::update(id));
        QCOMPARE(live("deposit", id), qint64(1));
        QCOMPARE(live("withdrawal", id), qint64(0));
        // The flag has to survive the failure, since it is what makes the next mustUpdate() try
        // this payment again.
        QCOMPARE(Tables::getIntValue(Pay_Recive::TABLE, "must_update", id), qint64(1));
        QCOMPARE(totals(1), (QStringList{"1000.0", "0.0"}));
        // Without the trigger the same posting can succeed, so the next block tests the outer
        // rollback and not the refusal.
        DB::db().exec("DROP TRIGGER refuse");

        {
            // The posting runs inside this outer transaction. Its withdrawal is visible there, yet
            // must vanish with the rollback, so a posting may not commit on its own.
            Transaction invoiceSave;
            Pay_Recive::mustUpdate();
            QCOMPARE(live("withdrawal", id), qint64(1));
            invoiceSave.rollback();
        }
        QCOMPARE(live("withdrawal", id), qint64(0));
        QCOMPARE(live("deposit", id), qint64(1));
        QCOMPARE(Tables::getIntValue(Pay_Recive::TABLE, "must_update", id), qint64(1));
        QCOMPARE(totals(1), (QStringList{"1000.0", "0.0"}));

        // A payment's removal that fails leaves its movement and the totals.
        DB::db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE OF remove ON pay_recive BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The refused step is the one that sets remove on the payment row, so a deposit already
        // taken back at that point must return as well.
        QVERIFY_THROWS_EXCEPTION(DbError, Pay_Recive::remove(id));
        QCOMPARE(live("deposit", id), qint64(1));
        QCOMPARE(totals(1), (QStringList{"1000.0", "0.0"}));
    }

    // One set of cheques is read from three persons' points of view. Cheques given by the person
    // count negative, cheques received or passed on to the person count positive, and not passed
    // ones count nothing.
    void chequeSums_data()
    {
        QTest::addColumn<QString>("whose"); // the person whose sum is read
        QTest::addColumn<double>("sum");
        // 30 received from the shop minus 100 pending gives -70; the not passed 50 is left out,
        // otherwise it would be -120.
        QTest::newRow("pending 100 and not passed 50 from P") << "P" << -70.0; // with the shop's passed 30
        QTest::newRow("endorsed to Q") << "Q" << 70.0;
        QTest::newRow("endorsee of a not passed one") << "R" << 0.0;
    }
    // Despite the name getPassedChequeSum, pending cheques are part of the sum; only the not
    // passed state takes a cheque out of it.
    void chequeSums()
    {
        QFETCH(QString, whose);
        QFETCH(double, sum);
        TestAccount acc(nextUser());
        const qint64 p = person("P"), q = person("Q"), r = person("R"), s = person("S");
        // The invoice belongs to year 1, like the cheque of 500 written for it below.
        const qint64 invoice = DB::insert("buy_sell", {{"buyer_id", p}, {"year", qint64(1)}}, true);
        cheque(p, -1, "100");
        cheque(p, -1, "50", {{"is_passed", qint64(Cheque::NOT_PASSED)}});
        cheque(-1, p, "30", {{"is_passed", qint64(Cheque::PASSED)}});
        cheque(s, -1, "70", {{"transfer_to_id", q}});
        cheque(s, -1, "60", {{"transfer_to_id", r}, {"is_passed", qint64(Cheque::NOT_PASSED)}});
        // An earlier year's cheque counts for its invoice, not for the person.
        cheque(p, -1, "500", {{"buy_sell_id", invoice}, {"year", qint64(1)}});
        const qint64 of = whose == "P" ? p : whose == "Q" ? q : r;
        QCOMPARE(Cheque::getPassedChequeSum(of), sum);
        // S gave 70 and 60. The 70 still counts against S after going on to Q, and the 60 was not
        // passed, which leaves -70.
        QCOMPARE(Cheque::getPassedChequeSum(s), -70.0); // endorsed away: still the payer's; not passed: nobody's
        // The invoice's sum is positive and takes the cheque of year 1, which the person's sum for
        // P leaves out.
        QCOMPARE(Cheque::getPassedChequeSumForBuySell(invoice), 500.0);
    }

    // The two lists give ids in the order of the cheques and keep repeats. Removed cheques and
    // those of another year are left out, and a cheque without an invoice shows up only among the
    // persons.
    void chequeLists()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("P"), q = person("Q");
        cheque(p, -1, "1", {{"buy_sell_id", qint64(7)}});
        cheque(-1, q, "1", {{"buy_sell_id", qint64(5)}});
        cheque(p, -1, "1", {{"buy_sell_id", qint64(7)}, {"transfer_to_id", q}});
        cheque(p, -1, "1", {{"buy_sell_id", qint64(9)}, {"remove", qint64(1)}});
        cheque(p, -1, "1", {{"buy_sell_id", qint64(3)}, {"year", qint64(1)}});
        cheque(p, -1, "1");
        // Invoice 7 comes twice because two live cheques name it; 9 is removed and 3 is of year 1.
        QCOMPARE(Cheque::buySellByCheques(), (QList<qint64>{7, 5, 7}));
        // Cheque by cheque: p, then q, then p with the endorsee q, then p for the cheque without
        // an invoice. The shop's -1 is not listed.
        QCOMPARE(Cheque::personByCheques(), (QList<qint64>{p, q, p, q, p}));
    }

    // Changing the state stamps the time but keeps the user, clears send_to_server, starts no sync
    // and writes no movement.
    void settingAChequesState()
    {
        TestAccount acc(nextUser());
        const qint64 id = cheque(person("P"), -1, "100");
        DB::update(Cheque::TABLE, {{"update_by_user", "ali"}}, {{"cheque_id", id}}, false);
        // A fixed clock gives the stamp an exact value to compare with.
        DB::setClock([] { return qint64(1800000000000); });
        // The inserts above may have started syncs; the count begins at zero so that only
        // setPass() is measured.
        acc.resetSyncStarts();
        Cheque::setPass(id, Cheque::NOT_PASSED);
        const QVariantMap c = row("cheque", QStringLiteral("cheque_id = %1").arg(id));
        QCOMPARE(Cheque::pass_state(id), qint64(Cheque::NOT_PASSED));
        QCOMPARE(c.value("update_by_user").toString(), QStringLiteral("ali"));
        QCOMPARE(c.value("send_to_server").toLongLong(), 0);
        QCOMPARE(c.value("update_time_milli").toString(), QStringLiteral("1800000000000"));
        QCOMPARE(acc.syncStarts(), 0);
        QCOMPARE(count("deposit") + count("withdrawal"), qint64(0));

        const qint64 zero = cheque(person("Q"), -1, "1", {{"is_passed", qint64(0)}});
        QCOMPARE(Cheque::pass_state(zero), qint64(0));
        // A cheque that does not exist reads as 0, the same as one stored with 0, so this reader
        // cannot tell the two apart.
        QCOMPARE(Cheque::pass_state(987654), qint64(0));
        QCOMPARE(Cheque::stateName(Cheque::PENDING), QStringLiteral("در انتظار"));
        QCOMPARE(Cheque::stateName(Cheque::PASSED), QStringLiteral("پاس شده"));
        QCOMPARE(Cheque::stateName(Cheque::NOT_PASSED), QStringLiteral("پاس نشده"));
    }

    // Removing the cheque also takes back its deposit and brings the account's total back to zero,
    // while the removed row stays readable by id.
    void removingAPassedReceivedCheque()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("P"), account = bank("ملت");
        const qint64 id = cheque(p, -1, "700", {{"is_passed", qint64(Cheque::PASSED)}});
        // The movement is written directly instead of through a state change, because setPass()
        // writes none. It also brings the account's totals up to date, as the next check shows.
        FundAcc::writeMovement(
            "deposit", 0,
            {{"deposit_id", id}, {"fund_acc_id", account}, {"price", "700"}, {"cheque_id", id}, {"person_id", p}});
        QCOMPARE(totals(account), (QStringList{"700.0", "0.0"}));
        Cheque::remove(id);
        QCOMPARE(count("cheque", QStringLiteral("cheque_id = %1 AND remove = 1").arg(id)), qint64(1));
        // The lookup passes over removed deposits and answers 0 when no live one is left.
        QCOMPARE(Deposit::getDepositIdByChequeId(id), qint64(0));
        QCOMPARE(totals(account), (QStringList{"0.0", "0.0"}));
        QCOMPARE(Cheque::getInstance(id).AMOUNT, 700.0); // still readable
    }

    // Days are counted between calendar dates, so neither the time of day nor a change of clocks
    // may shift the result.
    void dueDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("calendar"); // selected_lang
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("due");
        // Stands for an empty optional, as 0 and negative numbers are real answers.
        QTest::addColumn<int>("days"); // -999: nothing
        // Half an hour before midnight: a count by elapsed time would take the next date for
        // today.
        const QDateTime tehranNowruz(QDate(2022, 3, 20), QTime(23, 30)); // 1400/12/29
        QTest::newRow("today") << QByteArray("Asia/Tehran") << "0" << tehranNowruz << "1400/12/29" << 0;
        QTest::newRow("yesterday") << QByteArray("Asia/Tehran") << "0" << tehranNowruz << "1400/12/28" << -1;
        QTest::newRow("empty") << QByteArray("Asia/Tehran") << "0" << tehranNowruz << "" << -999;
        // Only the date part counts. 1401/01/01 is the next day, so the answer is 1 although its
        // 08:00 is less than 24 hours away.
        QTest::newRow("date-time by its date")
            << QByteArray("Asia/Tehran") << "0" << tehranNowruz << "1401/01/01 - 08:00:00" << 1;
        QTest::newRow("malformed") << QByteArray("Asia/Tehran") << "0" << tehranNowruz << "abc" << -999;
        QTest::newRow("no day") << QByteArray("Asia/Tehran") << "0" << tehranNowruz << "1401/01" << -999;
        // Clocks go forward in between, so the three days hold 71 hours; whole days from hours
        // would give 71 / 24 = 2.
        QTest::newRow("across the start of summer time")
            << QByteArray("Asia/Tehran") << "0" << tehranNowruz << "1401/01/03" << 3;
        QTest::newRow("across the end of summer time")
            << QByteArray("Asia/Tehran") << "0" << QDateTime(QDate(2022, 9, 20), QTime(0, 10)) << "1401/07/01" << 3;
        // In this zone clocks jumped at midnight on 2018/11/04, so 00:00 of that day does not
        // exist and cannot serve as the start of a day.
        QTest::newRow("over a missing midnight") << QByteArray("America/Sao_Paulo") << "1"
                                                 << QDateTime(QDate(2018, 11, 3), QTime(12, 0)) << "2018/11/05" << 2;
        QTest::newRow("on a missing midnight") << QByteArray("America/Sao_Paulo") << "1"
                                               << QDateTime(QDate(2018, 11, 4), QTime(1, 30)) << "2018/11/03" << -1;
    }
    void dueDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, calendar);
        QFETCH(QDateTime, now);
        QFETCH(QString, due);
        QFETCH(int, days);
        // Skips before anything is changed, so there is nothing to put back. Without the zone's
        // file the C library would fall back to UTC and the clock changes would not be tested.
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
            QSKIP("no zone database on this machine");
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library takes up a changed TZ variable only when told to.
        tzset();
        MyPreferences::loadPref();
        MyPreferences::setString(QStringLiteral("selected_lang"), calendar);
        // Date and time are taken apart here and joined again inside the clock, so each call
        // builds the moment in the zone then in force. The QDateTime from the data table was made
        // in the machine's own zone.
        const QDate today = now.date();
        const QTime at = now.time();
        MyDate::setClock([today, at] { return QDateTime(today, at); });
        const std::optional<int> counted = Cheque::dueDaysFromToday(due);
        // value_or maps an empty result to the table's -999.
        QCOMPARE(counted.value_or(-999), days);
        // The zone changed between two calls: the same count.
        qputenv("TZ", zone == "Asia/Tehran" ? QByteArray("America/Sao_Paulo") : QByteArray("Asia/Tehran"));
        tzset();
        QCOMPARE(Cheque::dueDaysFromToday(due).value_or(-999), days);
        MyDate::setClock({});
        if (before.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        // Makes the restored zone effective for the tests that follow; the clock was handed back
        // above.
        tzset();
    }

    // Drafts are read into the same structures as real payments and cheques, with the draft's own
    // key in the id field.
    void drafts()
    {
        TestAccount acc(nextUser());
        const qint64 first = DB::insert(Pay_Recive_Draft::TABLE, {{"amount", "125.5"}, {"payer_id", qint64(9)}}, false);
        DB::insert(Pay_Recive_Draft::TABLE, {{"pay_recive_draft_id", qint64(5000)}, {"amount", "1"}}, false);
        const qint64 next = DB::insert(Pay_Recive_Draft::TABLE, {{"amount", "2"}}, false);
        // Keys go on from the highest one present, so the row after the explicit 5000 gets 5001.
        QCOMPARE(next, qint64(5001));
        const Pay_Recive_i p = Pay_Recive_Draft::getInstance(first);
        QCOMPARE(p.pay_recive_id, first);
        QCOMPARE(p.payer_id, qint64(9));
        QCOMPARE(p.amount, 125.5);
        QCOMPARE(Pay_Recive_Draft::getAmount(first), 125.5);
        QCOMPARE(Pay_Recive_Draft::getAmount(987654), 0.0);

        const qint64 draft = DB::insert(
            Cheque_Draft::TABLE, {{"amount", "300"}, {"due_date", "1402/06/01"}, {"cheque_id", qint64(77)}}, false);
        // The stored cheque_id of 77 is not what comes back: the structure's id is the draft's
        // key.
        QCOMPARE(Cheque_Draft::getInstance(draft).cheque_id, draft);
        QCOMPARE(Cheque_Draft::getInstance(draft).due_date, QStringLiteral("1402/06/01"));
        // The draft tables have no local id: read the row by its key.
        const auto draftRow = [draft] {
            return column(QStringLiteral(
                              "SELECT remove || ' ' || send_to_server || ' ' || update_time_milli FROM cheque_draft "
                              "WHERE cheque_draft_id = %1")
                              .arg(draft))
                .value(0);
        };
        // The row text is "remove send_to_server time", so the third part is the time stamp before
        // the removal.
        const QString stamp = draftRow().section(' ', 2);
        DB::setClock([] { return qint64(1900000000000); });
        acc.resetSyncStarts();
        Cheque_Draft::remove(draft);
        // The removal sets both flags but keeps the old stamp, although the clock has been moved
        // on. No sync is started either.
        QCOMPARE(draftRow(), QStringLiteral("1 1 ") + stamp);
        QCOMPARE(acc.syncStarts(), 0);
    }

    // Each kind names the links a movement carries; the text expected is built from the record at
    // the other end of the link.
    void reasons_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The movement holds both links, and the payment's text wins over the cheque's.
        QTest::newRow("payment before cheque") << "payment and cheque"
                                               << "پرداخت به رضا";
        // With -1 as the payer, the shop's own store name takes the place of a person's name.
        QTest::newRow("payment to the shop's own") << "receipt from the shop"
                                                   << "دریافتی از فروشگاه";
        QTest::newRow("received cheque") << "cheque deposit"
                                         << "چک از رضا";
        QTest::newRow("paid cheque") << "cheque withdrawal"
                                     << "چک برای رضا";
        QTest::newRow("cost") << "cost"
                              << "هزینه (اجاره)";
        // Each half of a transfer names the opposite account: the withdrawal tells where the money
        // went, the deposit where it came from.
        QTest::newRow("transfer, withdrawal half") << "transfer out"
                                                   << "واریز به ملت";
        QTest::newRow("transfer, deposit half") << "transfer in"
                                                << "انتقال از صندوق اولیه";
        QTest::newRow("manual") << "manual"
                                << "";
        // The movement still links to a payment to Reza, but a removed movement has no reason
        // text.
        QTest::newRow("removed movement") << "removed"
                                          << "";
    }
    void reasons()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestAccount acc(nextUser());
        Person::installLinks();
        Login::setStoreName(QStringLiteral("فروشگاه"));
        const qint64 reza = person("رضا"), account = bank("ملت");
        const qint64 pay = payment(-1, reza, 1, "10");
        const qint64 paid = cheque(-1, reza, "10");
        const qint64 got = cheque(reza, -1, "10");
        DB::softDelete(Cheque::TABLE, {{"cheque_id", got}}, true); // linked records are read removed or not
        const qint64 cost = DB::insert(Cost::TABLE, {{Cost::NAME, "اجاره"}}, true);
        // Inserts a withdrawal from account 1 with the given links and returns its reason. The
        // links come by value, so adding to them does not touch the caller's list.
        const auto w = [&](KeyValues links) {
            links << KeyValue("fund_acc_id", qint64(1)) << KeyValue("price", "10");
            return Withdrawal::getResion(DB::insert("withdrawal", links, true));
        };
        // The same for a deposit, held in the bank account so that the two halves of a transfer
        // name different accounts.
        const auto d = [&](KeyValues links) {
            links << KeyValue("fund_acc_id", account) << KeyValue("price", "10");
            return Deposit::getResion(DB::insert("deposit", links, true));
        };
        QString text;
        if (kind == "payment and cheque")
            text = w({{"pay_recive_id", pay}, {"cheque_id", paid}});
        else if (kind == "receipt from the shop")
            text = d({{"pay_recive_id", payment(-1, reza, 1, "1")}});
        else if (kind == "cheque deposit")
            text = d({{"cheque_id", got}});
        else if (kind == "cheque withdrawal")
            text = w({{"cheque_id", paid}});
        else if (kind == "cost")
            text = w({{"cost_id", cost}});
        else if (kind == "transfer out")
            text = w({{"deposit_id", DB::insert("deposit", {{"fund_acc_id", account}}, true)}});
        else if (kind == "transfer in")
            text = d({{"withdrawal_id", DB::insert("withdrawal", {{"fund_acc_id", qint64(1)}}, true)}});
        else if (kind == "manual")
            text = d({{"withdrawal_id", qint64(0)}});
        else {
            // The link to the payment is real, so an empty text can come only from the removal.
            const qint64 gone = DB::insert("withdrawal", {{"fund_acc_id", qint64(1)}, {"pay_recive_id", pay}}, true);
            Withdrawal::remove(gone);
            text = Withdrawal::getResion(gone);
        }
        QCOMPARE(text, reason);
    }
};

// The records need an event loop but no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPayments)
#include "tst_payments.moc"
