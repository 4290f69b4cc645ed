// Two devices of one account, each a kestrova-sync-device process, edited at the same time and
// synchronised through the stand-in: under each fault the server can show, and with one device
// killed at random points of its runs, they end with the same rows as the server, no write that
// was committed lost, no business id twice, and cached totals as a whole recomputation has them.
#include "NetTestEnv.h"
#include "TestPart.h"

#include "db/RecordKind.h"
#include "db/TableRegistry.h"
#include "schema/DBHelper.h"
#include "sync/SyncHelper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using Role = StandInServer::Role;

namespace {

class Device
{
public:
    bool start(const QStringList &args)
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/support/kestrova-sync-device"), args);
        if (!m_p.waitForStarted(20000))
            return false;
        // A device killed while it took the preferences' lock leaves one that the next start
        // waits out (15 seconds a write) before it goes on.
        m_first = readLine(120000);
        return m_first.startsWith(QLatin1String("ready"));
    }
    QString first() const { return m_first; }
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
    void send(const QString &line)
    {
        m_p.write(line.toUtf8() + '\n');
        m_p.waitForBytesWritten(5000);
    }
    QString command(const QString &line)
    {
        send(line);
        return readLine();
    }
    QStringList dump()
    {
        send(QStringLiteral("dump"));
        QStringList rows;
        for (QString l = readLine(); !l.isEmpty() && l != QLatin1String("end"); l = readLine())
            rows << l;
        return rows;
    }
    QStringList rowsOf(const QString &table) { return dump().filter(QRegularExpression("^row " + table + " ")); }
    void kill()
    {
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
    QString m_first;
};

// The rows of a dump or of the stand-in, "<table> <business id>" (settings by key) -> cells.
struct Rows
{
    QMap<QString, QMap<QString, QString>> rows;
    QStringList twice;
    void add(const QString &table, QMap<QString, QString> cells)
    {
        const QString key = table + u' '
                            + (table == QLatin1String("setting") ? cells.value("setting_key")
                                                                 : cells.value(table + QStringLiteral("_id")));
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.value() == QLatin1String("null"))
                it.value().clear();
        cells.remove("id");
        cells.remove("setting_id");
        cells.remove("send_to_server");
        cells.remove("must_update");
        if (rows.contains(key))
            twice << key;
        rows.insert(key, cells);
    }
    QString cells(const QString &key, const QStringList &columns) const
    {
        QStringList out;
        for (const QString &c : columns)
            out << c + u'=' + rows.value(key).value(c);
        return out.join(u'|');
    }
};

Rows rowsOfDump(const QStringList &dump)
{
    Rows r;
    for (const QString &line : dump) {
        const QString table = line.section(u' ', 1, 1);
        QMap<QString, QString> cells;
        for (const QString &cell : line.section(u' ', 2).split(u'|'))
            cells.insert(cell.section(u'=', 0, 0), cell.section(u'=', 1));
        r.add(table, cells);
    }
    return r;
}

// What the test wrote and the devices answered: "<table> <id> <column>" -> the values written,
// any of which may stand last (the other device, or a later write, may come after it).
struct Model
{
    QMap<QString, QStringList> written;
    QMap<QString, QStringList> ids; // "<device> <table>" -> business ids it made
};

