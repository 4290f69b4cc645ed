// The settings screen's synchronisation and removal sections driven headless against the
// stand-in server, with a synchronisation run of the test's own installed through the hooks.
#include "InvoiceFixture.h"
#include "NetTestEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Connectivity.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/Sqlite.h"
#include "db/TableRegistry.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"
#include "settings/DataRepair.h"
#include "settings/screens/ActivitySettings.h"
#include "settings/screens/ActivitySettingsState.h"
#include "settings/screens/RemovalCountdown.h"
#include "shell/screens/ActivityPassword.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/PinCodeField.h"
#include "ui/Waiting.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using Role = StandInServer::Role;
using Section = ActivitySettingsState::Section;

namespace {

const QString kSuccess = QStringLiteral("عملیات با موفقیت انجام شد.");
const QString kNoInternet = QStringLiteral("اتصال به اینترنت یافت نشد.");
const QString kTryAgain = QStringLiteral("خطا. لطفا دوباره تلاش کنید.");
const QString kUnsent = QStringLiteral(
    "اطلاعاتی روی دستگاه هست که هنوز به سرور ارسال نشده است. ابتدا همگام‌سازی را کامل کنید.");
const QString kDeviceDone = QStringLiteral("فرایند حذف اطلاعات از روی دستگاه با موفقیت به اتمام رسید.");
const QString kDeviceWarning =
    QStringLiteral("اطلاعات دستگاه حذف شد، اما دریافت مجدد از سرور انجام نشد. پس از "
                   "اتصال به اینترنت، همگام‌سازی دوباره انجام می‌شود.");
// The last synchronisation time each test starts from. Finding it again shows that nothing reset
// the date; a reset leaves Sync::neverSynchronised() in its place.
const QString kEarlier = QStringLiteral("2024-05-05 10:00:00");

// Types a code the way a user would, looking up the first empty cell afresh for each digit. With
// cells 0 and 1 filled, the next digit goes to cell 2. A second code can therefore be typed into
// the same field once the field has emptied itself.
void typePin(PinCodeField *code, const QString &digits)
{
    for (const QChar c : digits) {
        int at = 0;
        // The search stops at the last cell even when that one is filled, so the index stays
        // inside the field.
        while (at < code->length() - 1 && !code->cell(at)->text().isEmpty())
            ++at;
        // The digit travels in the event's text alone; the key code stays unknown.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(code->cell(at), &press);
    }
    drive::settle();
}

} // namespace

// Each test and each data row gets a new account, a new window and freshly installed hooks from
// init(), while one server serves them all. The synchronisation hook counts its runs, may mark the
// rows as sent, and reports back from the event loop. Tests steer it through runSucceeds, runSends
// and online. They then judge the outcome by what is left behind: the number of runs, the stored
// last synchronisation date, the send_to_server marks, the row counts, the open dialogs and the
// server's request log.
class TestDataSections : public QObject
{
    Q_OBJECT
    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QTemporaryDir files;
    // Grows with each init(), giving every test its own names: the first uses account data_1, shop
    // code 51 and backup path b1.
    int serial = 0;
    // What the save path chooser answers. It is read when the chooser is called, so a test can
    // change it after init(); empty stands for a cancelled dialog.
    QString backupPath;

    // The test's synchronisation run.
    int runs = 0;
    // Read when a run starts, so a test may set it as late as just before the countdown ends.
    bool runSucceeds = true;
    bool runSends = true; // it brings every row in step
    // The outcome of the last run. The finish callback gets false whether or not the run
    // succeeded, so the code under test can learn the result only by asking for this.
    bool lastOk = false;
    // Starts at -1, which no row total can be, so a 0 proves both that a run took place and that
    // every row was marked.
    qint64 notMarkedAtRun = -1; // rows not marked -1 when the last run began
    bool online = true;

