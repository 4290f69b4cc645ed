// Sending the rows not in step: the batches and their forms, the server's answer, rows changed
// while their batch is out, rows the server never takes, pictures saved after a send, and the
// indexes the counts and selects read.
#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/G.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "core/SyncStatus.h"
#include "db/DB.h"
#include "db/Img.h"
#include "db/TableRegistry.h"
#include "schema/DBHelper.h"
#include "sync/Sync.h"
#include "sync/SyncSend.h"

#include <QtTest>

#include <atomic>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {
const QString kSend = QStringLiteral("add_date_to_server");
const QString kShop = QStringLiteral("1001");
// Compared whole with the run's error reason, so the zero-width non-joiner inside it must match as
// well.
const QString kNoProgress = QStringLiteral("ارسال اطلاعات کامل نشد. لطفا دوباره همگام\u200cسازی کنید");

// A batch as it went out: each row's pairs in their order.
using SentBatch = QList<QList<QPair<QString, QString>>>;
} // namespace

class TestSyncSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Made in init() and released in cleanup() only after the worker has stopped.
    std::unique_ptr<TestAccount> account;
    // Counts up so that no two tests share a user name on the server they have in common: send1,
    // send2 and so on.
    int users = 0;
    // The time Sync is given through setClock(). It moves only when a test adds to it.
    qint64 now = 1800000000;
    // Atomic, so the replaced receive stage may count from a thread other than the test's.
    std::atomic_int receives{0};

    StandInServer &server() { return net->server(); }

    // qWaitFor keeps the event loop turning, so callbacks and network events are still delivered
    // during the wait.
    bool waitIdle(int ms = 30000)
    {
        return QTest::qWaitFor([] { return !Sync::isRunning(); }, ms);
    }

    // One run from start to end; whether it succeeded.
    std::optional<bool> runOnce()
    {
        // Three outcomes: true, false, or empty when the run never reported its end. An empty
        // value equals neither true nor false, so a comparison fails on a timeout too. The
        // callback ignores its own argument and reads the success flag from the state.
        std::optional<bool> result;
        Sync::start(nullptr, [&](bool) { result = Sync::state().lastRunSucceeded; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 60000))
            return std::nullopt;
        // The end is reported through the callback, while isRunning() is a separate flag. Waiting
        // for it as well keeps the next start in the same test from meeting this run.
        waitIdle();
        return result;
    }
    // A failed run holds back the next start. Moving the clock on by 31 gets past that, so a test
    // that wants a second real run calls this in between.
    void afterBackOff() { now += 31; }

    // Every row in step, as after a completed run; the tests' rows are added after.
    void allInStep()
    {
        // Rows the new database already holds would otherwise join the batches and upset the
        // expected sizes and counts.
        for (const QString &t : TableRegistry::synchronisedTables())
            DB::db().exec("UPDATE " + t + " SET send_to_server = 1");
    }
    // Inserts directly by SQL, so the mark is exactly the one given and no save logic touches it.
    // The update time follows from the id: row 2003 gets 1700000002003, which rowForms() expects
    // to find in the batch.
    void put(const QString &table, qint64 id, const QVariant &send = 0, int remove = 0, const QVariantMap &extra = {})
    {
        QStringList cols{table + "_id", "send_to_server", "remove", "update_time_milli"};
        QVariantList values{id, send, remove, qint64(1700000000000) + id};
        // Names and values are appended together, so they stay paired whatever order the map
        // gives.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            cols << it.key();
            values << it.value();
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << "?";
        SqlStatement st =
            DB::db().prepare("INSERT INTO " + table + " (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")");
        // Bound parameters count from 1, the list from 0.
        for (int i = 0; i < values.size(); ++i)
            st.bindValue(i + 1, values[i], SqlStatement::Form::Sql);
        st.exec();
    }
    qint64 sendOf(const QString &table, qint64 id)
    {
        return testdb::row(table, table + "_id = " + QString::number(id)).value("send_to_server").toLongLong();
    }
    // Rebuilds the batches from the server's request log, in the order they arrived. The pairs are
    // kept as a list because a map would lose the column order that rowForms() checks. The log is
    // cleared only in init(), so after two runs in one test this returns the batches of both.
    QList<SentBatch> sentBatches()
    {
        QList<SentBatch> out;
        for (const auto &r : server().requests(Role::Account, kSend)) {
            JsonValue v;
            // A request whose data is not JSON adds no batch, so it shows up as a wrong number of
            // batches.
            if (!parseJson(r.http.field("data"), v))
                continue;
            SentBatch b;
            for (const JsonValue &row : v.items()) {
                QList<QPair<QString, QString>> pairs;
                for (const auto &m : row.members())
                    pairs << qMakePair(m.first, m.second.toString());
                b << pairs;
            }
            out << b;
        }
        return out;
    }
    // Returns a marker rather than an empty text for a missing key, so a test can tell a column
    // sent empty from one not sent.
    static QString valueOf(const QList<QPair<QString, QString>> &row, const QString &key)
    {
        for (const auto &p : row)
            if (p.first == key)
                return p.second;
        return QStringLiteral("<absent>");
    }
    // Gives an empty row when the id is not in the batch. Reading any key from that yields the
    // absent marker, so the comparison that follows fails plainly.
    static QList<QPair<QString, QString>> rowOf(const SentBatch &batch, const QString &idColumn, const QString &id)
    {
        for (const auto &row : batch)
            if (valueOf(row, idColumn) == id)
                return row;
        return {};
    }
    static QList<int> sizes(const QList<SentBatch> &batches)
    {
        QList<int> n;
        for (const auto &b : batches)
            n << int(b.size());
        return n;
    }
    QString picturePath(const QString &table, qint64 id)
    {
        return G::imgDir() + table + "_" + QString::number(id) + ".jpg";
    }
    // A failed QVERIFY here leaves only this helper, though the test is still marked as failed.
    // The file is closed when f goes out of scope, so the bytes are on disk before the run starts.
    void writePicture(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void initTestCase()
    {
        // Starting the server once is enough, since init() clears what a test leaves on it. If
        // this check fails, Qt Test runs none of the test functions.
        net = std::make_unique<NetTestEnv>(0.05);
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }

    // Runs before each test function and again for each of its data rows, so data rows do not see
    // each other's rows or marks.
    void init()
    {
        account = std::make_unique<TestAccount>(QStringLiteral("send%1").arg(++users));
        StandInServer::AccountState a;
        a.userName = account->user;
        a.password = QStringLiteral("secret");
        a.shopCode = kShop;
        server().addAccount(a);
        // The token and shop code given to the server must be the ones given to Login below, or
        // the requests would not belong to this account.
        server().addSession({account->user, QStringLiteral("tok"), {}, {}, {}, {}});
        Sync::install();
        Login::setToken(QStringLiteral("tok"));
        Login::setShopCode(kShop);
        Login::setServer(server().host(Role::Account));
        // The key begins with the user name, so it has to be written again for each new account.
        MyPreferences::getPrefrences().setString(account->user + "LastSync", QStringLiteral("2024-05-01 10:00:00"));
        // The member is read at each call, so a later change to it takes effect without setting
        // the clock again.
        Sync::setClock([this] { return now; });
        receives = 0;
        // Ends the stage at once as done. The counter then tells whether a run got as far as
        // receiving.
        Sync::setReceiveStage([this](auto, auto done) {
            ++receives;
            done(Sync::StageResult::done());
        });
        // The server outlives the test, so its log, scripted answers, faults and received rows
        // would carry over into the next one.
        server().clearLog();
        server().clearScripts();
        server().clearSyncFaults();
        server().syncStore().clearReceived();
        allInStep();
    }

    // The order matters: a run still going, or a worker still alive, could use the account's
    // database after it is released.
    void cleanup()
    {
        QVERIFY(waitIdle());
        Sync::stopWorker();
        account.reset();
    }

    void batches_data()
    {
        QTest::addColumn<int>("plain"); // changed rows without pictures
        QTest::addColumn<int>("pictured"); // changed rows with pictures, before them
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("nothing pending") << 0 << 0 << QList<int>{};
        // A batch holds at most 200 rows.
        QTest::newRow("250 rows: 200, then 50") << 250 << 0 << QList<int>{200, 50};
        // Pictured rows have the lower ids and go first. The eighth picture closes the first batch
        // at 8 rows, and the second takes the 2 pictured rows left plus the 20 plain ones, 22 in
        // all.
        QTest::newRow("eight pictures close a batch") << 20 << 10 << QList<int>{8, 22};
    }
    void batches()
    {
        QFETCH(int, plain);
        QFETCH(int, pictured);
        QFETCH(QList<int>, expected);
        for (int i = 0; i < pictured; ++i) {
            put("person", 5000 + i);
            // The bytes differ per row ('a', 'b', ...), so a picture attached to the wrong row is
            // noticed. In base64 the 64 bytes become 88 characters, long enough for a
            // line-wrapping encoder to give itself away.
            writePicture(picturePath("person", 5000 + i), QByteArray(64, char('a' + i)));
        }
        for (int i = 0; i < plain; ++i)
            put("person", 10000 + i);
        QCOMPARE(runOnce(), std::optional<bool>(true));
        QCOMPARE(sizes(sentBatches()), expected);
        // Receiving happens once per run, not once per batch.
        QCOMPARE(receives.load(), 1);
        QCOMPARE(testdb::count("person", "send_to_server <> 1"), 0);
        QCOMPARE(Sync::state().sentCount, qint64(plain + pictured));
        // unsendCount keeps the number found pending and does not fall as rows are sent, so at the
        // end of a complete run it equals sentCount.
        QCOMPARE(Sync::state().unsendCount, qint64(plain + pictured));
        if (pictured) {
            const auto first = sentBatches().constFirst();
            for (int i = 0; i < 8; ++i)
                QCOMPARE(valueOf(first[i], "img"), QString::fromLatin1(QByteArray(64, char('a' + i)).toBase64()));
        }
    }

    void rowForms()
    {
        // A full row with texts as stored, a removed row, a row to verify.
        put("person", 2001, 0, 0,
            {{"name", "  a  "}, {"address", QVariant()}, {"info", "null"}, {"phone", "\n0912\n"}, {"must_update", 1}});
        writePicture(picturePath("person", 2001), "picture bytes");
        put("person", 2002, 0, 1, {{"name", "removed"}});
        // The file exists, so the missing img key further down comes from the row being removed
        // and not from a missing picture.
        writePicture(picturePath("person", 2002), "never sent");
        put("person", 2003, -1, 0, {{"name", "verify"}});
        // The stand-in holds no 2003: it answers 0, and the row goes in full in the next batch.
        QCOMPARE(runOnce(), std::optional<bool>(true));
        const QList<SentBatch> batches = sentBatches();
        QCOMPARE(batches.size(), 2);
        QCOMPARE(batches[0].size(), 3);
        // Rows are looked up by id, so the test does not depend on their order within the batch.
        const SentBatch b{rowOf(batches[0], "person_id", "2001"), rowOf(batches[0], "person_id", "2002"),
                          rowOf(batches[0], "person_id", "2003")};

        // The full form: the table's columns in order, without the four local ones.
        QStringList expected{"table"};
        // The list is built from the registry, so a column added to the table is expected here
        // without editing the test. The key "table" leads it and "img" ends it.
        for (const Colume &c : TableRegistry::require("person")->columns)
            if (c.name != "must_update" && c.name != "send_to_server" && c.name != "id" && c.name != "view")
                expected << c.name;
        QStringList keys;
        for (const auto &p : b[0])
            keys << p.first;
        QCOMPARE(keys, expected + QStringList{"img"});
        QCOMPARE(valueOf(b[0], "table"), QString("person"));
        QCOMPARE(valueOf(b[0], "name"), QString("  a  "));
        QCOMPARE(valueOf(b[0], "phone"), QString("\n0912\n"));
        // A NULL and the text "null" both go out as an empty text. The key must still be there,
        // since a missing one would read as the absent marker.
        QCOMPARE(valueOf(b[0], "address"), QString());
        QCOMPARE(valueOf(b[0], "info"), QString());
        QCOMPARE(QByteArray::fromBase64(valueOf(b[0], "img").toLatin1()), QByteArray("picture bytes"));
        QVERIFY(!valueOf(b[0], "img").contains('\n'));

        // Removed: its columns, remove 1, no picture.
        QCOMPARE(valueOf(b[1], "remove"), QString("1"));
        QCOMPARE(valueOf(b[1], "name"), QString("removed"));
        QCOMPARE(valueOf(b[1], "img"), QString("<absent>"));

        // To verify: exactly four pairs, then in full after the answer 0.
        const QList<QPair<QString, QString>> verify{
            {"table", "person"}, {"person_id", "2003"}, {"remove", "0"}, {"update_time_milli", "1700000002003"}};
        // Compares the order of the pairs as well as their values.
        QCOMPARE(b[2], verify);
        QCOMPARE(batches[1].size(), 1);
        QCOMPARE(valueOf(batches[1][0], "name"), QString("verify"));
        // The mark went from -1 to 0 on the first answer and to 1 after the full row was taken.
        QCOMPARE(sendOf("person", 2003), 1);

        // The stand-in stored the texts as they are.
        const auto *stored = server().syncStore().find(kShop, "person", "2001");
        // Null when the store does not hold the row; the check ends the test before the pointer is
        // used.
        QVERIFY(stored);
        QCOMPARE(stored->values.value("name").toString(), QString("  a  "));
    }

    // A result of 1, as a number or as text, puts the row in step. 0, a missing result or an
    // unreadable one sets the mark to 0, so the row is to go in full. 2 leaves the mark at -1.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer"); // for the row person 3001, sent to verify
        QTest::addColumn<int>("send"); // its mark after the run
        QTest::addColumn<int>("sent"); // sentCount
        QTest::newRow("1") << QByteArray(R"([{"table":"person","local_id":3001,"result":1}])") << 1 << 1;
        QTest::newRow("\"1\"") << QByteArray(R"([{"table":"person","local_id":"3001","result":"1"}])") << 1 << 1;
        QTest::newRow("twice 1: counted once") << QByteArray(R"([{"table":"person","local_id":"3001","result":1},)"
                                                             R"({"table":"person","local_id":"3001","result":1}])")
                                               << 1 << 1;
        QTest::newRow("0") << QByteArray(R"([{"table":"person","local_id":"3001","result":0}])") << 0 << 0;
        QTest::newRow("missing") << QByteArray(R"([{"table":"person","local_id":"3001"}])") << 0 << 0;
        QTest::newRow("2") << QByteArray(R"([{"table":"person","local_id":"3001","result":2}])") << -1 << 0;
        QTest::newRow("\"x\"") << QByteArray(R"([{"table":"person","local_id":"3001","result":"x"}])") << 0 << 0;
        // An answer counts only if both table and id fit a row of the batch. Person 3002 was not
        // sent, so its 0 changes nothing, and product 3001 is not person 3001, so that row stays
        // at -1.
        QTest::newRow("another row's") << QByteArray(R"([{"table":"person","local_id":"3002","result":0},)"
                                                     R"({"table":"product","local_id":"3001","result":1}])")
                                       << -1 << 0;
    }
    void tableRegisteredAgainSendsItsNewColumn()
    {
        // A batch's query is kept per table: one registered again with one more column (as a
        // migration does) is read with the new column from the next batch on.
        allInStep();
        put("cost_group", 501);
        // Kept from before the change, because its columns and traits are needed to put the table
        // back afterwards.
        const auto before = TableRegistry::require("cost_group");
        const auto hasExtra = [](const Sync::Batch &b) {
            for (const KeyValues &row : b.rows)
                for (const KeyValue &kv : row)
                    if (kv.name == "extra")
                        return kv.text();
            return QStringLiteral("<absent>");
        };
        // Calls the batch builder directly, without a run or the server. This first call also
        // makes the query that the later registration has to replace.
        QCOMPARE(hasExtra(Sync::unsendRows({}, {})), "<absent>");
        // The column must exist in the database before the registry names it, or the next query
        // would ask for a column the table lacks.
        DB::db().exec("ALTER TABLE cost_group ADD COLUMN extra TEXT");
        DB::db().exec("UPDATE cost_group SET extra = 'x' WHERE cost_group_id = 501");
        QList<Colume> columns = before->columns;
        columns.append(Colume{"extra", "TEXT"});
        TableRegistry::add("cost_group", columns, before->traits);
        const QString sent = hasExtra(Sync::unsendRows({}, {}));
        // Restored before the comparison, because a failing QCOMPARE returns at once and the
        // registry, unlike the database, would stay changed for the tests that follow.
        TableRegistry::add("cost_group", before->columns, before->traits);
        QCOMPARE(sent, "x");
        // The column is still in the table, but the registry no longer names it, so it is not
        // sent.
        QCOMPARE(hasExtra(Sync::unsendRows({}, {})), "<absent>");
    }

    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, send);
        QFETCH(int, sent);
        put("person", 3001, -1);
        put("person", 3002, 1); // in step, not in the batch
        server().script(Role::Account, kSend, 1, Reply::json(answer));
        server().script(Role::Account, kSend, 0, Reply::json("[]"));
        // The result is not checked, since it differs between the data rows; the marks and counts
        // are what matter.
        runOnce();
        QCOMPARE(sendOf("person", 3001), qint64(send));
        QCOMPARE(sendOf("person", 3002), 1);
        // Only 3001 was pending: 3002 is in step and not counted.
        QCOMPARE(Sync::state().unsendCount, 1);
        QCOMPARE(Sync::state().sentCount, qint64(sent));
    }

    void failingMarkRollsTheAnswerBack()
    {
        put("person", 4001);
        put("person", 4002);
        // Lets the mark of 4001 through and aborts that of 4002, so the failure falls in the
        // middle of handling one answer.
        DB::db().exec("CREATE TRIGGER refuse_mark BEFORE UPDATE OF send_to_server ON person "
                      "WHEN NEW.person_id = 4002 BEGIN SELECT RAISE(ABORT, 'injected'); END");
        QCOMPARE(runOnce(), std::optional<bool>(false));
        QVERIFY(Sync::getLastSendDataErrorReason().contains("injected"));
        // A database error ends the run before receiving, unlike a row the server merely refuses.
        QCOMPARE(receives.load(), 0);
        // Nothing of the answer stayed: the first row is not marked either.
        QCOMPARE(sendOf("person", 4001), 0);
        QCOMPARE(sendOf("person", 4002), 0);
        DB::db().exec("DROP TRIGGER refuse_mark");
        afterBackOff();
        QCOMPARE(runOnce(), std::optional<bool>(true));
        QCOMPARE(sendOf("person", 4001), 1);
        QCOMPARE(sendOf("person", 4002), 1);
        // The server had taken both rows in the first run, and they come again because the marks
        // were rolled back. Sending a row twice has to be harmless: the store still holds 4002
        // once.
        QCOMPARE(server().syncStore().received().count("person:4001"), 2);
        int held = 0;
        for (const auto &r : server().syncStore().rows(kShop, "person"))
            held += r.values.value("person_id").toString() == "4002" ? 1 : 0;
        QCOMPARE(held, 1);
    }

    void rowChangedWhileItsBatchIsOut()
    {
        put("person", 6001, 0, 0, {{"name", "old"}});
        put("person", 6002, 0, 0, {{"name", "other"}});
        bool edited = false;
        // The stand-in has the batch and has not answered yet: the user saves the row.
        auto c = connect(&server(), &StandInServer::requestReceived, this, [&](int, const QString &action) {
            if (action != kSend || edited)
                return;
            edited = true;
            // The time moves from 1700000006001 to 1700000006006. The answer's mark looks for the
            // time that was sent, so it misses the edited row, which stays at 0 and goes out
            // again.
            DB::db().exec("UPDATE person SET name = 'new', update_time_milli = update_time_milli + 5, "
                          "send_to_server = 0 WHERE person_id = 6001");
        });
        QCOMPARE(runOnce(), std::optional<bool>(true));
        // The lambda holds a reference to a local variable, so it must not outlive this function.
        disconnect(c);
        QVERIFY(edited);
        const QList<SentBatch> batches = sentBatches();
        QCOMPARE(batches.size(), 2);
        // Only the edited row is repeated; 6002 was marked from the first answer.
        QCOMPARE(batches[1].size(), 1);
        QCOMPARE(valueOf(batches[1][0], "name"), QString("new"));
        QCOMPARE(sendOf("person", 6001), 1);
        QCOMPARE(sendOf("person", 6002), 1);
        QCOMPARE(server().syncStore().find(kShop, "person", "6001")->values.value("name").toString(), QString("new"));
    }

    void rowTheServerNeverTakes_data()
    {
        QTest::addColumn<bool>("leftOut");
        QTest::newRow("answered 0") << false;
        QTest::newRow("left out of the answer") << true;
    }
    void rowTheServerNeverTakes()
    {
        QFETCH(bool, leftOut);
        for (int i = 0; i < 5; ++i)
            put("person", 7001 + i);
        put("product", 7100);
        // 7003 sits in the middle of the five, so rows on both sides of it, and one in another
        // table, must still get through.
        server().syncStore().refuseRow("person", "7003", leftOut);
        QCOMPARE(runOnce(), std::optional<bool>(false));
        // The others went, the run received, and it ended as not finished.
        QCOMPARE(receives.load(), 1);
        QCOMPARE(Sync::getLastSendDataErrorReason(), kNoProgress);
        QVERIFY(!Sync::state().lastRunSucceeded);
        // The one row left is 7003. The run has to stop once a batch brings no progress, or it
        // would resend this row without end.
        QCOMPARE(testdb::count("person", "send_to_server <> 1"), 1);
        QCOMPARE(sendOf("person", 7003), 0);
        QCOMPARE(sendOf("product", 7100), 1);
        // The back-off holds the next start.
        QCOMPARE(runOnce(), std::optional<bool>(false));
        // Still 1: the second start was turned away before the receive stage, as the clock had not
        // moved.
        QCOMPARE(receives.load(), 1);
    }

    void pictureSavedAfterItsRowWasSent()
    {
        put("person", 8001, 0, 0, {{"name", "with a picture later"}});
        QCOMPARE(runOnce(), std::optional<bool>(true));
        QCOMPARE(sendOf("person", 8001), 1);
        // Emptied so that the wait below can only be met by a row sent after the picture was
        // saved.
        server().syncStore().clearReceived();
        // The editor left the picture; the save moves it into place after the row's own save.
        writePicture(G::imgDir() + "crop.jpg", "late picture");
        Img::TakenPicture view;
        view.is_edited = true;
        view.name = "person_8001";
        // Saving the picture also sets the row's mark back to 0. Without that the row would count
        // as in step and its picture would never go.
        QVERIFY(Img::saveImage(view, "person_", 8001));
        QCOMPARE(sendOf("person", 8001), 0);
        // The test starts no run here; the save itself brings one about, so the arrival of the row
        // is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!server().syncStore().receivedRows().isEmpty(), 30000);
        QVERIFY(waitIdle());
        const QJsonObject row = server().syncStore().receivedRows().constLast();
        QCOMPARE(QByteArray::fromBase64(row.value("img").toString().toLatin1()), QByteArray("late picture"));
        QCOMPARE(sendOf("person", 8001), 1);
    }

    void answerTooLateThenResent()
    {
        for (int i = 0; i < 3; ++i)
            put("person", 9001 + i);
        // The server applies the batch, but its answer comes after the client's limit.
        server().syncFault(kSend, 1, {5000, -1, {}});
        QCOMPARE(runOnce(), std::optional<bool>(false));
        QCOMPARE(Sync::getLastSendDataErrorReason(), QString("پاسخ سرور بیش از حد طول کشید"));
        // The server already holds the three rows, but without an answer the client cannot know it
        // and keeps them pending.
        QCOMPARE(testdb::count("person", "send_to_server <> 1"), 3);
        afterBackOff();
        QCOMPARE(runOnce(), std::optional<bool>(true));
        QCOMPARE(testdb::count("person", "send_to_server <> 1"), 0);
        QCOMPARE(server().syncStore().received().count("person:9002"), 2);
        for (const QString id : {"9001", "9002", "9003"}) {
            // Each id arrived twice but may be held only once, so the repeat must replace the row
            // and not add another.
            int held = 0;
            for (const auto &r : server().syncStore().rows(kShop, "person"))
                held += r.values.value("person_id").toString() == id ? 1 : 0;
            QCOMPARE(held, 1);
        }
    }

    // SQLite uses a partial index only when the query's condition implies the index's own, so the
    // condition has to stay the same in the index, the count and the select.
    void indexesOfTheRowsNotInStep()
    {
        const QStringList tables = TableRegistry::synchronisedTables();
        for (const QString &t : tables) {
            const QStringList sql =
                testdb::column("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '" + t + "_not_sent'");
            QCOMPARE(sql.size(), 1);
            QVERIFY2(sql[0].contains("WHERE send_to_server <> 1"), qPrintable(sql[0]));
        }
        // An older database's index of every movement goes at the next opening.
        DB::db().exec("CREATE INDEX send_to_server_d ON in_out (send_to_server)");
        // Runs the opening steps again on the existing database, which is where the old index is
        // dropped.
        DBHelper::createFoldersAndDB();
        QVERIFY(testdb::column("SELECT name FROM sqlite_master WHERE name = 'send_to_server_d'").isEmpty());
        // The count and the select read the partial index.
        for (const QString &sql : {QStringLiteral("SELECT COUNT(*) FROM in_out WHERE send_to_server <> 1"),
                                   QStringLiteral("SELECT * FROM in_out WHERE send_to_server <> 1 LIMIT 200")}) {
            const QStringList details = [&] {
                QStringList d;
                SqlStatement st = DB::db().prepare("EXPLAIN QUERY PLAN " + sql);
                // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step,
                // including the index it uses.
                while (st.step())
                    d << st.text(3);
                return d;
            }();
            QVERIFY2(details.join(" ").contains("in_out_not_sent"), qPrintable(details.join(" | ")));
        }
        // The mark of an answered row finds it by its id, not by `remove`.
        SqlStatement mark = DB::db().prepare("EXPLAIN QUERY PLAN UPDATE in_out SET send_to_server = 1 WHERE "
                                             "in_out_id = 5 AND +remove IS 0 AND +update_time_milli IS 5");
        QVERIFY(mark.step());
        QVERIFY2(mark.text(3).contains("in_out_id (in_out_id=?)"), qPrintable(mark.text(3)));
    }
};

// Creates a QCoreApplication, which gives the event loop that the waits and network need without a
// display. The .moc include is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSyncSend)
#include "tst_sync_send.moc"