// A device's edits: a person, a product, a sale of two lines with a payment and its deposit,
// a changed person of its own and of the other device, a removed line.
void editOn(Device &d, const QString &tag, Model &model, const QString &other)
{
    const auto insert = [&](const QString &table, const QJsonObject &o) {
        const QString line = d.command("apply insert " + table + ' '
                                       + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        if (!line.startsWith("applied "))
            return QString();
        const QString id = line.mid(8);
        model.ids[tag.left(1) + ' ' + table] << id;
        for (auto it = o.begin(); it != o.end(); ++it)
            model.written[table + ' ' + id + ' ' + it.key()] << it.value().toString();
        return id;
    };
    const QString person = insert("person", {{"name", QString(tag + " person")}});
    const QString product = insert("product", {{"name", QString(tag + " product")}, {"sell_price", "1500"}});
    const QString sale = insert("buy_sell", {{"buyer_id", person}, {"seller_id", "-1"}, {"name", tag}});
    insert("in_out", {{"buy_sell_id", sale},
                      {"product_id", product},
                      {"person_id", person},
                      {"output", "2"},
                      {"price", "1500"},
                      {"store_id", "1"}});
    const QString line = insert("in_out", {{"buy_sell_id", sale},
                                           {"product_id", product},
                                           {"person_id", person},
                                           {"output", "1"},
                                           {"price", "700"},
                                           {"store_id", "1"}});
    const QString pay = insert(
        "pay_recive",
        {{"payer_id", person}, {"receiver_id", "-1"}, {"buy_sell_id", sale}, {"amount", "500"}, {"fund_acc_id", "1"}});
    insert("deposit", {{"fund_acc_id", "1"}, {"price", "500"}, {"pay_recive_id", pay}, {"person_id", person}});
    const QStringList mine = model.ids.value(tag.left(1) + " person");
    const QStringList theirs = model.ids.value(other + " person");
    for (const QString &id : {mine.value(0), theirs.value(0)}) {
        if (id.isEmpty())
            continue;
        const QString name = tag + " renamed";
        if (d.command("apply update person " + id + R"( {"name":")" + name + R"("})") == "applied")
            model.written["person " + id + " name"] << name;
    }
    if (!line.isEmpty() && d.command("apply delete in_out " + line) == "applied")
        model.written["in_out " + line + " remove"] << "1";
}

} // namespace

class TestSyncConverge : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    QString ini;
    QString host;

    QStringList args(const QString &root, const QString &user = "twodev", const QString &shop = "3003") const
    {
        return {"--root",        net->env().path(root),
                "--ini",         ini,
                "--user",        user,
                "--password",    "pw",
                "--token",       "tok",
                "--shop",        shop,
                "--server",      host,
                "--no-auto-sync"};
    }

    void addAccount(const QString &user, const QString &shop)
    {
        net->onServer([&](StandInServer &server) {
            StandInServer::AccountState a;
            a.userName = user;
            a.password = "pw";
            a.shopCode = shop;
            server.addAccount(a);
            server.addSession({user, "tok", {}, {}, {}, {}});
        });
    }

    // A run of the device at the server's next second; a failed one's back-off passed at once.
    QString syncAt(Device &d)
    {
        net->onServer([](StandInServer &server) { server.syncStore().advance(1); });
        const QString r = d.command("sync");
        if (r.startsWith("synced failed"))
            d.command("later");
        return r;
    }

    // Quiet runs on both devices, in turn, until neither sends nor receives anything.
    bool settle(Device &a, Device &b)
    {
        for (int round = 0; round < 10; ++round) {
            const QString ra = syncAt(a);
            const QString rb = syncAt(b);
            if (ra == "synced ok 0" && rb == "synced ok 0" && a.command("pending") == "pending 0"
                && b.command("pending") == "pending 0")
                return true;
        }
        return false;
    }

    // Both devices and the stand-in hold the same rows (copied columns; the local id and the
    // cached totals apart), no business id twice, every cached total as a whole recomputation
    // gives it, and every committed write there.
    void checkConverged(Device &a, Device &b, const QString &shop, const Model &model)
    {
        const Rows ra = rowsOfDump(a.dump()), rb = rowsOfDump(b.dump());
        QVERIFY2(ra.twice.isEmpty(), qPrintable(ra.twice.join(' ')));
        QVERIFY2(rb.twice.isEmpty(), qPrintable(rb.twice.join(' ')));
        Rows rs;
        net->onServer([&](StandInServer &server) {
            for (const QString &table : TableRegistry::synchronisedTables())
                for (const auto &r : server.syncStore().rows(shop, table)) {
                    QMap<QString, QString> cells;
                    for (auto it = r.values.begin(); it != r.values.end(); ++it) {
                        const QJsonValue v = it.value();
                        cells.insert(it.key(), v.isDouble() && v.toDouble() == double(v.toInteger())
                                                   ? QString::number(v.toInteger())
                                                   : (v.isNull() ? QString() : v.toVariant().toString()));
                    }
                    rs.add(table, cells);
                }
        });
        // Rows only the devices hold are their own start-up rows, alike on both.
        for (auto it = rs.rows.constBegin(); it != rs.rows.constEnd(); ++it) {
            // A row removed before a device ever had it is not written there.
            const bool removed = it.value().value("remove") == QLatin1String("1");
            if (removed && (!ra.rows.contains(it.key()) || !rb.rows.contains(it.key())))
                continue;
            QVERIFY2(ra.rows.contains(it.key()), qPrintable("A lacks " + it.key()));
            QVERIFY2(rb.rows.contains(it.key()), qPrintable("B lacks " + it.key()));
            const QString table = it.key().section(u' ', 0, 0);
            const QStringList columns = SyncHelper::copiedColumns(table);
            QCOMPARE(ra.cells(it.key(), columns), rs.cells(it.key(), columns));
            QCOMPARE(rb.cells(it.key(), columns), rs.cells(it.key(), columns));
            // The cached totals the server never gives: alike on both devices.
            QStringList totals;
            if (const auto kind = RecordKinds::find(table))
                totals = kind->recompute.columns;
            QCOMPARE(ra.cells(it.key(), totals), rb.cells(it.key(), totals));
        }
        QCOMPARE(a.command("totals"), QString("totals ok"));
        QCOMPARE(b.command("totals"), QString("totals ok"));
        for (auto it = model.written.constBegin(); it != model.written.constEnd(); ++it) {
            const QString key = it.key().section(u' ', 0, 1);
            const QString column = it.key().section(u' ', 2);
            QVERIFY2(rs.rows.contains(key), qPrintable("lost " + key));
            QVERIFY2(it.value().contains(rs.rows.value(key).value(column)),
                     qPrintable("lost " + it.key() + " = " + rs.rows.value(key).value(column)));
        }
    }

