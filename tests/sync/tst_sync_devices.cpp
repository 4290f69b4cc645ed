// Two devices of one account, each a kestrova-sync-device process with folders of its own,
// driven line by line; a device killed with SIGKILL and started again on its folders.
#include "NetTestEnv.h"

#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using Role = StandInServer::Role;

namespace {

// Drives one device process over its standard input and output: each command is one written line,
// and answers come back as lines in the order the commands were sent. Answers carry no number of
// their own, so a test must read exactly as many as it caused; one left unread is taken for the
// answer to the next command.
class Device
{
public:
    bool start(const QStringList &args)
    {
        // The process's error output goes straight to the test's own, so a log line can't end up
        // among the answers that readLine() returns.
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/support/kestrova-sync-device"), args);
        if (!m_p.waitForStarted(20000))
            return false;
        // The greeting is consumed here; left in the pipe, it would be read as the answer to the
        // first command.
        return readLine().startsWith(QLatin1String("ready"));
    }
    // Waits in slices of 200 ms until a whole line is there. A buffered line is looked for before
    // the state of the process, so answers written just before an exit are still returned. Empty
    // text stands for a timeout, an ended process or a blank line alike, so callers compare with
    // the text they expect.
    QString readLine(int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_p.canReadLine()) {
            if (clock.elapsed() > timeoutMs || m_p.state() == QProcess::NotRunning)
                return {};
            m_p.waitForReadyRead(200);
        }
        return QString::fromUtf8(m_p.readLine()).trimmed();
    }
    // Only writes, and leaves the answer in the pipe. Tests use this instead of command() to queue
    // work or to kill the device before it answers.
    void send(const QString &line)
    {
        m_p.write(line.toUtf8() + '\n');
        m_p.waitForBytesWritten(5000);
    }
    // A whole synchronisation of thousands of rows can take minutes in the sanitizer build on a
    // loaded machine; an answer that never comes still fails the test.
    QString command(const QString &line, int timeoutMs = 30000)
    {
        send(line);
        return readLine(timeoutMs);
    }
    QStringList dump()
    {
        send(QStringLiteral("dump"));
        QStringList rows;
        // An empty line ends the loop as "end" does, so a device that dies or falls silent gives a
        // shorter list and not an endless wait.
        for (QString l = readLine(); !l.isEmpty() && l != QLatin1String("end"); l = readLine())
            rows << l;
        return rows;
    }
    // Takes a fresh dump at each call, so it shows the device as it is now. The space after the
    // table name keeps a table whose name merely begins the same from matching.
    QStringList rowsOf(const QString &table) { return dump().filter(QRegularExpression("^row " + table + " ")); }
    void kill()
    {
        // Waits for the process to be gone, since the tests start the next one on the same folders
        // straight afterwards.
        m_p.kill();
        m_p.waitForFinished(20000);
    }
    bool quit()
    {
        const bool bye = command(QStringLiteral("quit")) == QLatin1String("bye");
        return m_p.waitForFinished(20000) && bye && m_p.exitCode() == 0;
    }

private:
    QProcess m_p;
};

} // namespace

class TestSyncDevices : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    QString ini;
    QString host;

    // The root alone tells devices apart: another root is another device of the same account, and
    // the same root again is the same device restarted. It reads ini and host, which
    // initTestCase() fills in.
    QStringList args(const QString &root) const
    {
        return {"--root",        net->env().path(root),
                "--ini",         ini,
                "--user",        "twodev",
                "--password",    "pw",
                "--token",       "tok",
                "--shop",        "3003",
                "--server",      host,
                "--no-auto-sync"};
    }

