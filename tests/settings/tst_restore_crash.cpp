/*
 * Kills a restoring process at random moments and checks that each account is afterwards whole and
 * in one of its known states. One executable plays both parts: main() goes to runRestores() when
 * called with --restore-child, and otherwise runs the test, which starts the same program as its
 * child. The test first records the digest of each state it will accept, then in each round starts
 * the child, kills it, runs recover() and compares. The rounds share one program folder, so each
 * begins with what the last one left.
 */
#include "RestoreFixture.h"

#include "settings/BackupRun.h"
#include "settings/RestoreRun.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace backupfx;
using namespace restorefx;

namespace {

// In order of name, since the lists from entryList() and from staged are compared with it
// directly.
const QStringList kAccounts{QStringLiteral("shop1"), QStringLiteral("shop2")};

// An account folder: a database of `units` units of work and 30 pictures of `picture`.
void makeAccount(const QString &appDir, const QString &account, int units, char picture)
{
    const QString dir = appDir + QStringLiteral("user/") + account;
    makeDatabase(dir + QStringLiteral("/db/db.sqlite"), units);
    // Thirty pictures of about 60000 bytes make some 1.8 MB per account, which gives the kill
    // something to interrupt.
    for (int i = 0; i < 30; ++i)
        writeFile(dir + QStringLiteral("/image/p%1.jpg").arg(i), QByteArray(60000 + i, picture));
}

QString archivePath(const QString &base, int which) { return base + QStringLiteral("/archive_%1.kvx").arg(which); }

RestoreRun::Plan planFor(const QString &appDir, const QString &archive)
{
    RestoreRun::Plan plan;
    plan.appDir = appDir;
    plan.archive = archive;
    return plan;
}

} // namespace

// The child side: the two archives restored in turn over the same two accounts until it is killed.
static int runRestores(const QString &base)
{
    const QString app = base + QStringLiteral("/app/");
    std::puts("ready");
    // Output to a pipe is buffered, so without the flush the parent would wait for "ready" in
    // vain.
    std::fflush(stdout);
    // Archives 0 and 1 take turns, so each restore changes the content. The loop has no end of its
    // own; only a failed restore leaves it.
    for (int i = 0;; ++i) {
        const RestoreRun::StageResult r = RestoreRun::restoreClosed(planFor(app, archivePath(base, i % 2)));
        if (!r.ok || r.staged.size() != 2) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(r.error));
            return 1;
        }
    }
}

class TestRestoreCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedRestoresLeaveWholeAccounts();
};

void TestRestoreCrash::killedRestoresLeaveWholeAccounts()
{
    QTemporaryDir tmp;
    const QString base = tmp.path();
    const QString app = base + QStringLiteral("/app/");

    // The two archives, each of both accounts, and what each account looks like once restored.
    QHash<QString, QList<QByteArray>> allowed; // account → digests of its whole states
    QHash<QString, QByteArray> fresh; // account + archive → digest of the restored folder
    for (int which = 0; which < 2; ++which) {
        const QString src = base + QStringLiteral("/src%1/").arg(which);
        // The unit counts are 1500 and 2000 here, 800 and 1100 for the second account, and the
        // pictures differ too, so no two states share a digest.
        makeAccount(src, kAccounts[0], 1500 + which * 500, char('A' + which));
        makeAccount(src, kAccounts[1], 800 + which * 300, char('a' + which));
        BackupRun::Plan plan;
        plan.accountsRoot = src + QStringLiteral("user/");
        plan.userOrAll = QStringLiteral("all");
        plan.target = archivePath(base, which);
        plan.stagingParent = src;
        const BackupRun::Result b = BackupRun::run(plan);
        QVERIFY2(b.ok, qPrintable(b.error));
        // The digest comes from a restore into an untouched folder and not from src, because the
        // backup's copy of a database may differ from its source in its bytes.
        const QString scratch = base + QStringLiteral("/scratch%1/").arg(which);
        const RestoreRun::StageResult r = RestoreRun::restoreClosed(planFor(scratch, plan.target));
        QCOMPARE(r.staged, kAccounts);
        for (const QString &account : kAccounts) {
            const QByteArray d = treeDigest(scratch + QStringLiteral("user/") + account);
            allowed[account] << d;
            fresh.insert(account + QString::number(which), d);
        }
    }
    // The machine's own accounts, each with the log of its write-ahead database beside it.
    makeAccount(app, kAccounts[0], 300, 'x');
    makeAccount(app, kAccounts[1], 200, 'y');
    for (const QString &account : kAccounts) {
        QFile(app + QStringLiteral("user/%1/db/db.sqlite-wal").arg(account)).open(QIODevice::WriteOnly);
        allowed[account] << treeDigest(app + QStringLiteral("user/") + account);
    }

    QSet<QString> seen; // which states were found, to show the kills fell in different places
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--restore-child", base});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(5, 600)));
        // A child that ended by itself has met a failed restore, and killing it would no longer
        // test anything.
        QVERIFY2(child.state() == QProcess::Running, "a restore in the child failed");
        child.kill(); // SIGKILL: unpacking, checking, in the middle of a swap or of the removal
        QVERIFY(child.waitForFinished());
        // This has to be looked at before recover(), which removes the journal.
        if (QFileInfo::exists(RestoreRun::journalPath(app)))
            seen << QStringLiteral("journal");

        // The result is left unchecked, since the kill may also fall where there is nothing to
        // recover.
        RestoreRun::recover(app);
        QVERIFY(!QFileInfo::exists(RestoreRun::journalPath(app)));
        QVERIFY(!QFileInfo::exists(app + QStringLiteral("restore/staging")));
        QVERIFY(!QFileInfo::exists(app + QStringLiteral("restore/old")));
        QCOMPARE(QDir(app + QStringLiteral("user")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), kAccounts);
        // Each account is judged alone: a kill between two swaps may rightly leave one new and the
        // other old.
        for (const QString &account : kAccounts) {
            const QString dir = app + QStringLiteral("user/") + account;
            const QByteArray d = treeDigest(dir);
            QVERIFY2(allowed[account].contains(d), qPrintable(account + QStringLiteral(" is neither old nor new")));
            const bool restored = d == fresh.value(account + u'0') || d == fresh.value(account + u'1');
            seen << (restored ? QStringLiteral("new ") : QStringLiteral("old ")) + account;
            // The old database's log left with the old folder.
            if (restored)
                QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/db/db.sqlite-wal")));
            const Units u = checkUnits(dir + QStringLiteral("/db/db.sqlite"));
            QVERIFY(u.sound && u.whole);
        }
    }
    qInfo() << "states seen:" << QStringList(seen.values());
    // Without this, a recovery that put the old folders back each time would pass the rounds
    // above.
    QVERIFY2(seen.contains(QStringLiteral("new shop1")), "no restore ever finished before it was killed");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child has to branch off before qExec(), which would not know the argument.
    if (argc >= 3 && qstrcmp(argv[1], "--restore-child") == 0)
        return runRestores(QString::fromLocal8Bit(argv[2]));
    TestRestoreCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restore_crash.moc"