    StandInServer &server() { return net->server(); }
    // The date is kept per user, under the user name followed by "LastSync". A missing entry reads
    // as an empty string.
    QString lastSync() const
    {
        return MyPreferences::getPrefrences().getString(acc->user + QStringLiteral("LastSync")).value_or(QString());
    }
    static qint64 rowsNotMarked(int mark)
    {
        // IS NOT also counts rows whose mark is NULL, which a plain inequality would skip. Marks
        // of 1, NULL and -1 checked against 1 give 2.
        qint64 n = 0;
        for (const QString &t : TableRegistry::synchronisedTables())
            n += testdb::count(t, QStringLiteral("send_to_server IS NOT %1").arg(mark));
        return n;
    }
    static void markAll(int mark)
    {
        // There is no WHERE clause, so rows flagged as removed get the mark too. Triggers on the
        // tables fire as for any other update.
        for (const QString &t : TableRegistry::synchronisedTables())
            DB::db().exec(QStringLiteral("UPDATE %1 SET send_to_server = %2").arg(t).arg(mark));
    }
    static qint64 rowsIn(const QStringList &tables)
    {
        qint64 n = 0;
        for (const QString &t : tables)
            n += testdb::count(t);
        return n;
    }
    static QStringList dialogTexts()
    {
        // Lists the description of each open dialog in the order openDialogs() gives. Dialogs
        // without a description are left out, so the size can be smaller than the number of open
        // dialogs.
        QStringList out;
        for (MyPopupDialog *d : MyPopup::openDialogs())
            if (auto *t = d->findChild<MyText *>(QStringLiteral("popupDesc")))
                out << t->sourceText();
        return out;
    }
    qint64 removalRequests() const
    {
        // Counts by path whatever the action asked for, so a 0 means that no kind of server
        // removal was requested since init() cleared the log.
        qint64 n = 0;
        for (const auto &r : net->server().requests())
            if (r.http.path == QLatin1String("/app/zolvani/add_to_server.php"))
                ++n;
        return n;
    }

    ActivitySettings *openSection(Section section, const QString &title)
    {
        // The section is opened on the state after the page is shown, and the settling afterwards
        // lets the entries appear before a test looks for them.
        auto *s = new ActivitySettings;
        Common::openActivity(s);
        s->state()->open(section, title);
        drive::settle();
        return s;
    }
    static SettingsRowCard *entry(ActivitySettings *s, const QString &title)
    {
        // The title alone is not enough: a card that exists but is hidden does not count as an
        // entry of the open section.
        for (auto *c : s->findChildren<SettingsRowCard *>(QStringLiteral("settingsRow")))
            if (c->title() == title && c->isVisible())
                return c;
        return nullptr;
    }
    static bool tap(ActivitySettings *s, const QString &title)
    {
        // A missing entry gives false, so wrapping a tap in QVERIFY also checks that the entry is
        // there. Work that outlasts the settling has to be waited for by the caller.
        SettingsRowCard *c = entry(s, title);
        if (!c)
            return false;
        c->activate();
        drive::settle();
        return true;
    }
    // The first tap asks for a backup; its "باشه" takes one.
    bool takeBackup(ActivitySettings *s, const QString &title)
    {
        // The steps are chained so that each runs only if the one before went as expected; the
        // first that differs gives false and the later ones are not tried.
        if (!tap(s, title) || drive::dialogTitle() != QStringLiteral("خطا")
            || drive::dialogText() != QStringLiteral("ابتدا فایل پشتیبان تهیه کنید.") || !drive::answer("باشه"))
            return false;
        // Both conditions matter. The flag shows that the backup was accepted, and a run still
        // marked active could turn away a device removal started next.
        if (!QTest::qWaitFor([&] { return s->state()->removalBackupTaken() && !Sync::isRunning(); }, 60000))
            return false;
        drive::settle();
        // Whatever the backup left open is closed, so the next title or text a test reads belongs
        // to the dialog of its own step.
        drive::closeDialogs();
        return true;
    }
    // Backup, question, countdown: the countdown showing.
    RemovalCountdown *upToCountdown(ActivitySettings *s, const QString &title, const QString &button)
    {
        // After the backup the same entry asks its question, in a dialog titled like the entry.
        // The result is null when a step fails, but also when all steps succeed and no countdown
        // has started yet, as with a start-up password.
        if (!takeBackup(s, title) || !tap(s, title) || drive::dialogTitle() != title || !drive::answer(button))
            return nullptr;
        return s->state()->countdown();
    }
    static void tick(RemovalCountdown *c, int times)
    {
        // Settling after each tick lets its effects, such as the dialog closing at 0, take place
        // before the next one.
        for (int i = 0; i < times; ++i) {
            c->tick();
            drive::settle();
        }
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        // Set once, before any window is made, so all screens are laid out from right to left.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QVERIFY(files.isValid());
    }
    // The server lives from initTestCase() to here; between tests only its scripts and log are
    // cleared.
    void cleanupTestCase() { net.reset(); }

