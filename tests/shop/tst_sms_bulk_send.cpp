#include "NetTestEnv.h"
#include "StandInSmsPanel.h"
#include "TestAccount.h"

#include "account/Access.h"
#include "core/CustomHttpClient.h"
#include "core/Login.h"
#include "db/DB.h"
#include "shop/SmsBulkSend.h"

#include <QElapsedTimer>
#include <QtTest>

using Role = StandInServer::Role;

// The balance notice to many persons against the stand-in's panel, slowed to a fifth of the
// time limit a reply: never more than four requests open at once, every person answered, and
// a reply that comes too late aborted without holding up the others.
class TestSmsBulkSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> m_net;
    // Usable only between initTestCase() and cleanupTestCase(), while m_net exists.
    StandInServer &server() { return m_net->server(); }
    int m_serial = 0;

    // The moments (ns) the stand-in received each "send_sms".
    QList<qint64> m_arrivals;
    QElapsedTimer m_clock;

    // Adds n persons to the open account, so account() has to come first. The index is padded to
    // four digits to give each a phone of its own: the eighth gets 09120000007.
    QList<qint64> persons(int n)
    {
        QList<qint64> ids;
        for (int i = 0; i < n; ++i)
            ids << DB::insert(QStringLiteral("person"),
                              {{"name", QStringLiteral("شخص %1").arg(i + 1)},
                               {"phone", QStringLiteral("0912000%1").arg(i, 4, 10, QLatin1Char('0'))}},
                              true);
        return ids;
    }

    std::unique_ptr<TestAccount> account()
    {
        auto acc = std::make_unique<TestAccount>(QStringLiteral("bulk%1").arg(++m_serial));
        StandInServer::AccountState a;
        a.userName = acc->user;
        a.password = QStringLiteral("bulk-secret");
        a.shopCode = QStringLiteral("1001");
        server().addAccount(a);
        StandInSmsPanelState::Panel &p = server().smsPanelState().panel(acc->user);
        // Well above the fifty messages of the largest case, so credit never limits a run.
        p.credit = 1000;
        StandInSmsPanelState::Template t;
        t.header = QStringLiteral("سلام");
        t.footer = QStringLiteral("فروشگاه");
        t.isValid = QStringLiteral("1");
        p.templates.insert(QStringLiteral("debt"), t);
        Login::setServer(server().host(Role::Account));
        Login::setLoginPassword(a.password);
        Login::setShopCode(a.shopCode);
        Login::setLogAsMarketer(false);
        return acc;
    }

    // Scripts a delay for each of the first `count` calls, numbered from 1 in the order the server
    // gets them. The default stalledCall of 0 matches no call, so all get the same delay.
    void slowSends(int count, int replyMs, int stalledCall = 0, int stalledMs = 0)
    {
        for (int n = 1; n <= count; ++n) {
            StandInServer::SyncFault f;
            f.stallMs = n == stalledCall ? stalledMs : replyMs;
            server().syncFault(QStringLiteral("send_sms"), n, f);
        }
    }

    // The most requests the stand-in held at once: each reply leaves exactly `replyMs` after
    // its request came, and the next request can only come after a reply.
    int mostOpen(qint64 replyMs) const
    {
        int most = 0;
        // The number open rises only when a request arrives, so looking at the arrivals is enough.
        // With 200 ms replies and arrivals at 0, 1, 2, 3 and 201 ms, the fourth finds four open
        // and the fifth three: itself and those of 2 and 3 ms. The factor turns milliseconds into
        // nanoseconds.
        for (qsizetype i = 0; i < m_arrivals.size(); ++i) {
            int open = 0;
            for (qsizetype j = 0; j <= i; ++j)
                if (m_arrivals[i] - m_arrivals[j] < replyMs * 1000000)
                    ++open;
            most = qMax(most, open);
        }
        return most;
    }

    static int limitMs() { return NetTimeouts::scaled(10000); }

