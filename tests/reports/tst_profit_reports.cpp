// The profit and capital panel's questions over small accounts: the FIFO profit of counted
// output lines, each invoice's discount once (by percentage, by amount, a 100 % discount), the
// product, person and service choices, the capital by sale price per store row (sub-units in
// main units) and by purchase price, and list and export runs leaving the totals.
#include "../stock/StockFixture.h"
#include "TempEnv.h"

#include "core/G.h"
#include "core/Test.h"
#include "db/DB.h"
#include "records/Inventory.h"
#include "reports/BenefitHelper.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QtTest>

// declared before the data tables that use it
Q_DECLARE_METATYPE(ReportQuery)

namespace {

using stocktest::move;
using stocktest::put;

qint64 product(qint64 id, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("product_id"), id)
          << KeyValue(QStringLiteral("name"), QStringLiteral("کالا %1").arg(id));
    return put(QStringLiteral("product"), extra);
}

qint64 sale(qint64 id, KeyValues extra)
{
    extra << KeyValue(QStringLiteral("buy_sell_id"), id) << KeyValue(QStringLiteral("buyer_id"), qint64(5))
          << KeyValue(QStringLiteral("seller_id"), qint64(-1));
    return put(QStringLiteral("buy_sell"), extra);
}

QString dec(const Decimal &d) { return d.toString(); }

ReportQuery chosen(const QStringList &keys)
{
    ReportQuery q;
    q.allProducts = false;
    q.selectedProducts = keys;
    return q;
}

} // namespace

class tst_ProfitReports : public QObject
{
    Q_OBJECT
    TempEnv env;
    int m_users = 0;
    QString freshUser() { return QStringLiteral("profit_%1").arg(++m_users); }

private slots:
    void discounts_data()
    {
        QTest::addColumn<QString>("offPercent");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("discount");
        QTest::newRow("10 % of 900 after it") << "10"
                                              << "900"
                                              << "0"
                                              << "100";
        QTest::newRow("an amount") << "0"
                                   << "950"
                                   << "50"
                                   << "50";
        // 100 %: the lines' Σ max(input, output) × price (3 × 8 + 1 × 8).
        QTest::newRow("everything off") << "100"
                                        << "0"
                                        << "0"
                                        << "32";
    }
    // Three lines of one invoice bring its discount once; a line that does not count brings
    // none of its own invoice's.
    void discounts()
    {
        QFETCH(QString, offPercent);
        QFETCH(QString, amount);
        QFETCH(QString, off);
        QFETCH(QString, discount);
        TestAccount account(freshUser());
        product(1);
        product(2, {{"remove", qint64(1)}});
        move(1, 1, 10, 0, {{"price", "5"}});
        sale(70, {{"off_percent", offPercent}, {"amount", amount}, {"off", off}});
        move(1, 1, 0, 2, {{"price", "8"}, {"buy_sell_id", qint64(70)}});
        move(1, 1, 0, 1, {{"price", "8"}, {"buy_sell_id", qint64(70)}});
        move(1, 1, 0, 1, {{"price", "8"}, {"buy_sell_id", qint64(70)}});
        sale(71, {{"off", "999"}});
        move(2, 1, 0, 1, {{"price", "8"}, {"buy_sell_id", qint64(71)}}); // a removed product
        move(1, 1, 0, 0, {{"price", "8"}, {"buy_sell_id", qint64(71)}}); // output 0
        ReportOutput out;
        BenefitHelper::benefit(ReportQuery{}, ReportMode::Totals, out);
        QCOMPARE(dec(out.profit.discountTotal), dec(*Decimal::fromText(discount)));
        QCOMPARE(dec(out.profit.benefitTotal), QStringLiteral("12")); // 4 × (8 − 5)
    }

    // A chosen advanced product brings its variants, a chosen variant only itself, a normal
    // product only its own lines; a person choice acts on the profit.
    void choices_data()
    {
        QTest::addColumn<ReportQuery>("query");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("capitalBySell");
        QTest::newRow("all") << ReportQuery{} << "13"
                             << "124";
        QTest::newRow("the advanced product") << chosen({"product3"}) << "10"
                                              << "72";
        QTest::newRow("one variant") << chosen({"sku31"}) << "6"
                                     << "36";
        QTest::newRow("the normal product") << chosen({"product1"}) << "3"
                                            << "52";
        ReportQuery other;
        other.allPersons = false;
        other.selectedPersons = {6};
        QTest::newRow("another person") << other << "0"
                                        << "124";
    }
    void choices()
    {
        QFETCH(ReportQuery, query);
        QFETCH(QString, profit);
        QFETCH(QString, capitalBySell);
        TestAccount account(freshUser());
        product(1, {{"sell_price", "4"}});
        move(1, 1, 14, 0, {{"price", "1"}});
        move(1, 1, 0, 1, {{"price", "4"}, {"person_id", qint64(5)}});
        product(3, {{"is_advanced_product", "1"}});
        put(QStringLiteral("sku"), {{"sku_id", qint64(31)}, {"product_id", qint64(3)}, {"sell_price", "6"}});
        put(QStringLiteral("sku"), {{"sku_id", qint64(32)}, {"product_id", qint64(3)}, {"sell_price", "9"}});
        move(3, 1, 7, 0, {{"sku_id", qint64(31)}, {"price", "3"}});
        move(3, 1, 0, 1, {{"sku_id", qint64(31)}, {"price", "9"}, {"person_id", qint64(5)}});
        move(3, 1, 5, 0, {{"sku_id", qint64(32)}, {"price", "2"}});
        move(3, 1, 0, 1, {{"sku_id", qint64(32)}, {"price", "6"}, {"person_id", qint64(5)}});
        Inventory::updateAllInventory();
        const ProfitTotals t = ReportRuns::calculate(Report::Profit, query).profit;
        QCOMPARE(dec(t.benefitTotal), profit);
        QCOMPARE(dec(t.capitalBySell), capitalBySell); // 13 × 4, 6 × 6, 4 × 9
    }