private slots:
    void initTestCase()
    {
        // The devices' runs post to the stand-in while the test waits on their answers: it
        // serves from a thread of its own.
        net = std::make_unique<NetTestEnv>(0.1, NetTestEnv::ServerThread::Own);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        ini = net->env().path("standin.ini");
        net->onServer([this](StandInServer &server) {
            server.writeInstallSettings(ini);
            host = server.host(Role::Account);
            StandInServer::AccountState a;
            a.userName = "twodev";
            a.password = "pw";
            a.shopCode = "3003";
            server.addAccount(a);
            server.addSession({"twodev", "tok", {}, {}, {}, {}});
        });
    }

    // Edits on both devices at once, a fault of the server on the next run of each, then quiet
    // runs until nothing moves.
    void twoDevicesConvergeUnderEveryFault_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kind");
        const QString send = "add_date_to_server", receive = "add_date_to_device";
        const QList<QPair<const char *, QString>> faults = {{"delay", receive},
                                                            {"status", send},
                                                            {"body", receive},
                                                            {"close", send},
                                                            {"cut-short body", receive},
                                                            {"batch applied then unanswered", send},
                                                            {"server write between pages", receive}};
        for (int i = 0; i < faults.size(); ++i)
            if (TestPart::mine(i))
                QTest::newRow(faults[i].first) << faults[i].second << i;
    }

    void twoDevicesConvergeUnderEveryFault()
    {
        QFETCH(QString, action);
        QFETCH(int, kind);
        static int accounts = 0;
        const QString user = QStringLiteral("conv%1").arg(++accounts);
        const QString shop = QStringLiteral("41%1").arg(accounts);
        addAccount(user, shop);
        DBHelper::registerTables();
        Device a, b;
        QVERIFY(a.start(args(user + "A", user, shop)));
        QVERIFY(b.start(args(user + "B", user, shop)));
        Model model;
        for (int round = 0; round < 2; ++round) {
            editOn(a, QStringLiteral("A%1").arg(round), model, "B");
            editOn(b, QStringLiteral("B%1").arg(round), model, "A");
            QCOMPARE(a.command("recompute-all"), QString("recomputed all"));
            QCOMPARE(b.command("recompute-all"), QString("recomputed all"));
            net->onServer([&](StandInServer &server) {
                server.syncStore().setPageSize(4);
                const int next = int(server.requests(Role::Account, action).size()) + 1;
                StandInServer::SyncFault fault;
                switch (kind) {
                case 0:
                    fault.stallMs = 2500;
                    break;
                case 2:
                    server.script(Role::Account, action, next, StandInServer::Reply::text("<html>no json"));
                    break;
                case 1:
                    server.script(Role::Account, action, next, StandInServer::Reply::text("busy", 503));
                    break;
                case 3:
                    server.script(Role::Account, action, next, StandInServer::Reply::dropped());
                    break;
                case 4:
                    fault.cutAfter = 40;
                    break;
                case 5:
                    fault.cutAfter = 0;
                    break;
                case 6:
                    // Another device's row reaches the server while this run pages.
                    fault.before = [shop, round](StandInSyncStore &store) {
                        store.advance(1);
                        store.write(shop, "person",
                                    QJsonObject{{"person_id", QString::number(880000 + round)},
                                                {"name", "between pages"},
                                                {"remove", "0"},
                                                {"update_time_milli", "1700000000999"}});
                    };
                    break;
                }
                server.syncFault(action, next + (kind == 6 ? 1 : 0), fault);
            });
            syncAt(a);
            syncAt(b);
        }
        net->onServer([&](StandInServer &server) { server.clearScripts(); });
        QVERIFY(settle(a, b));
        checkConverged(a, b, shop, model);
        QVERIFY(a.quit());
        QVERIFY(b.quit());
    }

    // Device A killed with SIGKILL at random points of its runs while both edit: 200 points in all,
    // in four rows that run side by side.
    void killedAtRandomPoints_data()
    {
        QTest::addColumn<int>("kills");
        for (int i = 0; i < 4; ++i)
            if (TestPart::mine(i))
                QTest::newRow(qPrintable(QStringLiteral("50 kills, %1").arg(i + 1))) << 50;
    }

    void killedAtRandomPoints()
    {
        QFETCH(int, kills);
        static int accounts = 0;
        const QString user = QStringLiteral("kill%1").arg(++accounts);
        const QString shop = QStringLiteral("42%1").arg(accounts);
        addAccount(user, shop);
        DBHelper::registerTables();
        auto a = std::make_unique<Device>();
        Device b;
        QVERIFY(a->start(args(user + "A", user, shop)));
        QVERIFY(b.start(args(user + "B", user, shop)));
        Model model;
        for (int k = 0; k < kills; ++k) {
            editOn(*a, QStringLiteral("A%1").arg(k), model, "B");
            QCOMPARE(a->command("recompute-all"), QString("recomputed all"));
            net->onServer([](StandInServer &server) {
                server.syncStore().setPageSize(3);
                server.syncStore().advance(1);
            });
            a->send("sync");
            // B edits and synchronises while A's run goes on.
            if (k % 5 == 0) {
                editOn(b, QStringLiteral("B%1").arg(k), model, "A");
                QCOMPARE(b.command("recompute-all"), QString("recomputed all"));
                syncAt(b);
            }
            QTest::qWait(QRandomGenerator::global()->bounded(600));
            a->kill();
            a = std::make_unique<Device>();
            QVERIFY2(a->start(args(user + "A", user, shop)), qPrintable(a->first()));
            // A run cut short leaves its recomputation to the start, as the program's start does.
            QVERIFY(a->command("recompute").startsWith("recomputed"));
        }
        QVERIFY(settle(*a, b));
        checkConverged(*a, b, shop, model);
        QVERIFY(a->quit());
        QVERIFY(b.quit());
    }
};

QTEST_GUILESS_MAIN(TestSyncConverge)
#include "tst_sync_converge.moc"
