// The rankings behind the report centre's largest totals and the dashboard's sum of sold
// products: what is summed into one row, what never counts, the period, main units, the order,
// the export rows, and the look-up of a gathered row.
#include "../person/PersonDocs.h"
#include "../stock/StockFixture.h"
#include "TempEnv.h"

#include "core/G.h"
#include "core/Formater.h"
#include "db/DB.h"
#include "reports/ActivityTops.h"

#include <QtTest>

// Runs ActivityTops over small accounts whose expected rows are worked out by hand. The persons,
// products and sold-products tests each open a new account, write documents and stock movements
// through the shared fixture helpers, load the rows and flatten them with summary(), so that ids,
// totals, counts and order are compared as one list of texts. Display names, amounts and export
// rows are then checked on the cases where they are known. The look-up test needs no account,
// because it fills a TopRows directly.
Q_DECLARE_METATYPE(ReportQuery)

namespace {

using persontest::invoice;
using persontest::payment;
using persontest::person;

qint64 product(qint64 id, KeyValues extra = {})
{
    // extra is the function's own copy, so the id and the name are appended without touching the
    // caller's list.
    extra << KeyValue(QStringLiteral("product_id"), id)
          << KeyValue(QStringLiteral("name"), QStringLiteral("کالا %1").arg(id));
    return stocktest::put(QStringLiteral("product"), extra);
}

// The date part is the same day as the 14030512 in today(), so the two have to change together.
const QString kToday = QStringLiteral("1403/05/12 - 09:00:00");
// Lies outside the single day of today(), so documents dated with it count only in runs without a
// period.
const QString kEarlier = QStringLiteral("1403/02/01 - 09:00:00");

// A period of one day, with both ends on the same date. The persons case expects a document of
// kToday inside it although the milli bounds are only 1 and 2, so the result rests on the long
// dates.
ReportQuery today()
{
    ReportQuery q;
    q.fromLongDate = q.toLongDate = 14030512;
    q.fromMilli = 1;
    q.toMilli = 2;
    q.hasPeriod = true;
    return q;
}

// Writes each row as id/variant:total x count and keeps the row order, so a wrong order fails as
// well. Three movements of 2 for variant 31 of product 3 give "3/31:6x3".
QStringList summary(const QList<StructTop> &rows)
{
    QStringList out;
    for (const StructTop &r : rows)
        out << QStringLiteral("%1/%2:%3x%4").arg(r.id).arg(r.skuId).arg(r.total.toString()).arg(r.count);
    return out;
}

} // namespace

class tst_Ranking : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Raised before it is used, so every data row gets an account name of its own, beginning with
    // ranking_1.
    int m_users = 0;
    QString freshUser() { return QStringLiteral("ranking_%1").arg(++m_users); }

