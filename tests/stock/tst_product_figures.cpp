/*
 * Checks the figures derived from a product's stock movements and variants: average prices, totals
 * paid and earned, price ranges, expiry dates, quantities between dates and the keys of what can
 * be sold. Movements are written with known quantities and prices. The expected values are small
 * sums done by hand or, where rounding matters, quotients worked out in Decimal and turned into a
 * double once at the end. Rows that must not count are given numbers that would visibly shift the
 * result if they did.
 */
#include "StockFixture.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "product/Product.h"
#include "records/InOut.h"
#include "records/Inventory.h"

#include <QtTest>

using namespace testdb;
using namespace stocktest;

class TestProductFigures : public QObject
{
    Q_OBJECT

    TempEnv env;

private slots:
    // An average here is weighted by quantity: the amounts of the rows that count, divided by
    // their quantities. Purchases take the input of a row, sales its output.
    void averages()
    {
        TestAccount acc(QStringLiteral("avg"), TestAccount::Create::Schema, 3);
        const qint64 p = product(10);
        move(p, 1, 10, 0, {{QStringLiteral("price"), 1000.0}});
        move(p, 1, 0, 4, {{QStringLiteral("price"), 1500.0}});
        // Counted as a purchase, this would pull the average down to (10000 + 3) / 13 instead of
        // 1000.
        move(p, 2, 3, 0, {{QStringLiteral("from_store_id"), qint64(1)}, {QStringLiteral("price"), 1.0}}); // transfer
        move(p, 1, 0, 9,
             {{QStringLiteral("price"), 1.0}, {QStringLiteral("back_buy_sell_id"), qint64(5)}}); // return out
        // Were this removed row counted as a sale, the average would be (6000 + 9) / 13 rather
        // than 1500. The row of another year below it guards the same sum.
        move(p, 1, 0, 9, {{QStringLiteral("price"), 1.0}, {QStringLiteral("remove"), qint64(1)}});
        move(p, 1, 0, 9, {{QStringLiteral("price"), 1.0}, {QStringLiteral("year"), qint64(4)}});
        QCOMPARE(Product::getProductAvarageBuyPrice(p, QStringLiteral("product")), 1000.0);
        QCOMPARE(Product::getProductAvarageSellPrice(p, QStringLiteral("product")), 1500.0);
        // A return line's input does count on the purchase side.
        move(p, 1, 10, 0, {{QStringLiteral("price"), 2000.0}, {QStringLiteral("back_buy_sell_id"), qint64(5)}});
        // (10 × 1000 + 10 × 2000) / 20 = 1500.
        QCOMPARE(Product::getProductAvarageBuyPrice(p, QStringLiteral("product")), 1500.0);

        const qint64 q = product(20);
        move(q, 1, 0, 2, {{QStringLiteral("price"), 100.0}, {QStringLiteral("sku_id"), qint64(21)}});
        move(q, 1, 0, 3, {{QStringLiteral("price"), 200.0}});
        // (2 × 100 + 3 × 200) / 5 = 160. The kind "x" is handled like "product" here, and the row
        // that names a variant counts for its product too.
        QCOMPARE(Product::getProductAvarageSellPrice(q, QStringLiteral("x")), 160.0);
        // Asked by variant, just the row with sku_id 21 counts; the 3 pieces at 200 name no
        // variant.
        QCOMPARE(Product::getProductAvarageSellPrice(21, QStringLiteral("sku")), 100.0);
        // With no rows the quantity is 0, and the answer is 0 rather than the result of a
        // division.
        QCOMPARE(Product::getProductAvarageSellPrice(99, QStringLiteral("product")), 0.0);

        // Main and sub-unit rows in one average: 12 sub units at 100 are one carton at 1200.
        const qint64 r = product(30, false, 12);
        move(r, 1, 1, 0, {{QStringLiteral("price"), 1200.0}});
        move(r, 1, 12, 0, {{QStringLiteral("price"), 100.0}, {QStringLiteral("is_sub"), qint64(1)}});
        move(r, 1, 0, 6, {{QStringLiteral("price"), 150.0}, {QStringLiteral("is_sub"), qint64(1)}});
        move(r, 1, 0, 1, {{QStringLiteral("price"), 2400.0}});
        // (1 × 1200 + 12 × 100) / (1 + 12 / 12) = 2400 / 2 = 1200.
        QCOMPARE(Product::getProductAvarageBuyPrice(r, QStringLiteral("product")), 1200.0);
        // (6 × 150 + 1 × 2400) / (6 / 12 + 1) = 3300 / 1.5 = 2200.
        QCOMPARE(Product::getProductAvarageSellPrice(r, QStringLiteral("product")), 2200.0);
    }