private slots:
    void initTestCase()
    {
        // The devices' runs post to the stand-in while the test waits on their answers: it
        // serves from a thread of its own.
        net = std::make_unique<NetTestEnv>(0.1, NetTestEnv::ServerThread::Own);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        ini = net->env().path("standin.ini");
        // Work on the server goes through onServer(), as the server runs in another thread. The
        // tests read what such a function wrote into captured variables right after the call, so
        // they count on it having finished by then.
        net->onServer([this](StandInServer &server) {
            server.writeInstallSettings(ini);
            host = server.host(Role::Account);
            // User, password, shop and token here must equal those in args(), or the devices would
            // present an account the server doesn't hold.
            StandInServer::AccountState a;
            a.userName = "twodev";
            a.password = "pw";
            a.shopCode = "3003";
            server.addAccount(a);
            server.addSession({"twodev", "tok", {}, {}, {}, {}});
        });
    }

    void twoDevicesOfOneAccount()
    {
        Device a, b;
        QVERIFY(a.start(args("deviceA")));
        QVERIFY(b.start(args("deviceB")));
        const QString applied = a.command(R"(apply insert person {"name":"الف"})");
        QVERIFY2(applied.startsWith("applied "), qPrintable(applied));
        // "applied " is 8 characters long, so mid(8) leaves the bare id: "applied 1234" gives
        // "1234".
        const QString id = applied.mid(8);
        // The closing bar keeps id 12 from matching a row of id 123.
        QCOMPARE(a.rowsOf("person").filter("person_id=" + id + "|").size(), 1);
        QCOMPARE(b.rowsOf("person").filter("person_id=" + id + "|").size(), 0);
        QCOMPARE(a.command("apply update person " + id + R"( {"name":"ب"})"), "applied");
        QVERIFY(a.rowsOf("person").filter("person_id=" + id + "|").constFirst().contains("|name=ب|"));
        QCOMPARE(a.command("apply delete person " + id), "applied");
        // A deleted person stays as a row whose last column, remove, is 1; it doesn't vanish from
        // the dump.
        QVERIFY(a.rowsOf("person").filter("person_id=" + id + "|").constFirst().endsWith("|remove=1"));
        const QString kept = a.command(R"(apply insert person {"name":"ج"})").mid(8);
        // A run on each device's own worker ends and is reported; what one device sent, the
        // other receives: the kept person, and not the removal of one it never had.
        QCOMPARE(a.command("sync"), "synced ok 1");
        // B must run after A: what it receives here is what A's run has just sent.
        QCOMPARE(b.command("sync"), "synced ok 1");
        QCOMPARE(b.rowsOf("person").filter("person_id=" + id + "|").size(), 0);
        const QStringList received = b.rowsOf("person").filter("person_id=" + kept + "|");
        QCOMPARE(received.size(), 1);
        QVERIFY(received.constFirst().contains("|name=ج|"));
        // Its removal on A reaches B as a removal.
        QCOMPARE(a.command("apply delete person " + kept), "applied");
        QCOMPARE(a.command("sync"), "synced ok 1");
        QCOMPARE(b.command("sync"), "synced ok 1");
        QVERIFY(b.rowsOf("person").filter("person_id=" + kept + "|").constFirst().endsWith("|remove=1"));
        // An unknown command gets an error line and the device goes on, as the clean quit below
        // shows.
        QCOMPARE(a.command("nonsense"), "error unknown command");
        QVERIFY(a.quit());
        QVERIFY(b.quit());
    }

    void killedDeviceKeepsWhatItCommitted()
    {
        const int total = 20;
        // bounded(19) gives 0 to 18, so between 1 and 19 answers are awaited: at least one insert
        // is confirmed and at least one answer is never read.
        const int answered = 1 + QRandomGenerator::global()->bounded(total - 1);
        Device a;
        QVERIFY(a.start(args("deviceK")));
        // Rows already there on a new device are subtracted later, so only this test's inserts
        // count.
        const int before = a.rowsOf("person").size();
        for (int i = 1; i <= total; ++i)
            a.send(QStringLiteral(R"(apply insert person {"name":"n%1"})").arg(i));
        for (int i = 0; i < answered; ++i)
            QVERIFY(a.readLine().startsWith("applied "));
        a.kill(); // SIGKILL, mid-work most of the time

        Device again;
        QVERIFY(again.start(args("deviceK")));
        const QStringList rows = again.rowsOf("person");
        const int kept = rows.size() - before;
        // An insert that was answered must have survived the kill. The others may or may not have
        // been committed, so with 7 answers read any count from 7 to 20 is right.
        QVERIFY2(kept >= answered && kept <= total, qPrintable(QString::number(kept)));
        // Whole rows, in the order they were written: n1 … n<kept>.
        for (int i = 1; i <= kept; ++i)
            QCOMPARE(rows.filter(QStringLiteral("|name=n%1|").arg(i)).size(), 1);
        QVERIFY(again.quit());
    }

    void killedDuringAResendSendsEveryRowOnce()
    {
        const int total = 5000;
        QString root = "deviceR";
        auto device = std::make_unique<Device>();
        QVERIFY(device->start(args(root)));
        QCOMPARE(device->command(QStringLiteral("fill person %1").arg(total)), QStringLiteral("filled %1").arg(total));
        // Killed at random points of the resend, three times, each time started again on its folders.
        for (int round = 0; round < 3; ++round) {
            device->send("sync");
            // Waits 50 to 1249 ms, so that the kills fall at different stages of the run. The
            // answer to "sync" is never read, and a new Device starts with an empty pipe.
            QTest::qWait(50 + QRandomGenerator::global()->bounded(1200));
            device->kill();
            device = std::make_unique<Device>();
            QVERIFY(device->start(args(root)));
        }
        const QString synced = device->command("sync", 200000);
        QVERIFY2(synced.startsWith("synced ok"), qPrintable(synced));
        // Nothing may still be waiting on the device once the server has taken it all.
        QCOMPARE(device->command("pending"), QString("pending 0"));
        QVERIFY(device->quit());
        int held = 0;
        QSet<QString> names;
        // Two counts are needed: a row stored twice makes held 5001 while the names stay 5000, and
        // a lost one lowers both. The name prefix leaves out persons that other tests sent to the
        // same shop.
        net->onServer([&](StandInServer &server) {
            for (const auto &r : server.syncStore().rows("3003", "person")) {
                const QString name = r.values.value("name").toString();
                if (name.startsWith("fill")) {
                    ++held;
                    names.insert(name);
                }
            }
        });
        QCOMPARE(held, total);
        QCOMPARE(names.size(), total);
    }

    void killedDuringAFirstSynchronisation()
    {
        const int total = 20000;
        const QString kReceive = QStringLiteral("add_date_to_device");
        int asked = 0;
        net->onServer([&](StandInServer &server) {
            // 20000 rows at 1000 a page make at least 20 pages, so a kill at the eighth falls well
            // inside the run.
            server.syncStore().setPageSize(1000);
            for (int i = 1; i <= total; ++i)
                server.syncStore().write("3003", "person",
                                         QJsonObject{{"person_id", QString::number(500000 + i)},
                                                     {"name", QStringLiteral("srv%1").arg(i)},
                                                     {"remove", "0"},
                                                     {"update_time_milli", QString::number(1700000000000 + i)}});
            // Requests made by earlier tests are in the server's list too, so the eighth page is
            // counted from here: with 12 already made, it is request 20.
            asked = int(server.requests(Role::Account, kReceive).size());
            // The eighth page of this run is held back: the device is killed waiting for it.
            StandInServer::SyncFault held;
            held.stallMs = 5000;
            server.syncFault(kReceive, asked + 8, held);
        });
        const QString root = "deviceF";
        auto device = std::make_unique<Device>();
        QVERIFY(device->start(args(root)));
        QCOMPARE(device->command("owed"), QString("owed 0"));
        device->send("sync");
        // Once the eighth request is seen, its answer is held back for 5 s, and the kill has to
        // fall within that time.
        QVERIFY(QTest::qWaitFor(
            [&] {
                int n = 0;
                net->onServer([&](StandInServer &server) { n = int(server.requests(Role::Account, kReceive).size()); });
                return n >= asked + 8;
            },
            120000));
        device->kill();

        device = std::make_unique<Device>();
        QVERIFY(device->start(args(root)));
        // Seven whole pages stayed (the earlier tests' rows come first), and with them the whole
        // recomputation owed to the start.
        const int kept = int(device->rowsOf("person").filter("|name=srv").size());
        // The bounds are loose because rows of earlier tests take up part of the first pages, so
        // the count isn't exactly 7000.
        QVERIFY2(kept > 0 && kept < total, qPrintable(QString::number(kept)));
        // The debt was 0 before the run and must outlive the kill, as the recomputation has yet to
        // happen; only the recompute command clears it.
        QCOMPARE(device->command("owed"), QString("owed 1"));
        QCOMPARE(device->command("recompute"), QString("recomputed all"));
        QCOMPARE(device->command("owed"), QString("owed 0"));
        const QString synced = device->command("sync", 200000);
        QVERIFY2(synced == "synced ok 1", qPrintable(synced));
        const QStringList rows = device->rowsOf("person").filter("|name=srv");
        // The second run must bring what was missing without doubling what had stayed: 20000 rows
        // in all, under 20000 different names.
        QCOMPARE(rows.size(), total);
        QSet<QString> names;
        for (const QString &r : rows)
            names.insert(r.section("|name=", 1).section(u'|', 0, 0));
        QCOMPARE(names.size(), total);
        QVERIFY(device->quit());
    }
};

QTEST_GUILESS_MAIN(TestSyncDevices)
#include "tst_sync_devices.moc"
