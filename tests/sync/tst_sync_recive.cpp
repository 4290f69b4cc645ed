// Receiving the server's changes: the pages and what goes back with each request, the user of a
// page, a page applied whole or not at all, the synchronisation date, endless paging, and the
// end of a run with its recomputation.
#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "core/SyncStatus.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/TableRegistry.h"
#include "db/Year.h"
#include "sync/Sync.h"
#include "sync/SyncHelper.h"
#include "sync/SyncRecive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QtTest>

#include <atomic>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {
// The scripts, the log lookups and the faults all name the receive request through this constant,
// so they refer to the same one.
const QString kReceive = QStringLiteral("add_date_to_device");
const QString kShop = QStringLiteral("1001");
// init() stores this date before each test. A test that still reads it after a run shows that the
// run did not move the synchronisation date.
const QString kSynchronised = QStringLiteral("2024-05-01 10:00:00");

// What the executors were handed: "<table>:<rows>" in order.
struct Handed
{
    // Executors add while a run is going and the test's own thread takes, so both methods hold the
    // lock.
    QMutex mutex;
    QStringList calls;
    void add(const QString &table, qint64 rows)
    {
        QMutexLocker lock(&mutex);
        calls << table + u':' + QString::number(rows);
    }
    // Hands over the calls and empties the list in one locked step, so a second take() reports
    // just what came after the first. init() uses it to drop what an earlier test left.
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }
};

// Counts the rows an executor was given. A map without an "array" member gives -1, which tells it
// apart from an empty array with 0: the record would then read "person:-1".
qint64 rowsOf(const JsonValue &map)
{
    for (const auto &m : map.members())
        if (m.first == QLatin1String("array"))
            return m.second.items().size();
    return -1;
}

// Writes each person row of the array on the run's connection: what an executor does.
void writePersons(const JsonValue &map)
{
    for (const auto &m : map.members()) {
        if (m.first != QLatin1String("array"))
            continue;
        for (const JsonValue &row : m.second.items()) {
            QString id;
            QString name;
            for (const auto &c : row.members()) {
                if (c.first == QLatin1String("person_id"))
                    id = c.second.toString();
                else if (c.first == QLatin1String("name"))
                    name = c.second.toString();
            }
            // An id already in the table makes the SELECT return no row, so a page applied twice
            // neither fails nor changes the stored name. That is why the id is bound a second
            // time, as the third parameter.
            SqlStatement st =
                DB::db().prepare("INSERT INTO person (person_id, name, send_to_server) SELECT ?, ?, 1 WHERE NOT EXISTS "
                                 "(SELECT 1 FROM person WHERE person_id = ?)");
            st.bind(1, id).bind(2, name).bind(3, id);
            st.exec();
        }
    }
}

// A server row with text values. The defaults follow from the id: 7001 gives the name "p7001" and
// the time 1700000007001, so a higher id also means a later time.
QJsonObject personRow(qint64 id, const QString &name = QString())
{
    return {{"person_id", QString::number(id)},
            {"name", name.isEmpty() ? QStringLiteral("p%1").arg(id) : name},
            {"remove", "0"},
            {"update_time_milli", QString::number(1700000000000 + id)}};
}

QByteArray compactJson(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
} // namespace

