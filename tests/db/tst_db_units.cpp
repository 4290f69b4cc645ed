/*
 * Tests the life of an account's database connection and its units of work: opening and closing,
 * nested transactions, worker threads, damaged files and the beep. Most tests build an Account,
 * which opens the database of "ali_1" in a temporary folder and counts synchronisation starts;
 * those that need a handler in place before the file is opened use a bare TempEnv. The connection,
 * the handlers and the table registry are shared state, so handlers that refer to a test's locals
 * are taken out again at its end.
 */
#include "DbTestTables.h"
#include "core/platform/Platform.h"

#include <QFile>
#include "db/DbWorker.h"
#include <QtTest>

using namespace dbtest;

class TestDbUnits : public QObject
{
    Q_OBJECT
private slots:
    void openingCreatesFolderAndSetsConnection();
    void newFileResetsSyncDatesExistingDoesNot();
    void unsafeUserNamesAreRefused_data();
    void unsafeUserNamesAreRefused();
    void secondOpenForAnotherUserDoesNothing();
    void failedUnitLeavesNothing();
    void innerCommitDoesNotCommitOuter();
    void failedInnerUnitRollsBackOuter();
    void commitOrRollbackWithoutBeginDoesNothing();
    void userWriteInsideUnitStartsRunAfterCommit();
    void disposeRollsBackUnfinishedUnit();
    void disposeWithoutConnection();
    void workerUnitAndUiWriteBothSucceed();
    void workersNeverShareTheUiConnection();
    void integrityCheck_data();
    void integrityCheck();
    void okBeep_data();
    void okBeep();
};

void TestDbUnits::openingCreatesFolderAndSetsConnection()
{
    Account acc(false);
    QVERIFY(QFile::exists(acc.dbPath()));
    QCOMPARE(acc.dbPath(), Platform::localAppData() + "/Kestrova/app/user/ali_1/db/db.sqlite");
    // The database must lie under the temporary root, so a test run does not touch a real account.
    QVERIFY(acc.dbPath().startsWith(acc.env.root()));
    QCOMPARE(DB::openedForUserName(), QString("ali_1"));
    QCOMPARE(DB::db().queryColumn("PRAGMA journal_mode"), QStringList{"wal"});
    // A blocked write waits up to 20000 ms, which workerUnitAndUiWriteBothSucceed() depends on.
    // For synchronous, 2 is SQLite's FULL.
    QCOMPARE(DB::db().queryColumn("PRAGMA busy_timeout"), QStringList{"20000"});
    QCOMPARE(DB::db().queryColumn("PRAGMA synchronous"), QStringList{"2"});
    QVERIFY(LOAD_DB::isDbOk(false));
}

void TestDbUnits::newFileResetsSyncDatesExistingDoesNot()
{
    TempEnv env;
    int resets = 0;
    // Set before the first opening, because creating the file is what triggers the reset. The
    // second opening finds the file, so the count stays at 1.
    Sync::setResetSyncDatesHandler([&] { ++resets; });
    LOAD_DB::db("sara");
    QCOMPARE(resets, 1);
    DB::dispose();
    QCOMPARE(DB::openedForUserName(), QString());
    LOAD_DB::db("sara");
    QCOMPARE(resets, 1);
    DB::dispose();
    Sync::setResetSyncDatesHandler({});
}

void TestDbUnits::unsafeUserNamesAreRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("parent") << "..";
    QTest::newRow("path") << "a/../../b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("blank") << "a b";
    QTest::newRow("empty") << "";
}

void TestDbUnits::unsafeUserNamesAreRefused()
{
    QFETCH(QString, user);
    TempEnv env;
    DB::setUserNameSource([] { return QString(); });
    QVERIFY(LOAD_DB::dbFilePath(user).isEmpty());
    try {
        // The empty row is opened as a single blank, while dbFilePath() above was given the empty
        // name itself.
        LOAD_DB::db(user.isEmpty() ? QString(" ") : user);
        QFAIL("an unsafe user name was opened");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(DbError::BadPath));
    }
    QVERIFY(!DB::isOpen());
    // A refused name must leave no folder behind either: the root is empty, or the application's
    // folder is not in it.
    QVERIFY(QDir(env.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()
            || !QDir(env.root() + "/Kestrova").exists());
}

void TestDbUnits::secondOpenForAnotherUserDoesNothing()
{
    Account acc(false);
    // While a connection is open, a request for another user is ignored without an error: the
    // first account stays open and no second file appears.
    LOAD_DB::db("other");
    QCOMPARE(DB::openedForUserName(), QString("ali_1"));
    QVERIFY(!QFile::exists(LOAD_DB::dbFilePath("other")));
}

