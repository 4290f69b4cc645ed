/*
 * Checks the static Product and SKU calls against real database rows: reading records and single
 * columns, duplicate checks, barcode drawing, price and link writes, removal, feature text and the
 * choice of view. A typical test opens a TestAccount under a new user name, writes its rows with
 * put, makes the call, then compares the result or the raw row read back. The write tests also
 * look at send_to_server and the number of sync starts, because a changed row and a started sync
 * are separate effects. The barcode source and the screen hooks are global, so they are reset
 * after each test.
 */
#include "CatalogFixture.h"

#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QRegularExpression>
#include <QtTest>

#include <limits>
#include <stdexcept>

using namespace testdb;
using catalogtest::put;

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The env member is built before the first slot runs and lives until the
// last one has ended.
class tst_Product : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts up over the whole run and is not reset between tests, so no two calls of nextUser
    // give the same name.
    int serial = 0;
    // The counter is raised before use, so the names run shop_1, shop_2 and so on. Data-driven
    // tests call this once per row, which gives every row its own account name.
    QString nextUser() { return QStringLiteral("shop_%1").arg(++serial); }

    // Product 15 (code, barcode), product 16, a removed product 17; live variants 101 of 15
    // and 102 of 16, a removed variant 103 of 15.
    void putDuplicateFixture()
    {
        // Product 15 and its variant 101 carry different barcodes, 111 and 222, so a match shows
        // which table it came from.
        put("product", {{"product_id", 15}, {"name", "Tea"}, {"product_code", "P15"}, {"bar_code", "111"}});
        put("product", {{"product_id", 16}, {"name", "Milk"}, {"product_code", "P16"}});
        // The removed rows use texts found on no live row (Gone, DEL, 999, and below Green, SDEL,
        // 888). A hit on one of them can only mean that the remove flag was ignored.
        put("product",
            {{"product_id", 17}, {"name", "Gone"}, {"product_code", "DEL"}, {"bar_code", "999"}, {"remove", 1}});
        put("sku", {{"sku_id", 101}, {"product_id", 15}, {"name", "Red"}, {"sku_code", "S101"}, {"bar_code", "222"}});
        put("sku", {{"sku_id", 102}, {"product_id", 16}, {"name", "Blue"}, {"sku_code", "S102"}});
        put("sku", {{"sku_id", 103},
                    {"product_id", 15},
                    {"name", "Green"},
                    {"sku_code", "SDEL"},
                    {"bar_code", "888"},
                    {"remove", 1}});
    }

