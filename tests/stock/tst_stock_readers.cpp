/*
 * Checks the stock readers against a small hand-written inventory table whose sums can be worked
 * out on paper. Most tests that touch the database open a named test account, write rows through
 * cacheRow() and compare whole records flattened by figures(), so a field that a reader fills or
 * leaves at 0 is part of what is checked. The data tables pair with the slot of the same name and
 * run it once per row. Around the readers stand tests of the number parsing below them, of the
 * carton-and-unit arithmetic above them, and of the store list.
 */
#include "StockFixture.h"

#include "core/ScreenHooks.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"
#include "records/StockNumbers.h"
#include "records/Store.h"

#include <QtTest>

#include <stdexcept>

using namespace testdb;
using namespace stocktest;

namespace {

// Writes one row per product, variant and store, with incoming and outgoing amounts kept apart;
// stock is never stored here, so the tests expect it as input minus output. A variant id of 0
// marks a row of a product without variants.
void cacheRow(qint64 product, qint64 skuId, qint64 store, double in, double out, double subIn = 0, double subOut = 0)
{
    put(QStringLiteral("inventory"), {{QStringLiteral("product_id"), product},
                                      {QStringLiteral("sku_id"), skuId},
                                      {QStringLiteral("store_id"), store},
                                      {QStringLiteral("input"), in},
                                      {QStringLiteral("output"), out},
                                      {QStringLiteral("sub_input"), subIn},
                                      {QStringLiteral("sub_output"), subOut}});
}

// Flattens a record into one list so that a single comparison covers nine fields, ids included.
// The order is product, variant, store, in, out, sub in, sub out, stock, sub stock; the expected
// lists follow it position by position, so a change here means changing them too.
QList<double> figures(const inventory_i &r)
{
    return {double(r.PRODUCT_ID), double(r.SKU_ID), double(r.STORE_ID), r.INPUT,        r.OUTPUT,
            r.SUB_INPUT,          r.SUB_OUTPUT,     r.INVENTORY,        r.SUB_INVENTORY};
}

// Product 10 (normal) in stores 1 and 2; product 20 (advanced) with variants 21 and 22.
void smallCache()
{
    // Over both stores product 10 has 5.5 + 3 = 8.5 in and 1.1 + 4 = 5.1 out, a stock of 3.4, and
    // 12 - 2 = 10 sub units, all of them in store 1. Store 2 alone is negative: 3 - 4 = -1.
    cacheRow(10, 0, 1, 5.5, 1.1, 12, 2);
    cacheRow(10, 0, 2, 3, 4);
    // Variant 21 holds 7 - 2 = 5. Variant 22 holds 1 in store 1 and 2 - 0.5 = 1.5 in store 2, so
    // 2.5 together, and product 20 comes to 7.5.
    cacheRow(20, 21, 1, 7, 2);
    cacheRow(20, 22, 1, 1, 0);
    cacheRow(20, 22, 2, 2, 0.5);
}

} // namespace

// QtTest finds the private slots through the meta-object, so a new test must be a private slot,
// and its data function must carry the same name with _data added. The env member is built before
// the first slot runs and lasts until the test object goes.
class TestStockReaders : public QObject
{
    Q_OBJECT

