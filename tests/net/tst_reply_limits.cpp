#include "NetTestEnv.h"

#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"
#include "core/Login.h"
#include "core/MyPost.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
using F = HttpReply::Failure;

// Replies that trickle or never end: every request ends within its deadline, and no more of a
// body is taken than its size limit. The stand-in runs on its own thread, as a real server would:
// it goes on sending while the client's thread is busy.
class TestReplyLimits : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    QString accountHost;
    void script(const QString &action, const Reply &reply)
    {
        net->onServer([&](StandInServer &s) { s.script(Role::Account, action, 0, reply); });
    }
    qint64 takeStreamedBytes()
    {
        qint64 n = 0;
        net->onServer([&](StandInServer &s) { n = s.takeStreamedBytes(); });
        return n;
    }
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
        CustomHttpClient::postForm(
            ServerAddress::httpsUrl(accountHost, path()), fields(), nullptr, [&](const HttpReply &r) { got = r; }, o);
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
        MyPost::post(
            accountHost + path(), fields(), nullptr, [&](const ApiResponse &r) { got = r; }, maxBytes);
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
        net = std::make_unique<NetTestEnv>(0.1, NetTestEnv::ServerThread::Own);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        net->onServer([&](StandInServer &s) { accountHost = s.host(Role::Account); });
    }
    void cleanupTestCase() { net.reset(); }
    void init()
    {
        net->onServer([](StandInServer &s) {
            s.clearScripts();
            s.clearLog();
            s.takeStreamedBytes();
        });
    }

    void trickledBodyEndsAtTheDeadline()
    {
        // One byte every 100 ms restarts each phase's clock; the whole post still ends.
        script(QStringLiteral("probe"), Reply::trickle(100, 1000));
        qint64 ms = 0;
        const ApiResponse r = post(ReplySize::answer, &ms);
        QCOMPARE(r.status, ApiStatus::timeout);
        QVERIFY(!r.body.has_value());
        QVERIFY2(ms >= multipartDeadlineMs() - 500 && ms < multipartDeadlineMs() + 5000,
                 qPrintable(QString::number(ms)));
        QVERIFY(takeStreamedBytes() > 5); // it did trickle

        script(QStringLiteral("probe"), Reply::trickle(100, 1000));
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
        QTest::addColumn<bool>("busy");
        QTest::newRow("multipart, length announced") << true << true << false << false;
        QTest::newRow("multipart, until closed") << true << false << false << false;
        QTest::newRow("form, length announced") << false << true << false << false;
        QTest::newRow("form, until closed") << false << false << false << false;
        QTest::newRow("form, until closed, sign-in form") << false << false << true << false;
        // The client's thread does other work while the body streams in: what the network layer
        // reads ahead of the size check must stay bounded all the same.
        QTest::newRow("multipart, until closed, busy client") << true << false << false << true;
        QTest::newRow("form, until closed, busy client") << false << false << false << true;
    }
    void endlessBodyIsCutAtTheLimit()
    {
        QFETCH(bool, multipart);
        QFETCH(bool, announced);
        QFETCH(bool, substitute);
        QFETCH(bool, busy);
        const qint64 limit = qint64(1) << 20;
        const qint64 endless = qint64(4) << 30; // 4 GB: far more than the test could hold
        script(QStringLiteral("probe"), Reply::endless(endless, announced));
        // Two seconds of other work once the server has the request, within deadlines three times
        // as long; the server meanwhile could send hundreds of megabytes.
        constexpr int busyMs = 2000;
        const double scale = NetTimeouts::scale();
        const auto restoreScale = qScopeGuard([scale] { NetTimeouts::setScale(scale); });
        if (busy) {
            NetTimeouts::setScale(qMax(scale, 3.0 * busyMs / MyPost::phaseLimitMs()));
            connect(
                &net->server(), &StandInServer::requestReceived, this, [] { QThread::msleep(busyMs); },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }
        if (multipart) {
            const ApiResponse r = post(limit);
            QCOMPARE(r.status, ApiStatus::serverError);
            QVERIFY(!r.statusCode.has_value());
            QVERIFY(!r.body.has_value());
        } else {
            RequestOptions o;
            o.maxBodyBytes = limit;
            if (busy)
                o.timeoutMs = MyPost::phaseLimitMs();
            o.substituteFailures = substitute;
            const HttpReply r = postForm(o);
            QCOMPARE(int(r.failure), int(F::TooLarge));
            QCOMPARE(r.statusCode, substitute ? 600 : 0);
            QCOMPARE(r.body, substitute ? QByteArray("Error") : QByteArray());
        }
        // The transfer stopped soon after the limit: the server wrote only a little beyond it
        // (what the sockets on both sides buffer), not the 4 GB.
        QTest::qWait(50);
        const qint64 sent = takeStreamedBytes();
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
        script(QStringLiteral("probe"), Reply::text(body));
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
        Login::setServer(accountHost);
        script(QStringLiteral("/"), Reply::endless(qint64(4) << 30, false));
        std::optional<bool> reachable;
        Common::isConnectingToInternet(nullptr, [&](bool ok) { reachable = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(reachable.has_value(), 20000);
        QVERIFY(*reachable);
        QTest::qWait(50);
        QVERIFY(takeStreamedBytes() < (qint64(16) << 20));
        Login::setServer(QString());
    }
};

QTEST_GUILESS_MAIN(TestReplyLimits)
#include "tst_reply_limits.moc"
