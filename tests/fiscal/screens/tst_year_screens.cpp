/*
 * Drives the list of fiscal years and the form that adds or edits one, as a user would, and checks
 * both the dialogs and the rows left in the database. Each test function or data row gets a new
 * account and a new screen host, while the network environment is shared by the class. Screens are
 * opened by name, buttons are found by object name in the topmost screen, and drive:: helpers
 * answer the dialogs. The backup is replaced by a counting hook that yields a chosen path or a
 * cancellation, except in the test that writes a real archive. Closing and deletion finish
 * asynchronously, so their results are awaited before the database is read.
 */
#include "../YearFixture.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/BackupHooks.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "fiscal/screens/ActivityAddOrEditYear.h"
#include "fiscal/screens/ActivityYear.h"
#include "fiscal/screens/FiscalScreens.h"
#include "settings/ZipReader.h"
#include "settings/screens/ActivitySettings.h"
#include "shell/screens/ActivityCounter.h"
#include "shell/screens/ActivityMain.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/Waiting.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace testdb;

namespace {

using drive::labelText;
using drive::settle;

// Compares the whole text of a label, at any depth below the widget; a label that merely contains
// the text does not match.
bool showsText(QWidget *w, const QString &text)
{
    for (QLabel *l : w->findChildren<QLabel *>())
        if (labelText(l) == text)
            return true;
    return false;
}

// A line without a value still adds an empty string, so the indexes keep matching the lines of the
// table.
QStringList tableValues(QWidget *w)
{
    QStringList out;
    for (MyTableLine *line : w->findChildren<MyTableLine *>())
        out << line->row().value.value_or(QString());
    return out;
}

} // namespace

