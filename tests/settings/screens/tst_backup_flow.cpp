/*
 * Takes a backup from the request through the save dialog to the finished archive, with a real
 * account and window and a chooser that answers from a member instead of a dialog. backUp() starts
 * a run through BackupHooks and waits for its callback; the tests then look at the archive, the
 * dialog shown, the synchronisation flag and the account's local backup mark. The overlay and the
 * flag are process-wide, so cleanup() clears the flag and the tests check that a run leaves both
 * as they should be.
 */
#include "../BackupFixture.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/BackupHooks.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "settings/screens/ActivitySettings.h"
#include "ui/ShareSheet.h"
#include "ui/Waiting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace testdb;

class TestBackupFlow : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QTemporaryDir target;
    // Made by init() as run_1, run_2 and so on below the shared temporary folder, so a listing
    // shows just what one function or row wrote.
    QString folder; // this test function's destination
    // Read when the chooser is called, so a test can still change it after init(). An empty value
    // stands for a cancelled dialog.
    QString chosen; // what the save dialog answers
    QString suggested;
    // Tells how far a run came: 0 means it was refused before a destination was requested.
    int asked = 0;

    // The outer optional is empty when no answer came within 60 seconds. The inner one is empty
    // when the run answered without an archive, and otherwise holds its path.
    std::optional<std::optional<QString>> backUp(const QString &user, bool isAuto = false, bool showSuccess = true)
    {
        std::optional<std::optional<QString>> got;
        BackupHooks::startBackUp(user, host->window(), isAuto, showSuccess,
                                 [&](const std::optional<QString> &path) { got = path; });
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 60000))
            return std::nullopt;
        drive::settle();
        return got;
    }
    bool marked() const { return ActivitySettings::hasLocalBackup(acc->user); }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("flow_%1").arg(++serial));
        // The single row that manualBackupOfTheAccount() counts again after the run.
        DB::insert("person", {{"name", "علی"}}, true);
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ActivitySettings::install();
        asked = 0;
        folder = target.path() + QStringLiteral("/run_%1/").arg(serial);
        QDir().mkpath(folder);
        chosen = folder + QStringLiteral("backup");
        ActivitySettings::setSavePathChooser([this](QWidget *, const QString &suggestion) {
            ++asked;
            suggested = suggestion;
            return chosen;
        });
    }
    void cleanup()
    {
        // Dialogs are closed while their host window still exists, and the window goes before the
        // account it was opened for.
        drive::closeDialogs();
        ActivitySettings::setSavePathChooser({});
        // The recorder set in manualBackupOfTheAccount() refers to a local variable of that
        // function, so it must not outlive it.
        ShareSheet::setRecorder({});
        host.reset();
        drive::settle();
        Login::setLogAsMarketer(false);
        Access::setValue("admin", std::nullopt);
        // The "sync" row switches this on and the refused run leaves it on; without the reset the
        // next run would be refused too.
        Sync::setRunning(false);
        acc.reset();
    }

    void manualBackupOfTheAccount()
    {
        // Kept to compare addresses afterwards: a connection closed and replaced during the run
        // could show up as a different object.
        SqlConnection *live = &DB::db();
        std::optional<std::optional<QString>> got;
        // Started directly and not through backUp(), which returns only after the end, because the
        // state during the run is checked first.
        BackupHooks::startBackUp(acc->user, host->window(), false, true,
                                 [&](const std::optional<QString> &path) { got = path; });
        // The overlay is up and no synchronisation starts while the run works.
        QVERIFY(Waiting::_shared().isShown());
        QVERIFY(Sync::isRunning());
        QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 60000));
        drive::settle();
        QVERIFY(got->has_value());
        const QString path = **got;
        QCOMPARE(path, chosen + QStringLiteral(".kvx"));
        QVERIFY(QFileInfo(suggested).fileName().startsWith(acc->user + QStringLiteral("_")));
        QVERIFY(!Sync::isRunning());
        QVERIFY(!Waiting::_shared().isShown());
        // The program's connection stayed open the whole time.
        QVERIFY(DB::isOpen());
        QCOMPARE(&DB::db(), live);
        QCOMPARE(count("person"), 1);
        QVERIFY(marked());

        const QStringList names = backupfx::entryNames(path);
        QVERIFY(names.contains(QStringLiteral("user/%1/db/db.sqlite").arg(acc->user)));
        // One account's archive must hold nothing from outside its own folder.
        QVERIFY(std::all_of(names.begin(), names.end(),
                            [&](const QString &n) { return n.startsWith(QStringLiteral("user/%1/").arg(acc->user)); }));

        QCOMPARE(drive::dialogTitle(), QStringLiteral("فایل پشتیبان"));
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد.\nمحل ذخیره: \n") + Test::bold(path));
        // Set before the button is pressed, so the shared file and text are caught here and can be
        // compared with the archive's path.
        std::optional<ShareSheet::Shared> shared;
        ShareSheet::setRecorder([&](const ShareSheet::Shared &s) { shared = s; });
        QVERIFY(drive::answer(QStringLiteral("اشتراک‌گذاری")));
        QVERIFY(shared.has_value());
        QCOMPARE(shared->file, path);
        QCOMPARE(shared->text, QStringLiteral(" "));
    }

    // The "asked" column separates refusals from later failures: employee and synchronising rows
    // stop before the save dialog, cancelled and unwritable ones after it. The same refusal shows
    // a dialog in a manual run and none in an automatic one.
    void refusalsAndFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("title"); // empty: no dialog
        QTest::addColumn<int>("asked");
        QTest::newRow("employee") << "employee" << false << QStringLiteral("دسترسی محدود") << 0;
        QTest::newRow("employee, automatic") << "employee" << true << QString() << 0;
        QTest::newRow("synchronising") << "sync" << false << S::attention() << 0;
        QTest::newRow("cancelled") << "cancel" << false << QString() << 1;
        QTest::newRow("destination cannot be written") << "unwritable" << false << S::error() << 1;
    }
    void refusalsAndFailures()
    {
        QFETCH(QString, situation);
        QFETCH(bool, automatic);
        QFETCH(QString, title);
        if (situation == "employee") {
            Login::setLogAsMarketer(true);
            Access::setValue("admin", 0);
        } else if (situation == "sync") {
            Sync::setRunning(true);
        } else if (situation == "cancel") {
            chosen.clear();
        } else {
            // A plain file takes the place of a folder, so file/inside cannot be created whatever
            // rights the user running the test has.
            QVERIFY(backupfx::writeFile(folder + QStringLiteral("file"), "a file"));
            chosen = folder + QStringLiteral("file/inside");
        }
        const QStringList autoBefore = QDir(G::autoBackupDir()).entryList(QDir::Files);
        const auto got = backUp(acc->user, automatic, !automatic);
        // The callback must come even when nothing is written: first that an answer arrived, then
        // that it carries no path.
        QVERIFY(got.has_value());
        QVERIFY(!got->has_value());
        QCOMPARE(drive::dialogTitle(), title);
        if (situation == "employee" && !automatic)
            QCOMPARE(drive::dialogText(), QStringLiteral("این قسمت نیاز به دسترسی ادمین دارد."));
        if (situation == "sync")
            QCOMPARE(drive::dialogText(), S::system_doing_sync_prosecc());
        // Compares the member counter with the data column of the same name.
        QTEST(asked, "asked");
        // A run may clear only a flag it set itself: a synchronisation already going on must still
        // be marked as running after the refusal.
        QCOMPARE(Sync::isRunning(), situation == "sync");
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(!marked());
        QVERIFY(DB::isOpen());
        // No partial archive may stay behind; in the unwritable row the planted file is all there
        // is.
        QCOMPARE(QDir(folder).entryList(QDir::Files), situation == "unwritable" ? QStringList{"file"} : QStringList{});
        QCOMPARE(QDir(G::autoBackupDir()).entryList(QDir::Files), autoBefore);
    }

    // The extension is added to whatever the dialog answers, unless it is there already.
    void extension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "x"
                               << "x.kvx";
        QTest::newRow("with the extension") << "x.kvx"
                                            << "x.kvx";
        // The extension is appended, not swapped: x.zip becomes x.zip.kvx.
        QTest::newRow("another extension") << "x.zip"
                                           << "x.zip.kvx";
    }
    void extension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        chosen = folder + typed;
        const auto got = backUp(acc->user, false, false);
        QVERIFY(got && *got);
        QCOMPARE(**got, folder + written);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        QVERIFY(!MyPopup::topmost()); // no success message was asked for
    }

    // "all": every account folder on disk, also one not signed in here; the mark is the signed-in
    // user's.
    void everyAccount()
    {
        // This folder has a picture and no database, so it shows that "all" goes by the folders on
        // disk.
        QVERIFY(backupfx::writeFile(G::dir() + QStringLiteral("user/not_signed_in/profile.jpg"), "p"));
        const auto got = backUp(QStringLiteral("all"), false, false);
        QVERIFY(got && *got);
        const QStringList names = backupfx::entryNames(**got);
        QVERIFY(names.contains(QStringLiteral("user/not_signed_in/profile.jpg")));
        QVERIFY(names.contains(QStringLiteral("user/%1/db/db.sqlite").arg(acc->user)));
        QVERIFY(marked());
        QVERIFY(!ActivitySettings::hasLocalBackup(QStringLiteral("not_signed_in")));
    }

    // The automatic run: into the automatic folder, silently, and never marked.
    void automatic()
    {
        const auto got = backUp(QStringLiteral("all"), true, false);
        QVERIFY(got && *got);
        // Both sides go through absolutePath(), which drops a trailing slash, so the comparison
        // does not depend on how the folder is spelled.
        QCOMPARE(QFileInfo(**got).absolutePath() + u'/', QDir(G::autoBackupDir()).absolutePath() + u'/');
        QVERIFY(QFileInfo(**got).fileName().startsWith(QStringLiteral("all_")));
        QVERIFY(QFileInfo(**got).fileName().endsWith(QStringLiteral(".kvx")));
        // The destination is fixed for an automatic run, so the chooser must not be called.
        QCOMPARE(asked, 0);
        QVERIFY(!MyPopup::topmost());
        QVERIFY(!marked());
        QVERIFY(ZipReader::verify(**got));
    }
};

QTEST_MAIN(TestBackupFlow)
#include "tst_backup_flow.moc"
