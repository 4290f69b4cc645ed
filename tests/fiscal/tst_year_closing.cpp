/*
 * Tests the closing and deletion of fiscal years through the service, without screens, against a
 * real database and a local account server. Scenarios write the documents of year 0, the closing
 * runs, and counts with SQL conditions verify the opening rows of the new year. Other tests cover
 * the choice of the new id, the refusals, a failure in the middle of writing, the recomputation
 * and the return to an earlier year. Every refusal or failure is also checked for what it must
 * leave alone: the years, the documents and the sync flag. Each data row builds its own
 * YearFixture under a new user name, and the server is shared.
 */
#include "YearFixture.h"

#include "account/Access.h"
#include "core/CustomHttpClient.h"
#include "core/S.h"
#include "db/Settings.h"
#include "records/Cheque.h"
#include "records/FundAcc.h"

#include <QMutex>
#include <QRegularExpression>

#include <functional>
#include <stdexcept>
#include <map>

using namespace testdb;
using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
using Kind = FiscalYearFailure::Kind;

namespace {

// A scenario writes year 0's documents and names the ids its checks refer to.
using Ids = std::map<QString, qint64>;
using Scenario = std::function<void(YearFixture &, Ids &)>;

// The keys are also the row names of openings_data(), and openings() looks them up with at(),
// which throws on a name that does not match.
const std::map<QString, Scenario> &scenarios()
{
    static const std::map<QString, Scenario> s = {
        {"sale and receipt",
         [](YearFixture &f, Ids &ids) {
             // The debt is 1000 - 400 = 600, carried as one payment row from -1 to A.
             ids["A"] = f.person("A");
             f.sale(ids["A"], "1000");
             f.receipt(ids["A"], "400");
         }},
        {"purchase",
         [](YearFixture &f, Ids &ids) {
             // The reverse of a sale: the user owes B 500, so the opening row has B as payer and
             // -1 as receiver.
             ids["B"] = f.person("B");
             f.purchase(ids["B"], "500");
         }},
        {"net zero and deleted person",
         [](YearFixture &f, Ids &ids) {
             // A comes to 300 - 300 = 0, which needs no opening row. D would owe 700 but is
             // deleted and is left out, so the new year stays empty.
             ids["A"] = f.person("A");
             f.sale(ids["A"], "300");
             f.receipt(ids["A"], "300");
             ids["D"] = f.person("D", true);
             f.sale(ids["D"], "700");
         }},
        {"pending cheque from a customer",
         [](YearFixture &f, Ids &ids) {
             // A pending cheque does not reduce the debt yet: 1000 is carried in full and the
             // cheque is copied beside it. The blanks around its info text are there to be
             // trimmed.
             ids["A"] = f.person("A");
             f.sale(ids["A"], "1000");
             f.cheque(ids["A"], -1, 0, "300", 1, "  چک قبلی ");
         }},
        {"passed cheque",
         [](YearFixture &f, Ids &ids) {
             // A passed cheque counts as paid, so 1000 - 300 = 700 is carried and no cheque is
             // copied.
             ids["A"] = f.person("A");
             f.sale(ids["A"], "1000");
             f.cheque(ids["A"], -1, 0, "300", 2);
         }},
        {"cheque not passed",
         [](YearFixture &f, Ids &ids) {
             // A cheque that did not pass neither pays nor stays open: the debt remains 1000 and
             // there is no copy.
             ids["A"] = f.person("A");
             f.sale(ids["A"], "1000");
             f.cheque(ids["A"], -1, 0, "300", 3);
         }},
        {"pending cheque passed on",
         [](YearFixture &f, Ids &ids) {
             // Received from A and handed on to B while pending. The copy must keep both persons,
             // and neither of them gets a payment row.
             ids["A"] = f.person("A");
             ids["B"] = f.person("B");
             f.cheque(ids["A"], -1, ids["B"], "300", 1);
         }},
        {"shortage",
         [](YearFixture &f, Ids &ids) {
             // 3 in and 5 out leave -2, carried as an output of 2 at the selling price of 100.
             ids["P"] = f.product("80", "100");
             f.stock(ids["P"], 0, 1, 3, 5);
         }},
        {"main and sub units",
         [](YearFixture &f, Ids &ids) {
             // The two units are carried as separate rows, 5 at the buying price of 80 and 3 at
             // the sub unit's buying price of 8.
             ids["P"] = f.product("80", "100", "8", "10");
             f.stock(ids["P"], 0, 1, 5, 0, 3, 0);
         }},
        {"variant",
         [](YearFixture &f, Ids &ids) {
             // The product's own prices are 0, so the fee of 50 in the opening row can only come
             // from the sku.
             ids["P"] = f.product("0", "0", "0", "0", true);
             ids["S"] = f.sku(ids["P"], "50", "60");
             f.stock(ids["P"], ids["S"], 1, 4, 0, 2, 0);
         }},
        {"store 0",
         [](YearFixture &f, Ids &ids) {
             // Stock kept under store 0 is carried into the default store, here 3. The setting is
             // written before the closing reads it.
             Settings::setString("def_store_id", "3", false);
             ids["P"] = f.product("80", "100");
             f.stock(ids["P"], 0, 0, 2, 0);
         }},
        {"bank account short",
         [](YearFixture &f, Ids &ids) {
             // 100 - 300 = -200, carried as a withdrawal of 200 rather than a negative deposit.
             ids["F"] = f.fund();
             f.deposit(ids["F"], "100");
             f.withdrawal(ids["F"], "300");
         }},
        {"exact deposits",
         [](YearFixture &f, Ids &ids) {
             // Added as binary doubles these give 0.30000000000000004. The check wants the text
             // '0.3', so the sum has to be decimal.
             ids["F"] = f.fund();
             f.deposit(ids["F"], "0.1");
             f.deposit(ids["F"], "0.2");
         }},
    };
    return s;
}

// Replaces {A} and the like by the ids of the scenario. The braces keep a name such as A from
// matching the letters of AND or of a column name.
QString withIds(QString where, const Ids &ids)
{
    for (const auto &[name, id] : ids)
        where.replace(QLatin1Char('{') + name + QLatin1Char('}'), QString::number(id));
    return where;
}

} // namespace

