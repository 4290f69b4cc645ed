// The database work of the synchronisation repairs and the removals, on the real schema: the
// history emptied with every total recomputed or nothing at all, every table emptied or none,
// the resend marks, the row pictures, and the removal request as the stand-in server hears it.
#include "InvoiceFixture.h"
#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/RequestParams.h"
#include "db/DB.h"
#include "db/TableRegistry.h"
#include "db/Tables.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"
#include "schema/DBHelper.h"
#include "settings/DataRepair.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Role = StandInServer::Role;
using Result = DataRepair::DeviceRemoval::Result;

class TestDataRepair : public QObject
{
    Q_OBJECT
    std::unique_ptr<NetTestEnv> net;
    // Raised before use, so the first name is repair_1. It is not reset between tests or data
    // rows, which keeps the names distinct within a run.
    int serial = 0;

    QString nextUser() { return QStringLiteral("repair_%1").arg(++serial); }
    // The recomputation steps that the program wires at start.
    static void installTotals()
    {
        Buy_Sell::installRecompute();
        BackBuySell::installRecompute();
        Inventory::installRecompute();
        Person::installRecompute();
        FundAcc::installRecompute();
    }

    // Every row of the tables as text, in a stable order.
    static QStringList snapshot(const QStringList &tables)
    {
        // A cheque row with id 7 and mark 1 becomes "cheque:1:7". quote() turns a missing mark
        // into the text NULL; joined bare, a NULL would make the whole line NULL. Only the table,
        // mark and id are recorded, so a change in another column does not show in a snapshot.
        QStringList out;
        for (const QString &t : tables)
            for (const QString &line : testdb::column(QStringLiteral("SELECT '") + t
                                                      + QStringLiteral(":' || quote(send_to_server) || ':' || id FROM ")
                                                      + t + QStringLiteral(" ORDER BY id")))
                out << line;
        return out;
    }
    static qint64 rowsIn(const QStringList &tables)
    {
        qint64 n = 0;
        for (const QString &t : tables)
            n += testdb::count(t);
        return n;
    }
    // The stored totals of persons, inventory and funds as text, in id order, so that two calls
    // can be compared to prove that no total moved.
    static QStringList cachedTotals()
    {
        return testdb::column(QStringLiteral(
                   "SELECT person_id || ':' || sell || ':' || buy || ':' || pay || ':' || receive || ':' || "
                   "back_from_sell || ':' || back_from_buy FROM person ORDER BY id"))
               + testdb::column(QStringLiteral("SELECT product_id || ':' || input || ':' || output FROM inventory "
                                               "ORDER BY id"))
               + testdb::column(QStringLiteral("SELECT fund_acc_id || ':' || deposit || ':' || withdrawal FROM "
                                               "fund_acc ORDER BY id"));
    }
    // Gives the rows the mark that unsentRowCount() does not count. A test calls it after the
    // fixture is written and then spoils a single mark, so that the expected count is known
    // exactly.
    static void allInStep()
    {
        for (const QString &t : TableRegistry::synchronisedTables())
            DB::db().exec(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET send_to_server = 1"));
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        // Qt Test skips the test functions when initTestCase() fails, so none of them meets a
        // missing server.
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase() { net.reset(); }

    // The history goes, persons, products, stores and cash boxes stay, and every person
    // balance, stock quantity and fund total reads zero once the recomputation has run.
    void historyRemovedWithTotalsZero()
    {
        TestAccount acc(nextUser());
        installTotals();
        InvoiceFixture::write();
        // The totals are computed in the background; without the wait the checks below could read
        // them before they are filled in.
        Tables::updateAll().waitForFinished();
        // The fixture may leave deposit, withdrawal and cost empty. The other history tables must
        // hold rows beforehand, or finding them empty afterwards would prove nothing.
        for (const QString &t : DataRepair::historyTables())
            QVERIFY2(t == QLatin1String("deposit") || t == QLatin1String("withdrawal") || t == QLatin1String("cost")
                         || testdb::count(t) > 0,
                     qPrintable(t));
        const qint64 persons = testdb::count("person"), products = testdb::count("product"),
                     stores = testdb::count("store"), funds = testdb::count("fund_acc");
        // At least one balance has to differ from zero first, else the zero checks at the end
        // would pass with no recomputation at all. The cast makes the comparison numeric: as text,
        // "0.0" would differ from 0.
        QVERIFY(testdb::count("person", "CAST(sell AS REAL) <> 0 OR CAST(buy AS REAL) <> 0") > 0);

        QFuture<void> recomputation;
        QCOMPARE(DataRepair::removeAllHistory(&recomputation), std::nullopt);
        // removeAllHistory() returns once the rows are gone and hands the recomputation back as a
        // future, so the totals may be read only after this wait.
        recomputation.waitForFinished();

        for (const QString &t : DataRepair::historyTables())
            QCOMPARE(testdb::count(t), qint64(0));
        QCOMPARE(testdb::count("person"), persons);
        QCOMPARE(testdb::count("product"), products);
        QCOMPARE(testdb::count("store"), stores);
        QCOMPARE(testdb::count("fund_acc"), funds);
        for (const char *column : {"sell", "buy", "pay", "receive", "back_from_sell", "back_from_buy"})
            QCOMPARE(testdb::count("person", QStringLiteral("CAST(%1 AS REAL) <> 0").arg(QLatin1String(column))),
                     qint64(0));
        QCOMPARE(testdb::count("inventory", "CAST(input AS REAL) <> 0 OR CAST(output AS REAL) <> 0"), qint64(0));
        QCOMPARE(testdb::count("fund_acc", "CAST(deposit AS REAL) <> 0 OR CAST(withdrawal AS REAL) <> 0"), qint64(0));
        QVERIFY(!DB::inTransaction());
    }

    // A refusal halfway (the cheques) leaves every table and total as it was, no unit open and
    // no recomputation started.
    void historyRemovalFailsWhole()
    {
        TestAccount acc(nextUser());
        installTotals();
        InvoiceFixture::write();
        Tables::updateAll().waitForFinished();
        // The trigger below fires once per deleted row, so on an empty table it would refuse
        // nothing.
        QVERIFY(testdb::count("cheque") > 0);
        // ABORT undoes only the statement that failed. Deletes already made in other tables come
        // back only if the whole transaction is rolled back, which is what the snapshots check.
        DB::db().exec("CREATE TRIGGER refuse BEFORE DELETE ON cheque BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QStringList tables = DataRepair::historyTables();
        const QStringList before = snapshot(tables);
        const QStringList totals = cachedTotals();

        QFuture<void> recomputation;
        const std::optional<QString> failure = DataRepair::removeAllHistory(&recomputation);
        QVERIFY(failure);
        QVERIFY2(failure->contains(QStringLiteral("refused")), qPrintable(*failure));
        QVERIFY(!DB::inTransaction());
        // A default-constructed QFuture already counts as finished, so this passes when the future
        // was left untouched and fails while a recomputation is running.
        QVERIFY(!recomputation.isValid() || recomputation.isFinished());
        QCOMPARE(snapshot(tables), before);
        QCOMPARE(cachedTotals(), totals);
    }

    // The device's tables are emptied together or not at all; rows the server never confirmed
    // stop the removal when asked to.
    void deviceRemoval_data()
    {
        QTest::addColumn<QString>("mark"); // a row's send_to_server, "" for none
        QTest::addColumn<bool>("refuseTenth"); // a trigger refusing the tenth table's delete
        QTest::addColumn<int>("result");
        QTest::newRow("all in step") << "" << false << int(Result::Removed);
        QTest::newRow("a row to send") << "0" << false << int(Result::Unsent);
        QTest::newRow("a row to verify") << "-1" << false << int(Result::Unsent);
        // In SQL a comparison with NULL is neither true nor false, so a plain "<> 1" would
        // overlook this row; it must still count as unsent.
        QTest::newRow("a row without a mark") << "NULL" << false << int(Result::Unsent);
        QTest::newRow("the tenth table refuses") << "" << true << int(Result::Failed);
    }
    void deviceRemoval()
    {
        QFETCH(QString, mark);
        QFETCH(bool, refuseTenth);
        QFETCH(int, result);
        TestAccount acc(nextUser());
        installTotals();
        InvoiceFixture::write();
        // search is one of the two tables listed ahead of those from DBHelper::tabels(). This row
        // makes sure it has something to lose.
        DB::db().exec("INSERT INTO search (class_name) VALUES ('person')");
        allInStep();
        const QStringList tables = DataRepair::deviceTables();
        QCOMPARE(tables.mid(0, 2), (QStringList{"img", "search"}));
        QCOMPARE(tables.mid(2), DBHelper::tabels());
        // Only the product with the highest id is changed, so exactly one row is unsent. The mark
        // goes into the statement unquoted, which lets "NULL" act as the keyword and "-1" as a
        // number.
        if (!mark.isEmpty())
            DB::db().exec(
                QStringLiteral("UPDATE product SET send_to_server = %1 WHERE id = (SELECT MAX(id) FROM product)")
                    .arg(mark));
        // Positions count from 0, so 9 is the tenth table. With deletes made in list order, nine
        // tables have been emptied by the time this one refuses.
        const QString tenth = tables.at(9);
        if (refuseTenth) {
            // The trigger needs a row to fire on. The added row carries mark 1, so it does not
            // raise the unsent count and the removal gets as far as the delete.
            if (testdb::count(tenth) == 0)
                DB::db().exec(QStringLiteral("INSERT INTO ") + tenth + QStringLiteral(" (send_to_server) VALUES (1)"));
            DB::db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON ") + tenth
                          + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        // Counted after the extra rows are in, so that both refusals can be compared with the
        // exact state before the removal.
        const qint64 before = rowsIn(tables);
        QVERIFY(before > 0);
        QCOMPARE(DataRepair::unsentRowCount(), qint64(mark.isEmpty() ? 0 : 1));

        // Passing true makes unsent rows stop the removal; the rows with a spoiled mark depend on
        // it.
        const DataRepair::DeviceRemoval removal = DataRepair::removeDeviceData(true);
        QCOMPARE(int(removal.result), result);
        QVERIFY(!DB::inTransaction());
        if (result == int(Result::Removed)) {
            QCOMPARE(rowsIn(tables), qint64(0));
        } else {
            QCOMPARE(rowsIn(tables), before);
            QCOMPARE(removal.unsent, qint64(mark.isEmpty() ? 0 : 1));
            // The trigger's message must reach the caller when a table refuses, and must not
            // appear when the removal stopped over unsent rows.
            QCOMPARE(removal.reason.contains(QStringLiteral("refused")), refuseTenth);
        }
    }

    // Every row of every synchronised table is marked, or none is.
    void resendMarks()
    {
        TestAccount acc(nextUser());
        installTotals();
        InvoiceFixture::write();
        allInStep();
        const QStringList synced = DBHelper::tabels();
        // These calls return the failure text, so an empty optional means success. Further down
        // the same call is expected to return a value, that is, to fail.
        QCOMPARE(DataRepair::markAllForResend(), std::nullopt);
        // IS NOT treats NULL as an ordinary value, so a row left without a mark is counted too;
        // "<> -1" would let it pass.
        for (const QString &t : synced)
            QCOMPARE(testdb::count(t, "send_to_server IS NOT -1"), qint64(0));

        allInStep();
        const QStringList before = snapshot(synced);
        // Refusing at the last table is the hardest case for all or nothing: with updates made in
        // list order, the other tables have been marked by then.
        const QString last = synced.last();
        if (testdb::count(last) == 0)
            DB::db().exec(QStringLiteral("INSERT INTO ") + last + QStringLiteral(" (send_to_server) VALUES (1)"));
        DB::db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON ") + last
                      + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Taken again because the insert above may have added a row. This is the state that must
        // survive the refusal; the earlier snapshot serves only for the size check at the end.
        const QStringList withLast = snapshot(synced);
        QVERIFY(DataRepair::markAllForResend());
        QVERIFY(!DB::inTransaction());
        QCOMPARE(snapshot(synced), withLast);
        QVERIFY(before.size() <= withLast.size());
    }

    void rowPictures()
    {
        TestAccount acc(nextUser());
        const QString dir = G::imgDir();
        QVERIFY(QDir().mkpath(dir));
        const QStringList files = {"person_12.jpg", "product_3.jpg", "profile.jpg",  "crop.jpg",
                                   "person_x.jpg",  "unknown_5.jpg", "product_3.png"};
        for (const QString &name : files) {
            // Folder and name are joined without a separator, so imgDir() has to end in a slash
            // for the files to land inside it.
            QFile f(dir + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // Only person_12.jpg and product_3.jpg go: a known name, an underscore, a number and .jpg.
        // The others each miss one part: no number in profile.jpg, crop.jpg and person_x.jpg, an
        // unknown name in unknown_5.jpg, another extension in product_3.png.
        QCOMPARE(DataRepair::removeRowPictures(dir), 2);
        QStringList left = QDir(dir).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList{"crop.jpg", "person_x.jpg", "product_3.png", "profile.jpg", "unknown_5.jpg"}));
    }

    // The request: the common fields, then the action, user and password, to the account's
    // server; the stand-in forgets the history or everything of the shop. The password reaches
    // no log line.
    void requestToTheServer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("personsStay");
        QTest::newRow("history") << "remove_all_history" << true;
        QTest::newRow("everything") << "remove_all_data" << false;
    }
    void requestToTheServer()
    {
        QFETCH(QString, action);
        QFETCH(bool, personsStay);
        StandInServer &server = net->server();
        TestAccount acc(nextUser());
        StandInServer::AccountState owner;
        owner.userName = acc.user;
        owner.password = QStringLiteral("secret");
        owner.shopCode = QStringLiteral("77");
        server.addAccount(owner);
        // The request goes to whichever server Login names, so this must be set before
        // postRemoval().
        Login::setServer(server.host(Role::Account));
        Login::setShopCode(owner.shopCode);
        // One row of each kind tells the actions apart: buy_sell is history and goes in both
        // cases, while person goes only with remove_all_data.
        server.syncStore().write(owner.shopCode, "person", {{"person_id", "5"}, {"name", "a"}});
        server.syncStore().write(owner.shopCode, "buy_sell", {{"buy_sell_id", "6"}});
        // Drops the requests logged so far, so that the count of one below covers the removal
        // alone.
        server.clearLog();

        // A message handler is a plain function pointer, so its lambda can capture nothing and
        // needs a static list. The list outlives the call and is therefore cleared for each data
        // row.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
        std::optional<HttpReply> reply;
        DataRepair::postRemoval(action, this, [&](const HttpReply &r) { reply = r; });
        // The reply arrives through the event loop, which this macro keeps running for up to ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 10000);
        // The earlier handler goes back before the checks, so that their messages are printed and
        // not collected in the list.
        qInstallMessageHandler(previous);

        QVERIFY(DataRepair::removedOnServer(*reply));
        const auto requests = server.requests(Role::Account, action);
        QCOMPARE(requests.size(), 1);
        const HttpRequestData &http = requests.first().http;
        QCOMPARE(http.path, QStringLiteral("/app/zolvani/add_to_server.php"));
        QCOMPARE(http.field("username"), acc.user);
        QCOMPARE(http.field("password"), QStringLiteral("secret"));
        QCOMPARE(http.field("app"), QStringLiteral("store"));
        QStringList names;
        for (const auto &f : http.fields)
            names << f.first;
        // The order of the fields counts as well as their presence: the last three must be these,
        // and what stands before them must equal the common parameters, name for name.
        QCOMPARE(names.mid(names.size() - 3), (QStringList{"action", "username", "password"}));
        QCOMPARE(names.mid(0, names.size() - 3), Common::params().names());
        QCOMPARE(server.syncStore().rows(owner.shopCode, "buy_sell").size(), 0);
        QCOMPARE(server.syncStore().rows(owner.shopCode, "person").size(), personsStay ? 1 : 0);
        for (const QString &line : std::as_const(logged))
            QVERIFY2(!line.contains(QStringLiteral("secret")), qPrintable(line));
    }
};

// Provides a main() with a QCoreApplication, which supplies the event loop for the network test
// without needing a display.
QTEST_GUILESS_MAIN(TestDataRepair)
#include "tst_data_repair.moc"
