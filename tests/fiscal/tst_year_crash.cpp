#include "YearFixture.h"

#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"
#include "core/InstallSettings.h"
#include "core/MyPreferences.h"
#include "db/DbWorker.h"
#include "db/LOAD_DB.h"
#include "person/Person.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"

#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

using namespace testdb;

// A closing or a deletion of the latest year run by a child process that is killed on the way:
// at a random moment, while it waits to write the year into the preferences (the lock file is
// held meanwhile), or in the middle of the full recomputation. The restart then does what the
// program's start does (the year settled, then the stale totals recomputed); it must open in
// a live year, the one the committed transaction chose, with every cached total equal to a full
// recomputation of that year.

namespace {

constexpr int kPersons = 40;
constexpr int kProducts = 8;

void installRoutines()
{
    Person::installRecompute();
    Inventory::installRecompute();
}

// The cached totals that depend on the year: every person's sums and the stock cache.
QStringList cachedTotals()
{
    return column(
               "SELECT person_id || ':' || sell || '/' || buy || '/' || pay || '/' || receive || '/' || back_from_sell"
               " || '/' || back_from_buy FROM person ORDER BY person_id")
           + column("SELECT product_id || ':' || sku_id || ':' || store_id || '=' || input || '/' || output || '/'"
                    " || sub_input || '/' || sub_output FROM inventory ORDER BY product_id, sku_id, store_id");
}

// Year 0 with documents for every person and product, its totals cached; for a deletion, year 1
// closed off it as well, and current.
void prepare(YearFixture &f, bool deletion)
{
    {
        Transaction tx;
        for (int i = 0; i < kPersons; ++i) {
            const qint64 p = f.person(QStringLiteral("P%1").arg(i));
            f.sale(p, QString::number(1000 + 250 * i));
            f.receipt(p, QString::number(100 * (i % 7)));
        }
        for (int i = 0; i < kProducts; ++i) {
            const qint64 product = f.product("80", "100");
            DB::insert("in_out",
                       {{"product_id", product},
                        {"store_id", qint64(1)},
                        {"input", QString::number(10 + i)},
                        {"output", QString::number(i)},
                        {"year", qint64(0)}},
                       false);
        }
        tx.commit();
    }
    Tables::updateAll().waitForFinished();
    if (deletion) {
        const auto closed = YearFixture::close();
        QVERIFY2(closed.ok(), qPrintable(closed.failure.describe()));
        QCOMPARE(G::year(), 1);
        QVERIFY(closed.result->recomputed);
    }
}

// Whether the child's transaction has committed, read on a connection of its own: the test's
// own connection would write the preferences, whose lock the test holds.
bool committedYearRow(const QString &dbPath, bool deletion)
{
    sqlite3 *db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM year WHERE year_id = 1 AND remove = ?", -1, &st, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_int(st, 1, deletion ? 1 : 0);
            found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found;
}

enum class Kill { Random, AtPreferenceWrite, InRecomputation };

// The child: waits for a line on its input, then closes or deletes, killing itself in the
// recomputation when asked to.
int runChild(const QString &user, const QString &operation, bool killInRecomputation)
{
    InstallSettings::reload();
    MyPreferences::loadPref(false);
    QString error;
    if (!CustomHttpClient::initializeTrustedRoots(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
    TestAccount account(user);
    DB::setCurrentYearSource([] { return qint64(G::year()); });
    G::setLastYearIdReader([] { return int(Year::getLastYearId()); });
    installRoutines();
    if (killInRecomputation) {
        Recompute::setRoutine(FundAcc::TABLE, [](const QList<qint64> &, const Recompute::Context &c) {
            if (c.mode == Recompute::Mode::All)
                std::raise(SIGKILL);
        });
    }
    std::puts("ready");
    std::fflush(stdout);
    char line[8];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    bool done = false;
    QObject context;
    if (operation == QLatin1String("close"))
        FiscalYearClosingService::close("", "دوره بعد", &context, [&](const auto &) { done = true; });
    else
        FiscalYearClosingService::deleteLatestYear(&context, [&](const auto &) { done = true; });
    const bool answered = QTest::qWaitFor([&] { return done; }, 60000);
    DbWorker::waitForAll();
    Q_UNUSED(answered);
    return done ? 0 : 4;
}

} // namespace

class TestYearCrash : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    int serial = 0;

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(1.0);
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase() { net.reset(); }

    void killedSwitchOpensInALiveYearWithFreshTotals_data();
    void killedSwitchOpensInALiveYearWithFreshTotals();
};

void TestYearCrash::killedSwitchOpensInALiveYearWithFreshTotals_data()
{
    QTest::addColumn<bool>("deletion");
    QTest::addColumn<int>("kill");
    QTest::addColumn<int>("rounds");
    for (bool deletion : {false, true}) {
        const char *op = deletion ? "deletion" : "closing";
        QTest::newRow(QByteArray(op).append(", at random moments")) << deletion << int(Kill::Random) << 10;
        QTest::newRow(QByteArray(op).append(", at the preference write"))
            << deletion << int(Kill::AtPreferenceWrite) << 1;
        QTest::newRow(QByteArray(op).append(", in the recomputation")) << deletion << int(Kill::InRecomputation) << 1;
    }
}

void TestYearCrash::killedSwitchOpensInALiveYearWithFreshTotals()
{
    QFETCH(bool, deletion);
    QFETCH(int, kill);
    QFETCH(int, rounds);
    const qint64 before = deletion ? 1 : 0;
    const qint64 after = deletion ? 0 : 1;
    int switched = 0;
    int kept = 0;
    qint64 runMs = 1500;
    for (int round = 0; round < rounds; ++round) {
        const QString user = QStringLiteral("crash_%1").arg(++serial);
        QString dbPath;
        {
            YearFixture f(net->server(), user);
            installRoutines();
            prepare(f, deletion);
            if (QTest::currentTestFailed())
                return;
            dbPath = f.account.dbPath();
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--year-child", user, deletion ? "delete" : "close",
                                                              kill == int(Kill::InRecomputation) ? "recompute" : "-"});
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return child.canReadLine(); }, 20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));

        std::unique_ptr<QLockFile> preferenceLock;
        if (kill == int(Kill::AtPreferenceWrite)) {
            preferenceLock = std::make_unique<QLockFile>(MyPreferences::originalPath() + QStringLiteral(".lock"));
            QVERIFY(preferenceLock->lock());
        }
        QElapsedTimer timer;
        timer.start();
        child.write("go\n");
        if (kill == int(Kill::Random)) {
            QTest::qWait(int(QRandomGenerator::global()->bounded(qint64(runMs))));
        } else if (kill == int(Kill::AtPreferenceWrite)) {
            // The transaction has committed once the year's row changed; the child then waits
            // for the lock to write the year into the preferences.
            const QString chosen = QStringLiteral("year_id = 1 AND remove = %1").arg(deletion ? 1 : 0);
            QVERIFY(QTest::qWaitFor([&] { return committedYearRow(dbPath, deletion); }, 20000));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000));
        }
        child.kill();
        QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 10000));
        if (child.exitStatus() == QProcess::NormalExit)
            runMs = std::max<qint64>(200, timer.elapsed());
        preferenceLock.reset();

        // The restart.
        MyPreferences::loadPref(false);
        TestAccount restart(user);
        DB::setCurrentYearSource([] { return qint64(G::year()); });
        G::setLastYearIdReader([] { return int(Year::getLastYearId()); });
        G::onAccountChanged();
        installRoutines();
        Year::settleCurrentYear();
        Tables::mustUpdateAll().waitForFinished();

        const bool committed = count("year", QStringLiteral("year_id = 1 AND remove = %1").arg(deletion ? 1 : 0)) == 1;
        const QByteArray where =
            QStringLiteral("round %1, %2").arg(round).arg(committed ? "committed" : "not committed").toUtf8();
        QVERIFY2(count("year", QStringLiteral("year_id = %1 AND remove = 0").arg(G::year())) == 1, where.constData());
        QVERIFY2(G::year() == (committed ? after : before), where.constData());
        (committed ? switched : kept) += 1;

        const QStringList cached = cachedTotals();
        Recompute::start(Recompute::Mode::All, user, G::year()).waitForFinished();
        QVERIFY2(cached == cachedTotals(), where.constData());
        if (after == 1 && committed) {
            // The new year's persons hold their openings, not the closed year's sums.
            QVERIFY2(count("person", "CAST(sell AS REAL) != 0 OR CAST(buy AS REAL) != 0") == 0, where.constData());
        }
    }
    if (kill != int(Kill::Random))
        QCOMPARE(switched, 1);
    qInfo() << "rounds that committed:" << switched << "rounds that did not:" << kept;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 5 && qstrcmp(argv[1], "--year-child") == 0)
        return runChild(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), qstrcmp(argv[4], "recompute") == 0);
    TestYearCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_year_crash.moc"
