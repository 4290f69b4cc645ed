/*
 * Kills a writing process at random moments and checks that the database holds whole units of work
 * and nothing else. The same executable plays both parts: main() turns into the writer when given
 * --crash-writer, and otherwise runs the test, which starts itself as a child. Both use the
 * account "crash", and its database grows from round to round.
 */
#include "DbTestTables.h"
#include "db/IntegrityCheck.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

using namespace dbtest;

// The child side: writes units of work of five invoice rows and one counter update, forever,
// until it is killed.
static int runWriter()
{
    DB::setUserNameSource([] { return QStringLiteral("crash"); });
    DB::setCurrentYearSource([] { return qint64(0); });
    LOAD_DB::db(QStringLiteral("crash"));
    createTables();
    // The counter row is made once; later rounds find it and carry on from its value.
    if (Tables::getStringValue("person", "name", 1).isEmpty())
        DB::insert("person", {{"person_id", 1}, {"name", "counter"}, {"sum_buy", "0"}}, false);
    {
        // amount is text, so without the cast "9" would rank above "10". On an empty table MAX is
        // NULL, read as 0, and the first unit is 1.
        SqlStatement st = DB::db().prepare("SELECT MAX(CAST(amount AS INTEGER)) FROM buy_sell");
        st.step();
        qint64 unit = st.int64(0);
        st.reset();
        // Flushed at once, because the parent waits for this output before it starts the delay
        // that ends in the kill.
        std::puts("ready");
        std::fflush(stdout);
        for (;;) {
            ++unit;
            Transaction t;
            // All five rows carry the unit's number, so a unit stored in part shows up as a group
            // of fewer than five.
            for (int i = 0; i < 5; ++i)
                DB::insert("buy_sell", {{"amount", QString::number(unit)}, {"buyer_id", i}}, true, false);
            DB::update("person", {{"sum_buy", QString::number(unit)}}, {{"person_id", 1}}, false);
            t.commit();
        }
    }
}

class TestDbCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedWriterLeavesOnlyWholeUnits();
};

void TestDbCrash::killedWriterLeavesOnlyWholeUnits()
{
    TempEnv env;
    DB::setUserNameSource([] { return QStringLiteral("crash"); });
    qint64 lastUnits = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--crash-writer"});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        // Waits 20 to 249 ms, so the kill lands at a different point of the writing each round.
        QTest::qWait(int(QRandomGenerator::global()->bounded(20, 250)));
        child.kill(); // SIGKILL: no destructor, no close, mid-unit most of the time
        QVERIFY(child.waitForFinished());

        LOAD_DB::db("crash");
        // The whole check: the quick one before the main screen compares no index with its table.
        QVERIFY(IntegrityCheck::run(DB::db()).ok);
        LOAD_DB::db("crash");
        TableRegistry::clear();
        createTables();
        SqlStatement st =
            DB::db().prepare("SELECT amount, COUNT(*) FROM buy_sell GROUP BY amount HAVING COUNT(*) != 5");
        QVERIFY2(!st.step(), "a unit of work was stored in part");
        st.reset();
        SqlStatement units =
            DB::db().prepare("SELECT COUNT(DISTINCT amount), MAX(CAST(amount AS INTEGER)) FROM buy_sell");
        units.step();
        const qint64 n = units.int64(0);
        // Units are numbered from 1 without gaps: 40 units give 40 distinct amounts and a maximum
        // of 40, while a lost unit 17 would give 39 and 40.
        QCOMPARE(units.int64(1), n); // no unit lost in between
        // The counter is updated in the same transaction as the rows, so it must name the last
        // stored unit.
        QCOMPARE(Tables::getIntValue("person", "sum_buy", 1), n);
        QVERIFY(n >= lastUnits);
        lastUnits = n;
        units.reset();
        DB::closeConnection(); // like a crash: no checkpoint
    }
    // An empty table would pass all the checks above with zeros.
    QVERIFY2(lastUnits > 0, "the writer never committed a unit");
    TableRegistry::clear();
}

int main(int argc, char **argv)
{
    // Must be decided before Qt Test sees the arguments, as it does not know this option.
    if (argc >= 2 && qstrcmp(argv[1], "--crash-writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter();
    }
    QCoreApplication app(argc, argv);
    TestDbCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_db_crash.moc"
