#include "../SignInFixture.h"
#include "account/AccountHooks.h"
#include "db/LOAD_DB.h"
#include "schema/DBHelper.h"

#include "account/screens/AccountScreens.h"
#include "account/screens/ActivityLogin.h"
#include "account/screens/ActivityMustLogin.h"
#include "account/screens/ActivitySessions.h"
#include "account/screens/AuthPageLayout.h"
#include "account/screens/AuthTextField.h"
#include "ui/MyBtn.h"
#include "core/Connectivity.h"
#include "db/TableRegistry.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace signintest;

// The server, the installed hooks and the main page factory are set once in initTestCase(). What a
// test can disturb (network status, scripted replies, host, mainAsked) is set again in init(), so
// a test that swaps one of these need not undo it.
class TestSignInScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Usable between initTestCase() and cleanupTestCase(), where net holds an environment.
    StandInServer &server() { return net->server(); }
    std::unique_ptr<QWidget> window;
    // Owned by window through its layout, so this pointer dangles after window.reset() until the
    // next init().
    QStackedWidget *stack = nullptr;
    std::unique_ptr<StackedPageNavigator> nav;
    // Goes up by one each time the main page factory runs. A successful sign-in is read from it: 0
    // means still outside, 1 means the main page was requested exactly once.
    int mainAsked = 0;

    QWidget *top() const { return nav->top(); }
    // Gives null when the top page is of another type, which lets QTRY_VERIFY poll it until the
    // wanted page arrives.
    template <class T>
    T *topAs() const
    {
        return qobject_cast<T *>(nav->top());
    }
    // Collects from all open dialogs at once, so a test can look for a message without knowing
    // which dialog carries it or in what order they were opened.
    static QStringList dialogTexts()
    {
        QStringList out;
        for (MyPopupDialog *d : MyPopup::openDialogs())
            for (QLabel *l : d->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    out << l->text();
        return out;
    }
    // Closes from the top down until nothing is left to close, then runs the event loop for a
    // moment so that work posted by the closing is done before the caller goes on.
    static void closeDialogs()
    {
        while (MyPopup::closeTopmost()) { }
        QTest::qWait(20);
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // server.
        QVERIFY2(net->ok(), qPrintable(net->error()));
        seedStandIn(server());
        // A fixed answer keeps the result independent of the day on which the tests run.
        DB::setCurrentYearSource([] { return qint64(0); });
        // What the program wires at start: the schema makes a signed-in account's database.
        LOAD_DB::setAccountPreparer([] { DBHelper::createFoldersAndDB(); });
        AccountHooks::install();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // The label stands for the real main page. Its object name is what the tests look for on
        // top of the stack, and the counter shows how many times it was built.
        Common::setMainPageFactory([this] {
            ++mainAsked;
            auto *l = new QLabel(QStringLiteral("main"));
            l->setObjectName(QStringLiteral("mainPage"));
            return l;
        });
        AccountScreens::install();
    }
    void cleanupTestCase()
    {
        forgetAccounts();
        TableRegistry::clear();
        net.reset();
    }
    void init()
    {
        forgetAccounts();
        mainAsked = 0;
        server().clearScripts();
        // Puts back the neutral status, since two of the tests install a provider of their own and
        // it would otherwise stay in force for the next test.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
        window = std::make_unique<QWidget>();
        window->resize(800, 700);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        // Common receives bare pointers here and does not own them, which is why cleanup() clears
        // them before the window and navigator are destroyed.
        Common::setHost(window.get(), nav.get());
        window->show();
        // Visibility and focus checks in the tests need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        closeDialogs();
        Waiting::_shared().hide();
        Common::setHost(nullptr, nullptr);
        // Deletes the stack and the pages in it while nav still exists. The host was cleared a
        // line earlier, so Common no longer points at either object.
        window.reset();
        nav.reset();
        QTest::qWait(20);
    }

    // Walks the whole way by keyboard once the sign-in page is open: Return in the user name field
    // moves the focus to the password, and Return there submits the form.
    void freshInstallSignsInFromTheWelcomeScreen()
    {
        Common::closeAllOpenMustLogin();
        QTRY_VERIFY(topAs<ActivityMustLogin>());
        auto *welcome = topAs<ActivityMustLogin>();
        QVERIFY(!welcome->findChild<AuthPageLayout *>()->backButton());
        welcome->signInButton()->click();
        QTRY_VERIFY(topAs<ActivityLogin>());
        auto *login = topAs<ActivityLogin>();
        QTest::keyClicks(login->userNameField()->field(), QStringLiteral("demo"));
        QTest::keyClick(login->userNameField()->field(), Qt::Key_Return);
        QVERIFY(login->passwordField()->field()->hasFocus());
        QTest::keyClicks(login->passwordField()->field(), QStringLiteral("demo1234"));
        QCOMPARE(login->edtPassword()->text(), QStringLiteral("demo1234"));
        QTest::keyClick(login->passwordField()->field(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(mainAsked == 1, 5000);
        QTRY_VERIFY(top() && top()->objectName() == QLatin1String("mainPage"));
        // The welcome and sign-in pages have been removed, not just covered, so there is nothing
        // to go back to from the main page.
        QCOMPARE(nav->count(), 1);
        QCOMPARE(Login::getLoginUserName(), QStringLiteral("demo"));
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(MyPopup::openDialogs().isEmpty());
    }

    void welcomeWithoutPasswordStays()
    {
        Login::setLoginUserName(QStringLiteral("demo")); // a user name alone is not signed in
        Common::closeAllOpenMustLogin();
        QTRY_VERIFY(topAs<ActivityMustLogin>());
        // Nothing signals that a page will not move on, so the test gives it 50 ms to do so
        // wrongly before checking that the count is still 0.
        QTest::qWait(50);
        QCOMPARE(mainAsked, 0);
        Login::setLoginPassword(QStringLiteral("demo1234"));
        // Storing the password does not move the page by itself in this test; update() makes it
        // look at the stored account again, and now both parts are present.
        topAs<ActivityMustLogin>()->update();
        QTRY_COMPARE(mainAsked, 1);
    }

    void backReturnsToTheWelcomeScreen()
    {
        Common::closeAllOpenMustLogin();
        QTRY_VERIFY(topAs<ActivityMustLogin>());
        topAs<ActivityMustLogin>()->signInButton()->click();
        QTRY_VERIFY(topAs<ActivityLogin>());
        topAs<ActivityLogin>()->findChild<AuthPageLayout *>()->backButton()->click();
        QTRY_VERIFY(topAs<ActivityMustLogin>());
        // Going back leaves one page on the stack, not a second welcome page above the old one.
        QCOMPARE(nav->count(), 1);
    }

    void noConnectionShowsTheRetryView()
    {
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        auto *login = new ActivityLogin;
        Common::openActivity(login);
        login->edtUserName()->setText(QStringLiteral("demo"));
        // A wrong password makes the two outcomes distinguishable: offline gives the retry view,
        // while a request that gets through gives the refusal dialog checked at the end.
        login->edtPassword()->setText(QStringLiteral("wrong"));
        login->signInButton()->click();
        QTRY_VERIFY(login->retryView());
        QVERIFY(login->retryView()->isVisible());
        QVERIFY(!login->signInButton()->isVisible());
        QVERIFY(!Waiting::_shared().isShown());

        // The connection comes back before the retry, so the same form can now reach the server.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
        auto *retry = login->retryView()->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QVERIFY(retry);
        retry->click();
        QTRY_VERIFY(!login->retryView());
        QVERIFY(login->signInButton()->isVisible());
        QCOMPARE(login->userNameField()->field()->text(), QStringLiteral("demo"));
        // The retried attempt reached the service and was refused there.
        QTRY_VERIFY_WITH_TIMEOUT(dialogTexts().contains(QStringLiteral("نام کاربری یا کلمه عبور اشتباه است.")), 5000);
    }

    // A server that does not answer on a working network is not blamed on the network; the
    // retry view closes with × and Esc, and a retry shows that it is trying.
    void retryViewSaysWhyClosesAndShowsProgress()
    {
        // Nothing listens on this port, so the attempt fails although the network is reported as
        // online. That combination must give the no-answer text and not the one about a missing
        // connection.
        Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Online; });
        auto *login = new ActivityLogin;
        Common::openActivity(login);
        // Escape is sent to the widget with the focus, and Qt reports a focus widget only while a
        // window of the application is active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        login->edtUserName()->setText(QStringLiteral("demo"));
        login->edtPassword()->setText(QStringLiteral("demo1234"));
        // Looks the view up on each call, because it is removed and made again between attempts.
        // Without a view the result is an empty string.
        auto retryText = [login] {
            auto *t =
                login->retryView() ? login->retryView()->findChild<MyText *>(QStringLiteral("retryText")) : nullptr;
            return t ? t->sourceText() : QString();
        };

        login->signInButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(login->retryView(), 10000);
        QCOMPARE(retryText(), Common::serverReachText(Common::ServerReach::NoAnswer));
        QVERIFY(retryText() != QStringLiteral("اتصال به اینترنت یافت نشد."));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : login->retryView(), Qt::Key_Escape);
        QTRY_VERIFY(!login->retryView());
        QVERIFY(login->signInButton()->isVisible());

        login->signInButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(login->retryView(), 10000);
        auto *close = login->retryView()->findChild<QToolButton *>(QStringLiteral("closeArrow"));
        QVERIFY(close);
        close->click();
        QTRY_VERIFY(!login->retryView());

        login->signInButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(login->retryView(), 10000);
        auto *retry = login->retryView()->findChild<QPushButton *>(QStringLiteral("retryButton"));
        // Taken before the click, so the progress text can be told apart and the return to the
        // resting text can be checked afterwards.
        const QString idle = retry->text();
        retry->click();
        QVERIFY(!retry->isEnabled());
        QVERIFY(retry->text() != idle);
        // The second failure keeps the same view and button: the pointer found before the click is
        // still used here.
        QTRY_VERIFY_WITH_TIMEOUT(retry->isEnabled(), 10000);
        QCOMPARE(retry->text(), idle);
        QVERIFY(login->retryView());
        // Takes the closed-port address out of use again, so later tests do not inherit it.
        Login::setServer(QString());
    }

    void tooManyDevicesDialog()
    {
        // Two devices with different gaps: the first has a token and a model but an empty
        // last-seen time, the second has a null token and neither platform nor model. The checks
        // below expect a fallback text for each gap and a disabled button for the null token.
        server().script(
            Role::SignInPrimary, QStringLiteral("signIn"), 0,
            Reply::json(
                R"({"massage":"login_to_many","activeSessions":[{"token":"a","platform":"android","device_model":"Phone","last_seen":""},{"token":null,"platform":"","device_model":""}]})"));
        auto *login = new ActivityLogin;
        Common::openActivity(login);
        login->edtUserName()->setText(QStringLiteral("demo"));
        login->edtPassword()->setText(QStringLiteral("demo1234"));
        login->login();
        QTRY_VERIFY_WITH_TIMEOUT(
            MyPopup::topmost() && MyPopup::topmost()->objectName() == QLatin1String("tooManyDevices"), 5000);
        MyPopupDialog *dialog = MyPopup::topmost();
        const auto buttons = dialog->findChildren<QPushButton *>(QStringLiteral("removeSessionButton"));
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons[0]->isEnabled());
        QVERIFY(!buttons[1]->isEnabled()); // no token: nothing to end
        const auto seen = dialog->findChildren<MyText *>(QStringLiteral("lastSeenLine"));
        QVERIFY(seen[0]->sourceText().endsWith(QStringLiteral("آخرین فعالیت: دستگاه ناشناس")));
        const auto devices = dialog->findChildren<MyText *>(QStringLiteral("deviceLine"));
        QCOMPARE(devices[1]->sourceText(), QStringLiteral("دستگاه ناشناس"));

        buttons[0]->click();
        QTRY_COMPARE(MyPopup::openDialogs().size(), 2); // the confirmation over it
        // Drops the scripted sign-in reply before the removal reply is put in place.
        server().clearScripts();
        server().script(Role::SignInPrimary, QStringLiteral("removeSessionsForLogin"), 0,
                        Reply::json(R"({"result":"error","message":"ab"})"));
        const auto confirmButtons = MyPopup::topmost()->findChildren<QPushButton *>();
        QPushButton *yes = nullptr;
        for (QPushButton *b : confirmButtons)
            if (b->text().contains(QStringLiteral("خروج از این دستگاه")))
                yes = b;
        QVERIFY(yes);
        yes->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialogTexts().contains(QStringLiteral("خطا در سرور. دوباره تلاش کنید")), 5000);
        QCOMPARE(server()
                     .requests(Role::SignInPrimary, QStringLiteral("removeSessionsForLogin"))
                     .last()
                     .http.field(QStringLiteral("token_for_remove")),
                 QStringLiteral("a"));
        // The error text was just found and one dialog is left, so the device list and the
        // confirmation have both been closed.
        QCOMPARE(MyPopup::openDialogs().size(), 1); // "ab" is too short to be shown
    }

    void sessionsScreenPutsThisDeviceFirst()
    {
        auto *login = new ActivityLogin;
        Common::openActivity(login);
        login->edtUserName()->setText(QStringLiteral("demo"));
        login->edtPassword()->setText(QStringLiteral("demo1234"));
        // Added before signing in, so the other device is already known to the server and this
        // device must be moved ahead of it.
        server().addSession({QStringLiteral("demo"), QStringLiteral("tab"), QStringLiteral("ios"),
                             QStringLiteral("Tablet"), QStringLiteral("10.1.1.1"),
                             QStringLiteral("2025-03-01 08:00:00")});
        login->login();
        QTRY_VERIFY_WITH_TIMEOUT(mainAsked == 1, 5000);
        auto *screen = new ActivitySessions;
        Common::openActivity(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 5000);
        QCOMPARE(screen->sessions().first().token, Login::getToken());
        auto *first = screen->listView()->findChild<QWidget *>(QStringLiteral("thisDeviceRow"));
        QVERIFY(first);
        QVERIFY(!first->findChild<QToolButton *>(QStringLiteral("removeSession")));
        const int before = screen->sessions().size();

        // Opens the confirmation directly for the token "tab"; the row's own button is not part of
        // this check.
        screen->removeSeasonPopup(QStringLiteral("tab"));
        QTRY_VERIFY(MyPopup::topmost());
        QPushButton *yes = nullptr;
        for (QPushButton *b : MyPopup::topmost()->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("بله"))
                yes = b;
        QVERIFY(yes);
        yes->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded() && screen->sessions().size() == before - 1, 5000);

        // A refused list closes the screen.
        server().script(Role::Account, QStringLiteral("readSessions"), 0, Reply::text("no", 500));
        auto *again = new ActivitySessions;
        // Turns null when the screen is deleted, which makes the closing observable without
        // touching a dead pointer.
        QPointer<ActivitySessions> guard(again);
        Common::openActivity(again);
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
    }

    void textFieldStates()
    {
        // Declared before the field that points to it, so it is destroyed after the field.
        TextController text;
        AuthTextField::Options o;
        o.label = QStringLiteral("کلمه عبور");
        o.controller = &text;
        o.isPassword = true;
        AuthTextField pass(o);
        pass.show();
        QVERIFY(pass.isObscured());
        QCOMPARE(pass.field()->echoMode(), QLineEdit::Password);
        // isVisibleTo() tells whether the child would show if its parent did. The later fields in
        // this test are never shown, so isVisible() would be false for them whatever their state.
        QVERIFY(pass.visibilityToggle()->isVisibleTo(&pass));
        QVERIFY(!pass.clearButton()->isVisibleTo(&pass));
        pass.visibilityToggle()->click();
        QVERIFY(!pass.isObscured());
        QTest::keyClicks(pass.field(), QStringLiteral("ab"));
        pass.setIsPassword(true); // a rebuild with the same kind keeps the choice
        QVERIFY(!pass.isObscured());
        QCOMPARE(text.text(), QStringLiteral("ab"));
        QVERIFY(pass.clearButton()->isVisibleTo(&pass));
        // Without this, a click on the clear button could take the keyboard focus away from the
        // field being edited.
        QCOMPARE(pass.clearButton()->focusPolicy(), Qt::NoFocus);
        pass.clearButton()->click();
        QCOMPARE(text.text(), QString());

        TextController shown(QStringLiteral("x"));
        AuthTextField::Options r;
        r.controller = &shown;
        r.readOnly = true;
        AuthTextField ro(r);
        // The field holds "x", so it is the read-only state, not missing text, that hides the
        // clear button.
        QVERIFY(!ro.clearButton()->isVisibleTo(&ro));
        QVERIFY(!ro.visibilityToggle()->isVisibleTo(&ro));
        QVERIFY(ro.lockMark()->isVisibleTo(&ro));
        QVERIFY(ro.field()->isReadOnly());

        AuthTextField::Options plain;
        AuthTextField empty(plain);
        QVERIFY(!empty.clearButton()->isVisibleTo(&empty) && !empty.visibilityToggle()->isVisibleTo(&empty)
                && !empty.lockMark()->isVisibleTo(&empty));
    }

    void noAccessDialogAndView()
    {
        Access::noPermissionPopup();
        QTRY_VERIFY(
            dialogTexts().contains(QStringLiteral("دسترسی به این بخش محدود می‌باشد.")));
        // Comes without a parent, so the test takes ownership.
        std::unique_ptr<QWidget> view(Access::noPermissionUiSmall());
        QCOMPARE(view->layoutDirection(), Qt::RightToLeft);
        const auto texts = view->findChildren<MyText *>();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->sourceText(), QStringLiteral("دسترسی محدود"));
    }

    void pageStaysNarrow()
    {
        auto *content = new QLabel(QStringLiteral("x"));
        auto *page = new AuthPageLayout(QStringLiteral("t"), QString(), content, {}, false);
        Common::openActivity(page);
        // Wider than the limit, so a page that simply filled the window would fail the two width
        // checks.
        window->resize(1400, 700);
        QTest::qWait(50);
        QVERIFY(page->header()->width() <= AuthPageLayout::maxWidth);
        QVERIFY(page->content()->width() <= AuthPageLayout::maxWidth);
        QVERIFY(!page->backButton());
    }

    void pageEntranceRisesAndFadesOnce()
    {
        auto *content = new QLabel(QStringLiteral("x"));
        auto page =
            std::make_unique<AuthPageLayout>(QStringLiteral("t"), QString(), content, std::function<void()>{}, false);
        // Read before the first show, while the margin still has its resting value; the entrance
        // is measured against it.
        const int restTop = page->content()->layout()->contentsMargins().top();
        page->show();
        // Shown: starts lower and see-through.
        QVERIFY(page->content()->layout()->contentsMargins().top() > restTop);
        QVERIFY(page->content()->graphicsEffect());
        QTRY_COMPARE_WITH_TIMEOUT(page->content()->layout()->contentsMargins().top(), restTop, 3000);
        QTRY_VERIFY(!page->content()->graphicsEffect());
        // Showing it again does not replay the entrance.
        page->hide();
        page->show();
        QCOMPARE(page->content()->layout()->contentsMargins().top(), restTop);
        QVERIFY(!page->content()->graphicsEffect());
    }
};

// The class is defined in this .cpp file, so the moc output has to be included after it for its
// Q_OBJECT code to be built.
QTEST_MAIN(TestSignInScreens)
#include "tst_signin_screens.moc"
