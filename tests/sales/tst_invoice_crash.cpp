#include "TestAccount.h"

#include "core/TextController.h"
#include "db/DbWorker.h"
#include "db/IntegrityCheck.h"
#include "lineitems/ListMaker.h"
#include "records/Inventory.h"
#include "sales/ActivityAddOrEditBuySellState.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

using namespace testdb;

namespace {

const QString kUser = QStringLiteral("invoice_crash");

class Silent : public BuySellPrompts
{
public:
    void message(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void ask(const QString &, const QString &, const QString &, const QString &, std::function<void()>) override { }
    void snack(const QString &) override { }
};

// Two products and a customer, written once by the parent.
void seed()
{
    TestAccount acc(kUser);
    DB::insert("person", {{"name", "مشتری"}}, true);
    for (const char *name : {"پیچ", "مهره"})
        DB::insert("product", {{"name", QString::fromUtf8(name)}, {"sell_price", 1000.0}}, true);
}

// The child side: saves new sales of two lines with empty numbers, as the editor does, `count`
// times or until it is killed. It runs in the parent's folders.
int runWriter(int count)
{
    TestAccount acc(kUser);
    const QStringList products = column("SELECT product_id FROM product WHERE remove = 0 ORDER BY id");
    const qint64 customer = column("SELECT person_id FROM person ORDER BY id LIMIT 1").value(0).toLongLong();
    Silent silent;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    std::puts("ready");
    std::fflush(stdout);
    for (int i = 0; count <= 0 || i < count; ++i) {
        ActivityAddOrEditBuySellState f({.buyer_id = customer, .seller_id = -1}, &silent);
        f.initState();
        f.checkStock = false;
        f.invoice_number->clear();
        for (const QString &p : products) {
            auto line = std::make_shared<ListStruct>();
            line->product_id = p.toLongLong();
            line->name = QStringLiteral("کالا");
            line->fee = 1000;
            line->count = rng.bounded(1, 5);
            f.listMaker->lines.append(line);
        }
        f.save();
        DbWorker::waitForAll();
    }
    return 0;
}

// The stock cache's rows that hold stock: a row of nothing in and nothing out is the same stock
// as no row (a full rebuild writes one for every product; a writer killed before its first
// sale leaves none).
QString stockCache()
{
    return column(
               "SELECT group_concat(product_id || ':' || sku_id || ':' || store_id || ':' || input || ':' || output, ' ') "
               "FROM (SELECT * FROM inventory WHERE CAST(input AS REAL) != 0 OR CAST(output AS REAL) != 0 "
               "ORDER BY product_id, sku_id, store_id)")
        .value(0);
}

// Every sale whole (its two lines, its amount), no line without its sale, the stock cache as a
// full rebuild gives it, numbers unique and consecutive from 1.
void checkWhole()
{
    QVERIFY(IntegrityCheck::run(DB::db()).ok);
    QCOMPARE(count("in_out", "buy_sell_id > 0 AND buy_sell_id NOT IN (SELECT buy_sell_id FROM buy_sell)"), qint64(0));
    QCOMPARE(count("buy_sell",
                   "(SELECT count(*) FROM in_out WHERE in_out.buy_sell_id = buy_sell.buy_sell_id AND remove = 0) != 2"),
             qint64(0));
    QCOMPARE(count("buy_sell",
                   "CAST(amount AS REAL) != (SELECT sum(CAST(output AS REAL) * CAST(price AS REAL)) FROM in_out "
                   "WHERE in_out.buy_sell_id = buy_sell.buy_sell_id AND remove = 0)"),
             qint64(0));
    const qint64 n = count("buy_sell");
    QCOMPARE(column("SELECT count(DISTINCT invoice_number) FROM buy_sell").value(0).toLongLong(), n);
    if (n > 0)
        QCOMPARE(column("SELECT max(CAST(invoice_number AS INTEGER)) FROM buy_sell").value(0).toLongLong(), n);
    const QString cached = stockCache();
    Transaction probe;
    Inventory::updateAllInventory();
    const QString full = stockCache();
    probe.rollback();
    QCOMPARE(cached, full);
}

} // namespace

// Sales saved by other processes: killed at random moments, or two at once.
class TestInvoiceCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedSavesLeaveWholeInvoices()
    {
        TempEnv env;
        seed();
        qint64 lastSaved = 0;
        for (int round = 0; round < 6; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--invoice-writer", "0"});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(20000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(50, 400)));
            child.kill(); // SIGKILL: mid-save most of the time
            QVERIFY(child.waitForFinished());

            TestAccount acc(kUser);
            checkWhole();
            if (QTest::currentTestFailed())
                return;
            const qint64 n = count("buy_sell");
            QVERIFY(n >= lastSaved);
            lastSaved = n;
        }
        QVERIFY2(lastSaved > 0, "the writer never saved a sale");
    }

    void twoProcessesDrawDistinctNumbers()
    {
        TempEnv env;
        seed();
        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {"--invoice-writer", "200"});
            QVERIFY(p->waitForStarted());
        }
        QVERIFY(a.waitForFinished(180000));
        QVERIFY(b.waitForFinished(180000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        TestAccount acc(kUser);
        QCOMPARE(count("buy_sell"), qint64(400));
        checkWhole();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--invoice-writer") == 0)
        return runWriter(QByteArray(argv[2]).toInt());
    TestInvoiceCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_invoice_crash.moc"
