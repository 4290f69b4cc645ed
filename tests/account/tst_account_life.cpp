// Signing in with a texted code, confirming the mobile, signing up, reading and editing the
// account, and signing out of this device, against the stand-in.
#include "SignInFixture.h"

#include "account/AccountEditing.h"
#include "account/AccountHooks.h"
#include "account/ActiveSessions.h"
#include "account/MobileSignIn.h"
#include "account/MobileVerification.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "schema/DBHelper.h"

#include <QtTest>

using namespace signintest;

namespace {
// What the sign-in by mobile code shows: "wait", "dismiss", "message:<title>|<text>", "code",
// "choose:<user>,<user>", "fill:<user>"; a code dialog answers with `code` at once.
struct MobileRecorder
{
    // Both kinds of callback and the later Pair::fill append here in call order, so the list is
    // the timeline the tests compare against.
    QStringList events;
    // Left null, the code dialog stays unanswered and the flow stops at "code". The test is
    // isNull(), so a test that wants the flow to go on has to assign a string.
    QString code;
    // Zero-based index into the offered list. A negative value leaves the choice open, so the flow
    // stops after the "choose:" event.
    int pick = -1;

    // The callbacks capture this recorder by address, so it has to outlive the flow that holds
    // them and must not be moved. `fill` is not set here, because it has to reach the other
    // recorder; Pair adds it.
    MobileSignIn::Ui ui()
    {
        MobileSignIn::Ui u;
        u.showWait = [this](const QString &) { events << QStringLiteral("wait"); };
        u.dismissWait = [this] { events << QStringLiteral("dismiss"); };
        u.message = [this](const QString &t, const QString &x) { events << QStringLiteral("message:") + t + '|' + x; };
        // With a code set, send() runs inside the callback, so the code check starts before
        // askCode returns and "code" is already logged by then.
        u.askCode = [this](std::function<void(const QString &)> send) {
            events << QStringLiteral("code");
            if (!code.isNull())
                send(code);
        };
        u.choose = [this](const QList<MobileSignIn::OfferedAccount> &list, std::function<void(int)> choose) {
            QStringList names;
            for (const auto &a : list)
                names << a.user_name;
            events << QStringLiteral("choose:") + names.join(',');
            if (pick >= 0)
                choose(pick);
        };
        return u;
    }
    // Drops the wait and dismiss events, whose number depends on how many requests a flow makes.
    // What remains is what the user has to read or answer, still in order.
    QStringList shown() const
    {
        QStringList out;
        for (const QString &e : events)
            if (e != QLatin1String("wait") && e != QLatin1String("dismiss"))
                out << e;
        return out;
    }
};

// Derives the password from the name, so "ali_shop" signs in with "ali_shop_pw". Every account
// built here shares one shop code, and the mobile may be repeated to put two accounts on one
// number.
StandInServer::AccountState shop(const QString &user, const QString &mobile)
{
    StandInServer::AccountState a;
    a.userName = user;
    a.password = user + QStringLiteral("_pw");
    a.shopCode = QStringLiteral("77");
    a.storeName = QStringLiteral("فروشگاه ") + user;
    a.mobile = mobile;
    return a;
}
} // namespace

class TestAccountLife : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Dereferences `net`, so it may be called only between initTestCase() and the reset in
    // cleanupTestCase().
    StandInServer &server() { return net->server(); }

    // A sign-in by code: the flow fills its fields from `fill` and runs its own login().
    struct Pair
    {
        // Declaration order matters here. Members are destroyed in reverse, so `code` goes before
        // the flow it points to, and both go before the recorders that their callbacks write into.
        Recorder signIn;
        MobileRecorder mobile;
        std::unique_ptr<SignInFlow> flow;
        std::unique_ptr<MobileSignIn> code;
        Pair()
        {
            flow = std::make_unique<SignInFlow>(signIn.ui());
            MobileSignIn::Ui u = mobile.ui();
            // Joins the two halves: the account found by mobile code is logged, then its user name
            // and password are put into the sign-in recorder, where the flow's login() finds them.
            // The lambda holds the address of this Pair, so a Pair must stay where it was built.
            u.fill = [this](const QString &user, const QString &pass) {
                mobile.events << QStringLiteral("fill:") + user;
                signIn.user = user;
                signIn.pass = pass;
            };
            code = std::make_unique<MobileSignIn>(flow.get(), u);
        }
        // At rest means that the code half has logged something and is not showing a wait, and
        // that the sign-in half either never started or has settled. An empty sign-in log has to
        // count as settled, since many cases end before any login().
        bool settled() const
        {
            return !mobile.events.isEmpty() && mobile.events.last() != QLatin1String("wait")
                   && (signIn.events.isEmpty() || signIn.settled());
        }
    };
    // A single check could hit the gap between two requests, when one wait is over and the next
    // has not begun. The pause lets a follow-up start, and the second check then waits for its
    // end. By default a timeout returns from this helper only, and the calling test goes on to its
    // own comparisons.
    void settle(Pair &p)
    {
        QTRY_VERIFY_WITH_TIMEOUT(p.settled(), 5000);
        QTest::qWait(60);
        QTRY_VERIFY_WITH_TIMEOUT(p.settled(), 5000);
    }

