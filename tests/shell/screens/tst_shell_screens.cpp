/*
 * Runs the shell's screens on an environment made for each test: startup to the welcome, password
 * or main screen, closing, the side menu, account switching and the theme change. A test that
 * needs an account calls seedAccount() first and start() after it, then polls the top page of
 * MyNavi until the expected screen is there. Other tests build a single screen without the main
 * window and hand it a callback, a clock or a tab factory of their own. Login, preferences,
 * database, sync state and theme id are process-wide, so init() and cleanup() put them back around
 * each test.
 */
#include "TempEnv.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "shell/ShutdownHooks.h"
#include "shell/StartupSequence.h"
#include "shell/StartupState.h"
#include "shell/screens/ActivityMain.h"
#include "shell/screens/ActivityPassword.h"
#include "shell/screens/AppDrawer.h"
#include "shell/screens/MainWindow.h"
#include "ui/MyNavi.h"
#include "shell/screens/ShellScreens.h"
#include "shell/screens/Splash.h"
#include "shell/screens/ThemeCircularReveal.h"
#include "shell/screens/VersionChangesPage.h"
#include "ui/AnimatedClipRect.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

#include <memory>

class tst_ShellScreens : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshInstallShowsWelcome();
    void seededAccountReachesTheMainScreen();
    void failedCheckShowsRetryAtOnce();
    void closingAsksAndYesDisposesFirst();
    void passwordScreenAtStart();
    void passwordCellsTypeBackspaceAndPaste();
    void passwordScreenShowsItsPicture_data();
    void passwordScreenShowsItsPicture();
    void requestPassGuardsTheOperation();
    void lockedScreenLeavesThroughPassword();
    void mainScreenTabsAndFlags();
    void twoBackRequestsWithinTwoSecondsLeave();
    void doubleBackNoticeCoversNoTab_data();
    void doubleBackNoticeCoversNoTab();
    void drawerRefusesSwitchingWhileSyncing();
    void drawerSwitchesAccounts();
    void drawerAccountListSlidesOpenAndShut();
    void themeRevealCoversThenUncovers();
    void versionLineOpensTheVersionPage();

private:
    void seedAccount(const QString &user);
    void start();
    // Null while another page is on top, so it serves both as the condition to poll for and as the
    // way to the screen.
    ActivityMain *mainScreen() const { return qobject_cast<ActivityMain *>(MyNavi::navi()->top()); }
    static QPushButton *dialogButton(const char *name);

    // Declared before the window, so it is destroyed after it.
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<MainWindow> m_window;
};

void tst_ShellScreens::init()
{
    m_env = std::make_unique<TempEnv>();
    QSettings ini(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("account/default_server"), QStringLiteral("https://default.example"));
    // QSettings may hold changes in memory for a while. sync() writes them to the file, so
    // reload() on the next line can read the default server.
    ini.sync();
    InstallSettings::reload();
    MyPreferences::loadPref(true);
    StartupState::setLastDbCheckOk(true);
    StartupSequence::resetStepRoutines();
    // The drawer refuses to switch accounts while this is true, so no test may inherit it.
    Sync::setRunning(false);
}

void tst_ShellScreens::cleanup()
{
    for (MyPopupDialog *d : MyPopup::openDialogs())
        d->dismiss();
    Common::dismissWait();
    // Null in tests that never call start(). destroyWindow() avoids the question that close()
    // would raise.
    if (m_window)
        m_window->destroyWindow();
    m_window.reset();
    // Pages waiting for a deferred deletion go now, before the database and the environment they
    // may use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closed before the environment is dropped, so no database is left open for the next test.
    DB::dispose();
    Sync::setRunning(false);
    // Removed key by key, or a leftover such as intro_pass would make the next test meet a
    // password screen.
    for (const QString &key : MyPreferences::getPrefrences().getKeys())
        MyPreferences::getPrefrences().remove(key);
    G::onAccountChanged();
    // Theme tests leave 1 here, and it is a plain variable that clearing the preferences does not
    // reset.
    G::selected_theme_id = 0;
    m_env.reset();
}

