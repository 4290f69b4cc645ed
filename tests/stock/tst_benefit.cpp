/*
 * Checks how Benefit turns stock rows into profit and stock value, consuming purchases oldest
 * first. Small helpers write dated purchase, sale and return rows to the account database, and
 * each test then queries Benefit and compares the answer with hand-worked figures. The same data
 * is also read through several routes (one id, many rows, a whole product, a customer, an invoice,
 * stock keys), which have to agree wherever they cover the same lines. Rows must be written before
 * the Benefit instance that reads them is queried, since one instance may already hold layers from
 * an earlier call.
 */
#include "StockFixture.h"

#include "records/Benefit.h"

#include <QtTest>

#include <algorithm>

using namespace testdb;
using namespace stocktest;

namespace {

// Builds the date text of the rows, so day(2) gives "1404/01/02 - 08:00:00". The zero padding
// keeps text order equal to date order: unpadded, day 10 would sort before day 2. Rows of one day
// share the same time unless one is passed, which makes their dates equal.
QString day(int d, const QString &time = QStringLiteral("08:00:00"))
{
    return QStringLiteral("1404/01/%1 - %2").arg(d, 2, 10, QLatin1Char('0')).arg(time);
}

// Writes an input row and returns its in_out_id, which giveBack takes as the line to return
// against. extra is taken by value because price and date are appended to it here; callers add
// only the columns that make their row special.
qint64 buy(qint64 p, double qty, double price, const QString &when, KeyValues extra = {})
{
    extra.append({{QStringLiteral("price"), price}, {QStringLiteral("date_time"), when}});
    return move(p, 1, qty, 0, extra);
}

// Mirrors buy with the quantity on the output side. Passing 0 as the product makes a line without
// goods, as the service and invoice-cost cases do.
qint64 sell(qint64 p, double qty, double price, const QString &when, KeyValues extra = {})
{
    extra.append({{QStringLiteral("price"), price}, {QStringLiteral("date_time"), when}});
    return move(p, 1, 0, qty, extra);
}

// A return row against a line: a customer's (input) or to the supplier (output).
qint64 giveBack(qint64 p, qint64 against, double in, double out)
{
    // The row is dated day 20, later than the sales in these tests, yet the expected figures take
    // the quantity off the original line. Returns are therefore matched by back_attach_id and not
    // by their own date.
    return move(p, 1, in, out,
                {{QStringLiteral("back_buy_sell_id"), qint64(77)},
                 {QStringLiteral("back_attach_id"), against},
                 {QStringLiteral("date_time"), day(20)}});
}

// Each line's row as a report reads it (the first row of its id), for the form for many lines.
std::vector<BenefitLine> rowsOf(const QList<qint64> &ids, bool liveOnly = false)
{
    // An id without a matching row is skipped, so the result can be shorter than ids. Callers that
    // pair results with ids by index need a row for each id.
    std::vector<BenefitLine> rows;
    for (qint64 id : ids) {
        // in_out_id may occur on more than one row, so the lowest table id decides which one is
        // read. With liveOnly the removed rows drop out first, and a later live copy can be chosen
        // instead.
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT ") + Benefit::lineColumnList() + QStringLiteral(" FROM in_out WHERE in_out_id = ?")
            + (liveOnly ? QStringLiteral(" AND remove = 0") : QString()) + QStringLiteral(" ORDER BY id LIMIT 1"));
        st.bind(1, id);
        if (st.step())
            rows.push_back(Benefit::readLineAt(st, 0));
    }
    return rows;
}

