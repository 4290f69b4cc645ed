/*
 * Checks the inventory table, which caches the totals of the in_out movements per product, variant
 * and store. The tests write movements, run one of the recomputing calls and compare the cached
 * rows with totals worked out by hand or reached by another route. A single product, several at
 * once, one variant or all of them, the flag-driven worker and the full rebuild have to agree,
 * since they write to the same table. The cache can be emptied and filled again from the
 * movements, which several tests use to start a pass from nothing.
 */
#include "StockFixture.h"

#include "db/Recompute.h"
#include "person/Person.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/Store.h"

#include <QtTest>

using namespace testdb;
using namespace stocktest;

namespace {

// Store A is used without being created by a test, so it has to come with the account's schema; B
// and C are added with store() where needed.
const qint64 A = 1, B = 7, C = 9; // C is removed in the scenarios

// The cached totals of one product, variant and store. cached fills it by position, so the order
// of the fields must follow the columns listed there.
struct Four
{
    double in, out, subIn, subOut;
};

// A skuId of 0 addresses the row of a product without variants. A NULL column comes out as 0 here,
// so a test that has to tell the two apart reads the column itself.
Four cached(qint64 product, qint64 skuId, qint64 store)
{
    const QVariantMap r =
        row(QStringLiteral("inventory"),
            QStringLiteral("product_id = %1 AND sku_id = %2 AND store_id = %3").arg(product).arg(skuId).arg(store));
    return {r.value("input").toDouble(), r.value("output").toDouble(), r.value("sub_input").toDouble(),
            r.value("sub_output").toDouble()};
}

} // namespace

class TestStockCache : public QObject
{
    Q_OBJECT

    TempEnv env;

private slots:
    void scenarios_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("expected"); // in, out, sub in, sub out of A, then of B
        // Each case also through the recomputation of many products at once, beside another.
        QTest::addColumn<bool>("together");