// Makes the user the current login and also adds it to the account list. With several calls the
// last user is current and the earlier ones appear as other accounts in the drawer.
void tst_ShellScreens::seedAccount(const QString &user)
{
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("secret"));
    Login::setStoreName(QStringLiteral("فروشگاه ") + user);
    // A server on this machine itself, so a connection attempt goes to no outside host.
    Login::setServer(QStringLiteral("127.0.0.1:9"));
    Login::addAccountToArray(user, Login::getLoginStoreName(), QStringLiteral("secret"), QString(), QString(),
                             QStringLiteral("127.0.0.1:9"), false);
    // The key starts with the user name, as in shop1LastSync, so each seeded account has a past
    // sync of its own.
    MyPreferences::getPrefrences().setString(user + QStringLiteral("LastSync"), QStringLiteral("2024-05-01 10:00:00"));
}

void tst_ShellScreens::start()
{
    m_window = std::make_unique<MainWindow>();
    // Needs the window, so it comes after the constructor, and before showing, because the startup
    // that follows opens the installed screens.
    ShellScreens::install(m_window.get());
    m_window->showAndFocus();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Null when no dialog is open or the topmost one lacks the button. Tests poll it with QTRY_VERIFY
// before they click.
QPushButton *tst_ShellScreens::dialogButton(const char *name)
{
    MyPopupDialog *d = MyPopup::topmost();
    return d ? d->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
}

void tst_ShellScreens::freshInstallShowsWelcome()
{
    start();
    // No account was seeded, so startup ends at the welcome page and, as checked below, opens no
    // database.
    QTRY_COMPARE(MyNavi::navi()->top()->objectName(), QStringLiteral("welcomePage"));
    QCOMPARE(MyNavi::navi()->depth(), 1);
    QVERIFY(!DB::isOpen());
}

void tst_ShellScreens::seededAccountReachesTheMainScreen()
{
    seedAccount(QStringLiteral("shop1"));
    start();
    // Startup has to create and open the account's database first, so this gets 20 seconds instead
    // of QtTest's usual 5.
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    ActivityMain *main = mainScreen();
    // The main screen has replaced the splash; it does not lie on top of it.
    QCOMPARE(MyNavi::navi()->depth(), 1);
    QCOMPARE(main->currentTab(), 0);
    // In tab order: the position in this list is the tab index.
    const QStringList labels{QStringLiteral("پیشخوان"), QStringLiteral("اشخاص"), QStringLiteral("انبار"),
                             QStringLiteral("امور مالی"), QStringLiteral("گزارشات")};
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(main->tabButton(i)->text(), labels[i]);
        QCOMPARE(main->tabButton(i)->toolTip(), labels[i]);
    }
    QVERIFY(main->tabButton(0)->isChecked());
    QVERIFY(DB::isOpen());

    // The side menu opens from the tab's app bar and shows the account.
    auto *menu = main->currentPage()->findChild<QToolButton *>(QStringLiteral("menuButton"));
    QVERIFY(menu);
    menu->click();
    // The drawer object exists right after the click; its appearance on screen is waited for
    // separately.
    QVERIFY(main->drawer());
    QTRY_VERIFY(main->drawer()->isVisible());
    auto *user = main->drawer()->findChild<QLabel *>(QStringLiteral("userName"));
    QCOMPARE(user->text(), QStringLiteral("shop1"));
    // findChild() also finds hidden widgets, so null means that the badge was not built for this
    // account.
    QVERIFY(!main->drawer()->findChild<QLabel *>(QStringLiteral("employeeBadge")));
}