    TempEnv env;

private slots:
    // A stored value is whole when it is an integer or a text of at most 15 ASCII digits with
    // an optional minus, within 15 digits either way; anything else takes the exact reading.
    void wholeNumbers_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("whole"); // empty: not whole
        QTest::addColumn<QString>("exact");
        QTest::newRow("integer") << QVariant(qint64(-42)) << "-42"
                                 << "-42";
        QTest::newRow("largest integer") << QVariant(qint64(999'999'999'999'999)) << "999999999999999"
                                         << "999999999999999";
        QTest::newRow("integer beyond") << QVariant(qint64(1'000'000'000'000'000)) << ""
                                        << "1000000000000000";
        QTest::newRow("digits") << QVariant(QStringLiteral("0012")) << "12"
                                << "12";
        QTest::newRow("negative digits") << QVariant(QStringLiteral("-7")) << "-7"
                                         << "-7";
        QTest::newRow("sixteen digits") << QVariant(QStringLiteral("1234567890123456")) << ""
                                        << "1234567890123456";
        QTest::newRow("decimal text") << QVariant(QStringLiteral("1.5")) << ""
                                      << "1.5";
        QTest::newRow("minus alone") << QVariant(QStringLiteral("-")) << ""
                                     << "0";
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << ""
                                    << "0";
        QTest::newRow("real") << QVariant(2.0) << ""
                              << "2";
        QTest::newRow("null") << QVariant() << ""
                              << "0";
    }
    void wholeNumbers()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, whole);
        QFETCH(QString, exact);
        TestAccount acc(QStringLiteral("whole"), TestAccount::Create::Schema, 3);
        // Selecting the bare parameter hands the bound value straight back as a column, so no
        // column affinity turns a text such as "0012" into a number first. Parameters count from 1
        // and result columns from 0.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ?"));
        st.bindValue(1, stored, SqlStatement::Form::Sql);
        QVERIFY(st.step());
        const std::optional<qint64> w = stocknum::whole(st, 0);
        // No value becomes a null QString, which compares equal to the empty text in the table.
        // Thus "" in the whole column means that the quick reading declined, not that it gave 0.
        QCOMPARE(w ? QString::number(*w) : QString(), whole);
        QCOMPARE(stocknum::read(st, 0).toString(), exact);
    }

    void readers_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<QList<double>>("expected"); // product, sku, store, in, out, sub in, sub out, stock, sub stock
        // Store 0, a negative store and an empty store list must all give the sum over the stores.
        // The record still repeats the store argument it was given, so the second row expects -1
        // in the store field.
        QTest::newRow("product, all stores (0)") << 0 << QList<double>{10, 0, 0, 8.5, 5.1, 12, 2, 3.4, 10};
        QTest::newRow("product, negative store") << 1 << QList<double>{10, 0, -1, 8.5, 5.1, 12, 2, 3.4, 10};
        QTest::newRow("product, store 2") << 2 << QList<double>{10, 0, 2, 3, 4, 0, 0, -1, 0};
        QTest::newRow("product, stores [1]") << 3 << QList<double>{10, 0, 0, 5.5, 1.1, 12, 2, 4.4, 10};
        QTest::newRow("product, no stores") << 4 << QList<double>{10, 0, 0, 8.5, 5.1, 12, 2, 3.4, 10};
        // This reader leaves the product id at 0, though its figures are those of product 10.
        QTest::newRow("input and output") << 5 << QList<double>{0, 0, 0, 8.5, 5.1, 12, 2, 3.4, 10};
        QTest::newRow("advanced product sums its variants") << 6 << QList<double>{20, 0, 0, 10, 2.5, 0, 0, 7.5, 0};
        // The ids filled in differ from reader to reader: here the store comes back but product
        // and variant stay 0, and getSkuInventory() in the next row sets none of the three.
        // getSkuInventoryForStores() does return the variant.
        QTest::newRow("in store 1, variant 22") << 7 << QList<double>{0, 0, 1, 1, 0, 0, 0, 1, 0};
        QTest::newRow("variant") << 8 << QList<double>{0, 0, 0, 3, 0.5, 0, 0, 2.5, 0};
        QTest::newRow("variant, stores [2]") << 9 << QList<double>{0, 22, 0, 2, 0.5, 0, 0, 1.5, 0};
        QTest::newRow("variant, no stores") << 10 << QList<double>{0, 22, 0, 3, 0.5, 0, 0, 2.5, 0};
        // Without a matching row even the store id stays 0 rather than 5, so the record does not
        // tell which store was asked for.
        QTest::newRow("in a store without rows") << 11 << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    void readers()
    {
        QFETCH(int, reader);
        QFETCH(QList<double>, expected);
        // Each data row gets an account name of its own, because smallCache() writes the same rows
        // again on each run and the sums must not build up.
        TestAccount acc(QStringLiteral("readers%1").arg(reader));
        smallCache();
        inventory_i r;
        switch (reader) {
        case 0:
            r = Inventory::getProductInventorySlow(10);
            break;
        case 1:
            r = Inventory::getProductInventorySlow(10, -1);
            break;
        case 2:
            r = Inventory::getProductInventorySlow(10, 2);
            break;
        case 3:
            r = Inventory::getProductInventoryForStores(10, {1});
            break;
        case 4:
            r = Inventory::getProductInventoryForStores(10, {});
            break;
        case 5:
            r = Inventory::getProductInputOutput(10);
            break;
        case 6:
            r = Inventory::getProductInventorySlow(20);
            break;
        case 7:
            r = Inventory::getProductInventoryInStore(20, 1, 22);
            break;
        case 8:
            r = Inventory::getSkuInventory(22);
            break;
        case 9:
            r = Inventory::getSkuInventoryForStores(22, {2});
            break;
        case 10:
            r = Inventory::getSkuInventoryForStores(22, {});
            break;
        case 11:
            r = Inventory::getProductInventoryInStore(10, 5);
            break;
        }
        QCOMPARE(figures(r), expected);
    }

    void listsAndSingleFigures()
    {
        TestAccount acc(QStringLiteral("lists"));
        QList<inventory_i> all = Inventory::getAllProductInventory();
        QCOMPARE(all.size(), 1); // an empty cache: one record of product 0
        QCOMPARE(all.first().PRODUCT_ID, 0);
        QCOMPARE(all.first().INVENTORY, 0.0);

        smallCache();
        QVERIFY(Inventory::getProductInventoryDetails(0, 0).isEmpty());
        cacheRow(0, 0, 1, 99, 0); // skipped
        // Store 0 adds up both stores, 1 + 1.5 = 2.5, while store 2 alone gives 1.5.
        QCOMPARE(Inventory::getSkuInevntorySlow(22, 0), 2.5);
        QCOMPARE(Inventory::getSkuInevntorySlow(22, 2), 1.5);

        all = Inventory::getAllProductInventory();
        QCOMPARE(all.size(), 2);
        // The list reader leaves the input and output fields at 0 and fills just the two stock
        // figures. Its store field shows 2 although 3.4 is the sum of stores 1 and 2, so that
        // field does not say which store the stock belongs to.
        QCOMPARE(figures(all.at(0)), (QList<double>{10, 0, 2, 0, 0, 0, 0, 3.4, 10}));
        QCOMPARE(figures(all.at(1)), (QList<double>{20, 0, 2, 0, 0, 0, 0, 7.5, 0}));
        all = Inventory::getAllProductInventory(2);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).INVENTORY, -1.0);

        QList<inventory_i> some = Inventory::getAllProductInventoryForStores({1});
        QCOMPARE(some.size(), 3); // product 0's row is in store 1
        // The list is ordered by product, so product 0 comes first and product 10 stands at index
        // 1.
        QCOMPARE(figures(some.at(1)), (QList<double>{10, 0, 0, 5.5, 1.1, 12, 2, 4.4, 10}));
        // An empty list means all stores and takes the path that leaves product 0 out, giving 2
        // records; naming the stores 1 and 2 below gives 3, because product 0's row then counts.
        QCOMPARE(Inventory::getAllProductInventoryForStores({}).size(), Inventory::getAllProductInventory().size());
        // An id list is bound, never spliced: a text id cannot reach the statement.
        QCOMPARE(Inventory::getAllProductInventoryForStores({1, 2}).size(), 3);

        // Details come as one record per store, with the variants added up: store 1 has 5 + 1 = 6
        // and store 2 has 1.5.
        const QList<inventory_i> details = Inventory::getProductInventoryDetails(20, 0);
        QCOMPARE(details.size(), 2);
        QCOMPARE(details.at(0).STORE_ID, 1);
        QCOMPARE(details.at(0).INVENTORY, 6.0);
        QCOMPARE(details.at(1).INVENTORY, 1.5);
        QCOMPARE(Inventory::getProductInventoryDetails(0, 22).size(), 2);
        // The call takes a product or a variant, with 0 for the one not meant. Naming both throws,
        // and naming neither gave an empty list above.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Inventory::getProductInventoryDetails(20, 22));
    }

    void everyProductsStockInOneRead()
    {
        TestAccount acc(QStringLiteral("stocks"));
        smallCache();
        // Product 10's rows are now split by those of product 20, so a reader that closes a
        // product's sum when the id changes would lose part of it. The new total is 8.6 in less
        // 5.4 out, 3.2.
        cacheRow(10, 0, 3, 0.1, 0.3); // after the other product's rows
        cacheRow(0, 0, 1, 99, 0); // no product: not listed
        QHash<qint64, double> variants;
        const QHash<qint64, Inventory::Stock> all = Inventory::productStocks(0, &variants);
        QCOMPARE(all.size(), 2);
        // The figures the reader in product order gives, summed exactly.
        for (const inventory_i &r : Inventory::getAllProductInventory()) {
            QVERIFY(all.contains(r.PRODUCT_ID));
            QCOMPARE(all.value(r.PRODUCT_ID).main, r.INVENTORY);
            QCOMPARE(all.value(r.PRODUCT_ID).sub, r.SUB_INVENTORY);
        }
        // QCOMPARE accepts doubles that are merely close, so the plain == is what demands the
        // exact 3.2. Adding and subtracting these tenths in binary can end a little beside it.
        QVERIFY(all.value(10).main == 3.2);
        QCOMPARE(all.value(10).sub, 10.0);
        QCOMPARE(all.value(20).main, 7.5);
        // Product 10 has variant id 0 and must not show up among the variants.
        QCOMPARE(variants, (QHash<qint64, double>{{21, 5.0}, {22, 2.5}}));

        const QHash<qint64, Inventory::Stock> two = Inventory::productStocks(2);
        QCOMPARE(two.size(), 2);
        QCOMPARE(two.value(10).main, -1.0);
        QCOMPARE(two.value(20).main, 1.5);
        // A store without rows yields an empty hash, not products with a stock of 0.
        QVERIFY(Inventory::productStocks(5).isEmpty());
    }

    void inventoryAsString_data()
    {
        QTest::addColumn<double>("main");
        QTest::addColumn<double>("sub");
        QTest::addColumn<double>("zarib");
        QTest::addColumn<QString>("expected");
        // The zarib is the number of sub units in one main unit. With 0 there is nothing to
        // convert by, so the 3 sub units are dropped and the main figure keeps its fraction.
        QTest::newRow("no zarib") << 7.5 << 3.0 << 0.0 << QStringLiteral("7.5 کارتن");
        QTest::newRow("both parts") << 3.0 << 5.0 << 12.0 << QStringLiteral("3 کارتن و 5 عدد");
        // 1 main unit and 30 sub units make 42 sub units, which is 3 times 12 with 6 left over.
        QTest::newRow("sub units carry over") << 1.0 << 30.0 << 12.0 << QStringLiteral("3 کارتن و 6 عدد");
        QTest::newRow("only sub units") << 0.0 << 5.0 << 12.0 << QStringLiteral("5 عدد");
        QTest::newRow("only whole units") << 2.0 << 0.0 << 12.0 << QStringLiteral("2 کارتن");
        QTest::newRow("both 0") << 0.0 << 0.0 << 12.0 << QStringLiteral("0 کارتن");
        // The total is -12 - 1 = -13 sub units. Rounding down gives -2 main units and a remainder
        // of 11, since -24 + 11 = -13, so the sub part is never shown as negative.
        QTest::newRow("negative: floor") << -1.0 << -1.0 << 12.0 << QStringLiteral("-2 کارتن و 11 عدد");
        QTest::newRow("a whole main unit of sub units") << 1.0 << 12.0 << 12.0 << QStringLiteral("2 کارتن");
        QTest::newRow("half a main unit short") << -0.5 << 0.0 << 12.0 << QStringLiteral("-1 کارتن و 6 عدد");
    }
    void inventoryAsString()
    {
        QFETCH(double, main);
        QFETCH(double, sub);
        QFETCH(double, zarib);
        QFETCH(QString, expected);
        TempEnv local;
        QCOMPARE(ProductHelper::getproductInventoryAsString(QStringLiteral("کارتن"), QStringLiteral("عدد"), main, sub,
                                                            zarib),
                 expected);
    }

    void inventoryAsDouble_data()
    {
        QTest::addColumn<double>("main");
        QTest::addColumn<double>("sub");
        QTest::addColumn<double>("zarib");
        QTest::addColumn<double>("expected");
        // 6 of 12 sub units are half a main unit, hence 3.5. A zarib of 0 or below leaves the main
        // figure as it is, which also avoids a division by 0.
        QTest::newRow("with a zarib") << 3.0 << 6.0 << 12.0 << 3.5;
        QTest::newRow("zarib 0") << 3.0 << 6.0 << 0.0 << 3.0;
        QTest::newRow("negative zarib") << 3.0 << 6.0 << -12.0 << 3.0;
        // 2.4 / 12 is 0.2, and 0.1 more makes 0.3.
        QTest::newRow("tenths added exactly") << 0.1 << 2.4 << 12.0 << 0.3;
    }
    void inventoryAsDouble()
    {
        QFETCH(double, main);
        QFETCH(double, sub);
        QFETCH(double, zarib);
        QFETCH(double, expected);
        QCOMPARE(ProductHelper::getproductInventoryAsDouble(main, sub, zarib), expected);
    }

    void stores()
    {
        TestAccount acc(QStringLiteral("stores"));
        store(5, QStringLiteral("دوم"));
        store(6, QStringLiteral("سوم"));
        DB::softDelete(QStringLiteral("store"), {{QStringLiteral("store_id"), qint64(6)}}, false);
        // Store 1 is there without being added by the test. The softly deleted store 6 is missing
        // from the list, the count and getName(), yet getInstance() still finds it with its name;
        // an unknown id gives a record with ID 0.
        QCOMPARE(Store::getStoresId(), (QList<qint64>{1, 5}));
        QCOMPARE(Store::getCount(), 2);
        QCOMPARE(Store::getName(1), QStringLiteral("انبار اولیه"));
        QCOMPARE(Store::getName(6), QString());
        QCOMPARE(Store::getInstance(6).NAME, QStringLiteral("سوم"));
        QCOMPARE(Store::getInstance(77).ID, 0);
        QVariantMap opened;
        QString name;
        // The fallback stands in for the screen and notes which one was asked for and with what
        // arguments. It has to be set before Store::view(), whose request is checked right after
        // the call.
        ScreenHooks::setFallback([&](const QString &n, const ScreenHooks::Args &args, std::function<void()>) {
            name = n;
            opened = args;
        });
        Store::view(5);
        QCOMPARE(name, QStringLiteral("ActivityViewStore"));
        QCOMPARE(opened.value(Store::ID).toLongLong(), 5);
    }
};

// Runs on a QCoreApplication, so nothing here may need a window system. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStockReaders)
#include "tst_stock_readers.moc"
