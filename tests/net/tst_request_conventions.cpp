#include "NetTestEnv.h"

#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPost.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"
#include "shell/AppWiring.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

class TestRequestConventions : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<StandInServer> rogue; // its CA is trusted by nobody

    // Must not be called before initTestCase() has created the environment, nor after
    // cleanupTestCase() has dropped it.
    StandInServer &server() { return net->server(); }
    QUrl accountUrl(const QString &path = QStringLiteral("/app/zolvani/actions.php"))
    {
        return ServerAddress::httpsUrl(server().host(Role::Account), path);
    }

    // Makes the callback-based form client look synchronous: the callback fills a local, and the
    // event loop runs until it is set or 20 seconds have passed. Without a callback the result has
    // status -1, which no test here expects, so the comparison that follows fails with a readable
    // value.
    static HttpReply postForm(const QUrl &url, const RequestFields &fields, RequestOptions o = {})
    {
        std::optional<HttpReply> got;
        CustomHttpClient::postForm(
            url, fields, nullptr, [&](const HttpReply &r) { got = r; }, o);
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 20000))
            return HttpReply{-1, "no callback", HttpReply::Failure::Other};
        return *got;
    }
    // Does the same for the multipart client. The substitute result pairs success with status code
    // -1. In the outcome table -1 stands only beside other statuses, so a lost callback cannot
    // pass for one of its rows.
    static ApiResponse post(const QString &url, const RequestFields &fields)
    {
        std::optional<ApiResponse> got;
        MyPost::post(url, fields, nullptr, [&](const ApiResponse &r) { got = r; });
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 20000))
            return ApiResponse{ApiStatus::success, QStringLiteral("no callback"), -1};
        return *got;
    }
    static RequestFields fieldsWith(const QString &action)
    {
        RequestFields f = Common::params();
        f.insert(QStringLiteral("action"), action);
        return f;
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>();
        QVERIFY2(net->ok(), qPrintable(net->error()));
        // This server is started apart from the environment, and the tests use it for a server
        // that can be reached but whose certificate the client must refuse.
        rogue = std::make_unique<StandInServer>();
        QString err;
        QVERIFY2(rogue->start(&err), qPrintable(err));
    }
    void cleanupTestCase()
    {
        rogue.reset();
        net.reset();
    }
    // Runs before every test function and every data row. The login values are shared state that
    // goes into the common fields, and an empty server makes the client fall back to the default
    // account server, so leftovers from one test would change the requests of the next.
    void init()
    {
        server().clearScripts();
        server().clearLog();
        Login::setShopCode(QString());
        Login::setToken(QString());
        Login::setServer(QString());
    }

    void requestsCarryTheRunningVersion()
    {
        AppWiring::installLogic();
        const QUrl url = ServerAddress::httpsUrl(server().host(Role::SignInPrimary),
                                                 QStringLiteral("/app/zolvani/login/action.php"));
        RequestFields f = fieldsWith(QStringLiteral("signIn"));
        f.insert(QStringLiteral("userName"), QStringLiteral("nobody"));
        f.insert(QStringLiteral("password"), QStringLiteral("x"));
        // The minimum equals the version the client sends, so this is the boundary case: 351
        // against 351 must be let in, and 352 further down must refuse the very same fields.
        server().setMinimumVersion(351);
        const HttpReply current = postForm(url, f);
        const auto sent = server().requests(Role::SignInPrimary, QStringLiteral("signIn"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].http.field(QStringLiteral("version")), QStringLiteral("351"));
        QCOMPARE(sent[0].http.field(QStringLiteral("version_name")), QStringLiteral("3.5.1"));
        QVERIFY(!current.body.contains("app_version_old"));
        // The check is live: a newer minimum turns the same request away.
        server().setMinimumVersion(352);
        QVERIFY(postForm(url, f).body.contains("app_version_old"));
        // Put back by hand, because init() asks the server only to drop its scripts and its log.
        server().setMinimumVersion(0);
    }

    void paramsHasTwelveFieldsInOrder()
    {
        Login::setShopCode(QStringLiteral("1001"));
        Login::setToken(QStringLiteral("tok"));
        Login::setServer(QStringLiteral("s1.example.com"));
        Common::getDeviceModel();
        RequestFields a = Common::params();
        // Taken from a second call before anything is added to the first result. Sizes of 12 and
        // 13 then show that adding a field to one set leaves the other alone.
        const RequestFields b = Common::params();
        a.insert(QStringLiteral("action"), QStringLiteral("x"));
        QCOMPARE(b.size(), 12);
        QCOMPARE(a.size(), 13);
        QCOMPARE(b.names(), QStringList({"charset", "contentType", "app", "language", "release_for", "platform",
                                         "version", "version_name", "shop_code", "token", "server", "device_model"}));
        QCOMPARE(b.value("charset"), QStringLiteral("utf8mb4"));
        QCOMPARE(b.value("platform"), QStringLiteral("windows"));
        QCOMPARE(b.value("shop_code"), QStringLiteral("1001"));
        QCOMPARE(b.value("token"), QStringLiteral("tok"));
        QCOMPARE(b.value("server"), QStringLiteral("s1.example.com"));
        QVERIFY(b.value("device_model").startsWith(QStringLiteral("Windows ")));
        QVERIFY(b.value("device_model").contains(QStringLiteral(" -  core:")));
        QVERIFY(b.value("device_model").contains(QStringLiteral("- ram:")));

        // A caller's field of the same name replaces the common value in place.
        a.insert(QStringLiteral("language"), QStringLiteral("en"));
        // Counted from zero, language comes fourth, after charset, contentType and app. Had the
        // insert appended a second entry or moved the old one, the index or the order compared
        // below would differ.
        QCOMPARE(a.names().indexOf("language"), 3);
        QCOMPARE(a.value("language"), QStringLiteral("en"));

        // Arrives at the server in the same order.
        const HttpReply r = postForm(accountUrl(), a);
        // No script exists for this action, so the server answers 404, but it still logs the
        // request, and the log is what matters here.
        QCOMPARE(r.statusCode, 404);
        const auto log = server().requests(Role::Account, QStringLiteral("x"));
        QCOMPARE(log.size(), 1);
        QStringList names;
        for (const auto &f : log.first().http.fields)
            names << f.first;
        QCOMPARE(names, a.names());
    }

    void bodiesSurviveTheRoundTrip()
    {
        // Left uninitialized because the loop below overwrites every byte. 3000 bytes give 4000
        // base64 characters with no padding, so it is practically certain that a plus or a slash
        // is among them, and the check below confirms it.
        QByteArray raw(3000, Qt::Uninitialized);
        for (auto &c : raw)
            c = char(QRandomGenerator::global()->bounded(256));
        const QString base64 = QString::fromLatin1(raw.toBase64());
        QVERIFY(base64.contains(QLatin1Char('+')) || base64.contains(QLatin1Char('/')));
        RequestFields f = fieldsWith(QStringLiteral("echo"));
        f.insert(QStringLiteral("name"), QStringLiteral("فروشگاه نمونه ۱۲۳"));
        // Each of these characters has a meaning in a form body: an unescaped plus is read as a
        // space, the ampersand and the equals sign separate fields and values, and %20 must arrive
        // as those three characters, not as a space.
        f.insert(QStringLiteral("plus"), QStringLiteral("a+b = c & d%20e"));
        f.insert(QStringLiteral("image"), base64);
        // A field without a value must still arrive, as an empty one, and not be left out.
        f.insert(QStringLiteral("empty"), QString());

        QCOMPARE(postForm(accountUrl(), f).statusCode, 404);
        // The multipart client gets the address without a scheme, while the form client above is
        // handed a finished URL.
        QCOMPARE(post(server().host(Role::Account) + "/app/zolvani/actions.php", f).statusCode, 404);

        const auto log = server().requests(Role::Account, QStringLiteral("echo"));
        QCOMPARE(log.size(), 2);
        // The two calls ran one after the other, so the first log entry is the form post and the
        // second the multipart post.
        QVERIFY(!log[0].http.multipart);
        QVERIFY(log[1].http.multipart);
        for (const auto &req : log) {
            // Compares names, values and order in one go, so a field that is lost, doubled or
            // moved fails here as well.
            QCOMPARE(req.http.fields, f.fields());
            QCOMPARE(QByteArray::fromBase64(req.http.field("image").toLatin1()), raw);
        }
    }

    void formClientOutcomes_data()
    {
        QTest::addColumn<int>("scripted"); // -1 stall, -2 dropped connection
        QTest::addColumn<bool>("substitute");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failure");
        using F = HttpReply::Failure;
        // Failure::None means only that a complete reply came. A 404 or 500 therefore keeps its
        // own status and body, and the 500 row shows that substitution does not touch a real
        // reply.
        QTest::newRow("200") << 200 << false << 200 << QByteArray("fine") << int(F::None);
        QTest::newRow("404") << 404 << false << 404 << QByteArray("fine") << int(F::None);
        QTest::newRow("500") << 500 << true << 500 << QByteArray("fine") << int(F::None);
        // A timeout gives 408 and the body Error whether or not substitution is on. Only the
        // dropped connection differs: 0 with an empty body without it, 600 and Error with it.
        QTest::newRow("stall") << -1 << false << 408 << QByteArray("Error") << int(F::Timeout);
        QTest::newRow("stall, sign-in form") << -1 << true << 408 << QByteArray("Error") << int(F::Timeout);
        QTest::newRow("dropped") << -2 << false << 0 << QByteArray() << int(F::Other);
        QTest::newRow("dropped, sign-in form") << -2 << true << 600 << QByteArray("Error") << int(F::Other);
    }
    void formClientOutcomes()
    {
        QFETCH(int, scripted);
        QFETCH(bool, substitute);
        // The stall has to last longer than the client's own deadline, otherwise a late reply
        // would be reported in place of a timeout.
        Reply reply = scripted == -1   ? Reply::stall(5000)
                      : scripted == -2 ? Reply::dropped()
                                       : Reply::text("fine", scripted);
        server().script(Role::Account, QStringLiteral("probe"), 0, reply);
        RequestOptions o;
        o.substituteFailures = substitute;
        const HttpReply r = postForm(accountUrl(), fieldsWith(QStringLiteral("probe")), o);
        QTEST(r.statusCode, "status");
        QTEST(r.body, "body");
        QTEST(int(r.failure), "failure");
        // Stricter than the failure value: the 404 and 500 rows have no failure, yet they are not
        // ok.
        QCOMPARE(r.isOk(), scripted == 200);
    }

    void formClientWithoutAServer_data()
    {
        QTest::addColumn<bool>("unknownCa");
        QTest::addColumn<bool>("substitute");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failure");
        using F = HttpReply::Failure;
        // Substitution changes the status from 0 to 600 but never the failure value, so the caller
        // can still tell a refused connection from a refused certificate.
        QTest::newRow("closed port") << false << false << 0 << int(F::NoConnection);
        QTest::newRow("closed port, sign-in form") << false << true << 600 << int(F::NoConnection);
        QTest::newRow("unknown CA") << true << false << 0 << int(F::Tls);
        QTest::newRow("unknown CA, sign-in form") << true << true << 600 << int(F::Tls);
    }
    void formClientWithoutAServer()
    {
        QFETCH(bool, unknownCa);
        QFETCH(bool, substitute);
        // The first host completes a connection but shows a certificate from an unknown authority.
        // The second is a local port where nothing listens, so the connection itself is refused.
        const QString host =
            unknownCa ? rogue->host(Role::Account) : QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort());
        RequestOptions o;
        o.substituteFailures = substitute;
        const HttpReply r = postForm(ServerAddress::httpsUrl(host, QStringLiteral("/app/zolvani/actions.php")),
                                     fieldsWith(QStringLiteral("probe")), o);
        QTEST(r.statusCode, "status");
        QTEST(int(r.failure), "failure");
        // The handshake fails before any request reaches the untrusted server.
        QVERIFY(rogue->requests().isEmpty());
    }

    void multipartOutcomes_data()
    {
        QTest::addColumn<QString>("target"); // "account", "closed", "rogue", or an address
        QTest::addColumn<int>("scripted");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("statusCode"); // -1: absent
        QTest::addColumn<bool>("hasBody");
        // Any listed 2xx reply is a success with its body. A 404 or 500 keeps its code but loses
        // its body, and where no usable reply came, the code is absent too.
        QTest::newRow("200") << "account" << 200 << int(ApiStatus::success) << 200 << true;
        QTest::newRow("201") << "account" << 201 << int(ApiStatus::success) << 201 << true;
        QTest::newRow("404") << "account" << 404 << int(ApiStatus::serverError) << 404 << false;
        QTest::newRow("500") << "account" << 500 << int(ApiStatus::serverError) << 500 << false;
        QTest::newRow("stall") << "account" << -1 << int(ApiStatus::timeout) << -1 << false;
        QTest::newRow("closed port") << "closed" << 0 << int(ApiStatus::noInternet) << -1 << false;
        QTest::newRow("unknown CA") << "rogue" << 0 << int(ApiStatus::serverError) << -1 << false;
        // The scripted 200 would turn into a success if the request were sent after all, so the
        // expected error shows that the client refused the address itself.
        QTest::newRow("plain http refused") << "http" << 200 << int(ApiStatus::serverError) << -1 << false;
    }
    void multipartOutcomes()
    {
        QFETCH(QString, target);
        QFETCH(int, scripted);
        // The script is set for every row, but only the account rows reach it. For the other
        // targets the scripted number has no effect on the outcome.
        server().script(Role::Account, QStringLiteral("probe"), 0,
                        scripted == -1 ? Reply::stall(6000) : Reply::text("fine", scripted));
        const QString path = QStringLiteral("/app/zolvani/actions.php");
        QString url;
        if (target == "account")
            url = server().host(Role::Account) + path;
        else if (target == "closed")
            url = QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()) + path;
        else if (target == "rogue")
            url = rogue->host(Role::Account) + path;
        else
            url = "http://" + server().host(Role::Account) + path;
        const ApiResponse r = post(url, fieldsWith(QStringLiteral("probe")));
        QTEST(int(r.status), "status");
        // Only the unknown CA is told as an untrusted certificate, never as no internet.
        QCOMPARE(r.untrustedCertificate, target == "rogue");
        QFETCH(int, statusCode);
        // Maps an absent code to the -1 used in the table, so an absent code and a code of 0 stay
        // distinguishable.
        QCOMPARE(r.statusCode.value_or(-1), statusCode);
        QFETCH(bool, hasBody);
        QCOMPARE(r.body.has_value(), hasBody);
        // The comparison above leaves the function when it fails, so the body is known to be
        // present wherever it is read here.
        if (hasBody)
            QCOMPARE(*r.body, QStringLiteral("fine"));
        if (target == "http")
            QVERIFY(server().requests().isEmpty());
        if (target == "account" && scripted == 200) {
            // An https URL is used as it stands.
            QCOMPARE(post("https://" + url, fieldsWith(QStringLiteral("probe"))).status, ApiStatus::success);
        }
    }

    void connectionErrorMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // 408 and 600 are the codes the form client fills in itself, for a timeout and for a
        // substituted failure, and they show no message. Without substitution an unreachable
        // server gives 0, which does show one.
        QTest::newRow("408 silent") << 408 << QString();
        QTest::newRow("600 silent") << 600 << QString();
        QTest::newRow("403") << 403 << QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید. .Code: 403");
        QTest::newRow("500") << 500 << QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید. .Code: 500");
        QTest::newRow("no reply") << 0 << QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید. .Code: 0");
    }
    void connectionErrorMessages()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QStringList shown;
        // Each message adds two entries, title and text, so comparing the whole list also rules
        // out a second message.
        Common::setMessagePresenter([&](const QString &title, const QString &t) { shown << title << t; });
        HttpReply r;
        r.statusCode = status;
        Common::handel_connection_error(r);
        // The presenter refers to the local list, so it has to go before this function ends. It is
        // removed ahead of the checks because a failing check returns at once.
        Common::setMessagePresenter({});
        if (text.isEmpty())
            QVERIFY(shown.isEmpty());
        else
            QCOMPARE(shown, QStringList({QStringLiteral("خطا"), text}));
    }

    // An empty host means the text is refused. Accepted text comes back in one plain form: lower
    // case, without the https prefix or the closing slash, and with the port if one was given.
    // S1.Example.com:8443, for example, becomes s1.example.com:8443.
    void serverAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::newRow("name") << "s1.example.com"
                              << "s1.example.com";
        QTest::newRow("port") << "S1.Example.com:8443"
                              << "s1.example.com:8443";
        QTest::newRow("ip") << "127.0.0.1:4433"
                            << "127.0.0.1:4433";
        QTest::newRow("https prefix") << "https://s1.example.com/"
                                      << "s1.example.com";
        QTest::newRow("http") << "http://s1.example.com"
                              << "";
        QTest::newRow("path") << "s1.example.com/evil"
                              << "";
        QTest::newRow("user info") << "me@s1.example.com"
                                   << "";
        QTest::newRow("query") << "s1.example.com?x=1"
                               << "";
        QTest::newRow("bad port") << "s1.example.com:99999"
                                  << "";
        QTest::newRow("space") << "s1 example.com"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        // Numbers that QUrl reads as 127.0.0.1 are not that host as written.
        QTest::newRow("one number") << "2130706433"
                                    << "";
        QTest::newRow("hex part") << "0x7f.0.0.1"
                                  << "";
        QTest::newRow("short quad") << "127.1"
                                    << "";
        // A leading zero is ambiguous, since some readers take 010 as octal 8 and others as
        // decimal 10. The same number must not name two hosts, so it is refused.
        QTest::newRow("octal part") << "127.0.0.010"
                                    << "";
        QTest::newRow("part over 255") << "127.0.0.256"
                                       << "";
        // A name whose last label is all digits could be read as a number, so it is refused. One
        // letter is enough to make it a name, as the next row shows.
        QTest::newRow("numeric last label") << "example.123"
                                            << "";
        QTest::newRow("digits then letter") << "s1.2com"
                                            << "s1.2com";
        // A pattern that ends in a dollar sign can match just before a final newline, so this row
        // catches a check that relies on one.
        QTest::newRow("final newline") << "good.com\n"
                                       << "";
        QTest::newRow("final newline, slash") << "good.com\n/"
                                              << "";
        QTest::newRow("leading space") << " good.com"
                                       << "";
        // The text ends in good.com, but by URL rules everything after the hash is a fragment and
        // the host is evil.com.
        QTest::newRow("fragment and at") << "evil.com#@good.com"
                                         << "";
        QTest::newRow("user and password") << "a:b@good.com"
                                           << "";
        // Some URL readers treat a backslash as a slash, so two of them could disagree about which
        // host this names.
        QTest::newRow("backslash") << "evil.com\\good.com"
                                   << "";
        // The Unicode spelling is refused, while the ASCII form of the same name in the next row
        // is accepted.
        QTest::newRow("idn unicode") << QStringLiteral("bücher.de") << "";
        QTest::newRow("idn ascii form") << "xn--bcher-kva.de"
                                        << "xn--bcher-kva.de";
        QTest::newRow("port 0") << "good.com:0"
                                << "";
        // Ports from 1 to 65535 are valid. The rows around this one test both ends and the first
        // value beyond each.
        QTest::newRow("port 1") << "good.com:1"
                                << "good.com:1";
        QTest::newRow("port 65535") << "good.com:65535"
                                    << "good.com:65535";
        QTest::newRow("port 65536") << "good.com:65536"
                                    << "";
        QTest::newRow("port leading zero") << "good.com:0443"
                                           << "";
        QTest::newRow("empty label") << "good..com"
                                     << "";
        QTest::newRow("final dot") << "good.com."
                                   << "";
        // DNS allows at most 63 characters in a label, so 64 is the first length to be refused and
        // 63 the last to pass.
        QTest::newRow("label of 64") << QString(64, 'a') + ".com"
                                     << "";
        QTest::newRow("label of 63") << QString(63, 'a') + ".com" << QString(63, 'a') + ".com";
    }
    void serverAddresses()
    {
        QFETCH(QString, text);
        QTEST(ServerAddress::normalizeHost(text), "host");
        QFETCH(QString, host);
        // Given the raw text, not the normalized host, so this also proves that httpsUrl() does
        // the check itself and answers refused text with an invalid URL.
        const QUrl url = ServerAddress::httpsUrl(text, QStringLiteral("/app/zolvani/actions.php"));
        QCOMPARE(url.isValid(), !host.isEmpty());
        if (url.isValid()) {
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            // The host the request goes to is the host that was checked.
            QCOMPARE(url.authority(QUrl::FullyEncoded), host);
        }
        // Addresses with a path go through the same check.
        const QUrl addressed = ServerAddress::fromAddress(text + QStringLiteral("/app/x.php"));
        // Appending a path changes what some rows mean: a text ending in a slash gets a double
        // one, and an outer space or newline may end up inside the address. Those rows are left
        // out, and for the rest both functions must agree.
        if (!text.contains(QLatin1Char('/')) && text.trimmed() == text)
            QCOMPARE(addressed.isValid(), !host.isEmpty());
    }

    void probeAndPing()
    {
        // No stored server: the default account server is probed.
        QCOMPARE(Login::getServer(), QString());
        server().script(Role::Account, QStringLiteral("/"), 0, Reply::text("nope", 404));
        std::optional<bool> reachable;
        Common::isConnectingToInternet(nullptr, [&](bool ok) { reachable = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(reachable.has_value(), 20000);
        QVERIFY(*reachable); // any status counts
        QCOMPARE(server().requests(Role::Account, QStringLiteral("/")).size(), 1);

        std::optional<int> ms;
        Common::serverPing(nullptr, [&](int v) { ms = v; });
        QTRY_VERIFY_WITH_TIMEOUT(ms.has_value(), 20000);
        QVERIFY(*ms >= 0);

        Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        // Without the reset the wait below would end at once on the value of the first ping.
        ms.reset();
        Common::serverPing(nullptr, [&](int v) { ms = v; });
        QTRY_VERIFY_WITH_TIMEOUT(ms.has_value(), 20000);
        // A failed ping is reported as -1, which cannot be mistaken for a measured time.
        QCOMPARE(*ms, -1);

        // The system says there is no network: no request at all.
        Login::setServer(server().host(Role::Account));
        // The probes above are still in the log and would spoil the check that no request was
        // sent.
        server().clearLog();
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        reachable.reset();
        Common::isConnectingToInternet(nullptr, [&](bool ok) { reachable = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(reachable.has_value(), 20000);
        // Set back before the checks, because a failing one returns from the function and would
        // leave the later tests offline.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
        QVERIFY(!*reachable);
        QVERIFY(server().requests().isEmpty());
    }

    // Why the server was not reached decides the message: nothing configured, no network at
    // all, or a working network and a server that does not answer.
    void serverReach_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("network");
        QTest::addColumn<bool>("interfaceUp");
        QTest::addColumn<int>("expected");
        using R = Common::ServerReach;
        using N = Common::NetworkStatus;
        QTest::newRow("answers") << "standin" << int(N::Unknown) << true << int(R::Answered);
        QTest::newRow("closed port, network online") << "closed" << int(N::Online) << false << int(R::NoAnswer);
        QTest::newRow("closed port, an interface up") << "closed" << int(N::Unknown) << true << int(R::NoAnswer);
        QTest::newRow("closed port, no interface") << "closed" << int(N::Unknown) << false << int(R::NoNetwork);
        QTest::newRow("system says offline") << "standin" << int(N::Offline) << true << int(R::NoNetwork);
        QTest::newRow("no server anywhere") << "none" << int(N::Online) << true << int(R::NotConfigured);
    }
    void serverReach()
    {
        QFETCH(QString, where);
        QFETCH(int, network);
        QFETCH(bool, interfaceUp);
        QFETCH(int, expected);
        const QString ini = qEnvironmentVariable("KESTROVA_SETTINGS");
        if (where == QLatin1String("none")) {
            // The temporary QSettings is destroyed at the end of the statement and writes the file
            // then, so the reload that follows reads settings without a default server.
            QSettings(ini, QSettings::IniFormat).remove(QStringLiteral("account/default_server"));
            InstallSettings::reload();
        }
        Login::setServer(where == QLatin1String("closed") ? QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort())
                                                          : QString());
        Common::setNetworkStatusProvider([network] { return Common::NetworkStatus(network); });
        Common::setNetworkInterfaceProbe([interfaceUp] { return interfaceUp; });
        std::optional<Common::ServerReach> reach;
        Common::reachServer(nullptr, [&](Common::ServerReach r) { reach = r; });
        // The result is only stored here and checked further down, after the hooks and the
        // settings file are back in place. Checking it at once could leave the function early and
        // carry the changed state into the next row.
        const bool answered = QTest::qWaitFor([&] { return reach.has_value(); }, 20000);
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
        Common::setNetworkInterfaceProbe(nullptr);
        if (where == QLatin1String("none")) {
            server().writeInstallSettings(ini);
            InstallSettings::reload();
        }
        QVERIFY(answered);
        QCOMPARE(int(*reach), expected);
        if (expected == int(Common::ServerReach::NoNetwork) && where == QLatin1String("standin"))
            QVERIFY(server().requests().isEmpty());
        // Each failure has its own words.
        QSet<QString> texts;
        // A set drops duplicates, so if two of the three reasons shared a text the size would be
        // 2.
        for (auto r :
             {Common::ServerReach::NotConfigured, Common::ServerReach::NoNetwork, Common::ServerReach::NoAnswer})
            texts.insert(Common::serverReachText(r));
        QCOMPARE(texts.size(), 3);
        QCOMPARE(Common::serverReachText(Common::ServerReach::NoNetwork), QStringLiteral("اتصال به اینترنت یافت نشد."));
    }

    void pingLabels_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("label");
        // Both -1 and 0 read as disconnected, so the first real time is 1 ms. The rows then sit on
        // the edges: 100 is still in the best group and 101 in the next, 1000 is still medium and
        // 1001 is weak.
        QTest::newRow("-1") << -1 << "قطع";
        QTest::newRow("0") << 0 << "قطع";
        QTest::newRow("1") << 1 << "<green>(عالی)<//green>";
        QTest::newRow("100") << 100 << "<green>(عالی)<//green>";
        QTest::newRow("101") << 101 << "<green>(خوب)<//green>";
        QTest::newRow("300") << 300 << "<green>(خوب)<//green>";
        QTest::newRow("1000") << 1000 << "(متوسط)";
        QTest::newRow("1001") << 1001 << "<red>ضعیف<//red>";
    }
    void pingLabels()
    {
        QFETCH(int, ms);
        // The label is compared exactly, markup included, so a change to the colour tags has to be
        // made in the table as well.
        QTEST(Common::serverPingAsString(ms), "label");
    }
};

// Starts only a QCoreApplication, with no GUI, which is enough for the event loop that the waiting
// helpers need.
QTEST_GUILESS_MAIN(TestRequestConventions)
#include "tst_request_conventions.moc"
