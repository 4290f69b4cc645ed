// The synchronisation run: its start rules, the back-off after a failure, the finish callbacks,
// the failure reasons against the stand-in, and the worker thread beside the user's saves.
#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "core/SyncStatus.h"
#include "db/DB.h"
#include "db/TableRegistry.h"
#include "sync/Sync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <atomic>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {
const QString kSendPath = QStringLiteral("/app/zolvani/sync/add_to_server.php");
const QString kReceivePath = QStringLiteral("/app/zolvani/sync/add_to_device.php");
const QString kSend = QStringLiteral("add_date_to_server");
const QString kReceive = QStringLiteral("add_date_to_device");

// A half that posts its action once and fails as the run would on the reply.
Sync::Stage postingStage(const QString &path, const QString &action)
{
    // Both strings are captured by value, so the returned stage can run after the caller's own
    // strings are gone. Every path through the reply handler calls done once and then ends, which
    // is what lets the run go on.
    return [path, action](std::shared_ptr<Sync::RunWork> work, std::function<void(Sync::StageResult)> done) {
        RequestFields extra;
        extra.insert(QStringLiteral("data"), QStringLiteral("[]"));
        work->post(path, action, extra, [done](const HttpReply &r) {
            if (!r.isOk()) {
                done(Sync::StageResult::failed(Sync::Failure::fromReply(r)));
                return;
            }
            QJsonParseError pe{};
            const QJsonDocument doc = QJsonDocument::fromJson(r.body, &pe);
            // A body that parses is not enough, because the top level must be an array. "x" fails
            // in the parser, "{}" would parse and still be refused, and an empty "[]" passes.
            if (pe.error != QJsonParseError::NoError || !doc.isArray()) {
                done(Sync::StageResult::failed(Sync::Failure::jsonDecode()));
                return;
            }
            done(Sync::StageResult::done(true));
        });
    };
}
} // namespace

