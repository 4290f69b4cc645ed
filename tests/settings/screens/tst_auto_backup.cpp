/*
 * Runs the automatic backup against a real folder under a frozen clock and checks what it leaves
 * behind: a new archive or none, the stored date, and which planted files survive. Before each
 * function and data row, init() makes a new account, empties the folder and blanks the two
 * preferences. A row then plants files with put(), sets up its situation, starts the run and
 * compares listing() with the state before it.
 */
#include "../BackupFixture.h"
#include "TestAccount.h"
#include "screens/Settle.h"

#include "account/Access.h"
#include "core/BackupHooks.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "settings/AutoBackup.h"
#include "settings/ZipReader.h"
#include "settings/screens/ActivitySettings.h"
#include "ui/MyPopup.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace testdb;

// The daily backup at start-up, with the real backup behind it (or a stand-in for the backup's
// answer), on a fixed clock and archives of chosen ages in the automatic folder.
class TestAutoBackup : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Raised by each init(), so functions and data rows get accounts auto_1, auto_2 and so on,
    // with no name used twice.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    const QDateTime now{QDate(2026, 3, 1), QTime(12, 0)};

    QString folder() const { return G::autoBackupDir(); }

    // The name may contain a folder, as in sub.kvx/inner.kvx. A failing QVERIFY in here leaves
    // only put(); the calling test goes on, already marked as failed.
    void put(const QString &name, qint64 ageSecs)
    {
        const QString path = folder() + name;
        QVERIFY(backupfx::writeFile(path, "old archive"));
        // setFileTime() needs an open file, and ReadWrite opens it without truncating. The time is
        // set after the content because a later write would move it again.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(now.addSecs(-ageSecs), QFileDevice::FileModificationTime));
    }

    // Leaves out the all_ archives, so the result can be compared before and after a run that
    // writes one. Folders are included, which lets sub.kvx be seen.
    QStringList listing() const
    {
        QStringList out = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        out.removeIf([](const QString &n) { return n.startsWith(QLatin1String("all_")); });
        return out;
    }
    QStringList newArchives() const { return QDir(folder()).entryList({QStringLiteral("all_*")}, QDir::Files); }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("auto_%1").arg(++serial));
        MyDate::setClock([this] { return now; });
        ActivitySettings::install();
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        MyPreferences::setString(QStringLiteral("auto_backup_enable"), QString());
        MyPreferences::setString(QStringLiteral("auto_backup_last_date"), QString());
    }
    void cleanup()
    {
        MyDate::setClock({});
        Login::setLogAsMarketer(false);
        Access::setValue("admin", std::nullopt);
        acc.reset();
    }

    // The two flags are separate because "same day" writes nothing yet still clears old archives,
    // while a failed backup clears nothing.
    void run_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("writes"); // a new all_….kvx and today's date
        QTest::addColumn<bool>("removes"); // the old archives go
        QTest::newRow("first start") << "first" << true << true;
        QTest::newRow("same day") << "today" << false << true;
        QTest::newRow("switched off") << "off" << false << false;
        QTest::newRow("switched on again") << "on" << true << true;
        QTest::newRow("employee") << "employee" << false << false;
        QTest::newRow("backup fails") << "fails" << false << false;
        QTest::newRow("no file at the answered path") << "nofile" << false << false;
    }
    void run()
    {
        QFETCH(QString, situation);
        QFETCH(bool, writes);
        QFETCH(bool, removes);
        const QString today = MyDate::currentDate();
        // The ages sit on both sides of the limit: 60 seconds and an hour past it, then an hour
        // short of it. x.txt and sub.kvx must stay despite age or extension, and OLD2.KVX shows
        // that upper case counts too.
        put(QStringLiteral("old.kvx"), AutoBackup::retentionSecs + 60);
        put(QStringLiteral("OLD2.KVX"), AutoBackup::retentionSecs + 3600);
        put(QStringLiteral("recent.kvx"), AutoBackup::retentionSecs - 3600);
        put(QStringLiteral("x.txt"), AutoBackup::retentionSecs * 3);
        QVERIFY(QDir().mkpath(folder() + QStringLiteral("sub.kvx")));
        put(QStringLiteral("sub.kvx/inner.kvx"), AutoBackup::retentionSecs * 3);
        const QStringList before = listing();

        if (situation == "today")
            MyPreferences::setString(QStringLiteral("auto_backup_last_date"), today);
        if (situation == "off")
            AutoBackup::setEnable(false);
        if (situation == "on") {
            AutoBackup::setEnable(false);
            AutoBackup::setEnable(true);
        }
        if (situation == "employee") {
            Login::setLogAsMarketer(true);
            Access::setValue("admin", 0);
        }
        if (situation == "fails" || situation == "nofile")
            BackupHooks::setStartBackUp([situation](const QString &, QObject *, bool, bool, BackupHooks::Done done) {
                done(situation == "fails" ? std::nullopt
                                          : std::optional<QString>(G::autoBackupDir() + QStringLiteral("gone.kvx")));
            });

        bool finished = false;
        AutoBackup::run(QCoreApplication::instance(), [&] { finished = true; });
        QVERIFY(QTest::qWaitFor([&] { return finished; }, 60000));
        drive::settle();
        QVERIFY(!AutoBackup::isRunning());
        QVERIFY(!MyPopup::topmost()); // nothing is shown

        const QStringList archives = newArchives();
        QCOMPARE(archives.size(), writes ? 1 : 0);
        if (writes) {
            QVERIFY(archives.first().endsWith(QLatin1String(".kvx")));
            QVERIFY(ZipReader::verify(folder() + archives.first()));
            QVERIFY(backupfx::entryNames(folder() + archives.first())
                        .contains(QStringLiteral("user/%1/db/db.sqlite").arg(acc->user)));
        }
        // "same day" keeps the date it was given beforehand; the other rows that write nothing
        // must leave it blank.
        QCOMPARE(AutoBackup::lastBackupDate(), (writes || situation == "today") ? today : QString());
        QStringList expected = before;
        if (removes) {
            expected.removeAll(QStringLiteral("old.kvx"));
            expected.removeAll(QStringLiteral("OLD2.KVX"));
        }
        QCOMPARE(listing(), expected);
        // listing() sees only the top level, so the file inside the folder is checked separately.
        QVERIFY(QFileInfo::exists(folder() + QStringLiteral("sub.kvx/inner.kvx")));
    }

    void preferences()
    {
        QVERIFY(AutoBackup::isEnable());
        // A value that is neither "0" nor "1" still reads as switched on.
        MyPreferences::setString(QStringLiteral("auto_backup_enable"), QStringLiteral("no"));
        QVERIFY(AutoBackup::isEnable());
        AutoBackup::setEnable(false);
        QCOMPARE(MyPreferences::getString(QStringLiteral("auto_backup_enable")), QStringLiteral("0"));
        QVERIFY(!AutoBackup::isEnable());
        AutoBackup::setEnable(true);
        QCOMPARE(MyPreferences::getString(QStringLiteral("auto_backup_enable")), QStringLiteral("1"));
        QCOMPARE(AutoBackup::dirForShow(), G::autoBackupDir());
    }

    // Nobody signed in: nothing at all.
    void signedOut()
    {
        // In a signed-in run this file is old enough to go, so its survival shows that the
        // clean-up is skipped as well.
        put(QStringLiteral("old.kvx"), AutoBackup::retentionSecs + 60);
        Login::setLoginPassword(QString());
        bool finished = false;
        AutoBackup::run(nullptr, [&] { finished = true; });
        // Checked without waiting: the callback must come before run() returns.
        QVERIFY(finished);
        QCOMPARE(listing(), QStringList{"old.kvx"});
        QVERIFY(newArchives().isEmpty());
    }
};

QTEST_MAIN(TestAutoBackup)
#include "tst_auto_backup.moc"