    void init()
    {
        // The account comes first because its user name goes into the server's account, the login
        // list and the preference key below.
        acc = std::make_unique<TestAccount>(QStringLiteral("data_%1").arg(++serial));
        StandInServer::AccountState owner;
        owner.userName = acc->user;
        owner.password = QStringLiteral("secret");
        owner.shopCode = QStringLiteral("5%1").arg(serial);
        server().addAccount(owner);
        // The server outlives the test before, so a scripted reply or a logged request of that
        // test would otherwise change this one's results.
        server().clearScripts();
        server().clearLog();
        Login::setServer(server().host(Role::Account));
        Login::setShopCode(owner.shopCode);
        Login::setLogAsMarketer(false);
        Login::setAccountsArray({});
        Login::addAccountToArray(acc->user, {}, {}, {}, {}, {}, false);
        // No start-up password, so the countdown starts straight after the question. A password
        // set by passwordChecked() must not carry over.
        MyPreferences::setString(QStringLiteral("intro_pass"), QString());
        MyPreferences::getPrefrences().setString(acc->user + QStringLiteral("LastSync"), kEarlier);
        host = std::make_unique<ScreenHost>(QSize(1280, 800));
        // The hooks the screens rely on: the connection error dialogs, the password page, and the
        // recomputations that the database correction runs.
        installConnectionErrorPresenter();
        ActivityPassword::installRequestHook();
        Buy_Sell::installRecompute();
        BackBuySell::installRecompute();
        Inventory::installRecompute();
        Person::installRecompute();
        FundAcc::installRecompute();
        // The countdown moves only when a test calls tick(), so no test waits for real seconds or
        // races against them.
        RemovalCountdown::setManualClock(true);
        backupPath = files.filePath(QStringLiteral("b%1").arg(serial));
        ActivitySettings::setSavePathChooser([this](QWidget *, const QString &) { return backupPath; });

        online = true;
        // Reads the member at each call, so a test can go offline after the hook is installed.
        Common::setNetworkStatusProvider(
            [this] { return online ? Common::NetworkStatus::Online : Common::NetworkStatus::Offline; });
        runs = 0;
        runSucceeds = true;
        runSends = true;
        lastOk = false;
        notMarkedAtRun = -1;
        // Stands in for a synchronisation run. It does its work on the marks at once and reports
        // completion later.
        Sync::setStartWithContextHandler([this](QObject *, std::function<void(bool)> finish) {
            ++runs;
            // Counted before the marks are changed below; afterwards the state that the run was
            // offered would be gone.
            notMarkedAtRun = rowsNotMarked(-1);
            if (runSucceeds && runSends)
                markAll(1);
            // Set before the callback is queued, so code that asks for the outcome inside its
            // callback sees this run's result.
            lastOk = runSucceeds;
            // The callback comes from the event loop after 5 ms and not from within the start
            // call. The caller thus returns first, as with a run that takes time.
            QTimer::singleShot(5, QCoreApplication::instance(), [finish] {
                // Calling an empty std::function would throw, and a run may be started without a
                // callback.
                if (finish)
                    finish(false);
            });
        });
        Sync::setLastRunSucceededHandler([this] { return lastOk; });
        // Writes under the key that lastSync() reads, which lets a test see whether a reset was
        // asked for.
        Sync::setResetSyncDatesHandler([this] {
            MyPreferences::getPrefrences().setString(acc->user + QStringLiteral("LastSync"), Sync::neverSynchronised());
        });
    }
    void cleanup()
    {
        // Dialogs and the wait overlay go while the window still exists. The window follows, and
        // the account is released last because the screens work with its data.
        drive::closeDialogs();
        Common::dismissWait();
        ActivitySettings::setSavePathChooser({});
        RemovalCountdown::setManualClock(false);
        host.reset();
        drive::settle();
        // Some tests mark a run as active and leave it so; the next test's backup would then wait
        // for it to end.
        Sync::setRunning(false);
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
        acc.reset();
    }

    // ---- synchronisation ----------------------------------------------------------------

    void sectionEntries()
    {
        ActivitySettings *s = openSection(Section::Sync, QStringLiteral("همگام‌سازی"));
        for (const char *title : {"دریافت مجدد اطلاعات از سرور", "ارسال مجدد اطلاعات دستگاه به سرور", "تصحیح دیتابیس"})
            QVERIFY2(entry(s, QString::fromUtf8(title)), title);
        // The loop above has shown that the entry exists, so it can be used directly. Its subtitle
        // has to name the signed-in user.
        auto *sub = entry(s, QStringLiteral("دریافت مجدد اطلاعات از سرور"))->findChild<MyText *>("rowSubtitle");
        QVERIFY(sub && sub->sourceText().contains(acc->user));
        auto *removal = openSection(Section::Removal, QStringLiteral("حذف اطلاعات"));
        for (const char *title : {"صفر کردن اطلاعات", "حذف اطلاعات دستگاه", "حذف اطلاعات سرور"})
            QVERIFY2(entry(removal, QString::fromUtf8(title)), title);
    }

