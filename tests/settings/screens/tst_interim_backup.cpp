/*
 * Runs backups through BackupHooks::startBackUp with InterimBackup installed, then checks the
 * copied files, the message shown and the state left behind. Each test starts with a new account
 * holding one person and a folder of its own, which a replaced folder chooser returns. The refusal
 * tests change global flags for login, access and synchronising, so cleanup restores them before
 * the account goes.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/BackupHooks.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "schema/DBHelper.h"
#include "settings/screens/InterimBackup.h"
#include "ui/Waiting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace testdb;

class TestInterimBackup : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Numbers both the account and its run_N folder; the folder check in refusalsAndCancelling
    // rebuilds the path from it.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QTemporaryDir target;
    QString chosen; // what the folder chooser answers
    // Counts calls of the folder chooser, which tells a refusal made before the question from a
    // failure after it.
    int asked = 0;

    // The outer optional is empty if no callback came within 10 seconds. The inner one is empty if
    // the callback came without a path, as when refused or cancelled. Callers test the outer
    // before reading the inner.
    std::optional<std::optional<QString>> backUp(const QString &user, bool isAuto = false, bool showSuccess = true)
    {
        std::optional<std::optional<QString>> got;
        BackupHooks::startBackUp(user, host->window(), isAuto, showSuccess,
                                 [&](const std::optional<QString> &path) { got = path; });
        (void)QTest::qWaitFor([&] { return got.has_value(); }, 10000);
        return got;
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("backup_%1").arg(++serial));
        DB::insert("person", {{"name", "علی"}}, true);
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        InterimBackup::install();
        asked = 0;
        chosen = target.path() + QStringLiteral("/run_%1").arg(serial);
        QDir().mkpath(chosen);
        // chosen is read when the chooser runs, so a test can still change the answer after init.
        InterimBackup::setFolderChooser([this](QWidget *) {
            ++asked;
            return chosen;
        });
    }
    void cleanup()
    {
        drive::closeDialogs();
        InterimBackup::setFolderChooser({});
        host.reset();
        drive::settle();
        Login::setLogAsMarketer(false);
        Access::setValue("admin", std::nullopt);
        // The synchronising case leaves this on, and a later backup by hand would then be refused.
        Sync::setRunning(false);
        acc.reset();
    }

    void copiesTheAccountsDatabase()
    {
        const auto got = backUp(acc->user);
        QVERIFY(got.has_value());
        QVERIFY(got->has_value());
        // The first star unwraps the wait, the second the path; both were checked above.
        const QString path = **got;
        QVERIFY2(QFileInfo(path).fileName().startsWith(acc->user + QStringLiteral("_")), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(chosen).absolutePath());
        // The database was closed for the copy and is open again.
        QVERIFY(DB::isOpen());
        QCOMPARE(count("person"), 1);
        {
            // The backup is a folder with the database under db/. The block closes this connection
            // before the remaining checks.
            SqlConnection copy(path + QStringLiteral("/db/db.sqlite"), SqlConnection::Access::ReadOnly);
            QCOMPARE(copy.queryColumn(QStringLiteral("SELECT name FROM person")), QStringList{QStringLiteral("علی")});
        }
        QCOMPARE(drive::dialogTitle(), QStringLiteral("فایل پشتیبان"));
        QVERIFY(drive::dialogText().contains(path));
        QVERIFY(!Waiting::_shared().isShown());
    }

    void everyAccount()
    {
        const QString first = acc->user;
        Login::addAccountToArray(first, QStringLiteral("فروشگاه"), QStringLiteral("p"), QStringLiteral("1"), QString(),
                                 QString(), false);
        // The first account's database is closed before the user name changes, so that
        // createFoldersAndDB works on the second account.
        DB::dispose();
        const QString second = first + QStringLiteral("_b");
        Login::setLoginUserName(second);
        // Captured by value, since the stored function outlives this test's local variables.
        DB::setUserNameSource([second] { return second; });
        DBHelper::createFoldersAndDB();
        DB::insert("person", {{"name", "رضا"}}, true);
        const auto got = backUp(QStringLiteral("all"), true, false);
        QVERIFY(got && *got);
        // A backup of all accounts puts one folder per user inside all_..., so the path has a
        // level more than for a single account.
        for (const QString &user : {first, second})
            QVERIFY2(QFile::exists(**got + u'/' + user + QStringLiteral("/db/db.sqlite")), qPrintable(user));
        QVERIFY(QFileInfo(**got).fileName().startsWith(QStringLiteral("all_")));
        QVERIFY(!MyPopup::topmost()); // no success message was asked for
        QVERIFY(DB::isOpen());
    }

    void refusalsAndCancelling_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("employee") << "employee" << QStringLiteral("این قسمت نیاز به دسترسی ادمین دارد.");
        QTest::newRow("synchronising") << "sync" << S::system_doing_sync_prosecc();
        QTest::newRow("cancelled") << "cancel" << QString();
        QTest::newRow("folder cannot be made")
            << "bad folder"
            << QStringLiteral(
                   "پشتیبان‌گیری انجام نشد. پوشه دیگری را انتخاب کنید.");
    }
    void refusalsAndCancelling()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        // The employee case needs both the marketer login and admin set to 0; the other situations
        // keep the normal login.
        if (situation == "employee") {
            Login::setLogAsMarketer(true);
            Access::setValue("admin", 0);
        } else if (situation == "sync") {
            Sync::setRunning(true);
        } else if (situation == "cancel") {
            // An empty answer from the chooser means the user cancelled, which ends without a
            // message.
            chosen.clear();
        } else {
            // A regular file stands where a parent folder is needed, so creating the folder inside
            // it must fail.
            QFile blocker(chosen + QStringLiteral("/file"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            chosen = blocker.fileName() + QStringLiteral("/inside");
        }
        const auto got = backUp(acc->user);
        QVERIFY(got.has_value());
        QVERIFY(!got->has_value());
        QCOMPARE(drive::dialogText(), message);
        // Employee and synchronising are refused before the chooser opens; the other two get as
        // far as one question.
        QCOMPARE(asked, situation == "employee" || situation == "sync" ? 0 : 1);
        // The flag must be left as it was found: still on in the synchronising case, off in the
        // others.
        QCOMPARE(Sync::isRunning(), situation == "sync");
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(DB::isOpen() || situation == "employee" || situation == "sync" || situation == "cancel");
        QCOMPARE(count("person"), 1);
        // Nothing is left behind in the chosen folder.
        QCOMPARE(QDir(target.path() + QStringLiteral("/run_%1").arg(serial))
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                     .size(),
                 0);
    }

    // An automatic backup by an employee is not refused.
    void automaticByAnEmployee()
    {
        // The same rights as in the refused employee case; only the automatic flag passed below
        // differs. The folder is still asked for once.
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        const auto got = backUp(acc->user, true, false);
        QVERIFY(got && *got);
        QCOMPARE(asked, 1);
    }
};

QTEST_MAIN(TestInterimBackup)
#include "tst_interim_backup.moc"
