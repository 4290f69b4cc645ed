// The repair screen on a sound and on a damaged database, and the database statistics screen,
// driven through their widgets.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/BackupHooks.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "lists/DashboardMenu.h"
#include "schema/DbRepair.h"
#include "schema/screens/ActivityDbTablesInfo.h"
#include "schema/screens/ActivityErrorHandelling.h"
#include "schema/screens/SchemaScreens.h"
#include "settings/ZipReader.h"
#include "settings/screens/ActivitySettings.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QtTest>

using namespace testdb;

namespace {

// Enough persons to fill many pages, then the file closed and some of the table's leaf pages
// overwritten, as a bad disk leaves them.
void damage(const TestAccount &account)
{
    // The recursive query counts i from 1 to 2000, so the ids run from 100001 to 102000. The
    // printf call gives a text of 200 times 'x', which makes each row over 200 bytes: some 400 KB
    // in all, or about a hundred pages of 4096 bytes, far more than the 20 asked for below.
    DB::db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                 "INSERT INTO person (person_id, name, info) SELECT 100000 + i, 'شخص ' || i, "
                                 "printf('%.*c', 200, 'x') FROM n"));
    QList<qint64> pages;
    {
        // dbstat is SQLite's own table of b-tree pages. The name 'person' picks the table's own
        // tree and not its indexes, and 'leaf' leaves out the inner pages, so it is the rows
        // themselves that get overwritten. The inner block ends the statement's life before the
        // database is closed.
        SqlStatement st = DB::db().prepareOnce(
            QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'person' AND pagetype = 'leaf' ORDER BY pageno"));
        while (st.step())
            pages << st.int64(0);
    }
    // Closed before the file is touched, so that the bytes go into a file no connection of this
    // program holds pages of. The screens opened later have to read the damage from disk.
    DB::dispose();
    // Guards the indexes 5 to 11 used below. A failing QVERIFY leaves this helper, not the test
    // that called it; the test is still counted as failed.
    QVERIFY(pages.size() > 20);
    QFile f(account.dbPath());
    QVERIFY(f.open(QIODevice::ReadWrite));
    for (int i = 5; i < 12; ++i) {
        // Page numbers start at 1, so page 10 begins at 9 * 4096 = 36864 and writing starts at
        // 36872. The 8 bytes skipped are the header of a leaf page, which still looks like one;
        // the cell pointers after it become 0x5a5a = 23130, beyond the end of a 4096 byte page.
        // The 4000 bytes end at offset 4008, inside the same page.
        f.seek((pages[i] - 1) * 4096 + 8);
        f.write(QByteArray(4000, '\x5a'));
    }
}

// Searches the whole widget tree below the page and keeps the order in which Qt finds the buttons.
// The expected lists are compared in that order too, so moving a button on the screen changes the
// result.
QStringList buttonNames(QWidget *page)
{
    QStringList out;
    for (MyBtn *b : page->findChildren<MyBtn *>())
        out << b->objectName();
    return out;
}

// Null when no button has that name. The tests use the result directly, so a name must be one the
// screen shows in that state.
MyBtn *buttonOf(QWidget *page, const QString &name) { return page->findChild<MyBtn *>(name); }

} // namespace