        // The same expectations serve both modes, so the bulk recomputation has to give what the
        // recomputation of a single product gives.
        for (const bool together : {false, true}) {
            const char *suffix = together ? " (with other products)" : "";
            // The spelled-out return type makes the result a real QByteArray even where Qt's
            // string builder turns + into a proxy that refers to the temporary.
            const auto name = [&](const char *text) -> QByteArray { return QByteArray(text) + suffix; };
            // A receives 10 and passes 4 on to B, which leaves an input of 6. The sale of 3 is its
            // only output.
            QTest::newRow(name("purchase, sale and transfer").constData())
                << 0 << QList<double>{6, 3, 0, 0, 4, 0, 0, 0} << together;
            // A transfer lowers the input of the source store instead of raising its output, and
            // the total may go below zero: 0 − 5 = −5.
            QTest::newRow(name("transfer beyond the source").constData())
                << 1 << QList<double>{-5, 0, 0, 0, 5, 0, 0, 0} << together;
            // The output of 3 on the produced line itself is not counted, the 2 of its material
            // is, so A shows 2 and not 5.
            QTest::newRow(name("produced line and its materials").constData())
                << 2 << QList<double>{10, 2, 0, 0, 0, 0, 0, 0} << together;
            // Sub units of a normal product keep totals of their own and are not converted, so the
            // main columns stay 0.
            QTest::newRow(name("sub-unit rows of a normal product").constData())
                << 3 << QList<double>{0, 0, 24, 5, 0, 0, 0, 0} << together;
            // Of the three inputs to A, 2, 9 and 9, just the first counts, and the 9 booked in the
            // removed store C reaches neither A nor B.
            QTest::newRow(name("removed row, other year, removed store").constData())
                << 4 << QList<double>{2, 0, 0, 0, 0, 0, 0, 0} << together;
            // These zeros are stored rows, not missing ones: the row counts in scenarios would
            // fail without them.
            QTest::newRow(name("no rows at all").constData()) << 5 << QList<double>{0, 0, 0, 0, 0, 0, 0, 0} << together;
        }
    }
    void scenarios()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, expected);
        QFETCH(bool, together);
        // The mode is part of the account name, so the two runs of a kind do not share an account.
        TestAccount acc(QStringLiteral("scen%1%2").arg(kind).arg(together ? "t" : ""), TestAccount::Create::Schema, 3);
        store(B);
        store(C);
        const qint64 p = product(100);
        // The removed store's old row must survive a product's recomputation.
        put(QStringLiteral("inventory"), {{QStringLiteral("product_id"), p},
                                          {QStringLiteral("sku_id"), qint64(0)},
                                          {QStringLiteral("store_id"), C},
                                          {QStringLiteral("input"), 42.0}});
        switch (kind) {
        case 0:
            move(p, A, 10, 0);
            move(p, A, 0, 3);
            // A transfer is one row in the receiving store that names the source store; no second
            // row is written for A.
            move(p, B, 4, 0, {{QStringLiteral("from_store_id"), A}});
            break;
        case 1:
            move(p, B, 5, 0, {{QStringLiteral("from_store_id"), A}});
            break;
        case 2: {
            move(p, A, 10, 0);
            const qint64 line = move(p, A, 0, 3, {{QStringLiteral("production_inout_id"), qint64(-1)}});
            move(p, A, 0, 2, {{QStringLiteral("production_inout_id"), line}});
            break;
        }
        case 3:
            move(p, A, 24, 0, {{QStringLiteral("is_sub"), qint64(1)}});
            move(p, A, 0, 5, {{QStringLiteral("is_sub"), qint64(1)}});
            break;
        case 4:
            move(p, A, 2, 0);
            move(p, A, 9, 0, {{QStringLiteral("remove"), qint64(1)}});
            move(p, A, 9, 0, {{QStringLiteral("year"), qint64(4)}});
            move(p, C, 9, 0);
            // C is removed after its movement is written, so that this case has a movement lying
            // in a removed store.
            DB::softDelete(QStringLiteral("store"), {{QStringLiteral("store_id"), C}}, false);
            break;
        default:
            break;
        }
        // Kind 4 has removed C already. In the other cases it goes here, in time for the
        // recomputation below.
        if (kind != 4)
            DB::softDelete(QStringLiteral("store"), {{QStringLiteral("store_id"), C}}, false);
        if (together) {
            // Another product, with a stale cache row of store A and a movement in B, is
            // recomputed in the same pass; an id given twice is recomputed once.
            const qint64 q = product(200);
            put(QStringLiteral("inventory"), {{QStringLiteral("product_id"), q},
                                              {QStringLiteral("sku_id"), qint64(0)},
                                              {QStringLiteral("store_id"), A},
                                              {QStringLiteral("input"), 13.0}});
            move(q, B, 7, 2);
            Inventory::updateNormalProducts({q, p, q});
            // No movement backs the stale 13, so it has to fall to 0 rather than be left as it
            // was.
            QCOMPARE(cached(q, 0, A).in, 0.0);
            QCOMPARE(cached(q, 0, B).in, 7.0);
            QCOMPARE(cached(q, 0, B).out, 2.0);
            // One row for A and one for B: none for the removed C, and none doubled by the
            // repeated id.
            QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 200")), 2);
        } else {
            QVERIFY(Inventory::updateNormalProduct(p));
        }
        const Four a = cached(p, 0, A), b = cached(p, 0, B);
        QCOMPARE((QList<double>{a.in, a.out, a.subIn, a.subOut, b.in, b.out, b.subIn, b.subOut}), expected);
        // Even in kind 4, where a movement of 9 lies in C, the old 42 is neither replaced nor
        // cleared.
        QCOMPARE(cached(p, 0, C).in, 42.0);
        // A, B and the kept row of C. A and B get a row even where they have no movements.
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 100")), 3);
        // The full rebuild drops the removed store's row.
        Inventory::updateAllInventory();
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 100")), 2);
        QCOMPARE(cached(p, 0, A).in, expected.at(0));
        // Positions follow the order given in scenarios_data: 0 is the input of A, 6 the sub-unit
        // input of B.
        QCOMPARE(cached(p, 0, B).subIn, expected.at(6));
    }

    void variantRowsCountInMainUnits()
    {
        TestAccount acc(QStringLiteral("variant"), TestAccount::Create::Schema, 3);
        store(B);
        const qint64 p = product(200, true);
        const qint64 s = sku(201, p);
        // For a variant the is_sub mark makes no difference to the cache: the 6 goes into the main
        // total, and the transfer of 2 below leaves 4.
        move(p, A, 6, 0, {{QStringLiteral("sku_id"), s}, {QStringLiteral("is_sub"), qint64(1)}});
        move(p, A, 0, 1, {{QStringLiteral("sku_id"), s}});
        move(p, B, 2, 0, {{QStringLiteral("sku_id"), s}, {QStringLiteral("from_store_id"), A}});
        Inventory::update(p);
        QCOMPARE(cached(p, s, A).in, 4.0);
        QCOMPARE(cached(p, s, A).out, 1.0);
        QCOMPARE(cached(p, s, B).in, 2.0);
        // NULL and not 0: a variant's row carries no sub-unit totals.
        QVERIFY(row(QStringLiteral("inventory"), QStringLiteral("sku_id = 201")).value("sub_input").isNull());
        const QList<qint64> before = {qint64(count(QStringLiteral("inventory")))};
        Inventory::updateAllInventory();
        // The rebuild starts again from the movements and must arrive at the same number of rows.
        QCOMPARE(count(QStringLiteral("inventory")), before.first());
        QCOMPARE(cached(p, s, A).in, 4.0);
        // Inputs less outputs over the stores: (4 − 1) in A plus 2 in B.
        QCOMPARE(Inventory::getProductInventorySlow(p).INVENTORY, 5.0);
    }

    // All variants of a product are recomputed from one read of the product's rows; a variant's
    // row that names another product still counts for the variant.
    void allVariantsAtOnce_data()
    {
        QTest::addColumn<bool>("strayRow");
        QTest::addColumn<QList<double>>("expected"); // in, out of 201 in A, 201 in B, 202 in A
        // Variant 201 in A has 10 + 1.5 − 3 = 8.5, the 3 being transferred to B. Below, the stray
        // row's 7 raises this to 15.5 and changes nothing else.
        QTest::newRow("rows of the product") << false << QList<double>{8.5, 2, 3, 0, 1, 4};
        QTest::newRow("a row naming another product") << true << QList<double>{15.5, 2, 3, 0, 1, 4};
    }
    void allVariantsAtOnce()
    {
        QFETCH(bool, strayRow);
        QFETCH(QList<double>, expected);
        TestAccount acc(QStringLiteral("allvariants%1").arg(strayRow), TestAccount::Create::Schema, 3);
        store(B);
        const qint64 p = product(200, true);
        const qint64 s1 = sku(201, p), s2 = sku(202, p), gone = sku(203, p);
        // A removed variant with a movement: its 5 must neither create a cache row nor end up with
        // the other variants.
        DB::softDelete(QStringLiteral("sku"), {{QStringLiteral("sku_id"), gone}}, false);
        const auto of = [](qint64 s) { return KeyValues{{QStringLiteral("sku_id"), s}}; };
        move(p, A, 10, 0, of(s1));
        move(p, A, 1.5, 0, of(s1));
        move(p, A, 0, 2, of(s1));
        move(p, B, 3, 0, {{QStringLiteral("sku_id"), s1}, {QStringLiteral("from_store_id"), A}});
        // This row and the next two must not count: a produced line, a removed row and one of
        // another year. Each carries a 9, so including one would shift a total by 9.
        move(p, A, 0, 9, {{QStringLiteral("sku_id"), s1}, {QStringLiteral("production_inout_id"), qint64(-1)}});
        move(p, A, 9, 0, {{QStringLiteral("sku_id"), s1}, {QStringLiteral("remove"), qint64(1)}});
        move(p, A, 9, 0, {{QStringLiteral("sku_id"), s1}, {QStringLiteral("year"), qint64(4)}});
        move(p, A, 1, 4, of(s2));
        move(p, A, 5, 0, of(gone));
        if (strayRow)
            move(999, A, 7, 0, of(s1));
        // What the cache held before is overwritten or kept where it is right.
        put(QStringLiteral("inventory"), {{QStringLiteral("product_id"), p},
                                          {QStringLiteral("sku_id"), s1},
                                          {QStringLiteral("store_id"), A},
                                          {QStringLiteral("input"), 42.0}});
        Inventory::update(p);
        const Four a1 = cached(p, s1, A), b1 = cached(p, s1, B), a2 = cached(p, s2, A);
        QCOMPARE((QList<double>{a1.in, a1.out, b1.in, b1.out, a2.in, a2.out}), expected);
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("sku_id = 203")), 0);
        // Two live variants in two stores make four rows; the stray movement adds none of its own.
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 200")), 4);
    }

    // The one read through the product's rows gives each variant's cache rows exactly as the
    // read of that variant's own rows does, and the figures exactly as reading them apart does.
    // Rows are "variant|store|input|output|price|kind", quantities stored as these texts.
    void productReadEqualsVariantReads_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("first"); // the cache row of variant 201 in store A
        // The last field is the kind, empty for a plain movement; the number after from: is the
        // source store. The mix includes Persian digits, spaces, a NULL, fractions and a 15-digit
        // number, so that the two ways of reading are compared on unusual values as well.
        const QStringList common{
            "201|1|10|0|100|",   "201|1|0|3|150|",       "201|7|2.5|0|99.9|",          "201|7|4|0|1|from:1",
            "201|1|6|0|20|sub",  "201|1|0|9|1|produced", "201|1|100|0|1|removed",      "201|1|100|0|1|year",
            "202|1|۱۲|0|1,500|", "202|9|0| 4 |250|",     "202|1|123456789012345|0|2|", "202|1|0.5|0|3|",
            "202|7|null|1|5|",   "202|1|0|2|7|return",   "202|9|3|0|8|from:7",         "203|1|5|0|9|",
            "0|1|7|0|10|"};
        // Input is 10 + 6 − 4 = 12: the sub row counts as 6 in full although the product has 12
        // sub units, and 4 went to store B. Output is 3, as the produced line is skipped.
        QTest::newRow("rows of the product") << common << "201|1|12|3|NULL|NULL";
        // The movement is booked under product 999 but names variant 201, so its 8 lifts the input
        // from 12 to 20.
        QTest::newRow("a variant's row naming another product")
            << (QStringList(common) << "201|1|8|0|11|other") << "201|1|20|3|NULL|NULL";
        QTest::newRow("whole numbers only")
            << QStringList{"201|1|10|0|100|", "201|7|0|3|150|", "202|1|5|0|7|sub", "202|9|2|0|1|from:1", "0|1|1|0|1|"}
            << "201|1|10|0|NULL|NULL";
        // Without any movement the rows are still written, with totals of 0 and NULL in the
        // sub-unit columns.
        QTest::newRow("no rows") << QStringList{} << "201|1|0|0|NULL|NULL";
    }
    void productReadEqualsVariantReads()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, first);
        static int serial = 0;
        TestAccount acc(QStringLiteral("oneread%1").arg(++serial), TestAccount::Create::Schema, 3);
        store(B);
        store(C);
        const qint64 p = product(200, true, 12);
        const QList<qint64> live{sku(201, p), sku(202, p)};
        DB::softDelete(QStringLiteral("sku"), {{QStringLiteral("sku_id"), sku(203, p)}}, false);
        for (const QString &r : rows) {
            const QStringList f = r.split(QLatin1Char('|'));
            const QString kind = f[5];
            KeyValues extra{{QStringLiteral("sku_id"), f[0].toLongLong()}, {QStringLiteral("price"), f[4]}};
            if (kind == QLatin1String("sub"))
                extra.append({QStringLiteral("is_sub"), qint64(1)});
            if (kind.startsWith(QLatin1String("from:")))
                extra.append({QStringLiteral("from_store_id"), kind.mid(5).toLongLong()});
            if (kind == QLatin1String("produced"))
                extra.append({QStringLiteral("production_inout_id"), qint64(-1)});
            if (kind == QLatin1String("return"))
                extra.append({QStringLiteral("back_buy_sell_id"), qint64(7)});
            if (kind == QLatin1String("removed"))
                extra.append({QStringLiteral("remove"), qint64(1)});
            if (kind == QLatin1String("year"))
                extra.append({QStringLiteral("year"), qint64(2)});
            // Quantities start as zeros and are replaced below, because texts and NULL cannot pass
            // through move's numbers.
            const qint64 id = move(kind == QLatin1String("other") ? 999 : p, f[1].toLongLong(), 0, 0, extra);
            SqlStatement st =
                DB::db().prepare(QStringLiteral("UPDATE in_out SET input = ?, output = ? WHERE in_out_id = ?"));
            // Parameters 1 and 2 are input and output, taken from fields 2 and 3. The word null
            // has to be bound as a real NULL, or the row would hold a text instead.
            for (int i : {0, 1}) {
                if (f[2 + i] == QLatin1String("null"))
                    st.bindNull(1 + i);
                else
                    st.bind(1 + i, f[2 + i]);
            }
            st.bind(3, id);
            st.exec();
        }
        // Every cache row of the product with its values exactly as stored.
        const auto cache = [p] {
            // quote keeps NULL, numbers and texts apart, which reading the plain values would
            // blur. The fixed order makes two of these lists comparable and puts variant 201 in
            // store A first.
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT sku_id, store_id, quote(input), quote(output), quote(sub_input), quote(sub_output) "
                "FROM inventory WHERE product_id = ? ORDER BY sku_id, store_id"));
            st.bind(1, p);
            QStringList out;
            while (st.step()) {
                QStringList cells;
                for (int c = 0; c < 6; ++c)
                    cells << st.text(c);
                out << cells.join(QLatin1Char('|'));
            }
            return out;
        };
        // Writes the figures out with all their digits, so that equal texts mean equal figures and
        // a failure shows both sides in readable form.
        const auto text = [](const InOut::Figures &f) -> QString {
            const auto side = [](const InOut::Figures::Side &s) -> QString {
                return s.amount.toString() + QLatin1Char('/') + s.quantity.toString() + QLatin1Char('/')
                       + s.subQuantity.toString();
            };
            return QString::number(f.pay, 'g', 17) + QLatin1Char(' ') + QString::number(f.incomes, 'g', 17)
                   + QLatin1Char(' ') + side(f.buy) + QLatin1Char(' ') + side(f.sell);
        };
        // Sets the reference: each live variant is recomputed from a read of its own rows.
        for (const qint64 variant : live)
            Inventory::updateSKUInventory(p, variant);
        const QStringList expected = cache();
        QCOMPARE(expected.size(), 6); // two variants in three stores
        QCOMPARE(expected.first(), first);
        // Without emptying the table, rows left by the previous pass would match even if update
        // wrote nothing.
        DB::db().exec(QStringLiteral("DELETE FROM inventory"));
        Inventory::update(p);
        QCOMPARE(cache(), expected);
        DB::db().exec(QStringLiteral("DELETE FROM inventory"));
        const std::optional<InOut::Figures> figures = Inventory::updateWithFigures(p);
        QCOMPARE(cache(), expected);
        QVERIFY(figures);
        // The figures gathered during the cache update have to equal those of a separate reading
        // of the movements.
        QCOMPARE(text(*figures), text(InOut::getProductFigures(p, false)));
    }

    void changedOnlyWhenSomethingChanged()
    {
        TestAccount acc(QStringLiteral("changed"), TestAccount::Create::Schema, 3);
        const qint64 p = product(300);
        move(p, A, 1.1, 0);
        move(p, A, 2.2, 0);
        QVERIFY(Inventory::updateNormalProduct(p));
        QCOMPARE(cached(p, 0, A).in, 3.3); // exact sum
        // Nothing has moved since the call above, so the stored rows are already right and the
        // result is false.
        QVERIFY(!Inventory::updateNormalProduct(p));
        move(p, A, 0, 1);
        QVERIFY(Inventory::updateNormalProduct(p));
        store(B);
        QVERIFY(Inventory::updateNormalProduct(p)); // a new store has no row yet
        // An id of 0 stands for no product: the call reports no change and, as the next check
        // shows, leaves no row behind.
        QVERIFY(!Inventory::updateNormalProduct(0));
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 0")), 0);
    }

    // Only flagged products are recomputed, removed ones too; a flag raised while the worker
    // runs stays.
    void flaggedRecomputation()
    {
        TestAccount acc(QStringLiteral("flagged"), TestAccount::Create::Schema, 3);
        // Registers the stock step of the recomputation, which is cleared again at the end of the
        // test.
        Inventory::installRecompute();
        const qint64 p1 = product(401), p2 = product(402), p3 = product(403);
        move(p1, A, 1, 0);
        move(p2, A, 2, 0);
        move(p3, A, 3, 0);
        DB::softDelete(QStringLiteral("product"), {{QStringLiteral("product_id"), p3}}, false);
        Tables::mustUpdate(QStringLiteral("product"), p1);
        Tables::mustUpdate(QStringLiteral("product"), p3);
        // The persons' step runs after the stock step has selected its products.
        Recompute::setRoutine(Person::TABLE, [p2](const QList<qint64> &, const Recompute::Context &) {
            // Raises the flag of p2 in the middle of the run, as a change arriving at that moment
            // would.
            DB::db().exec(QStringLiteral("UPDATE product SET must_update = 1 WHERE product_id = %1").arg(p2));
        });
        // The work runs in the background, so the tables can be compared only after it has
        // finished.
        Tables::mustUpdateAll().waitForFinished();
        QCOMPARE(cached(p1, 0, A).in, 1.0);
        QCOMPARE(cached(p3, 0, A).in, 3.0);
        // p2 has a movement but had no flag when the products were chosen, so no row appears for
        // it. Its late flag must not be cleared along with the others: it is the only sign that p2
        // is still due.
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 402")), 0);
        QCOMPARE(count(QStringLiteral("product"), QStringLiteral("must_update = 1")), 1);
        QCOMPARE(count(QStringLiteral("product"), QStringLiteral("must_update = 1 AND product_id = 402")), 1);

        // The full rebuild: live products only, the cache emptied first.
        Tables::updateAll().waitForFinished();
        // p2 gets its rows now although it was passed over before, because the full rebuild does
        // not go by flags.
        QCOMPARE(cached(p2, 0, A).in, 2.0);
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 403")), 0);

        // The direct call clears the flags of what it recomputed.
        Tables::mustUpdate(QStringLiteral("product"), p1);
        Inventory::mustUpdate();
        QCOMPARE(count(QStringLiteral("product"), QStringLiteral("must_update = 1 AND product_id = 401")), 0);
        // Empty routines replace both steps, so that the tests after this one do not run with
        // them.
        Recompute::setRoutine(Person::TABLE, {});
        Recompute::setRoutine(Inventory::TABLE, {});
    }

    void uiThreadAndWorkerAtOnce()
    {
        TestAccount acc(QStringLiteral("race"), TestAccount::Create::Schema, 3);
        store(B);
        const qint64 p = product(500);
        move(p, A, 10, 0);
        move(p, B, 4, 1);
        // The worker and this thread recompute the same product at the same time. Most rounds find
        // the rows in place; after each DELETE, at rounds 0, 50, 100 and 150, the next round
        // starts from an empty cache, where both have rows to insert.
        for (int i = 0; i < 200; ++i) {
            QFuture<bool> worker = Inventory::updateNormalProduct_by_thread(p);
            Inventory::updateNormalProduct(p);
            // Keeps the rounds apart: both recomputations are done before the cache may be
            // emptied.
            worker.waitForFinished();
            if (i % 50 == 0)
                DB::db().exec(QStringLiteral("DELETE FROM inventory"));
        }
        // One row for each store. Two writers that both inserted would leave more.
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 500")), 2);
        QCOMPARE(cached(p, 0, A).in, 10.0);
        QCOMPARE(cached(p, 0, B).out, 1.0);
        // An id that names no product gives false through the future, as the direct call does for
        // 0.
        QVERIFY(!Inventory::updateNormalProduct_by_thread(-1).result());
    }

    // An older cache with doubled rows cannot take the unique index: it is emptied and rebuilt.
    void doubledRowsAreRebuilt()
    {
        TestAccount acc(QStringLiteral("doubled"), TestAccount::Create::Schema, 3);
        const qint64 p = product(600);
        move(p, A, 5, 0);
        // The index has to go first, or it would refuse the second of the two equal rows below.
        DB::db().exec(QStringLiteral("DROP INDEX ") + Inventory::UNIQUE_INDEX);
        for (int i = 0; i < 2; ++i)
            put(QStringLiteral("inventory"), {{QStringLiteral("product_id"), p},
                                              {QStringLiteral("sku_id"), qint64(0)},
                                              {QStringLiteral("store_id"), A},
                                              {QStringLiteral("input"), 5.0}});
        Inventory::ensureUniqueIndex();
        QCOMPARE(count(QStringLiteral("inventory"), QStringLiteral("product_id = 600")), 1);
        // The 5 comes from the movement again; the doubled rows were not added up to 10.
        QCOMPARE(cached(p, 0, A).in, 5.0);
        // SQLite lists its indexes in sqlite_master, so a count of 1 shows that the index exists
        // again.
        QCOMPARE(count(QStringLiteral("sqlite_master"), QStringLiteral("name = '%1'").arg(Inventory::UNIQUE_INDEX)), 1);
    }
};

QTEST_GUILESS_MAIN(TestStockCache)
#include "tst_stock_cache.moc"