void tst_ShellScreens::failedCheckShowsRetryAtOnce()
{
    seedAccount(QStringLiteral("shop1"));
    // The file is written before startup has made the account's folder, and opening a file for
    // writing does not create folders.
    QVERIFY(QDir().mkpath(LOAD_DB::dbDir(QStringLiteral("shop1"))));
    QFile bad(LOAD_DB::dbFilePath(QStringLiteral("shop1")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // 65536 equal bytes, which no database can be read from, so the startup check has to fail.
    bad.write(QByteArray(64 * 1024, '\x11'));
    bad.close();
    start();
    // init() set the flag to true, so seeing false means that this run's check has finished.
    QTRY_VERIFY(!StartupState::lastDbCheckOk());
    auto *splash = qobject_cast<Splash *>(MyNavi::navi()->top());
    QVERIFY(splash);
    QVERIFY(splash->isRetryShown());

    // Repaired (here: the file removed); the button runs the sequence again.
    QFile::remove(LOAD_DB::dbFilePath(QStringLiteral("shop1")));
    splash->retryButton()->click();
    // With the bad file gone, the second run gets through and ends at the main screen.
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
}

void tst_ShellScreens::closingAsksAndYesDisposesFirst()
{
    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    QVERIFY(DB::isOpen());
    bool windowShownWhenDisposed = false;
    bool disposed = false;
    // Takes over the disposal, so it must close the database itself for the last check to hold. It
    // first notes whether the window is still shown.
    Shutdown::setDisposeHandler([&] {
        windowShownWhenDisposed = m_window->isVisible();
        DB::dispose();
        disposed = true;
    });
    m_window->close();
    // close() has only opened the question so far.
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(dialogButton("popupNo"));
    dialogButton("popupNo")->click();
    QVERIFY(m_window->isVisible());
    // «No» must leave the database open too, since work goes on in the same window.
    QVERIFY(DB::isOpen());

    m_window->close();
    QTRY_VERIFY(dialogButton("popupYes"));
    dialogButton("popupYes")->click();
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(disposed);
    QVERIFY(windowShownWhenDisposed);
    QVERIFY(!DB::isOpen());
}

void tst_ShellScreens::passwordScreenAtStart()
{
    seedAccount(QStringLiteral("shop1"));
    // This switch asks for the code at startup; intro_pass holds the code itself.
    MyPreferences::setString(QStringLiteral("request_intro_pass"), QStringLiteral("1"));
    MyPreferences::setString(QStringLiteral("intro_pass"), QStringLiteral("1234"));
    start();
    ActivityPassword *screen = nullptr;
    // The assignment inside the condition keeps the page found by the successful poll. The extra
    // parentheses mark it as intended.
    QTRY_VERIFY_WITH_TIMEOUT((screen = qobject_cast<ActivityPassword *>(MyNavi::navi()->top())), 20000);
    // At startup there is no page to go back to, so the screen offers no cancel.
    QVERIFY(!screen->cancelButton());
    QTest::keyClicks(screen->codeField(), QStringLiteral("1111"));
    QCOMPARE(screen->codeField()->text(), QString()); // wrong: cleared for another try
    QCOMPARE(MyNavi::navi()->top(), screen);
    // There is no confirm button: the fourth digit submits the code.
    QTest::keyClicks(screen->codeField(), QStringLiteral("1234"));
    QTRY_VERIFY(mainScreen());
    QCOMPARE(MyNavi::navi()->depth(), 1);
}

void tst_ShellScreens::passwordCellsTypeBackspaceAndPaste()
{
    MyPreferences::setString(QStringLiteral("intro_pass"), QStringLiteral("1234"));
    int succeeded = 0;
    // Built on its own, without the shell; a correct code only raises the counter, and the screen
    // stays open for the next steps.
    ActivityPassword screen([&succeeded] { ++succeeded; }, true);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    PinCodeField *code = screen.codeField();
    QCOMPARE(code->length(), 4);
    QTRY_COMPARE(QApplication::focusWidget(), code->cell(0));

    // A digit fills its cell and moves the focus on to the next.
    QTest::keyClick(code->cell(0), '1');
    QCOMPARE(code->cell(0)->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), code->cell(1));
    QTest::keyClick(code->cell(1), 'x'); // not a digit: nothing moves
    QCOMPARE(code->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), code->cell(1));
    // Built by hand because the digit exists only as the event's text; no key code stands for it.
    // The field stores it as the plain digit 2.
    QKeyEvent persianTwo(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("۲")); // counts as 2
    QApplication::sendEvent(code->cell(1), &persianTwo);
    QCOMPARE(code->text(), QStringLiteral("12"));
    QCOMPARE(QApplication::focusWidget(), code->cell(2));

    // Backspace on an empty cell goes back and clears the previous digit, down to the first.
    QTest::keyClick(code->cell(2), Qt::Key_Backspace);
    QCOMPARE(code->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), code->cell(1));
    // Cell 1 is empty now, so this clears the 1 in cell 0. The next press finds the first cell
    // empty with none before it, and the focus stays.
    QTest::keyClick(code->cell(1), Qt::Key_Backspace);
    QTest::keyClick(code->cell(0), Qt::Key_Backspace);
    QCOMPARE(code->text(), QString());
    QCOMPARE(QApplication::focusWidget(), code->cell(0));

    // A pasted whole code fills every cell from the first, wherever the cursor is.
    QTest::keyClick(code->cell(0), '9');
    // The spaces are dropped, so this counts as the whole code 5678. It is pasted in cell 1 and
    // must still replace the 9 typed in cell 0.
    QGuiApplication::clipboard()->setText(QStringLiteral("5 6 7 8"));
    QTest::keyClick(code->cell(1), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(code->text(), QString()); // 5678 is wrong: cleared for a new try
    QCOMPARE(succeeded, 0);
    QCOMPARE(QApplication::focusWidget(), code->cell(0));
    QGuiApplication::clipboard()->setText(QStringLiteral("1234"));
    QTest::keyClick(code->cell(0), Qt::Key_V, Qt::ControlModifier);
    // Submitted by the paste alone, with no further key.
    QCOMPARE(succeeded, 1);
}