// The host shows screens that work on the fixture's account, so it is built after the fixture and
// released before it.
class TestYearScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Never reset, so each init() registers a name that the shared server has not seen: screens_1,
    // screens_2 and so on.
    int serial = 0;
    std::unique_ptr<YearFixture> fix;
    std::unique_ptr<ScreenHost> host;
    // What the replaced backup answers: a path for a file that was saved, nullopt for a user who
    // cancelled.
    std::optional<QString> backupYields;
    // Starts of the replaced backup since init(), which shows whether a dialog's button began
    // another one.
    int backups = 0;

    // Null when the topmost screen is of another type, which the tests also use to see that a form
    // has closed.
    template <typename T>
    T *top() const
    {
        return host->top<T>();
    }
    // Looks in the topmost screen alone, so a button of the screen beneath it counts as absent.
    template <typename T>
    T *find(const char *name) const
    {
        return host->top() ? host->top()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    // A missing button fails the test but returns from this helper only, and the caller runs on.
    // Settling afterwards lets queued work finish, including the zero timer with which the
    // replaced backup answers.
    void click(const char *name)
    {
        MyBtn *b = find<MyBtn>(name);
        QVERIFY2(b, name);
        b->click();
        settle();
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.2);
        // Qt Test runs no test function after a failure here, so the tests can use the server
        // without checking it again.
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase() { net.reset(); }

    // Runs before every data row as well as every plain test function, so no row sees the years or
    // the backup count of the one before.
    void init()
    {
        fix = std::make_unique<YearFixture>(net->server(), QStringLiteral("screens_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        FiscalScreens::install();
        backups = 0;
        backupYields = QStringLiteral("/tmp/backup_here");
        // The hook also checks that the screens ask for the current user's backup and do not mark
        // it as automatic. A failed check returns before done is called, so the screen gets no
        // answer.
        BackupHooks::setStartBackUp([this](const QString &user, QObject *, bool isAuto, bool, BackupHooks::Done done) {
            QCOMPARE(user, fix->account.user);
            QVERIFY(!isAuto);
            ++backups;
            // Answers from the event loop, after the call that asked has returned. The path is
            // copied at the request, so changing backupYields affects the next backup and not this
            // one.
            QTimer::singleShot(0, [done, path = backupYields] { done(path); });
        });
    }
    // Qt Test runs this after a failed test too, so whatever the test left open or switched is put
    // back here.
    void cleanup()
    {
        drive::closeDialogs();
        Common::dismissWait();
        host.reset();
        // Work queued by the closing screens runs now, while the fixture and its account still
        // exist.
        settle();
        Login::setLogAsMarketer(false);
        // Takes back the value forced by the employee test; nullopt stands for no value, unlike 0,
        // which denies the right.
        Access::setValue("admin", std::nullopt);
        G::selected_theme_id = 0;
        fix.reset();
    }

    void employeeSeesNoPermission_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("years") << "ActivityYear";
        QTest::newRow("new year") << "ActivityAddOrEditYear";
        // Not a screen name but a mark for the same form opened with a year id. Id 0 is used
        // because that year exists without any setup.
        QTest::newRow("edit year") << "edit";
    }
    void employeeSeesNoPermission()
    {
        QFETCH(QString, screen);
        // Both lines are needed: the role makes the user an employee, and the value 0 denies that
        // employee the administrator's right.
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        if (screen == "edit")
            ScreenHooks::open("ActivityAddOrEditYear", {{"year_id", 0}});
        else
            ScreenHooks::open(screen);
        settle();
        // The screen does open, but with the notice in place of its content. The checks below want
        // the buttons and the name field not built at all, rather than disabled.
        QVERIFY(host->top());
        QVERIFY(showsText(host->top(), QStringLiteral("دسترسی محدود")));
        QVERIFY(!find<MyBtn>("closeYear"));
        QVERIFY(!find<MyBtn>("startClosing"));
        QVERIFY(host->top()->findChildren<QWidget *>("edtName").isEmpty());
    }

    void dashboardButtonOpensTheYears()
    {
        // The dashboard is a widget of its own outside the host, while the screen its button opens
        // appears in the host. That is why the result is looked up with top().
        auto dashboard = std::make_unique<ActivityCounter>(MainTabContext{});
        dashboard->resize(1000, 800);
        dashboard->show();
        settle();
        auto *text = dashboard->findChild<MyText *>(QStringLiteral("fiscalYearText"));
        QVERIFY(text);
        // The fixture adds no year, so the name comes from the first year that the account's
        // database starts with.
        QCOMPARE(text->sourceText(), QStringLiteral("دوره مالی: ") + Test::bold(QStringLiteral("دوره اول")));
        auto *button = dashboard->findChild<QPushButton *>(QStringLiteral("fiscalYearButton"));
        QVERIFY(button);
        button->click();
        settle();
        QVERIFY(top<ActivityYear>());
        // Released inside the test, while the fixture still exists and before cleanup() takes the
        // host down.
        dashboard.reset();
        settle();
    }

    void onlyTheFirstYear()
    {
        ScreenHooks::open("ActivityYear");
        settle();
        auto *screen = top<ActivityYear>();
        QVERIFY(screen);
        QVERIFY(!find<MyBtn>("deleteLatestYear"));
        QVERIFY(find<MyText>("noOtherYears"));
        QCOMPARE(find<MyText>("noOtherYears")->sourceText(), QStringLiteral("موردی یافت نشد."));
        const QStringList values = tableValues(screen->findChild<QWidget *>("currentYear"));
        // value() gives an empty string for an index out of range, so a table that is too short
        // fails the comparison instead of stopping the program.
        QCOMPARE(values.value(0), Test::bold(QStringLiteral("دوره اول")));
        QCOMPARE(values.value(3), QStringLiteral("0"));
        // Deleting year 0 is refused at once.
        screen->requestDeleteLatestYear();
        settle();
        QCOMPARE(drive::dialogText(), FiscalYearClosingService::firstYearNotDeletable());
    }

    // Walks through the switch in both directions. Closing and deleting belong to the last year,
    // so the delete button appears and disappears with the current year, and the close button
    // answers with a refusal.
    void olderYearCurrent()
    {
        fix->addYear(1);
        // addYear() selects nothing, so this line states outright that year 0 stays current beside
        // the newer year 1.
        G::setYear(0);
        ScreenHooks::open("ActivityYear");
        settle();
        auto *screen = top<ActivityYear>();
        QVERIFY(screen);
        QVERIFY(!find<MyBtn>("deleteLatestYear"));
        QCOMPARE(screen->otherYears().size(), 1);
        QCOMPARE(screen->otherYears().first().id, qint64(1));
        click("closeYear");
        QCOMPARE(drive::dialogTitle(), S::error());
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("ابتدا دوره مالی فعلی را به آخرین دوره تغییر دهید، سپس اقدام کنید."));
        QVERIFY(drive::answer(S::ok()));
        QVERIFY(top<ActivityYear>());

        // The last year needs no confirmation.
        screen->showYearActions(1);
        settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("تنظیمات"));
        // The row's text ends with the name of the year; here its beginning is enough, and the
        // older year below is tapped by the full text.
        QVERIFY(drive::tapRow(QStringLiteral("تغییر به دوره مالی ")));
        // Read without waiting: a switch to the last year is complete when the tap returns.
        QCOMPARE(G::year(), 1);
        QVERIFY(!MyPopup::topmost());
        QVERIFY(find<MyBtn>("deleteLatestYear"));

        // An older one does, and waits for the recomputation.
        screen->showYearActions(0);
        settle();
        QVERIFY(drive::tapRow(QStringLiteral("تغییر به دوره مالی دوره اول")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("تغییر به دوره مالی"));
        QVERIFY(drive::answer(QStringLiteral("تغییر به دوره مالی")));
        // The switch to an older year runs behind the waiting display, so the current year is read
        // once that is gone.
        QTRY_VERIFY(!Waiting::_shared().isShown());
        QCOMPARE(G::year(), 0);
        QVERIFY(!find<MyBtn>("deleteLatestYear"));
    }

    // A cancelled backup must not count as taken. The closing then stops at the backup step, and
    // no second row appears in the year table.
    void cancelledBackupKeepsTheStepOpen()
    {
        backupYields.reset();
        ScreenHooks::open("ActivityAddOrEditYear");
        settle();
        auto *form = top<ActivityAddOrEditYear>();
        QVERIFY(form);
        form->edtName()->setText(QStringLiteral("دوره دوم"));
        click("backup");
        QCOMPARE(backups, 1);
        QVERIFY(!form->backupTaken());
        click("startClosing");
        QCOMPARE(drive::dialogText(), QStringLiteral("ابتدا فایل پشتیبان تهیه کنید."));
        QVERIFY(drive::answer(S::ok())); // its button starts the backup again
        QCOMPARE(backups, 2);
        QVERIFY(!form->backupTaken());
        QCOMPARE(count("year"), 1);

        // A name of blanks passes the form and is refused by the closing with the general text.
        backupYields = QStringLiteral("/tmp/b");
        click("backup");
        QVERIFY(form->backupTaken());
        form->edtName()->setText(QStringLiteral("   "));
        click("startClosing");
        QVERIFY(drive::answer(S::yes()));
        // The refusal arrives after the confirmation, from the event loop, so the dialog's text
        // has to be awaited.
        QTRY_COMPARE(drive::dialogText(),
                     QStringLiteral("دوره مالی ایجاد نشد. هیچ انتقالی ثبت نشده است. لطفاً دوباره تلاش کنید."));
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(count("year"), 1);
    }

    // With the real backup behind the save dialog: the archive is written and both screens go on.
    void realBackupLetsTheScreensGoOn()
    {
        QTemporaryDir out;
        // Puts the real backup in place of the counting hook. The next init() installs the
        // counting hook again.
        ActivitySettings::install();
        // The chosen name has no extension, yet the archive is looked for as year.kvx below: the
        // ending is added to what the user picks. The chooser holds a reference to the temporary
        // directory and is emptied at the end, before the directory goes.
        ActivitySettings::setSavePathChooser([&out](QWidget *, const QString &) { return out.filePath("year"); });
        ScreenHooks::open("ActivityAddOrEditYear");
        settle();
        auto *form = top<ActivityAddOrEditYear>();
        QVERIFY(form);
        click("backup");
        QTRY_VERIFY_WITH_TIMEOUT(form->backupTaken(), 30000);
        QVERIFY(ZipReader::verify(out.filePath("year.kvx")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("فایل پشتیبان"));
        drive::closeDialogs();
        // The second half starts from the year list, so the form of the first half is taken away
        // before the year changes.
        Common::closePage(form);
        settle();

        fix->addYear(1);
        G::setYear(1);
        // Without this the check after the second backup could pass on the archive left by the
        // first.
        QFile::remove(out.filePath("year.kvx"));
        ScreenHooks::open("ActivityYear");
        settle();
        click("deleteLatestYear");
        QVERIFY(drive::tapRow(QStringLiteral("پشتیبان‌گیری از اطلاعات")));
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("فایل پشتیبان آماده است"), 30000);
        QVERIFY(ZipReader::verify(out.filePath("year.kvx")));
        ActivitySettings::setSavePathChooser({});
    }

    // The deletion begins with a backup and goes no further if that is cancelled: no confirmation
    // follows, the row keeps remove = 0 and the year stays current.
    void cancelledBackupDeletesNothing()
    {
        fix->addYear(1);
        G::setYear(1);
        backupYields.reset();
        ScreenHooks::open("ActivityYear");
        settle();
        click("deleteLatestYear");
        QCOMPARE(drive::dialogTitle(), QStringLiteral("حذف آخرین دوره مالی"));
        QVERIFY(drive::tapRow(QStringLiteral("پشتیبان‌گیری از اطلاعات")));
        // Lets the cancellation arrive from its timer before the checks, which would otherwise
        // pass simply because no answer had come yet.
        settle();
        QCOMPARE(backups, 1);
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(count("year", "year_id = 1 AND remove = 0"), 1);
        QCOMPARE(G::year(), 1);
    }

    void refusedWhileSynchronising()
    {
        ScreenHooks::open("ActivityAddOrEditYear");
        settle();
        auto *form = top<ActivityAddOrEditYear>();
        form->edtName()->setText(QStringLiteral("دوره دوم"));
        // Taken before the flag is raised, so the refusal below comes from the running
        // synchronisation and not from a missing backup.
        click("backup");
        QVERIFY(form->backupTaken());
        Sync::setRunning(true);
        click("startClosing");
        QCOMPARE(drive::dialogTitle(), S::attention());
        QCOMPARE(drive::dialogText(), S::system_doing_sync_prosecc());
        QVERIFY(drive::answer(S::ok()));
        settle();
        QVERIFY(Sync::isRunning()); // the run's flag is not ours to lower
        QCOMPARE(count("year"), 1);
        QVERIFY(top<ActivityAddOrEditYear>());

        // The deletion refuses at its confirmation, before the password.
        Common::closePage(form);
        settle();
        fix->addYear(1);
        G::setYear(1);
        ScreenHooks::open("ActivityYear");
        settle();
        // Opens the confirmation directly, leaving out the backup that normally leads to it,
        // because only the step after it is tested.
        top<ActivityYear>()->showDeleteConfirmationAfterBackup();
        settle();
        QVERIFY(drive::answer(QStringLiteral("حذف دوره")));
        QCOMPARE(drive::dialogText(), S::system_doing_sync_prosecc());
        QVERIFY(Sync::isRunning());
        QCOMPARE(count("year", "year_id = 1 AND remove = 0"), 1);
    }

    // The whole life of a second year: closing year 0 creates it, the user switches back and
    // forth, and its deletion returns to year 0.
    void closeSwitchAndDelete()
    {
        const qint64 customer = fix->person(QStringLiteral("مشتری"));
        // An unpaid sale of 1000 gives the new year exactly one opening row of 1000.0, the same
        // document that the deletion counts at the end.
        fix->sale(customer, "1000");
        ScreenHooks::open("ActivityYear");
        settle();
        QVERIFY(top<ActivityYear>());
        click("closeYear");
        auto *form = top<ActivityAddOrEditYear>();
        QVERIFY(form);
        form->edtName()->setText(QStringLiteral("دوره دوم"));
        form->edtInfo()->setText(QStringLiteral("از اول فروردین"));
        click("backup");
        click("startClosing");
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ادامه"));
        QVERIFY(drive::answer(S::yes()));
        // The server reports 0 as its last year, so the new year becomes 1, the id that the checks
        // below use.
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("شروع دوره مالی جدید"), 30000);
        QCOMPARE(drive::dialogText(), QStringLiteral("عملیات با موفقیت به پایان رسید."));
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(!Sync::isRunning());
        QVERIFY(drive::answer(S::ok()));
        // Fetched after the dialog is answered, because the form above it has closed by then and
        // the list has new contents.
        auto *screen = top<ActivityYear>();
        QVERIFY(screen); // the form closed, the list was rebuilt
        QCOMPARE(G::year(), 1);
        QCOMPARE(Year::getCurrentYearName(), QStringLiteral("دوره دوم"));
        QCOMPARE(tableValues(screen->findChild<QWidget *>("currentYear")).value(0),
                 Test::bold(QStringLiteral("دوره دوم")));
        QCOMPARE(
            count("pay_recive", QStringLiteral("year = 1 AND receiver_id = %1 AND amount = '1000.0'").arg(customer)),
            1);
        // The closing service starts no synchronisation by itself, as its own tests check, so this
        // one comes from the screen.
        QVERIFY(fix->account.syncStarts() >= 1);

        // Back to the closed year and forward again.
        screen->showYearActions(0);
        settle();
        QVERIFY(drive::tapRow(QStringLiteral("تغییر به دوره مالی ")));
        QVERIFY(drive::answer(QStringLiteral("تغییر به دوره مالی")));
        QTRY_VERIFY(!Waiting::_shared().isShown());
        QCOMPARE(G::year(), 0);
        screen->showYearActions(1);
        settle();
        QVERIFY(drive::tapRow(QStringLiteral("تغییر به دوره مالی ")));
        QCOMPARE(G::year(), 1);

        // Deleting the new year after a backup.
        const int before = fix->account.syncStarts();
        click("deleteLatestYear");
        QVERIFY(drive::tapRow(QStringLiteral("پشتیبان‌گیری از اطلاعات")));
        QTRY_COMPARE(drive::dialogTitle(), QStringLiteral("فایل پشتیبان آماده است"));
        QVERIFY(drive::answer(QStringLiteral("حذف دوره")));
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("حذف دوره مالی"), 30000);
        QCOMPARE(drive::dialogText(), QStringLiteral("دوره مالی و 1 سند وابسته حذف شد."));
        QVERIFY(!Sync::isRunning());
        QCOMPARE(G::year(), 0);
        // The row stays in the table with remove = 1, so its id remains known locally.
        QCOMPARE(count("year", "year_id = 1 AND remove = 1"), 1);
        QVERIFY(fix->account.syncStarts() > before);
        QVERIFY(!find<MyBtn>("deleteLatestYear"));
    }

    // The form writes the changed row, closes and starts one synchronisation; an empty title
    // leaves it open with a message.
    void editingAYear()
    {
        ScreenHooks::open("ActivityAddOrEditYear", {{"year_id", 0}});
        settle();
        auto *form = top<ActivityAddOrEditYear>();
        QVERIFY(form);
        QCOMPARE(form->edtName()->text(), QStringLiteral("دوره اول"));
        form->edtName()->setText(QString());
        form->save();
        settle();
        QCOMPARE(drive::dialogText(), QStringLiteral("عنوان دوره مالی نمی\u200cتواند خالی باشد."));
        QVERIFY(drive::answer(S::ok()));
        form->edtName()->setText(QStringLiteral("سال ۱۴۰۴"));
        form->edtInfo()->setText(QStringLiteral("شرح"));
        // Counts from here, so the single start expected below belongs to this save.
        fix->account.resetSyncStarts();
        form->save();
        settle();
        QVERIFY(!top<ActivityAddOrEditYear>());
        // send_to_server = 0 marks the row as waiting to be sent, which the synchronisation then
        // started depends on.
        QCOMPARE(count("year", "year_id = 0 AND name = 'سال ۱۴۰۴' AND info = 'شرح' AND send_to_server = 0"), 1);
        QCOMPARE(fix->account.syncStarts(), 1);
    }

    void helpOpensTheFiscalYearPage()
    {
        QUrl opened;
        // Catches the address instead of starting a browser, and returns true to report it as
        // opened. The lambda refers to a local, so the opener is emptied at the end of the test.
        Common::setUrlOpener([&](const QUrl &u) {
            opened = u;
            return true;
        });
        ScreenHooks::open("ActivityYear");
        settle();
        click("help");
        QCOMPARE(opened.path(), QStringLiteral("/akademi/fiscal_year"));
        QCOMPARE(opened.scheme(), QStringLiteral("https"));
        Common::setUrlOpener({});
    }

    // Both screens in both themes; KESTROVA_SHOT_DIR keeps the pictures for a look.
    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        // Set before any screen is built, and before bg_light() is read for the window's own
        // background.
        G::selected_theme_id = theme;
        // The pictures are taken of the host's window, so it has to paint the theme's background
        // behind the screens as well.
        QPalette pal = host->window()->palette();
        pal.setColor(QPalette::Window, MyColors::bg_light());
        host->window()->setPalette(pal);
        host->window()->setAutoFillBackground(true);
        // The program's own interface font, as the main window sets it.
        AppFonts::registerBundled();
        QFont font = QApplication::font();
        font.setFamily(AppFonts::interfaceFamily());
        QApplication::setFont(font);
        // Two more years and a remark give the list something to draw: year 2 is current, and
        // years 0 and 1 are the others.
        fix->addYear(1);
        fix->addYear(2);
        DB::update("year", {{"info", "سال مالی گذشته"}}, {{"year_id", qint64(2)}}, false);
        G::setYear(2);
        ScreenHooks::open("ActivityYear");
        QVERIFY(drive::keepShot(host->window(), "year_list", theme));
        ScreenHooks::open("ActivityAddOrEditYear");
        QVERIFY(drive::keepShot(host->window(), "year_new", theme));
        // Takes the empty form away so that the edit form opens over the list, as it does when a
        // user picks a year.
        Common::closePage(host->top());
        ScreenHooks::open("ActivityAddOrEditYear", {{"year_id", 1}});
        QVERIFY(drive::keepShot(host->window(), "year_edit", theme));
    }
};

// The screens are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestYearScreens)
#include "tst_year_screens.moc"
