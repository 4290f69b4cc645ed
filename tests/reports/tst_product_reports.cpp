// The report centre's product questions over small accounts: movement totals (sub-units,
// transfers, lines without a product, removed products, the chosen items, the period), stock
// presence, the product count of a period, the largest input and output, the products pass and
// the alert counts it keeps, and the rows and export rows of the lists.
#include "../stock/StockFixture.h"
#include "TempEnv.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "records/Inventory.h"
#include "reports/ProductHelper.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QtTest>

#include <functional>
#include <map>

// Puts the query type into Qt's meta-type system so QTest columns and QFETCH can carry it inside a
// QVariant. It has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ReportQuery)

namespace {

using stocktest::move;
using stocktest::put;

// Merges by name: a pair in extra first removes the old pair of that name and is then appended, so
// a default is replaced and never doubled. If extra repeats a name, the last one wins.
KeyValues with(KeyValues values, const KeyValues &extra)
{
    for (const KeyValue &kv : extra) {
        values.removeIf([&](const KeyValue &old) { return old.name == kv.name; });
        values.append(kv);
    }
    return values;
}

// Writes a product row whose name and units later expectations spell out, such as "کالا 1" and "5
// کارتن و 6 عدد". Changing a default here changes the expected texts of the list and export tests.
qint64 product(qint64 id, KeyValues extra = {})
{
    KeyValues v{{QStringLiteral("product_id"), id},
                {QStringLiteral("name"), QStringLiteral("کالا %1").arg(id)},
                {QStringLiteral("unit"), QStringLiteral("کارتن")},
                {QStringLiteral("unit_sub"), QStringLiteral("عدد")}};
    return put(QStringLiteral("product"), with(v, extra));
}

qint64 variant(qint64 id, qint64 productId, KeyValues extra = {})
{
    KeyValues v{{QStringLiteral("sku_id"), id},
                {QStringLiteral("product_id"), productId},
                {QStringLiteral("name"), QStringLiteral("تنوع %1").arg(id)}};
    return put(QStringLiteral("sku"), with(v, extra));
}

// The text must be a valid decimal, because the parse result is dereferenced without a test. Meant
// for literals written in the tests.
Decimal dec(const char *text) { return *Decimal::fromText(std::string_view(text)); }

// A default query stands for all products without a period; the helpers below switch on one
// restriction each.
ReportQuery allTime() { return ReportQuery{}; }

// Keys are a kind followed by an id, as in "product4" or "sku41". The flag for all products is
// cleared together with setting the list, so that the query states a choice.
ReportQuery chosen(const QStringList &keys)
{
    ReportQuery q;
    q.allProducts = false;
    q.selectedProducts = keys;
    return q;
}

// Bounds are Jalali days written as yyyymmdd, for example 14040131. The millisecond window is only
// 1 to 2, so a question that reads insert times needs its own bounds, as productCount sets them.
ReportQuery period(qint64 from, qint64 to)
{
    ReportQuery q;
    q.fromLongDate = from;
    q.toLongDate = to;
    q.fromMilli = 1;
    q.toMilli = 2;
    q.hasPeriod = true;
    return q;
}

// Maps a data row's name to the code that fills its account. The functions are stored and not run,
// because they write rows and the account exists only once the test body has opened it.
const std::map<QString, std::function<void()>> &movementCases()
{
    static const std::map<QString, std::function<void()>> c = {
        {"sub-units in main units",
         [] {
             // Six sub-units at 12 to the main unit make 6 / 12 = 0.5 in quantity. The price
             // belongs to the sub-unit as entered, so the amount paid is 6 x 10 = 60, not 0.5 x
             // 10.
             product(1, {{"zarib", "12"}});
             move(1, 1, 6, 0, {{"is_sub", qint64(1)}, {"price", 10.0}});
         }},
        {"a sale",
         [] {
             product(1);
             move(1, 1, 0, 3, {{"price", 100.0}});
         }},
        {"a transfer never counts",
         [] {
             product(1);
             // The from_store_id is what makes this arrival in store 2 a transfer. Counted as a
             // purchase, it would add 5 to the quantity and 50 to the amount paid.
             move(1, 2, 5, 0, {{"from_store_id", qint64(1)}, {"price", 10.0}});
         }},
        {"lines without a product",
         [] {
             // Product id 0 with a service id: the line has a quantity and a price, yet must leave
             // the product totals at zero.
             move(0, 1, 2, 0, {{"service_id", qint64(4)}, {"price", 10.0}});
         }},
        {"a removed product",
         [] {
             // The movement stays in the account although its product is marked removed, so the
             // exclusion has to come from the product's flag.
             product(1, {{"remove", qint64(1)}});
             move(1, 1, 2, 0, {{"price", 10.0}});
         }},
        {"outside the period",
         [] {
             product(1);
             // The first line falls on the day after the period's end and drops out. The second,
             // late on the last day, still counts, which leaves quantity 1 and amount 7.
             move(1, 1, 2, 0, {{"price", 10.0}, {"date_time", QStringLiteral("1404/02/01 - 09:00")}});
             move(1, 1, 1, 0, {{"price", 7.0}, {"date_time", QStringLiteral("1404/01/31 - 23:00")}});
         }},
        {"a variant by its own key",
         [] {
             product(4, {{"is_advanced_product", "1"}});
             variant(41, 4);
             // The line belongs both to variant 41 and to product 4, and the query chooses both
             // keys. It must count once, 2 x 50 = 100, while product 5 stays out because it is not
             // chosen.
             move(4, 1, 2, 0, {{"sku_id", qint64(41)}, {"price", 50.0}});
             product(5);
             move(5, 1, 9, 0, {{"price", 1.0}});
         }},
    };
    return c;
}

} // namespace

