/*
 * Drives a MainWindow through opening, resizing, closing, navigation, shortcuts and theme events,
 * and checks what a user would meet on screen. init() gives each test a fresh environment and
 * replaces the splash's start routine with a counter, so the splash stays the first page instead
 * of leading on to another screen. Tests that need a running window call openWindow(), then reach
 * the pages through MyNavi and answer questions by clicking buttons of the topmost popup, found by
 * object name. Start routine, dispose handler and database check result are process-wide, so
 * init() sets them anew before each test.
 */
#include "TempEnv.h"
#include "core/MyPreferences.h"
#include "core/AppEvents.h"
#include "shell/ShutdownHooks.h"
#include "shell/StartupState.h"
#include "ui/Intents.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/MyApp.h"
#include "ui/MyNavi.h"
#include "shell/screens/Splash.h"
#include "ui/AppFonts.h"
#include "ui/MyPopup.h"
#include "ui/UnsavedWork.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensAtItsSize();
    void reopensWhereItWasClosed();
    void splashContent();
    void closeAsks_data();
    void closeAsks();
    void closeBeforeTheGuardIsOn();
    void oneQuestionAtATime();
    void openEditorsAskBeforeQuitting();
    void retryFollowsTheDatabaseCheck();
    void navigatorStack();
    void intentsReachTheTopScreenOnly();
    void themeEventRestylesWithTheSavedFont();

private:
    void openWindow();
    static QPushButton *dialogButton(const char *name);

    // Declared before m_env, so plain member destruction would drop the environment first.
    // cleanup() therefore resets the window by hand before the environment.
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<TempEnv> m_env; // each test's own configuration folder
    // Runs of the splash's start routine. openWindow() waits for exactly 1, so a test that opens
    // another window puts this back to 0 first.
    int m_starts = 0;
};

void tst_MainWindow::init()
{
    m_env = std::make_unique<TempEnv>();
    m_starts = 0;
    // A test may leave this false, and a splash built in that state shows its retry button from
    // the start.
    StartupState::setLastDbCheckOk(true);
    // Only counts. With no startup work done, the splash is still on top when openWindow()
    // returns.
    Splash::setStartRoutine([this](Splash &) { ++m_starts; });
    // The handlers set by tests capture their locals by reference, so one from an earlier test
    // must not run when a later test closes its window.
    Shutdown::setDisposeHandler(nullptr);
}

// QtTest runs this after each test and each data row, also after a failed one, so a dialog may
// still be open and m_window may be null here.
void tst_MainWindow::cleanup()
{
    for (MyPopupDialog *d : MyPopup::openDialogs())
        d->dismiss();
    m_window.reset();
    // deleteLater() waits for an event loop. Delivering the pending deletions by hand destroys
    // those objects now, while the environment still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Splash::setStartRoutine(nullptr);
    // Last, so whatever the window and its pages do while they are torn down still finds the
    // environment in place.
    m_env.reset();
}

void tst_MainWindow::openWindow()
{
    // make_unique builds the new window before the assignment deletes an old one, so a test that
    // reopens resets m_window first.
    m_window = std::make_unique<MainWindow>();
    m_window->showAndFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The splash starts its routine some time after the window is shown, so the count is polled.
    // Once it is 1, the close guard can be relied on as well.
    QTRY_COMPARE(m_starts, 1);
}

// Closed at a size and place of the user's, the window opens there next time; a window closed
// before it was shown leaves the last place as it was.
void tst_MainWindow::reopensWhereItWasClosed()
{
    openWindow();
    const QRect screen = m_window->screen()->availableGeometry();
    m_window->resize(520, 410);
    // Measured from the available area, not from 0,0, so a panel at the top or left of the screen
    // does not push the window elsewhere.
    m_window->move(screen.topLeft() + QPoint(30, 25));
    // A window system may carry out a move later; reading the geometry before it settles would
    // record the wrong place.
    QTRY_COMPARE(m_window->pos(), screen.topLeft() + QPoint(30, 25));
    const QRect closedAt = m_window->geometry();
    // close() would be held back by the guard with a question; destroyWindow() takes the window
    // down without one.
    m_window->destroyWindow();
    m_window.reset();

    m_starts = 0;
    openWindow();
    QCOMPARE(m_window->geometry(), closedAt);
    m_window->destroyWindow();
    m_window.reset();

    // Stays alive until the test returns, beside the window opened below.
    MainWindow never;
    never.close();
    m_starts = 0;
    openWindow();
    QCOMPARE(m_window->geometry(), closedAt);
}