// The tests share one pattern: replace one or both halves of the run with a lambda, call
// Sync::start, let the event loop turn until the finish callback or the running flag reports the
// end, then compare the stored state, statuses and dialogs. The network environment lives for the
// whole class, while the account, listener and presenter are set up again before every test
// function and data row.
class TestSyncRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<TestAccount> account;
    // Not reset between tests, so every data row gets an account name of its own: sync1, sync2 and
    // so on.
    int users = 0;
    // The clock given to Sync, in seconds. Tests move it by hand, so the thirty second back-off is
    // checked without waiting for it. It is not set back in init, so it only goes forward from
    // test to test.
    qint64 now = 1800000000;
    QStringList statuses;
    QStringList dialogs;
    int overlays = 0;

    StandInServer &server() { return net->server(); }
    PrefStore &prefs() { return MyPreferences::getPrefrences(); }

    void signIn(const QString &host)
    {
        Login::setToken(QStringLiteral("tok"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setServer(host);
    }
    // Stores a last synchronisation date under the user's own key, so the next run counts as a
    // later one. failureReasons relies on this: with the date stored, a failure opens no dialog.
    void markSynchronised() { prefs().setString(account->user + "LastSync", QStringLiteral("2024-05-01 10:00:00")); }

    // Waits for the run to end (the flag down and nothing queued for it).
    bool waitIdle(int ms = 20000)
    {
        // qWaitFor processes events while it waits, so calls queued to the UI thread are still
        // delivered. It returns false on a timeout, so callers wrap it in QVERIFY.
        return QTest::qWaitFor([] { return !Sync::isRunning(); }, ms);
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.05);
        // A failure here makes Qt Test skip the test functions, so none of them runs without the
        // server.
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }

    void init()
    {
        account = std::make_unique<TestAccount>(QStringLiteral("sync%1").arg(++users));
        Sync::install();
        signIn(server().host(Role::Account));
        // The lambda reads the member at each call, so a change to now takes effect without
        // setting the clock again.
        Sync::setClock([this] { return now; });
        statuses.clear();
        dialogs.clear();
        overlays = 0;
        // The listener is registered under this object, and cleanup removes it with the same key.
        Sync::setStatusListener(this, [this](const QString &t) { statuses << t; });
        Sync::Presenter p;
        p.showWait = [this](QObject *, const QString &) { ++overlays; };
        p.dismissWait = [] {};
        // Title and text are joined with a bar so that one string comparison covers both.
        p.message = [this](const QString &title, const QString &desc) { dialogs << title + "|" + desc; };
        Sync::setPresenter(p);
        // The server outlives the single test, so requests and scripted replies left from the one
        // before would spoil the counts made here.
        server().clearLog();
        server().clearScripts();
    }

    void cleanup()
    {
        // The run has to end before the things it uses are taken away: first the listener, then
        // the worker, and the account last.
        QVERIFY(waitIdle());
        Sync::clearStatusListener(this);
        Sync::stopWorker();
        account.reset();
    }

    void synchronisedTablesInTheirOrder()
    {
        // The comparison covers the order as well as the names. There are 25 tables, the total
        // that the progress text in firstSynchronisationProgress expects.
        const QStringList expected = {
            "person",        "product",          "buy_sell",     "pay_recive",    "sku",
            "in_out",        "product_category", "store",        "cost",          "cost_group",
            "fund_acc",      "cheque",           "deposit",      "withdrawal",    "pre_invoice",
            "back_buy_sell", "service",          "invoice_cost", "sku_attribute", "sku_value",
            "person_group",  "setting",          "orderr",       "year",          "catalog"};
        QCOMPARE(TableRegistry::synchronisedTables(), expected);
    }

    void startRefusals_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("status"); // "": none
        QTest::newRow("back-off with a reason") << "backoff"
                                                << "دلیل ذخیره شده";
        // With no reason stored, the general synchronisation error text is shown in its place.
        QTest::newRow("back-off without one") << "backoff-empty"
                                              << "خطا در همگام\u200cسازی اطلاعات";
        QTest::newRow("nobody signed in") << "signed-out"
                                          << "";
        QTest::newRow("running flag held") << "guard"
                                           << "";
    }
    void startRefusals()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, status);
        int stageCalls = 0;
        // Counts how often a run gets as far as its send half. A refused start must leave it at 0.
        Sync::setSendStage([&](auto, auto done) {
            ++stageCalls;
            done(Sync::StageResult::done());
        });
        std::unique_ptr<Sync::RunningGuard> guard;
        if (refusal.startsWith("backoff")) {
            // The failure is placed 10 seconds back. The back-off lasts 30, so 20 seconds remain,
            // and adding 20 to now further down brings the rest to exactly 0.
            prefs().setDouble(Sync::_lastSendDataErrorKey(), double(now - 10));
            prefs().setString(Sync::_lastSendDataErrorReasonKey(), refusal == "backoff" ? status : QString());
            QCOMPARE(Sync::getSecondsUntilNextSync(), 20);
        } else if (refusal == "signed-out") {
            // Clearing the password alone is enough to count as signed out. The token, shop code
            // and server set in init stay in place.
            Login::setLoginPassword(QString());
        } else {
            // Holds the running flag with no run behind it. Unlike a start during a real run,
            // whose callback is kept until that run ends, this one must be answered with false at
            // once.
            guard = Sync::RunningGuard::raise();
            QVERIFY(guard);
        }
        QObject context;
        std::optional<bool> finished;
        int calls = 0;
        Sync::start(&context, [&](bool v) {
            ++calls;
            finished = v;
        });
        // No event loop has turned since start, so this also proves that a refusal calls back
        // before start returns.
        QCOMPARE(calls, 1);
        QCOMPARE(finished, std::optional<bool>(false));
        QVERIFY(!Sync::state().lastRunSucceeded);
        QVERIFY(Sync::state().finishCallbacks.isEmpty());
        if (refusal.startsWith("backoff"))
            QVERIFY(!Sync::state().runContext); // the stored context stays as it was
        QCOMPARE(statuses, status.isEmpty() ? QStringList() : QStringList{status});
        QCOMPARE(Sync::isRunning(), refusal == "guard");
        // The flag is lowered only after the check that it was still held. The short wait that
        // follows would let a wrongly queued run show itself.
        guard.reset();
        QTest::qWait(50);
        QCOMPARE(stageCalls, 0);
        QVERIFY(server().requests().isEmpty());

        if (refusal.startsWith("backoff")) {
            // Thirty seconds after the failure the next start runs.
            now += 20;
            QCOMPARE(Sync::getSecondsUntilNextSync(), 0);
            Sync::start();
            QVERIFY(waitIdle());
            QCOMPARE(stageCalls, 1);
        }
    }

    void everyFinishOfARunIsCalledAndOneRerunFollows()
    {
        // The first half waits on the stand-in, so the later starts find the run active.
        server().script(Role::Account, kSend, 1, [] {
            Reply r = Reply::json("[]");
            r.delayMs = 600;
            return r;
        }());
        server().script(Role::Account, kSend, 0, Reply::json("[]"));
        // Atomic because the stage runs on the worker while the test reads the count on the UI
        // thread.
        std::atomic_int sends{0};
        const Sync::Stage posting = postingStage(kSendPath, kSend);
        Sync::setSendStage([&, posting](auto work, auto done) {
            ++sends;
            posting(work, done);
        });
        Sync::setReceiveStage([](auto, auto done) { done(Sync::StageResult::done(true)); });
        // Lists rather than single values, so that a second call of the same callback would show
        // up as a second entry.
        QList<bool> first, second;
        Sync::start([&](bool v) { first << v; });
        QVERIFY(Sync::isRunning());
        // Once the request is logged, the run is inside its send half and waits there for the
        // delayed reply. The 600 ms leave time for the two starts below to find it active.
        QTRY_COMPARE(server().requests(Role::Account, kSend).size(), 1);
        Sync::start([&](bool v) { second << v; }); // the start-up's and a refresh's
        Sync::start(); // a user's save: adds no callback
        // Three starts give two callbacks, since the last start brings none.
        QCOMPARE(Sync::state().finishCallbacks.size(), 2);
        QTRY_COMPARE(first.size(), 1);
        QCOMPARE(second, first);
        QCOMPARE(first.constFirst(), true);
        // One more run for the starts that found it busy, and no third.
        QTRY_COMPARE(sends.load(), 2);
        QVERIFY(waitIdle());
        QTest::qWait(100);
        QCOMPARE(sends.load(), 2);
        // The callbacks belonged to the first run and were used up by it, so the rerun must not
        // call them again.
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QVERIFY(Sync::state().lastRunSucceeded);
    }

    void pendingCount()
    {
        // Writes the row with plain SQL instead of DB::insert, so that send_to_server holds
        // exactly the given value, null included. The id column is named after the table, such as
        // person_id.
        auto put = [](const QString &table, qint64 id, const QVariant &send, int remove) {
            SqlStatement st = DB::db().prepare("INSERT INTO " + table + " (" + table
                                               + "_id, send_to_server, remove) VALUES (?, ?, ?)");
            st.bind(1, id).bindValue(2, send, SqlStatement::Form::Sql).bind(3, remove);
            st.exec();
        };
        DB::db().exec("UPDATE person SET send_to_server = 1");
        // The test database may already hold unsent rows, so the expected total is the count
        // before the inserts plus the new ones.
        const qint64 before = [] {
            qint64 n = 0;
            for (const QString &t : TableRegistry::synchronisedTables())
                n += testdb::count(t, "send_to_server <> 1");
            return n;
        }();
        put("person", 90001, 0, 0);
        put("person", 90002, -1, 0);
        put("person", 90003, 0, 1); // removed, changed
        put("product", 90004, -1, 1); // removed, to be verified
        put("product", 90005, 1, 0); // in step
        put("product", 90006, QVariant(), 0); // null: not counted
        put("cost", 90007, 2, 0); // any value but 1
        // The count is read inside the finish callback, and the send half above reports success
        // without sending, so nothing has lowered it.
        std::optional<qint64> counted;
        Sync::setSendStage([&](auto, auto done) { done(Sync::StageResult::done()); });
        Sync::start([&](bool) { counted = Sync::state().unsendCount; });
        QTRY_VERIFY(counted.has_value());
        // The five are 90001, 90002, 90003, 90004 and 90007. Removed rows count like others, 90005
        // is already 1, and for the null in 90006 the SQL comparison yields null, which does not
        // select the row.
        QCOMPARE(*counted, before + 5);
    }

    void failureReasons_data()
    {
        QTest::addColumn<QString>("where"); // "script", "rogue", "closed", "stage"
        // Read together with where: for "script" it is 500 or a code from 1 to 4, for "stage" a
        // code from 1 to 3, and for "rogue" and "closed" it is not used.
        QTest::addColumn<int>("kind"); // what the script answers
        QTest::addColumn<QString>("reason");
        QTest::newRow("status 500") << "script" << 500 << "خطای پاسخ از سرور: کد پاسخ سرور: 500";
        QTest::newRow("stalled reply") << "script" << 1 << "پاسخ سرور بیش از حد طول کشید";
        QTest::newRow("closed connection") << "script" << 2 << "مشکل ارتباط شبکه";
        QTest::newRow("body x") << "script" << 3 << "اطلاعات دریافتی ناقص می\u200cباشد";
        QTest::newRow("body cut short") << "script" << 4 << "اطلاعات دریافتی ناقص می\u200cباشد";
        QTest::newRow("untrusted certificate") << "rogue" << 0 << "خطای امنیتی ارتباط با سرور (SSL)";
        QTest::newRow("nothing listening") << "closed" << 0 << "اتصال به اینترنت یافت نشد";
        QTest::newRow("no progress") << "stage" << 1 << "ارسال اطلاعات کامل نشد. لطفا دوباره همگام\u200cسازی کنید";
        QTest::newRow("an error with text") << "stage" << 2 << "خطا در همگام\u200cسازی اطلاعات: disk I/O error";
        QTest::newRow("an error without") << "stage" << 3 << "خطا در همگام\u200cسازی اطلاعات";
    }
    void failureReasons()
    {
        QFETCH(QString, where);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        std::unique_ptr<StandInServer> rogue;
        if (where == "script") {
            Reply r;
            if (kind == 500)
                r = Reply::text("oops", 500);
            else if (kind == 1)
                r = Reply::stall(3 * NetTimeouts::scaled(60000)); // well past the client's limit
            else if (kind == 2)
                r = Reply::dropped();
            else if (kind == 3)
                r = Reply::json("x");
            else
                r = Reply::cutShort(R"([{"table":"person","local_id":"1","result":1}])", 10);
            server().script(Role::Account, kReceive, 0, r);
        } else if (where == "rogue") {
            // A second server whose certificate the client does not trust. It is declared outside
            // the branch because it must stay up through both runs and the check at the end.
            rogue = std::make_unique<StandInServer>();
            QVERIFY(rogue->start());
            signIn(rogue->host(Role::Account));
        } else if (where == "closed") {
            signIn(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        }
        if (where == "stage") {
            Sync::setReceiveStage([kind](auto, auto done) {
                // The text of kind 2 has blanks around it, while the expected reason ends in "disk
                // I/O error" without them, so trimming is covered too. The empty text of kind 3
                // must give the general message with no colon after it.
                done(Sync::StageResult::failed(kind == 1   ? Sync::Failure::sendNoProgress()
                                               : kind == 2 ? Sync::Failure::other(" disk I/O error ")
                                                           : Sync::Failure::other(QString())));
            });
        } else {
            Sync::setReceiveStage(postingStage(kReceivePath, kReceive));
        }

        // The same failure is run twice: first for an account with no synchronisation date, where
        // a dialog must open, then for one that has a date, where the status line alone reports
        // it.
        for (const bool first : {true, false}) {
            if (!first) {
                markSynchronised();
                // One second more than the back-off. Without this step the second start would be
                // refused and the half would not run.
                now += 31;
            }
            statuses.clear();
            dialogs.clear();
            std::optional<bool> finished;
            Sync::start([&](bool v) { finished = v; });
            // Longer than the default wait of these macros, because the stalled reply ends only
            // when the client's own time limit is reached.
            QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 20000);
            QCOMPARE(*finished, false);
            QVERIFY(!Sync::isRunning());
            QVERIFY(!Sync::state().lastRunSucceeded);
            QCOMPARE(Sync::getLastSendDataErrorReason(), reason);
            QCOMPARE(Sync::getLastSendDataError(), now);
            QCOMPARE(Sync::getSecondsUntilNextSync(), 30);
            QVERIFY(statuses.contains(reason));
            QTRY_COMPARE(statuses.constLast(), QString()); // cleared a second later
            QCOMPARE(dialogs, first ? QStringList{"خطا در همگام سازی|" + reason} : QStringList());
        }
        // The connection has to fail while the certificate is checked, before any request is sent
        // to that server.
        if (rogue)
            QVERIFY(rogue->requests().isEmpty());
    }

    void refusedRequestAnswersOnTheWorker()
    {
        // An address the client refuses without a connection: its answer still comes on the
        // worker, where the run waits for it.
        signIn(QStringLiteral("not a host"));
        // Starts as true, so the test also fails if the reply handler is not reached.
        std::atomic_bool onUi{true};
        const Sync::Stage posting = postingStage(kReceivePath, kReceive);
        Sync::setReceiveStage([&, posting](std::shared_ptr<Sync::RunWork> work, auto done) {
            // Wraps done to note the thread on which the answer arrives, then passes the result on
            // unchanged so that the run can finish.
            posting(work, [&, done](Sync::StageResult r) {
                onUi = QThread::currentThread() == QCoreApplication::instance()->thread();
                done(r);
            });
        });
        std::optional<bool> finished;
        Sync::start([&](bool v) { finished = v; });
        QTRY_VERIFY(finished.has_value());
        QVERIFY(!onUi.load());
        QCOMPARE(Sync::getLastSendDataErrorReason(), "مشکل ارتباط شبکه");
    }

    void firstSynchronisationProgress()
    {
        Sync::setSendStage([](std::shared_ptr<Sync::RunWork> work, auto done) {
            work->update([](Sync::RunState &s) { s.sentCount = 1234; });
            done(Sync::StageResult::done());
        });
        QString seen;
        Sync::setReceiveStage([&seen](std::shared_ptr<Sync::RunWork> work, auto done) {
            // The text is taken inside the update, while the counters hold exactly these values:
            // table 3 of 25, part 2. The expected string shows them in Persian digits.
            work->update([&seen](Sync::RunState &s) {
                s.unsendCount = s.sentCount = 0;
                s.reciveTableCounter = 3;
                s.recivePart = 2;
                seen = Sync::progressText();
            });
            done(Sync::StageResult::done(true, QStringLiteral("2026-12-18 10:00:00")));
        });
        // Makes sure at least one row is waiting, so that the run has something to send and the
        // sending status comes first.
        DB::insert("person", KeyValues{{"name", QStringLiteral("الف")}}, true, false);
        const qint64 pending = testdb::count("person", "send_to_server <> 1");
        QVERIFY(pending >= 1);
        QObject context;
        std::optional<bool> finished;
        Sync::start(&context, [&](bool v) { finished = v; });
        QTRY_VERIFY(finished.has_value());
        QVERIFY(*finished);
        QVERIFY(Sync::state().lastRunSucceeded);
        QVERIFY(overlays >= 2);
        QVERIFY(statuses.constFirst().startsWith("درحال ارسال اطلاعات...\n(<bold>"));
        QCOMPARE(seen, "درحال دریافت اطلاعات...\n(<bold>۳<//bold> از <bold>۲۵<//bold>) - <bold>۲<//bold>");
        // The server's date becomes the synchronisation date, and no error stays stored.
        QCOMPARE(Sync::getLastSync(), "2026-12-18 10:00:00");
        QCOMPARE(Sync::getLastSendDataError(), 0);
        QTRY_VERIFY(statuses.contains("همگام سازی انجام شد."));
        // Later runs show no overlay.
        overlays = 0;
        // The run above stored a synchronisation date, so the same context now gets no overlay.
        // The empty function shows that a start may come without a callback.
        Sync::start(&context, {});
        QVERIFY(waitIdle());
        QCOMPARE(overlays, 0);
    }

    void userSavesGoOnDuringARun()
    {
        markSynchronised();
        server().script(Role::Account, kReceive, 1, [] {
            Reply r = Reply::json("{}");
            r.delayMs = 1500;
            return r;
        }());
        std::atomic_int sends{0};
        std::atomic<qint64> secondCount{-1};
        // The send half marks what it finds as sent, on the worker's own connection.
        Sync::setSendStage([&](auto, auto done) {
            const int n = ++sends;
            // Counting and marking share one transaction, so a save cannot slip in between and be
            // marked as sent without being counted.
            Transaction t;
            if (n == 2)
                secondCount = testdb::count("person", "send_to_server <> 1");
            DB::db().exec("UPDATE person SET send_to_server = 1 WHERE send_to_server <> 1");
            t.commit();
            done(Sync::StageResult::done());
        });
        Sync::setReceiveStage([](std::shared_ptr<Sync::RunWork> work, auto done) {
            // Any reply ends this half well. The scripted "{}" would be refused by postingStage,
            // which wants an array.
            work->post(kReceivePath, kReceive, {}, [done](const HttpReply &) { done(Sync::StageResult::done()); });
        });
        Sync::start();
        // The receive request goes out after the send half has committed, so the row saved next
        // cannot be marked by the first run.
        QTRY_COMPARE(server().requests(Role::Account, kReceive).size(), 1);
        // The run waits on the server: a save on the UI thread commits at once.
        KeyValues v{{"name", QStringLiteral("تازه")}};
        const qint64 id = DB::insert("person", v, true);
        // Had the insert waited for the run, the flag would be down by now.
        QVERIFY(Sync::isRunning());
        QCOMPARE(testdb::count("person", "person_id = " + QString::number(id) + " AND send_to_server = 0"), 1);
        // The run ended without it; the one rerun sends it.
        QTRY_COMPARE_WITH_TIMEOUT(sends.load(), 2, 20000);
        QVERIFY(waitIdle());
        // The first run marked everything that was there before, so the second finds just the row
        // saved meanwhile.
        QCOMPARE(secondCount.load(), 1);
        QCOMPARE(testdb::count("person", "send_to_server <> 1"), 0);
        QTest::qWait(100);
        QCOMPARE(sends.load(), 2);
    }
};

// Creates a QCoreApplication without a GUI. The waits need its event loop, and
// refusedRequestAnswersOnTheWorker takes its thread as the UI thread.
QTEST_GUILESS_MAIN(TestSyncRun)
#include "tst_sync_run.moc"