void TestDbUnits::failedUnitLeavesNothing()
{
    Account acc;
    try {
        Transaction unit;
        DB::insert("person", {{"name", "a"}}, true);
        DB::insert("buy_sell", {{"amount", "5"}}, true);
        // The exception leaves the block before commit(), and the destructor of unit rolls back
        // the two rows written before it. No synchronisation starts, although those were user
        // writes.
        DB::insert("buy_sell", {{"no_such_column", "5"}}, true); // throws
        unit.commit();
        QFAIL("the write did not fail");
    } catch (const DbError &) { }
    QVERIFY(!DB::inTransaction());
    QCOMPARE(count("person"), qint64(0));
    QCOMPARE(count("buy_sell"), qint64(0));
    QCOMPARE(acc.syncStarts(), 0);

    // The same with the plain calls.
    DB::begin();
    DB::insert("person", {{"name", "a"}}, true);
    DB::rollback();
    QVERIFY(!DB::inTransaction());
    QCOMPARE(count("person"), qint64(0));
}

void TestDbUnits::innerCommitDoesNotCommitOuter()
{
    Account acc;
    DB::begin();
    DB::insert("person", {{"name", "outer"}}, true);
    DB::begin();
    DB::insert("person", {{"name", "inner"}}, true);
    // Closes just the inner level; the rows stay uncommitted until the outer level is done.
    DB::commit();
    QVERIFY(DB::inTransaction());

    // A second connection sees nothing until the outermost commit.
    SqlConnection other(acc.dbPath());
    // Prepares a new statement for each call, so each count reads the latest committed state and
    // not an older snapshot.
    auto othersCount = [&] {
        SqlStatement st = other.prepare("SELECT COUNT(*) FROM person");
        st.step();
        return st.int64(0);
    };
    QCOMPARE(othersCount(), qint64(0));
    // Takes the inner row along with the outer one, even though the inner level was committed.
    DB::rollback();
    QCOMPARE(count("person"), qint64(0));

    DB::begin();
    DB::begin();
    DB::insert("person", {{"name", "inner"}}, true);
    DB::commit();
    DB::commit();
    QVERIFY(!DB::inTransaction());
    QCOMPARE(othersCount(), qint64(1));
}

void TestDbUnits::failedInnerUnitRollsBackOuter()
{
    Account acc;
    Transaction outer;
    DB::insert("person", {{"name", "outer"}}, true);
    {
        // Leaving this scope undoes the inner row but keeps the outer one, which is still visible
        // inside the open unit.
        Transaction inner;
        DB::insert("person", {{"name", "inner"}}, true);
        // leaves without commit: rolled back
    }
    QCOMPARE(count("person", "name = 'inner'"), qint64(0));
    QCOMPARE(count("person", "name = 'outer'"), qint64(1));
    try {
        // Once an inner unit has failed, the outer one can no longer commit: the call throws and
        // rolls everything back itself, while the object outer is still alive.
        outer.commit();
        QFAIL("the outer unit committed after its inner unit failed");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(DbError::InnerUnitFailed));
    }
    QVERIFY(!DB::inTransaction());
    QCOMPARE(count("person"), qint64(0));
    QCOMPARE(acc.syncStarts(), 0);
}

void TestDbUnits::commitOrRollbackWithoutBeginDoesNothing()
{
    Account acc;
    // Written outside any unit, this row is stored at once, so the stray commit and rollback have
    // nothing to act on.
    DB::insert("person", {{"name", "a"}}, true);
    DB::commit();
    DB::rollback();
    QCOMPARE(count("person"), qint64(1));
}

void TestDbUnits::userWriteInsideUnitStartsRunAfterCommit()
{
    Account acc;
    DB::begin();
    DB::insert("person", {{"name", "a"}}, true);
    DB::insert("person", {{"name", "b"}}, true);
    QCOMPARE(acc.syncStarts(), 0);
    // Two user writes in one unit lead to one start, and not before the data is committed.
    DB::commit();
    QCOMPARE(acc.syncStarts(), 1);
}

void TestDbUnits::disposeRollsBackUnfinishedUnit()
{
    Account acc;
    DB::insert("person", {{"name", "kept"}}, true);
    Transaction unit;
    DB::insert("person", {{"name", "half"}}, true);
    // Closing with a unit still open discards "half", while "kept" was stored before the unit
    // began.
    DB::dispose();
    QVERIFY(!DB::isOpen());
    QVERIFY(!DB::inTransaction());
    // The suspended unit learns that its work is gone.
    QVERIFY_THROWS_EXCEPTION(DbError, unit.commit());
    // The log was checkpointed into the file.
    QCOMPARE(QFileInfo(acc.dbPath() + "-wal").size(), qint64(0));
    LOAD_DB::db("ali_1");
    QCOMPARE(count("person"), qint64(1));
    QCOMPARE(count("person", "name = 'kept'"), qint64(1));
}

void TestDbUnits::disposeWithoutConnection()
{
    DB::dispose();
    QVERIFY(!DB::isOpen());
    QVERIFY(!DB::inTransaction());
    QCOMPARE(DB::openedForUserName(), QString());
}