// Searches the topmost dialog only. The result is null when no dialog is open or it has no button
// of that name, so callers first make sure that the question is up.
QPushButton *tst_MainWindow::dialogButton(const char *name)
{
    MyPopupDialog *d = MyPopup::topmost();
    return d ? d->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
}

void tst_MainWindow::opensAtItsSize()
{
    openWindow();
    // The fresh environment holds no saved place, so the window takes its default size, centred on
    // the screen.
    QCOMPARE(m_window->size(), QSize(800, 600));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kestrova"));
    const QPoint offCentre = m_window->geometry().center() - m_window->screen()->availableGeometry().center();
    // Allows a few pixels for rounding: an offset of 2,1 adds up to 3 and passes, 3,2 adds up to 5
    // and fails.
    QVERIFY2(offCentre.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    // Below the minimum on both sides, so each side is raised to 300. The 400 by 350 that follows
    // is above it and is taken as asked.
    m_window->resize(120, 80);
    QCOMPARE(m_window->size(), QSize(300, 300));
    m_window->resize(400, 350);
    QCOMPARE(m_window->size(), QSize(400, 350));
    // A resize after the splash is gone is harmless.
    MyNavi::navi()->pushAndRemoveAll(new QWidget);
    // The replaced splash may be waiting for a deferred deletion. Forcing it here makes sure the
    // next resize runs without a splash.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window->resize(500, 400);
    QCOMPARE(m_window->size(), QSize(500, 400));
}

void tst_MainWindow::splashContent()
{
    openWindow();
    auto *splash = qobject_cast<Splash *>(MyNavi::navi()->top());
    QVERIFY(splash);
    // The splash sets its own direction against the right-to-left one of the app around it.
    QCOMPARE(splash->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(m_window->app()->layoutDirection(), Qt::RightToLeft);
    auto *picture = splash->findChild<QLabel *>(QStringLiteral("splashPicture"));
    QVERIFY(picture);
    // The width of the pixmap itself, not of the label that holds it.
    QCOMPARE(picture->pixmap().width(), 140);
    auto *title = splash->findChild<QLabel *>(QStringLiteral("splashTitle"));
    QCOMPARE(title->text(), QStringLiteral("Kestrova"));
    QVERIFY(title->font().bold());
}

// The answer is the object name of the button to click. Each row is a full run of closeAsks() with
// its own init() and cleanup().
void tst_MainWindow::closeAsks_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("yes") << QByteArray("popupYes") << true;
    QTest::newRow("no") << QByteArray("popupNo") << false;
}

void tst_MainWindow::closeAsks()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, closes);
    int disposed = 0;
    bool visibleWhenDisposed = false;
    // Notes whether the window is still visible at the moment of disposal, which proves the order
    // of the two steps.
    Shutdown::setDisposeHandler([&] {
        ++disposed;
        visibleWhenDisposed = m_window->isVisible();
    });
    openWindow();
    QVERIFY(m_window->isPreventClose());

    // close() returns false because the request is only turned into a question; the window goes
    // later, from the click on the answer.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    MyPopupDialog *d = MyPopup::topmost();
    QVERIFY(d);
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("popupTitle"))->text(), QStringLiteral("خروج"));
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("popupDesc"))->text(),
             QStringLiteral("آیا برای خروج از برنامه مطمئن هستید؟"));
    QCOMPARE(dialogButton("popupYes")->text(), QStringLiteral("بله"));
    QCOMPARE(dialogButton("popupNo")->text(), QStringLiteral("خیر"));

    QTest::mouseClick(dialogButton(answer.constData()), Qt::LeftButton);
    // Compared right after the click with no waiting, so the disposal has to happen inside the
    // click handler.
    QCOMPARE(disposed, closes ? 1 : 0);
    QCOMPARE(m_window->isVisible(), !closes);
    if (closes) {
        // The database goes first, the window after it.
        QVERIFY(visibleWhenDisposed);
    } else {
        // Still guarded: the next request asks again.
        QVERIFY(m_window->isPreventClose());
        // The answered dialog may take a moment to leave the list. Without the wait, the check
        // below could find the old dialog instead of a new one.
        QTRY_VERIFY(MyPopup::openDialogs().isEmpty());
        QVERIFY(!m_window->close());
        QVERIFY(MyPopup::topmost());
    }
}