// Each test opens an account of its own, fills it through the stock fixture, asks ProductHelper or
// ReportRuns a question and compares the output. Slots ending in _data supply the rows for the
// test of the same name.
class tst_ProductReports : public QObject
{
    Q_OBJECT
    TempEnv env;
    int m_users = 0;
    // The counter gives every test and every data row a new user name, so product ids such as 1
    // can be used again without meeting rows of an earlier run.
    QString freshUser() { return QStringLiteral("products_%1").arg(++m_users); }

private slots:
    // Qt Test calls this before every test function and every data row. The store and product
    // choices are static members of Report, so a choice left by one test would otherwise reach the
    // next.
    void init()
    {
        Report::allStores = Report::allProducts = true;
        Report::selectedStores.clear();
        Report::selectedProducts.clear();
    }

    void movementTotals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ReportQuery>("query");
        QTest::addColumn<QString>("inQuantity");
        QTest::addColumn<QString>("inPaid");
        QTest::addColumn<QString>("outQuantity");
        QTest::addColumn<QString>("outReceived");
        // The name goes in twice: as the row's tag in the test log, and as a column, because the
        // test body looks up its setup function by it. Amounts travel as text and so keep their
        // exact decimal value.
        const auto row = [](const char *name, const ReportQuery &q, const char *inQ, const char *inP, const char *outQ,
                            const char *outR) {
            QTest::newRow(name) << QString::fromUtf8(name) << q << QString::fromUtf8(inQ) << QString::fromUtf8(inP)
                                << QString::fromUtf8(outQ) << QString::fromUtf8(outR);
        };
        row("sub-units in main units", allTime(), "0.5", "60", "0", "0");
        row("a sale", allTime(), "0", "0", "3", "300");
        row("a transfer never counts", allTime(), "0", "0", "0", "0");
        row("lines without a product", allTime(), "0", "0", "0", "0");
        row("a removed product", allTime(), "0", "0", "0", "0");
        // The range covers the first Jalali month of 1404, with both end days inside it.
        row("outside the period", period(14040101, 14040131), "1", "7", "0", "0");
        row("a variant by its own key", chosen({QStringLiteral("sku41"), QStringLiteral("product4")}), "2", "100", "0",
            "0");
    }
    void movementTotals()
    {
        QFETCH(QString, name);
        QFETCH(ReportQuery, query);
        QFETCH(QString, inQuantity);
        QFETCH(QString, inPaid);
        QFETCH(QString, outQuantity);
        QFETCH(QString, outReceived);
        TestAccount account(freshUser());
        // The second store is needed by the transfer case, which moves goods into store 2; the
        // other cases leave it unused.
        stocktest::store(2, QStringLiteral("انبار دوم"));
        // The lookup throws when no case has this name, so a row added to the data needs an entry
        // of the same spelling in movementCases.
        movementCases().at(name)();
        ReportOutput out;
        ProductHelper::allPayForProduct(query, ReportMode::Totals, out);
        // The expected text is parsed and written out again, so both sides have the same notation
        // and only the value is compared.
        QCOMPARE(out.products.inputQuantity.toString(), dec(qPrintable(inQuantity)).toString());
        QCOMPARE(out.products.inputPaid.toString(), dec(qPrintable(inPaid)).toString());
        QCOMPARE(out.products.outputQuantity.toString(), dec(qPrintable(outQuantity)).toString());
        QCOMPARE(out.products.outputReceived.toString(), dec(qPrintable(outReceived)).toString());
    }

    // The "input" list leaves out a sale and the totals alone; its export has ten columns.
    void movementRows()
    {
        TestAccount account(freshUser());
        product(1, {{"zarib", "12"}});
        // The id is kept to prove that the first listed row is this purchase. The sale that
        // follows is the line the input list must skip and the output export must show.
        const qint64 bought =
            move(1, 1, 6, 0, {{"is_sub", qint64(1)}, {"price", 10.0}, {"info", QStringLiteral("یادداشت")}});
        move(1, 1, 0, 1, {{"price", 300.0}});
        variant(7, 1);
        // A fractional quantity and price on a variant, with a time down to the second, exercise
        // number formatting, the joined name and the numeric date at once.
        move(1, 1, 2.5, 0,
             {{"sku_id", qint64(7)}, {"price", 1250.5}, {"date_time", QStringLiteral("1404/02/01 - 09:30:00")}});
        ReportQuery q;
        q.reportKey = QStringLiteral("input");
        ReportOutput out;
        ProductHelper::allPayForProduct(q, ReportMode::List, out);
        QCOMPARE(out.rows.size(), 2);
        QCOMPARE(out.rows.at(0).id, bought);
        // The list shows the quantity as it was entered, 6 sub-units, whereas the totals would
        // turn it into 0.5 main units.
        QCOMPARE(out.rows.at(0).name, QStringLiteral("کالا 1 - تعداد: 6 عدد"));
        QCOMPARE(out.rows.at(0).descText(), QStringLiteral("قیمت: 10 ") + G::currency());
        QCOMPARE(out.rows.at(0).imagePrefix, QStringLiteral("in_out_"));
        // The variant's name stands between product and quantity. The expected numbers go through
        // Formater as well, so this test does not fix the grouping or decimal style.
        QCOMPARE(out.rows.at(1).name,
                 QStringLiteral("کالا 1 - تنوع 7 - تعداد: ") + Formater::formater(2.5) + QStringLiteral(" کارتن"));
        QCOMPARE(out.rows.at(1).descText(),
                 QStringLiteral("قیمت: ") + Formater::formater(1250.5) + u' ' + G::currency());
        QCOMPARE(out.rows.at(1).desc2Text(), QStringLiteral("زمان: 1404/02/01 - 09:30:00"));
        // The date is the digits of the time text run together as yyyymmddhhmmss, so 1404/02/01 -
        // 09:30:00 becomes 14040201093000.
        QCOMPARE(out.rows.at(1).date, qint64(14040201093000));
        QVERIFY(out.products.inputQuantity.isZero() && out.products.inputPaid.isZero());

        q.reportKey = QStringLiteral("output");
        out = {};
        ProductHelper::allPayForProduct(q, ReportMode::Excel, out);
        // One title row and the single sale; both purchases are left out.
        QCOMPARE(out.excel.size(), 2);
        QCOMPARE(out.excel.at(0).cells.size(), 10);
        QCOMPARE(out.excel.at(0).cells.at(2).text, QStringLiteral("قیمت (") + G::currency() + u')');
        QCOMPARE(out.excel.at(1).cells.size(), 10);
        QCOMPARE(out.excel.at(1).imageTable, QStringLiteral("in_out"));
        QCOMPARE(out.excel.at(1).cells.at(1).text, QStringLiteral("کالا 1"));
        QCOMPARE(out.excel.at(1).cells.at(4).text, QStringLiteral("کارتن"));
        QVERIFY(out.products.outputQuantity.isZero());
    }

    // The input and output lists take exactly the rows whose stored quantity reads as other
    // than zero, however it was stored (the list leaves plainly zero texts to SQLite).
    void movementListsTakeEveryNonZeroQuantity_data()
    {
        // The column is a QVariant so that each row keeps its own kind of value: text, integer,
        // floating point or nothing at all.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("listed");
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("0.0") << QVariant(QStringLiteral("0.0")) << false;
        QTest::newRow("0.00") << QVariant(QStringLiteral("0.00")) << false;
        QTest::newRow("integer 0") << QVariant(qint64(0)) << false;
        QTest::newRow("2") << QVariant(QStringLiteral("2")) << true;
        QTest::newRow("0.5") << QVariant(0.5) << true;
        QTest::newRow("Persian digits") << QVariant(QStringLiteral("۲")) << true;
        QTest::newRow("negative") << QVariant(QStringLiteral("-1")) << true;
    }
    void movementListsTakeEveryNonZeroQuantity()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, listed);
        TestAccount account(freshUser());
        product(1);
        // Both movements start with zero on both sides. Each then gets the raw value in one column
        // only, so a listing can be caused by nothing but that column.
        const qint64 in = move(1, 1, 0, 0, {{"price", 10.0}});
        const qint64 out = move(1, 1, 0, 0, {{"price", 10.0}});
        DB::db()
            .prepare(QStringLiteral("UPDATE in_out SET input = ? WHERE in_out_id = ?"))
            .bindValue(1, stored, SqlStatement::Form::Sql)
            .bind(2, in)
            .exec();
        DB::db()
            .prepare(QStringLiteral("UPDATE in_out SET output = ? WHERE in_out_id = ?"))
            .bindValue(1, stored, SqlStatement::Form::Sql)
            .bind(2, out)
            .exec();
        // Pairs each list with the movement it should find. A list that read the wrong column
        // would return the other id, or nothing.
        for (const auto &[key, id] :
             {std::pair{QStringLiteral("input"), in}, std::pair{QStringLiteral("output"), out}}) {
            ReportQuery q;
            q.reportKey = key;
            for (const ReportMode mode : {ReportMode::List, ReportMode::Excel}) {
                ReportOutput o;
                ProductHelper::allPayForProduct(q, mode, o);
                // The export carries a title row even when nothing is listed, so one is taken off
                // before both modes are compared with the same count.
                const qsizetype rows = mode == ReportMode::List ? o.rows.size() : o.excel.size() - 1;
                QCOMPARE(rows, listed ? 1 : 0);
                // The first row is touched only when one is expected, since indexing an empty list
                // would abort the test.
                if (listed && mode == ReportMode::List)
                    QCOMPARE(o.rows.at(0).id, id);
            }
        }
    }

    // Stock 0 and negative stock both count as without stock and add nothing; sub-units count
    // in main units; a removed product is not read; the choice applies to the counts too.
    void stockPresence()
    {
        TestAccount account(freshUser());
        product(1);
        // Product 1 ends at 2 - 2 = 0, and product 2 below at 0 - 3 = -3.
        move(1, 1, 2, 2);
        product(2);
        move(2, 1, 0, 3);
        product(3, {{"zarib", "12"}});
        // 5 main units and 6 sub-units at 12 to one give 5 + 0.5 = 5.5.
        move(3, 1, 5, 0);
        move(3, 1, 6, 0, {{"is_sub", qint64(1)}});
        product(4, {{"is_advanced_product", "1"}});
        // Were this removed product read, its 9 units would raise the stock total from 5.5 to 14.5
        // and the in-stock count to 2.
        product(5, {{"remove", qint64(1)}});
        move(5, 1, 9, 0);
        // Runs after the last movement and before the first question, so the stock that is read
        // takes in everything entered above.
        Inventory::updateAllInventory();

        ReportOutput out;
        ProductHelper::getProductByInventory(allTime(), ReportMode::Totals, out);
        QCOMPARE(out.products.inStockCount, qint64(1));
        // These are products 1 with zero, 2 with negative stock and 4 without any movement.
        QCOMPARE(out.products.outOfStockCount, qint64(3));
        // The -3 of product 2 is not subtracted; a plain sum would give 2.5.
        QCOMPARE(out.products.stockTotal.toString(), dec("5.5").toString());

        out = {};
        ProductHelper::getProductByInventory(chosen({QStringLiteral("product3"), QStringLiteral("product2")}),
                                             ReportMode::Totals, out);
        QCOMPARE(out.products.inStockCount, qint64(1));
        QCOMPARE(out.products.outOfStockCount, qint64(1));

        ReportQuery q;
        q.reportKey = QStringLiteral("goods_by_no_inventory");
        out = {};
        ProductHelper::getProductByInventory(q, ReportMode::List, out);
        QList<qint64> ids;
        for (const ReportDetailStruct &r : out.rows)
            ids << r.id;
        QCOMPARE(ids, (QList<qint64>{1, 2, 4}));
        // A list fills rows only; the counters stay at zero even though three products were found.
        QCOMPARE(out.products.outOfStockCount, qint64(0));

        q.reportKey = QStringLiteral("goods_by_inventory");
        out = {};
        ProductHelper::getProductByInventory(q, ReportMode::List, out);
        QCOMPARE(out.rows.size(), 1);
        // The stock of 5.5 is split for display: 5 whole main units, and the remaining 0.5 x 12 =
        // 6 sub-units.
        QCOMPARE(out.rows.at(0).descText(), QStringLiteral("موجودی: 5 کارتن و 6 عدد"));

        out = {};
        ProductHelper::getProductByInventory(q, ReportMode::Excel, out);
        QCOMPARE(out.excel.size(), 2);
        const ExcelRow &title = out.excel.at(0);
        QCOMPARE(title.cells.size(), 12);
        QCOMPARE(title.cells.at(0).text, QStringLiteral("نام کالا"));
        QCOMPARE(title.cells.at(7).text, QStringLiteral("قیمت خرید (") + G::currency() + u')');
        QCOMPARE(title.cells.at(9).text, QStringLiteral("قیمت فروش دوم (") + G::currency() + u')');
        QVERIFY(title.imageTable.isEmpty());
        const ExcelRow &row = out.excel.at(1);
        QCOMPARE(row.cells.size(), 12);
        QCOMPARE(row.imageTable, QStringLiteral("product"));
        // Table name and id together tie the row to product 3's image; the title row has no image
        // table.
        QCOMPARE(row.imageId, qint64(3));
        QCOMPARE(row.cells.at(3).text, QStringLiteral("5 کارتن و 6 عدد"));
        QCOMPARE(row.cells.at(5).text, QStringLiteral("5 کارتن و 6 عدد"));
    }

    // Both instants of the window count; the list adds the variants of a chosen product and a
    // variant chosen by its own key, after the products.
    void productCount()
    {
        TestAccount account(freshUser());
        // The insert times sit on and around the window of 1000 to 2000: one on each bound, one a
        // millisecond late and one a millisecond early.
        product(1, {{"insert_time_milli", qint64(1000)}});
        product(2, {{"insert_time_milli", qint64(2000)}});
        product(3, {{"insert_time_milli", qint64(2001)}, {"is_advanced_product", "1"}});
        product(4, {{"insert_time_milli", qint64(999)}, {"remove", qint64(1)}});
        // Both variants fall inside the window, yet the expected count stays 2, because variants
        // are not counted as products.
        variant(31, 3, {{"insert_time_milli", qint64(1500)}});
        variant(32, 3, {{"insert_time_milli", qint64(1500)}});
        ReportQuery q;
        q.fromMilli = 1000;
        q.toMilli = 2000;
        q.hasPeriod = true;
        ReportOutput out;
        ProductHelper::numberOnProducts(q, ReportMode::Totals, out);
        QCOMPARE(out.products.productCount, qint64(2));
        out = {};
        ProductHelper::numberOnProducts(allTime(), ReportMode::Totals, out);
        // Products 1, 2 and 3; the removed product 4 is missing even without a period.
        QCOMPARE(out.products.productCount, qint64(3));

        out = {};
        // Variant 31 is listed although its product 3 is not chosen, and its sibling 32 does not
        // come along.
        ProductHelper::numberOnProducts(chosen({QStringLiteral("product2"), QStringLiteral("sku31")}), ReportMode::List,
                                        out);
        QCOMPARE(out.rows.size(), 2);
        QCOMPARE(out.rows.at(0).id, qint64(2));
        QCOMPARE(out.rows.at(1).id, qint64(31));
        QCOMPARE(out.rows.at(1).name, QStringLiteral("کالا 3 - تنوع 31"));
        QCOMPARE(out.rows.at(1).imagePrefix, QStringLiteral("sku_"));
        out = {};
        ProductHelper::numberOnProducts(chosen({QStringLiteral("product3")}), ReportMode::Excel, out);
        QCOMPARE(out.excel.size(), 4); // the title, the product and both its variants
        QCOMPARE(out.excel.at(2).imageTable, QStringLiteral("sku"));
        QCOMPARE(out.excel.at(2).cells.size(), 12);
        QCOMPARE(out.excel.at(2).cells.at(0).text, QStringLiteral("کالا 3 - تنوع 31"));
        QCOMPARE(out.products.productCount, qint64(0));
    }

    // The first product met keeps a tie; sub-units count in main units; nothing positive
    // leaves 0; a transfer is not an input.
    void largest()
    {
        TestAccount account(freshUser());
        stocktest::store(2);
        product(1);
        move(1, 1, 2, 0);
        product(2);
        move(2, 1, 2, 0);
        // If the transfer counted, product 2 would reach 2 + 7 = 9 and win, so the tie also proves
        // the exclusion.
        move(2, 2, 7, 0, {{"from_store_id", qint64(1)}});
        product(3, {{"zarib", "12"}});
        // 24 sub-units are 24 / 12 = 2 main units, a third equal amount. Compared unconverted, 24
        // would wrongly win.
        move(3, 1, 24, 0, {{"is_sub", qint64(1)}});
        move(3, 1, 0, 0);
        ReportOutput out;
        ProductHelper::mostProdctInOut(allTime(), out);
        QCOMPARE(out.products.mostInputProductId, qint64(1));
        QCOMPARE(out.products.mostInputAmount.toString(), dec("2").toString());
        // No line has an output, so the product id stays 0 along with the amount.
        QCOMPARE(out.products.mostOutputProductId, qint64(0));
        QVERIFY(out.products.mostOutputAmount.isZero());
        move(3, 1, 12, 0, {{"is_sub", qint64(1)}, {"date_time", QStringLiteral("1404/03/01 - 08:00")}});
        out = {};
        ProductHelper::mostProdctInOut(allTime(), out);
        QCOMPARE(out.products.mostInputProductId, qint64(3)); // 36 ÷ 12
        QCOMPARE(out.products.mostInputAmount.toString(), dec("3").toString());
        out = {};
        // Only the movement of 1404/03/01 lies in this period, so the amount is 12 / 12 = 1 and
        // not the 3 of all time.
        ProductHelper::mostProdctInOut(period(14040301, 14040331), out);
        QCOMPARE(out.products.mostInputProductId, qint64(3));
        QCOMPARE(out.products.mostInputAmount.toString(), dec("1").toString());
    }

    // A pass with a period or a product choice does not count the alerts, and leaves the
    // dashboard's counts as they were; a pass over all products without a period sets them.
    void passKeepsTheAlerts_data()
    {
        QTest::addColumn<ReportQuery>("query");
        QTest::addColumn<int>("low");
        // The 1 is freshly counted: product 1 has 2 in stock against a minimum of 5. The 7 in the
        // other rows is the value set beforehand, which must survive.
        QTest::newRow("all products, all time") << allTime() << 1;
        QTest::newRow("a period") << period(14040101, 14041229) << 7;
        QTest::newRow("chosen products") << chosen({QStringLiteral("product1")}) << 7;
    }
    void passKeepsTheAlerts()
    {
        QFETCH(ReportQuery, query);
        QFETCH(int, low);
        TestAccount account(freshUser());
        product(1, {{"min_inventory", "5"}});
        move(1, 1, 2, 0, {{"date_time", QStringLiteral("1404/01/01 - 10:00")}});
        Inventory::updateAllInventory();
        // Both counts start at a value the pass cannot produce from this account, so an untouched
        // count differs visibly from a recalculated 1 or 0.
        Report::lowInventoryCount = 7;
        Report::expireSoonCount = 7;
        const ReportOutput out = ReportRuns::calculate(Report::Products, query);
        // The calculation returns its results in the output; this separate step carries them into
        // the static members of Report that are checked next.
        Report::setProductTotals(out.products);
        QCOMPARE(Report::lowInventoryCount, low);
        // The movement has no expiry date, so a pass that does count sets this to 0; in the other
        // rows the 7 remains.
        QCOMPARE(Report::expireSoonCount, low == 7 ? 7 : 0);
        // Checked for every row: the input total arrives even when the alert counts are kept, so
        // the result was applied and not skipped as a whole.
        QCOMPARE(Report::inputQuantity.toString(), dec("2").toString());
    }

    // The alert lists' export: the title row first, a variant batch tagged with its variant, a
    // product batch untagged.
    void alertExport()
    {
        TestAccount account(freshUser());
        // Fixes the present moment at 16 December 2026, which puts the expiry date below six days
        // in the past whenever the test runs.
        MyDate::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
        const QString past = MyDate::dateText(QDate(2026, 12, 10), MyDate::jalali());
        product(1, {{"min_inventory", "5"}, {"bar_code", "111"}});
        move(1, 1, 2, 0, {{"expiry_date", past}});
        product(2, {{"is_advanced_product", "1"}});
        variant(21, 2, {{"bar_code", "222"}, {"info", QStringLiteral("آبی")}});
        move(2, 1, 3, 0, {{"sku_id", qint64(21)}, {"expiry_date", past}});
        Inventory::updateAllInventory();
        ReportOutput out;
        ProductHelper::expireSoon(allTime(), ReportMode::Excel, out);
        // Takes the fixed clock away before the first comparison. A failing QCOMPARE returns from
        // the function at once, so a later reset could be missed and the clock would stay in force
        // for other tests.
        MyDate::setClock({});
        // The title and two batches: one that has already expired still belongs to this list.
        QCOMPARE(out.excel.size(), 3);
        QCOMPARE(out.excel.at(0).texts(), (QStringList{QStringLiteral("نام کالا"), QStringLiteral("موجودی"),
                                                       QStringLiteral("بارکد"), QStringLiteral("اطلاعات بیشتر")}));
        QVERIFY(out.excel.at(1).imageTable.isEmpty());
        QCOMPARE(out.excel.at(1).texts(),
                 (QStringList{QStringLiteral("کالا 1"), QStringLiteral("2"), QStringLiteral("111"), QString()}));
        QCOMPARE(out.excel.at(2).imageTable, QStringLiteral("sku"));
        QCOMPARE(out.excel.at(2).imageId, qint64(21));
        // The variant appears under its own name alone, unlike the product list, which puts the
        // product's name in front.
        QCOMPARE(out.excel.at(2).texts(), (QStringList{QStringLiteral("تنوع 21"), QStringLiteral("3"),
                                                       QStringLiteral("222"), QStringLiteral("آبی")}));
        QCOMPARE(out.products.expireSoonCount, 0);

        out = {};
        ProductHelper::lowInventory(allTime(), ReportMode::Excel, out);
        // Only product 1 has a minimum, 5 against a stock of 2; product 2 sets none and is not
        // listed.
        QCOMPARE(out.excel.size(), 2);
        QCOMPARE(out.excel.at(0).cells.at(0).text, QStringLiteral("نام کالا"));
        QCOMPARE(out.excel.at(1).texts().at(0), QStringLiteral("کالا 1"));
        QCOMPARE(out.products.lowInventoryCount, 0);
    }
};

// Supplies a main function with a QCoreApplication, so the tests run without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_ProductReports)
#include "tst_product_reports.moc"