void tst_ShellScreens::passwordScreenShowsItsPicture_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << 0;
    QTest::newRow("dark") << 1;
}

void tst_ShellScreens::passwordScreenShowsItsPicture()
{
    QFETCH(int, theme);
    // Set before the screen is built, so the picture and the background colour belong to the same
    // theme.
    G::selected_theme_id = theme;
    ActivityPassword screen([] {}, false);
    screen.resize(400, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto *picture = screen.findChild<QLabel *>(QStringLiteral("passwordPicture"));
    QVERIFY(picture);
    QCOMPARE(picture->pixmap().height(), 180);
    // Painted, not only loaded: the picture's area holds more than the background.
    const QRect at(picture->mapTo(&screen, QPoint(0, 0)), picture->size());
    // Renders the whole screen and cuts out the label's area, so the picture is judged as drawn
    // over its real background.
    const QImage shot = screen.grab().toImage().copy(at);
    const QRgb background = MyColors::bg_gray().rgb();
    int painted = 0;
    // Each comparison adds 0 or 1, so this counts the pixels that differ from the background.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            painted += shot.pixel(x, y) != background;
    // More than a twentieth must differ: an area of 200 by 180 has 36000 pixels and needs over
    // 1800.
    QVERIFY2(painted > shot.width() * shot.height() / 20, qPrintable(QString::number(painted)));
}

void tst_ShellScreens::requestPassGuardsTheOperation()
{
    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    int ran = 0;
    ActivityPassword::requestPass([&ran] { ++ran; }); // no password: at once, nothing opens
    // Checked right after the call: without a password the operation runs inside requestPass().
    QCOMPARE(ran, 1);
    QVERIFY(mainScreen());

    MyPreferences::setString(QStringLiteral("intro_pass"), QStringLiteral("1234"));
    ActivityPassword::requestPass([&ran] { ++ran; });
    ActivityPassword *screen = nullptr;
    QTRY_VERIFY((screen = qobject_cast<ActivityPassword *>(MyNavi::navi()->top())));
    // Unlike at startup, there is a screen to return to, so cancelling is offered.
    QVERIFY(screen->cancelButton());
    QCOMPARE(screen->cancelButton()->text(), QStringLiteral("لغو"));
    screen->cancelButton()->click();
    QTRY_VERIFY(mainScreen());
    QCOMPARE(ran, 1); // cancelled: the guarded operation does not run

    ActivityPassword::requestPass([&ran] { ++ran; });
    QTRY_VERIFY((screen = qobject_cast<ActivityPassword *>(MyNavi::navi()->top())));
    QTest::keyClicks(screen->codeField(), QStringLiteral("4321"));
    // A wrong code neither runs the operation nor closes the screen, which takes the next attempt.
    QCOMPARE(ran, 1);
    QTest::keyClicks(screen->codeField(), QStringLiteral("1234"));
    // One run from the call without a password and one from this code; the cancelled call added
    // none.
    QCOMPARE(ran, 2);
    QTRY_VERIFY(mainScreen());
    // The password page was taken off the stack again, not left under the main screen.
    QCOMPARE(MyNavi::navi()->depth(), 1);
}

void tst_ShellScreens::lockedScreenLeavesThroughPassword()
{
    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    // Set only after startup, so the main screen was reached without a question.
    MyPreferences::setString(QStringLiteral("intro_pass"), QStringLiteral("1234"));
    // Any second page will do. It makes the depth 2, so the later 1 shows that all pages were
    // replaced, not just the top one.
    Common::openActivity(new QWidget);
    QCOMPARE(MyNavi::navi()->depth(), 2);
    // The locked screen's way out: the password replaces every page and cannot be cancelled.
    ScreenHooks::open(QStringLiteral("ActivityPassword.lock"));
    ActivityPassword *screen = nullptr;
    QTRY_VERIFY((screen = qobject_cast<ActivityPassword *>(MyNavi::navi()->top())));
    QVERIFY(!screen->cancelButton());
    QCOMPARE(MyNavi::navi()->depth(), 1);
    QTest::keyClicks(screen->codeField(), QStringLiteral("1234"));
    QTRY_VERIFY(mainScreen());
    QCOMPARE(MyNavi::navi()->depth(), 1);
}

void tst_ShellScreens::mainScreenTabsAndFlags()
{
    int built = 0;
    bool dueFlag = false;
    // Stands in for the Financial tab and records each build and the flag passed to it. It
    // captures locals, so it has to be cleared before the test returns.
    ActivityMain::setTabFactory(ActivityMain::Financial, [&](const MainTabContext &ctx) {
        ++built;
        dueFlag = ctx.dueSoonCheques;
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("financialTab"));
        return w;
    });
    ActivityMain screen(ActivityMain::Products);
    QCOMPARE(screen.currentTab(), 2);
    // No factory is set for this tab, so a placeholder page fills it.
    QCOMPARE(screen.currentPage()->objectName(), QStringLiteral("placeholderTab"));
    // Switches to tab 3 and builds it with the due-soon flag set.
    screen.openDueCheques();
    QCOMPARE(screen.currentTab(), 3);
    QCOMPARE(screen.currentPage()->objectName(), QStringLiteral("financialTab"));
    QVERIFY(dueFlag);
    screen.tabButton(3)->click(); // tapping the tab shows it unfiltered
    // A tap on the tab already shown builds it again, this time without the flag: two builds in
    // all.
    QCOMPARE(built, 2);
    QVERIFY(!dueFlag);
    screen.openBirthdays();
    QCOMPARE(screen.currentTab(), 1);
    QVERIFY(screen.birthdaysFlag());
    // The factories belong to the class, not to this screen, and would outlive the locals they
    // capture.
    ActivityMain::clearTabFactories();
}