void tst_MainWindow::closeBeforeTheGuardIsOn()
{
    // openWindow() is not used here: it waits until the splash has started, and by then the guard
    // is on.
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    // The splash turns the guard on only after it has been shown.
    QVERIFY(!m_window->isPreventClose());
    QVERIFY(m_window->close());
    QVERIFY(MyPopup::openDialogs().isEmpty());
}

void tst_MainWindow::oneQuestionAtATime()
{
    openWindow();
    // The results are ignored; what counts is that the second request finds the first question
    // open and adds none.
    m_window->close();
    m_window->close();
    QCOMPARE(MyPopup::openDialogs().size(), 1);
}

namespace {

// A page with typed work: its question is a dialog whose «بله» lets the program go.
class EditorPage : public QWidget, public UnsavedWork
{
public:
    explicit EditorPage(QString name, QStringList *asked) : m_name(std::move(name)), m_asked(asked) { }
    // Public so that a test can turn a page into one with nothing to ask.
    bool unsaved = true;
    bool hasUnsavedWork() const override { return unsaved; }
    // Returns at once with the dialog open. Quitting goes on only if «بله» calls quit; the other
    // button drops it, and the window stays.
    void askBeforeQuit(std::function<void()> quit) override
    {
        *m_asked << m_name;
        MyPopup::dialogAlert(m_name, {.desc = m_name,
                                      .yes = QStringLiteral("بله"),
                                      .no = QStringLiteral("لغو"),
                                      .yes_work =
                                          [this, quit] {
                                              // Cleared before quit() so that this page reports no
                                              // unsaved work when the quit goes on to the next
                                              // page.
                                              unsaved = false;
                                              quit();
                                          },
                                      .no_work = [] {}});
    }

private:
    QString m_name;
    // Not owned. The list must live as long as a close request can reach this page.
    QStringList *m_asked;
};

} // namespace

// Editors holding typed work ask their own questions, top page first, in place of the general
// one; staying in one keeps the window; a second close request meanwhile asks nothing more.
void tst_MainWindow::openEditorsAskBeforeQuitting()
{
    int disposed = 0;
    Shutdown::setDisposeHandler([&] { ++disposed; });
    openWindow();
    QStringList asked;
    // The pages lie, from bottom to top: splash, lower, clean, holder with upper inside. The
    // questions are expected from upper, then lower.
    auto *lower = new EditorPage(QStringLiteral("خرید"), &asked);
    auto *holder = new QWidget; // an editor inside a page, as in the three-sales screen
    auto *upper = new EditorPage(QStringLiteral("فروش"), &asked);
    upper->setParent(holder);
    auto *clean = new EditorPage(QStringLiteral("تمیز"), &asked);
    clean->unsaved = false;
    MyNavi::navi()->push(lower);
    MyNavi::navi()->push(clean);
    MyNavi::navi()->push(holder);

    QVERIFY(!m_window->close());
    // One name only: the search stops at the first page with unsaved work, and upper is found
    // although it is a child of the page on the stack.
    QCOMPARE(asked, QStringList{QStringLiteral("فروش")});
    QVERIFY(!m_window->close());
    QCOMPARE(MyPopup::openDialogs().size(), 1);
    QTest::mouseClick(dialogButton("popupNo"), Qt::LeftButton);
    QCOMPARE(disposed, 0);
    QVERIFY(m_window->isVisible());

    QTRY_VERIFY(MyPopup::openDialogs().isEmpty());
    QVERIFY(!m_window->close());
    // Staying left upper unsaved, so the new request asks it again: the names are now فروش twice.
    QCOMPARE(asked.size(), 2);
    QTest::mouseClick(dialogButton("popupYes"), Qt::LeftButton);
    // «بله» in upper lets the quit go on by itself, with no new close(). clean is passed over and
    // lower becomes the third name.
    QTRY_COMPARE(asked.size(), 3);
    QCOMPARE(asked.last(), QStringLiteral("خرید"));
    QCOMPARE(disposed, 0);
    QTest::mouseClick(dialogButton("popupYes"), Qt::LeftButton);
    // lower was the last page with unsaved work. Disposal follows at once, with no general
    // question after it.
    QCOMPARE(disposed, 1);
    QVERIFY(!m_window->isVisible());
}