private slots:
    // Persons: one row per person with its documents summed, largest first; the shop's own
    // side, removed persons and the other kind of document never; the period by date.
    void persons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<ReportQuery>("query");
        QTest::addColumn<QStringList>("expected");
        // 1000 + 2500 makes 3500 over two invoices. The 9000 would come first if the removed
        // person 3 were not left out.
        QTest::newRow("purchases summed") << "most_buy" << ReportQuery{} << QStringList{"1/0:3500x2", "2/0:700x1"};
        // Of the purchases from persons still there, only the 1000 is dated kToday; the 2500 and
        // the 700 are earlier.
        QTest::newRow("purchases today") << "most_buy" << today() << QStringList{"1/0:1000x1"};
        QTest::newRow("sales") << "most_sell" << ReportQuery{} << QStringList{"2/0:400x1"};
        QTest::newRow("receipts") << "most_recive" << ReportQuery{} << QStringList{"1/0:300x1"};
        // The only payment goes to the removed person, so the ranking is empty and the title-only
        // export at the end of persons() is reached.
        QTest::newRow("payments") << "most_pay" << ReportQuery{} << QStringList{};
    }
    void persons()
    {
        QFETCH(QString, key);
        QFETCH(ReportQuery, query);
        QFETCH(QStringList, expected);
        TestAccount account(freshUser());
        const qint64 ali = person(QStringLiteral("علی"), {{"person_id", qint64(1)}});
        const qint64 reza = person(QStringLiteral("رضا"), {{"person_id", qint64(2)}});
        const qint64 gone = person(QStringLiteral("رفته"), {{"person_id", qint64(3)}, {"remove", qint64(1)}});
        // The buyer comes first and the seller second, with -1 for the shop, so this is a purchase
        // from ali. payment() likewise takes the payer and then the receiver.
        invoice(-1, ali, "1000", {{"date_time", kToday}});
        invoice(-1, ali, "2500", {{"date_time", kEarlier}});
        invoice(-1, reza, "700", {{"date_time", kEarlier}});
        invoice(-1, gone, "9000", {{"date_time", kToday}});
        invoice(reza, -1, "400", {{"date_time", kToday}});
        invoice(ali, reza, "5000", {{"date_time", kToday}}); // between two persons: neither ranking
        payment(ali, -1, "300", {{"date_time", kToday}});
        payment(-1, gone, "800", {{"date_time", kToday}});
        const QList<StructTop> rows = ActivityTops::loadData(query, key);
        QCOMPARE(summary(rows), expected);
        // Only the first data row gets here, where the leading row is known to be ali with 3500.
        if (key == QLatin1String("most_buy") && !query.hasPeriod) {
            QCOMPARE(rows.at(0).name, QStringLiteral("علی"));
            QCOMPARE(rows.at(0).amount, Formater::formaterBold(3500) + u' ' + G::currency());
            const QList<ExcelRow> excel = ActivityTops::generateArray(rows, key);
            // The title row and one row for each of the two persons.
            QCOMPARE(excel.size(), 3);
            QCOMPARE(excel.at(0).texts(), (QStringList{"شخص", "مبلغ", "واحد پولی", "تعداد خرید"}));
            QCOMPARE(excel.at(1).texts(), (QStringList{"علی", Formater::formater(3500), G::currency(),
                                                       Formater::formater(2) + QStringLiteral(" بار ")}));
            QCOMPARE(excel.at(1).imageTable, QStringLiteral("person"));
            QCOMPARE(excel.at(1).imageId, ali);
        }
        if (rows.isEmpty())
            QCOMPARE(ActivityTops::generateArray(rows, key).size(), 1); // the title row only
    }

    // Products: a variant's movements make one row of their own; sub-units count in main units;
    // transfers, removed products or variants and zero quantities never.
    void products_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        // Product 1 has 3 + 2 over two movements, without the 9 transferred into store 2. Product
        // 2 has 24 sub-units at zarib 12, which are 2 main units.
        QTest::newRow("input") << "most_input" << QStringList{"1/0:5x2", "2/0:2x1"};
        // Variant 31 has 3 × 2. Product 2 has no row because its only movement has output 0, and a
        // zero quantity opens none.
        QTest::newRow("output") << "most_output" << QStringList{"3/31:6x3", "1/0:1x1"};
    }
    void products()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        TestAccount account(freshUser());
        stocktest::store(2);
        product(1, {{"unit", QStringLiteral("کیلو")}});
        product(2, {{"zarib", "12"}});
        product(3, {{"is_advanced_product", "1"}});
        stocktest::put(QStringLiteral("sku"),
                       {{"sku_id", qint64(31)}, {"product_id", qint64(3)}, {"name", QStringLiteral("قرمز")}});
        // Variant 32 is never moved, so it must not appear in either ranking.
        stocktest::sku(32, 3);
        stocktest::put(QStringLiteral("sku"),
                       {{"sku_id", qint64(33)}, {"product_id", qint64(3)}, {"remove", qint64(1)}});
        product(4, {{"remove", qint64(1)}});
        stocktest::move(1, 1, 3, 0);
        stocktest::move(1, 1, 2, 0);
        stocktest::move(1, 1, 0, 1);
        // The from_store_id of 1 is what makes this a transfer; counted as an input, it would lift
        // product 1 from 5 to 14.
        stocktest::move(1, 2, 9, 0, {{"from_store_id", qint64(1)}});
        stocktest::move(2, 1, 24, 0, {{"is_sub", qint64(1)}});
        for (int i = 0; i < 3; ++i)
            stocktest::move(3, 1, 0, 2, {{"sku_id", qint64(31)}});
        // 9 is more than the 6 of variant 31, so a removed variant that slipped in would take the
        // first place.
        stocktest::move(3, 1, 0, 9, {{"sku_id", qint64(33)}});
        // Input and output are both 50, so the removed product would lead either ranking if it
        // were counted.
        stocktest::move(4, 1, 50, 50);
        const QList<StructTop> rows = ActivityTops::loadData(ReportQuery{}, key);
        QCOMPARE(summary(rows), expected);
        if (key == QLatin1String("most_output")) {
            QCOMPARE(rows.at(0).name, QStringLiteral("کالا 3 - قرمز"));
        } else {
            // The else branch is the input ranking, where product 1 leads with 5 in its own unit.
            QCOMPARE(rows.at(0).amount, Formater::formaterBold(5) + QStringLiteral(" کیلو"));
            QCOMPARE(rows.at(1).amount, Formater::formaterBold(2) + QStringLiteral(" عدد")); // no unit of its own
            const QList<ExcelRow> excel = ActivityTops::generateArray(rows, key);
            QCOMPARE(excel.at(0).texts(), (QStringList{"نام کالا", "مقدار / تعداد", "واحد", "تعداد ورودی"}));
            QCOMPARE(excel.at(1).imageTable, QStringLiteral("product"));
            QCOMPARE(excel.at(1).texts().at(2), QStringLiteral("کیلو"));
        }
    }

    // The sum of sold products keeps the order of first meeting (no sort), takes any year, and
    // leaves out transfers, purchases and removed lines.
    void tajmiSells()
    {
        TestAccount account(freshUser());
        product(1, {{"unit", QStringLiteral("کیلو")}});
        product(2, {{"zarib", "12"}});
        product(3, {{"is_advanced_product", "1"}});
        stocktest::sku(31, 3);
        // Buyers 7 and 8 have no person record here; the sum needs only the sales' ids and their
        // lines.
        const qint64 first = invoice(7, -1, "0"), second = invoice(8, -1, "0");
        stocktest::move(1, 1, 0, 1, {{"buy_sell_id", first}});
        // The line carries year 1 and is still expected in the result, unlike in the yearly
        // rankings.
        stocktest::move(3, 1, 0, 4, {{"buy_sell_id", first}, {"sku_id", qint64(31)}, {"year", qint64(1)}});
        stocktest::move(2, 1, 0, 12, {{"buy_sell_id", second}, {"is_sub", qint64(1)}});
        stocktest::move(1, 1, 0, 5, {{"buy_sell_id", second}});
        // A line with input only has output 0 and must not raise the count of product 1.
        stocktest::move(1, 1, 3, 0, {{"buy_sell_id", second}});
        stocktest::move(1, 1, 0, 50, {{"buy_sell_id", second}, {"remove", qint64(1)}});
        stocktest::move(1, 2, 0, 50, {{"buy_sell_id", second}, {"from_store_id", qint64(1)}});
        // A removed product's lines count nowhere.
        product(4, {{"remove", qint64(1)}});
        stocktest::move(4, 1, 0, 2, {{"buy_sell_id", second}});
        const QList<StructTop> rows = ActivityTops::tajmiSells({first, second});
        // The first sale opens the rows of product 1 and variant 31, the second adds 5 to the 1 of
        // product 1 and then opens product 2, whose 12 sub-units at zarib 12 are 1 main unit.
        QCOMPARE(summary(rows), (QStringList{"1/0:6x2", "3/31:4x1", "2/0:1x1"}));
        const QList<ExcelRow> excel = ActivityTops::tajmiArray(rows);
        QCOMPARE(excel.at(0).texts(), (QStringList{"کالا", "مقدار", "تکرار در فروش"}));
        QCOMPARE(excel.at(1).texts(),
                 (QStringList{"کالا 1", Formater::formater(6) + QStringLiteral(" کیلو"), Formater::formater(2)}));
        QVERIFY(excel.at(1).imageTable.isEmpty());
    }

    // A sale named twice counts twice, a sale without lines adds nothing, a variant's row is
    // named with its first stored name; progress moves once per sale named.
    void tajmiSellsRepeatedSales()
    {
        TestAccount account(freshUser());
        product(3, {{"is_advanced_product", "1"}});
        stocktest::put(QStringLiteral("sku"),
                       {{"sku_id", qint64(31)}, {"product_id", qint64(3)}, {"name", QStringLiteral("آبی")}});
        // A second record with the same sku_id; the row must keep the name of the record stored
        // before it.
        stocktest::put(QStringLiteral("sku"),
                       {{"sku_id", qint64(31)}, {"product_id", qint64(3)}, {"name", QStringLiteral("سبز")}});
        product(5, {{"unit", QStringLiteral("بسته")}});
        const qint64 first = invoice(7, -1, "0"), empty = invoice(7, -1, "0"), second = invoice(8, -1, "0");
        stocktest::move(5, 1, 0, 2, {{"buy_sell_id", second}});
        stocktest::move(3, 1, 0, 1, {{"buy_sell_id", first}, {"sku_id", qint64(31)}});
        stocktest::move(5, 1, 0, 3, {{"buy_sell_id", first}});
        ReportQuery q;
        q.control = std::make_shared<ReportRunControl>();
        const QList<StructTop> rows = ActivityTops::tajmiSells({second, empty, first, second}, q);
        // Product 5 gets 2 + 3 + 2 over three lines, as the sale named twice brings its 2 again.
        QCOMPARE(summary(rows), (QStringList{"5/0:7x3", "3/31:1x1"}));
        QCOMPARE(rows.at(1).name, QStringLiteral("کالا 3 - آبی"));
        QCOMPARE(rows.at(0).amount, Formater::formater(7) + QStringLiteral(" بسته"));
        // Four sales are named, and both the empty one and the repeated one move the counter.
        QCOMPARE(q.control->done.load(), 4);
        QVERIFY(ActivityTops::tajmiSells({}).isEmpty());
    }

    // The first row met answers for an id; a variant is found by its own id only.
    void lookUp()
    {
        ActivityTops::TopRows rows;
        // add() takes the name as a callable; an empty one will do, since no name is checked here.
        const auto name = [] { return QString(); };
        rows.add(5, 51, Decimal::fromInt(1), name);
        rows.add(5, 0, Decimal::fromInt(1), name);
        rows.add(6, 0, Decimal::fromInt(1), name);
        QCOMPARE(rows.rows().size(), 2); // product 5 without a variant joined its variant's row
        QCOMPARE(rows.checkArrayHaveValue(5), 0);
        QCOMPARE(rows.checkArrayHaveValue(5, 51), 0);
        // Product 5 has a row, but an unknown variant must give -1 and not fall back to that row.
        QCOMPARE(rows.checkArrayHaveValue(5, 52), -1);
        QCOMPARE(rows.checkArrayHaveValue(6), 1);
        QCOMPARE(rows.checkArrayHaveValue(7), -1);
        // Both adds for product 5 went into row 0.
        QCOMPARE(rows.rows().at(0).count, qint64(2));
    }
};

// Runs without a GUI application. The moc include after it is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(tst_Ranking)
#include "tst_ranking.moc"