void tst_ShellScreens::twoBackRequestsWithinTwoSecondsLeave()
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    // The notice needs a widget to appear on, and no main window exists here. The host is a local,
    // so it is unset again at the end.
    Common::setHost(&host, nullptr);
    qint64 now = 10000;
    // The screen reads the time from this variable, so the test moves the clock without waiting.
    ActivityMain screen(0, [&now] { return now; });
    QSignalSpy left(&screen, &ActivityMain::left);
    QVERIFY(!screen.requestLeave());
    QTRY_VERIFY(Common::currentSnackBar());
    QVERIFY(Common::currentSnackBar()->findChildren<QLabel *>().size() > 0);
    // The first request was at 10000. This one at 12500 comes 2500 ms later, too late to be the
    // second, so it counts as a new first one.
    now += 2500;
    QVERIFY(!screen.requestLeave());
    // 14000 is 1500 ms after the request at 12500, within the two seconds, so this one leaves.
    now += 1500;
    QVERIFY(screen.requestLeave());
    QCOMPARE(left.count(), 1);
    Common::setHost(nullptr, nullptr);
}

void tst_ShellScreens::doubleBackNoticeCoversNoTab_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("theme");
    // Two themes by two sizes make four rows, named for example "800x600 light".
    for (int theme : {0, 1})
        for (const QSize size : {QSize(800, 600), QSize(1280, 900)})
            QTest::addRow("%dx%d %s", size.width(), size.height(), theme ? "dark" : "light") << size << theme;
}