// The repair tests hold their screen in a QPointer, which turns null once the screen is destroyed;
// that is how they see it close itself. The check goes on after openActivity returns, so they wait
// for isChecking() to end before they look at buttons or dialogs.
class TestRepairScreens : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // Qt Test runs this after each test and each data row, failed ones included. Dialogs, screen
    // hooks and the accounts array belong to the process, and would otherwise reach into the next
    // test.
    void cleanup()
    {
        drive::closeDialogs();
        ScreenHooks::reset();
        Login::setAccountsArray({});
    }

    // The account is marked as damaged although its file is sound. The screen's own check has to
    // find that out, take the mark and its note away, and close without a button being pressed.
    void soundDatabaseClosesAtOnce()
    {
        TestAccount account(QStringLiteral("sound"));
        // As the check behind the program would leave it, had it been wrong.
        LOAD_DB::markDamaged(account.user, QStringLiteral("row 7 missing from index person_id"));
        ScreenHost host(QSize(800, 600));
        QPointer<ActivityErrorHandelling> screen = new ActivityErrorHandelling;
        Common::openActivity(screen);
        // The check must still be running when openActivity returns, and the screen must be on top
        // meanwhile; the wait below then runs the event loop until the screen is gone.
        QVERIFY(screen->isChecking());
        QCOMPARE(host.top(), screen.data());
        QTRY_VERIFY(!screen);
        // Sound: the account may be opened and written again.
        QVERIFY(!LOAD_DB::isClosedAsDamaged(account.user));
        QVERIFY(LOAD_DB::damageNote(account.user).isEmpty());
    }

    // The rows differ in the number of accounts alone: backupAll is expected from two accounts on,
    // between backupAccount and deleteDb.
    void damagedDatabaseOffersTheRepair_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("one account") << 1 << QStringList{"checkAgain", "backupAccount", "deleteDb"};
        QTest::newRow("two accounts") << 2 << QStringList{"checkAgain", "backupAccount", "backupAll", "deleteDb"};
    }
    void damagedDatabaseOffersTheRepair()
    {
        QFETCH(int, accounts);
        TestAccount account(QStringLiteral("damaged"));
        Login::addAccountToArray(account.user, {}, {}, {}, {}, {}, false);
        if (accounts > 1)
            Login::addAccountToArray(QStringLiteral("other"), {}, {}, {}, {}, {}, false);
        damage(account);
        QStringList backups;
        // Takes the place of the real backup and just notes what was asked for. The " auto" ending
        // makes a backup started as an automatic one differ from the names expected at the end.
        BackupHooks::setStartBackUp([&backups](const QString &user, QObject *, bool isAuto, bool, BackupHooks::Done) {
            backups << user + (isAuto ? QStringLiteral(" auto") : QString());
        });
        ScreenHost host(QSize(800, 600));
        QPointer<ActivityErrorHandelling> screen = new ActivityErrorHandelling;
        Common::openActivity(screen);
        // The whole check runs behind the screen, its progress shown.
        QVERIFY(screen->findChild<MyText *>(QStringLiteral("checkProgress")));
        QTRY_VERIFY(!screen->isChecking());
        drive::settle();
        QVERIFY(screen);
        QVERIFY(!screen->isDbOk());
        QVERIFY(!screen->findChild<MyText *>(QStringLiteral("checkProgress")));
        // After a failed check the damaged database must not stay open behind the screen.
        QVERIFY(!DB::isOpen());
        // What the check found is said in a line of its own.
        auto *found = screen->findChild<MyText *>(QStringLiteral("found"));
        QVERIFY(found);
        QVERIFY(found->sourceText().startsWith(QStringLiteral("آنچه بررسی پیدا کرد: ")));
        // The opening words take 21 characters, so more than 25 means that at least 5 characters
        // of the check's own finding follow them.
        QVERIFY(found->sourceText().size() > 25);
        QTEST(buttonNames(screen), "buttons");
        QCOMPARE(buttonOf(screen, "backupAccount")->text(), QStringLiteral("دریافت فایل پشتیبان از حساب damaged"));

        // A check asked for by hand answers in a dialog. The file is still damaged, so the screen
        // stays and the database is closed again.
        buttonOf(screen, "checkAgain")->click();
        QTRY_VERIFY(!screen->isChecking());
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("نتیجه بررسی"));
        QCOMPARE(drive::dialogText(), QStringLiteral("متاسفانه دیتابیس قابل خواندن نیست."));
        QVERIFY(!DB::isOpen());
        drive::closeDialogs();

        buttonOf(screen, "backupAccount")->click();
        if (accounts > 1)
            buttonOf(screen, "backupAll")->click();
        drive::settle();
        // The first button passes the account's own name and the second the word "all", in the
        // order of the clicks. Neither may carry " auto", and the screen stays open after both.
        QCOMPARE(backups, (accounts > 1 ? QStringList{"damaged", "all"} : QStringList{"damaged"}));
        QVERIFY(screen);
    }

    // The real backup from the repair screen: the damaged file is archived as it lies, never
    // opened, for the account and for all of them.
    void backupOfTheDamagedAccount()
    {
        TestAccount account(QStringLiteral("kept"));
        Login::addAccountToArray(account.user, {}, {}, {}, {}, {}, false);
        Login::addAccountToArray(QStringLiteral("other"), {}, {}, {}, {}, {}, false);
        damage(account);
        ScreenHost host(QSize(800, 600));
        QPointer<ActivityErrorHandelling> screen = new ActivityErrorHandelling;
        Common::openActivity(screen);
        QTRY_VERIFY(!screen->isChecking());
        drive::settle();
        QVERIFY(!DB::isOpen());
        QFile db(account.dbPath());
        QVERIFY(db.open(QIODevice::ReadOnly));
        // Read after the check and before the first backup, so the comparison below is with the
        // file exactly as the backups meet it.
        const QByteArray asFound = db.readAll();
        db.close();

        // Only this account's folder: those the other tests damaged are not marked any more.
        QDir accounts(G::dir() + QStringLiteral("user"));
        for (const QString &name : accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (name != account.user)
                QDir(accounts.filePath(name)).removeRecursively();
        ActivitySettings::install();
        QTemporaryDir out;
        // Each button gets a file name of its own, so the second archive cannot be mistaken for
        // the first.
        for (const QString &button : {QStringLiteral("backupAccount"), QStringLiteral("backupAll")}) {
            const QString chosen = out.filePath(button);
            // Answers in place of a file dialog, which would wait for a user. The path is captured
            // by value because chosen lives for one round of the loop, while the chooser stays set
            // after it.
            ActivitySettings::setSavePathChooser([chosen](QWidget *, const QString &) { return chosen; });
            buttonOf(screen, button)->click();
            // The dialog with this title is the sign that the backup has ended. It gets 30 seconds
            // instead of QTRY's usual 5.
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("فایل پشتیبان"), 30000);
            QByteArray archived;
            // The suffix is added to the chosen path, giving backupAccount.kvx for the first
            // button. The entry's bytes are gathered piece by piece and then compared whole with
            // the file on disk.
            QVERIFY(ZipReader::extract(chosen + QStringLiteral(".kvx"), QStringLiteral("user/kept/db/db.sqlite"),
                                       [&](const char *d, qint64 n) {
                                           archived.append(d, n);
                                           return true;
                                       }));
            QCOMPARE(archived, asFound);
            // The next round waits for the same title, and a dialog left open here would end that
            // wait before its backup was made.
            drive::closeDialogs();
            QVERIFY(screen);
            QVERIFY(!DB::isOpen());
        }
        ActivitySettings::setSavePathChooser({});
        QVERIFY(ActivitySettings::hasLocalBackup(account.user));
    }

    // Goes through the question twice: cancelled first, which leaves the screen usable for another
    // try, then confirmed.
    void deletionFromTheScreen()
    {
        TestAccount account(QStringLiteral("delete"));
        damage(account);
        LOAD_DB::markDamaged(account.user, QStringLiteral("found by the check behind the program"));
        ScreenHost host(QSize(800, 600));
        QPointer<ActivityErrorHandelling> screen = new ActivityErrorHandelling;
        Common::openActivity(screen);
        QTRY_VERIFY(!screen->isChecking());
        drive::settle();
        buttonOf(screen, "deleteDb")->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("حذف دیتابیس"));
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای حذف دیتابیس مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("لغو")));
        QVERIFY(!DB::isOpen());

        buttonOf(screen, "deleteDb")->click();
        drive::settle();
        QVERIFY(drive::answer(S::yes()));
        // The question and the report share this title; the text is what tells them apart. Nothing
        // waits in between, so the deletion must be finished when answer() returns.
        QCOMPARE(drive::dialogTitle(), QStringLiteral("حذف دیتابیس"));
        QCOMPARE(drive::dialogText(), QStringLiteral("دیتابیس با موفقیت حذف شد."));
        QVERIFY(screen);
        QVERIFY(drive::answer(S::ok()));
        QVERIFY(!screen);
        QVERIFY(LOAD_DB::isDbOk(false));
        // damage() had put 2000 persons in, so 0 shows a new database, and store 1 shows that it
        // was filled with its default rows.
        QCOMPARE(count(QStringLiteral("person")), 0);
        QCOMPARE(count(QStringLiteral("store"), QStringLiteral("store_id = 1")), 1);
    }

    void failedDeletionIsReported()
    {
        TestAccount account(QStringLiteral("locked"));
        damage(account);
        // The damaged file's bytes before the attempt. A file that could not be opened gives an
        // empty array, which the comparison at the end would not accept.
        const QByteArray before = [&] {
            QFile f(account.dbPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Makes the step that moves the database aside fail without touching the disk. The text
        // returned is the reason, and has to appear in the dialog word for word.
        DbRepair::setRename([](const QString &, const QString &) { return QStringLiteral("Device or resource busy"); });
        ScreenHost host(QSize(800, 600));
        QPointer<ActivityErrorHandelling> screen = new ActivityErrorHandelling;
        Common::openActivity(screen);
        QTRY_VERIFY(!screen->isChecking());
        drive::settle();
        // Called directly, so the question of the deleteDb button is not asked and the first
        // dialog is already the error.
        screen->deleteDatabase();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), S::error());
        QCOMPARE(drive::dialogText(), QStringLiteral("خطا در حذف دیتابیس \n\nDevice or resource busy"));
        QVERIFY(drive::answer(S::ok()));
        // The screen closes after a failed deletion as well, once the message is confirmed, and
        // the file must then hold the same bytes as before.
        QVERIFY(!screen);
        QFile f(account.dbPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // The start-up check opens the screen through the registry.
    void failedCheckOpensTheScreen()
    {
        TestAccount account(QStringLiteral("startup"));
        damage(account);
        ScreenHost host(QSize(800, 600));
        // The screens have to be registered, and the host in place, before LOAD_DB::db() runs the
        // check, since this test never creates the screen itself.
        SchemaScreens::install();
        LOAD_DB::db();
        QVERIFY(!LOAD_DB::isDbOk());
        drive::settle();
        QVERIFY(host.top<ActivityErrorHandelling>());
    }

    void statistics()
    {
        TestAccount account(QStringLiteral("stats"));
        // 1234 persons, marked as sent: a four-digit count, so that the thousands separator shows
        // in the value as "1,234".
        DB::db().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                           "INSERT INTO person (person_id, name, send_to_server) SELECT 100000 + i, 'شخص', 1 FROM n"));
        ScreenHost host(QSize(800, 600));
        SchemaScreens::install();
        // As the dashboard's tools menu opens it.
        const DashboardMenu::Target target = DashboardMenu::toolTarget(DashboardMenu::Tool::DbStatistics);
        ScreenHooks::open(target.screen, target.args);
        drive::settle();
        auto *screen = host.top<ActivityDbTablesInfo>();
        QVERIFY(screen);
        const QList<QWidget *> rows = screen->findChildren<QWidget *>(QStringLiteral("countRow"));
        QCOMPARE(rows.size(), 22);
        QCOMPARE(rows[0]->findChild<MyText *>(QStringLiteral("countLabel"))->sourceText(),
                 QStringLiteral("تعداد اشخاص"));
        QCOMPARE(rows[0]->findChild<MyText *>(QStringLiteral("countValue"))->sourceText(),
                 QStringLiteral("<bold>1,234<//bold>"));
        // The first row has a background of its own and the second has none.
        QVERIFY(rows[0]->testAttribute(Qt::WA_StyledBackground));
        QVERIFY(!rows[1]->testAttribute(Qt::WA_StyledBackground));

        // Changed by plain SQL behind the screen's back, so the new number can come only from
        // load() reading again: 1234 - 1 = 1233.
        DB::db().exec(QStringLiteral("UPDATE person SET remove = 1 WHERE person_id = 100001"));
        screen->load();
        drive::settle();
        QCOMPARE(screen->counts().first().value, 1233);
    }
};

// The screens are widgets and need the full QApplication that this macro creates. The moc file is
// included after it because the test class is declared in a .cpp file.
QTEST_MAIN(TestRepairScreens)
#include "tst_repair_screens.moc"