    void downloadAgain_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("busy"); // a run is active
        // Empty where no result dialog is fixed by the row: the failed run is checked by its
        // count, the active run by a separate text.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("expectedRuns");
        QTest::newRow("no connection") << false << true << false << kNoInternet << 0;
        QTest::newRow("a run succeeds") << true << true << false << kSuccess << 1;
        QTest::newRow("a run fails") << true << false << false << QString() << 1;
        QTest::newRow("a run is active") << true << true << true << QString() << 0;
    }
    // Downloading again resets the last synchronisation date and starts a run, but only when
    // connected and when no run is active. The marks of local rows are left alone in all four
    // cases.
    void downloadAgain()
    {
        QFETCH(bool, connected);
        QFETCH(bool, succeeds);
        QFETCH(bool, busy);
        QFETCH(QString, shown);
        QFETCH(int, expectedRuns);
        online = connected;
        runSucceeds = succeeds;
        // The run leaves the marks as they are, so a mark that differs at the end was changed by
        // the screen itself.
        runSends = false;
        DB::insert("person", {{"name", "علی"}}, true);
        // Marked after the insert so that the new row is covered as well; 0 is the state the last
        // check compares with.
        markAll(0);
        ActivitySettings *s = openSection(Section::Sync, QStringLiteral("همگام‌سازی"));
        // Set after the section is open and just before the tap, so it is the tap itself that
        // meets the active run.
        Sync::setRunning(busy);
        QVERIFY(tap(s, QStringLiteral("دریافت مجدد اطلاعات از سرور")));
        if (busy) {
            QCOMPARE(drive::dialogText(), S::system_doing_sync_prosecc());
        } else if (shown.isEmpty()) {
            // There is no dialog to wait for here. The pause after the run has started covers the
            // 5 ms until its callback, so a wrong success message would have had time to appear.
            QTRY_COMPARE(runs, expectedRuns);
            drive::settle();
            QTest::qWait(50);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), shown, 10000);
        }
        drive::settle();
        QCOMPARE(runs, expectedRuns);
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(dialogTexts().contains(kSuccess), shown == kSuccess);
        // The date is reset as soon as a run is started, even one that fails: "a run fails"
        // expects one run and the reset date, "no connection" no run and the earlier date.
        QCOMPARE(lastSync(), expectedRuns ? Sync::neverSynchronised() : kEarlier);
        QCOMPARE(rowsNotMarked(0), qint64(0));
    }

    void sendAgain_data()
    {
        QTest::addColumn<bool>("connected");
        // Empty for "no connection", where the question is not reached and there is nothing to
        // answer.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("refused"); // a table refuses the marks
        QTest::newRow("sent and confirmed") << true << "ادامه" << true << false;
        QTest::newRow("cancelled") << true << "لغو" << true << false;
        QTest::newRow("the run fails") << true << "ادامه" << false << false;
        QTest::newRow("the marks are refused") << true << "ادامه" << true << true;
        QTest::newRow("no connection") << false << "" << true << false;
    }
    // Sending again first checks the connection, then asks. On confirmation it marks all rows -1,
    // resets the date and starts a run. When it is cancelled, offline or refused by the database,
    // the marks and the date must stay as they were.
    void sendAgain()
    {
        QFETCH(bool, connected);
        QFETCH(QString, button);
        QFETCH(bool, succeeds);
        QFETCH(bool, refused);
        online = connected;
        runSucceeds = succeeds;
        InvoiceFixture::write();
        markAll(1);
        // Created after markAll(1), which it would otherwise stop as well. It makes the update of
        // product fail, so the check for marks of 1 shows that any table marked earlier was put
        // back: all tables change or none does.
        if (refused)
            DB::db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON product BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ActivitySettings *s = openSection(Section::Sync, QStringLiteral("همگام‌سازی"));
        QVERIFY(tap(s, QStringLiteral("ارسال مجدد اطلاعات دستگاه به سرور")));
        if (!connected) {
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), kNoInternet, 10000);
            QCOMPARE(runs, 0);
            QCOMPARE(lastSync(), kEarlier);
            QCOMPARE(rowsNotMarked(1), qint64(0));
            return;
        }
        // The question comes after the connection check, so it is waited for. The overlay must be
        // gone by then or it would cover the question.
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), S::attention(), 10000);
        QVERIFY(drive::dialogText().startsWith(QStringLiteral("تنها در صورتی که")));
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(drive::answer(button));
        // A refusal follows a confirmed question and a cancellation does not, yet both must end
        // with no run, the earlier date and all marks at 1.
        if (button == QStringLiteral("لغو") || refused) {
            if (refused) {
                QCOMPARE(drive::dialogTitle(), S::error());
                // The dialog passes on the database's own message, here the word raised by the
                // trigger.
                QVERIFY(drive::dialogText().contains(QStringLiteral("refused")));
            }
            QCOMPARE(runs, 0);
            QCOMPARE(lastSync(), kEarlier);
            QCOMPARE(rowsNotMarked(1), qint64(0));
            return;
        }
        QTRY_COMPARE(runs, 1);
        QTest::qWait(50);
        drive::settle();
        QCOMPARE(notMarkedAtRun, qint64(0)); // every row, removed ones too, offered again
        QCOMPARE(lastSync(), Sync::neverSynchronised());
        QCOMPARE(dialogTexts().contains(kSuccess), succeeds);
        // A successful run brings the rows to 1. After a failed one they stay at -1, so they are
        // still there to be offered by a later run.
        QCOMPARE(rowsNotMarked(succeeds ? 1 : -1), qint64(0));
    }

    void recompute()
    {
        InvoiceFixture::write();
        // Puts a wrong total in every person, which the recomputation has to replace; no row may
        // still hold it at the end.
        DB::db().exec("UPDATE person SET sell = '999'");
        ActivitySettings *s = openSection(Section::Sync, QStringLiteral("همگام‌سازی"));
        // The overlay is up as the work starts (asked before the loop runs: a quick recomputation
        // may end within the passes a tap settles for).
        SettingsRowCard *card = entry(s, QStringLiteral("تصحیح دیتابیس"));
        QVERIFY(card);
        card->activate();
        QVERIFY(Waiting::_shared().isShown());
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), kSuccess, 30000);
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(testdb::count("person", "sell = '999'"), qint64(0));
    }

    // Another connection holds the write lock past the busy time: "خطا", and the overlay goes.
    void recomputeUnderALock()
    {
        // Written before the lock is taken, since these writes would otherwise meet the same lock.
        InvoiceFixture::write();
        SqlConnection other(acc->dbPath());
        // IMMEDIATE takes the write lock at once. A plain BEGIN would hold nothing until its first
        // write.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        ActivitySettings *s = openSection(Section::Sync, QStringLiteral("همگام‌سازی"));
        QVERIFY(tap(s, QStringLiteral("تصحیح دیتابیس")));
        // The limit is long because the error can appear only after the database has given up
        // waiting for the lock.
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), S::error(), 90000);
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(!dialogTexts().contains(kSuccess));
        // Releases the lock before cleanup() gives up the account.
        other.exec(QStringLiteral("ROLLBACK"));
    }

    // ---- removal ------------------------------------------------------------------------

    // The first tap after the section opens asks for a backup, also after one elsewhere; a
    // cancelled backup keeps the entries locked.
    void backupFirst()
    {
        // A backup noted for this user outside the section must not unlock the removals.
        ActivitySettings::markLocalBackupTaken(acc->user);
        ActivitySettings *s = openSection(Section::Removal, QStringLiteral("حذف اطلاعات"));
        backupPath.clear(); // the save dialog cancelled
        QVERIFY(tap(s, QStringLiteral("حذف اطلاعات سرور")));
        QCOMPARE(drive::dialogText(), QStringLiteral("ابتدا فایل پشتیبان تهیه کنید."));
        QVERIFY(drive::answer("باشه"));
        // A cancelled backup gives no signal to wait for, so a fixed pause gives a wrong flag the
        // time to appear.
        QTest::qWait(100);
        drive::settle();
        QVERIFY(!s->state()->removalBackupTaken());
        drive::closeDialogs();
        QVERIFY(tap(s, QStringLiteral("حذف اطلاعات سرور")));
        QCOMPARE(drive::dialogText(), QStringLiteral("ابتدا فایل پشتیبان تهیه کنید."));
        drive::closeDialogs();

        // The path was emptied above; from here on the chooser answers with a file again.
        backupPath = files.filePath(QStringLiteral("taken"));
        QVERIFY(takeBackup(s, QStringLiteral("حذف اطلاعات سرور")));
        // The chosen path has no extension, so ".kvx" must have been added by the backup.
        QVERIFY(QFile::exists(backupPath + QStringLiteral(".kvx")));
        QVERIFY(tap(s, QStringLiteral("حذف اطلاعات سرور")));
        // With the flag up the same tap leads to the removal's own question, recognised by its
        // title, instead of the request for a backup.
        QCOMPARE(drive::dialogTitle(), QStringLiteral("حذف اطلاعات سرور"));
        drive::closeDialogs();
        // Opened again: the flag is down.
        s->state()->back();
        // Leaving the section and coming back needs a new backup: the flag holds for one visit.
        s->state()->open(Section::Removal, QStringLiteral("حذف اطلاعات"));
        drive::settle();
        QVERIFY(!s->state()->removalBackupTaken());
        QVERIFY(tap(s, QStringLiteral("حذف اطلاعات سرور")));
        QCOMPARE(drive::dialogText(), QStringLiteral("ابتدا فایل پشتیبان تهیه کنید."));
        QCOMPARE(removalRequests(), qint64(0));
    }

    // From 10 once a second; at 0 the dialog closes, at the 11th tick the action runs once.
    // "لغو" or Esc before that removes nothing.
    void countdown_data()
    {
        QTest::addColumn<QString>("stop"); // "", "cancel" or "escape", at a count of 1
        QTest::newRow("runs out") << "";
        QTest::newRow("cancelled at 1") << "cancel";
        QTest::newRow("Esc at 1") << "escape";
    }
    void countdown()
    {
        QFETCH(QString, stop);
        InvoiceFixture::write();
        const qint64 sales = testdb::count("buy_sell");
        // Without sales to begin with, neither the unchanged count nor the later 0 would prove
        // anything.
        QVERIFY(sales > 0);
        ActivitySettings *s = openSection(Section::Removal, QStringLiteral("حذف اطلاعات"));
        RemovalCountdown *c = upToCountdown(s, QStringLiteral("صفر کردن اطلاعات"), QStringLiteral("ادامه"));
        QVERIFY(c);
        QCOMPARE(c->text(), QStringLiteral("صفر کردن اطلاعات بعد از  10  ثانیه"));
        auto *text = c->dialog()->findChild<MyText *>(QStringLiteral("countdownCount"));
        QVERIFY(text);
        // A click outside does not close it.
        QTest::mouseClick(c->dialog(), Qt::LeftButton, {}, QPoint(2, 2));
        drive::settle();
        QVERIFY(c->dialog());
        // Nine ticks take the count from 10 to 1, the last moment at which the dialog can still be
        // used to stop it.
        tick(c, 9);
        QCOMPARE(c->count(), 1);
        QCOMPARE(c->text(), QStringLiteral("صفر کردن اطلاعات بعد از  1  ثانیه"));
        QCOMPARE(text->sourceText(), QStringLiteral("1"));
        if (stop == QLatin1String("cancel")) {
            QVERIFY(drive::answer(QStringLiteral("لغو")));
        } else if (stop == QLatin1String("escape")) {
            QTest::keyClick(c->dialog(), Qt::Key_Escape);
            drive::settle();
        }
        if (!stop.isEmpty()) {
            QVERIFY(!c->isRunning());
            QVERIFY(!c->dialog());
            // A countdown still running at 1 would need two more ticks to act, one to 0 and one
            // for the action, so five would reveal it.
            tick(c, 5);
            QTest::qWait(200);
            QCOMPARE(removalRequests(), qint64(0));
            QCOMPARE(testdb::count("buy_sell"), sales);
            return;
        }
        // The tenth tick: the count is 0 and the dialog is gone, but the request has not been sent
        // yet.
        tick(c, 1);
        QCOMPARE(c->count(), 0);
        QVERIFY(!c->dialog());
        QTest::qWait(100);
        QCOMPARE(removalRequests(), qint64(0));
        // The eleventh tick starts the removal. The sales go only after the server has been asked
        // exactly once.
        tick(c, 1);
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), kSuccess, 10000);
        QCOMPARE(removalRequests(), qint64(1));
        QCOMPARE(testdb::count("buy_sell"), qint64(0));
        // The countdown may be gone or merely stopped by now; both are accepted.
        QVERIFY(!s->state()->countdown() || !s->state()->countdown()->isRunning());
    }

    // With a start-up password set the countdown waits for the right one.
    void passwordChecked()
    {
        MyPreferences::setString(QStringLiteral("intro_pass"), QStringLiteral("1234"));
        ActivitySettings *s = openSection(Section::Removal, QStringLiteral("حذف اطلاعات"));
        // Null here because the password page comes between the question and the countdown. The
        // cast below tells this from a step that failed earlier.
        QVERIFY(!upToCountdown(s, QStringLiteral("حذف اطلاعات دستگاه"), QStringLiteral("بله")));
        auto *pass = qobject_cast<ActivityPassword *>(Common::navigator()->top());
        QVERIFY(pass);
        typePin(pass->codeField(), QStringLiteral("9999"));
        // A wrong code leaves the page waiting. The right one goes into the same field, which must
        // therefore have emptied itself.
        QVERIFY(!s->state()->countdown());
        typePin(pass->codeField(), QStringLiteral("1234"));
        QTRY_VERIFY(s->state()->countdown());
        QVERIFY(s->state()->countdown()->isRunning());
        // The countdown's wording is shorter than the entry's title, which also names the device.
        QCOMPARE(s->state()->countdown()->text(), QStringLiteral("حذف اطلاعات بعد از  10  ثانیه"));
    }

    // The first and third degrees: the device follows only the server's "successful".
    void serverReply_data()
    {
        QTest::addColumn<bool>("everything");
        QTest::addColumn<QString>("reply"); // "successful", "ok", "500" or "timeout"
        // Two degrees times four replies make eight rows, named for example "history, timeout".
        for (bool everything : {false, true}) {
            const char *degree = everything ? "everything" : "history";
            for (const char *reply : {"successful", "ok", "500", "timeout"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(degree), QLatin1String(reply))))
                    << everything << QString::fromLatin1(reply);
        }
    }
    void serverReply()
    {
        QFETCH(bool, everything);
        QFETCH(QString, reply);
        // The degree decides which action is sent, and the replies are scripted for that action
        // alone.
        const QString action = everything ? QStringLiteral("remove_all_data") : QStringLiteral("remove_all_history");
        // "successful" has no branch: it is what the server answers by itself.
        if (reply == QLatin1String("ok"))
            server().script(Role::Account, action, 0, StandInServer::Reply::text("ok"));
        else if (reply == QLatin1String("500"))
            server().script(Role::Account, action, 0, StandInServer::Reply::text("oops", 500));
        else if (reply == QLatin1String("timeout"))
            server().script(Role::Account, action, 0, StandInServer::Reply::stall(4000));
        InvoiceFixture::write();
        // All rows count as sent, so unsent rows play no part in the outcome.
        markAll(1);
        QVERIFY(QDir().mkpath(G::imgDir()));
        for (const char *name : {"person_1.jpg", "profile.jpg"}) {
            QFile f(G::imgDir() + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // Taken before the removal, for the replies after which nothing may be gone.
        const qint64 persons = testdb::count("person"), sales = testdb::count("buy_sell");
        ActivitySettings *s = openSection(Section::Removal, QStringLiteral("حذف اطلاعات"));
        const QString title = everything ? QStringLiteral("حذف اطلاعات سرور") : QStringLiteral("صفر کردن اطلاعات");
        RemovalCountdown *c = upToCountdown(s, title, QStringLiteral("ادامه"));
        QVERIFY(c);
        // The third degree shows its count in red and bold markup, the first as plain digits.
        QCOMPARE(c->text(), everything ? QStringLiteral("حذف اطلاعات سرور بعد از  ") + Test::red(Test::bold("10"))
                                             + QStringLiteral("  ثانیه")
                                       : QStringLiteral("صفر کردن اطلاعات بعد از  10  ثانیه"));
        // Ten ticks bring the count to 0 and the eleventh sends the request.
        tick(c, 11);
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, action).size(), 1, 10000);
        // The overlay stays up while the reply is awaited, so its disappearance marks the end of
        // the request for the stalled reply too.
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 10000);
        drive::settle();
        QVERIFY(!Sync::isRunning());
        const bool removed = reply == QLatin1String("successful");
        if (removed) {
            QTRY_VERIFY_WITH_TIMEOUT(dialogTexts().contains(kSuccess), 10000);
            QCOMPARE(testdb::count("buy_sell"), qint64(0));
            // Removing the history keeps the persons and their pictures; removing everything
            // deletes both. The profile picture survives either way.
            QCOMPARE(testdb::count("person"), everything ? qint64(0) : persons);
            QCOMPARE(QFile::exists(G::imgDir() + QStringLiteral("person_1.jpg")), !everything);
            QVERIFY(QFile::exists(G::imgDir() + QStringLiteral("profile.jpg")));
            // Only the removal of everything is followed by a run, which also finds the last
            // synchronisation date reset.
            QCOMPARE(runs, everything ? 1 : 0);
            if (everything) {
                QCOMPARE(lastSync(), Sync::neverSynchronised());
                QVERIFY(testdb::count("year") > 0); // the default rows made again
            }
            return;
        }
        // With nothing removed there is no event to wait for; the pause lets a late deletion or
        // run show itself.
        QTest::qWait(100);
        drive::settle();
        QCOMPARE(testdb::count("buy_sell"), sales);
        QCOMPARE(testdb::count("person"), persons);
        QCOMPARE(runs, 0);
        QCOMPARE(lastSync(), kEarlier);
        if (reply == QLatin1String("ok")) {
            QVERIFY(MyPopup::openDialogs().isEmpty());
        } else if (reply == QLatin1String("500")) {
            // An error status opens two dialogs, the general one first and then one that names the
            // status. A timeout opens just the general one, and an unexpected "ok" none at all.
            QCOMPARE(dialogTexts().size(), 2);
            QCOMPARE(dialogTexts().first(), kTryAgain);
            QVERIFY(dialogTexts().last().contains(QStringLiteral("500")));
        } else {
            QCOMPARE(dialogTexts(), QStringList{kTryAgain});
        }
    }

    // The second degree: never the endpoint; rows the server never had are sent first or stop
    // it; a failed download afterwards says so.
    void deviceRemoval_data()
    {
        QTest::addColumn<QString>("mark"); // one product's send_to_server, "" for all in step
        QTest::addColumn<bool>("runSendsIt");
        QTest::addColumn<bool>("downloadSucceeds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("expectedRuns");
        QTest::newRow("all sent") << "" << true << true << "اتمام" << 1;
        // Two runs: the first sends the waiting row and the second downloads again after the
        // deletion. With nothing waiting, the download is the only run.
        QTest::newRow("a row to send that goes") << "0" << true << true << "اتمام" << 2;
        // The one run is the attempt to send. The row is still unsent after it, so the removal
        // stops before deleting and no download follows.
        QTest::newRow("a row to send that cannot go") << "0" << false << true << "توجه" << 1;
        QTest::newRow("a row to verify that cannot go") << "-1" << false << true << "توجه" << 1;
        QTest::newRow("the download fails") << "" << true << false << "هشدار" << 1;
    }
    void deviceRemoval()
    {
        QFETCH(QString, mark);
        QFETCH(bool, runSendsIt);
        QFETCH(bool, downloadSucceeds);
        QFETCH(QString, title);
        QFETCH(int, expectedRuns);
        InvoiceFixture::write();
        markAll(1);
        // One product, the one with the highest id, is put out of step while all other rows stay
        // at 1. A single such row is enough to hold the removal back.
        if (!mark.isEmpty())
            DB::db().exec(QStringLiteral("UPDATE product SET send_to_server = %1 WHERE id = (SELECT MAX(id) FROM "
                                         "product)")
                              .arg(mark));
        runSends = runSendsIt;
        QVERIFY(QDir().mkpath(G::imgDir()));
        {
            QFile f(G::imgDir() + QStringLiteral("person_1.jpg"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QStringList tables = DataRepair::deviceTables();
        const qint64 before = rowsIn(tables);
        ActivitySettings *s = openSection(Section::Removal, QStringLiteral("حذف اطلاعات"));
        RemovalCountdown *c = upToCountdown(s, QStringLiteral("حذف اطلاعات دستگاه"), QStringLiteral("بله"));
        QVERIFY(c);
        // No run starts before the eleventh tick, so this decides the runs of the removal itself.
        runSucceeds = downloadSucceeds;
        tick(c, 11);
        // The title tells the three endings apart: done, stopped because of unsent rows, or
        // deleted without a new download.
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), title, 10000);
        QTest::qWait(50);
        drive::settle();
        QCOMPARE(runs, expectedRuns);
        QCOMPARE(removalRequests(), qint64(0));
        QVERIFY(!Sync::isRunning());
        QVERIFY(!Waiting::_shared().isShown());
        // The pictures stay on the device in every ending, unlike after the removal of everything.
        QVERIFY(QFile::exists(G::imgDir() + QStringLiteral("person_1.jpg")));
        if (title == QStringLiteral("توجه")) {
            QCOMPARE(drive::dialogText(), kUnsent);
            // Stopping has to leave all device tables as full as before, and the date unreset.
            QCOMPARE(rowsIn(tables), before);
            QCOMPARE(lastSync(), kEarlier);
            return;
        }
        QCOMPARE(drive::dialogText(), title == QStringLiteral("اتمام") ? kDeviceDone : kDeviceWarning);
        QCOMPARE(testdb::count("buy_sell"), qint64(0));
        QCOMPARE(testdb::count("person"), qint64(0));
        QVERIFY(testdb::count("year") > 0); // the account made again
        // The date is reset even when the download failed, so the account counts as never
        // synchronised.
        QCOMPARE(lastSync(), Sync::neverSynchronised());
        QCOMPARE(int(s->state()->section()), int(Section::List));
    }

    // A run active when the countdown ends: nothing is deleted.
    void deviceRemovalDuringARun()
    {
        InvoiceFixture::write();
        markAll(1);
        const qint64 before = rowsIn(DataRepair::deviceTables());
        ActivitySettings *s = openSection(Section::Removal, QStringLiteral("حذف اطلاعات"));
        RemovalCountdown *c = upToCountdown(s, QStringLiteral("حذف اطلاعات دستگاه"), QStringLiteral("بله"));
        QVERIFY(c);
        // Set only once the countdown is showing, because taking the backup waits until no run is
        // active.
        Sync::setRunning(true);
        tick(c, 11);
        // Read without waiting: the refusal comes within the ticks.
        QCOMPARE(drive::dialogText(), S::system_doing_sync_prosecc());
        QCOMPARE(rowsIn(DataRepair::deviceTables()), before);
        QCOMPARE(runs, 0);
    }
};

// Widgets need the QApplication that this main creates. The generated moc code is included below
// it because the class is declared in a source file.
QTEST_MAIN(TestDataSections)
#include "tst_data_sections.moc"