class TestSyncRecive : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<TestAccount> account;
    // Counts up for each test and each data row, giving recv1, recv2 and so on. The stored date is
    // keyed by user name, so no test reads the date of another.
    int users = 0;
    // The clock the synchronisation reads, through the lambda set in init(). It stands still
    // unless afterBackOff() moves it, and is not set back between tests.
    qint64 now = 1800000000;
    QStringList statuses;
    Handed handed;

    StandInServer &server() { return net->server(); }
    PrefStore &prefs() { return MyPreferences::getPrefrences(); }
    StandInSyncStore &store() { return server().syncStore(); }

    // Keeps the event loop turning while it waits, and returns false if the run is still going
    // after ms milliseconds.
    bool waitIdle(int ms = 60000)
    {
        return QTest::qWaitFor([] { return !Sync::isRunning(); }, ms);
    }
    // The two results differ. The value passed to the finish callback can be false for a run that
    // succeeded, as when its last page has no table key. The callback values are a list so that a
    // second call would show up in the comparison.
    struct Run
    {
        QList<bool> finishes;
        bool succeeded = false;
    };
    // One run from start until it has ended and its statuses are out.
    Run runOnce(QObject *context = nullptr)
    {
        Run r;
        Sync::start(context, [&r](bool v) { r.finishes << v; });
        // On failure QTRY_VERIFY returns from the function it stands in without a value, which
        // runOnce() cannot do as it returns a Run. The lambda gives the macro a void function to
        // leave.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!r.finishes.isEmpty(), 120000); }();
        waitIdle();
        r.succeeded = Sync::state().lastRunSucceeded;
        // Status texts may still be queued when the run is idle. This turn of the event loop lets
        // them reach the listener before the caller looks at statuses.
        QTest::qWait(50);
        return r;
    }
    // These executors note the call and write nothing, so a test that also needs the rows in the
    // database sets its own executor with writePersons().
    void recordTables(const QStringList &tables)
    {
        for (const QString &t : tables)
            SyncHelper::setExecutor(t, [this, t](const JsonValue &map) { handed.add(t, rowsOf(map)); });
    }
    // Reduces the logged requests to the fields under test, in the order they came. A field that
    // was not sent becomes a JSON null, which keeps it apart from one sent empty; the checks on
    // sync_start rely on this.
    QList<QJsonObject> receiveRequests()
    {
        QList<QJsonObject> out;
        for (const auto &r : server().requests(Role::Account, kReceive)) {
            QJsonObject o;
            for (const QString &f : QStringList{"lastSyncDate", "part", "cursors", "sync_start", "username", "token"})
                o.insert(f, r.http.hasField(f) ? QJsonValue(r.http.field(f)) : QJsonValue());
            out << o;
        }
        return out;
    }
    // nth counts the receive requests from 1. failedPageLeavesNothing() uses 0 instead, so that
    // the same page answers both of its runs.
    void script(int nth, const QJsonObject &page)
    {
        server().script(Role::Account, kReceive, nth, Reply::json(compactJson(page)));
    }
    // Completes the given tables to a page that ends the paging. It carries no sync_start, so a
    // run that gets nothing else stores this current_date. A caller that needs another user or no
    // date changes the returned object.
    QJsonObject lastPage(const QJsonObject &tables = {})
    {
        QJsonObject o = tables;
        o.insert("username", account->user);
        o.insert("may_be_more_data", 0);
        o.insert("current_date", "2024-06-02 08:00:00");
        return o;
    }
    // After a failed run the next one is held back for a while by the clock set in init(). Real
    // waiting would not help, since that clock moves only here.
    void afterBackOff() { now += 31; }