// Comparing the decimal text makes any difference in a digit fail, where comparing converted
// doubles could hide it.
QStringList texts(const QList<Decimal> &values)
{
    QStringList t;
    for (const Decimal &v : values)
        t << v.toString();
    return t;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test opens a TestAccount under its own name, so product ids such as
// 10 can be used again.
class TestBenefit : public QObject
{
    Q_OBJECT

    TempEnv env;

private slots:
    // kind ties a row to its branch in lineProfit, where it is also compared directly for the unit
    // ratio and the extra checks, so renumbering has to touch all of these. expected holds one
    // profit per id in lines, in the order the branch adds them.
    void lineProfit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("expected"); // profits of the lines the case values
        QTest::newRow("return line") << 0 << QList<double>{0};
        QTest::newRow("no_benefit") << 1 << QList<double>{0};
        QTest::newRow("input row") << 2 << QList<double>{0};
        QTest::newRow("invoice-cost line") << 3 << QList<double>{0};
        QTest::newRow("transfer") << 4 << QList<double>{0};
        QTest::newRow("service line") << 5 << QList<double>{120};
        QTest::newRow("two layers, two sales") << 6 << QList<double>{400, 190};
        QTest::newRow("sale beyond the inputs") << 7 << QList<double>{700};
        QTest::newRow("zarib 12") << 8 << QList<double>{60};
        QTest::newRow("sale dated before every input") << 9 << QList<double>{250};
        QTest::newRow("customer brought 3 of 8 back") << 10 << QList<double>{250, 250};
        QTest::newRow("4 of 10 sent back to the supplier") << 11 << QList<double>{360};
        QTest::newRow("produced line and its materials") << 12 << QList<double>{780, 0, 0, 150};
        QTest::newRow("bare-date purchase at the start of its day") << 13 << QList<double>{500};
        QTest::newRow("equal keys in id order") << 14 << QList<double>{1000};
        QTest::newRow("all brought back") << 15 << QList<double>{0};
        QTest::newRow("zarib 12, main and sub units mixed") << 16 << QList<double>{35, 95};
    }
    void lineProfit()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, expected);
        TestAccount acc(QStringLiteral("line%1").arg(kind), TestAccount::Create::Schema, 3);
        // Only kinds 8 and 16 get 12 sub units to a main unit; the others pass 0 and trade in main
        // units.
        const qint64 p = product(10, false, kind == 8 || kind == 16 ? 12 : 0);
        QList<qint64> lines;
        buy(p, 10, 100, day(1)); // a layer for the cases that need none of their own
        // The first switch deals with the kinds that use the common layer and clears the table for
        // the rest. In kinds 0, 1 and 4 the sale of 2 at 150 against cost 100 would otherwise earn
        // 100, so an expected 0 shows that the line is really excluded.
        switch (kind) {
        case 0:
            lines << sell(p, 2, 150, day(2), {{QStringLiteral("back_buy_sell_id"), qint64(5)}});
            break;
        case 1:
            lines << sell(p, 2, 150, day(2), {{QStringLiteral("no_benefit"), qint64(1)}});
            break;
        case 2:
            lines << buy(p, 2, 150, day(2));
            break;
        case 3:
            lines << sell(0, 2, 150, day(2), {{QStringLiteral("invoice_cost_id"), qint64(9)}});
            break;
        case 4:
            lines << sell(p, 2, 150, day(2), {{QStringLiteral("from_store_id"), qint64(2)}});
            break;
        case 5:
            // A service has no layers: its cost is the fixed price, so 3 * (100 - 60) = 120. The
            // is_sub flag must not scale the quantity.
            lines << sell(0, 3, 100, day(2),
                          {{QStringLiteral("service_id"), qint64(4)},
                           {QStringLiteral("service_fix_price"), 60.0},
                           {QStringLiteral("is_sub"), qint64(1)}});
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            DB::db().exec(QStringLiteral("DELETE FROM in_out")); // these build their own layers
            break;
        }
        switch (kind) {
        case 6:
            buy(p, 10, 100, day(1));
            buy(p, 10, 120, day(2));
            // The first sale takes 8 from the layer at 100: 8 * 50 = 400. The second takes the 2
            // left there and 3 from the next layer: 2 * 50 + 3 * 30 = 190.
            lines << sell(p, 8, 150, day(3)) << sell(p, 5, 150, day(4));
            break;
        case 7:
            buy(p, 5, 100, day(1));
            // Only 5 units have a cost. The 3 beyond them count at their full price: 5 * 50 + 3 *
            // 150 = 700.
            lines << sell(p, 8, 150, day(2));
            break;
        case 8:
            buy(p, 24, 10, day(1), {{QStringLiteral("is_sub"), qint64(1)}});
            // Both rows are in sub units, so the cost is 10 a sub unit and the profit 6 * (20 -
            // 10) = 60.
            lines << sell(p, 6, 20, day(2), {{QStringLiteral("is_sub"), qint64(1)}});
            break;
        case 9:
            // The sale is older than the purchase but still takes its cost from it, 5 * (150 -
            // 100) = 250. Treated as a sale beyond the inputs it would give 750.
            lines << sell(p, 5, 150, day(1));
            buy(p, 10, 100, day(2));
            break;
        case 10: {
            buy(p, 10, 100, day(1));
            buy(p, 10, 130, day(1, QStringLiteral("09:00:00")));
            const qint64 first = sell(p, 8, 150, day(2));
            // The return leaves 5 of the 8 sold, so the first sale earns 5 * 50 = 250. The next
            // sale then finds 5 units still in the layer at 100 and earns 250 too; without the
            // return it would reach the layer at 130.
            giveBack(p, first, 3, 0);
            lines << first << sell(p, 5, 150, day(3));
            break;
        }
        case 11: {
            const qint64 purchase = buy(p, 10, 100, day(1));
            // Sending 4 back shrinks the first layer to 6, so the sale earns 6 * 50 + 2 * 30 =
            // 360.
            giveBack(p, purchase, 0, 4);
            buy(p, 10, 120, day(2));
            lines << sell(p, 8, 150, day(3));
            break;
        }
        case 12: {
            const qint64 m1 = product(11), m2 = product(12);
            buy(m1, 10, 50, day(1));
            buy(m2, 10, 30, day(1));
            buy(p, 10, 100, day(1));
            // The produced line costs what its materials cost, not the product's own layer: 2 *
            // 500 - (2 * 50 + 4 * 30) = 780. The material rows name this line in
            // production_inout_id and earn 0 themselves, so their cost is not counted twice.
            const qint64 line = sell(p, 2, 500, day(2), {{QStringLiteral("production_inout_id"), qint64(-1)}});
            lines << line << sell(m1, 2, 0, day(2), {{QStringLiteral("production_inout_id"), line}})
                  << sell(m2, 4, 0, day(2), {{QStringLiteral("production_inout_id"), line}}) << sell(p, 3, 150, day(3));
            break;
        }
        case 13:
            buy(p, 5, 200, day(1, QStringLiteral("12:00:00")));
            // The date has no time part, yet it must still sort after noon of the day before. The
            // layer at 200 goes first, 5 * (300 - 200) = 500; the other order would give 1000.
            buy(p, 5, 100, QStringLiteral("1404/01/02"));
            lines << sell(p, 5, 300, day(3));
            break;
        case 14:
            buy(p, 5, 200, day(1));
            // Both purchases have the same date, so the row written first is used first: 5 * (400
            // - 200) = 1000 instead of 1500.
            buy(p, 5, 100, day(1));
            lines << sell(p, 5, 400, day(2));
            break;
        case 15: {
            buy(p, 10, 100, day(1));
            const qint64 s = sell(p, 8, 150, day(2));
            giveBack(p, s, 8, 0);
            lines << s;
            break;
        }
        case 16:
            // 1 main at 120, then 5 sub units at 11 (132 a main unit); 7 sub units sold at 15, then
            // 1 main unit at 200, 2/12 of it beyond every input.
            buy(p, 1, 120, day(1));
            buy(p, 5, 11, day(2), {{QStringLiteral("is_sub"), qint64(1)}});
            // One main unit at 120 costs 10 a sub unit, so the first sale earns 7 * (15 - 10) =
            // 35. The second needs 12 sub units: 5 at 10, 5 at 11 and 2 without cost, which leaves
            // 200 - 105 = 95.
            lines << sell(p, 7, 15, day(3), {{QStringLiteral("is_sub"), qint64(1)}}) << sell(p, 1, 200, day(4));
            break;
        default:
            break;
        }
        QList<double> got;
        // One instance values all the lines, while the exact figures below use a new one for each,
        // so layers kept between calls are tested as well.
        Benefit b;
        for (qint64 id : lines)
            got << b.getOutputBenefit(id);
        QCOMPARE(got, expected);
        // The form for many lines, from their rows as read: the same exact figures.
        QList<Decimal> exact;
        for (qint64 id : lines)
            exact << Benefit().getOutputBenefitExact(id);
        QCOMPARE(texts(Benefit().getOutputBenefitExact(rowsOf(lines))), texts(exact));
        // The product's sum values its lines in one pass with its layers: the same as each of its
        // rows valued on its own.
        double oneByOne = 0;
        // Purchases and returns are read too, not just sales. Lines of other products stay
        // outside: in kind 12 the sum is 780 + 150, without the two material rows.
        SqlStatement rows =
            DB::db().prepare(QStringLiteral("SELECT in_out_id FROM in_out WHERE product_id = ? AND remove = 0"));
        rows.bind(1, p);
        while (rows.step())
            oneByOne += b.getOutputBenefit(rows.int64(0));
        QCOMPARE(Benefit::getProductBenefit(p, QStringLiteral("product")), oneByOne);
        if (kind == 10) {
            // Output consumed before the second sale begins: 8 sold less 3 brought back.
            QCOMPARE(b.getUntilOutputStart(lines.at(1)), 5.0);
            // No layer at the sale price: the customer's goods are not an input.
            const QList<BenefitStruct> layers = b.layersOf(lines.at(1));
            QVERIFY(std::none_of(layers.cbegin(), layers.cend(),
                                 [](const BenefitStruct &l) { return l.input > 0 && l.price == 150; }));
        }
        if (kind == 16) {
            // Twelfths stay exact and come out in main units.
            QCOMPARE(b.getUntilOutputStart(lines.at(1)), 7.0 / 12.0);
            QList<double> inputs;
            for (const BenefitStruct &l : b.layersOf(lines.at(1)))
                inputs << l.input;
            // The list has an entry for each of the four rows. The two sales show an input of 0,
            // and the 5 sub units appear as 5/12 of a main unit.
            QCOMPARE(inputs, (QList<double>{1.0, 5.0 / 12.0, 0.0, 0.0}));
            QCOMPARE(Benefit::getProductBenefit(p, QStringLiteral("product")), 130.0);
        }
        // An id that no row carries is worth 0 and raises no error.
        QCOMPARE(b.getOutputBenefit(987654), 0.0);
    }

    // Profits depend on the data alone: any order, fresh or reused instances.
    void sameProfitsInAnyOrder()
    {
        TestAccount acc(QStringLiteral("order"), TestAccount::Create::Schema, 3);
        const qint64 a = product(10), c = product(20);
        buy(a, 10, 100, day(1));
        buy(c, 10, 70, day(1));
        const qint64 purchase = buy(a, 10, 120, day(2));
        giveBack(a, purchase, 0, 2);
        QList<qint64> lines{sell(a, 4, 150, day(3)), sell(c, 3, 90, day(3)), sell(a, 9, 160, day(4)),
                            sell(c, 2, 95, day(5))};
        giveBack(a, lines.at(0), 1, 0);
        // Values the lines in the given order, with either a new instance per line or one shared
        // by them all. The hash is keyed by id, so results from different orders can be compared
        // directly.
        const auto value = [&](const QList<qint64> &order, bool fresh) {
            QHash<qint64, double> r;
            Benefit shared;
            for (qint64 id : order)
                r[id] = fresh ? Benefit().getOutputBenefit(id) : shared.getOutputBenefit(id);
            return r;
        };
        const QHash<qint64, double> ref = value(lines, true);
        // 4 were sold and 1 came back, so 3 units earn 150 - 100 each.
        QCOMPARE(ref.value(lines.at(0)), 3 * 50.0);
        QList<qint64> reversed(lines.crbegin(), lines.crend());
        // Alternates between the two products, so a shared instance has to switch layers at each
        // line.
        QList<qint64> mixed{lines.at(2), lines.at(1), lines.at(0), lines.at(3)};
        for (const QList<qint64> &order : {lines, reversed, mixed})
            for (bool fresh : {true, false})
                QCOMPARE(value(order, fresh), ref);

        // The form for many lines builds both products' layers at once, in any order and over
        // an instance that holds one of them already.
        const auto many = [&](const QList<qint64> &order, Benefit &&b) {
            QHash<qint64, double> r;
            const QList<Decimal> profits = b.getOutputBenefitExact(rowsOf(order));
            // Results are paired by position, so the form for many lines must answer in the order
            // of its input rows.
            for (qsizetype i = 0; i < order.size(); ++i)
                r[order.at(i)] = profits.at(i).toDouble();
            return r;
        };
        Benefit holding;
        // Loads the layers of the second product beforehand, so the call for many lines starts
        // with one product held and the other not.
        holding.getOutputBenefit(lines.at(1));
        QCOMPARE(many(lines, Benefit()), ref);
        QCOMPARE(many(mixed, std::move(holding)), ref);
        int calls = 0;
        QVERIFY(Benefit().getOutputBenefitExact({}, [&] { ++calls; }).isEmpty());
        QCOMPARE(calls, 0);

        // A line whose id an earlier, removed row carries too is valued as the one-line form
        // values it (by the first row of the id), not by the live row a report read.
        const qint64 copied = lines.at(3);
        DB::db().exec(QStringLiteral("UPDATE in_out SET remove = 1 WHERE in_out_id = %1").arg(copied));
        // Reuses the in_out_id with another quantity and price (1 at 120 instead of 2 at 95), so
        // reading the wrong row would change the profit.
        sell(c, 1, 120, day(5), {{QStringLiteral("in_out_id"), copied}});
        QList<Decimal> exact;
        for (qint64 id : lines)
            exact << Benefit().getOutputBenefitExact(id);
        QCOMPARE(texts(Benefit().getOutputBenefitExact(rowsOf(lines, true))), texts(exact));
    }

    void sums()
    {
        TestAccount acc(QStringLiteral("sums"), TestAccount::Create::Schema, 3);
        const qint64 x = product(10), y = product(20), z = product(30), gone = product(40);
        const qint64 customer = 500;
        buy(x, 10, 100, day(1));
        buy(y, 10, 50, day(1));
        buy(z, 20, 50, day(1));
        buy(gone, 10, 10, day(1));
        const auto invoice = [&](qint64 id, double off, double percent, double amount) {
            put(QStringLiteral("buy_sell"), {{QStringLiteral("buy_sell_id"), id},
                                             {QStringLiteral("buyer_id"), customer},
                                             {QStringLiteral("seller_id"), qint64(-1)},
                                             {QStringLiteral("off"), off},
                                             {QStringLiteral("off_percent"), percent},
                                             {QStringLiteral("amount"), amount}});
        };
        const auto line = [&](qint64 inv, qint64 p, double qty, double price, KeyValues extra = {}) {
            extra.append({{QStringLiteral("buy_sell_id"), inv}, {QStringLiteral("person_id"), customer}});
            return sell(p, qty, price, day(2), extra);
        };
        invoice(1, 50, 0, 0);
        line(1, x, 2, 200); // 200
        line(1, y, 3, 100); // 150
        line(1, 0, 1, 100,
             {{QStringLiteral("service_id"), qint64(3)}, {QStringLiteral("service_fix_price"), 70.0}}); // 30
        // The lines earn 200 + 150 + 30 = 380, and the fixed discount of 50 comes off once for the
        // invoice, not once per line.
        QCOMPARE(Benefit().getPersonBenefit(customer), 330.0);
        QCOMPARE(Benefit::getPersonBuyBenefit(1), 330.0);

        invoice(2, 0, 10, 900);
        line(2, z, 10, 100); // 500, discount 100 both ways
        QCOMPARE(Benefit::getPersonBuyBenefit(2), 400.0);
        QCOMPARE(Benefit().getPersonBenefit(customer), 730.0);

        // The invoice amount is 0 here, so the discount of 1000 can only come from the line's 10 *
        // 100. Profit may go negative: 500 - 1000 = -500.
        invoice(3, 0, 100, 0);
        line(3, z, 10, 100); // 500, the whole 1000 given away
        QCOMPARE(Benefit::getPersonBuyBenefit(3), -500.0);
        QCOMPARE(Benefit().getPersonBenefit(customer), 230.0);

        invoice(4, 0, 0, 0);
        line(4, gone, 1, 30); // 20
        // Deleting the product splits the two sums: the invoice still counts its line for 20,
        // while the customer's total leaves it out and stays at 230 instead of 250.
        DB::softDelete(QStringLiteral("product"), {{QStringLiteral("product_id"), gone}}, false);
        QCOMPARE(Benefit::getPersonBuyBenefit(4), 20.0);
        QCOMPARE(Benefit().getPersonBenefit(customer), 230.0);

        QCOMPARE(Benefit().getPersonBenefitByThread(customer).result(), 230.0);
        QCOMPARE(Benefit::getPersonBuyBenefitByThread({1, 2}).result(), 730.0);
        QCOMPARE(Benefit::getPersonBuyBenefitByThread({}).result(), 0.0);
        // Invoice discounts do not reach the product's sum: both sales of 10 count in full, 500 +
        // 500.
        QCOMPARE(Benefit::getProductBenefit(z, QStringLiteral("product")), 1000.0);
        QCOMPARE(Benefit::getProductBenefitByThread(z, QStringLiteral("product")).result(), 1000.0);
        QCOMPARE(Benefit::getProductBenefit(987, QStringLiteral("product")), 0.0);
    }

    void variantsSumWithTheirProduct()
    {
        TestAccount acc(QStringLiteral("variants"), TestAccount::Create::Schema, 3);
        const qint64 p = product(10, true);
        sku(11, p);
        sku(12, p);
        buy(p, 10, 100, day(1), {{QStringLiteral("sku_id"), qint64(11)}});
        buy(p, 10, 200, day(1), {{QStringLiteral("sku_id"), qint64(12)}});
        sell(p, 2, 150, day(2), {{QStringLiteral("sku_id"), qint64(11)}}); // 100
        // Each variant is costed from its own purchases, so this sale earns 260 - 200 = 60. With
        // shared layers it would take a unit at 100 and earn 160.
        sell(p, 1, 260, day(2), {{QStringLiteral("sku_id"), qint64(12)}}); // 60
        QCOMPARE(Benefit::getProductBenefit(11, QStringLiteral("sku")), 100.0);
        QCOMPARE(Benefit::getProductBenefit(p, QStringLiteral("product")), 160.0);
        // 9 units of this variant remain at 200.
        QCOMPARE(Benefit().getProductFundInventory(QStringLiteral("sku12")), 1800.0);
    }

    void stockValue_data()
    {
        QTest::addColumn<double>("out");
        QTest::addColumn<double>("value");
        // Sales use up the oldest layer first, so what remains is valued at the later prices: 15
        // out leaves 5 * 120 = 600, and 5 out leaves 5 * 100 + 10 * 120 = 1700. Selling more than
        // came in gives 0, not a negative value.
        QTest::newRow("15 out") << 15.0 << 600.0;
        QTest::newRow("5 out") << 5.0 << 1700.0;
        QTest::newRow("25 out") << 25.0 << 0.0;
    }
    void stockValue()
    {
        QFETCH(double, out);
        QFETCH(double, value);
        TestAccount acc(QStringLiteral("value%1").arg(int(out)), TestAccount::Create::Schema, 3);
        const qint64 p = product(10);
        buy(p, 10, 100, day(1));
        buy(p, 10, 120, day(2));
        sell(p, out, 150, day(3));
        move(p, 2, 7, 0, {{QStringLiteral("from_store_id"), qint64(1)}}); // a transfer changes nothing
        Benefit b;
        QCOMPARE(b.getProductFundInventory(QStringLiteral("product10")), value);
        // A key without an id, or an empty one, is worth 0.
        QCOMPARE(b.getProductFundInventory(QStringLiteral("product")), 0.0);
        QCOMPARE(b.getProductFundInventory(QString()), 0.0);
    }

    void stockValueInSubUnits()
    {
        TestAccount acc(QStringLiteral("valuesub"), TestAccount::Create::Schema, 3);
        const qint64 p = product(10, false, 12);
        buy(p, 24, 10, day(1), {{QStringLiteral("is_sub"), qint64(1)}});
        // The price belongs to the sub unit, so 24 * 10 = 240; multiplying it by the 2 main units
        // would give 20.
        QCOMPARE(Benefit().getProductFundInventory(QStringLiteral("product10")), 240.0);
    }

    // The form for many keys reads all their rows in one pass: the same values as key by key,
    // whatever the instance already holds.
    void stockValueOfManyKeys()
    {
        TestAccount acc(QStringLiteral("valuemany"), TestAccount::Create::Schema, 3);
        const qint64 a = product(10, false, 12), b = product(20), c = product(30, true), d = product(40),
                     e = product(50);
        sku(31, c);
        sku(32, c);
        buy(a, 24, 10, day(1), {{QStringLiteral("is_sub"), qint64(1)}});
        sell(a, 1, 200, day(2));
        buy(b, 10, 100, day(1));
        giveBack(b, buy(b, 10, 120, day(2)), 0, 4);
        // Product 20 keeps 5 at 100, as 3 of the 8 sold came back, and 6 at 120 after 4 went to
        // the supplier: 500 + 720 = 1220.
        giveBack(b, sell(b, 8, 150, day(3)), 3, 0);
        buy(c, 10, 100, day(1), {{QStringLiteral("sku_id"), qint64(31)}});
        buy(c, 10, 200, day(1), {{QStringLiteral("sku_id"), qint64(32)}});
        // The variant's own key gives 9 * 200 = 1800. The product's key pools both variants and
        // takes the sold unit from the oldest layer: 9 * 100 + 10 * 200 = 2900, which is not the
        // sum of its variants.
        sell(c, 1, 250, day(2), {{QStringLiteral("sku_id"), qint64(32)}});
        move(c, 2, 4, 0, {{QStringLiteral("sku_id"), qint64(31)}, {QStringLiteral("from_store_id"), qint64(1)}});
        buy(d, 2, 40, day(1));
        // Input at price 0 adds quantity but no value, so product 40 stays at 2 * 40 = 80.
        buy(d, 5, 0, day(2), {{QStringLiteral("production_inout_id"), qint64(-1)}});
        buy(e, 5, 50, day(1));
        // Neither this row of another year nor the removed one below counts, which leaves 5 * 50 =
        // 250.
        buy(e, 5, 60, day(1), {{QStringLiteral("year"), qint64(2)}});
        buy(e, 3, 70, day(1), {{QStringLiteral("remove"), qint64(1)}});
        // The list mixes in keys without an id, an unknown product and a repeated key. Each still
        // needs its own entry in the result, at the same position.
        const QStringList keys{QStringLiteral("product10"),  QStringLiteral("product20"), QStringLiteral("product30"),
                               QStringLiteral("sku31"),      QStringLiteral("sku32"),     QStringLiteral("product40"),
                               QStringLiteral("product50"),  QStringLiteral("product"),   QString(),
                               QStringLiteral("product999"), QStringLiteral("product20")};
        QList<double> oneByOne;
        for (const QString &k : keys)
            oneByOne.append(Benefit().getProductFundInventory(k));
        QCOMPARE(oneByOne, (QList<double>{120, 1220, 2900, 1000, 1800, 80, 250, 0, 0, 0, 1220}));
        QCOMPARE(Benefit().getProductFundInventory(keys), oneByOne);
        // Holds one product and one variant before the call, so kept and newly read layers must
        // combine without counting rows twice.
        Benefit partly;
        partly.getProductFundInventory(QStringLiteral("product20"));
        partly.getProductFundInventory(QStringLiteral("sku32"));
        QCOMPARE(partly.getProductFundInventory(keys), oneByOne);
        QCOMPARE(Benefit().getProductFundInventory(QStringList{}), QList<double>{});
    }
};

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBenefit)
#include "tst_benefit.moc"