void tst_MainWindow::retryFollowsTheDatabaseCheck()
{
    openWindow();
    auto *splash = qobject_cast<Splash *>(MyNavi::navi()->top());
    QVERIFY(splash);
    QVERIFY(!splash->isRetryShown());

    StartupState::setLastDbCheckOk(false);
    // Checked without waiting: the splash on screen follows the flag as soon as it is set.
    QVERIFY(splash->isRetryShown());
    QCOMPARE(splash->retryButton()->text(), QStringLiteral("تلاش دوباره"));
    QTest::mouseClick(splash->retryButton(), Qt::LeftButton);
    // One start from openWindow() and one from the retry button.
    QCOMPARE(m_starts, 2);

    StartupState::setLastDbCheckOk(true);
    QVERIFY(!splash->isRetryShown());

    // A splash built while the check stands failed shows the button from the start.
    StartupState::setLastDbCheckOk(false);
    Splash fresh;
    QVERIFY(fresh.isRetryShown());
}

void tst_MainWindow::navigatorStack()
{
    openWindow();
    MyNavi *navi = MyNavi::navi();
    QCOMPARE(navi, m_window->app()->navigator());
    QVariant popped;
    auto *page = new QLabel(QStringLiteral("صفحه"));
    // The callback receives the value given to pop(), here 42, once the page is taken off.
    navi->push(page, [&](const QVariant &result) { popped = result; });
    QCOMPARE(navi->top(), page);
    // The splash counts as a page: 1 + 1 = 2.
    QCOMPARE(navi->depth(), 2);
    QVERIFY(navi->pop(42));
    QCOMPARE(popped, QVariant(42));
    QVERIFY(qobject_cast<Splash *>(navi->top()));
    // Only the splash is left, and the last page cannot be popped, so pop() returns false.
    QVERIFY(!navi->pop());

    auto *main = new QWidget;
    navi->pushAndRemoveAll(main);
    // The splash went with the rest; a plain push would have given 2.
    QCOMPARE(navi->depth(), 1);
    QCOMPARE(navi->top(), main);
}

void tst_MainWindow::intentsReachTheTopScreenOnly()
{
    openWindow();
    int lowerSaves = 0;
    int saves = 0;
    int prints = 0;
    int exits = 0;
    auto *lower = new QWidget;
    // Bound to the same intent as the screen pushed above it, so a save that leaked down would
    // show in lowerSaves.
    bindIntent<SaveIntent>(lower, [&] { ++lowerSaves; });
    MyNavi::navi()->push(lower);
    auto *screen = new QWidget;
    bindIntent<SaveIntent>(screen, [&] { ++saves; });
    bindIntent<PrintIntent>(screen, [&] { ++prints; });
    bindIntent<ExitIntent>(screen, [&] { ++exits; });
    MyNavi::navi()->push(screen);
    // The keys are meant for the focused page, and focus may arrive only after the push has
    // settled.
    QTRY_VERIFY(screen->hasFocus());

    QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(screen, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(screen, Qt::Key_Escape);
    QCOMPARE(saves, 1);
    QCOMPARE(prints, 1);
    QCOMPARE(exits, 1);
    QCOMPARE(lowerSaves, 0);

    // A dialog above the screen keeps the keys to itself, window-wide shortcuts included.
    int windowKeys = 0;
    auto *windowWide = new QShortcut(QKeySequence(Qt::Key_F3), m_window.get());
    connect(windowWide, &QShortcut::activated, this, [&] { ++windowKeys; });
    // First shows that the shortcut works with no dialog open. Otherwise a count that stays at 1
    // further down would prove nothing.
    QTest::keyClick(screen, Qt::Key_F3);
    QCOMPARE(windowKeys, 1);
    MyPopupDialog *d = MyPopup::message(QStringLiteral("توجه"), {.canselable = false});
    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(d, Qt::Key_F3);
    QCOMPARE(saves, 1);
    QCOMPARE(windowKeys, 1);
}

void tst_MainWindow::themeEventRestylesWithTheSavedFont()
{
    TempEnv env;
    MyPreferences::loadPref();
    // Saved before the window opens, so the font is already in the preferences when the theme
    // event arrives.
    MyPreferences::setString(QStringLiteral("app_font"), QStringLiteral("Vazir"));
    openWindow();
    QWidget *page = MyNavi::navi()->top();
    AppEvents::sendIsLightTheme(true);
    QCOMPARE(AppFonts::interfaceFamily(), QStringLiteral("Vazir"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("Vazir"));
    // The pages stay where they were.
    QCOMPARE(MyNavi::navi()->top(), page);

    MyPreferences::setString(QStringLiteral("app_font"), QString());
    // Between the two events only the setting changes; the new family shows with the same window
    // still open.
    AppEvents::sendIsLightTheme(false);
    QCOMPARE(AppFonts::interfaceFamily(), QStringLiteral("IRANSansX"));
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