private slots:
    void initTestCase()
    {
        m_net = std::make_unique<NetTestEnv>();
        QVERIFY2(m_net->ok(), qPrintable(m_net->error()));
        // Connected once for all cases. Only "send_sms" calls on the account role are timed, so
        // other traffic does not disturb mostOpen().
        connect(&server(), &StandInServer::requestReceived, this, [this](int role, const QString &action) {
            if (role == int(Role::Account) && action == QLatin1String("send_sms"))
                m_arrivals << m_clock.nsecsElapsed();
        });
    }

    void init()
    {
        server().clearScripts();
        server().clearSyncFaults();
        server().clearLog();
        m_arrivals.clear();
        m_clock.start();
    }

    void fiftyPersonsAllAnsweredFourAtATime()
    {
        auto acc = account();
        const QList<qint64> ids = persons(50);
        // Four at a time, fifty sends take thirteen rounds of a fifth of the limit, about 2.6
        // limits. The wait below allows twenty.
        const int replyMs = limitMs() / 5;
        slowSends(50, replyMs);
        SmsBulkSend send(ids);
        QSignalSpy finished(&send, &SmsBulkSend::finished);
        int mostInFlight = 0;
        // Measures the limit on the sender's side; mostOpen() measures it again from the server's
        // arrival times.
        connect(&send, &SmsBulkSend::progressed, this, [&] { mostInFlight = qMax(mostInFlight, send.inFlight()); });
        QVERIFY(send.start());
        // start() fills all the places before it returns, without waiting for the event loop.
        QCOMPARE(send.inFlight(), SmsBulkSend::kMaxInFlight);
        QVERIFY(finished.wait(limitMs() * 20));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(send.answeredCount(), 50);
        for (const SmsBulkSend::Outcome &o : send.outcomes()) {
            QVERIFY(o.started && o.answered);
            QVERIFY2(o.reply.isOk(), qPrintable(QString::number(o.reply.statusCode)));
            QCOMPARE(o.reply.body, QByteArray("{}"));
        }
        // Every person once (four connections: they may arrive out of turn).
        const QList<StandInServer::Request> sent = server().requests(Role::Account, QStringLiteral("send_sms"));
        QCOMPARE(sent.size(), 50);
        QStringList asked, given;
        for (const StandInServer::Request &r : sent)
            asked << r.http.field(QStringLiteral("person_id"));
        for (qint64 id : ids)
            given << QString::number(id);
        asked.sort();
        given.sort();
        QCOMPARE(asked, given);
        QCOMPARE(server().smsPanelState().panel(acc->user).sent.size(), 50);
        QVERIFY2(mostOpen(replyMs) <= SmsBulkSend::kMaxInFlight, qPrintable(QString::number(mostOpen(replyMs))));
        QVERIFY(mostInFlight <= SmsBulkSend::kMaxInFlight);
    }

    void aStalledSendIsAbortedAndTheOthersGoOn()
    {
        auto acc = account();
        const QList<qint64> ids = persons(10);
        // Short answers: the nine others take three rounds, well inside the stalled one's limit
        // even on a loaded machine.
        const int replyMs = limitMs() / 10;
        // The second call is held for one and a half limits, so its request must run out of time
        // before the reply leaves.
        slowSends(10, replyMs, 2, limitMs() * 3 / 2);
        SmsBulkSend send(ids);
        QSignalSpy finished(&send, &SmsBulkSend::finished);
        QVERIFY(send.start());
        QVERIFY(finished.wait(limitMs() * 10));
        QCOMPARE(send.answeredCount(), 10);
        for (qsizetype i = 0; i < send.outcomes().size(); ++i) {
            const HttpReply &r = send.outcomes()[i].reply;
            // The second person's request is the one stalled. A timeout still counts as answered,
            // which is how the count above reaches ten, and it is reported with status 408.
            if (i == 1) {
                QCOMPARE(int(r.failure), int(HttpReply::Failure::Timeout));
                QCOMPARE(r.statusCode, 408);
            } else {
                QVERIFY2(r.isOk(), qPrintable(QString::number(i)));
            }
        }
        // The others did not wait for it: all of them were asked before its limit ran out.
        QCOMPARE(m_arrivals.size(), 10);
        QVERIFY(m_arrivals.last() - m_arrivals.first() < qint64(limitMs()) * 1000000);
    }

    void cancelStartsNoFurtherSend()
    {
        auto acc = account();
        const QList<qint64> ids = persons(9);
        slowSends(9, limitMs() / 5);
        SmsBulkSend send(ids);
        QSignalSpy finished(&send, &SmsBulkSend::finished);
        QVERIFY(send.start());
        // Cancelled straight after the start, when the first four requests are already out. Those
        // run to their end and are counted; the other five must stay unstarted.
        send.cancel();
        QVERIFY(finished.wait(limitMs() * 5));
        QCOMPARE(send.answeredCount(), SmsBulkSend::kMaxInFlight);
        for (qsizetype i = 0; i < send.outcomes().size(); ++i)
            QCOMPARE(send.outcomes()[i].started, i < SmsBulkSend::kMaxInFlight);
        // Longer than one reply takes, so a further send set off by one of the four replies would
        // have reached the log by now.
        QTest::qWait(limitMs() / 2);
        QCOMPARE(server().requests(Role::Account, QStringLiteral("send_sms")).size(), SmsBulkSend::kMaxInFlight);
    }

    void nothingLeavesWithoutTheRight()
    {
        auto acc = account();
        const QList<qint64> ids = persons(3);
        // As a marketer the account depends on its access values, and with both "admin" and "sms"
        // at 0 start() must refuse.
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("sms", 0);
        SmsBulkSend send(ids);
        QSignalSpy finished(&send, &SmsBulkSend::finished);
        QVERIFY(!send.start());
        // A refused start must stay silent: the wait gives a stray request or a late finished()
        // time to show up.
        QTest::qWait(limitMs() / 5);
        QCOMPARE(finished.count(), 0);
        QVERIFY(server().requests(Role::Account, QStringLiteral("send_sms")).isEmpty());
        Login::setLogAsMarketer(false);
    }

    void cleanupTestCase() { m_net.reset(); }
};

QTEST_GUILESS_MAIN(TestSmsBulkSend)
#include "tst_sms_bulk_send.moc"