private slots:
    // One environment serves all the tests, so init() has to clear the log, scripts and faults
    // that the previous test left in it.
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }

    void init()
    {
        account = std::make_unique<TestAccount>(QStringLiteral("recv%1").arg(++users));
        StandInServer::AccountState a;
        a.userName = account->user;
        a.password = QStringLiteral("secret");
        a.shopCode = kShop;
        server().addAccount(a);
        // The token must equal the one given to Login below, as the requests carry it to the
        // server.
        server().addSession({account->user, QStringLiteral("tok"), {}, {}, {}, {}});
        Login::setLoginPassword(QStringLiteral("secret"));
        Sync::install();
        Login::setToken(QStringLiteral("tok"));
        Login::setShopCode(kShop);
        Login::setServer(server().host(Role::Account));
        // With a date stored, a run counts as a later one. endOfARun() overwrites this value to
        // get a first synchronisation.
        prefs().setString(account->user + "LastSync", kSynchronised);
        Sync::setClock([this] { return now; });
        statuses.clear();
        handed.take();
        Sync::setStatusListener(this, [this](const QString &t) { statuses << t; });
        server().clearLog();
        server().clearScripts();
        server().clearSyncFaults();
        // The server's time at the start of a run comes back as sync_start and ends up as the
        // stored date, so a fixed clock makes that date predictable.
        store().setClock("2024-06-01 09:00:00");
        // Large enough that a test's rows fit in one page; the paging tests lower it to 3.
        store().setPageSize(1000);
        // Brings the flag to one known value in each synchronised table, whatever rows earlier
        // tests left.
        for (const QString &t : TableRegistry::synchronisedTables())
            DB::db().exec("UPDATE " + t + " SET send_to_server = 1");
    }

    // The order matters: the run has to be over before its listener goes, the worker stops and the
    // account it works for is destroyed.
    void cleanup()
    {
        QVERIFY(waitIdle());
        Sync::clearStatusListener(this);
        Sync::stopWorker();
        account.reset();
    }

    // Five rows at three a page take two requests. The second one must continue where the first
    // ended while still naming the old date.
    void pagingAgainstTheStandIn()
    {
        store().setPageSize(3);
        for (int i = 1; i <= 5; ++i)
            store().write(kShop, "person", personRow(7000 + i));
        SyncHelper::setExecutor("person", [&](const JsonValue &map) {
            handed.add("person", rowsOf(map));
            writePersons(map);
        });
        const Run run = runOnce();
        QVERIFY(run.succeeded);
        QCOMPARE(run.finishes, QList<bool>{true});
        QCOMPARE(handed.take(), (QStringList{"person:3", "person:2"}));
        QCOMPARE(testdb::count("person", "person_id BETWEEN 7001 AND 7005"), 5);
        const QList<QJsonObject> asked = receiveRequests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0]["part"].toString(), "0");
        QCOMPARE(asked[0]["cursors"].toString(), "{}");
        // The first request has no start to send, as the server gives it out with its first reply.
        // The second request returns it.
        QVERIFY(asked[0]["sync_start"].isNull());
        QCOMPARE(asked[0]["lastSyncDate"].toString(), kSynchronised);
        QCOMPARE(asked[0]["username"].toString(), account->user);
        QCOMPARE(asked[0]["token"].toString(), "tok");
        QCOMPARE(asked[1]["part"].toString(), "1");
        // The date stays the same for every page of the run; progress within it is carried by the
        // cursors alone.
        QCOMPARE(asked[1]["lastSyncDate"].toString(), kSynchronised);
        const QJsonObject cursors = QJsonDocument::fromJson(asked[1]["cursors"].toString().toUtf8()).object();
        QCOMPARE(cursors.keys(), QStringList{"person"});
        // The first page ended with its third row, 7003, so the cursor is that row's sequence
        // number in the store.
        QCOMPARE(cursors["person"].toInteger(), store().find(kShop, "person", "7003")->seq);
        QCOMPARE(asked[1]["sync_start"].toString(), "2024-06-01 09:00:00");
        QCOMPARE(Sync::state().reciveCount, 5);
        QVERIFY(statuses.contains("5 ردیف دریافت شد. "));
        QVERIFY(statuses.contains("دریافت اطلاعات"));
        // This text comes at the very end of the run and may arrive after the others, so it is
        // waited for.
        QTRY_VERIFY(statuses.contains("همگام سازی انجام شد."));
        // The run's start at the server becomes the synchronisation date.
        QCOMPARE(Sync::getLastSync(), "2024-06-01 09:00:00");
    }

    void scriptedPages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("short sync_start, a cursor that would go down") << "cursors";
        QTest::newRow("a page of empty arrays") << "empty";
        QTest::newRow("a page without table keys") << "bare";
    }
    void scriptedPages()
    {
        QFETCH(QString, kind);
        // Every table gets a recording executor, so a hand-over that should not happen would show
        // in the list.
        recordTables(TableRegistry::synchronisedTables());
        if (kind == "cursors") {
            QJsonObject first{{"sync_start", "2024-06-01 09:00:"}, // 18 characters: not kept
                              {"may_be_more_data", 1},
                              {"username", account->user},
                              {"person", QJsonArray{personRow(1)}},
                              {"next_cursor", QJsonObject{{"person", 5}, {"no_such_table", 9}}}};
            // The flag is the text "1" here and a number on the first page. Both mean that another
            // page follows, as the third request shows. This page also tries to take the person
            // cursor from 5 back to 3 and gives cost a null one.
            QJsonObject second{{"may_be_more_data", "1"},
                               {"username", account->user},
                               {"cost", QJsonArray{QJsonObject{{"cost_id", "4"}}}},
                               {"next_cursor", QJsonObject{{"person", 3}, {"cost", QJsonValue()}}}};
            script(1, first);
            script(2, second);
            script(3, lastPage());
        } else if (kind == "empty") {
            // Empty arrays count as new data, so the run finishes with true, yet no executor is
            // called and the row count stays 0.
            QJsonObject tables;
            for (const QString &t : TableRegistry::synchronisedTables())
                tables.insert(t, QJsonArray{});
            script(1, lastPage(tables));
        } else {
            script(1, lastPage());
        }
        const Run run = runOnce();
        QVERIFY(run.succeeded);
        const QList<QJsonObject> asked = receiveRequests();
        if (kind == "cursors") {
            QCOMPARE(run.finishes, QList<bool>{false}); // the last page carried no table key
            QCOMPARE(asked.size(), 3);
            QVERIFY(asked[1]["sync_start"].isNull());
            // The cursor for no_such_table is dropped; only names of known tables go back to the
            // server.
            QCOMPARE(asked[1]["cursors"].toString(), "{\"person\":5}");
            // Cursors only go up: 5 stays although the second page said 3, and the null for cost
            // adds no entry.
            QCOMPARE(asked[2]["cursors"].toString(), "{\"person\":5}");
            QCOMPARE(asked[2]["part"].toString(), "2");
            QCOMPARE(handed.take(), (QStringList{"person:1", "cost:1"}));
            // No sync_start held: the server's date of the last page is stored.
            QCOMPARE(Sync::getLastSync(), "2024-06-02 08:00:00");
        } else {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(handed.take(), QStringList());
            QCOMPARE(run.finishes, QList<bool>{kind == "empty"});
            QCOMPARE(Sync::getLastSync(), "2024-06-02 08:00:00");
            QCOMPARE(Sync::state().reciveCount, 0);
        }
    }

    // QJsonObject keeps its keys sorted by name, so the page itself does not carry the dispatch
    // order. The order seen by the executors has to come from SyncHelper::dispatchOrder().
    void tablesInTheirDispatchOrder()
    {
        // Every synchronised table once, the movement rows last; an unknown key goes nowhere.
        QStringList expected;
        for (const auto &e : SyncHelper::dispatchOrder())
            expected << e.key + ":1";
        // Comparing both lists sorted finds a table that is missing from the dispatch order as
        // well as one listed twice.
        QStringList sorted = QStringList(expected).replaceInStrings(":1", "");
        sorted.sort();
        QStringList tables = TableRegistry::synchronisedTables();
        tables.sort();
        QCOMPARE(sorted, tables);
        QCOMPARE(expected.constLast(), "in_out:1");
        recordTables(TableRegistry::synchronisedTables());
        QJsonObject rows{{"people", QJsonArray{QJsonObject{}}}};
        for (const QString &t : TableRegistry::synchronisedTables())
            rows.insert(t, QJsonArray{QJsonObject{{t + "_id", "1"}}});
        script(1, lastPage(rows));
        const Run run = runOnce();
        QVERIFY(run.succeeded);
        QCOMPARE(handed.take(), expected);
        // One row for each synchronised table, so a table added to the registry changes this
        // number.
        QCOMPARE(Sync::state().reciveCount, 25);
    }

    // A page naming a different user is refused before its first table. The run fails, but leaves
    // no error code and no waiting time, so the next run may start at once.
    void pageForAnotherUser()
    {
        recordTables({"person"});
        QJsonObject page = lastPage({{"person", QJsonArray{personRow(1)}}});
        page.insert("username", "someone_else");
        script(1, page);
        const Run run = runOnce();
        QCOMPARE(run.finishes, QList<bool>{false});
        QVERIFY(!run.succeeded);
        QVERIFY(handed.take().isEmpty());
        QCOMPARE(statuses.filter("خطا. کد").size(), 1);
        // The digit is a Latin one here and a Persian one in userChangesInsideAPage(). The two
        // texts tell which of the two user checks stopped the run.
        QVERIFY(statuses.contains("خطا. کد 2"));
        QCOMPARE(Sync::getLastSync(), kSynchronised);
        QCOMPARE(Sync::getLastSendDataError(), 0);
        QCOMPARE(Sync::getSecondsUntilNextSync(), 0);
        QVERIFY(!Sync::isRunning());
    }

    // The page passes the check of its own username, and the account changes only afterwards, from
    // inside the cost executor. The run has to notice this between tables and undo what it already
    // wrote.
    void userChangesInsideAPage()
    {
        // The account changes while the page is applied, before its seventh table.
        SyncHelper::setExecutor("person", [this](const JsonValue &map) {
            handed.add("person", rowsOf(map));
            writePersons(map);
        });
        SyncHelper::setExecutor("cost", [this](const JsonValue &map) {
            handed.add("cost", rowsOf(map));
            Login::setLoginUserName(QStringLiteral("another"));
        });
        recordTables({"cost_group", "cheque", "in_out"});
        QJsonObject page{{"may_be_more_data", 1},
                         {"username", account->user},
                         {"sync_start", "2024-06-01 09:00:00"},
                         {"person", QJsonArray{personRow(8801)}},
                         {"cost", QJsonArray{QJsonObject{{"cost_id", "1"}}}},
                         {"cost_group", QJsonArray{QJsonObject{{"cost_group_id", "1"}}}},
                         {"cheque", QJsonArray{QJsonObject{{"cheque_id", "1"}}}},
                         {"in_out", QJsonArray{QJsonObject{{"in_out_id", "1"}}}},
                         {"next_cursor", QJsonObject{{"person", 1}}}};
        script(1, page);
        // A second reply is ready although none should be asked for, so the single request counted
        // below is due to the run stopping and not to a lack of replies.
        script(2, lastPage());
        const Run run = runOnce();
        // Put back before the first comparison: the stored date is looked up by user name, and a
        // failing comparison would leave the function early.
        Login::setLoginUserName(account->user);
        QCOMPARE(run.finishes, QList<bool>{false});
        QCOMPARE(handed.take(), (QStringList{"person:1", "cost:1"}));
        // The person executor had already inserted this row, so its absence shows that the page's
        // unit was rolled back.
        QCOMPARE(testdb::count("person", "person_id = 8801"), 0);
        QCOMPARE(statuses.filter("خطا. کد").size(), 1);
        QVERIFY(statuses.contains("خطا. کد ۲"));
        QCOMPARE(server().requests(Role::Account, kReceive).size(), 1);
        QCOMPARE(Sync::getLastSync(), kSynchronised);
        QCOMPARE(Sync::getLastSendDataError(), 0);
        QVERIFY(!Sync::isRunning());
    }

    void failedPageLeavesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a table value that is an object") << "object";
        QTest::newRow("an executor that throws at table 12") << "throws";
    }
    // The page breaks at sku_attribute, after person has been written and before in_out, the last
    // table. Neither the person row nor the flag set by in_out may remain, and no recomputation
    // may follow.
    void failedPageLeavesNothing()
    {
        QFETCH(QString, kind);
        // The movement rows, applied last, flag their products and persons stale, as the
        // executors of the program do once their whole array is written.
        std::atomic_bool throwing{kind == "throws"};
        SyncHelper::setExecutor("person", [](const JsonValue &map) { writePersons(map); });
        SyncHelper::setExecutor("sku_attribute", [&](const JsonValue &) {
            if (throwing)
                throw DbError(10, QStringLiteral("disk I/O error"));
        });
        SyncHelper::setExecutor("in_out", [](const JsonValue &) {
            DB::db().exec("UPDATE person SET must_update = 1 WHERE person_id = 8802");
        });
        QList<qint64> recomputed;
        // setRoutine() replaces the routine for the whole process, so the present one is kept here
        // and put back at the end. A step without a routine gets an empty one back.
        std::optional<Recompute::Routine> previous;
        for (const auto &slot : Recompute::steps())
            if (slot.name == "person")
                previous = slot.routine;
        // This routine only notes the ids and leaves must_update alone. The flag found cleared
        // after the second run was therefore cleared by the caller, not by the routine.
        Recompute::setRoutine("person",
                              [&](const QList<qint64> &ids, const Recompute::Context &) { recomputed << ids; });
        QJsonObject page = lastPage(
            {{"person", QJsonArray{personRow(8802)}}, {"in_out", QJsonArray{QJsonObject{{"in_out_id", "1"}}}}});
        page.insert("sku_attribute", kind == "object" ? QJsonValue(QJsonObject{{"sku_attribute_id", "1"}})
                                                      : QJsonValue(QJsonArray{QJsonObject{{"sku_attribute_id", "1"}}}));
        server().script(Role::Account, kReceive, 0, Reply::json(compactJson(page)));
        const Run failed = runOnce();
        QCOMPARE(failed.finishes, QList<bool>{false});
        QVERIFY(!failed.succeeded);
        QVERIFY(Sync::getLastSendDataErrorReason().startsWith(Sync::genericReason()));
        QCOMPARE(testdb::count("person", "person_id = 8802"), 0);
        QCOMPARE(Sync::getLastSync(), kSynchronised);
        QVERIFY(recomputed.isEmpty());

        if (kind == "throws") {
            // The next run applies the page whole, its flags with it.
            throwing = false;
            afterBackOff();
            const Run again = runOnce();
            QVERIFY(again.succeeded);
            QCOMPARE(testdb::count("person", "person_id = 8802"), 1);
            QVERIFY(recomputed.contains(8802));
            QCOMPARE(testdb::count("person", "person_id = 8802 AND must_update = 1"), 0);
            QCOMPARE(Sync::getLastSync(), "2024-06-02 08:00:00");
        }
        Recompute::setRoutine("person", previous.value_or(Recompute::Routine{}));
    }

    // With neither sync_start nor current_date in the reply there is no date to store. The run
    // fails for that reason after the page has been committed, so the next run asks from the old
    // date again.
    void lastPageWithoutItsDate()
    {
        SyncHelper::setExecutor("person", [](const JsonValue &map) { writePersons(map); });
        QJsonObject page = lastPage({{"person", QJsonArray{personRow(8803)}}});
        page.remove("current_date");
        script(1, page);
        const Run run = runOnce();
        QCOMPARE(run.finishes, QList<bool>{false});
        QVERIFY(Sync::getLastSendDataErrorReason().startsWith(Sync::genericReason()));
        QCOMPARE(Sync::getLastSync(), kSynchronised);
        // The page itself was whole and stays.
        QCOMPARE(testdb::count("person", "person_id = 8803"), 1);
    }

    void aServerWriteBetweenPagesArrivesNextRun()
    {
        store().setPageSize(3);
        for (int i = 1; i <= 5; ++i)
            store().write(kShop, "person", personRow(7100 + i));
        // Another device writes while the first page is out; the server's clock moves on.
        StandInServer::SyncFault fault;
        // Runs when the second receive request comes in, when the first page with 7101 to 7103 is
        // already out. The second page brings 7104 and 7105 but not 7199.
        fault.before = [](StandInSyncStore &s) {
            s.write(kShop, "person", personRow(7199, "between"));
            s.advance(120);
        };
        server().syncFault(kReceive, 2, fault);
        SyncHelper::setExecutor("person", [](const JsonValue &map) { writePersons(map); });
        QVERIFY(runOnce().succeeded);
        QCOMPARE(testdb::count("person", "person_id BETWEEN 7101 AND 7105"), 5);
        QCOMPARE(testdb::count("person", "person_id = 7199"), 0); // after the run's start
        QCOMPARE(Sync::getLastSync(), "2024-06-01 09:00:00");
        // With the log emptied, the first request found below is that of the second run.
        server().clearLog();
        server().clearSyncFaults();
        QVERIFY(runOnce().succeeded);
        QCOMPARE(testdb::count("person", "person_id = 7199"), 1);
        QCOMPARE(receiveRequests().constFirst()["lastSyncDate"].toString(), "2024-06-01 09:00:00");
        // The server's clock went on by 120 seconds, from 09:00:00 to 09:02:00, and the second run
        // started at that later time.
        QCOMPARE(Sync::getLastSync(), "2024-06-01 09:02:00");
    }

    // The reply promises more data but brings no row and leaves the cursor at 0, so the next
    // request would get the same answer for ever. The run has to see the lack of progress and fail
    // after one request.
    void endlessPagingEnds()
    {
        recordTables({"person"});
        server().script(Role::Account, kReceive, 0,
                        Reply::json(compactJson({{"may_be_more_data", 1},
                                                 {"username", account->user},
                                                 {"person", QJsonArray{}},
                                                 {"next_cursor", QJsonObject{{"person", 0}}}})));
        const Run run = runOnce();
        QCOMPARE(run.finishes, QList<bool>{false});
        QVERIFY(Sync::getLastSendDataErrorReason().startsWith(Sync::genericReason() + ": "));
        QCOMPARE(server().requests(Role::Account, kReceive).size(), 1);
        QCOMPARE(Sync::getLastSync(), kSynchronised);
        QVERIFY(!Sync::isRunning());
    }

    void endOfARun_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("first synchronisation") << true;
        QTest::newRow("a later run") << false;
    }
    // A first synchronisation recomputes all rows, shows the processing text and chooses the year
    // anew; a later run recomputes just the flagged rows. Both restore the store and the fund
    // account with id 1 if they are gone.
    void endOfARun()
    {
        QFETCH(bool, first);
        if (first)
            prefs().setString(account->user + "LastSync", Sync::neverSynchronised());
        G::setLastYearIdReader([] { return int(Year::getLastYearId()); });
        G::setYear(0);
        QCOMPARE(G::year(), 0);
        DB::db().exec("DELETE FROM store WHERE store_id = 1");
        DB::db().exec("DELETE FROM fund_acc WHERE fund_acc_id = 1");
        DB::db().exec("UPDATE person SET must_update = 0");
        // One person is flagged and one is not. 9901 is recomputed in both modes and 9902 only
        // when everything is, which tells the modes apart.
        DB::db().exec("INSERT INTO person (person_id, name, send_to_server, must_update) VALUES (9901, 'a', 1, 1)");
        DB::db().exec("INSERT INTO person (person_id, name, send_to_server, must_update) VALUES (9902, 'b', 1, 0)");
        SyncHelper::setExecutor("year", [](const JsonValue &) {
            DB::db().exec("INSERT INTO year (year_id, name, remove, send_to_server) VALUES (7, 'y7', 0, 1)");
        });
        std::optional<Recompute::Routine> previous;
        for (const auto &slot : Recompute::steps())
            if (slot.name == "person")
                previous = slot.routine;
        QList<qint64> recomputed;
        QList<Recompute::Mode> modes;
        // Turns false as soon as one call comes on the application's thread. It starts as true, so
        // it proves nothing without a call; the comparison of modes makes sure there was exactly
        // one.
        std::atomic_bool onWorker{true};
        Recompute::setRoutine("person", [&](const QList<qint64> &ids, const Recompute::Context &c) {
            recomputed << ids;
            modes << c.mode;
            onWorker = onWorker && QThread::currentThread() != QCoreApplication::instance()->thread();
        });
        int processing = 0;
        Sync::Presenter p;
        p.showWait = [](QObject *, const QString &) {};
        // Adds one for the processing text and zero for any other, so other waiting texts do not
        // disturb the count.
        p.showCancellableWait = [&](QObject *, const QString &t) { processing += t == "درحال پردازش اطلاعات..."; };
        p.dismissWait = [] {};
        Sync::setPresenter(p);
        script(1, lastPage({{"year", QJsonArray{QJsonObject{{"year_id", "7"}}}}}));
        // The other runs pass no context. This one does, so that the waiting texts reach the
        // presenter; the object lives until the run is over.
        QObject context;
        const Run run = runOnce(&context);
        QVERIFY(run.succeeded);
        QCOMPARE(run.finishes, QList<bool>{true});
        QVERIFY(onWorker.load());
        QCOMPARE(modes, QList<Recompute::Mode>{first ? Recompute::Mode::All : Recompute::Mode::Flagged});
        QVERIFY(recomputed.contains(9901));
        QCOMPARE(recomputed.contains(9902), first);
        QVERIFY(!Recompute::allStale());
        QCOMPARE(processing, first ? 1 : 0);
        // A first synchronisation chooses the latest year again; a later run keeps the choice.
        QCOMPARE(G::year(), first ? 7 : 0);
        QCOMPARE(testdb::count("store", "store_id = 1 AND remove = 0"), 1);
        QCOMPARE(testdb::count("fund_acc", "fund_acc_id = 1 AND remove = 0"), 1);
        QCOMPARE(Sync::getLastSync(), "2024-06-02 08:00:00");
        Recompute::setRoutine("person", previous.value_or(Recompute::Routine{}));
        // The year and its reader are static state, so they are dropped here to keep year 7 out of
        // later tests.
        G::setLastYearIdReader({});
        G::year_dispose();
    }

    void dateStoredWhileTheRunRecomputes()
    {
        // The worker recomputes while the UI thread stores the date: the finish sees the date
        // stored, and a recomputation that fails keeps it (the page's rows are committed) and
        // fails the run.
        std::optional<Recompute::Routine> previous;
        for (const auto &slot : Recompute::steps())
            if (slot.name == "person")
                previous = slot.routine;
        SyncHelper::setExecutor("person", [](const JsonValue &map) { writePersons(map); });
        std::atomic_bool failing{true};
        Recompute::setRoutine("person", [&](const QList<qint64> &, const Recompute::Context &) {
            // Holds the worker in the recomputation long enough for the other thread to store the
            // date meanwhile.
            QThread::msleep(30);
            if (failing)
                throw DbError(10, QStringLiteral("disk I/O error"));
        });
        // The failing round comes first and each round has its own person, 8811 and then 8812, so
        // each count shows that this round's page was committed.
        for (bool fails : {true, false}) {
            failing = fails;
            script(0, lastPage({{"person", QJsonArray{personRow(fails ? 8811 : 8812)}}}));
            std::optional<bool> finished;
            QString dateAtFinish;
            Sync::start(nullptr, [&](bool v) {
                finished = v;
                // Read inside the callback, because the date must already be stored at that moment
                // and not just some time later.
                dateAtFinish = Sync::getLastSync();
            });
            QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 60000);
            QVERIFY(waitIdle());
            QCOMPARE(*finished, !fails);
            QCOMPARE(dateAtFinish, "2024-06-02 08:00:00");
            QCOMPARE(testdb::count("person", fails ? "person_id = 8811" : "person_id = 8812"), 1);
            if (fails) {
                QVERIFY(Sync::getLastSendDataErrorReason().startsWith(Sync::genericReason()));
                // The failed round has stored its date. Setting the old one again lets the second
                // round prove that it stores the date itself.
                prefs().setString(account->user + "LastSync", kSynchronised);
                afterBackOff();
            }
        }
        Recompute::setRoutine("person", previous.value_or(Recompute::Routine{}));
    }

    // The page's unit stays open while its person executor sleeps. A save by the user in that time
    // has to wait for the unit to end and then go through, without failing or mixing with the
    // page.
    void aUserSaveWaitsForThePageUnit()
    {
        std::atomic_bool inside{false};
        std::atomic_bool leftPage{false};
        SyncHelper::setExecutor("person", [&](const JsonValue &map) {
            writePersons(map);
            // Set after the rows are written and before the sleep, so the test saves at a moment
            // when the unit already holds changes.
            inside = true;
            QThread::msleep(1500); // a large page
        });
        // in_out is dispatched last. If the save had not waited, it would have returned during the
        // sleep with this flag still false.
        SyncHelper::setExecutor("in_out", [&](const JsonValue &) { leftPage = true; });
        script(1, lastPage({{"person", QJsonArray{personRow(8804)}},
                            {"in_out", QJsonArray{QJsonObject{{"in_out_id", "1"}}}}}));
        std::optional<bool> finished;
        Sync::start([&](bool v) { finished = v; });
        QTRY_VERIFY_WITH_TIMEOUT(inside.load(), 20000);
        QElapsedTimer clock;
        clock.start();
        const qint64 id = DB::insert("person", KeyValues{{"name", QStringLiteral("کاربر")}}, true, false);
        QVERIFY(leftPage.load()); // it waited for the page's unit
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(testdb::count("person", "person_id = " + QString::number(id)), 1);
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 20000);
        QVERIFY(*finished);
        QCOMPARE(testdb::count("person", "person_id = 8804"), 1);
    }

    // A reply has new data when a known table name holds an array, even an empty one. A null
    // value, an unknown name or the other fields of a reply do not count.
    void newDataOfAReply_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("null") << "null" << false;
        QTest::newRow("no table") << R"({"username":"u","current_date":"x"})" << false;
        QTest::newRow("a null table") << R"({"person":null})" << false;
        QTest::newRow("an empty array") << R"({"catalog":[]})" << true;
        QTest::newRow("an unknown name") << R"({"people":[1]})" << false;
    }
    void newDataOfAReply()
    {
        QFETCH(QString, json);
        JsonValue v;
        // The text "null" is valid JSON, so that row parses too and reaches the check as a null
        // value.
        QVERIFY(parseJson(json, v));
        QTEST(SyncHelper::isNewDataRecive(v), "expected");
    }
};

// The tests need an event loop for queued calls and timers but no GUI, so this main creates a
// QCoreApplication. The moc file is included below because the class with Q_OBJECT is defined in a
// source file.
QTEST_GUILESS_MAIN(TestSyncRecive)
#include "tst_sync_recive.moc"
