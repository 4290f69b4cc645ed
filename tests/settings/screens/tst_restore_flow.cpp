/*
 * Runs whole restores through ActivitySettings::startRestore() on archives made by BackupRun, and
 * checks the account folders, the open connection, the waiting overlay, the sync flag and the
 * closing dialog. A test makes an archive with backUp(), usually changes the live data afterwards,
 * puts the archive's path in chosen and starts the restore. The file chooser installed by init()
 * hands that path over, so chosen must be set before the start. The state read afterwards tells
 * whether the archive took effect or the old data stayed.
 */
#include "../BackupFixture.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/LOAD_DB.h"
#include "settings/BackupRun.h"
#include "settings/RestoreRun.h"
#include "settings/screens/ActivitySettings.h"
#include "ui/Waiting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace testdb;

// The number of persons is the main witness. init() adds one, and most tests add a second after
// archiving, so a count of 1 means the archive's data is in place and 2 means the live data
// survived.
class TestRestoreFlow : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // Lives as long as the test object, so archives of several tests share this folder and a name
    // such as mine.kvx is written more than once.
    QTemporaryDir target;
    // Empty stands for a cancelled dialog, which is also what init() resets it to.
    QString chosen; // what the open dialog answers
    QString group, extension;
    int asked = 0;

    // An archive of the account folders of `userOrAll` as they are now.
    QString backUp(const QString &userOrAll, const QString &name)
    {
        BackupRun::Plan plan;
        plan.accountsRoot = G::dir() + QStringLiteral("user/");
        plan.userOrAll = userOrAll;
        plan.target = target.path() + QLatin1Char('/') + name;
        plan.stagingParent = G::dir();
        const BackupRun::Result r = BackupRun::run(plan);
        // An empty path reports a failed backup, so callers check it before they use the archive.
        return r.ok ? plan.target : QString();
    }

    // Runs the restore to its end; nothing when it never began (refused or cancelled).
    std::optional<bool> restore()
    {
        // Stays empty until the callback runs, which keeps "never answered" apart from an answer
        // of false.
        std::optional<bool> got;
        ActivitySettings::startRestore(host->window(), [&](bool ok) { got = ok; });
        // A restore that begins has its overlay up by the time startRestore() returns. A hidden
        // overlay at this point therefore means no callback is coming, and waiting for one would
        // cost the full minute.
        if (!Waiting::_shared().isShown())
            return std::nullopt;
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 60000))
            return std::nullopt;
        drive::settle();
        return got;
    }

    // Lists the titles of all open dialogs and not just the topmost, so comparing with a
    // one-element list also proves that no second dialog was left open.
    QStringList dialogTitles() const
    {
        QStringList out;
        for (MyPopupDialog *d : MyPopup::openDialogs())
            if (auto *t = d->findChild<QLabel *>(QStringLiteral("popupTitle")))
                out << drive::labelText(t);
        return out;
    }

    // A mark on the program's connection that lives only as long as that connection.
    void markConnection() { DB::db().exec(QStringLiteral("CREATE TEMP TABLE restore_mark (x)")); }
    // A temporary table belongs to one SQLite connection. If the database was closed and opened
    // again, temp.sqlite_master is empty, the count is 0 and this returns false. isOpen() is asked
    // first so that a closed database is not queried.
    bool connectionKept()
    {
        return DB::isOpen()
               && DB::db().queryColumn(
                              QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master WHERE name = 'restore_mark'"))
                          .value(0)
                      == QLatin1String("1");
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("rflow_%1").arg(++serial));
        DB::insert("person", {{"name", "علی"}}, true);
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ActivitySettings::install();
        // Shortens the wait to keep the tests quick; cleanup() puts back 2000.
        ActivitySettings::setRestoreSettleDelay(10);
        asked = 0;
        chosen.clear();
        ActivitySettings::setRestoreFileChooser([this](QWidget *, const QString &g, const QString &e) {
            ++asked;
            group = g;
            extension = e;
            return chosen;
        });
    }
    void cleanup()
    {
        drive::closeDialogs();
        ActivitySettings::setRestoreFileChooser({});
        ActivitySettings::setRestoreSettleDelay(2000);
        host.reset();
        drive::settle();
        Login::setLogAsMarketer(false);
        // Undoes what single rows of refusals() set. A sync flag left on would make the next
        // restore be refused before it reaches the chooser.
        Access::setValue("admin", std::nullopt);
        Sync::setRunning(false);
        acc.reset();
    }

    // The signed-in account's folder comes back as archived; its connection is reopened on it
    // and brought up to the schema.
    void restoreOfTheSignedInAccount()
    {
        const QString archive = backUp(acc->user, QStringLiteral("mine.kvx"));
        QVERIFY(!archive.isEmpty());
        DB::insert("person", {{"name", "بعدی"}}, true);
        QCOMPARE(count("person"), 2);
        // This file is newer than the archive. It has to be gone afterwards, which shows that the
        // folder is replaced as a whole and not merged with the archived one.
        QVERIFY(backupfx::writeFile(G::userDir(acc->user) + QStringLiteral("/image/later.jpg"), "later"));
        LOAD_DB::markDamaged(QStringLiteral("rflow_other"), QStringLiteral("found"));
        chosen = archive;

        // Started by hand and not through restore(), because the overlay and the sync flag have to
        // be read while the work is still going on. syncAtEnd begins as true, so only the callback
        // can make it false.
        std::optional<bool> got;
        bool overlayUp = false, syncHeld = false, syncAtEnd = true;
        ActivitySettings::startRestore(host->window(), [&](bool ok) {
            got = ok;
            syncAtEnd = Sync::isRunning(); // the guard is let go before the answer
        });
        overlayUp = Waiting::_shared().isShown();
        syncHeld = Sync::isRunning();
        QVERIFY(overlayUp);
        QVERIFY(syncHeld);
        QCOMPARE(group, QStringLiteral("KVX Files"));
        QCOMPARE(extension, QStringLiteral("kvx"));
        QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 60000));
        drive::settle();
        QVERIFY(*got);
        QVERIFY(!syncAtEnd);
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(!Sync::isRunning());
        QVERIFY(DB::isOpen());
        QCOMPARE(DB::openedForUserName(), acc->user);
        QCOMPARE(count("person"), 1);
        QVERIFY(!QFileInfo::exists(G::userDir(acc->user) + QStringLiteral("/image/later.jpg")));
        QCOMPARE(Login::getLoginUserName(), acc->user);
        QCOMPARE(dialogTitles(), QStringList{QStringLiteral("بازیابی اطلاعات")});
        QCOMPARE(drive::dialogText(), QStringLiteral("اطلاعات با موفقیت بازنشانی شد."));
        // A finished restore leaves neither its journal nor its two working folders behind.
        QVERIFY(!QFileInfo::exists(RestoreRun::journalPath(G::dir())));
        QVERIFY(!QFileInfo::exists(G::dir() + QStringLiteral("restore/staging")));
        QVERIFY(!QFileInfo::exists(G::dir() + QStringLiteral("restore/old")));
        // A damaged account that the archive does not hold keeps its note.
        QVERIFY(!LOAD_DB::damageNote(QStringLiteral("rflow_other")).isEmpty());
        // cleanup() does not touch damage notes, so the test removes its own.
        LOAD_DB::clearDamage(QStringLiteral("rflow_other"));
    }

    // An archive without the signed-in account: its connection is never closed, its data unchanged;
    // an account the machine lacks is made without signing it in, and its damage note is lifted.
    void archiveOfAnotherAccount()
    {
        const QString other = QStringLiteral("rflow_new_%1").arg(serial);
        backupfx::makeDatabase(G::dir() + QStringLiteral("user/") + other + QStringLiteral("/db/db.sqlite"), 12);
        const QString archive = backUp(other, QStringLiteral("other.kvx"));
        QVERIFY(!archive.isEmpty());
        // The folder is deleted once it is archived, so the 12 units counted at the end can only
        // have come out of the archive.
        QDir(G::dir() + QStringLiteral("user/") + other).removeRecursively();
        LOAD_DB::markDamaged(other, QStringLiteral("found"));
        markConnection();
        chosen = archive;
        const auto got = restore();
        QVERIFY(got && *got);
        QVERIFY(connectionKept());
        QCOMPARE(count("person"), 1);
        QCOMPARE(Login::getLoginUserName(), acc->user);
        QCOMPARE(
            backupfx::checkUnits(G::dir() + QStringLiteral("user/") + other + QStringLiteral("/db/db.sqlite")).units,
            12);
        QVERIFY(LOAD_DB::damageNote(other).isEmpty());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("بازیابی اطلاعات"));
    }

    // A damaged archive of the signed-in account: its folder and connection stay as they were;
    // the warning names the account in red and there is no closing message.
    void damagedArchiveChangesNothing()
    {
        const QString archive = backUp(acc->user, QStringLiteral("mine.kvx"));
        QVERIFY(!archive.isEmpty());
        // One byte flipped in the middle of the stored database.
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 at = f.size() / 2;
        f.seek(at);
        char c = 0;
        f.getChar(&c);
        // getChar() moved the position one byte on, so without this second seek the next byte
        // would be overwritten. XOR with a non-zero value is sure to change the byte: 0x41 becomes
        // 0x61.
        f.seek(at);
        f.putChar(char(c ^ 0x20));
        f.close();
        DB::insert("person", {{"name", "بعدی"}}, true);
        markConnection();
        chosen = archive;
        const auto got = restore();
        QVERIFY(got.has_value());
        QVERIFY(!*got);
        QVERIFY(connectionKept());
        QCOMPARE(count("person"), 2);
        QCOMPARE(dialogTitles(), QStringList{QStringLiteral("هشدار")});
        QCOMPARE(
            drive::dialogText(),
            QStringLiteral(
                "جایگذاری اطلاعات برای حساب کاربری %1 با خطا مواجه شد.\n"
                "نرم‌افزار را ببندید و مجدد باز کنید. سپس فایل پشتیبان را وارد کنید.")
                .arg(Test::red(acc->user)));
        QVERIFY(drive::answer(S::ok()));
        QVERIFY(!QFileInfo::exists(G::dir() + QStringLiteral("restore/staging")));
    }

    // A sound database that the schema cannot be brought up on: the swap is rolled back and the
    // old database reopened.
    void failedReopenPutsTheOldBack()
    {
        const QString elsewhere = target.path() + QStringLiteral("/elsewhere_%1/").arg(serial);
        {
            QDir().mkpath(elsewhere + QStringLiteral("user/") + acc->user + QStringLiteral("/db"));
            SqlConnection db(elsewhere + QStringLiteral("user/") + acc->user + QStringLiteral("/db/db.sqlite"));
            // SQLite keeps tables and views in one namespace, so this view occupies the name the
            // person table needs. The file itself is a valid database, and the trouble only shows
            // when the program reopens it.
            db.exec(QStringLiteral("CREATE VIEW person AS SELECT 1 AS name"));
        }
        BackupRun::Plan plan;
        plan.accountsRoot = elsewhere + QStringLiteral("user/");
        plan.userOrAll = acc->user;
        plan.target = target.path() + QStringLiteral("/odd_%1.kvx").arg(serial);
        plan.stagingParent = elsewhere;
        QVERIFY(BackupRun::run(plan).ok);
        chosen = plan.target;
        DB::insert("person", {{"name", "بعدی"}}, true);
        const auto got = restore();
        QVERIFY(got.has_value());
        QVERIFY(!*got);
        QVERIFY(DB::isOpen());
        // The archived view would give a single row, so 2 can only come from the old database.
        QCOMPARE(count("person"), 2);
        QCOMPARE(dialogTitles(), QStringList{QStringLiteral("هشدار")});
        QVERIFY(!QFileInfo::exists(G::dir() + QStringLiteral("restore/old")));
        QVERIFY(!QFileInfo::exists(G::dir() + QStringLiteral("restore/staging")));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("file");
        // How often the file chooser must have been called: 0 where the refusal comes before the
        // user is asked for a file, 1 where it comes after or not at all.
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("title"); // empty: no dialog
        QTest::addColumn<QString>("text");
        QTest::newRow("x.KVX") << ""
                               << "x.KVX" << 1 << "بازیابی اطلاعات"
                               << "اطلاعات با موفقیت بازنشانی شد.";
        QTest::newRow("x.bin") << ""
                               << "x.bin" << 1 << "بازیابی اطلاعات"
                               << "اطلاعات با موفقیت بازنشانی شد.";
        QTest::newRow("x.zip")
            << ""
            << "x.zip" << 1 << "خطا"
            << "پسوند فایل مطابقت ندارد.\nپسوند فایل پشتیبان kvx می‌باشد.";
        QTest::newRow("not admin") << "employee"
                                   << "x.kvx" << 0 << "دسترسی محدود"
                                   << "این قسمت نیاز به دسترسی ادمین دارد.";
        QTest::newRow("synchronising") << "sync"
                                       << "x.kvx" << 0 << S::attention() << S::system_doing_sync_prosecc();
        QTest::newRow("cancelled") << "cancel"
                                   << "x.kvx" << 1 << ""
                                   << "";
        // The text is left empty here, which makes the test skip the comparison of the message and
        // check the title alone.
        QTest::newRow("not an archive") << "junk"
                                        << "x.kvx" << 1 << "خطا"
                                        << "";
    }
    void refusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The archive is real in each row, so the outcome hangs on its extension or on the
        // situation set up below. Only the junk row then overwrites it, keeping a good extension
        // on bad content.
        const QString archive = backUp(acc->user, file);
        QVERIFY(!archive.isEmpty());
        chosen = archive;
        if (situation == "employee") {
            Login::setLogAsMarketer(true);
            Access::setValue("admin", 0);
        } else if (situation == "sync") {
            Sync::setRunning(true);
        } else if (situation == "cancel") {
            chosen.clear();
        } else if (situation == "junk") {
            QVERIFY(backupfx::writeFile(archive, QByteArray(3000, 'j')));
        }
        DB::insert("person", {{"name", "بعدی"}}, true);
        markConnection();
        const bool accepted = title == QStringLiteral("بازیابی اطلاعات");
        std::optional<bool> got;
        ActivitySettings::startRestore(host->window(), [&](bool ok) { got = ok; });
        // The other rows never reach the callback, and waiting for it would only run into the
        // timeout.
        if (accepted || situation == "junk")
            QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 60000));
        drive::settle();
        // QTEST compares the member with the data column of the same name. Fetching the column
        // with QFETCH would declare a local that hides the member.
        QTEST(asked, "asked");
        QCOMPARE(got.has_value(), accepted || situation == "junk");
        QCOMPARE(drive::dialogTitle(), title);
        if (!text.isEmpty())
            QCOMPARE(drive::dialogText(), text);
        QVERIFY(!Waiting::_shared().isShown());
        // A refused restore must leave a synchronisation that is already running marked as
        // running.
        QCOMPARE(Sync::isRunning(), situation == "sync");
        QCOMPARE(count("person"), accepted ? 1 : 2);
        QCOMPARE(connectionKept(), !accepted);
    }
};

QTEST_MAIN(TestRestoreFlow)
#include "tst_restore_flow.moc"