    // Per store row: 5 and −2 give one row of 5; 5 and 5 two rows; 6 sub-units at zarib 12 are
    // half a main unit; a FIFO value of 0 gives no row, a negative one does.
    void capital()
    {
        TestAccount account(freshUser());
        stocktest::store(2);
        product(1, {{"sell_price", "10"}});
        move(1, 1, 5, 0, {{"price", "2"}});
        move(1, 2, 0, 2, {{"price", "3"}});
        product(2, {{"sell_price", "10"}});
        move(2, 1, 5, 0, {{"price", "1"}});
        move(2, 2, 5, 0, {{"price", "1"}});
        product(3, {{"sell_price", "24"}, {"zarib", "12"}});
        move(3, 1, 6, 0, {{"is_sub", qint64(1)}, {"price", "1"}});
        product(4, {{"sell_price", "1"}}); // nothing in stock: no FIFO value
        product(5, {{"sell_price", "1"}});
        move(5, 1, 0, 3, {{"price", "1"}}); // sold short
        Inventory::updateAllInventory();
        ReportOutput out;
        BenefitHelper::sarmayeSell(ReportQuery{}, ReportMode::Totals, out);
        QCOMPARE(dec(out.profit.capitalBySell), QStringLiteral("162")); // 50 + 100 + 12
        ReportOutput list;
        BenefitHelper::sarmayeSell(ReportQuery{}, ReportMode::List, list);
        QList<qint64> ids;
        for (const ReportDetailStruct &r : list.rows)
            ids << r.id;
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<qint64>{1, 2, 2, 3}));
        QVERIFY(list.profit.capitalBySell.isZero());

        ReportOutput buy;
        BenefitHelper::sarmayeBuy(ReportQuery{}, ReportMode::List, buy);
        QStringList keys;
        for (const ReportDetailStruct &r : buy.rows)
            keys << QString::number(r.id);
        QVERIFY(!keys.contains(QStringLiteral("4")));
        ReportOutput excel;
        BenefitHelper::sarmayeBuy(ReportQuery{}, ReportMode::Excel, excel);
        QCOMPARE(excel.excel.at(0).texts(),
                 (QStringList{"نوع", "کالای اصلی", "تنوع", "شناسه", QStringLiteral("سرمایه ") + G::currency()}));
        QCOMPARE(excel.excel.at(1).texts().at(0), QStringLiteral("ساده"));
        QCOMPARE(excel.excel.at(1).imageTable, QStringLiteral("product"));
    }

    // A loss shows in red without its sign in the list, signed in the export.
    void lossRows()
    {
        TestAccount account(freshUser());
        product(1, {{"unit", QStringLiteral("کیلو")}});
        move(1, 1, 5, 0, {{"price", "10"}});
        const qint64 line = move(1, 1, 0, 2, {{"price", "7"}});
        ReportOutput list;
        BenefitHelper::benefit(ReportQuery{}, ReportMode::List, list);
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows.at(0).id, line);
        QCOMPARE(list.rows.at(0).desc2Text(),
                 Test::red(QStringLiteral("ضرر: ")) + QStringLiteral("6 ") + G::currency());
        QCOMPARE(list.rows.at(0).descText(),
                 QStringLiteral("قیمت: 7 ") + G::currency() + QStringLiteral("  |  تعداد: 2 کیلو"));
        ReportOutput excel;
        BenefitHelper::benefit(ReportQuery{}, ReportMode::Excel, excel);
        QCOMPARE(excel.excel.at(0).cells.size(), 9);
        QCOMPARE(excel.excel.at(1).texts().at(5), QStringLiteral("-6"));
        QVERIFY(excel.profit.benefitTotal.isZero());
    }
};

QTEST_GUILESS_MAIN(tst_ProfitReports)
#include "tst_profit_reports.moc"