// No fixture is a member here. Each function builds its own, so the fixture's clean-up runs when
// the function returns, even after a failed check.
class TestYearClosing : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    int serial = 0;
    // Counts on across data rows, so no two fixtures share an account on the server or a user's
    // data.
    QString nextUser() { return QStringLiteral("close_%1").arg(++serial); }
    StandInServer &server() { return net->server(); }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.2);
        // A failure here keeps Qt Test from running any test function, so server() is not called
        // without a working environment.
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase() { net.reset(); }

    // Each check: "<table>|<condition on the new year's rows>|<count>".
    void openings_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<int>("newRows");
        // The name is both the row's label and its scenario column, which is what ties a row to
        // its entry in scenarios().
        auto row = [](const char *name, QStringList checks, int newRows) {
            QTest::newRow(name) << QString::fromLatin1(name) << checks << newRows;
        };
        // Amounts are compared as text: sums worked out by the closing are written with a decimal
        // part, so 600 is expected as '600.0'.
        row("sale and receipt",
            {"pay_recive|payer_id = -1 AND receiver_id = {A} AND amount = '600.0' AND info = 'بدهی اول دوره'|1"}, 1);
        row("purchase",
            {"pay_recive|payer_id = {B} AND receiver_id = -1 AND amount = '500.0' AND info = 'طلب اول دوره'|1"}, 1);
        // With no condition to check, the expected count of 0 rows carries this case.
        row("net zero and deleted person", {}, 0);
        // The copied cheque keeps its amount as it was typed, '300' and not '300.0', together with
        // its number and due date. Its info is trimmed and followed by the name of the year it
        // came from.
        row("pending cheque from a customer",
            {"pay_recive|receiver_id = {A} AND amount = '1000.0'|1",
             "cheque|payer_id = {A} AND receiver_id = -1 AND transfer_to_id = 0 AND amount = '300' AND is_passed = 1 "
             "AND cheque_number = '77' AND due_date = '1405/10/01' AND info = 'چک قبلی - انتقال از دوره مالی دوره اول'|1"},
            2);
        row("passed cheque", {"pay_recive|receiver_id = {A} AND amount = '700.0'|1"}, 1);
        row("cheque not passed", {"pay_recive|receiver_id = {A} AND amount = '1000.0'|1"}, 1);
        // The cheque had no info of its own, so the note about its origin stands alone, without a
        // dash before it.
        row("pending cheque passed on",
            {"cheque|payer_id = {A} AND transfer_to_id = {B} AND is_passed = 1 AND info = 'انتقال از دوره مالی دوره اول'|1"},
            1);
        // Both fee and price are 100.0 although 2 units are missing: the price is per unit and not
        // the total.
        row("shortage",
            {"in_out|product_id = {P} AND store_id = 1 AND output = '2.0' AND fee = '100.0' AND price = '100.0' "
             "AND no_benefit = 1 AND info = 'کسری اول دوره' AND sku_id IS NULL|1"},
            1);
        // IS NOT 1 also accepts NULL, so the row of the main unit may leave the column unset,
        // while the row of the sub unit has to be marked.
        row("main and sub units",
            {"in_out|product_id = {P} AND input = '5.0' AND fee = '80.0' AND is_sub IS NOT 1 AND info = 'موجودی اول دوره'|1",
             "in_out|product_id = {P} AND input = '3.0' AND fee = '8.0' AND price = '8.0' AND is_sub = 1|1"},
            2);
        // The scenario also holds 2 sub units, but one row is expected in all: they are not
        // carried for this variant.
        row("variant", {"in_out|product_id = {P} AND sku_id = {S} AND input = '4.0' AND fee = '50.0'|1"}, 1);
        row("store 0", {"in_out|product_id = {P} AND store_id = 3 AND input = '2.0'|1"}, 1);
        row("bank account short", {"withdrawal|fund_acc_id = {F} AND price = '200.0' AND info = 'کسری اول دوره'|1"}, 1);
        row("exact deposits", {"deposit|fund_acc_id = {F} AND price = '0.3' AND info = 'موجودی اول دوره'|1"}, 1);
    }
    void openings()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, checks);
        QFETCH(int, newRows);
        YearFixture f(server(), nextUser());
        Ids ids;
        // The fixture's year field is still 0, so every dated document written here belongs to the
        // year about to be closed.
        scenarios().at(scenario)(f, ids);
        // Taken before the closing, to verify afterwards that no document was added to or taken
        // from the old year.
        const qint64 oldRows = YearFixture::rowsOfYear(0);

        const auto outcome = YearFixture::close();
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.describe()));
        QCOMPARE(G::year(), 1);
        QVERIFY(!Sync::isRunning());
        for (const QString &check : checks) {
            const QStringList part = check.split(QLatin1Char('|'));
            // A condition may contain neither '|', which separates the parts of a check, nor a
            // bare OR, since the year is joined to it with AND.
            const QString where = withIds(part.at(1), ids) + QStringLiteral(" AND year = 1");
            QVERIFY2(count(part.at(0), where) == part.at(2).toInt(), qPrintable(check));
        }
        // Counts all yearly tables together, so a row that no check mentions is noticed as well.
        QCOMPARE(YearFixture::rowsOfYear(1), qint64(newRows));
        // Every opening is the user's write, waiting to be sent, under a business id of its own.
        QCOMPARE(YearFixture::rowsOfYear(
                     1, QStringLiteral("send_to_server = 0 AND insert_by_user = '%1'").arg(f.account.user)),
                 qint64(newRows));
        QCOMPARE(YearFixture::rowsOfYear(0), oldRows);
        QCOMPARE(count("year",
                       "year_id = 1 AND remove = 0 AND name = 'دوره دوم' AND info = 'یادداشت' AND send_to_server = 0"),
                 1);
        // The service leaves starting a synchronisation to its caller.
        QCOMPARE(f.account.syncStarts(), 0);
    }

    // The new id is one above the highest that either side knows, deleted local years included.
    // The server's answer is required: without a usable one the closing is refused, even though a
    // local guess would be possible.
    void nextYearId_data()
    {
        QTest::addColumn<int>("serverLast");
        QTest::addColumn<QByteArray>("scripted"); // a reply in place of the stand-in's own
        QTest::addColumn<int>("expected"); // -1: refused
        // Local year 2 is deleted but its id is not used again: the higher of 2 and 2, plus 1,
        // gives 3.
        QTest::newRow("server 2, local 2 deleted") << 2 << QByteArray() << 3;
        QTest::newRow("server ahead") << 5 << QByteArray() << 6;
        QTest::newRow("server refuses") << 0 << QByteArray(R"({"result":"error"})") << -1;
        QTest::newRow("no id in the reply") << 0 << QByteArray(R"({"result":"ok"})") << -1;
        QTest::newRow("negative id") << 0 << QByteArray(R"({"result":"ok","last_year_id":-4})") << -1;
        // The other field name is accepted, and so is a number sent as text: 7 + 1 = 8.
        QTest::newRow("year_id instead") << 0 << QByteArray(R"({"result":"ok","year_id":"7"})") << 8;
        QTest::newRow("not JSON") << 0 << QByteArray("ok") << -1;
        // Not a body but a mark, which nextYearId() turns into a dropped connection.
        QTest::newRow("no reply") << 0 << QByteArray("drop") << -1;
    }
    void nextYearId()
    {
        QFETCH(int, serverLast);
        QFETCH(QByteArray, scripted);
        QFETCH(int, expected);
        YearFixture f(server(), nextUser(), serverLast);
        // The table now holds years 0, 1 and 2, the last deleted. Year 1 is the latest live year,
        // so it may be closed.
        f.addYear(1);
        f.addYear(2, true);
        G::setYear(1);
        // The sale must belong to the year being closed, or no opening row would appear under the
        // new id.
        f.year = 1;
        f.sale(f.person("A"), "10");
        if (scripted == "drop")
            server().script(Role::Account, "get_last_year_id", 0, Reply::dropped());
        else if (!scripted.isEmpty())
            server().script(Role::Account, "get_last_year_id", 0, Reply::json(scripted));
        // Leaves nothing but the requests of this closing in the log, so first() below is its own.
        server().clearLog();

        const auto outcome = YearFixture::close();
        const auto log = server().requests(Role::Account, "get_last_year_id");
        QVERIFY(!log.isEmpty()); // a dropped connection may be tried again by the network layer
        QCOMPARE(log.first().http.field("username"), f.account.user);
        QCOMPARE(log.first().http.field("password"), Login::getLoginPassword());
        if (expected < 0) {
            QVERIFY(!outcome.ok());
            QCOMPARE(outcome.failure.kind, Kind::State);
            QCOMPARE(outcome.failure.message, FiscalYearClosingService::serverIdUnavailable());
            // Still the three rows from the setup: the id is asked for before anything is written.
            QCOMPARE(count("year"), 3);
            QCOMPARE(G::year(), 1);
            QCOMPARE(count("pay_recive"), 0);
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.describe()));
        QCOMPARE(G::year(), expected);
        QCOMPARE(count("year", QStringLiteral("year_id = %1 AND remove = 0").arg(expected)), 1);
        QCOMPARE(count("pay_recive", QStringLiteral("year = %1").arg(expected)), 1);
    }

    // Conditions that the service checks before it contacts the server. The kind travels as an int
    // because the enum is not registered as a type for test columns here.
    void refusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("employee") << "employee" << int(Kind::State) << FiscalYearClosingService::notAdminToClose();
        QTest::newRow("blank name") << "blank name" << int(Kind::Argument) << FiscalYearClosingService::emptyName();
        QTest::newRow("older year current")
            << "older year" << int(Kind::State) << FiscalYearClosingService::notLastYearToClose();
        QTest::newRow("synchronising") << "sync" << int(Kind::State) << S::system_doing_sync_prosecc();
    }
    void refusals()
    {
        QFETCH(QString, situation);
        QFETCH(int, kind);
        QFETCH(QString, message);
        YearFixture f(server(), nextUser());
        // An open debt, so a closing that went ahead by mistake would leave a payment row for the
        // check below to find.
        f.sale(f.person("A"), "10");
        QString name = QStringLiteral("دوره دوم");
        if (situation == "employee") {
            // The employee role alone is not the test: the value 0 is what denies the
            // administrator's right.
            Login::setLogAsMarketer(true);
            Access::setValue("admin", 0);
        } else if (situation == "blank name") {
            name = QStringLiteral("   ");
        } else if (situation == "older year") {
            // Year 1 now exists while 0 stays current, so the current year is no longer the last
            // one.
            f.addYear(1);
            G::setYear(0);
        } else if (situation == "sync") {
            Sync::setRunning(true);
        }
        server().clearLog();
        // Counted after the situation is set up, because one of the situations adds a year itself.
        const qint64 years = count("year");
        const auto outcome = YearFixture::close(name);
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.failure.kind), kind);
        QCOMPARE(outcome.failure.message, message);
        if (situation == "blank name") {
            // An argument failure names the parameter and gives back the value as it was passed,
            // blanks included.
            QCOMPARE(outcome.failure.argument, QStringLiteral("newYearName"));
            QCOMPARE(outcome.failure.value, name);
        }
        // A run someone else started keeps its flag; a refusal of ours never leaves one up.
        QCOMPARE(Sync::isRunning(), situation == "sync");
        QCOMPARE(count("year"), years);
        QCOMPARE(count("pay_recive"), 0);
        QVERIFY(server().requests(Role::Account, "get_last_year_id").isEmpty());
        Login::setLogAsMarketer(false);
    }

    // The sync flag doubles as a lock while a closing runs. It is up when close() returns and down
    // again before the callback runs, so the callback can start a synchronisation.
    void flagRaisedWhileClosing()
    {
        YearFixture f(server(), nextUser());
        server().script(Role::Account, "get_last_year_id", 0, Reply::json(R"({"result":"ok","last_year_id":0})"));
        std::optional<FiscalYearOutcome<FiscalYearClosingResult>> got;
        QObject context;
        FiscalYearClosingService::close("", "دوره دوم", &context, [&](const auto &o) {
            // A failed check leaves the lambda before got is set, so the wait below would then run
            // out as well.
            QVERIFY(!Sync::isRunning()); // lowered before the answer
            got = o;
        });
        QVERIFY(Sync::isRunning());
        QVERIFY(!got.has_value()); // the answer always comes later
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 30000);
        QVERIFY(got->ok());
        QVERIFY(!Sync::isRunning());
    }

    // An error in the middle of the opening rows must undo the whole closing: the rows already
    // written, the new year and the choice of it.
    void failureMidwayWritesNothing()
    {
        YearFixture f(server(), nextUser());
        // Four debtors give four payment rows, so two are already in place when the third fails.
        // The pending cheque adds a row of another table to the same closing.
        for (const char *n : {"A", "B", "C", "D"})
            f.sale(f.person(n), "100");
        f.cheque(f.person("E"), -1, 0, "50", 1);
        // The third opening row of a person fails.
        DB::db().exec("CREATE TEMP TABLE seen (n INTEGER)");
        DB::db().exec("INSERT INTO seen VALUES (0)");
        // Each insert raises n first: 1 and 2 pass, 3 aborts. ABORT undoes the failing statement
        // alone, so removing the two earlier rows is left to the rollback of the closing's
        // transaction.
        DB::db().exec(
            "CREATE TEMP TRIGGER third_fails BEFORE INSERT ON main.pay_recive BEGIN "
            "UPDATE seen SET n = n + 1; SELECT RAISE(ABORT, 'injected') WHERE (SELECT n FROM seen) >= 3; END");
        const auto outcome = YearFixture::close();
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.failure.kind, Kind::Other);
        // The database's own message has to reach the caller inside the failure, which shows that
        // the injected error caused it and not some other one.
        QVERIFY2(outcome.failure.message.contains("injected"), qPrintable(outcome.failure.message));
        QCOMPARE(count("year", "year_id = 1"), 0);
        QCOMPARE(YearFixture::rowsOfYear(1), 0);
        QCOMPARE(G::year(), 0);
        QVERIFY(!Sync::isRunning());
        // A transaction left open would swallow the next writes on this connection.
        QVERIFY(!DB::inTransaction());
    }

    void recomputationOfTheNewYear_data()
    {
        QTest::addColumn<bool>("slotFails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }
    // Cached sums are worked out again after the closing has been stored. A failure there is
    // reported in the result, but the new year stays.
    void recomputationOfTheNewYear()
    {
        QFETCH(bool, slotFails);
        YearFixture f(server(), nextUser());
        f.fund();
        QMutex mutex;
        QList<qint64> years;
        // Takes the place of the routine for the fund accounts. Calls for single rows are passed
        // over, so the list holds the full recomputations alone.
        Recompute::setRoutine(FundAcc::TABLE, [&](const QList<qint64> &, const Recompute::Context &c) {
            if (c.mode != Recompute::Mode::All)
                return;
            {
                // Guards the list in case the routine runs on another thread than the test. The
                // year is noted before the throw, so both data rows expect the same list.
                QMutexLocker lock(&mutex);
                years << c.year;
            }
            if (slotFails)
                throw std::runtime_error("slot failed");
        });
        const auto outcome = YearFixture::close();
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.describe()));
        // outcome.ok() speaks for the closing and recomputed for the step after it; the failing
        // row has the first true and the second false.
        QCOMPARE(outcome.result->recomputed, !slotFails);
        // One run, and for the new year 1 rather than the closed year 0.
        QCOMPARE(years, QList<qint64>{1});
        QCOMPARE(G::year(), 1);
        QCOMPARE(count("year", "year_id = 1 AND remove = 0"), 1);
    }

    // A copied cheque still points to its invoice in the old year, which must not make that
    // invoice look better paid than before.
    void invoiceChequeSumSurvivesTheClosing()
    {
        YearFixture f(server(), nextUser());
        const qint64 a = f.person("A");
        const qint64 invoice = f.sale(a, "1000");
        // Pending and passed cheques count towards the invoice and the one that did not pass does
        // not: 300 + 200 = 500, without the 900.
        f.cheque(a, -1, 0, "300", 1, {}, invoice);
        f.cheque(a, -1, 0, "200", 2, {}, invoice);
        f.cheque(a, -1, 0, "900", 3, {}, invoice);
        QCOMPARE(Cheque::getPassedChequeSumForBuySell(invoice), 500.0);
        const auto outcome = YearFixture::close();
        QVERIFY(outcome.ok());
        // The copy keeps its invoice link and the old invoice its paid sum.
        QCOMPARE(count("cheque", QStringLiteral("year = 1 AND buy_sell_id = %1").arg(invoice)), 1);
        // With the copy counted as well this would be 500 + 300 = 800.
        QCOMPARE(Cheque::getPassedChequeSumForBuySell(invoice), 500.0);
        // 0 is what a cheque without an invoice carries, so it must not be taken for an invoice
        // with a sum of its own.
        QCOMPARE(Cheque::getPassedChequeSumForBuySell(0), 0.0);
    }

    // The message decides the outcome: an empty one expects a deletion, any other a refusal with
    // that text. nowCurrent is the year in use afterwards, which a refusal leaves unchanged.
    void deletion_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message"); // empty: deleted
        QTest::addColumn<int>("nowCurrent");
        QTest::newRow("years 0 and 1") << "0,1" << QString() << 0;
        QTest::newRow("only year 0") << "0" << FiscalYearClosingService::firstYearNotDeletable() << 0;
        QTest::newRow("2 current while 3 exists") << "0,1,2,3;2" << FiscalYearClosingService::notCurrentToDelete() << 2;
        // The deletion of year 2 goes back to the nearest live year, passing over 1 to reach 0.
        QTest::newRow("1 deleted earlier") << "0,-1,2" << QString() << 0;
        // Year 0 itself is marked deleted here, so there would be no year to go back to and the
        // deletion is refused.
        QTest::newRow("no live year below") << "-0,1" << FiscalYearClosingService::noPreviousYear() << 1;
        QTest::newRow("employee") << "0,1;employee" << FiscalYearClosingService::notAdminToDelete() << 1;
        QTest::newRow("synchronising") << "0,1;sync" << S::system_doing_sync_prosecc() << 1;
    }
    void deletion()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        QFETCH(int, nowCurrent);
        YearFixture f(server(), nextUser());
        // "0,-1,2;2": the years (a minus: deleted), then the current one or a circumstance.
        const QStringList parts = situation.split(';');
        // Ends as the last live year of the list, which becomes current and receives the documents
        // below.
        int last = 0;
        for (const QString &y : parts.at(0).split(',')) {
            // The sign is read from the text because "-0" turns into the number 0 and would lose
            // it.
            const bool removed = y.startsWith('-');
            const int id = qAbs(y.toInt());
            // Year 0 is in the database from the start, so it is marked in place; inserting it
            // would make a second row.
            if (id == 0) {
                if (removed)
                    DB::db().exec("UPDATE year SET remove = 1 WHERE year_id = 0");
                continue;
            }
            f.addYear(id, removed);
            if (!removed)
                last = id;
        }
        G::setYear(last);
        // Empty when the situation has no second part, and then the last live year stays current.
        const QString extra = parts.value(1);
        if (extra == "employee") {
            Login::setLogAsMarketer(true);
            Access::setValue("admin", 0);
        } else if (extra == "sync") {
            Sync::setRunning(true);
        } else if (!extra.isEmpty()) {
            // For "0,1,2,3;2" this moves from 3 back to 2, while the documents still go into year
            // 3.
            G::setYear(extra.toInt());
        }
        // Documents of the last year: two movement rows, a payment, a cheque, and a row
        // deleted before, which is stamped again but not counted.
        f.year = last;
        DB::insert("in_out", {{"product_id", qint64(5)}, {"input", "1"}, {"year", qint64(last)}}, false);
        DB::insert("in_out", {{"product_id", qint64(5)}, {"input", "2"}, {"year", qint64(last)}}, false);
        f.receipt(f.person("A"), "10");
        f.cheque(-1, 4, 0, "10", 1);
        DB::insert("cost", {{"price", "5"}, {"year", qint64(last)}, {"remove", qint64(1)}}, false);
        // Back to year 0 for a sale that a deletion of a later year must not touch.
        f.year = 0;
        const qint64 keptRow = f.sale(f.person("B"), "20");

        const auto outcome = YearFixture::deleteLatest();
        QCOMPARE(G::year(), nowCurrent);
        if (!message.isEmpty()) {
            QVERIFY(!outcome.ok());
            QCOMPARE(outcome.failure.kind, Kind::State);
            QCOMPARE(outcome.failure.message, message);
            QCOMPARE(Sync::isRunning(), extra == "sync");
            // The one removed row is the cost written that way above, so the refusal has marked
            // nothing.
            QCOMPARE(YearFixture::rowsOfYear(last, "remove = 1"), 1);
            Login::setLogAsMarketer(false);
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.describe()));
        // Two movements, one payment and one cheque. The cost was already removed and is not
        // counted.
        QCOMPARE(outcome.result->deletedDocuments, 4);
        QVERIFY(outcome.result->recomputed);
        QCOMPARE(YearFixture::rowsOfYear(last, "remove = 0"), 0);
        // Five rows, as the cost is stamped again too. The time can be compared exactly because
        // the account uses a fixed clock.
        QCOMPARE(YearFixture::rowsOfYear(
                     last, QStringLiteral("remove = 1 AND send_to_server = 0 AND update_time_milli = '%1' "
                                          "AND update_by_user = '%2'")
                               .arg(TestAccount::clock)
                               .arg(f.account.user)),
                 5);
        // The year is marked and queued for sending like its documents, not erased.
        QCOMPARE(count("year", QStringLiteral("year_id = %1 AND remove = 1 AND send_to_server = 0").arg(last)), 1);
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(keptRow)), 1);
        QVERIFY(!Sync::isRunning());
        QCOMPARE(f.account.syncStarts(), 0);
    }

    // The id of a deleted year must not come back, even when the server reports a lower one than
    // before.
    void closingAfterDeletionTakesANewId()
    {
        YearFixture f(server(), nextUser(), 1);
        f.sale(f.person("A"), "1000");
        QVERIFY(YearFixture::close().ok());
        QCOMPARE(G::year(), 2); // the server knew 1
        QVERIFY(YearFixture::deleteLatest().ok());
        QCOMPARE(G::year(), 0);
        // Changes the state the server answers from. With 0 on its side, the deleted local year 2
        // is the higher id, so the next one is 3.
        server().account(f.account.user)->lastYearId = 0;
        const auto again = YearFixture::close(QStringLiteral("دوباره"));
        QVERIFY(again.ok());
        QCOMPARE(G::year(), 3);
        // The sale of year 0 survived the deletion, so the second closing works out the same
        // 1000.0 again, under the new id.
        QCOMPARE(count("pay_recive", "year = 3 AND remove = 0 AND amount = '1000.0'"), 1);
        QCOMPARE(count("pay_recive", "year = 2 AND remove = 0"), 0);
    }

    // Reads replies without a server or an account. -1 stands for no value, because 0 is a valid
    // last year.
    void replyReading_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected"); // -1: nothing
        QTest::newRow("ok") << 200 << QByteArray(R"({"result":"ok","last_year_id":4})") << 4;
        QTest::newRow("text id") << 200 << QByteArray(R"({"result":"ok","last_year_id":"4"})") << 4;
        QTest::newRow("zero") << 200 << QByteArray(R"({"result":"ok","last_year_id":0})") << 0;
        QTest::newRow("refusal") << 200 << QByteArray(R"({"result":"error"})") << -1;
        // A result other than ok voids the reply, even when it carries a usable id.
        QTest::newRow("other result") << 200 << QByteArray(R"({"result":"busy","last_year_id":4})") << -1;
        QTest::newRow("array") << 200 << QByteArray("[1]") << -1;
        QTest::newRow("empty") << 200 << QByteArray() << -1;
        QTest::newRow("not a number") << 200 << QByteArray(R"({"result":"ok","last_year_id":"x"})") << -1;
        // The body is the same as in the first row, so the status alone has to turn it down.
        QTest::newRow("status 500") << 500 << QByteArray(R"({"result":"ok","last_year_id":4})") << -1;
        QTest::newRow("time-out") << 408 << QByteArray("Error") << -1;
    }
    void replyReading()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        HttpReply reply;
        reply.statusCode = status;
        reply.body = body;
        const auto got = FiscalYearClosingService::lastYearIdOfReply(reply);
        // Presence is checked first, so the value is read only when there is one.
        QCOMPARE(got.has_value(), expected >= 0);
        if (got)
            QCOMPARE(*got, qint64(expected));
    }
};

// No widgets are used, so a core application is enough; its event loop delivers the service's
// answers.
QTEST_GUILESS_MAIN(TestYearClosing)
#include "tst_year_closing.moc"