private slots:
    // Runs after every test function and every data row, also when a failed check has left the
    // test early. The digit source and the view hooks set below capture local variables by
    // reference, so leaving them installed would let a later test call into a dead stack frame.
    void cleanup()
    {
        Product::setBarcodeDigitSource({});
        ScreenHooks::reset();
    }

    void getInstance_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QList<qint64>>("expectedTags");
        QTest::addColumn<double>("expectedQty");

        // Tags are accepted with or without a leading separator: both 3#7# and #3#7# give 3 and 7.
        // Details that are empty or not JSON give a quantity of 0 and no error.
        QTest::newRow("editor tags, empty details") << "3#7#"
                                                    << "" << QList<qint64>{3, 7} << 0.0;
        QTest::newRow("grid tags, not JSON") << "#3#7#"
                                             << "qty" << QList<qint64>{3, 7} << 0.0;
        // Pieces that are not positive numbers are dropped: 3#x#0#5 leaves 3 and 5. The details
        // are valid JSON here, but an array has no qty key, so the quantity stays 0.
        QTest::newRow("odd pieces, an array") << "3#x#0#5"
                                              << "[1,2]" << QList<qint64>{3, 5} << 0.0;
        // Repeats are kept and not merged, so the two 4s both come back, while the empty piece and
        // -2 are dropped.
        QTest::newRow("a repeated id, {}") << "#4##4#-2#"
                                           << "{}" << QList<qint64>{4, 4} << 0.0;
        QTest::newRow("qty number") << ""
                                    << "{\"qty\":12}" << QList<qint64>{} << 12.0;
        // A qty stored as JSON text counts the same as a number, and other keys beside it do no
        // harm.
        QTest::newRow("qty text") << ""
                                  << "{\"a\":1,\"qty\":\"12\"}" << QList<qint64>{} << 12.0;
    }

    void getInstance()
    {
        QFETCH(QString, tags);
        QFETCH(QString, details);
        QFETCH(QList<qint64>, expectedTags);
        QFETCH(double, expectedQty);
        TestAccount account(nextUser());
        // Numbers are stored here as users may have typed them: a grouped 12,500 has to read as
        // 12500 and the Persian digits ۱۲ as 12. The row is also marked removed, to show that
        // getInstance does not filter on that flag.
        put("product", {{"product_id", 40},
                        {"name", "Rice"},
                        {"tags", tags},
                        {"details", details},
                        {"is_advanced_product", 1},
                        {"sell_price", "12,500"},
                        {"zarib", "۱۲"},
                        {"main_group", "8"},
                        {"_link", "https://x/40"},
                        {"remove", 1}});
        const Product_i p = Product::getInstance(40);
        QCOMPARE(p.ID, 40);
        QCOMPARE(p.NAME, QStringLiteral("Rice"));
        QCOMPARE(p.TAGS, expectedTags);
        QCOMPARE(p.CARTON_QTY, expectedQty);
        QVERIFY(p.IS_ADVANCED_PRODUCT);
        QCOMPARE(p.SELL_PRICE, 12500.0);
        QCOMPARE(p.ZARIB, 12.0);
        QCOMPARE(p.MAIN_GROUP, 8);
        QCOMPARE(p.LINK, QStringLiteral("https://x/40"));
        // The row above gives no update_time_milli, so the value read back has to be the test
        // clock's stamp.
        QCOMPARE(p.UPDATE_TIME_MILLI, TestAccount::clock);
        QCOMPARE(p.REMOVE, 1); // soft-deleted rows are read
        // With no expiry stored the field holds the largest qint64, not 0, so in a comparison it
        // falls after any real date.
        QCOMPARE(p.NEAREST_EXPIRE, std::numeric_limits<qint64>::max());
    }

    void missingAndOddRows()
    {
        TestAccount account(nextUser());
        // An unknown id does not throw. It gives a record with ID 0, empty text and cleared flags,
        // so callers have to look at ID to tell a missing product from a real one.
        const Product_i none = Product::getInstance(99);
        QCOMPARE(none.ID, 0);
        QVERIFY(!none.IS_ADVANCED_PRODUCT);
        QVERIFY(none.TAGS.isEmpty());
        QVERIFY(none.NAME.isEmpty());
        QCOMPARE(none.NEAREST_EXPIRE, std::numeric_limits<qint64>::max());

        // "1" as text is no advanced flag in the record, but the column reader takes it.
        DB::db().exec("INSERT INTO product (product_id, is_advanced_product, unit, buy_price) "
                      "VALUES (41, '1x', '', 'abc')");
        QVERIFY(!Product::getInstance(41).IS_ADVANCED_PRODUCT);
        // The passed default is used both when the unit column is empty (41) and when there is no
        // such row (99).
        QCOMPARE(Product::getUnit(41, "عدد"), QStringLiteral("عدد"));
        QCOMPARE(Product::getUnit(99, "عدد"), QStringLiteral("عدد"));
        QCOMPARE(Product::getSubUnit(99, "بسته"), QStringLiteral("بسته"));
        // Text that is not a number reads as 0.0, the same as a missing product, so a price of 0
        // does not prove that the row exists.
        QCOMPARE(Product::getPrice(41, "buy_price"), 0.0);
        QCOMPARE(Product::getPrice(99, "sell_price"), 0.0);
        QVERIFY(!Product::isAdvanced(99));
        QVERIFY(!Product::isExist(99));
        QCOMPARE(Product::getName(99), QString());

        put("product", {{"product_id", 42},
                        {"unit", "کارتن"},
                        {"unit_sub", "عدد"},
                        {"zarib", "24.0"},
                        {"tax", "9"},
                        {"variables", "#1#3"},
                        {"insert_by_user", "sara"}});
        put("product", {{"product_id", 43}, {"remove", 1}});
        QCOMPARE(Product::getUnit(42, "عدد"), QStringLiteral("کارتن"));
        // The default is empty here, so the result can only come from the stored unit_sub.
        QCOMPARE(Product::getSubUnit(42, ""), QStringLiteral("عدد"));
        QCOMPARE(Product::getZarib(42), 24.0);
        QCOMPARE(Product::getTax(42), 9.0);
        QCOMPARE(Product::getVariables(42), QStringLiteral("#1#3"));
        QCOMPARE(Product::getInsertUserName(42), QStringLiteral("sara"));
        QVERIFY(Product::isExist(42));
        // isExist counts live rows only, unlike getInstance, which also reads removed ones.
        QVERIFY(!Product::isExist(43));
        // Product 41 was inserted without a remove value and still counts as live; 43 is left out
        // because it is removed.
        QCOMPARE(Product::products(), (QList<qint64>{41, 42}));
    }

    void duplicateChecks_data()
    {
        // The meaning of a and b depends on the check. For name and code, a is the id to leave
        // out; for barcode, a is the product and b the variant; for skuCode, a is the variant; for
        // skuName, a is the product searched in and b the variant to leave out.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("c");
        QTest::addColumn<bool>("expected");

        QTest::newRow("name: own row") << "name"
                                       << "Tea" << 15LL << 0LL << 0LL << false;
        // Id 0 stands for a row not saved yet. It leaves nothing out, so the existing Tea is
        // reported.
        QTest::newRow("name: new") << "name"
                                   << "Tea" << 0LL << 0LL << 0LL << true;
        QTest::newRow("name: other product") << "name"
                                             << "Tea" << 16LL << 0LL << 0LL << true;
        QTest::newRow("name: removed") << "name"
                                       << "Gone" << 0LL << 0LL << 0LL << false;
        QTest::newRow("name: variant names do not count") << "name"
                                                          << "Red" << 0LL << 0LL << 0LL << false;
        QTest::newRow("code: own row") << "code"
                                       << "P15" << 15LL << 0LL << 0LL << false;
        QTest::newRow("code: new") << "code"
                                   << "P15" << 0LL << 0LL << 0LL << true;
        // Product codes and variant codes share one space: a product may not take S101, which
        // belongs to variant 101.
        QTest::newRow("code: of a variant") << "code"
                                            << "S101" << 0LL << 0LL << 0LL << true;
        // The single id is held against both tables, so passing 101 leaves out the variant that
        // owns the code.
        QTest::newRow("code: the variant itself") << "code"
                                                  << "S101" << 101LL << 0LL << 0LL << false;
        QTest::newRow("code: removed product") << "code"
                                               << "DEL" << 0LL << 0LL << 0LL << false;
        QTest::newRow("code: removed variant") << "code"
                                               << "SDEL" << 0LL << 0LL << 0LL << false;
        QTest::newRow("code: case matters") << "code"
                                            << "p15" << 0LL << 0LL << 0LL << false;
        QTest::newRow("barcode: own product") << "barcode"
                                              << "111" << 15LL << 0LL << 0LL << false;
        QTest::newRow("barcode: new") << "barcode"
                                      << "111" << 0LL << 0LL << 0LL << true;
        // Naming product 15 excuses only the product's own barcode. 222 sits on its variant 101
        // and is still reported, because a barcode has to be unique across products and variants.
        QTest::newRow("barcode: on a variant") << "barcode"
                                               << "222" << 15LL << 0LL << 0LL << true;
        // The second id leaves out the variant, so saving variant 101 with its own barcode is no
        // duplicate.
        QTest::newRow("barcode: own variant") << "barcode"
                                              << "222" << 0LL << 101LL << 0LL << false;
        QTest::newRow("barcode: removed rows") << "barcode"
                                               << "999" << 0LL << 0LL << 0LL << false;
        QTest::newRow("barcode: removed variant") << "barcode"
                                                  << "888" << 0LL << 0LL << 0LL << false;
        QTest::newRow("sku code: own id") << "skuCode"
                                          << "S101" << 101LL << 0LL << 0LL << false;
        QTest::newRow("sku code: new") << "skuCode"
                                       << "S101" << 0LL << 0LL << 0LL << true;
        QTest::newRow("sku code: another variant") << "skuCode"
                                                   << "S101" << 102LL << 0LL << 0LL << true;
        // A negative id turns the check off: S101 exists, yet the answer is false. This differs
        // from 0, which leaves nothing out and reports the code.
        QTest::newRow("sku code: negative id") << "skuCode"
                                               << "S101" << -1LL << 0LL << 0LL << false;
        QTest::newRow("sku code: removed") << "skuCode"
                                           << "SDEL" << 0LL << 0LL << 0LL << false;
        // This check looks at variants only, so it is not the mirror of the product code check
        // above, which looks at both tables.
        QTest::newRow("sku code: product codes do not count") << "skuCode"
                                                              << "P15" << 0LL << 0LL << 0LL << false;
        QTest::newRow("sku name: own id") << "skuName"
                                          << "Red" << 15LL << 101LL << 0LL << false;
        QTest::newRow("sku name: new") << "skuName"
                                       << "Red" << 15LL << 0LL << 0LL << true;
        QTest::newRow("sku name: negative id") << "skuName"
                                               << "Red" << 15LL << -1LL << 0LL << false;
        // Variant names have to be unique only within one product. Blue belongs to product 16, so
        // product 15 may use it too.
        QTest::newRow("sku name: other product") << "skuName"
                                                 << "Blue" << 15LL << 0LL << 0LL << false;
        QTest::newRow("sku name: removed") << "skuName"
                                           << "Green" << 15LL << 0LL << 0LL << false;
    }

    // Builds the fixture afresh for every data row under a new account, then sends the row to the
    // call named by check. No row depends on what an earlier one wrote.
    void duplicateChecks()
    {
        QFETCH(QString, check);
        QFETCH(QString, text);
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(bool, expected);
        TestAccount account(nextUser());
        putDuplicateFixture();
        bool found = false;
        // The last branch takes every name not matched before it, so a new kind of check needs its
        // own branch here or it would run as skuName.
        if (check == "name")
            found = Product::isProductExistByName(text, a);
        else if (check == "code")
            found = Product::isProductExistByCode(text, a);
        else if (check == "barcode")
            found = Product::isProductExistByBarCode(text, a, b);
        else if (check == "skuCode")
            found = SKU::isSKUExistByCode(text, a);
        else
            found = SKU::isSkuExistByName(text, a, b);
        QCOMPARE(found, expected);
    }

    void barcodeDrawSkipsTakenCodes()
    {
        TestAccount account(nextUser());
        put("sku", {{"sku_id", 5}, {"product_id", 1}, {"bar_code", "5123456789012"}});
        put("product", {{"product_id", 1}, {"bar_code", "7000000000000"}, {"remove", 1}});
        // Holds 26 digits, enough for exactly two draws of 13. A third draw would read past the
        // end of the script.
        const QString script = QStringLiteral("5123456789012") + QStringLiteral("7000000000000");
        int next = 0;
        QList<QPair<int, int>> ranges;
        // Records the range asked for and returns the next scripted digit whatever that range is,
        // so the ranges can be checked apart from the digits.
        Product::setBarcodeDigitSource([&](int from, int to) {
            ranges.append({from, to});
            return script.at(next++).digitValue();
        });
        // The first draw is a live variant's barcode; a removed product's does not count.
        QCOMPARE(Product::generateBarcodeNumber(), QStringLiteral("7000000000000"));
        // 13 digits for the refused code and 13 for the accepted one: a taken code is thrown away
        // whole and drawn again from its first digit.
        QCOMPARE(next, 26);
        // The first digit is drawn from 1 to 9, so the code never starts with 0 and keeps its 13
        // places. Index 13 is the first digit of the second draw, where the same rule has to hold.
        QCOMPARE(ranges.at(0), qMakePair(1, 9));
        QCOMPARE(ranges.at(1), qMakePair(0, 9));
        QCOMPARE(ranges.at(13), qMakePair(1, 9));

        // An empty function brings back the built-in source. Its digits are not known in advance,
        // so the loop checks only the form of each code.
        Product::setBarcodeDigitSource({});
        static const QRegularExpression form(QStringLiteral("^[1-9][0-9]{12}$"));
        for (int i = 0; i < 200; ++i)
            QVERIFY(form.match(Product::generateBarcodeNumber()).hasMatch());
    }

    void updatePriceStampsAndRefusesOtherColumns()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 20}, {"name", "Tea"}, {"sell_price", "100.0"}});
        // Puts in an old time and another user's name, so the stamps checked below can only come
        // from updatePrice.
        DB::db().exec("UPDATE product SET update_time_milli = '5', update_by_user = 'server'");
        // Sync starts are compared with this earlier count, so starts caused by the setup do not
        // matter.
        const int before = account.syncStarts();
        Product::updatePrice(20, "sell_price", 12500);
        QVariantMap r = row("product", "product_id = 20");
        // Prices are stored as text with a decimal part, so the number 12500 becomes 12500.0 in
        // the column.
        QCOMPARE(r.value("sell_price").toString(), QStringLiteral("12500.0"));
        // A send_to_server of 0 marks the row as waiting to be sent, which goes with the sync
        // start counted below.
        QCOMPARE(r.value("send_to_server").toInt(), 0);
        QCOMPARE(r.value("update_time_milli").toString(), QString::number(TestAccount::clock));
        QCOMPARE(r.value("update_by_user").toString(), account.user);
        QCOMPARE(account.syncStarts(), before + 1);
        QCOMPARE(Product::getPrice(20, "sell_price"), 12500.0);

        // Marks the row as sent and sets an old time again. If a refused column still stamped the
        // row, the whole-row comparison below would show it.
        DB::db().exec("UPDATE product SET send_to_server = 1, update_time_milli = '5'");
        r = row("product", "product_id = 20");
        // The first two are real columns but hold no price, and the third is no column name at
        // all. Each must be refused without an error, a write or a sync start.
        for (const QString &column : {QStringLiteral("name"), QStringLiteral("remove"), QStringLiteral("x = 1 --")})
            Product::updatePrice(20, column, 1);
        QCOMPARE(row("product", "product_id = 20"), r);
        QCOMPARE(account.syncStarts(), before + 1);
        QCOMPARE(Product::getPrice(20, "name"), 0.0);
    }

    void onlineLinkIsNotSentBack()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 21}});
        // Starts from 0, so the 1 found afterwards has to be written by setOnlineLink itself. With
        // the flag at 1 and no sync started, the link is stored without being queued for sending.
        DB::db().exec("UPDATE product SET send_to_server = 0");
        const int before = account.syncStarts();
        Product::setOnlineLink(21, "https://shop/21");
        QCOMPARE(Product::getOnlineLink(21), QStringLiteral("https://shop/21"));
        QCOMPARE(row("product", "product_id = 21").value("send_to_server").toInt(), 1);
        QCOMPARE(account.syncStarts(), before);
    }

    void removeTakesTheVariantsOfAnAdvancedProduct()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 30}, {"is_advanced_product", 0}});
        put("product", {{"product_id", 31}, {"is_advanced_product", 1}});
        // This variant hangs under a product that is not advanced, so removing product 30 must
        // leave it alone. Variant 320 below belongs to product 32, which has no row, and guards
        // against an update that is not limited to one product.
        put("sku", {{"sku_id", 300}, {"product_id", 30}});
        put("sku", {{"sku_id", 310}, {"product_id", 31}});
        put("sku", {{"sku_id", 311}, {"product_id", 31}});
        put("sku", {{"sku_id", 320}, {"product_id", 32}});

        Product::remove(30);
        QCOMPARE(count("product", "product_id = 30 AND remove = 1 AND send_to_server = 0"), 1);
        QCOMPARE(count("sku", "remove = 1"), 0);

        const int before = account.syncStarts();
        Product::remove(31);
        QCOMPARE(count("product", "product_id = 31 AND remove = 1"), 1);
        QCOMPARE(count("sku", "product_id = 31 AND remove = 1 AND send_to_server = 0"), 2);
        // The total over the table is still 2, so only 310 and 311 were removed and variants 300
        // and 320 were left as they were.
        QCOMPARE(count("sku", "remove = 1"), 2);
        QCOMPARE(account.syncStarts(), before + 1); // one unit, one run
    }

    void failedRemoveLeavesBothHalves()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 33}, {"is_advanced_product", 1}});
        put("sku", {{"sku_id", 330}, {"product_id", 33}});
        // The trigger makes only the product half of the removal fail, since it fires on updates
        // of remove in product and not on those in sku. Whatever was done to the variants has to
        // be rolled back with it.
        DB::db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE OF remove ON product BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, Product::remove(33));
        QCOMPARE(count("sku", "remove = 1"), 0);
        // The error must also end the transaction. One left open would take in later writes of the
        // same connection.
        QVERIFY(!DB::inTransaction());
    }

    void plusViewStaysLocal()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 34}});
        const QVariantMap before = row("product", "product_id = 34");
        // Two calls show that the counter adds up. A view is not an edit, so neither the send flag
        // nor the edit time may move.
        Product::plusView(34);
        Product::plusView(34);
        const QVariantMap after = row("product", "product_id = 34");
        QCOMPARE(after.value("view").toInt(), 2);
        QCOMPARE(after.value("send_to_server"), before.value("send_to_server"));
        QCOMPARE(after.value("update_time_milli"), before.value("update_time_milli"));
    }

    void featureList()
    {
        // Empty text means no features and gives an empty list, while text that is present but
        // malformed throws.
        QVERIFY(Product::convertStringToKeyValue("").isEmpty());
        // Each object in the array gives one pair, and a value keeps its type: text, whole number
        // or fraction.
        const KeyValues pairs =
            Product::convertStringToKeyValue(QStringLiteral("[{\"وزن\":\"۲ کیلو\"},{\"z\":12},{\"a\":1.5}]"));
        QCOMPARE(pairs.size(), 3);
        QCOMPARE(pairs[0].name, QStringLiteral("وزن"));
        QCOMPARE(pairs[0].value.toString(), QStringLiteral("۲ کیلو"));
        QCOMPARE(pairs[1].name, QStringLiteral("z")); // stored order, not sorted
        QCOMPARE(pairs[1].value.toLongLong(), 12);
        QCOMPARE(pairs[2].value.toDouble(), 1.5);
        // In turn: an object in place of the array, an element that is no object, an object with
        // no key, a null value, and text that is not JSON.
        for (const char *bad : {"{}", "[1]", "[{}]", "[{\"a\":null}]", "not json"})
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Product::convertStringToKeyValue(QString::fromUtf8(bad)));
    }

    void viewOpensTheViewOfItsKind()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 50}});
        put("product", {{"product_id", 51}, {"is_advanced_product", 1}});
        QStringList opened;
        // Both hooks write to one list, so the comparison below shows which view opened, for which
        // product, in what order, and that nothing opened twice. The name is captured by value
        // because the loop variable is gone when the hook runs.
        for (const QString &name :
             {QStringLiteral("ActivityViewProduct_normal"), QStringLiteral("ActivityViewProduct_advanced")})
            ScreenHooks::set(name, [&opened, name](const ScreenHooks::Args &args, std::function<void()>) {
                opened << name + QLatin1Char(':') + args.value("product_id").toString();
            });
        Product::view(50);
        Product::view(51);
        QCOMPARE(opened, (QStringList{"ActivityViewProduct_normal:50", "ActivityViewProduct_advanced:51"}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Product)
#include "tst_product.moc"
