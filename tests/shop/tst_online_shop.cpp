#include "NetTestEnv.h"
#include "StandInShop.h"
#include "TestAccount.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyPost.h"
#include "core/RequestParams.h"
#include "shop/OnlineShop.h"
#include "shop/OnlineShopForms.h"

#include <QtTest>

using Role = StandInServer::Role;
using Kind = OnlineShop::Kind;
using Reply = StandInServer::Reply;

// Lets the Kind columns of the data tables travel through QVariant. The macro specialises a
// template of Qt's global namespace, so it has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(OnlineShop::Kind)

namespace {

// Waits for a sender's answer; status -1 when none came.
template <typename T, typename Send>
OnlineShop::Result<T> ask(Send send, int ms = 20000)
{
    // Stays empty until the callback runs, which tells an answer apart from a default-made result.
    std::optional<OnlineShop::Result<T>> got;
    // Declared after got and so destroyed before it. The callback holds got by reference and must
    // not run once this function has returned.
    QObject ctx;
    OnlineShop::Result<T> none;
    // The same result stands for both ways of getting no answer: the sender refused, or the time
    // ran out. Kind::Other is also a real outcome, so the status of -1 is what sets the two apart.
    none.kind = OnlineShop::Kind::Other;
    none.status = -1;
    // A false return means nothing was sent, so waiting for the callback would only use up the
    // whole time limit.
    if (!send(&ctx, [&got](const OnlineShop::Result<T> &r) { got = r; }))
        return none;
    // Keeps the event loop turning while it waits. The reply arrives through that loop, so a plain
    // sleep here would hold back the very callback it waits for.
    if (!QTest::qWaitFor([&got] { return got.has_value(); }, ms))
        return none;
    return *got;
}

// Keeps order and repeats, so comparing the names with an expected list checks the sequence and
// not just the presence of the fields.
QStringList namesOf(const QList<QPair<QString, QString>> &fields)
{
    QStringList out;
    for (const auto &f : fields)
        out.append(f.first);
    return out;
}

} // namespace

// The server and the account are held by pointer because they are made in initTestCase(), where a
// failed start can be reported, and not in the constructor.
class TestOnlineShop : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NetTestEnv> m_net;
    std::unique_ptr<TestAccount> m_acc;
    // Dereferences m_net, so it may be used only between initTestCase() and cleanupTestCase().
    StandInServer &server() { return m_net->server(); }

    // Signs the test account in as the owner of shop 1001 on the stand-in.
    void signIn(const QString &password = QStringLiteral("pw1"))
    {
        // Login is set through static calls, so a closed port or a wrong password set by one test
        // would carry over into the next if init() did not come through here again.
        Login::setServer(server().host(Role::Account));
        // No user name is set here; fieldsInOrder() checks that the one sent is that of m_acc.
        Login::setLoginPassword(password);
        Login::setShopCode(QStringLiteral("1001"));
        // noRightNoRequest() turns this on. Without the reset, a test that ran after it would
        // still be signed in as an employee.
        Login::setLogAsMarketer(false);
    }

