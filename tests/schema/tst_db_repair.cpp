// Deleting a damaged account database: a fresh one in its place, or, when refused or failed,
// the old one exactly where it was.
#include "TempEnv.h"
#include "TestAccount.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "schema/DbRepair.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace testdb;

namespace {

// A row of the user's own, which a fresh database does not have.
void ownRow() { DB::insert(QStringLiteral("person"), {KeyValue(QStringLiteral("name"), "مریم")}, true); }

// Tells the two databases apart: 1 in the account's old one, 0 in a fresh one.
qint64 ownRows() { return count(QStringLiteral("person"), QStringLiteral("name = 'مریم'")); }

// The account folder's entries besides the database folder (a moved-aside copy left behind).
QStringList leftovers(const QString &user)
{
    // The dot in the pattern is needed, so the folder "db" itself does not match while a neighbour
    // such as "db.1" would.
    return QDir(G::userDir(user)).entryList({QStringLiteral("db.*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestDbRepair : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // The refusals change the login, the access value and the sync flag for the whole process. An
    // empty optional is given for "admin", so the 0 set there does not stay for the next row.
    void cleanup()
    {
        Login::setLogAsMarketer(false);
        Access::setValue(QStringLiteral("admin"), std::nullopt);
        Sync::setRunning(false);
    }

    void deletionMakesAFreshDatabase()
    {
        TestAccount account(QStringLiteral("fresh"));
        ownRow();
        // A link inside the folder is removed as a link; what it points to stays.
        const QString outside = env.path(QStringLiteral("outside.txt"));
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        QVERIFY(QFile::link(outside, G::dbDir(account.user) + QStringLiteral("link.txt")));
        int resets = 0;
        // Counts the calls, since a deletion must reset the sync dates exactly once: not zero
        // times, and not once per table.
        Sync::setResetSyncDatesHandler([&resets] { ++resets; });

        const DbRepair::Result r = DbRepair::deleteDatabase();
        QCOMPARE(int(r.outcome), int(DbRepair::Outcome::Deleted));
        QVERIFY(DB::isOpen());
        QCOMPARE(ownRows(), 0);
        QCOMPARE(count(QStringLiteral("store"), QStringLiteral("store_id = 1")), 1);
        QCOMPARE(count(QStringLiteral("fund_acc"), QStringLiteral("fund_acc_id = 1")), 1);
        QCOMPARE(resets, 1);
        QVERIFY(!QFileInfo::exists(G::dbDir(account.user) + QStringLiteral("link.txt")));
        QVERIFY(QFileInfo::exists(outside));
        QCOMPARE(leftovers(account.user), QStringList());
        // The sync flag has to be off when the deletion returns, or the later ones would be
        // refused as SyncRunning.
        QVERIFY(!Sync::isRunning());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("outcome");
        QTest::newRow("not an administrator") << "employee" << int(DbRepair::Outcome::NotAdmin);
        QTest::newRow("synchronisation running") << "sync" << int(DbRepair::Outcome::SyncRunning);
        QTest::newRow("the folder is a link") << "link" << int(DbRepair::Outcome::Failed);
        QTest::newRow("the rename fails") << "rename" << int(DbRepair::Outcome::Failed);
    }
    // Each row sets up one obstacle, tries the deletion, and then proves by the user's own row
    // that the old database is still the one in use.
    void refusals()
    {
        QFETCH(QString, why);
        TestAccount account(QStringLiteral("keep_") + why);
        ownRow();
        QString realDb;
        if (why == QLatin1String("employee")) {
            Login::setLogAsMarketer(true);
            Access::setValue(QStringLiteral("admin"), 0);
        } else if (why == QLatin1String("sync")) {
            Sync::setRunning(true);
        } else if (why == QLatin1String("link")) {
            // The account's db folder is a link to a folder elsewhere.
            DB::dispose();
            // The real folder is moved elsewhere and a link put in its place, after the database
            // was closed. cleanPath drops the trailing slash of dbDir, since the link must take
            // the folder's own name.
            realDb = env.path(QStringLiteral("elsewhere"));
            QVERIFY(QDir().rename(G::dbDir(account.user), realDb));
            QVERIFY(QFile::link(realDb, QDir::cleanPath(G::dbDir(account.user))));
        } else {
            DbRepair::setRename([](const QString &, const QString &) { return QStringLiteral("Permission denied"); });
        }

        const DbRepair::Result r = DbRepair::deleteDatabase();
        QTEST(int(r.outcome), "outcome");
        if (why == QLatin1String("rename"))
            QCOMPARE(r.error, QStringLiteral("Permission denied"));
        // Ends the pretended synchronisation before the database is opened again below.
        Sync::setRunning(false);
        QCOMPARE(leftovers(account.user), QStringList());
        // Filled in the link row alone: the link must still be a link, and the file behind it must
        // still be there.
        if (!realDb.isEmpty()) {
            QVERIFY(QFileInfo(QDir::cleanPath(G::dbDir(account.user))).isSymLink());
            QVERIFY(QFileInfo::exists(realDb + QStringLiteral("/db.sqlite")));
        }
        // Closed and opened again, so that the row is read from the file on disk and not through a
        // connection that was open all along.
        DB::dispose();
        LOAD_DB::db();
        QCOMPARE(ownRows(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDbRepair)
#include "tst_db_repair.moc"