// Esc on the main screen asks for a second one in a notice that leaves every tab label in view.
void tst_ShellScreens::doubleBackNoticeCoversNoTab()
{
    QFETCH(QSize, size);
    QFETCH(int, theme);
    G::selected_theme_id = theme;
    QWidget host;
    host.resize(size);
    // Owned by the host. The clock stands still, so the time limit plays no part here.
    auto *screen = new ActivityMain(
        0, [] { return qint64(10000); }, &host);
    auto *fill = new QVBoxLayout(&host);
    // Without margins the tabs reach the edges of the host, as close to the notice as they can
    // get.
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(screen);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    Common::setHost(&host, nullptr);
    QSignalSpy left(screen, &ActivityMain::left);
    screen->tabButton(0)->setFocus();
    QTest::keyClick(screen->tabButton(0), Qt::Key_Escape);
    QTRY_VERIFY(Common::currentSnackBar() && Common::currentSnackBar()->isVisible());
    // The first Esc only shows the notice and does not leave.
    QCOMPARE(left.count(), 0);
    QWidget *notice = Common::currentSnackBar();
    auto *text = notice->findChild<MyText *>(QStringLiteral("snackText"));
    QVERIFY(text);
    QCOMPARE(text->sourceText(), QStringLiteral("برای خروج، دوباره دکمه بازگشت را بزنید."));
    // Its sign is the exit door: the notice's own close button is its only cross.
    auto *sign = notice->findChild<QLabel *>(QStringLiteral("snackIcon"));
    QVERIFY(sign);
    QCOMPARE(sign->property("iconKind").toInt(), int(MyIcons::Kind::Exit));
    // Notice and tabs have different parents, so both are mapped to the host before they are
    // compared.
    const QRect shown(notice->mapTo(&host, QPoint(0, 0)), notice->size());
    QVERIFY2(host.rect().contains(shown), "the notice leaves the window");
    for (int i = 0; i < ActivityMain::tabLabels().size(); ++i) {
        QToolButton *tab = screen->tabButton(i);
        const QRect label(tab->mapTo(&host, QPoint(0, 0)), tab->size());
        QVERIFY2(!shown.intersects(label), qPrintable(QStringLiteral("the notice covers tab %1").arg(i)));
    }
    // Pictures are saved only when this variable names a folder, for example as
    // double_back_800x600_dark.png. They take no part in the checks.
    if (const QString dir = qEnvironmentVariable("KESTROVA_SHOTS"); !dir.isEmpty())
        host.grab().save(QStringLiteral("%1/double_back_%2x%3_%4.png")
                             .arg(dir)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(theme ? QStringLiteral("dark") : QStringLiteral("light")));
    Common::setHost(nullptr, nullptr);
    G::selected_theme_id = 0;
}

