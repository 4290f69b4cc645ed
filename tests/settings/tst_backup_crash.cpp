/*
 * Runs one program in two roles: started plainly it is a Qt test, and started with
 * "--backup-child" and a folder it backs up the fixture account over and over. The parent fills a
 * temporary folder with a database and images, then starts itself as that child 25 times, kills it
 * after a random delay and inspects the output folder. Both roles build their paths from the same
 * base folder, so the parent knows where the child writes. One last backup, run in the parent
 * itself, shows that the leftovers are cleared.
 */
#include "BackupFixture.h"

#include "settings/BackupRun.h"
#include "settings/ZipReader.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace backupfx;

namespace {

BackupRun::Plan planFor(const QString &base)
{
    BackupRun::Plan plan;
    plan.accountsRoot = base + QStringLiteral("/app/user/");
    plan.userOrAll = QStringLiteral("shop1");
    plan.target = base + QStringLiteral("/out/shop1.kvx");
    plan.stagingParent = base + QStringLiteral("/app/");
    return plan;
}

} // namespace

// The child side: backups of the fixture account, one after the other, until it is killed.
static int runBackups(const QString &base)
{
    const BackupRun::Plan plan = planFor(base);
    // The parent waits for this output before its delay begins. Stdout is a pipe here and
    // therefore buffered, so without the flush the parent would give up after 20 seconds.
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        const BackupRun::Result r = BackupRun::run(plan);
        if (!r.ok) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(r.error));
            return 1;
        }
    }
}

class TestBackupCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedRunsLeaveNoHalfArchive();
};

void TestBackupCrash::killedRunsLeaveNoHalfArchive()
{
    QTemporaryDir tmp;
    const QString base = tmp.path();
    const BackupRun::Plan plan = planFor(base);
    const QString db = plan.accountsRoot + QStringLiteral("shop1/db/db.sqlite");
    makeDatabase(db, 3000); // a few megabytes: a run takes long enough to be killed inside
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeFile(plan.accountsRoot + QStringLiteral("shop1/image/product_%1.jpg").arg(i),
                          QByteArray(100000 + i, char('a' + i % 26))));
    QDir().mkpath(base + QStringLiteral("/out"));
    const QByteArray digest = contentDigest(db);
    const QByteArray dbBytes = readFile(db);

    int archivesSeen = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        // Only stderr is passed through, so a failed backup's reason shows in the test output;
        // stdout stays captured for waitForReadyRead().
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--backup-child", base});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        // The upper bound is exclusive: the delay is 5 to 399 ms, which spreads the kills over
        // different moments of a run.
        QTest::qWait(int(QRandomGenerator::global()->bounded(5, 400)));
        QVERIFY2(child.state() == QProcess::Running, "a backup in the child failed");
        child.kill(); // SIGKILL: wherever it was, copying, writing, checking or renaming
        QVERIFY(child.waitForFinished());

        // At the target either nothing or an archive that verifies whole; beside it only part files.
        for (const QString &name : QDir(base + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden)) {
            if (name == QLatin1String("shop1.kvx")) {
                QVERIFY2(ZipReader::verify(plan.target), "a broken archive under the final name");
                const Units u = archivedUnits(plan.target, QStringLiteral("shop1"), tmp.path());
                QVERIFY(u.sound && u.whole);
                QCOMPARE(u.units, 3000);
                // The output folder is not emptied between rounds, so this counts rounds that
                // found an archive, possibly one finished in an earlier round.
                ++archivesSeen;
            } else {
                QVERIFY2(name.endsWith(QLatin1String(".kvx.part")), qPrintable(name));
            }
        }
        // The live database is never written by a backup.
        QCOMPARE(contentDigest(db), digest);
        QCOMPARE(readFile(db), dbBytes);
        QVERIFY(checkUnits(db).sound);
    }
    QVERIFY2(archivesSeen > 0, "no run ever finished before it was killed");

    // The next run removes what the killed ones left.
    const BackupRun::Result r = BackupRun::run(plan);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(QDir(base + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden), QStringList{"shop1.kvx"});
    QCOMPARE(QDir(plan.stagingParent).entryList({QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden).size(), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // This has to come before qExec(), which would reject the unknown option.
    if (argc >= 3 && qstrcmp(argv[1], "--backup-child") == 0)
        return runBackups(QString::fromLocal8Bit(argv[2]));
    TestBackupCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup_crash.moc"