void TestDbUnits::workerUnitAndUiWriteBothSucceed()
{
    Account acc;
    // The semaphores fix the order: the worker writes first, the UI thread reads, and then both go
    // on. From its first insert the worker holds the write lock.
    QSemaphore workerWrote, uiWaiting;
    QFuture<void> worker = DbWorker::run("ali_1", [&] {
        Transaction unit;
        DB::insert("person", {{"name", "worker"}}, false);
        workerWrote.release();
        uiWaiting.acquire();
        QThread::msleep(300); // the UI thread's write is waiting on the busy timeout now
        DB::insert("person", {{"name", "worker2"}}, false);
        unit.commit();
    });
    workerWrote.acquire();
    // The UI thread reads while the worker writes.
    QCOMPARE(count("person"), qint64(0));
    // Lets the worker go on while this thread tries to write. Its insert has to wait through the
    // 300 ms sleep until the worker commits, well within the busy timeout.
    uiWaiting.release();
    Transaction unit;
    DB::insert("person", {{"name", "ui"}}, true);
    unit.commit();
    // The job refers to locals of this function, so it must have ended before they go.
    worker.waitForFinished();
    QCOMPARE(count("person"), qint64(3));
}

void TestDbUnits::workersNeverShareTheUiConnection()
{
    Account acc;
    sqlite3 *ui = DB::db().handle();
    // Waiting at once on the future must not run the job here, on the UI connection.
    sqlite3 *seen = DbWorker::run("ali_1", [] { return DB::db().handle(); }).result();
    QVERIFY(seen != nullptr);
    QVERIFY(seen != ui);
    QVERIFY(DB::isOpen());
    QCOMPARE(DB::db().handle(), ui);
    // A bare thread has no connection and opens none by itself.
    int code = 0;
    // The error is caught inside the thread, since an exception must not leave it; wait() makes
    // code readable here afterwards.
    std::unique_ptr<QThread> bare(QThread::create([&] {
        try {
            DB::db();
        } catch (const DbError &e) {
            code = e.code();
        }
    }));
    bare->start();
    bare->wait();
    QCOMPARE(code, int(DbError::NotOpen));
    // A failing job's error reaches the waiting caller unchanged.
    try {
        DbWorker::run("ali_1", [] { DB::insert("nope", {{"a", 1}}, false); }).waitForFinished();
        QFAIL("the worker's error was lost");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(DbError::UnknownName));
    }
}

void TestDbUnits::integrityCheck_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "text";
    QTest::newRow("damaged pages") << "pages";
}

void TestDbUnits::integrityCheck()
{
    QFETCH(QString, damage);
    TempEnv env;
    int repairs = 0;
    // Counts how often the repair screen is asked for in place of showing one.
    LOAD_DB::setRepairScreenOpener([&] { ++repairs; });
    const QString path = LOAD_DB::dbFilePath("ali_1");
    LOAD_DB::db("ali_1");
    Tables::createOrUpdate("person", personColumns());
    DB::db().exec("CREATE INDEX person_name ON person (name)");
    {
        // One unit for all 2000 rows spares 2000 separate commits; the rows make the file large
        // enough to damage its middle.
        Transaction unit;
        for (int i = 0; i < 2000; ++i)
            DB::insert("person", {{"name", QString("person %1 with a longer name").arg(i)}}, false);
        unit.commit();
    }
    // Shows that the check passes before the damage, so the later failure comes from the damage
    // alone.
    QVERIFY(LOAD_DB::isDbOk());
    // Writes the log into the file and closes it; otherwise the pages damaged below might not be
    // the ones read later.
    DB::dispose();

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    if (damage == "text") {
        f.resize(0);
        f.write(QByteArray("this is no database file, only text. ").repeated(200));
    } else {
        // Scribble over the middle pages, keeping the header: SQLite opens the file and the
        // check has to find the damage.
        const qint64 size = f.size();
        // The damage covers bytes 12288 to 24575, so a file above 32768 bytes has content on both
        // sides of it.
        QVERIFY(size > 8 * 4096);
        f.seek(4096 * 3);
        f.write(QByteArray(4096 * 3, '\x5a'));
    }
    f.close();

    LOAD_DB::db("ali_1");
    // A failed check also closes the connection, which is why the file is opened again for the
    // second check.
    QVERIFY(!LOAD_DB::isDbOk());
    QVERIFY(!DB::isOpen());
    // The opener may run later from the event loop, so this waits for it.
    QTRY_COMPARE(repairs, 1);
    LOAD_DB::db("ali_1");
    // With false the result is the same but no repair screen is asked for; the short wait would
    // let a late request show up.
    QVERIFY(!LOAD_DB::isDbOk(false));
    QTest::qWait(20);
    QCOMPARE(repairs, 1);
    LOAD_DB::setRepairScreenOpener({});
    TableRegistry::clear();
}

void TestDbUnits::okBeep_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("beeps");
    QTest::newRow("confirmation") << true << 1;
    QTest::newRow("failure") << false << 2;
}

void TestDbUnits::okBeep()
{
    QFETCH(bool, ok);
    QFETCH(int, beeps);
    int heard = 0;
    Platform::setBeepHandler([&] { ++heard; });
    LOAD_DB::playOkBeep(ok);
    // Runs the event loop long enough for a second beep to arrive, so one too many is noticed as
    // well as one too few.
    QTest::qWait(400);
    Platform::setBeepHandler({});
    QCOMPARE(heard, beeps);
}

QTEST_GUILESS_MAIN(TestDbUnits)
#include "tst_db_units.moc"
