#include "NetTestEnv.h"

#include "core/ErrorReporter.h"
#include "core/Login.h"
#include "core/MyPreferences.h"

#include <QSignalSpy>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

class TestErrorReporter : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    StandInServer &server() { return net->server(); }
    static QString stored() { return MyPreferences::getString(QStringLiteral("exeption")); }
    QList<StandInServer::Request> sends() { return server().requests(Role::Account, QStringLiteral("exeption")); }

    // The spy counts from its creation, so it must exist before the send starts, and n is a
    // running total: waiting for a second send takes 2, not 1. Gives false after 20 seconds.
    bool waitForSends(QSignalSpy &spy, int n)
    {
        return QTest::qWaitFor([&] { return spy.size() >= n; }, 20000);
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        Login::setLoginUserName(QStringLiteral("ali"));
        Login::setLoginPassword(QStringLiteral("secret"));
        Login::setServer(server().host(Role::Account));
    }
    void cleanupTestCase() { net.reset(); }
    void init()
    {
        server().clearScripts();
        server().clearLog();
        // A text kept by one test, such as the short one below, would otherwise still be stored
        // when the next test begins.
        MyPreferences::setString(QStringLiteral("exeption"), QString());
    }

    void reportTextForm()
    {
        QCOMPARE(ErrorReporter::reportText(QStringLiteral("boom"), QStringLiteral("#0 f")),
                 QStringLiteral("boom\n\n and stack = #0 f"));
        QVERIFY(!ErrorReporter::currentStack().isEmpty());
    }

    void sentOnceAndClearedOn200()
    {
        QSignalSpy spy(ErrorReporter::instance(), &ErrorReporter::sendFinished);
        ErrorReporter::report(QStringLiteral("boom"), QStringLiteral("#0 f"));
        // Compared right after report(), with no wait: the text has to be stored before a reply is
        // handled, so that a failed send cannot lose it.
        QCOMPARE(stored(), QStringLiteral("boom\n\n and stack = #0 f"));
        QVERIFY(waitForSends(spy, 1));
        QCOMPARE(spy.first().first().toInt(), 200);
        QCOMPARE(stored(), QString());
        const auto log = sends();
        QCOMPARE(log.size(), 1);
        const auto &req = log.first().http;
        QCOMPARE(req.path, QStringLiteral("/app/zolvani/actions.php"));
        QCOMPARE(req.field("username"), QStringLiteral("ali"));
        QCOMPARE(req.field("password"), QStringLiteral("secret"));
        QCOMPARE(req.field("error"), QStringLiteral("boom\n\n and stack = #0 f").trimmed());
        QCOMPARE(req.fields.size(), 16); // 12 common fields, action, username, password, error

        // Nothing stored: a later send asks nothing.
        ErrorReporter::sendExeption();
        // A send that must not happen gives no signal to wait for, so a fixed pause gives it time
        // to show up in the log.
        QTest::qWait(200);
        QCOMPARE(sends().size(), 1);
    }

    void keptOnFailure_data()
    {
        QTest::addColumn<int>("kind"); // 0: status 500, 1: stall past the limit, 2: dropped connection
        QTest::newRow("500") << 0;
        QTest::newRow("time-out") << 1;
        QTest::newRow("no reply") << 2;
    }
    void keptOnFailure()
    {
        QFETCH(int, kind);
        // Every call: the network layer sends once more when a kept-alive connection drops.
        server().script(Role::Account, QStringLiteral("exeption"), 0,
                        kind == 0   ? Reply::text("oops", 500)
                        : kind == 1 ? Reply::stall(6000)
                                    : Reply::dropped());
        MyPreferences::setString(QStringLiteral("exeption"), QStringLiteral("old failure"));
        QSignalSpy spy(ErrorReporter::instance(), &ErrorReporter::sendFinished);
        ErrorReporter::sendExeption();
        // sendFinished comes after a failed send too, so one wait serves all three kinds.
        QVERIFY(waitForSends(spy, 1));
        QCOMPARE(stored(), QStringLiteral("old failure"));

        // Sent again next time (the next start), and cleared by a 200.
        server().clearScripts();
        ErrorReporter::sendExeption();
        // The spy still holds the failed send, hence 2.
        QVERIFY(waitForSends(spy, 2));
        QCOMPARE(stored(), QString());
        // Takes the last report because the failed attempts may stand before it in the log.
        QCOMPARE(server().errorReports().last(), QStringLiteral("old failure"));
    }

    void shortTextNeverSent()
    {
        // Eight characters as stored, four once trimmed. Such a text is neither sent nor cleared.
        MyPreferences::setString(QStringLiteral("exeption"), QStringLiteral("  abcd  "));
        ErrorReporter::sendExeption();
        QTest::qWait(300);
        QVERIFY(sends().isEmpty());
        QCOMPARE(stored(), QStringLiteral("  abcd  "));
    }

    void newerReportSurvivesTheEarlierSend()
    {
        // The first send is slow; a second report arrives while it is on its way.
        Reply slow = Reply::text("ok");
        slow.delayMs = 600;
        // Every call: the network layer sends once more when a kept-alive connection drops.
        server().script(Role::Account, QStringLiteral("exeption"), 0, slow);
        QSignalSpy spy(ErrorReporter::instance(), &ErrorReporter::sendFinished);
        ErrorReporter::report(QStringLiteral("first"), QString());
        // The first text must have reached the server before the second report replaces it in the
        // preference.
        QTRY_COMPARE_WITH_TIMEOUT(sends().size(), 1, 20000);
        ErrorReporter::report(QStringLiteral("second"), QString());
        QVERIFY(ErrorReporter::instance()->isSending());
        QCOMPARE(sends().size(), 1); // one send in flight

        // The test starts no further send after this point; the reporter itself sends the newer
        // text once the first send has finished.
        QVERIFY(waitForSends(spy, 1));
        // The 200 for "first" must not clear "second"; it goes out next, and its 200 clears it.
        QVERIFY(waitForSends(spy, 2));
        const auto log = sends();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].http.field("error").startsWith(QStringLiteral("first")));
        QVERIFY(log[1].http.field("error").startsWith(QStringLiteral("second")));
        QCOMPARE(stored(), QString());
    }

    void criticalMessagesAreReported()
    {
        // The handlers are not removed afterwards, and Qt Test runs slots in the order they are
        // declared, so a test added below would run with them in place.
        ErrorReporter::installHandlers();
        QSignalSpy spy(ErrorReporter::instance(), &ErrorReporter::sendFinished);
        // Has to come before the qCritical() call. Qt Test fails the test if it never sees the
        // message, so the installed handler must also pass messages on.
        QTest::ignoreMessage(QtCriticalMsg, "disk on fire");
        qCritical("disk on fire");
        QVERIFY(waitForSends(spy, 1));
        QVERIFY(sends().first().http.field("error").startsWith(QStringLiteral("disk on fire\n\n and stack = ")));
        // Warnings are not errors.
        qWarning("only a warning");
        QTest::qWait(200);
        QCOMPARE(sends().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestErrorReporter)
#include "tst_error_reporter.moc"
