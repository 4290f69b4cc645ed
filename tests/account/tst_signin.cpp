#include "shell/AppWiring.h"
#include "account/AccountHooks.h"
#include "db/LOAD_DB.h"
#include "schema/DBHelper.h"
#include "SignInFixture.h"

#include "account/AccountStatus.h"
#include "account/ActiveSessions.h"
#include "core/Connectivity.h"
#include "core/InstallSettings.h"
#include "schema/DBHelper.h"
#include "db/Settings.h"
#include "db/TableRegistry.h"
#include "shell/AccountSwitch.h"

#include <QSettings>
#include <QtTest>

using namespace signintest;

class TestSignIn : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    StandInServer &server() { return net->server(); }
    QStringList handled; // statuses passed to the connection-error road

    // Runs one login() and waits until it has settled; the flow may run a second attempt.
    void run(SignInFlow &flow, Recorder &rec)
    {
        // A flow may be run more than once with the same recorder. Clearing first makes each run's
        // events stand alone, and keeps old events from satisfying the wait below.
        rec.events.clear();
        flow.login();
        QTRY_VERIFY_WITH_TIMEOUT(rec.settled() && !rec.events.endsWith(QStringLiteral("wait")), 5000);
        // Give a possible fallback attempt its chance to start and finish.
        QTest::qWait(50);
        QTRY_VERIFY_WITH_TIMEOUT(rec.settled(), 5000);
    }

    // Recorder and flow are gone when this returns, but the account stays current in Login. The
    // rights may still be on their way then, so callers wait for them with QTRY_COMPARE.
    void signInAs(const QString &user, const QString &pass)
    {
        Recorder rec;
        rec.user = user;
        rec.pass = pass;
        SignInFlow flow(rec.ui());
        run(flow, rec);
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        seedStandIn(server());
        DB::setCurrentYearSource([] { return qint64(0); });
        // What the program wires at start: the schema makes a signed-in account's database.
        LOAD_DB::setAccountPreparer([] { DBHelper::createFoldersAndDB(); });
        AccountHooks::install();
        // Keeps title and text as one "title|text" entry. These are messages sent through Common,
        // separate from those a flow hands to its Recorder.
        Common::setMessagePresenter([this](const QString &t, const QString &x) { handled << t + '|' + x; });
    }
    void cleanupTestCase()
    {
        forgetAccounts();
        TableRegistry::clear();
        // The presenter captured this test object, so it is replaced before the object goes away.
        Common::setMessagePresenter({});
        net.reset();
    }
    void init()
    {
        forgetAccounts();
        server().clearScripts();
        server().clearLog();
        handled.clear();
        Sync::setRunning(false);
        // Some rows install a provider that reports Offline. Putting Unknown back here keeps them
        // from blocking the sign-ins that follow.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
    }

    // The limit is checked inside login() before any wait view is shown, so the event list is
    // compared straight after the call and holds nothing but the message.
    void tenSavedAccountsRefuseBeforeAnyRequest()
    {
        QList<Account> ten;
        for (int i = 0; i < 10; ++i)
            ten << Account{QStringLiteral("u%1").arg(i), {}, QStringLiteral("p"), {}, {}, {}, false};
        Login::setAccountsArray(ten);
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        flow.login();
        QCOMPARE(rec.events,
                 QStringList{QStringLiteral(
                     "message:توجه|حد نصاب ورود به حساب کاربری 10 عدد می‌باشد.")});
        // A request that slipped out would arrive a little later, so the log is read after a
        // pause.
        QTest::qWait(100);
        QVERIFY(server().requests().isEmpty());
    }

    // The retry view learns why: the system's word that there is no network, or a sign-in
    // service that the installation settings do not name (nothing is sent then).
    void noConnectionSaysWhy_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("hostSet");
        QTest::addColumn<int>("reach");
        QTest::newRow("offline") << true << true << int(Common::ServerReach::NoNetwork);
        QTest::newRow("no sign-in service") << false << false << int(Common::ServerReach::NotConfigured);
    }
    void noConnectionSaysWhy()
    {
        QFETCH(bool, offline);
        QFETCH(bool, hostSet);
        QFETCH(int, reach);
        // The path of the settings file in use comes from the environment, and the test edits that
        // file directly.
        const QString ini = qEnvironmentVariable("KESTROVA_SETTINGS");
        if (!hostSet) {
            // The QSettings object is a temporary. It is destroyed at the end of the statement,
            // which writes the change to disk before reload() reads the file.
            QSettings(ini, QSettings::IniFormat).remove(QStringLiteral("signin/primary_host"));
            InstallSettings::reload();
        }
        if (offline)
            Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        flow.login();
        // qWaitFor() returns a bool instead of leaving the test, so the settings are restored
        // below even after a timeout. The result is checked only after that.
        const bool settled = QTest::qWaitFor([&] { return rec.reach.has_value(); }, 10000);
        server().writeInstallSettings(ini);
        InstallSettings::reload();
        QVERIFY(settled);
        QCOMPARE(int(*rec.reach), reach);
        // A missing connection goes to the retry view, not to a message, and only after the wait
        // view has been dismissed.
        QCOMPARE(rec.events, (QStringList{QStringLiteral("wait"), QStringLiteral("dismiss"), QStringLiteral("retry")}));
        QVERIFY(server().requests().isEmpty());
    }

    void guardsInOrder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("shown");
        // Every later guard would also refuse this row, and synchronisation is on as well. That
        // "retry" is shown proves that the network is looked at first.
        QTest::newRow("offline first") << ""
                                       << "" << true << true << "retry";
        QTest::newRow("sync before fields")
            << ""
            << "" << true << false
            << "message:توجه|اپلیکیشن در حال همگام سازی اطلاعات می‌باشد. لطفا بعد از اتمام این فرایند، مجدد اقدام نمایید.";
        // "saved" is in the saved list and the password would be refused too. The message about
        // the saved account has to win, so that guard comes before the checks of the fields.
        QTest::newRow("saved before empty checks")
            << "saved"
            << "" << false << false
            << "message:توجه|قبلاً با این حساب کاربری وارد شده‌اید.";
        QTest::newRow("empty user only")
            << ""
            << "" << false << false << "message:توجه|نام کاربری نمی‌تواند خالی باشد.";
        // The leading blank is not cut off silently; the name is refused as typed.
        QTest::newRow("space not trimmed")
            << " demo"
            << "x" << false << false
            << "message:توجه|نام کاربری نمی‌تواند فاصله داشته باشد.";
        QTest::newRow("empty password") << "demo"
                                        << "" << false << false << "message:توجه|کلمه عبور خالی است.";
    }
    void guardsInOrder()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(bool, syncing);
        QFETCH(bool, offline);
        QFETCH(QString, shown);
        Login::setAccountsArray({Account{QStringLiteral("saved"), {}, QStringLiteral("p"), {}, {}, {}, false}});
        Sync::setRunning(syncing);
        if (offline)
            Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        Recorder rec;
        rec.user = user;
        rec.pass = pass;
        SignInFlow flow(rec.ui());
        flow.login();
        // These guards answer after login() has returned, unlike the limit of ten accounts, so the
        // test waits for all three events before comparing them.
        QTRY_VERIFY(rec.events.size() >= 3);
        QCOMPARE(rec.events, (QStringList{QStringLiteral("wait"), QStringLiteral("dismiss"), shown}));
        QVERIFY(server().requests(Role::SignInPrimary, QStringLiteral("signIn")).isEmpty());
        // The one saved account has to be still there and no other added, whichever guard refused.
        QCOMPARE(Login::howManyLogin(), 1);
        Sync::setRunning(false);
    }

    // Covers the whole effect of an owner's sign-in: what is sent, which account becomes current,
    // where it lands in the saved list, and which database is open.
    void ownerSignInMakesTheAccountCurrent()
    {
        // A signed-in account on the machine: its shop code, token and server must not travel
        // with another account's sign-in.
        Login::setLoginUserName(QStringLiteral("other"));
        Login::setLoginPassword(QStringLiteral("other-pw"));
        Login::setShopCode(QStringLiteral("sc-other"));
        Login::setToken(QStringLiteral("tk-other"));
        Login::setServer(server().host(Role::Account));
        Login::setAccountsArray({Account{QStringLiteral("other"),
                                         {},
                                         QStringLiteral("other-pw"),
                                         QStringLiteral("sc-other"),
                                         QStringLiteral("tk-other"),
                                         server().host(Role::Account),
                                         false}});
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QVERIFY2(rec.events.contains(QStringLiteral("main")), qPrintable(rec.events.join('\n')));
        QVERIFY(rec.messages().isEmpty());

        const auto sent = server().requests(Role::SignInPrimary, QStringLiteral("signIn"));
        QCOMPARE(sent.size(), 1);
        // The fields must be empty on the wire, not merely changed. The server hands out all three
        // in its reply, and values of the earlier account would tie the request to the wrong shop.
        for (const char *f : {"shop_code", "token", "server"})
            QVERIFY2(sent[0].http.field(QString::fromLatin1(f)).isEmpty(), f);
        const QString body = QString::fromUtf8(sent[0].http.body);
        QVERIFY(!body.contains(QStringLiteral("other-pw")) && !body.contains(QStringLiteral("tk-other")));

        QCOMPARE(Login::getLoginUserName(), QStringLiteral("demo"));
        QCOMPARE(Login::getLoginShopCode(), QStringLiteral("1001"));
        QCOMPARE(Login::getServer(), server().host(Role::Account));
        QVERIFY(!Login::getToken().isEmpty());
        QVERIFY(!Login::isLogAsMarketer());
        // The new account is put in front and the earlier one is kept, so the list grows from one
        // to two.
        const auto saved = Login::getAccountsArray();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.first().userName, QStringLiteral("demo"));
        QCOMPARE(saved.first().token, Login::getToken());
        QVERIFY(DB::isOpen());
        QCOMPARE(DB::openedForUserName(), QStringLiteral("demo"));
        QCOMPARE(Settings::getString(QStringLiteral("user_name")), QStringLiteral("demo"));
        // The status check follows and finds the session valid.
        QTRY_VERIFY(!server().requests(Role::Account, QStringLiteral("getAccountStatus")).isEmpty());
        // Gives the status reply time to be handled. A reply calling the session ended would have
        // signed the account out by now.
        QTest::qWait(100);
        QVERIFY(Login::isLogIn());
    }

    void employeeRightsFollowTheServer()
    {
        // An earlier employee's larger rights must not survive into the new sign-in.
        for (const QString &r : Access::rightNames())
            Access::setValue(r, 2);
        Recorder rec;
        rec.user = QStringLiteral("demo_staff");
        rec.pass = QStringLiteral("staff1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QVERIFY2(rec.events.contains(QStringLiteral("main")), qPrintable(rec.events.join('\n')));
        QVERIFY(Login::isLogAsMarketer());
        QVERIFY(Login::getAccountsArray().first().isMarketer);
        QCOMPARE(Login::getLoginShopCode(), QStringLiteral("1001")); // the owner's shop
        QCOMPARE(DB::openedForUserName(), QStringLiteral("demo_staff"));
        // The rights come with the status reply, after "main", so the first value is waited for.
        // The other values arrive in the same reply and can be compared directly.
        QTRY_COMPARE(Access::getValue(QStringLiteral("view_sell")), 1);
        QCOMPARE(Access::getValue(QStringLiteral("add_sell")), 1);
        // Was set to 2 above. A right that the server does not grant has to drop to 0, not keep
        // its earlier value.
        QCOMPARE(Access::getValue(QStringLiteral("view_person")), 0);
        QCOMPARE(Access::getValue(QStringLiteral("edit_sell")), 0);
        QVERIFY(!Access::isAdmin());
        QVERIFY(Access::isSMS());

        // The owner changes the employee's rights; the next refresh applies them.
        server().account(QStringLiteral("demo_staff"))->permitions = QStringLiteral(R"({"view_person":2})");
        // Starts as a value other than the expected one, so the comparison passes only if the
        // callback really reported Applied.
        AccountStatus::Outcome outcome = AccountStatus::Outcome::Ignored;
        bool done = false;
        AccountStatus::refresh(this, [&](AccountStatus::Outcome o) {
            outcome = o;
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(outcome, AccountStatus::Outcome::Applied);
        QCOMPARE(Access::getValue(QStringLiteral("view_person")), 2);
        // The new rights name view_person only. Each refresh replaces the whole set, so view_sell
        // falls back from 1 to 0.
        QCOMPARE(Access::getValue(QStringLiteral("view_sell")), 0);
    }

    void switchingToAnEmployeeFetchesItsRights()
    {
        server().account(QStringLiteral("demo_staff"))->permitions = QStringLiteral(R"({"view_sell":1})");
        signInAs(QStringLiteral("demo_staff"), QStringLiteral("staff1234"));
        QTRY_COMPARE(Access::getValue(QStringLiteral("view_sell")), 1);
        const Account staff = Login::getAccountsArray().first();
        QVERIFY(staff.isMarketer);

        server().account(QStringLiteral("demo_staff"))->permitions = QStringLiteral(R"({"view_person":2})");
        // Cleared after the first sign-in has finished its own status request. The count of one
        // below then belongs to the switch.
        server().clearLog();
        // The switch itself is done when the call returns; only the rights follow later with the
        // status reply.
        QCOMPARE(AccountSwitch::startLogin(staff), AccountSwitch::Result::Switched);
        QTRY_COMPARE(server().requests(Role::Account, QStringLiteral("getAccountStatus")).size(), 1);
        QTRY_COMPARE(Access::getValue(QStringLiteral("view_person")), 2);
        QCOMPARE(Access::getValue(QStringLiteral("view_sell")), 0);
    }

    // Signs in the employee first and the owner second, so that signing the owner out leaves the
    // employee as the account to fall back to.
    void signingOutOntoAnEmployeeFetchesItsRights()
    {
        server().account(QStringLiteral("demo_staff"))->permitions = QStringLiteral(R"({"view_sell":1})");
        signInAs(QStringLiteral("demo_staff"), QStringLiteral("staff1234"));
        QTRY_COMPARE(Access::getValue(QStringLiteral("view_sell")), 1);

        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        QVERIFY(!Login::isLogAsMarketer());

        // Installs the program's wiring for this test. The hooks run on sign-out are taken away
        // again on the last line, so later tests sign out without them.
        AppWiring::installLogic();
        server().account(QStringLiteral("demo_staff"))->permitions = QStringLiteral(R"({"view_person":2})");
        server().clearLog();
        // The employee is current as soon as logOut() returns. The request for its rights is sent
        // on top of that and is waited for.
        Login::logOut();
        QCOMPARE(Login::getLoginUserName(), QStringLiteral("demo_staff"));
        QVERIFY(Login::isLogAsMarketer());
        QTRY_COMPARE(server().requests(Role::Account, QStringLiteral("getAccountStatus")).size(), 1);
        QTRY_COMPARE(Access::getValue(QStringLiteral("view_person")), 2);
        QCOMPARE(Access::getValue(QStringLiteral("view_sell")), 0);
        Login::setLogOutHooks({});
    }

    void statusNamesTheServerOfAnAccountWithoutOne()
    {
        // A successful sign-in whose reply has null for the server, so the account is stored
        // without one and only the status reply can fill it in.
        server().script(
            Role::SignInPrimary, QStringLiteral("signIn"), 0,
            Reply::json(
                R"({"massage":"logInSuccessful","token":"tk-x","shop_code":"1001","shop_name":null,"server":null})"));
        server().addSession({QStringLiteral("demo"), QStringLiteral("tk-x"), {}, {}, {}, {}});
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QVERIFY(rec.events.contains(QStringLiteral("main")));
        // The address has to end up in two places: the current login and the account's entry in
        // the saved list.
        QTRY_COMPARE(Login::getServer(), server().host(Role::Account));
        QCOMPARE(Login::getAccountsArray().first().server, server().host(Role::Account));
        // The status went to the installation's default server, as the account had none.
        QCOMPARE(server().requests(Role::Account, QStringLiteral("getAccountStatus")).size(), 1);
    }

    void statusOfAnEndedSessionSignsOut()
    {
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QVERIFY(Login::isLogIn());
        // Lets the sign-in's own status check finish while the session is still valid, so that the
        // outcome below belongs to the refresh made by this test.
        QTRY_VERIFY(!server().requests(Role::Account, QStringLiteral("getAccountStatus")).isEmpty());
        QTest::qWait(50);
        // Another device ended this session.
        bool removed = false;
        // The session is ended on the server only. This side does not learn of it until the next
        // status request, which is why the account is still signed in at this point.
        ActiveSessions::removeSession(Login::getToken(), this, [&](const HttpReply &r) { removed = r.isOk(); });
        QTRY_VERIFY(removed);
        AccountStatus::Outcome outcome = AccountStatus::Outcome::Ignored;
        bool done = false;
        AccountStatus::refresh(this, [&](AccountStatus::Outcome o) {
            outcome = o;
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(outcome, AccountStatus::Outcome::SignedOut);
        QVERIFY(!Login::isLogIn());
        // Signing out also takes the account off the saved list; no entry with a dead token stays
        // behind.
        QCOMPARE(Login::howManyLogin(), 0);
    }

    // A "logInError" from the primary is not final, since the account may be known only to the
    // secondary. The credentials are right there, so the second attempt succeeds and the user sees
    // no sign of the first.
    void hostFallbackToSecondary()
    {
        server().script(Role::SignInPrimary, QStringLiteral("signIn"), 0,
                        Reply::json(R"({"massage":"logInError","massage_to_show":"primary"})"));
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QTRY_VERIFY(rec.events.contains(QStringLiteral("main")));
        QCOMPARE(server().requests(Role::SignInPrimary, QStringLiteral("signIn")).size(), 1);
        QCOMPARE(server().requests(Role::SignInSecondary, QStringLiteral("signIn")).size(), 1);
        QVERIFY(rec.messages().isEmpty()); // the primary's notice is skipped with its reply
        QVERIFY(!flow.onPrimaryHost());
        QCOMPARE(Login::getAccountsArray().first().server, server().host(Role::Account));

        // Later requests of the same screen stay on the secondary host.
        forgetAccounts();
        // The account had to be forgotten first, as the second run would otherwise be refused as
        // already signed in. With the log empty, the counts show that the same flow now asks the
        // secondary alone.
        server().clearLog();
        run(flow, rec);
        QCOMPARE(server().requests(Role::SignInPrimary, QStringLiteral("signIn")).size(), 0);
        QCOMPARE(server().requests(Role::SignInSecondary, QStringLiteral("signIn")).size(), 1);
    }

    // The counterpart of the fallback: when both hosts refuse, only the last refusal is shown and
    // the flow returns to the primary.
    void wrongOnBothHostsShowsOneMessage()
    {
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("wrong");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QTRY_COMPARE(server().requests(Role::SignInSecondary, QStringLiteral("signIn")).size(), 1);
        QTRY_COMPARE(rec.messages(), QStringList{QStringLiteral("message:توجه|نام کاربری یا کلمه عبور اشتباه است.")});
        QVERIFY(flow.onPrimaryHost());
        QCOMPARE(Login::howManyLogin(), 0);

        server().clearLog();
        run(flow, rec);
        QTRY_COMPARE(server().requests(Role::SignInSecondary, QStringLiteral("signIn")).size(), 1);
        // The second run has to try both hosts again in the same order. Since the roles are
        // compared as numbers, "0" then "1" means primary before secondary.
        const auto all = server().requests();
        QStringList order;
        for (const auto &r : all)
            if (r.action == QLatin1String("signIn"))
                order << QString::number(int(r.role));
        QCOMPARE(order, (QStringList{"0", "1"}));
    }

    void outcomeMessages_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("old version")
            << QByteArray(R"({"massage":"app_version_old"})")
            << QStringList{
                   "message:توجه|نسخه برنامه قدیمی می‌باشد. لطفا از نسخه جدید برنامه استفاده کنید."};
        // A code with a text of its own and a notice from the server give two messages, the fixed
        // text first. With an unknown code, as in the next row, only the notice is left.
        QTest::newRow("server error then notice")
            << QByteArray(R"({"massage":"errorInServer","massage_to_show":"بعدا"})")
            << QStringList{"message:توجه|خطا در سرور. دوباره تلاش کنید", "message:توجه|بعدا"};
        QTest::newRow("unknown code, notice only")
            << QByteArray(R"({"massage":"whatever","massage_to_show":"n"})") << QStringList{"message:توجه|n"};
    }
    void outcomeMessages()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, messages);
        server().script(Role::SignInPrimary, QStringLiteral("signIn"), 0, Reply::json(reply));
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QCOMPARE(rec.messages(), messages);
        QCOMPARE(Login::howManyLogin(), 0);
    }

    void malformedReplyStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not json") << QByteArray("<html>ok</html>");
        // The content would be a valid success if it were not wrapped in a list, so the reply's
        // outer type has to be checked.
        QTest::newRow("a list") << QByteArray("[{\"massage\":\"logInSuccessful\"}]");
        QTest::newRow("massage missing") << QByteArray(R"({"shop_code":"1"})");
        QTest::newRow("massage a number") << QByteArray(R"({"massage":1})");
        // A number is not converted to text. One field of the wrong type makes the whole reply
        // invalid, even though its code says success.
        QTest::newRow("token a number") << QByteArray(R"({"massage":"logInSuccessful","token":5,"shop_code":"1"})");
        QTest::newRow("shop_name an object") << QByteArray(R"({"massage":"log_as_marketer","shop_name":{}})");
        QTest::newRow("server with a path")
            << QByteArray(R"({"massage":"logInSuccessful","token":"t","shop_code":"1","server":"evil.example/x"})");
        QTest::newRow("server over http") << QByteArray(
            "{\"massage\":\"logInSuccessful\",\"token\":\"t\",\"shop_code\":\"1\",\"server\":\"http:/\\/evil.example\"}");
    }
    void malformedReplyStoresNothing()
    {
        QFETCH(QByteArray, reply);
        server().script(Role::SignInPrimary, QStringLiteral("signIn"), 0, Reply::json(reply));
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        // No message and no "main". The secondary is not scripted and would accept these
        // credentials, so the absence of "main" also shows that a malformed reply does not lead to
        // a second attempt there.
        QCOMPARE(rec.events, (QStringList{"wait", "wait", "dismiss"}));
        QCOMPARE(Login::howManyLogin(), 0);
        QVERIFY(Login::getLoginUserName().isEmpty() && Login::getToken().isEmpty());
        QVERIFY(!DB::isOpen());
    }

    // The reply is a well-formed success, so the refusal has to come from this side. The name
    // contains a path step to the parent folder, and the account must be dropped before anything
    // is stored under it.
    void unsafeUserNameGetsNoFolder()
    {
        server().script(Role::SignInPrimary, QStringLiteral("signIn"), 0,
                        Reply::json(R"({"massage":"logInSuccessful","token":"t","shop_code":"1","server":""})"));
        Recorder rec;
        rec.user = QStringLiteral("../demo");
        rec.pass = QStringLiteral("x");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QCOMPARE(rec.messages().size(), 1);
        QCOMPARE(Login::howManyLogin(), 0);
        QVERIFY(Login::getLoginUserName().isEmpty());
    }

    void statusCodesAndTimeouts()
    {
        // Here the number picks the request, counting from one: the first sign-in gets the 503 and
        // the second is left without an answer.
        server().script(Role::SignInPrimary, QStringLiteral("signIn"), 1, Reply::text("busy", 503));
        server().script(Role::SignInPrimary, QStringLiteral("signIn"), 2, Reply::stall(5000));
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QTRY_COMPARE(handled.size(), 1);
        // Such failures go through the Common presenter, so they show up in `handled`, and the
        // flow's own recorder stays without messages.
        QVERIFY(handled.first().endsWith(QStringLiteral(" .Code: 503")));
        run(flow, rec); // the time-out (408) is silent
        // run() clears the recorder but not `handled`. A count that stays at one therefore means
        // the second run added nothing.
        QCOMPARE(handled.size(), 1);
        QVERIFY(rec.messages().isEmpty());
        QCOMPARE(Login::howManyLogin(), 0);
    }

    void unknownCertificateAuthorityIsRefused()
    {
        // A second stand-in whose CA this program has never been told to trust.
        StandInServer stranger;
        QString error;
        QVERIFY2(stranger.start(&error), qPrintable(error));
        // The stranger knows the same accounts, so the sign-in would succeed if the connection
        // were accepted. Wrong credentials cannot be the reason for the failure.
        seedStandIn(stranger);
        const QString ini = qEnvironmentVariable("KESTROVA_SETTINGS");
        QSettings s(ini, QSettings::IniFormat);
        // Kept to be written back after the run. If the file lacks the key, the test stops below
        // before it changes anything.
        const QVariant primary = s.value(QStringLiteral("signin/primary_host"));
        const QString key = primary.isValid() ? QStringLiteral("signin/primary_host") : QString();
        QVERIFY2(!key.isEmpty(), "settings key of the primary host");
        s.setValue(key, stranger.host(StandInServer::Role::SignInPrimary));
        // The value has to be on disk before reload(), because the settings are read again from
        // the file.
        s.sync();
        InstallSettings::reload();

        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        // Restored before the first comparison: a failure returns at once and would leave later
        // tests pointing at the stranger.
        s.setValue(key, primary);
        s.sync();
        InstallSettings::reload();
        QCOMPARE(rec.messages(), QStringList{QStringLiteral("message:خطا|خطا. لطفا دقایقی بعد دوباره تلاش کنید.")});
        // The connection was refused during the TLS handshake, so no request, and with it no
        // password, got through to the other server.
        QVERIFY(stranger.requests(StandInServer::Role::SignInPrimary, QStringLiteral("signIn")).isEmpty());
        QCOMPARE(Login::howManyLogin(), 0);
    }

    // Follows the way out of a full account: the sign-in is refused with a list of sessions, one
    // session is ended with the user name and password, and the sign-in is then repeated.
    void tooManyDevicesAndEndingAnother()
    {
        StandInServer::AccountState solo;
        solo.userName = QStringLiteral("solo");
        solo.password = QStringLiteral("solo1234");
        solo.shopCode = QStringLiteral("2002");
        // With one session allowed and one already registered below, the next sign-in is over the
        // limit.
        solo.maxSessions = 1;
        server().addAccount(solo);
        server().addSession({QStringLiteral("solo"), QStringLiteral("tok-phone"), QStringLiteral("android"),
                             QStringLiteral("  Phone  "), QStringLiteral("10.0.0.7"),
                             QStringLiteral("2025-01-05 09:30:00")});
        Recorder rec;
        rec.user = QStringLiteral("solo");
        rec.pass = QStringLiteral("solo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QVERIFY2(rec.events.contains(QStringLiteral("sessions:1")), qPrintable(rec.events.join('\n')));
        QCOMPARE(rec.sessions.first().token, QStringLiteral("tok-phone"));
        // Registered with two blanks on each side; the parsed record has them trimmed.
        QCOMPARE(rec.sessions.first().device_model, QStringLiteral("Phone"));
        QCOMPARE(Login::howManyLogin(), 0);

        rec.events.clear();
        // Ending a session asks for the password again. A wrong one gives the usual credentials
        // message and leaves the session alone, so the second call below still has something to
        // end.
        rec.pass = QStringLiteral("wrong");
        flow.removeSessions(QStringLiteral("tok-phone"));
        QTRY_VERIFY(!rec.messages().isEmpty());
        QCOMPARE(rec.messages(), QStringList{QStringLiteral("message:توجه|نام کاربری یا کلمه عبور اشتباه است.")});

        // The wait below looks for any message, so the one from the failed attempt has to be
        // cleared first.
        rec.events.clear();
        rec.pass = QStringLiteral("solo1234");
        flow.removeSessions(QStringLiteral("tok-phone"));
        QTRY_VERIFY(!rec.messages().isEmpty());
        QCOMPARE(rec.messages(),
                 QStringList{QStringLiteral(
                     "message:توجه|عملیات با موفقیت انجام شد.\nبرای ورود به حساب کاربری دوباره اقدام کنید.")});
        const auto sent = server().requests(Role::SignInPrimary, QStringLiteral("removeSessionsForLogin")).last();
        // The user is not signed in at this stage, so there is no token of this device to send.
        QVERIFY(sent.http.field(QStringLiteral("token")).isEmpty());
        QVERIFY(server().sessions(QStringLiteral("solo")).isEmpty());

        // Ending the session does not sign in by itself. The freed place is used only by this
        // second run.
        run(flow, rec);
        QVERIFY(rec.events.contains(QStringLiteral("main")));
    }

    void tooManyWithoutAList()
    {
        // The session list is a piece of text here, not a list. The view still opens, with no
        // entries, instead of the reply being thrown away.
        server().script(Role::SignInPrimary, QStringLiteral("signIn"), 0,
                        Reply::json(R"({"massage":"login_to_many","activeSessions":"none"})"));
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QVERIFY(rec.events.contains(QStringLiteral("sessions:0")));
    }

    void sessionListPutsThisDeviceFirst()
    {
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        // Registered before this device signs in, so plain order of creation would not put this
        // device first.
        server().addSession({QStringLiteral("demo"), QStringLiteral("older"), QStringLiteral("web"),
                             QStringLiteral("Laptop"), QStringLiteral("10.0.0.9"),
                             QStringLiteral("2025-02-01 10:00:00")});
        SignInFlow flow(rec.ui());
        run(flow, rec);
        QVERIFY(Login::isLogIn());
        QList<SessionRecord> got;
        bool ok = false, done = false;
        ActiveSessions::readSessions(this, [&](bool o, const HttpReply &, QList<SessionRecord> l) {
            ok = o;
            got = l;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(ok);
        QVERIFY(got.size() >= 2);
        // The record that carries the current token has to lead the list, whatever its position in
        // the reply.
        QCOMPARE(got.first().token, Login::getToken());
        QCOMPARE(got.last().ip, QStringLiteral("10.0.0.9"));

        bool out = false;
        ActiveSessions::signOutThisDevice(this, [&](Login::LogOutResult) { out = true; });
        QTRY_VERIFY(out);
        QVERIFY(!Login::isLogIn());
        for (const auto &s : server().sessions(QStringLiteral("demo")))
            QVERIFY(s.token != got.first().token);
    }

    void sessionCardValues()
    {
        using ActiveSessions::PlatformKind;
        // The kind is found inside a longer text: the version number after "Android" does not
        // matter.
        QCOMPARE(ActiveSessions::platformKind(QStringLiteral("Android 14")), PlatformKind::Phone);
        QCOMPARE(ActiveSessions::platformKind(QStringLiteral("iPhone")), PlatformKind::Handset);
        QCOMPARE(ActiveSessions::platformKind(QStringLiteral("Windows")), PlatformKind::Desktop);
        QCOMPARE(ActiveSessions::platformKind(QStringLiteral("")), PlatformKind::Other);
        QCOMPARE(ActiveSessions::formatSessionLastSeen(QStringLiteral("  ")), QStringLiteral("دستگاه ناشناس"));
        // A date that can be read but lies far in the past is shown as a dash, while a blank one,
        // as above, gives the text for an unknown device.
        QCOMPARE(ActiveSessions::formatSessionLastSeen(QStringLiteral("0099-01-01 10:00:00")), QStringLiteral(" - "));
        QVERIFY(ActiveSessions::formatSessionLastSeen(QStringLiteral("2025-01-05 09:30:00"))
                    .startsWith(QStringLiteral("09:30:00")));
        // The list shows the date in the Persian calendar and puts it first, where the other
        // format begins with the time. 1 Dey 1403 was 21 December 2024, so 5 January 2025 is day
        // 16 of month 10.
        QVERIFY(ActiveSessions::formatListLastSeen(QStringLiteral("2025-01-05 09:30:00"))
                    .startsWith(QStringLiteral("1403/10/16")));
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_signin.moc"
