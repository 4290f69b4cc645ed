/*
 * Exercises stock movements in the in_out table: removing, finishing, reading, summing and opening
 * them on screen. Each test builds its own TestAccount, writes movements with the fixture helpers,
 * calls InOut and then checks the returned values or the stored rows. Removal gets the closest
 * look, because it reaches beyond the row itself: it flags linked records for recomputation, takes
 * the materials of a produced line along and starts a sync.
 */
#include "StockFixture.h"

#include "core/ScreenHooks.h"
#include "records/InOut.h"

#include <QtTest>

using namespace testdb;
using namespace stocktest;

namespace {

// Gives 1 if the row with this id is flagged, otherwise 0. It relies on each table used here
// naming its key after itself: flag("buy_sell", 30) asks for buy_sell_id = 30 AND must_update = 1.
qint64 flag(const QString &table, qint64 id)
{
    return count(table, QStringLiteral("%1_id = %2 AND must_update = 1").arg(table).arg(id));
}

} // namespace

class TestInOut : public QObject
{
    Q_OBJECT

    TempEnv env;

private slots:
    void removeFlags_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<qint64>>("flags"); // product, invoice, return, person
        QTest::newRow("invoice line") << 0 << QList<qint64>{1, 1, 0, 1};
        QTest::newRow("return line") << 1 << QList<qint64>{1, 0, 1, 1};
        // Without links, the product is the one record left to flag.
        QTest::newRow("manual row") << 2 << QList<qint64>{1, 0, 0, 0};
    }
    void removeFlags()
    {
        QFETCH(int, kind);
        QFETCH(QList<qint64>, flags);
        TestAccount acc(QStringLiteral("flags%1").arg(kind), TestAccount::Create::Schema, 3);
        product(10);
        // All four linked records exist whatever the kind, so a 0 among the results means that the
        // record was left unflagged, not that it was absent.
        put(QStringLiteral("person"), {{QStringLiteral("person_id"), qint64(20)}});
        put(QStringLiteral("buy_sell"), {{QStringLiteral("buy_sell_id"), qint64(30)}});
        put(QStringLiteral("back_buy_sell"), {{QStringLiteral("back_buy_sell_id"), qint64(40)}});
        KeyValues links;
        if (kind == 0)
            links = {{QStringLiteral("buy_sell_id"), qint64(30)}, {QStringLiteral("person_id"), qint64(20)}};
        else if (kind == 1)
            links = {{QStringLiteral("back_buy_sell_id"), qint64(40)}, {QStringLiteral("person_id"), qint64(20)}};
        const qint64 id = move(10, 1, 0, 2, links);
        // Clearing the counter after the setup makes the syncStarts check below speak for the
        // removal alone.
        acc.resetSyncStarts();
        InOut::remove(id);
        QCOMPARE(
            (QList<qint64>{flag("product", 10), flag("buy_sell", 30), flag("back_buy_sell", 40), flag("person", 20)}),
            flags);
        const QVariantMap r = row(QStringLiteral("in_out"), QStringLiteral("in_out_id = %1").arg(id));
        // Removal is a mark, not a DELETE: the row stays in the table with remove = 1 and
        // send_to_server = 0.
        QCOMPARE(r.value("remove").toInt(), 1);
        QCOMPARE(r.value("send_to_server").toInt(), 0);
        QVERIFY(acc.syncStarts() > 0);
        QCOMPARE(InOut::getInstance(id).OUTPUT, 2.0); // removed rows are still read
    }

    void removingAProducedLineTakesItsMaterials()
    {
        TestAccount acc(QStringLiteral("produced"), TestAccount::Create::Schema, 3);
        product(10);
        product(11);
        product(12);
        // The value -1 marks the produced line itself, while its materials carry the line's id in
        // the same column. The line is therefore created first, so that its id is known.
        const qint64 line = move(10, 1, 0, 1, {{QStringLiteral("production_inout_id"), qint64(-1)}});
        const qint64 m1 = move(11, 1, 0, 2, {{QStringLiteral("production_inout_id"), line}});
        const qint64 m2 = move(12, 1, 0, 3, {{QStringLiteral("production_inout_id"), line}});
        // Same product, store and quantity as m2 but without the link, so a removal that matched
        // by product would wrongly take it too.
        const qint64 other = move(12, 1, 0, 3);
        InOut::remove(line);
        // The line and its two materials. The total alone would also fit a wrong set of rows,
        // hence the two checks after it.
        QCOMPARE(count(QStringLiteral("in_out"), QStringLiteral("remove = 1")), 3);
        QCOMPARE(
            count(QStringLiteral("in_out"), QStringLiteral("in_out_id IN (%1, %2) AND remove = 1").arg(m1).arg(m2)), 2);
        QCOMPARE(count(QStringLiteral("in_out"), QStringLiteral("in_out_id = %1 AND remove = 0").arg(other)), 1);
        QCOMPARE(count(QStringLiteral("product"), QStringLiteral("must_update = 1")), 3);
        QVERIFY(!DB::inTransaction());
    }

    void missingIdChangesNothing()
    {
        TestAccount acc(QStringLiteral("missing"), TestAccount::Create::Schema, 3);
        product(10);
        // A live movement has to be there: with an empty table, an update that ignored the id
        // would change nothing and go unnoticed.
        move(10, 1, 1, 0);
        acc.resetSyncStarts();
        InOut::remove(987654);
        InOut::setFinish(987654, true);
        QCOMPARE(count(QStringLiteral("in_out"), QStringLiteral("remove = 1 OR is_finish = 1")), 0);
        QCOMPARE(count(QStringLiteral("product"), QStringLiteral("must_update = 1")), 0);
        QCOMPARE(InOut::getInstance(987654).ID, 0);
        QCOMPARE(InOut::getTax(987654), 0.0);
    }

    void recordsAndSums()
    {
        TestAccount acc(QStringLiteral("records"), TestAccount::Create::Schema, 3);
        const qint64 sale = move(10, 1, 0, 3,
                                 {{QStringLiteral("price"), 1.1},
                                  {QStringLiteral("sku_id"), qint64(11)},
                                  {QStringLiteral("tax"), 9.0},
                                  {QStringLiteral("info"), QStringLiteral("x")}});
        move(10, 1, 2, 0, {{QStringLiteral("price"), 0.7}});
        move(10, 1, 5, 0, {{QStringLiteral("from_store_id"), qint64(2)}});
        // It would add 100 to the incomes if it counted, so the 3.3 below shows that a row of
        // another year stays out.
        move(10, 1, 0, 100, {{QStringLiteral("price"), 1.0}, {QStringLiteral("year"), qint64(4)}});
        // NULL ids from other writers read as 0.
        DB::db().exec(QStringLiteral("UPDATE in_out SET from_store_id = NULL WHERE in_out_id = %1").arg(sale));
        const InOut_i r = InOut::getInstance(sale);
        QCOMPARE(r.OUTPUT, 3.0);
        QCOMPARE(r.PRICE, 1.1);
        QCOMPARE(r.SKU_ID, 11);
        QCOMPARE(r.FROM_STORE_ID, 0);
        QCOMPARE(r.INFO, QStringLiteral("x"));
        QCOMPARE(InOut::getTax(sale), 9.0);
        // This reading carries the price but leaves INFO empty, although x is stored.
        const InOut_i b = InOut::getInOutInstancForBenefit(sale);
        QCOMPARE(b.PRICE, 1.1);
        QCOMPARE(b.INFO, QString());
        // The sale of 3 at 1.1. In doubles the product is not exactly 3.3, which QCOMPARE's
        // tolerance for doubles absorbs.
        QCOMPARE(InOut::getProductAllIncomes(10), 3.3);
        QCOMPARE(InOut::getProductAllIncomes(11, QStringLiteral("sku")), 3.3);
        QCOMPARE(InOut::getProductAllPay(10), 1.4);
        InOut::setFinish(sale, true);
        QCOMPARE(InOut::getInstance(sale).IS_FINISH, 1);
    }

    void viewOpensTheTransferOrTheMovement()
    {
        TestAccount acc(QStringLiteral("view"), TestAccount::Create::Schema, 3);
        const qint64 plain = move(10, 1, 1, 0);
        // Differs from plain in from_store_id alone, which is what makes view choose the transfer
        // screen.
        const qint64 transfer = move(10, 1, 1, 0, {{QStringLiteral("from_store_id"), qint64(2)}});
        QStringList names;
        ScreenHooks::setFallback(
            [&](const QString &n, const ScreenHooks::Args &, std::function<void()>) { names << n; });
        InOut::view(plain);
        InOut::view(transfer);
        QCOMPARE(names, (QStringList{QStringLiteral("ActivityViewInOut"), QStringLiteral("ActivityViewTransfer")}));
    }
};

// Runs the tests without a GUI application. The moc include after it is needed because a Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestInOut)
#include "tst_inout.moc"
