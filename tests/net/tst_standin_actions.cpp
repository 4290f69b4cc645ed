#include "NetTestEnv.h"

#include "core/CustomHttpClient.h"
#include "core/MyPost.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using Role = StandInServer::Role;

// The stand-in's own sign-in, session and year-id actions, as later tests rely on them.
class TestStandInActions : public QObject
{
    Q_OBJECT
    std::unique_ptr<NetTestEnv> net;
    // Valid only between initTestCase, which creates the environment, and cleanupTestCase, which
    // destroys it.
    StandInServer &server() { return net->server(); }

    // Blocks the test, not the event loop: qWaitFor keeps processing events until the callback
    // stores the reply. After 20 seconds without one it returns a default HttpReply, so the
    // caller's own comparison fails instead of the run hanging.
    HttpReply call(Role role, const QString &path, const QList<QPair<QString, QString>> &own)
    {
        RequestFields f = Common::params();
        for (const auto &[k, v] : own)
            f.insert(k, v);
        std::optional<HttpReply> got;
        CustomHttpClient::postForm(ServerAddress::httpsUrl(server().host(role), path), f, nullptr,
                                   [&](const HttpReply &r) { got = r; });
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 20000))
            return {};
        return *got;
    }
    // A body that is not a JSON object gives an empty object here; its missing values read as
    // empty strings, so the comparisons in the tests fail without a crash.
    QJsonObject signIn(Role role, const QString &user, const QString &pass)
    {
        const HttpReply r =
            call(role, "/app/zolvani/login/action.php", {{"action", "signIn"}, {"userName", user}, {"password", pass}});
        return QJsonDocument::fromJson(r.body).object();
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.5);
        // A failed check in initTestCase makes Qt Test skip the test slots, so none of them runs
        // against a server that did not start or was not seeded.
        QVERIFY2(net->ok(), qPrintable(net->error()));
        QString err;
        // The numbers matter to the tests below: demo may hold two sessions and starts with one,
        // so one more sign-in fits and the next is refused. The employee staff has no year of its
        // own, only an owner.
        QVERIFY2(server().seed(QJsonDocument::fromJson(R"({
            "accounts": [{"userName": "demo", "password": "pw", "shopCode": "1001", "storeName": "نمونه",
                          "lastYearId": 2, "maxSessions": 2}],
            "employees": [{"userName": "staff", "password": "spw", "owner": "demo", "permitions": {"admin": 0}}],
            "sessions": [{"userName": "demo", "token": "old", "platform": "android", "device_model": "Phone",
                          "ip": "10.0.0.7", "last_seen": "2025-01-05 09:30:00"}]})")
                                   .object(),
                               &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { net.reset(); }

    void signInOutcomes()
    {
        // The failure is asked of the primary service and the success of the secondary. The next
        // sign-in goes to the primary again and counts the secondary's session, so both must work
        // on the same accounts.
        QCOMPARE(signIn(Role::SignInPrimary, "demo", "wrong").value("massage").toString(),
                 QStringLiteral("logInError"));
        const QJsonObject ok = signIn(Role::SignInSecondary, "demo", "pw");
        QCOMPARE(ok.value("massage").toString(), QStringLiteral("logInSuccessful"));
        QCOMPARE(ok.value("shop_code").toString(), QStringLiteral("1001"));
        QCOMPARE(ok.value("shop_name").toString(), QStringLiteral("نمونه"));
        QCOMPARE(ok.value("server").toString(), server().host(Role::Account));
        QVERIFY(!ok.value("token").toString().isEmpty());

        // Two sessions now: the limit is reached.
        const QJsonObject many = signIn(Role::SignInPrimary, "demo", "pw");
        QCOMPARE(many.value("massage").toString(), QStringLiteral("login_to_many"));
        QCOMPARE(many.value("activeSessions").toArray().size(), 2);
        // The seeded session is listed first, which is why its platform is the android of the seed
        // and not that of the sign-in above.
        QCOMPARE(many.value("activeSessions").toArray().first().toObject().value("platform").toString(),
                 QStringLiteral("android"));

        // demo is at its limit by now, yet its employee still gets in: the limit reply is not
        // given to staff.
        QCOMPARE(signIn(Role::SignInPrimary, "staff", "spw").value("massage").toString(),
                 QStringLiteral("log_as_marketer"));
        // Sign-in is the sign-in service's, not the account server's.
        QCOMPARE(call(Role::Account, "/app/zolvani/login/action.php",
                      {{"action", "signIn"}, {"userName", "demo"}, {"password", "pw"}})
                     .statusCode,
                 404);
    }

    void sessions()
    {
        auto remove = [&](const QString &pass, const QString &token) {
            return QJsonDocument::fromJson(call(Role::SignInPrimary, "/app/zolvani/login/action.php",
                                                {{"action", "removeSessionsForLogin"},
                                                 {"token_for_remove", token},
                                                 {"userName", "demo"},
                                                 {"password", pass}})
                                               .body)
                .object()
                .value("result")
                .toString();
        };
        // The token exists but the password is wrong, so this shows that the credentials are
        // judged before the token. The next two lines keep the right password and vary the token.
        QCOMPARE(remove("wrong", "old"), QStringLiteral("user_pass_not_found"));
        QCOMPARE(remove("pw", "nope"), QStringLiteral("error"));
        QCOMPARE(remove("pw", "old"), QStringLiteral("ok"));

        // Shared by the reading and the removing request; both copy it before they prepend their
        // action.
        const QList<QPair<QString, QString>> who{{"shopCode", "1001"}, {"userName", "demo"}, {"password", "pw"}};
        auto read = [&] {
            auto f = who;
            f.prepend({"action", "readSessions"});
            return QJsonDocument::fromJson(call(Role::Account, "/app/zolvani/login/action.php", f).body).array();
        };
        // The seeded session was just removed, so the one opened in signInOutcomes is what keeps
        // this list from being empty for first() below.
        const QJsonArray list = read();
        QCOMPARE(list.size(), server().sessions("demo").size());
        QVERIFY(list.first().toObject().contains("ip"));
        auto f = who;
        f.prepend({"tokenForRemove", list.first().toObject().value("token").toString()});
        f.prepend({"action", "removeSession"});
        QCOMPARE(call(Role::Account, "/app/zolvani/login/action.php", f).body, QByteArray("ok"));
        QCOMPARE(read().size(), list.size() - 1);
        // Name and password are right and only the shop code differs from 1001. The refusal is the
        // bare text error, not JSON.
        QCOMPARE(call(Role::Account, "/app/zolvani/login/action.php",
                      {{"action", "readSessions"}, {"shopCode", "9"}, {"userName", "demo"}, {"password", "pw"}})
                     .body,
                 QByteArray("error"));
    }

    void lastYearId()
    {
        // This action takes its name in the field username, while sign-in uses userName.
        auto ask = [&](const QString &user, const QString &pass) {
            return QJsonDocument::fromJson(
                       call(Role::Account, "/app/zolvani/actions.php",
                            {{"action", "get_last_year_id"}, {"username", user}, {"password", pass}})
                           .body)
                .object();
        };
        QCOMPARE(ask("demo", "pw").value("result").toString(), QStringLiteral("ok"));
        QCOMPARE(ask("demo", "pw").value("last_year_id").toInt(), 2);
        QCOMPARE(ask("staff", "spw").value("last_year_id").toInt(), 2); // the owner's shop
        QCOMPARE(ask("demo", "x").value("result").toString(), QStringLiteral("error"));
    }

    void multipartAndKeepAlive()
    {
        RequestFields f = Common::params();
        f.insert("action", "get_last_year_id");
        f.insert("username", "demo");
        f.insert("password", "pw");
        for (int i = 0; i < 3; ++i) {
            // Declared inside the loop so that a reply from the round before cannot satisfy the
            // wait. The three posts run strictly one after another.
            std::optional<ApiResponse> got;
            MyPost::post(server().host(Role::Account) + "/app/zolvani/actions.php", f, nullptr,
                         [&](const ApiResponse &r) { got = r; });
            QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20000);
            QCOMPARE(got->status, ApiStatus::success);
            QVERIFY(got->body->contains("\"last_year_id\":2"));
        }
        const auto log = server().requests(Role::Account, "get_last_year_id");
        QVERIFY(log.last().http.multipart);
        // Compared with the length of the log and not with 3, because lastYearId has already sent
        // the same action to the same server.
        QCOMPARE(log.last().callIndex, int(log.size()));
    }
};

// There are no widgets here, so a QCoreApplication with its event loop is enough.
QTEST_GUILESS_MAIN(TestStandInActions)
#include "tst_standin_actions.moc"