    // The four statistics come from one reading of the rows: the averages are exact decimal
    // quotients (a sub-unit quantity in main units, ÷ zarib), pay and incomes the exact sums of
    // each row's two doubles multiplied. Rows are "input|output|price|is_sub|kind" as stored.
    void figuresInOneReading_data()
    {
        QTest::addColumn<double>("zarib");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("buy");
        QTest::addColumn<double>("sell");
        QTest::addColumn<double>("pay");
        QTest::addColumn<double>("incomes");
        const auto d = [](const char *text) { return *Decimal::fromText(std::string_view(text)); };
        // Purchases amount to 0.1 × 0.2 + 5 × 100.5 = 502.52 and sales to 0.3 × 0.7 + 7 × 13.1 =
        // 91.91. The 5 and the 7 are sub units, twelfths of a main unit, and are divided by 12 in
        // the quantity.
        QTest::newRow("tenths and sub units")
            << 12.0 << QStringList{"0.1|0|0.2|0|", "5|0|100.5|1|", "0|0.3|0.7|0|", "0|7|13.1|1|"}
            << (d("502.52") / (d("0.1") + d("5") / d("12"))).toDouble()
            << (d("91.91") / (d("0.3") + d("7") / d("12"))).toDouble() << Common::sum({0.2 * 0.1, 100.5 * 5})
            << Common::sum({0.3 * 0.7, 7 * 13.1});
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. The average
        // has to use its exact digits, while the pay is expected from the value already rounded to
        // a double.
        QTest::newRow("beyond a double's integers")
            << 0.0 << QStringList{"9007199254740993|0|3|0|", "1|0|0.1|0|", "0|2|123456789.123456789|0|"}
            << (d("27021597764222979.1") / d("9007199254740994")).toDouble() << d("123456789.123456789").toDouble()
            << Common::sum({3 * 9007199254740993.0, 0.1}) << 2 * 123456789.123456789;
        // 123456789012345 × 100 − 2 × 7 = 12345678901234486, which is above 2^53 although both
        // factors fit in a double. The negative input counts as well, lowering the amount by 14
        // and the quantity by 2.
        QTest::newRow("whole numbers with products beyond a double's integers")
            << 0.0 << QStringList{"123456789012345|0|100|0|", "0|3|999999999999999|0|", "-2|0|7|0|"}
            << (d("12345678901234486") / d("123456789012343")).toDouble() << 999999999999999.0
            << Common::sum({100 * 123456789012345.0, -14}) << 3 * 999999999999999.0;
        // Persian digits, thousands separators and surrounding spaces are understood: 12 × 1500 +
        // 4 × 250 = 19000 over 16 pieces gives 1187.5. The empty quantity and the x count as 0, so
        // their prices have no effect.
        QTest::newRow("tolerant texts") << 0.0
                                        << QStringList{"۱۲|0|1,500|0|", " 4 |0|250|0|", "|0|2000|0|", "0|x|10|0|",
                                                       "0|2|35.00|0|"}
                                        << 1187.5 << 35.0 << 19000.0 << 70.0;
        // Averages and totals leave out different rows. The purchase average skips the transfer,
        // (1000 + 180 + 1) / 13, but the pay includes its 4 and comes to 1185. The sales average
        // skips the 3 returned at 999, but the incomes include them: 2997 + 750 = 3747. With a
        // zarib of 0 the sub unit counts as one whole main unit.
        QTest::newRow("transfers, returns, removed and other years")
            << 0.0 << QStringList{"10|0|100|0|",     "4|0|1|0|transfer",  "0|3|999|0|return",   "0|5|150|0|",
                                  "2|0|90|0|return", "100|0|1|0|removed", "0|100|1|0|lastYear", "1|0|1|1|"}
            << (d("1181") / d("13")).toDouble() << 150.0 << 1185.0 << 3747.0;
        QTest::newRow("nothing") << 12.0 << QStringList{} << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void figuresInOneReading()
    {
        QFETCH(double, zarib);
        QFETCH(QStringList, rows);
        // Survives from one data row to the next, so each row gets an account name of its own.
        static int serial = 0;
        TestAccount acc(QStringLiteral("figures%1").arg(++serial), TestAccount::Create::Schema, 3);
        const qint64 p = product(40, false, zarib);
        for (const QString &r : rows) {
            const QStringList f = r.split(QLatin1Char('|'));
            KeyValues extra{{QStringLiteral("price"), f[2]}, {QStringLiteral("is_sub"), f[3].toLongLong()}};
            if (f[4] == QLatin1String("transfer"))
                extra.append({QStringLiteral("from_store_id"), qint64(2)});
            if (f[4] == QLatin1String("return"))
                extra.append({QStringLiteral("back_buy_sell_id"), qint64(7)});
            if (f[4] == QLatin1String("removed"))
                extra.append({QStringLiteral("remove"), qint64(1)});
            if (f[4] == QLatin1String("lastYear"))
                extra.append({QStringLiteral("year"), qint64(2)});
            // move takes its quantities as numbers, so the row starts with zeros and the texts are
            // put in by the UPDATE below.
            const qint64 id = move(p, 1, 0, 0, extra);
            // The quantities exactly as written, not as doubles.
            SqlStatement st =
                DB::db().prepare(QStringLiteral("UPDATE in_out SET input = ?, output = ? WHERE in_out_id = ?"));
            st.bind(1, f[0]);
            st.bind(2, f[1]);
            st.bind(3, id);
            st.exec();
        }
        QFETCH(double, buy);
        QFETCH(double, sell);
        QFETCH(double, pay);
        QFETCH(double, incomes);
        // Compared as exact doubles (QCOMPARE would allow a last-digit difference).
        const auto exact = [](double v) { return QString::number(v, 'g', 17); };
        const ProductFigures got = Product::getProductFigures(p, QStringLiteral("product"));
        QCOMPARE(exact(got.averageBuyPrice), exact(buy));
        QCOMPARE(exact(got.averageSellPrice), exact(sell));
        QCOMPARE(exact(got.allPay), exact(pay));
        QCOMPARE(exact(got.allIncomes), exact(incomes));

        // The same figures summed while the stock cache of a product with variants is rebuilt.
        SqlStatement st =
            DB::db().prepare(QStringLiteral("UPDATE product SET is_advanced_product = 1 WHERE product_id = ?"));
        st.bind(1, p);
        st.exec();
        // No variant was created, so the movements without a variant have to reach the figures by
        // this route too. The result is optional and must be checked before it is dereferenced.
        const std::optional<InOut::Figures> read = Inventory::updateWithFigures(p);
        QVERIFY(read);
        // Forms the averages from sums that were already read; they must match the separate
        // reading above to the last digit.
        const ProductFigures withStock = Product::getProductFigures(p, *read);
        QCOMPARE(exact(withStock.averageBuyPrice), exact(buy));
        QCOMPARE(exact(withStock.averageSellPrice), exact(sell));
        QCOMPARE(exact(withStock.allPay), exact(pay));
        QCOMPARE(exact(withStock.allIncomes), exact(incomes));
    }

    void variantPrices()
    {
        TestAccount acc(QStringLiteral("prices"), TestAccount::Create::Schema, 3);
        const qint64 p = product(10, true);
        for (double buyPrice : {0.0, 500.0, 300.0})
            put(QStringLiteral("sku"), {{QStringLiteral("product_id"), p},
                                        {QStringLiteral("buy_price"), buyPrice},
                                        {QStringLiteral("sell_price"), buyPrice * 2}});
        // A price of 0 is taken as not set: the lowest purchase price is 300, not 0. Sell prices
        // are twice the purchase prices, hence 600 to 1000, and the second sell price, given to no
        // variant, stays 0.
        const Prices x = Product::getMinMaxBuyPrice(p);
        QCOMPARE((QList<double>{x.minBuy, x.maxBuy, x.minSell, x.maxSell, x.minSell2, x.maxSell2}),
                 (QList<double>{300, 500, 600, 1000, 0, 0}));
        const Prices none = Product::getMinMaxBuyPrice(99);
        QCOMPARE(none.minBuy + none.maxBuy + none.minSell, 0.0);
    }

    void expiryList()
    {
        TestAccount acc(QStringLiteral("expiry"), TestAccount::Create::Schema, 3);
        const auto batch = [](const QString &date, qint64 type, qint64 finished) {
            move(10, 1, 1, 0,
                 {{QStringLiteral("expiry_date"), date},
                  {QStringLiteral("expiry_date_type"), type},
                  {QStringLiteral("is_finish"), finished}});
        };
        // Type 1 dates are Gregorian and are listed in the Persian calendar, so 2025/03/21 becomes
        // 1404/01/01 while INFO keeps the stored text. Type 0 dates pass through unchanged.
        batch(QStringLiteral("2025/03/21"), 1, 0);
        batch(QStringLiteral("1405/02/03"), 0, 0);
        batch(QStringLiteral("1405/02/04"), 0, 1);
        batch(QString(), 0, 0);
        batch(QStringLiteral("not a date"), 1, 0);
        const QList<InOut_i> list = Product::getProductExpierArray();
        // Of the five batches, the finished one and the one with an empty date are left out.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).EXPIRY_DATE, QStringLiteral("1404/01/01"));
        QCOMPARE(list.at(0).INFO, QStringLiteral("2025/03/21"));
        QCOMPARE(list.at(0).PRODUCT_ID, 10);
        QCOMPARE(list.at(1).EXPIRY_DATE, QStringLiteral("1405/02/03"));
        QCOMPARE(list.at(2).EXPIRY_DATE, QStringLiteral("0/01/01"));
    }

    void inputOutputBetweenDates()
    {
        TestAccount acc(QStringLiteral("dates"), TestAccount::Create::Schema, 3);
        const auto at = [](const QString &when, double in, double out, KeyValues extra = {}) {
            extra.append({QStringLiteral("date_time"), when});
            move(10, 1, in, out, extra);
        };
        // The quantities are powers of two, so a sum tells which rows went into it: 67 can only be
        // 1 + 2 + 64.
        at(QStringLiteral("1404/01/31 - 23:00:00"), 1, 0);
        at(QStringLiteral("1404/02/01 - 00:00:00"), 2, 0);
        // The last second of the closing day still counts, as does midnight of the first day
        // above.
        at(QStringLiteral("1404/02/31 - 23:59:59"), 0, 4);
        at(QStringLiteral("1404/02/15"), 8, 0, {{QStringLiteral("is_sub"), qint64(1)}});
        at(QStringLiteral("1404/02/16"), 16, 0, {{QStringLiteral("from_store_id"), qint64(2)}});
        // Neither this 32 nor the 16 of the transfer shows up in the sums below: a transfer and a
        // produced line itself are not counted.
        at(QStringLiteral("1404/02/16"), 0, 32, {{QStringLiteral("production_inout_id"), qint64(-1)}});
        at(QStringLiteral("1404/03/01 - 00:00:00"), 64, 0);
        inventory_i r = Product::getProductInputOutputByLongDate(10, 14040201, 14040231, {});
        QCOMPARE((QList<double>{r.INPUT, r.OUTPUT, r.SUB_INPUT, r.SUB_OUTPUT}), (QList<double>{2, 4, 8, 0}));
        // Zero for both dates lifts the limits, which brings in the rows just before and just
        // after the month.
        r = Product::getProductInputOutputByLongDate(10, 0, 0, {});
        QCOMPARE(r.INPUT, 67.0);
        // The last argument limits the stores. All movements are in store 1, so stores 2 and 3
        // give nothing, while the empty list above sets no limit.
        QCOMPARE(Product::getProductInputOutputByLongDate(10, 0, 0, {2, 3}).INPUT, 0.0);
        QCOMPARE(Product::getProductInputOutputByLongDate(10, 0, 0, {1}).INPUT, 67.0);
    }

    void sellableKeys()
    {
        TestAccount acc(QStringLiteral("keys"), TestAccount::Create::Schema, 3);
        product(11);
        const qint64 adv = product(12, true);
        sku(21, adv);
        sku(22, adv);
        product(13);
        DB::softDelete(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(13)}}, false);
        // A product with variants is represented by its variants, so product12 is absent, and so
        // is the removed product 13. The prefix keeps product ids and variant ids apart.
        QCOMPARE(Product::product_and_sku(), (QStringList{"product11", "sku21", "sku22"}));
    }
};

QTEST_GUILESS_MAIN(TestProductFigures)
#include "tst_product_figures.moc"