private slots:
    // The environment has to be up before server() is used, and the hooks and the database
    // preparer have to be in place before the first sign-in, because they are what a successful
    // login relies on.
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        seedStandIn(server());
        server().addAccount(shop(QStringLiteral("ali_shop"), QStringLiteral("09120000001")));
        // The next two accounts share one mobile on purpose: the code check then offers more than
        // one account, which the rows of offeredAccounts() need. The number of ali_shop belongs to
        // a single account.
        server().addAccount(shop(QStringLiteral("reza_shop"), QStringLiteral("09120000002")));
        server().addAccount(shop(QStringLiteral("reza_shop2"), QStringLiteral("09120000002")));
        DB::setCurrentYearSource([] { return qint64(0); });
        LOAD_DB::setAccountPreparer([] { DBHelper::createFoldersAndDB(); });
        AccountHooks::install();
        // Swallows messages sent through Common. The tests here read only what reaches the two
        // recorders.
        Common::setMessagePresenter([](const QString &, const QString &) {});
    }
    void cleanupTestCase()
    {
        forgetAccounts();
        TableRegistry::clear();
        Common::setMessagePresenter({});
        net.reset();
    }
    // QtTest calls this before every test function and before every data row. Clearing the scripts
    // and the log makes request counts such as "exactly one" refer to the current row alone.
    void init()
    {
        forgetAccounts();
        server().clearScripts();
        server().clearLog();
        server().forgetTextedCodes();
        // A failed comparison returns from a test at once, so a test that switched synchronisation
        // on may not reach its own reset. Switching it off here keeps that from refusing the next
        // sign-in.
        Sync::setRunning(false);
    }

    // What each answer to "sendVerifyCodeToMobile" shows, and where the sign-in host ends up.
    void askingForACode_data()
    {
        QTest::addColumn<QByteArray>("primary"); // empty: the stand-in's own answer
        QTest::addColumn<QByteArray>("secondary");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("endsOnPrimary");
        const QString tryLater = QStringLiteral("message:توجه|خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
        const QByteArray notFound = R"({"result":"mobile_not_found"})";
        // The body is the bare word, not JSON. It gives one message and no second attempt, so the
        // flow stays on the primary host.
        QTest::newRow("error body") << QByteArray("error") << QByteArray()
                                    << QStringList{QStringLiteral("message:خطا|خطا")} << true;
        // The only row that ends on the secondary: the primary does not know the number and the
        // secondary does. `remaining` is text here and a number in a later row, and both have to
        // open the code dialog.
        QTest::newRow("found on the secondary") << notFound << QByteArray(R"({"result":"ok","remaining":"120"})")
                                                << QStringList{QStringLiteral("code")} << false;
        // When the second host does not know the number either, one message is shown, not two, and
        // the flow goes back to the primary host for the next try.
        QTest::newRow("known to neither")
            << notFound << notFound << QStringList{QStringLiteral("message:توجه|شماره موبایل یافت نشد.")} << true;
        // A message and a positive wait are not alternatives. The message comes first and the code
        // dialog follows it.
        QTest::newRow("message and a wait")
            << QByteArray(R"({"result":"ok","remaining":90,"message":"sent"})") << QByteArray()
            << QStringList{QStringLiteral("message:توجه|sent"), QStringLiteral("code")} << true;
        // With zero seconds remaining there is no code to wait for, so the message stands alone.
        // The next row has neither a message nor a wait and falls back to the general "try later"
        // text.
        QTest::newRow("message, no wait") << QByteArray(R"({"result":"ok","remaining":0,"message":"later"})")
                                          << QByteArray() << QStringList{QStringLiteral("message:توجه|later")} << true;
        QTest::newRow("neither") << QByteArray(R"({"result":"ok","message":null})") << QByteArray()
                                 << QStringList{tryLater} << true;
    }
    void askingForACode()
    {
        QFETCH(QByteArray, primary);
        QFETCH(QByteArray, secondary);
        QFETCH(QStringList, shown);
        QFETCH(bool, endsOnPrimary);
        const QString action = QStringLiteral("sendVerifyCodeToMobile");
        if (!primary.isEmpty())
            server().script(Role::SignInPrimary, action, 0, Reply::json(primary));
        if (!secondary.isEmpty())
            server().script(Role::SignInSecondary, action, 0, Reply::json(secondary));
        // The recorder's code stays null in this test, so a row that reaches the dialog ends at
        // "code" and no code check is sent.
        Pair p;
        p.code->sendVerifyCodeToMobile(QStringLiteral("09120000001"));
        settle(p);
        QCOMPARE(p.mobile.shown(), shown);
        QCOMPARE(p.flow->onPrimaryHost(), endsOnPrimary);
        // One retry on the secondary at most, and only after "mobile_not_found".
        QCOMPARE(server().requests(Role::SignInSecondary, action).size(), primary.contains("mobile_not_found") ? 1 : 0);
    }

    void codeFromTheSecondaryChecksAndSignsInThere()
    {
        server().script(Role::SignInPrimary, QStringLiteral("sendVerifyCodeToMobile"), 0,
                        Reply::json(R"({"result":"mobile_not_found"})"));
        // Signed in here as another account: none of its secrets go with a request about
        // whoever owns the number.
        Login::setLoginUserName(QStringLiteral("other"));
        Login::setLoginPassword(QStringLiteral("other-pw"));
        Login::setToken(QStringLiteral("tk-other"));
        Login::setShopCode(QStringLiteral("sc-other"));
        // Two saved accounts, so that the separator in the `loged_users` field can be checked
        // further down.
        Login::setAccountsArray({Account{QStringLiteral("other"), {}, QStringLiteral("other-pw"), {}, {}, {}, false},
                                 Account{QStringLiteral("zed"), {}, QStringLiteral("z"), {}, {}, {}, false}});
        Pair p;
        p.mobile.code = QStringLiteral("123456");
        p.code->sendVerifyCodeToMobile(QStringLiteral("09120000001"));
        settle(p);
        QVERIFY2(p.signIn.events.contains(QStringLiteral("main")), qPrintable(p.signIn.events.join('\n')));
        QCOMPARE(Login::getLoginUserName(), QStringLiteral("ali_shop"));
        QCOMPARE(server().requests(Role::SignInSecondary, QStringLiteral("sendCodeToServerForCheck")).size(), 1);
        QCOMPARE(server().requests(Role::SignInSecondary, QStringLiteral("signIn")).size(), 1);
        QVERIFY(server().requests(Role::SignInPrimary, QStringLiteral("signIn")).isEmpty());
        // Looks through whatever either sign-in host received, for every action, and leaves the
        // account server out. None of the three secrets contains a character that percent-encoding
        // changes, so a plain text search finds them. The user name "other" may travel, which is
        // why the search is for the longer password text.
        for (const auto &r : server().requests()) {
            if (r.role == Role::Account)
                continue;
            const QString body = QString::fromUtf8(r.http.body);
            QVERIFY2(!body.contains(QStringLiteral("other-pw")) && !body.contains(QStringLiteral("tk-other"))
                         && !body.contains(QStringLiteral("sc-other")),
                     qPrintable(r.action));
        }
        const auto asked = server().requests(Role::SignInSecondary, QStringLiteral("sendVerifyCodeToMobile"));
        // Each saved user name is sent with a "#" in front: "other" and "zed" become "#other#zed".
        // The field carries names only, no passwords.
        QCOMPARE(asked.first().http.field(QStringLiteral("loged_users")), QStringLiteral("#other#zed"));
        // The token field has to be present even though the loop above forbids the stored token in
        // it.
        QVERIFY(asked.first().http.hasField(QStringLiteral("token")));
    }

    // What the code check offers once the code is right.
    void offeredAccounts_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("signedIn"); // empty: nobody
        QTest::addColumn<QString>("shown"); // a line that must be among the events
        // Both accounts on the number are saved already, so nothing is left to offer and a right
        // code still ends in "not found".
        QTest::newRow("all saved already") << "09120000002" << QStringList{"reza_shop", "reza_shop2"} << -1 << ""
                                           << "message:توجه|حساب کاربری یافت نشد.";
        // With one of the two filtered out, the remaining account is filled in without a choice
        // being shown, though `pick` is negative.
        QTest::newRow("one left signs in") << "09120000002" << QStringList{"reza_shop"} << -1 << "reza_shop2"
                                           << "fill:reza_shop2";
        // Pick 1 is the second entry of the reply, reza_shop2. Had the list been reordered, the
        // same index would sign in another account.
        QTest::newRow("several in the reply's order") << "09120000002" << QStringList{} << 1 << "reza_shop2"
                                                      << "choose:reza_shop,reza_shop2";
    }
    void offeredAccounts()
    {
        QFETCH(QString, mobile);
        QFETCH(QStringList, saved);
        QFETCH(int, pick);
        QFETCH(QString, signedIn);
        QFETCH(QString, shown);
        QList<Account> list;
        // The saved password "x" differs from the real one, such as "reza_shop_pw", so an account
        // can be recognised as saved only by its user name.
        for (const QString &u : saved)
            list << Account{u, {}, QStringLiteral("x"), {}, {}, {}, false};
        Login::setAccountsArray(list);
        Pair p;
        p.mobile.code = QStringLiteral("123456");
        p.mobile.pick = pick;
        p.code->sendVerifyCodeToMobile(mobile);
        settle(p);
        QVERIFY2(p.mobile.events.contains(shown), qPrintable(p.mobile.events.join('\n')));
        QCOMPARE(Login::getLoginUserName(), signedIn);
        // "main" must appear exactly when a sign-in is expected. The comparison also fails if the
        // main view opens for a row that should sign nobody in.
        QCOMPARE(p.signIn.events.contains(QStringLiteral("main")), !signedIn.isEmpty());
    }

    // Signing in by code goes through the same login() as typing a password, so its guards apply.
    // The ten saved names u0 to u9 do not include ali_shop, so the account is offered and filled
    // in, and is then refused by the limit before a signIn request leaves.
    void oneAccountStillMeetsTheSignInGuards()
    {
        QList<Account> ten;
        for (int i = 0; i < 10; ++i)
            ten << Account{QStringLiteral("u%1").arg(i), {}, QStringLiteral("p"), {}, {}, {}, false};
        Login::setAccountsArray(ten);
        Pair p;
        p.mobile.code = QStringLiteral("123456");
        p.code->sendVerifyCodeToMobile(QStringLiteral("09120000001"));
        settle(p);
        QVERIFY(p.mobile.events.contains(QStringLiteral("fill:ali_shop")));
        // The refusal arrives in the sign-in recorder, not the mobile one, because it comes from
        // the SignInFlow.
        QCOMPARE(p.signIn.messages(),
                 QStringList{QStringLiteral(
                     "message:توجه|حد نصاب ورود به حساب کاربری 10 عدد می‌باشد.")});
        QVERIFY(server().requests(Role::SignInPrimary, QStringLiteral("signIn")).isEmpty());
        QCOMPARE(Login::howManyLogin(), 10);
    }

    void wrongCodeShowsTheServersMessage()
    {
        Pair p;
        p.mobile.code = QStringLiteral("12"); // sent as typed, however short
        p.code->sendVerifyCodeToMobile(QStringLiteral("09120000001"));
        settle(p);
        QCOMPARE(server()
                     .requests(Role::SignInPrimary, QStringLiteral("sendCodeToServerForCheck"))
                     .first()
                     .http.field(QStringLiteral("code")),
                 QStringLiteral("12"));
        // The dialog event comes first and the server's text last, so only the last entry is
        // compared.
        QCOMPARE(p.mobile.shown().last(), QStringLiteral("message:توجه|کد وارد شده صحیح نیست."));
        QVERIFY(!Login::isLogIn());
    }

    // The text puts seconds before minutes: 65 is 1 * 60 + 5 and reads "05 : 01". From an hour
    // upwards the minutes read 00: 3725 leaves 5 seconds and gives "05 : 00", not 62 or 2 minutes.
    void countdown_data()
    {
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("text");
        QTest::newRow("two minutes") << qint64(120) << "00 : 02";
        QTest::newRow("a minute and five") << qint64(65) << "05 : 01";
        QTest::newRow("an hour or more") << qint64(3725) << "05 : 00";
        QTest::newRow("none") << qint64(0) << "00 : 00";
    }
    void countdown()
    {
        QFETCH(qint64, remaining);
        QTEST(MobileVerification::countdownText(remaining), "text");
    }

    void numberReplies_data()
    {
        using K = MobileVerification::NumberReply::Kind;
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("remaining");
        // The kinds are stored as int, which a data column can hold without registering the enum
        // with Qt's type system.
        QTest::newRow("error") << QByteArray("error") << int(K::Unusable) << qint64(0);
        QTest::newRow("empty") << QByteArray() << int(K::Unusable) << qint64(0);
        QTest::newRow("confirmed") << QByteArray(R"({"mobile":"09121111111","mobile_valid":"1"})") << int(K::Confirmed)
                                   << qint64(0);
        // A confirmed or waiting number has the form 09 plus nine digits. The same number without
        // its leading zero, or with the country code as in the next row, is classed as incorrect
        // and not rewritten.
        QTest::newRow("ten digits") << QByteArray(R"({"mobile":"9121111111","mobile_valid":0})") << int(K::Incorrect)
                                    << qint64(0);
        QTest::newRow("country code") << QByteArray(R"({"mobile":"+989121111111"})") << int(K::Incorrect) << qint64(0);
        // The seconds may arrive as text in Persian digits: "۹۰" has to parse to 90.
        QTest::newRow("waiting, text seconds")
            << QByteArray(R"({"mobile":"09121111111","remaining":"۹۰"})") << int(K::Waiting) << qint64(90);
    }
    void numberReplies()
    {
        QFETCH(QByteArray, body);
        const auto r = MobileVerification::NumberReply::parse(body);
        QTEST(int(r.kind), "kind");
        QTEST(r.remaining, "remaining");
    }

    // Runs the two requests in the order the server needs: the first makes it issue a code and
    // report the wait, the second confirms that code. The account state is set by hand, so no
    // sign-in is involved.
    void verificationConfirmsTheNumberOnTheServer()
    {
        StandInServer::AccountState a = shop(QStringLiteral("verify_me"), QStringLiteral("09123330000"));
        server().addAccount(a);
        Login::setLoginUserName(a.userName);
        Login::setLoginPassword(a.password);
        Login::setShopCode(a.shopCode);
        Login::setServer(server().host(Role::Account));
        HttpReply got;
        bool done = false;
        MobileVerification::getMobileNumAddCode(this, [&](const HttpReply &r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        const auto n = MobileVerification::NumberReply::parse(got.body);
        QCOMPARE(int(n.kind), int(MobileVerification::NumberReply::Kind::Waiting));
        QCOMPARE(n.remaining, qint64(120));
        // Without this reset the next wait would pass at once on the first request's flag, and
        // `got` would still hold the first reply.
        done = false;
        // The code is typed in Persian digits and has to reach the server as "123456", which the
        // request log shows below.
        MobileVerification::checkCode(n.mobile, QStringLiteral("۱۲۳۴۵۶"), this, [&](const HttpReply &r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(MobileVerification::CheckReply::parse(got.body).result, QStringLiteral("successful"));
        QCOMPARE(
            server().requests(Role::Account, QStringLiteral("checkCode")).first().http.field(QStringLiteral("code")),
            QStringLiteral("123456"));
        QVERIFY(server().account(a.userName)->mobileValid);
    }

    void signUpChecksInOrder_data()
    {
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const QString sync = QStringLiteral(
            "اپلیکیشن در حال همگام سازی اطلاعات می‌باشد. لطفا بعد از اتمام این فرایند، مجدد اقدام نمایید.");
        const QString shortName = QStringLiteral("نام کاربری باید حداقل ۵ کاراکتر باشد.");
        const QString letters = QStringLiteral("نام کاربری باید شامل حروف انگلیسی یا اعداد انگلیسی باشد.");
        // This row breaks several rules at once: the name is short and contains a space, and the
        // passwords differ. Only the synchronisation text may come back, which fixes that check as
        // the first.
        QTest::newRow("synchronising first") << true << "a b"
                                             << ""
                                             << "x" << sync;
        // "ab c" is both too short and contains a space, so the length check has to run before the
        // check of letters.
        QTest::newRow("four characters before the letters") << false << "ab c"
                                                            << "12345"
                                                            << "12345" << shortName;
        // The accepted row sits on both limits: "ab_cd" and "12345" have exactly five characters.
        // It also shows that an underscore counts as allowed.
        QTest::newRow("letters and underscore") << false << "ab_cd"
                                                << "12345"
                                                << "12345"
                                                << "";
        QTest::newRow("a space") << false << "ab cd"
                                 << "12345"
                                 << "12345" << letters;
        // Seven letters, long enough for the length check, so the refusal can come only from the
        // alphabet.
        QTest::newRow("persian letters") << false << "فروشگاه"
                                         << "12345"
                                         << "12345" << letters;
        QTest::newRow("short password") << false << "ab_cd"
                                        << "1234"
                                        << "1234" << QStringLiteral("کلمه عبور باید حداقل ۵ کاراکتر باشد.");
        QTest::newRow("repeat differs") << false << "ab_cd"
                                        << "12345"
                                        << "12346"
                                        << QStringLiteral("تکرار کلمه عبور اشتباه می‌باشد.");
    }
    void signUpChecksInOrder()
    {
        QFETCH(bool, syncing);
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, repeat);
        QFETCH(QString, refusal);
        Sync::setRunning(syncing);
        const auto r = AccountEditing::signUpRefusal({{}, user, pass, repeat, {}, {}});
        // Switched off before the comparison, since a failed QCOMPARE returns and would skip
        // anything after it.
        Sync::setRunning(false);
        QCOMPARE(r.value_or(QString()), refusal);
    }

    void signUpPictureArrivesByteForByte()
    {
        // Bytes whose Base64 holds "+" and "/": a form encoder that leaves "+" would turn it
        // into a blank on the way.
        const QByteArray picture = QByteArray::fromHex("fbff3e3f00fb") + StandInServer::samplePicture(40, 40, Qt::red);
        // Guards the test data itself. The bytes fb ff 3e encode to "+/8+", so both critical
        // characters are present whatever the sample picture contains.
        QVERIFY(picture.toBase64().contains('+') && picture.toBase64().contains('/'));
        AccountEditing::SignUpForm form{QStringLiteral("نو"),          QStringLiteral("new_shop"),
                                        QStringLiteral("12345"),       QStringLiteral("12345"),
                                        QStringLiteral("09125550000"), QString::fromLatin1(picture.toBase64())};
        HttpReply got;
        bool done = false;
        AccountEditing::signUp(form, this, [&](const HttpReply &r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        const auto r = SignInRequests::SignInReply::parse(got.body);
        QVERIFY(r);
        QCOMPARE(r->massage, QStringLiteral("signInSuccessful"));
        QCOMPARE(r->server, server().host(Role::Account));
        QCOMPARE(server().account(QStringLiteral("new_shop"))->picture, picture);
        // The sign-up must not go to the primary sign-in host, although the reply has the same
        // shape as a sign-in reply.
        QVERIFY(server().requests(Role::SignInPrimary, QStringLiteral("add_user")).isEmpty());
        // The same name again is taken.
        done = false;
        AccountEditing::signUp(form, this, [&](const HttpReply &rr) {
            got = rr;
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(SignInRequests::SignInReply::parse(got.body)->massage, QStringLiteral("userNameExist"));
    }

    void readKeepsWhatTheReplyLacks()
    {
        Login::setStoreName(QStringLiteral("old name"));
        Login::setShopCode(QStringLiteral("1001"));
        // The name is missing and shop_code is a number, not text. Both count as absent, so
        // storeRead() leaves the stored name and "1001" alone. The next reply has both as text and
        // replaces them.
        auto r = AccountEditing::AccountRead::parse(R"({"mobile":"0912","shop_code":7,"mobile_valid":1})");
        QVERIFY(r);
        QVERIFY(r->mobileValid);
        AccountEditing::storeRead(*r);
        QCOMPARE(Login::getLoginStoreName(), QStringLiteral("old name"));
        QCOMPARE(Login::getLoginShopCode(), QStringLiteral("1001"));
        r = AccountEditing::AccountRead::parse(R"({"name":"new name","shop_code":"2002"})");
        AccountEditing::storeRead(*r);
        QCOMPARE(Login::getLoginStoreName(), QStringLiteral("new name"));
        QCOMPARE(Login::getLoginShopCode(), QStringLiteral("2002"));
        QVERIFY(!AccountEditing::AccountRead::parse("error"));
    }

    void editSucceedsOnlyOnTheExactWord_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        // Success needs status 200 and a body of exactly this word. The other rows each change one
        // thing: blanks around it, a JSON wrapper, or the status.
        QTest::newRow("exact") << 200 << QByteArray("editSuccessful") << true;
        QTest::newRow("spaces") << 200 << QByteArray(" editSuccessful\n") << false;
        QTest::newRow("json") << 200 << QByteArray(R"({"result":"editSuccessful"})") << false;
        QTest::newRow("status") << 500 << QByteArray("editSuccessful") << false;
    }
    void editSucceedsOnlyOnTheExactWord()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpReply r;
        r.statusCode = status;
        r.body = body;
        QTEST(AccountEditing::isEditSuccess(r), "ok");
    }

    void editKeepsAVerifiedMobileAndNeedsTheCurrentPassword()
    {
        StandInServer::AccountState a = shop(QStringLiteral("edit_me"), QStringLiteral("09124440000"));
        a.mobileValid = true;
        server().addAccount(a);
        Login::setLoginUserName(a.userName);
        Login::setLoginPassword(QStringLiteral("wrong"));
        Login::setServer(server().host(Role::Account));
        // The form asks for a new store name, a new password and a new mobile. The server is
        // expected to take the first two and keep the mobile, since that one is already verified.
        AccountEditing::EditForm form{
            QStringLiteral("تازه"), a.userName, QStringLiteral("newpass"), QStringLiteral("09990000000"), {}};
        HttpReply got;
        bool done = false;
        AccountEditing::edit(form, this, [&](const HttpReply &r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(!AccountEditing::isEditSuccess(got));
        // The stored password was wrong, so the refused edit must leave the server's account as it
        // was.
        QCOMPARE(server().account(a.userName)->password, a.password);

        Login::setLoginPassword(a.password);
        // storeEdited() also updates the saved list, so the account needs an entry there for the
        // new store name to land in.
        Login::setAccountsArray({Account{a.userName, a.storeName, a.password, {}, {}, {}, false}});
        done = false;
        AccountEditing::edit(form, this, [&](const HttpReply &r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(AccountEditing::isEditSuccess(got));
        AccountEditing::storeEdited(form);
        const auto *s = server().account(a.userName);
        QCOMPARE(s->password, QStringLiteral("newpass"));
        QCOMPARE(s->storeName, QStringLiteral("تازه"));
        QCOMPARE(s->mobile, a.mobile);
        QCOMPARE(Login::getLoginPassword(), QStringLiteral("newpass"));
        QCOMPARE(Login::getAccountsArray().first().storeName, QStringLiteral("تازه"));
    }

    void signingOutDuringASynchronisationSendsNothing()
    {
        Recorder rec;
        rec.user = QStringLiteral("demo");
        rec.pass = QStringLiteral("demo1234");
        SignInFlow flow(rec.ui());
        flow.login();
        QTRY_VERIFY_WITH_TIMEOUT(Login::isLogIn() && rec.events.contains(QStringLiteral("main")), 5000);
        // Lets requests that follow a sign-in arrive before the log is cleared, so they are not
        // mistaken for traffic of the sign-out.
        QTest::qWait(100);
        server().clearLog();
        Sync::setRunning(true);
        std::optional<Login::LogOutResult> result;
        ActiveSessions::signOutThisDevice(this, [&](Login::LogOutResult r) { result = r; });
        // There is no waiting here: the refusal has to be delivered before signOutThisDevice()
        // returns.
        QVERIFY(result);
        QCOMPARE(*result, Login::LogOutResult::RefusedWhileSyncing);
        // A request sent by mistake would need time to reach the log, so the emptiness check comes
        // after a pause.
        QTest::qWait(100);
        QVERIFY(server().requests(Role::Account, QStringLiteral("removeSession")).isEmpty());
        QVERIFY(Login::isLogIn());
        Sync::setRunning(false);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAccountLife)
#include "tst_account_life.moc"