void tst_ShellScreens::drawerRefusesSwitchingWhileSyncing()
{
    // The order matters: shop1 is seeded last and so is the current account, while other is the
    // one to switch to.
    seedAccount(QStringLiteral("other"));
    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    mainScreen()->openDrawer();
    AppDrawer *drawer = mainScreen()->drawer();
    // The rows are built when the list is first opened, so they can be looked up only after this.
    drawer->setAccountListOpen(true);
    auto *row = drawer->findChild<QPushButton *>(QStringLiteral("otherAccount_other"));
    QVERIFY(row);
    // The current account is not offered as one to switch to.
    QVERIFY(!drawer->findChild<QPushButton *>(QStringLiteral("otherAccount_shop1")));
    QVERIFY(drawer->findChild<QPushButton *>(QStringLiteral("addAccountButton")));

    // Set after startup, so only the clicks that follow see a running sync.
    Sync::setRunning(true);
    row->click();
    QTRY_VERIFY(MyPopup::topmost());
    QVERIFY(MyPopup::topmost()->findChildren<QLabel *>().size() > 0);
    QCOMPARE(Login::getLoginUserName(), QStringLiteral("shop1"));
    // Login and open database must stay on the same account; a refusal changes neither.
    QCOMPARE(DB::openedForUserName(), QStringLiteral("shop1"));
    // Removed so that the next dialog found is the one raised by the add button.
    MyPopup::topmost()->dismiss();
    drawer->findChild<QPushButton *>(QStringLiteral("addAccountButton"))->click();
    QTRY_VERIFY(MyPopup::topmost());
    QCOMPARE(Login::getLoginUserName(), QStringLiteral("shop1"));
}

void tst_ShellScreens::drawerSwitchesAccounts()
{
    seedAccount(QStringLiteral("other"));
    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    ActivityMain *main = mainScreen();
    main->openDrawer();
    main->drawer()->setAccountListOpen(true);
    main->drawer()->findChild<QPushButton *>(QStringLiteral("otherAccount_other"))->click();
    // Checked without waiting: login and database have both changed by the time the click returns.
    QCOMPARE(Login::getLoginUserName(), QStringLiteral("other"));
    QCOMPARE(DB::openedForUserName(), QStringLiteral("other"));
    // The main screen stays; only its tab reloads.
    QCOMPARE(mainScreen(), main);
    QVERIFY(!main->drawer()->isAccountListOpen());
    // The label is looked up anew in each poll, because the drawer's content may be rebuilt after
    // the switch.
    QTRY_COMPARE(main->drawer()->findChild<QLabel *>(QStringLiteral("userName"))->text(), QStringLiteral("other"));
}

void tst_ShellScreens::themeRevealCoversThenUncovers()
{
    // Without a window there is nothing to cover: the theme switches at once.
    int switched = 0;
    bool done = false;
    // With a null window both callbacks run before play() returns, so the checks need no waiting.
    ThemeCircularReveal::play(
        QPoint(), nullptr, [&] { ++switched; }, [&] { done = true; });
    QCOMPARE(switched, 1);
    QVERIFY(done);

    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    mainScreen()->openDrawer();
    AppDrawer *drawer = mainScreen()->drawer();
    auto *button = drawer->findChild<QToolButton *>(QStringLiteral("themeButton"));
    QVERIFY(button);
    button->click();
    // The id changes at once, under the picture.
    QCOMPARE(G::selected_theme_id, 1);
    // The choice is also saved. If nothing had been stored, value_or(0) would give 0 and the
    // comparison would fail.
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0), 1);
    auto *layer = m_window->findChild<ThemeRevealLayer *>();
    QVERIFY(layer);
    // Mouse input passes through the picture to the widgets under it.
    QVERIFY(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Read before the event loop runs again, so the animation has not moved yet.
    QCOMPARE(layer->progress(), 0.0);
    // The layer removes itself at the end, so the wait is for it to be gone from the window.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<ThemeRevealLayer *>(), 3000);

    // The rebuilt menu's button shows the moon, turned and grown into place in 360 ms.
    button = mainScreen()->drawer()->findChild<QToolButton *>(QStringLiteral("themeButton"));
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("پوستهٔ تیره"));
    auto *turn = button->findChild<QVariantAnimation *>(QStringLiteral("themeIconAnimation"));
    QVERIFY(turn);
    QCOMPARE(turn->duration(), 360);
    QTRY_COMPARE(turn->state(), QAbstractAnimation::Stopped);
    QCOMPARE(turn->currentValue().toDouble(), 1.0);
}