private slots:
    void initTestCase()
    {
        m_net = std::make_unique<NetTestEnv>();
        // A failure here makes Qt Test skip the test functions, so none of them reaches server()
        // without a working environment.
        QVERIFY2(m_net->ok(), qPrintable(m_net->error()));
        m_acc = std::make_unique<TestAccount>(QStringLiteral("shopowner"));
        // The name comes from the test account, so that the server knows the one the client sends.
        // The password and shop code must match those in signIn().
        StandInServer::AccountState a;
        a.userName = m_acc->user;
        a.password = QStringLiteral("pw1");
        a.shopCode = QStringLiteral("1001");
        server().addAccount(a);
        // The owner of the second shop, whose seeded shop_id is the one settingsAndLogo() tries to
        // take.
        StandInServer::AccountState other;
        other.userName = QStringLiteral("othershop");
        other.password = QStringLiteral("pw2");
        other.shopCode = QStringLiteral("2002");
        server().addAccount(other);
    }

    // Every test starts on the same seeded shops, signed in as the owner of 1001.
    void init()
    {
        // A scripted reply left behind by a row that failed early could otherwise answer a request
        // of the next one.
        server().clearScripts();
        // Emptied before seeding, so that nothing an earlier test saved, such as a logo or new
        // sliders, is still there.
        server().shopState().shops.clear();
        // Types are mixed: currency is a number but have_tax a text, and the second sale has its
        // id and amount as texts. shipping_type is out of range, send_verify_sms is missing and
        // the first sale has no pay_code. settingsAndLogo() and listsRoundTrip() compare with
        // these values, so a change here needs one there.
        const QByteArray seed =
            "{\"shops\": ["
            "{\"shopCode\": \"1001\", \"settings\": {\"name\": \"نمونه\", \"shop_id\": \"demo_shop\", \"currency\": 2, \"min_price\": 1500.50,"
            "\"have_tax\": \"1\", \"shipping_type\": 9},"
            "\"sliders\": [{\"img\": \"https://s.example/1.jpg\", \"link\": \"https://s.example/p/1\"}],"
            "\"offCodes\": [{\"code\": \"A\", \"percent\": \"10\"}],"
            "\"comments\": [{\"id\": 7, \"product_id\": 3, \"status\": 0, \"name\": \"مریم\", \"title\": \"t\", \"comment\": \"c\", \"add_date\": \"1405/09/20\"}],"
            "\"sales\": [{\"buy_sell_id\": 0, \"amount\": 150000, \"add_date\": \"2026-12-10 11:20:00\", \"info\": \"a<br>b\"},"
            "{\"buy_sell_id\": \"12\", \"amount\": \"98000.5\", \"add_date\": \"2026-12-11 09:00:00\", \"pay_code\": \"Z9\"}]},"
            "{\"shopCode\": \"2002\", \"settings\": {\"shop_id\": \"taken_id\"}}]}";
        QString why;
        QVERIFY2(server().seed(QJsonDocument::fromJson(seed).object(), &why), qPrintable(why));
        // From here on the log holds only what the test itself sends. fieldsInOrder() relies on
        // finding exactly one request and noRightNoRequest() on finding none.
        server().clearLog();
        signIn();
    }

    // Releases in the reverse order of creation, the account while the environment still stands.
    void cleanupTestCase()
    {
        m_acc.reset();
        m_net.reset();
    }

    // Checks the file name first and then the whole address. If only the second check fails, the
    // change lies in the scheme, host or folder and not in the name.
    void logoAddress()
    {
        QVERIFY(OnlineShop::logoUrl(QStringLiteral("host.example"), QStringLiteral("1001"))
                    .endsWith(QStringLiteral("fe675fe7aaee830b6fed09b64e034f84dcbdaeb429d9cccd4ebb90e15af8dd71.png")));
        QCOMPARE(OnlineShop::logoUrl(QStringLiteral("host.example"), QStringLiteral("1001")),
                 QStringLiteral("https://host.example/app/zolvani/online_shop/logo/"
                                "fe675fe7aaee830b6fed09b64e034f84dcbdaeb429d9cccd4ebb90e15af8dd71.png"));
    }

    // Each action's own fields come after the common ones, "action", "username" and "password".
    void fieldsInOrder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("own");
        // An empty list means that nothing may follow the password field.
        QTest::newRow("get_settings") << "get_settings" << QStringList{};
        QTest::newRow("get_slider") << "get_slider" << QStringList{};
        QTest::newRow("update_slider") << "update_slider" << QStringList{"slider"};
        QTest::newRow("get_off_code") << "get_off_code" << QStringList{};
        QTest::newRow("update_off_code") << "update_off_code" << QStringList{"off_code"};
        QTest::newRow("get_all_comments") << "get_all_comments" << QStringList{};
        QTest::newRow("update_comment_status") << "update_comment_status" << QStringList{"comment_id", "status"};
        QTest::newRow("pay_list") << "pay_list" << QStringList{};
        // The expected names are read from ShopSettings::keys(), so a new setting needs no edit
        // here. base64string is absent because the test passes no logo.
        QStringList settings;
        for (const auto &k : ShopSettings::keys())
            settings.append(k.name);
        QTest::newRow("update_settings") << "update_settings" << settings;
    }
    void fieldsInOrder()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, own);
        QObject ctx;
        bool done = false;
        // Takes its argument as auto so that one lambda fits the results for settings, lists and
        // plain updates. The result is ignored, as this test looks at the request only.
        const auto mark = [&done](const auto &) { done = true; };
        // The final else takes whatever name is left. A new row therefore needs its own branch;
        // without one it would call payList() and then find no request logged under its own
        // action.
        if (action == "get_settings")
            OnlineShop::getSettings(&ctx, mark);
        else if (action == "update_settings")
            OnlineShop::updateSettings(ShopSettings(), std::nullopt, &ctx, mark);
        else if (action == "get_slider")
            OnlineShop::getSlider(&ctx, mark);
        else if (action == "update_slider")
            OnlineShop::updateSlider({{"https://a.example/1.jpg", "https://a.example/"}}, &ctx, mark);
        else if (action == "get_off_code")
            OnlineShop::getOffCode(&ctx, mark);
        else if (action == "update_off_code")
            OnlineShop::updateOffCode({}, &ctx, mark);
        else if (action == "get_all_comments")
            OnlineShop::getAllComments(&ctx, mark);
        else if (action == "update_comment_status")
            OnlineShop::updateCommentStatus(7, 1, &ctx, mark);
        else
            OnlineShop::payList(&ctx, mark);
        // Once the answer is back the server has handled the request, so its log can be read.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);

        const auto sent = server().requests(Role::Account, action);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().http.path, QStringLiteral("/app/zolvani/online_shop/action.php"));
        // Of the actions in the table, get_settings and update_settings are expected as multipart
        // and the others are not.
        QCOMPARE(sent.first().http.multipart, action.endsWith("_settings"));
        // The common names are asked for rather than written out, so a new common parameter is
        // followed without an edit.
        QStringList expected = Common::params().names();
        expected << "action"
                 << "username"
                 << "password" << own;
        // Comparing the whole list also catches an extra, missing or repeated field. For
        // get_slider it has to end right after "password".
        QCOMPARE(namesOf(sent.first().http.fields), expected);
        QCOMPARE(sent.first().http.field("action"), action);
        QCOMPARE(sent.first().http.field("username"), m_acc->user);
        QCOMPARE(sent.first().http.field("password"), QStringLiteral("pw1"));
        // Having no codes is sent as an empty JSON array, not as a blank field.
        if (action == "update_off_code")
            QCOMPARE(sent.first().http.field("off_code"), QStringLiteral("[]"));
        // The id 7 and the status 1 differ, so the check would notice if the two arguments were
        // swapped.
        if (action == "update_comment_status") {
            QCOMPARE(sent.first().http.field("comment_id"), QStringLiteral("7"));
            QCOMPARE(sent.first().http.field("status"), QStringLiteral("1"));
        }
    }

    // The settings read from the seeded shop, written back, refused for a taken id; the logo
    // goes only when given and is served back byte for byte at its address.
    void settingsAndLogo()
    {
        // The parameter d is ask()'s own callback. Being auto, it lets lambdas of this shape serve
        // any result type.
        auto read = ask<ShopSettings>([](QObject *c, auto d) { return OnlineShop::getSettings(c, d); });
        QCOMPARE(read.kind, Kind::Value);
        QCOMPARE(read.value.value("name"), QStringLiteral("نمونه"));
        // The seed holds the number 2, but a setting is read back as text.
        QCOMPARE(read.value.value("currency"), QStringLiteral("2"));
        QCOMPARE(read.value.value("have_tax"), QStringLiteral("1")); // a text is taken as well
        // The seed's 1500.50 loses its last zero because JSON carries the number and not the way
        // it was written.
        QCOMPARE(read.value.value("min_price"), QStringLiteral("1500.5"));
        QCOMPARE(read.value.value("shipping_type"), QStringLiteral("0")); // out of range: the default
        QCOMPARE(read.value.value("send_verify_sms"), QStringLiteral("1")); // missing: the default

        // Starts from the record just read, so the update sends the other settings unchanged and
        // shop_id stays demo_shop, which the end of this test relies on.
        ShopSettings s = read.value;
        s.setValue("name", "تازه");
        auto saved = ask<bool>([&s](QObject *c, auto d) { return OnlineShop::updateSettings(s, std::nullopt, c, d); });
        QCOMPARE(saved.kind, Kind::Ok);
        // The log grows during the test, so last() picks out the update just made.
        auto sent = server().requests(Role::Account, "update_settings");
        // Without a logo the field is left out altogether, and the shop's stored logo stays as it
        // was, here empty.
        QVERIFY(!sent.last().http.hasField("base64string"));
        QCOMPARE(sent.last().http.field("name"), QStringLiteral("تازه"));
        QVERIFY(server().shopState().shop("1001").logo.isEmpty());

        // Bytes whose Base64 holds "+" and "/".
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        // The first eight bytes leave two over for the third Base64 group, which fb completes. The
        // next group, ef fe 3e, encodes as "7/4+" and so holds both characters.
        png.append(QByteArray::fromHex("fbeffe3e3f00fbff"));
        // Guards the test data: if someone edits the bytes above and loses one of the two
        // characters, this fails instead of the later comparison quietly proving less.
        QVERIFY(png.toBase64().contains('+') && png.toBase64().contains('/'));
        saved = ask<bool>([&s, &png](QObject *c, auto d) { return OnlineShop::updateSettings(s, png, c, d); });
        QCOMPARE(saved.kind, Kind::Ok);
        sent = server().requests(Role::Account, "update_settings");
        // Positions count from 0. The common parameters and then action, username and password
        // fill 0 to size() + 2, so the logo comes directly after them and ahead of the settings.
        QCOMPARE(namesOf(sent.last().http.fields).indexOf("base64string"), Common::params().size() + 3);
        QCOMPARE(QByteArray::fromBase64(sent.last().http.field("base64string").toLatin1()), png);

        std::optional<HttpReply> logo;
        QObject ctx;
        // Fetches from the address the client builds for itself, so client and server have to
        // agree on where the logo lies.
        CustomHttpClient::getUrl(QUrl(OnlineShop::logoUrl()), &ctx, [&logo](const HttpReply &r) { logo = r; });
        QTRY_VERIFY_WITH_TIMEOUT(logo.has_value(), 20000);
        QCOMPARE(logo->statusCode, 200);
        QCOMPARE(logo->body, png);

        // The only setting that differs from the update accepted just before, so a refusal can
        // come from nothing else.
        s.setValue("shop_id", "taken_id");
        saved = ask<bool>([&s](QObject *c, auto d) { return OnlineShop::updateSettings(s, std::nullopt, c, d); });
        QCOMPARE(saved.kind, Kind::ShopIdExists);

        // A refused update must leave the shop alone: the name of the earlier save is still there
        // and the id is the seeded one.
        read = ask<ShopSettings>([](QObject *c, auto d) { return OnlineShop::getSettings(c, d); });
        QCOMPARE(read.value.value("name"), QStringLiteral("تازه"));
        QCOMPARE(read.value.value("shop_id"), QStringLiteral("demo_shop"));
    }

    // The lists read and written on the seeded shop.
    void listsRoundTrip()
    {
        // The double quotes in the second link have to survive the encoding on the way out and the
        // parsing on the way back.
        const QList<Slider> sliders = {{"https://a.example/1.jpg", "https://a.example/p/1"},
                                       {"https://a.example/2.jpg", "https://a.example/p/\"2\""}};
        auto up = ask<bool>([&](QObject *c, auto d) { return OnlineShop::updateSlider(sliders, c, d); });
        QCOMPARE(up.kind, Kind::Ok);
        auto got = ask<QList<Slider>>([](QObject *c, auto d) { return OnlineShop::getSlider(c, d); });
        QCOMPARE(got.kind, Kind::Value);
        QCOMPARE(got.value, sliders);

        auto codes = ask<QList<OffCode>>([](QObject *c, auto d) { return OnlineShop::getOffCode(c, d); });
        QCOMPARE(codes.kind, Kind::Value);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(codes.value, (QList<OffCode>{{"A", "10"}}));
        // Saving no codes succeeds, yet the read after it gives NotFound and not a Value with an
        // empty list. Callers have to treat NotFound as "none", not as a failure.
        up = ask<bool>([](QObject *c, auto d) { return OnlineShop::updateOffCode({}, c, d); });
        QCOMPARE(up.kind, Kind::Ok);
        codes = ask<QList<OffCode>>([](QObject *c, auto d) { return OnlineShop::getOffCode(c, d); });
        QCOMPARE(codes.kind, Kind::NotFound);

        auto comments = ask<QList<ShopComment>>([](QObject *c, auto d) { return OnlineShop::getAllComments(c, d); });
        QCOMPARE(comments.kind, Kind::Value);
        QCOMPARE(comments.value.size(), 1);
        QCOMPARE(comments.value.first().id, 7);
        QCOMPARE(comments.value.first().name, QStringLiteral("مریم"));
        up = ask<bool>([](QObject *c, auto d) { return OnlineShop::updateCommentStatus(7, 2, c, d); });
        QCOMPARE(up.kind, Kind::Ok);
        comments = ask<QList<ShopComment>>([](QObject *c, auto d) { return OnlineShop::getAllComments(c, d); });
        QCOMPARE(comments.value.first().status, 2);
        // No seeded comment has the id 99, and the server's refusal comes back as Error.
        up = ask<bool>([](QObject *c, auto d) { return OnlineShop::updateCommentStatus(99, 1, c, d); });
        QCOMPARE(up.kind, Kind::Error);

        auto sales = ask<QList<OnlineSale>>([](QObject *c, auto d) { return OnlineShop::payList(c, d); });
        QCOMPARE(sales.kind, Kind::Value);
        QCOMPARE(sales.value.size(), 2);
        // The sales keep the order of the seed. The id "12" and the amount "98000.5" are texts
        // there and come out as numbers, a missing pay_code becomes an empty text, and the <br> in
        // info is left untouched at this stage.
        QCOMPARE(sales.value[0].amount, 150000.0);
        QVERIFY(sales.value[0].pay_code.isEmpty());
        QCOMPARE(sales.value[0].info, QStringLiteral("a<br>b"));
        QCOMPARE(sales.value[1].buy_sell_id, 12);
        QCOMPARE(sales.value[1].amount, 98000.5);
        QCOMPARE(sales.value[1].pay_code, QStringLiteral("Z9"));

        // A wrong password: "error".
        signIn(QStringLiteral("wrong"));
        // Nothing but the password has changed since the slider read that worked above, so the
        // Error comes from the sign-in.
        got = ask<QList<Slider>>([](QObject *c, auto d) { return OnlineShop::getSlider(c, d); });
        QCOMPARE(got.kind, Kind::Error);
    }

    // Form A: every kind of reply of "get_settings".
    void settingsReplies_data()
    {
        QTest::addColumn<int>("how"); // 0 scripted, 1 no server, 2 stall
        QTest::addColumn<QByteArray>("body");
        // Used only for scripted replies; the test compares the kind and not the status.
        QTest::addColumn<int>("status");
        QTest::addColumn<Kind>("kind");
        // Here a refused connection and a stall have kinds of their own. Form B reports the same
        // two events for the sliders as NoReply and Failed.
        QTest::newRow("no connection") << 1 << QByteArray() << 0 << Kind::NoConnection;
        QTest::newRow("time-out") << 2 << QByteArray() << 0 << Kind::Timeout;
        // Comes with status 200, so the kind has to be read from the body.
        QTest::newRow("not_found") << 0 << QByteArray("{\"result\":\"not_found\"}") << 200 << Kind::NotFound;
        QTest::newRow("record") << 0 << QByteArray("{\"name\":\"x\",\"currency\":\"2\"}") << 200 << Kind::Value;
        // The body alone would pass as a record; the status 500 is enough to make it Failed.
        QTest::newRow("500") << 0 << QByteArray("{\"name\":\"x\"}") << 500 << Kind::Failed;
        QTest::newRow("not json") << 0 << QByteArray("error") << 200 << Kind::Failed;
        QTest::newRow("other result") << 0 << QByteArray("{\"result\":\"error\"}") << 200 << Kind::Failed;
    }
    void settingsReplies()
    {
        QFETCH(int, how);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(Kind, kind);
        if (how == 1)
            Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        else if (how == 2)
            server().script(Role::Account, "get_settings", 0,
                            Reply::stall(2 * NetTimeouts::scaled(MyPost::phaseLimitMs())));
        else
            server().script(Role::Account, "get_settings", 0, Reply::json(body, status));
        // Waits longer than the usual 20 s, because ask() has to outlast the client's own time
        // limit. If it gave up first, the result would be Other instead of Timeout.
        auto r = ask<ShopSettings>([](QObject *c, auto d) { return OnlineShop::getSettings(c, d); }, 30000);
        QCOMPARE(r.kind, kind);
        // With nothing found, the value is the default settings, so a caller can show it as it is.
        if (kind == Kind::NotFound)
            QCOMPARE(r.value, ShopSettings());
        if (kind == Kind::Value)
            QCOMPARE(r.value.value("currency"), QStringLiteral("2"));
    }

    // Form B: the replies of the sliders' read and update and of the sales list.
    void formReplies_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("how"); // 0 scripted, 1 no server, 2 stall
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<Kind>("kind");
        // Compared only for the two actions that read sliders or off codes.
        QTest::addColumn<int>("items");
        QByteArray seven = "[";
        for (int i = 1; i <= 7; ++i)
            seven += QStringLiteral("%1{\"img\":\"https://x/%2.jpg\",\"link\":\"https://x/%2\"}")
                         .arg(i > 1 ? "," : "")
                         .arg(i)
                         .toUtf8();
        seven += "]";
        QTest::newRow("slider not_found") << "get_slider" << 0 << QByteArray("not_found") << 200 << Kind::NotFound << 0;
        // An empty body means the same as "not_found".
        QTest::newRow("slider empty") << "get_slider" << 0 << QByteArray() << 200 << Kind::NotFound << 0;
        QTest::newRow("slider error") << "get_slider" << 0 << QByteArray("error") << 200 << Kind::Error << 0;
        // The words are compared with regard to case: "error" is a known answer, while "Error"
        // falls through to Other.
        QTest::newRow("slider Error") << "get_slider" << 0 << QByteArray("Error") << 200 << Kind::Other << 0;
        // Seven sliders arrive and five are kept. The test also checks that the last one kept is
        // number 5, so it is the tail that is cut.
        QTest::newRow("slider seven") << "get_slider" << 0 << seven << 200 << Kind::Value << 5;
        QTest::newRow("slider 500") << "get_slider" << 0 << QByteArray("[]") << 500 << Kind::Failed << 0;
        // No server sends this 408: the row stalls, and the status is what the client reports for
        // its own time-out. A refused connection gives 0 instead.
        QTest::newRow("slider stall") << "get_slider" << 2 << QByteArray() << 408 << Kind::Failed << 0;
        QTest::newRow("slider refused") << "get_slider" << 1 << QByteArray() << 0 << Kind::NoReply << 0;
        QTest::newRow("update ok") << "update_slider" << 0 << QByteArray("ok") << 200 << Kind::Ok << 0;
        QTest::newRow("update error") << "update_slider" << 0 << QByteArray("error") << 200 << Kind::Error << 0;
        QTest::newRow("update Error") << "update_slider" << 0 << QByteArray("Error") << 200 << Kind::Other << 0;
        QTest::newRow("update stall") << "update_slider" << 2 << QByteArray() << 408 << Kind::Failed << 0;
        QTest::newRow("codes empty") << "get_off_code" << 0 << QByteArray() << 200 << Kind::NotFound << 0;
        // The sales list has its own rules: the word "error" counts even with status 500, and a
        // stall gives Error where the sliders give Failed. A 404 is Failed although its body is a
        // valid list.
        QTest::newRow("pay error 500") << "pay_list" << 0 << QByteArray("error") << 500 << Kind::Error << 0;
        QTest::newRow("pay stall") << "pay_list" << 2 << QByteArray() << 408 << Kind::Error << 0;
        QTest::newRow("pay 404") << "pay_list" << 0 << QByteArray("[]") << 404 << Kind::Failed << 0;
    }
    void formReplies()
    {
        QFETCH(QString, action);
        QFETCH(int, how);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(Kind, kind);
        QFETCH(int, items);
        // A stall lasts twice the action's own (shortened) limit.
        if (how == 1)
            Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        else if (how == 2)
            server().script(Role::Account, action, 0,
                            Reply::stall(2
                                         * NetTimeouts::scaled(action == "pay_list" ? OnlineShop::kPayListTimeoutMs
                                                                                    : OnlineShop::kFormTimeoutMs)));
        else
            server().script(Role::Account, action, 0, Reply::text(body, status));
        // Started after the script is in place and just before the request, so that it measures
        // the wait alone.
        QElapsedTimer t;
        t.start();
        if (action == "get_slider" || action == "get_off_code") {
            // The two reads return different result types, so their comparable parts are copied
            // out and checked once for both below.
            int n = -1;
            Kind k{};
            int st = -1;
            if (action == "get_slider") {
                auto r = ask<QList<Slider>>([](QObject *c, auto d) { return OnlineShop::getSlider(c, d); });
                n = int(r.value.size());
                k = r.kind;
                st = r.status;
                // Checks n as well, because last() must not be called on an empty list. A wrong
                // count is left to the comparison further down.
                if (items == 5 && n == 5)
                    QCOMPARE(r.value.last().img, QStringLiteral("https://x/5.jpg"));
            } else {
                auto r = ask<QList<OffCode>>([](QObject *c, auto d) { return OnlineShop::getOffCode(c, d); });
                n = int(r.value.size());
                k = r.kind;
                st = r.status;
            }
            QCOMPARE(k, kind);
            QCOMPARE(n, items);
            // Also catches an answer that never came: its status is -1, which no row expects, even
            // where the expected kind is Other.
            QCOMPARE(st, status);
        } else if (action == "update_slider") {
            auto r = ask<bool>([](QObject *c, auto d) {
                return OnlineShop::updateSlider({{"https://a/1", "https://a"}}, c, d);
            });
            QCOMPARE(r.kind, kind);
            QCOMPARE(r.status, status);
        } else {
            // Only the kind is compared here; the status column just shapes the scripted reply.
            auto r = ask<QList<OnlineSale>>([](QObject *c, auto d) { return OnlineShop::payList(c, d); });
            QCOMPARE(r.kind, kind);
            // Nine tenths leave room for timer tolerance. Unscaled that is 18 s, still well above
            // 10 s, so a request using the shorter limit would fail here.
            if (how == 2) // the list waits its own 20 s (scaled), not the form's 10
                QVERIFY(t.elapsed() >= NetTimeouts::scaled(OnlineShop::kPayListTimeoutMs) * 9 / 10);
        }
    }

    // An employee without the right sends nothing at all; with it, everything.
    void noRightNoRequest()
    {
        // init() does not reset Access, so both values are set here explicitly, and the check
        // below confirms that the right is really gone before the senders are tried.
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("online_shop", 0);
        QVERIFY(!Access::isONLINE_SHOP());
        QObject ctx;
        int answered = 0;
        // Counts calls instead of setting a flag, so a second answer to one request would show as
        // well.
        const auto count = [&answered](const auto &) { ++answered; };
        QVERIFY(!OnlineShop::getSettings(&ctx, count));
        QVERIFY(!OnlineShop::updateSettings(ShopSettings(), QByteArray("x"), &ctx, count));
        QVERIFY(!OnlineShop::getSlider(&ctx, count));
        QVERIFY(!OnlineShop::updateSlider({}, &ctx, count));
        QVERIFY(!OnlineShop::getOffCode(&ctx, count));
        QVERIFY(!OnlineShop::updateOffCode({}, &ctx, count));
        QVERIFY(!OnlineShop::getAllComments(&ctx, count));
        QVERIFY(!OnlineShop::updateCommentStatus(7, 1, &ctx, count));
        QVERIFY(!OnlineShop::payList(&ctx, count));
        // Lets the event loop run for a moment, so that a callback or request queued in spite of
        // the false return has time to appear.
        QTest::qWait(300);
        QCOMPARE(answered, 0);
        QVERIFY(server().requests().isEmpty());

        // Giving back this one right is enough, with admin still 0 and the employee login still
        // on.
        Access::setValue("online_shop", 1);
        QVERIFY(OnlineShop::getSlider(&ctx, count));
        QTRY_COMPARE_WITH_TIMEOUT(answered, 1, 20000);
    }

    void sliderChecks_data()
    {
        QTest::addColumn<QList<Slider>>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<Slider>>("sent");
        using L = QList<Slider>;
        const QString a = "https://shop.example/a.jpg", b = "https://shop.example/p/12";
        QTest::newRow("< in a destination")
            << L{{a, "https://x/<b"}} << OnlineShopForms::illegalCharMessage("<") << L{};
        // The message names ' although ; stands before it, so the choice does not follow the
        // position in the text.
        QTest::newRow("; and ' in one field")
            << L{{a, "https://x/;'"}} << OnlineShopForms::illegalCharMessage("'") << L{};
        // Both fields hold a forbidden character, and the one in the destination is reported.
        QTest::newRow("destination before picture")
            << L{{"https://x/{", "https://x/|"}} << OnlineShopForms::illegalCharMessage("|") << L{};
        // The bad scheme is in the first row and the forbidden character in the second, yet the
        // character is reported. The rows are searched for such characters before an address is
        // judged.
        QTest::newRow("forbidden before scheme")
            << L{{"ftp://x", b}, {a, "https://x/>"}} << OnlineShopForms::illegalCharMessage(">") << L{};
        // Row 2 has a picture but no destination and is left out along with the empty rows; the
        // others keep their order.
        QTest::newRow("rows 1 and 3") << L{{a, b}, {a, ""}, {"https://s/3.jpg", "https://s/3"}, {}, {}} << QString()
                                      << L{{a, b}, {"https://s/3.jpg", "https://s/3"}};
        // Refused here, while offCodes() accepts five empty rows.
        QTest::newRow("all empty") << L{{}, {}, {}, {}, {}} << OnlineShopForms::emptyMessage() << L{};
        QTest::newRow("# allowed") << L{{a, "https://shop.example/p/12#top"}} << QString()
                                   << L{{a, "https://shop.example/p/12#top"}};
        QTest::newRow("javascript") << L{{a, "javascript:alert(1)"}} << OnlineShopForms::notWebAddressMessage() << L{};
        QTest::newRow("ftp") << L{{"ftp://x", b}} << OnlineShopForms::notWebAddressMessage() << L{};
        // The ; is found before the scheme is looked at, so the message differs from that for ftp.
        QTest::newRow("data") << L{{"data:image/png;base64,AA", b}} << OnlineShopForms::illegalCharMessage(";") << L{};
        // The right scheme alone is not enough; an address needs a host too.
        QTest::newRow("no host") << L{{"https://", b}} << OnlineShopForms::notWebAddressMessage() << L{};
        // The second row would be left out for its missing destination, but its picture address
        // still gets the whole input refused. Checking therefore comes before the dropping of half
        // rows.
        QTest::newRow("half row checked too")
            << L{{a, b}, {"mailto:x@y.z", ""}} << OnlineShopForms::notWebAddressMessage() << L{};
        QTest::newRow("https accepted") << L{{a, b}} << QString() << L{{a, b}};
    }
    void sliderChecks()
    {
        QFETCH(QList<Slider>, rows);
        QFETCH(QString, message);
        QFETCH(QList<Slider>, sent);
        const auto c = OnlineShopForms::sliders(rows);
        QCOMPARE(c.message, message);
        // For refused rows the expected list is only a filler and is not compared.
        if (c.ok())
            QCOMPARE(c.list, sent);
    }

    void offCodeChecks_data()
    {
        QTest::addColumn<QList<OffCode>>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<OffCode>>("sent");
        using L = QList<OffCode>;
        // The limit is inclusive: 100 passes and 100.5 does not.
        QTest::newRow("100") << L{{"A", "100"}} << QString() << L{{"A", "100"}};
        QTest::newRow("100.5") << L{{"A", "100.5"}} << OnlineShopForms::aboveHundredMessage() << L{};
        // These digits spell 50, but the percentage has to be written in Latin digits.
        QTest::newRow("Persian digits") << L{{"A", "۵۰"}} << OnlineShopForms::notNumberMessage() << L{};
        QTest::newRow("text") << L{{"A", "ten"}} << OnlineShopForms::notNumberMessage() << L{};
        QTest::newRow("negative") << L{{"A", "-5"}} << OnlineShopForms::negativeMessage() << L{};
        // One bad row refuses the whole input; the two good rows before it are not returned
        // either.
        QTest::newRow("invalid third row")
            << L{{"A", "10"}, {"B", "20"}, {"C", "x"}} << OnlineShopForms::notNumberMessage() << L{};
        // Accepted, unlike empty sliders: saving an empty list is how a shop ends up with no
        // codes.
        QTest::newRow("all empty") << L{{}, {}, {}, {}, {}} << QString() << L{};
        // A row lacking either its code or its percentage is dropped without a message, so only B
        // remains.
        QTest::newRow("code without percentage")
            << L{{"A", ""}, {"B", "7.5"}, {"", "9"}} << QString() << L{{"B", "7.5"}};
        // The percentage is checked as a number but kept as text, so 05.50 is not turned into 5.5.
        QTest::newRow("as typed") << L{{"A", "05.50"}} << QString() << L{{"A", "05.50"}};
    }
    void offCodeChecks()
    {
        QFETCH(QList<OffCode>, rows);
        QFETCH(QString, message);
        QFETCH(QList<OffCode>, sent);
        const auto c = OnlineShopForms::offCodes(rows);
        QCOMPARE(c.message, message);
        // Compared for refused rows as well, whose list must be empty.
        QCOMPARE(c.list, sent);
        // Even an empty list has to encode to some text, so that an update without codes still
        // sends a value.
        QCOMPARE(OnlineShop::encodeOffCodes(c.list).isEmpty(), false);
        if (sent.isEmpty())
            QCOMPARE(OnlineShop::encodeOffCodes(c.list), QStringLiteral("[]"));
    }
};

// The requests need an event loop but no windows, so a core application is enough. The include
// below brings in the meta-object code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestOnlineShop)
#include "tst_online_shop.moc"
