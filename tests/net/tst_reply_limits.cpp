#include "NetTestEnv.h"

#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"
#include "core/Login.h"
#include "core/MyPost.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"

#include <QElapsedTimer>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
using F = HttpReply::Failure;

// Replies that trickle or never end: every request ends within its deadline, and no more of a
// body is taken than its size limit.
class TestReplyLimits : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    StandInServer &server() { return net->server(); }
    QString path() const { return QStringLiteral("/app/zolvani/actions.php"); }
    RequestFields fields()
    {
        RequestFields f = Common::params();
        f.insert(QStringLiteral("action"), QStringLiteral("probe"));
        return f;
    }
    HttpReply postForm(RequestOptions o, qint64 *elapsedMs = nullptr)
    {
        std::optional<HttpReply> got;
        QElapsedTimer t;
        t.start();
        CustomHttpClient::postForm(ServerAddress::httpsUrl(server().host(Role::Account), path()), fields(),
                                   nullptr, [&](const HttpReply &r) { got = r; }, o);
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 30000))
            return HttpReply{-1, "no callback", F::Other};
        if (elapsedMs)
            *elapsedMs = t.elapsed();
        return *got;
    }
    ApiResponse post(qint64 maxBytes, qint64 *elapsedMs = nullptr)
    {
        std::optional<ApiResponse> got;
        QElapsedTimer t;
        t.start();
        MyPost::post(server().host(Role::Account) + path(), fields(), nullptr,
                     [&](const ApiResponse &r) { got = r; }, maxBytes);
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 30000))
            return ApiResponse{ApiStatus::success, QStringLiteral("no callback"), -1};
        if (elapsedMs)
            *elapsedMs = t.elapsed();
        return *got;
    }
    // The deadline of a multipart post: its three phases together.
    static qint64 multipartDeadlineMs() { return 3 * qint64(NetTimeouts::scaled(MyPost::phaseLimitMs())); }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>();
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase() { net.reset(); }
    void init()
    {
        server().clearScripts();
        server().clearLog();
        server().takeStreamedBytes();
    }

    void trickledBodyEndsAtTheDeadline()
    {
        // One byte every 100 ms restarts each phase's clock; the whole post still ends.
        server().script(Role::Account, QStringLiteral("probe"), 0, Reply::trickle(100, 1000));
        qint64 ms = 0;
        const ApiResponse r = post(ReplySize::answer, &ms);
        QCOMPARE(r.status, ApiStatus::timeout);
        QVERIFY(!r.body.has_value());
        QVERIFY2(ms >= multipartDeadlineMs() - 500 && ms < multipartDeadlineMs() + 5000,
                 qPrintable(QString::number(ms)));
        QVERIFY(server().takeStreamedBytes() > 5); // it did trickle

        server().script(Role::Account, QStringLiteral("probe"), 0, Reply::trickle(100, 1000));
        RequestOptions o;
        o.timeoutMs = 2000;
        const HttpReply f = postForm(o, &ms);
        QCOMPARE(f.statusCode, 408);
        QCOMPARE(int(f.failure), int(F::Timeout));
        QVERIFY2(ms < NetTimeouts::scaled(o.timeoutMs) + 5000, qPrintable(QString::number(ms)));
    }

    void endlessBodyIsCutAtTheLimit_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("substitute");
        QTest::newRow("multipart, length announced") << true << true << false;
        QTest::newRow("multipart, until closed") << true << false << false;
        QTest::newRow("form, length announced") << false << true << false;
        QTest::newRow("form, until closed") << false << false << false;
        QTest::newRow("form, until closed, sign-in form") << false << false << true;
    }
    void endlessBodyIsCutAtTheLimit()
    {
        QFETCH(bool, multipart);
        QFETCH(bool, announced);
        QFETCH(bool, substitute);
        const qint64 limit = qint64(1) << 20;
        const qint64 endless = qint64(4) << 30; // 4 GB: far more than the test could hold
        server().script(Role::Account, QStringLiteral("probe"), 0, Reply::endless(endless, announced));
        if (multipart) {
            const ApiResponse r = post(limit);
            QCOMPARE(r.status, ApiStatus::serverError);
            QVERIFY(!r.statusCode.has_value());
            QVERIFY(!r.body.has_value());
        } else {
            RequestOptions o;
            o.maxBodyBytes = limit;
            o.substituteFailures = substitute;
            const HttpReply r = postForm(o);
            QCOMPARE(int(r.failure), int(F::TooLarge));
            QCOMPARE(r.statusCode, substitute ? 600 : 0);
            QCOMPARE(r.body, substitute ? QByteArray("Error") : QByteArray());
        }
        // The transfer stopped soon after the limit: the server wrote only a little beyond it
        // (what the sockets on both sides buffer), not the 4 GB.
        QTest::qWait(50);
        const qint64 sent = server().takeStreamedBytes();
        QVERIFY2(sent < 64 * limit, qPrintable(QString::number(sent)));
    }

    void bodyAtTheLimitArrivesWhole_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("fits");
        for (bool multipart : {true, false}) {
            const char *kind = multipart ? "multipart" : "form";
            QTest::addRow("%s, at the limit", kind) << multipart << 300000 << true;
            QTest::addRow("%s, one byte over", kind) << multipart << 300001 << false;
            QTest::addRow("%s, empty", kind) << multipart << 0 << true;
        }
    }
    void bodyAtTheLimitArrivesWhole()
    {
        QFETCH(bool, multipart);
        QFETCH(int, size);
        QFETCH(bool, fits);
        const qint64 limit = 300000;
        const QByteArray body(size, 'b');
        server().script(Role::Account, QStringLiteral("probe"), 0, Reply::text(body));
        if (multipart) {
            const ApiResponse r = post(limit);
            QCOMPARE(r.status, fits ? ApiStatus::success : ApiStatus::serverError);
            if (fits)
                QCOMPARE(r.body->size(), size);
        } else {
            RequestOptions o;
            o.maxBodyBytes = limit;
            const HttpReply r = postForm(o);
            QCOMPARE(r.isOk(), fits);
            QCOMPARE(r.body, fits ? body : QByteArray());
        }
    }

    void probeIgnoresTheBody()
    {
        // The connection check reads only the status: a server that floods it still answers.
        Login::setServer(server().host(Role::Account));
        server().script(Role::Account, QStringLiteral("/"), 0, Reply::endless(qint64(4) << 30, false));
        std::optional<bool> reachable;
        Common::isConnectingToInternet(nullptr, [&](bool ok) { reachable = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(reachable.has_value(), 20000);
        QVERIFY(*reachable);
        QTest::qWait(50);
        QVERIFY(server().takeStreamedBytes() < (qint64(16) << 20));
        Login::setServer(QString());
    }
};

QTEST_GUILESS_MAIN(TestReplyLimits)
#include "tst_reply_limits.moc"