// Opening and shutting are each checked twice: right after the click, when the state has changed
// but the slide is still under way, and again once it has ended.
void tst_ShellScreens::drawerAccountListSlidesOpenAndShut()
{
    seedAccount(QStringLiteral("other"));
    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    mainScreen()->openDrawer();
    AppDrawer *drawer = mainScreen()->drawer();
    QTRY_VERIFY(drawer->isVisible());
    // Closed at first: the list is not even built.
    QVERIFY(!drawer->isAccountListOpen());
    QVERIFY(!drawer->findChild<QPushButton *>(QStringLiteral("otherAccount_other")));
    auto *toggle = drawer->findChild<QToolButton *>(QStringLiteral("accountsToggle"));
    QVERIFY(toggle);
    QCOMPARE(toggle->arrowType(), Qt::DownArrow);

    toggle->click();
    QVERIFY(drawer->isAccountListOpen());
    auto *clip = drawer->findChild<AnimatedClipRect *>(QStringLiteral("otherAccountsClip"));
    QVERIFY(clip);
    // The state already says open, while the clip is still on its way from 0 to 1.
    QVERIFY(clip->progress() < 1.0); // it slides, it does not jump
    QTRY_COMPARE(clip->progress(), 1.0);
    auto *row = drawer->findChild<QPushButton *>(QStringLiteral("otherAccount_other"));
    QVERIFY(row);
    QVERIFY(row->isVisible());
    // The slide ends with enough height for a whole row, not a cut one.
    QVERIFY(clip->height() >= row->height());
    QCOMPARE(toggle->arrowType(), Qt::UpArrow);

    toggle->click();
    QVERIFY(!drawer->isAccountListOpen());
    // Shutting also starts from the open position and takes time.
    QVERIFY(clip->progress() > 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(clip->progress(), 0.0, 3000);
    QCOMPARE(clip->height(), 0);
    // The row still exists after the list is shut; it is hidden by the clip, not deleted.
    QVERIFY(!row->isVisible());
    QCOMPARE(toggle->arrowType(), Qt::DownArrow);
    // Shut again, the same list opens once more.
    toggle->click();
    QTRY_COMPARE(clip->progress(), 1.0);
    // The same clip object: reopening reuses the list instead of building a second one beside it.
    QCOMPARE(drawer->findChild<AnimatedClipRect *>(QStringLiteral("otherAccountsClip")), clip);
}

void tst_ShellScreens::versionLineOpensTheVersionPage()
{
    seedAccount(QStringLiteral("shop1"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(mainScreen(), 20000);
    ActivityMain *main = mainScreen();
    main->currentPage()->findChild<QToolButton *>(QStringLiteral("menuButton"))->click();
    // drawer() is null until the menu has been opened, so it is tested before its visibility.
    QTRY_VERIFY(main->drawer() && main->drawer()->isVisible());
    auto *line = main->drawer()->findChild<QPushButton *>(QStringLiteral("versionLine"));
    QVERIFY(line);
    // The line's words are in labels inside the button, so they are gathered from its children. If
    // the version is not found, the joined texts become the failure message.
    QStringList texts;
    for (QLabel *l : line->findChildren<QLabel *>())
        texts << l->text();
    QVERIFY2(texts.contains(QStringLiteral("شماره نسخه: ۳.۵.۱")), qPrintable(texts.join(u'|')));

    line->click();
    // The drawer is gone as soon as the click returns; the page itself is waited for.
    QVERIFY(!main->drawer());
    QTRY_VERIFY(qobject_cast<VersionChangesPage *>(MyNavi::navi()->top()));
    auto *page = MyNavi::navi()->top();
    QCOMPARE(page->objectName(), QStringLiteral("/version-changes"));
    // The page lies on top of the main screen, so closing it leads back to the same main object.
    QCOMPARE(MyNavi::navi()->depth(), 2);
    page->findChild<QToolButton *>(QStringLiteral("_CloseButton"))->click();
    // The cast gives both sides of the comparison the type QWidget pointer.
    QTRY_COMPARE(MyNavi::navi()->top(), static_cast<QWidget *>(main));
    QCOMPARE(MyNavi::navi()->depth(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include must follow the
// class because its Q_OBJECT is in this .cpp file.
QTEST_MAIN(tst_ShellScreens)
#include "tst_shell_screens.moc"
