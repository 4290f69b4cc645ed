// The bulk price change: the new price of a row under every kind of change and rounding, the
// rows listed, and the save (only real changes, all or nothing, one synchronisation run).
#include "CatalogFixture.h"
#include "TempEnv.h"

#include "db/DB.h"
#include "db/Img.h"
#include "db/KeyValue.h"
#include "product/Product.h"
#include "product/ProductPriceChange.h"
#include "product/SKU.h"

#include <QtTest>

using Change = ProductPriceChange;

// Prices are put as texts without a decimal part, such as "100", while a save writes "100.0".
// Comparing the stored text therefore shows whether a column was written, not just what it is
// worth.
class tst_PriceChange : public QObject
{
    Q_OBJECT
    TempEnv env;

    // The further columns are appended to the three fixed ones. The update time starts at a known
    // 5 and is later compared with the time kept for the row's picture.
    static void product(qint64 id, const QString &name, KeyValues more = {})
    {
        KeyValues v{
            {Product::ID, id}, {Product::NAME, name}, {QStringLiteral("update_time_milli"), QStringLiteral("5")}};
        v.append(more);
        catalogtest::put(Product::TABLE, v);
    }
    static void variant(qint64 id, qint64 productId, const QString &name, KeyValues more = {})
    {
        KeyValues v{{SKU::ID, id}, {SKU::PRODUCT_ID, productId}, {SKU::NAME, name}};
        v.append(more);
        catalogtest::put(SKU::TABLE, v);
    }
    // Returns the column as text, without turning it into a number, so "10" and "10.0" stay
    // different. The key column is the table name followed by _id.
    static QString stored(const QString &table, const QString &column, qint64 id)
    {
        return testdb::row(table, table + QStringLiteral("_id = ") + QString::number(id)).value(column).toString();
    }
    // Puts product and variant ids into one list in row order. This stays unambiguous because the
    // tests give products ids below 10 and variants ids from 11 up.
    static QList<qint64> ids(const Change &c)
    {
        QList<qint64> out;
        for (const Change::Struct &r : c.rows())
            out.append(r.isVariant() ? r.skuId : r.productId);
        return out;
    }

private slots:
    // Type 1 changes by an amount and type 2 by a percentage; direction 1 raises and 0 lowers. An
    // empty rounding leaves the result as it is, otherwise it is the number of trailing whole
    // digits set to zero.
    void calculatePrice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("value"); // the percentage or the amount
        QTest::addColumn<QString>("round");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("sub");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("storedText");
        QTest::newRow("+10 % on 1,250") << 2 << 1 << "10"
                                        << "" << 1250.0 << false << 1375.0 << "1375.0";
        // Multiplying 3 by 1.1 in binary doubles gives 3.3000000000000003; the result has to be
        // the decimal 3.3, as the stored text shows.
        QTest::newRow("3 + 10 % is exact") << 2 << 1 << "10"
                                           << "" << 3.0 << false << 3.3 << "3.3";
        QTest::newRow("-10 % on 0.3") << 2 << 0 << "10"
                                      << "" << 0.3 << false << 0.27 << "0.27";
        QTest::newRow("percent in Persian digits") << 2 << 1 << "۱۰"
                                                   << "" << 1250.0 << false << 1375.0 << "1375.0";
        // A result below zero is returned as it is, not raised to zero; anyNegative reports it.
        QTest::newRow("-500 on 300") << 1 << 0 << "500"
                                     << "" << 300.0 << false << -200.0 << "-200.0";
        // 300 - 500 = -200, and clearing three digits leaves 0. The stored text must be "0.0",
        // without a minus sign.
        QTest::newRow("-500 on 300, N = 3") << 1 << 0 << "500"
                                            << "3" << 300.0 << false << 0.0 << "0.0";
        // Rounding "0" differs from an empty one: it drops the fraction, so 1999.99 becomes 1999.
        QTest::newRow("round 0 on 1,999.99") << 2 << 1 << ""
                                             << "0" << 1999.99 << false << 1999.0 << "1999.0";
        // Digits are cut, not rounded to the nearest: 1999.99 becomes 1900, not 2000.
        QTest::newRow("round 2 on 1,999.99") << 2 << 1 << ""
                                             << "2" << 1999.99 << false << 1900.0 << "1900.0";
        // Cutting goes towards zero for negative prices too: -1234 becomes -1200, not -1300.
        QTest::newRow("-1,234 with N = 2") << 1 << 0 << "1234"
                                           << "2" << 0.0 << false << -1200.0 << "-1200.0";
        QTest::newRow("empty percentage") << 2 << 1 << ""
                                          << "" << 1250.0 << false << 1250.0 << "1250.0";
        QTest::newRow("amount on the sub-unit") << 1 << 1 << "50"
                                                << "" << 100.0 << true << 150.0 << "150.0";
        QTest::newRow("grouped amount") << 1 << 1 << "1,000"
                                        << "" << 100.0 << false << 1100.0 << "1100.0";
    }
    void calculatePrice()
    {
        QFETCH(int, type);
        QFETCH(int, direction);
        QFETCH(QString, value);
        QFETCH(QString, round);
        QFETCH(double, price);
        QFETCH(bool, sub);
        QFETCH(double, expected);
        QFETCH(QString, storedText);
        Change c;
        c.controls.priceField = Change::SellPrice;
        c.controls.changeType = type;
        c.controls.direction = direction;
        (type == Change::Percent ? c.controls.percent : c.controls.amount) = value;
        c.controls.round = round;
        Change::Struct row;
        row.productId = 1;
        row.hasSubUnit = true;
        // The unit not under test gets 7777, so reading the wrong field gives a clearly different
        // result. It also stays above zero under every change in the table, leaving anyNegative to
        // depend on the tested unit alone.
        row.sellPrice = sub ? 7777 : price;
        row.sellPriceSub = sub ? price : 7777;
        const double got = c.calculatePrice(row, sub);
        QCOMPARE(got, expected);
        QCOMPARE(KeyValue::doubleText(got), storedText);
        // Added only now, because anyNegative looks at the listed rows, while calculatePrice takes
        // the row it is given. A price rounded to 0 does not count as negative.
        c.rows().append(row);
        QCOMPARE(c.anyNegative(), expected < 0);
    }

    // The preview follows the typing: a changed percentage, amount or kind of change is read
    // anew.
    void followsControls()
    {
        // Only the percentage is set at first, so this also relies on the defaults: buy price,
        // percentage, upwards.
        Change c;
        Change::Struct row;
        row.productId = 1;
        row.buyPrice = 1250;
        c.controls.percent = QStringLiteral("10");
        QCOMPARE(c.calculatePrice(row, false), 1375.0);
        c.controls.percent = QStringLiteral("20");
        // 1250 + 250: each result starts from the row's own price, not from the 1375 calculated
        // before.
        QCOMPARE(c.calculatePrice(row, false), 1500.0);
        c.controls.changeType = Change::FixedAmount;
        c.controls.amount = QStringLiteral("20");
        QCOMPARE(c.calculatePrice(row, false), 1270.0);
        c.controls.changeType = Change::Percent;
        // The amount and the percentage are kept apart, so switching back finds the 20 % still
        // there.
        QCOMPARE(c.calculatePrice(row, false), 1500.0);
    }

    // Advanced products are listed through their variants; archived rows are listed; a
    // selection keeps only the picked keys; a variant shows its product's unit.
    void loadProducts()
    {
        TestAccount account(QStringLiteral("pc_load"));
        product(1, QStringLiteral("کیف"),
                {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}, {Product::UNIT, QStringLiteral("جفت")}});
        product(2, QStringLiteral("کفش"), {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
        variant(11, 1, QStringLiteral("کیف قرمز"), {{SKU::ARCHIVE, QStringLiteral("1")}});
        variant(21, 2, QStringLiteral("کفش ۴۲"));
        variant(22, 2, QStringLiteral("کفش ۴۳"), {{QStringLiteral("remove"), QStringLiteral("1")}});
        Change c;
        c.loadProducts(std::nullopt);
        // Products 1 and 2 are advanced and do not appear themselves. The archived variant 11 is
        // listed, the removed variant 22 is not.
        QCOMPARE(ids(c), (QList<qint64>{11, 21}));
        QCOMPARE(c.rows().at(0).unit, QStringLiteral("جفت"));
        // Product 2 has no unit, so its variant shows none, whereas the plain product 3 below
        // falls back to a default unit.
        QCOMPARE(c.rows().at(1).unit, QString());

        product(3, QStringLiteral("سیب"),
                {{Product::ARCHIVE, QStringLiteral("1")}, {Product::ZARIB, QStringLiteral("12")}});
        c.loadProducts(std::nullopt);
        // Plain products come before variants.
        QCOMPARE(ids(c), (QList<qint64>{3, 11, 21}));
        // The ZARIB of 12 is what gives this product a sub-unit.
        QVERIFY(c.rows().at(0).hasSubUnit);
        QCOMPARE(c.rows().at(0).unit, QStringLiteral("عدد"));
        // Keys are "product" or "sku" followed by the id. The result keeps the order of the
        // listing, not that of the keys.
        c.loadProducts(QStringList{QStringLiteral("sku21"), QStringLiteral("product3")});
        QCOMPARE(ids(c), (QList<qint64>{3, 21}));
        // An empty selection lists nothing, whereas no selection at all (nullopt) lists
        // everything.
        c.loadProducts(QStringList{});
        QVERIFY(c.rows().isEmpty());
    }

    // Typed prices: only what was typed is compared and written; an untyped row and a row typed
    // with its own price are neither written nor counted; the reload clears the typed prices.
    void saveTyped()
    {
        TestAccount account(QStringLiteral("pc_typed"));
        const KeyValues prices{{Product::BUY_PRICE, QStringLiteral("100")},
                               {Product::BUY_PRICE_SUB, QStringLiteral("10")},
                               {Product::ZARIB, QStringLiteral("12")}};
        product(1, QStringLiteral("الف"), prices);
        product(2, QStringLiteral("ب"), prices);
        product(3, QStringLiteral("پ"), prices);
        Change c;
        c.controls.changeType = Change::Typed;
        c.loadProducts(std::nullopt);
        c.rows()[0].newPrice = 150; // main unit only
        // Equal as a number to the stored "100", so it is no change, although writing it would
        // have altered the text to "100.0".
        c.rows()[2].newPrice = 100; // its own price
        const Change::SaveResult r = c.saveList();
        QVERIFY(r.ok);
        QCOMPARE(r.count, 1);
        QCOMPARE(stored(Product::TABLE, Product::BUY_PRICE, 1), QStringLiteral("150.0"));
        // Still "10" and not "10.0": the sub-unit price was not typed, so its column was left out
        // of the update.
        QCOMPARE(stored(Product::TABLE, Product::BUY_PRICE_SUB, 1), QStringLiteral("10"));
        // A write sets send_to_server to 0, so this counts the products written: only the first.
        QCOMPARE(testdb::count(Product::TABLE, QStringLiteral("send_to_server = 0")), 1);
        QCOMPARE(account.syncStarts(), 1);
        QCOMPARE(c.rows().size(), 3);
        for (const Change::Struct &row : c.rows())
            QVERIFY(!row.newPrice && !row.newPriceSub);
        QCOMPARE(c.rows().at(0).buyPrice, 150.0);
    }

    void nothingChanged()
    {
        TestAccount account(QStringLiteral("pc_none"));
        product(1, QStringLiteral("الف"), {{Product::BUY_PRICE, QStringLiteral("100")}});
        variant(11, 1, QStringLiteral("ب"), {{SKU::BUY_PRICE, QStringLiteral("7.5")}});
        // Prices are compared as numbers, so "100" and "7.5" both equal their unchanged results
        // and no row is written.
        Change c; // percent, nothing typed: every new price is the stored one
        c.loadProducts(std::nullopt);
        const Change::SaveResult r = c.saveList();
        QVERIFY(r.ok);
        QCOMPARE(r.count, 0);
        QCOMPARE(testdb::count(Product::TABLE, QStringLiteral("send_to_server = 0")), 0);
        QCOMPARE(testdb::count(SKU::TABLE, QStringLiteral("send_to_server = 0")), 0);
        QCOMPARE(account.syncStarts(), 0);
        // The message shows the count in Persian digits, so the Persian zero must appear and the
        // ASCII one must not.
        QVERIFY(Change::savedMessage(r.count).contains(QStringLiteral("۰")));
        QVERIFY(!Change::savedMessage(r.count).contains(u'0'));
    }

    // +10 % on three rows (two products, one with a sub-unit, and a variant): all written with
    // one run, or, when the second write fails, none of them and no run.
    void saveAllOrNothing_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("success") << false;
        QTest::newRow("second row fails") << true;
    }
    void saveAllOrNothing()
    {
        QFETCH(bool, fail);
        // Gives each data row its own account, pc_unit_0 and pc_unit_1.
        TestAccount account(QStringLiteral("pc_unit_") + QString::number(fail));
        product(1, QStringLiteral("الف"), {{Product::SELL_PRICE, QStringLiteral("1250")}});
        product(2, QStringLiteral("ب"),
                {{Product::SELL_PRICE, QStringLiteral("3")},
                 {Product::SELL_PRICE_SUB, QStringLiteral("0.5")},
                 {Product::ZARIB, QStringLiteral("6")}});
        // The advanced product is not listed itself; it is there to own variant 41, the third row.
        product(4, QStringLiteral("ت"), {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
        variant(41, 4, QStringLiteral("ت۱"), {{SKU::SELL_PRICE, QStringLiteral("20")}});
        // The trigger lets product 1 be written and aborts on product 2, so there is a finished
        // write to undo. As a TEMP trigger it belongs to the connection and is not stored in the
        // database file.
        if (fail)
            DB::db()
                .prepare(QStringLiteral("CREATE TEMP TRIGGER refuse_second BEFORE UPDATE ON product "
                                        "WHEN OLD.product_id = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END"))
                .exec();
        Change c;
        c.controls.priceField = Change::SellPrice;
        c.controls.percent = QStringLiteral("10");
        c.loadProducts(std::nullopt);
        QCOMPARE(c.rows().size(), 3);
        const Change::SaveResult r = c.saveList();
        QCOMPARE(r.ok, !fail);
        if (fail) {
            // The database's own error text has to reach the caller, and none of the three rows
            // may keep a new price.
            QVERIFY(r.error.contains(QStringLiteral("disk full")));
            QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 1), QStringLiteral("1250"));
            QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 2), QStringLiteral("3"));
            QCOMPARE(stored(SKU::TABLE, SKU::SELL_PRICE, 41), QStringLiteral("20"));
            QCOMPARE(testdb::count(Product::TABLE, QStringLiteral("send_to_server = 0")), 0);
            QCOMPARE(account.syncStarts(), 0);
            QCOMPARE(testdb::count(Img::TABLE), 0);
            // A transaction left open would swallow later writes, so the failed save must have
            // ended its own.
            QVERIFY(!DB::inTransaction());
            // The rows in memory keep the old prices after a failure, so the same change can be
            // tried again without adding up.
            QCOMPARE(c.rows().at(1).sellPrice, 3.0);
            return;
        }
        // Rows are counted, not prices: product 2 has two prices changed, 3 to 3.3 and 0.5 to
        // 0.55, but counts once.
        QCOMPARE(r.count, 3);
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 1), QStringLiteral("1375.0"));
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 2), QStringLiteral("3.3"));
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE_SUB, 2), QStringLiteral("0.55"));
        QCOMPARE(stored(SKU::TABLE, SKU::SELL_PRICE, 41), QStringLiteral("22.0"));
        QCOMPARE(stored(Product::TABLE, QStringLiteral("update_by_user"), 1), account.user);
        QCOMPARE(account.syncStarts(), 1);
        // A user's own write leaves each row's picture as current, so none is fetched again.
        for (const auto &[table, id] : {std::pair{Product::TABLE, 1}, {Product::TABLE, 2}, {SKU::TABLE, 41}})
            QCOMPARE(Img::getLastTryGetImage(table + u'_' + QString::number(id)),
                     stored(table, QStringLiteral("update_time_milli"), id).toLongLong());
    }

    // After a save the rows are the stored ones, as a fresh listing gives them: a product added
    // since the listing is listed but not written; a listed product removed since is written
    // all the same and no longer listed; a name changed since shows.
    void saveListsTheStoredRows()
    {
        TestAccount account(QStringLiteral("pc_rows"));
        product(1, QStringLiteral("الف"), {{Product::BUY_PRICE, QStringLiteral("100")}});
        product(2, QStringLiteral("ب"), {{Product::BUY_PRICE, QStringLiteral("200")}});
        Change c;
        c.controls.percent = QStringLiteral("10");
        c.loadProducts(std::nullopt);
        // From here the database differs from the listing: product 3 is new, product 2 is removed
        // and costs 150, and product 1 has another name. The save still works from the rows listed
        // before.
        product(3, QStringLiteral("پ"), {{Product::BUY_PRICE, QStringLiteral("300")}});
        DB::update(Product::TABLE, {{QStringLiteral("remove"), 1}, {Product::BUY_PRICE, QStringLiteral("150")}},
                   {{Product::ID, 2}}, false);
        DB::update(Product::TABLE, {{Product::NAME, QStringLiteral("الف ۲")}}, {{Product::ID, 1}}, false);
        const Change::SaveResult r = c.saveList();
        QVERIFY(r.ok);
        QCOMPARE(r.count, 2);
        QCOMPARE(stored(Product::TABLE, Product::BUY_PRICE, 1), QStringLiteral("110.0"));
        // 200 + 10 %: calculated from the price that was listed, so the 150 stored in between is
        // overwritten.
        QCOMPARE(stored(Product::TABLE, Product::BUY_PRICE, 2), QStringLiteral("220.0"));
        QCOMPARE(stored(Product::TABLE, Product::BUY_PRICE, 3), QStringLiteral("300"));
        // A second, independent listing serves as the reference for what the save should have
        // reloaded.
        Change fresh;
        fresh.loadProducts(std::nullopt);
        QCOMPARE(ids(c), (QList<qint64>{1, 3}));
        QCOMPARE(ids(c), ids(fresh));
        // Both lists are known to hold the ids 1 and 3 here, so two passes cover every row.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(c.rows().at(i).name, fresh.rows().at(i).name);
            QCOMPARE(c.rows().at(i).buyPrice, fresh.rows().at(i).buyPrice);
        }
        QCOMPARE(c.rows().at(0).name, QStringLiteral("الف ۲"));
    }
};

QTEST_GUILESS_MAIN(tst_PriceChange)
#include "tst_price_change.moc"
