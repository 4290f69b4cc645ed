/*
 * Exercises product variants: reading, price changes, removal, the text form of their attribute
 * pairs, and the chips made from those pairs. A test opens an account under its own user name,
 * writes rows straight into the tables with put(), calls static functions of SKU, SKU_Attribute or
 * SKU_Value, and reads the rows back with row() or count(). The pair codec needs no account:
 * pairs() decodes a text, encodes it and decodes it again. Screen hooks live outside the class, so
 * cleanup() resets them.
 */
#include "CatalogFixture.h"

#include "core/ScreenHooks.h"
#include "product/AttributeStruct.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/SKU_Attribute.h"
#include "product/SKU_Value.h"

#include <QtTest>

#include <stdexcept>

using namespace testdb;
using catalogtest::put;

using Pairs = QList<AttributeStruct>;
Q_DECLARE_METATYPE(AttributeStruct)

class tst_Variants : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // QtTest runs the functions and data rows on one object, so the counter gives the next account
    // a fresh name: shop_1, then shop_2.
    QString nextUser() { return QStringLiteral("shop_%1").arg(++serial); }

private slots:
    // QtTest calls this after a test function or data row, also after a failed check. The hook in
    // viewOpensTheVariantView() refers to a local variable and must not outlive it.
    void cleanup() { ScreenHooks::reset(); }

    void recordAndReaders()
    {
        TestAccount account(nextUser());
        // The row is marked removed from the start: the checks below show that this hides it from
        // isExist() but not from the readers.
        put("sku", {{"sku_id", 7},
                    {"product_id", 70},
                    {"name", "Red L"},
                    {"sku_code", "C7"},
                    {"attributes", "[{\"a\":1,\"b\":13}]"},
                    {"buy_price", "1,200"},
                    {"sell_price2", "۳۰۰"},
                    {"is_online", "1"},
                    {"insert_by_user", "sara"},
                    {"remove", 1}});
        const SKU_i s = SKU::getInstance(7);
        QCOMPARE(s.ID, 7);
        QCOMPARE(s.PRODUCT_ID, 70);
        QCOMPARE(s.NAME, QStringLiteral("Red L"));
        QCOMPARE(s.ATTRIBUTES, QStringLiteral("[{\"a\":1,\"b\":13}]"));
        // Prices are given as text: the grouping comma in "1,200" is dropped, and the Persian
        // digits of the next price give 300.
        QCOMPARE(s.BUY_PRICE, 1200.0);
        QCOMPARE(s.SELL_PRICE2, 300.0);
        QCOMPARE(s.IS_ONLINE, 1);
        QCOMPARE(s.REMOVE, 1);
        QCOMPARE(SKU::getProuctId(7), 70);
        QCOMPARE(SKU::getInsertUserName(7), QStringLiteral("sara"));
        QVERIFY(!SKU::isExist(7));

        // No row has id 8: the record comes back with id 0 and an empty name, and the single-value
        // readers give 0 instead of failing.
        const SKU_i none = SKU::getInstance(8);
        QCOMPARE(none.ID, 0);
        QVERIFY(none.NAME.isEmpty());
        QCOMPARE(SKU::getPrice(8, "sell_price"), 0.0);
        QCOMPARE(SKU::getProuctId(8), 0);
    }

    void priceColumnsAndRemove()
    {
        TestAccount account(nextUser());
        put("sku", {{"sku_id", 9}, {"product_id", 90}, {"name", "N"}});
        // Taken after put(), so the difference counts the sync starts of the price change alone.
        const int before = account.syncStarts();
        SKU::updatePrice(9, "sell_price2", 3500);
        QCOMPARE(row("sku", "sku_id = 9").value("sell_price2").toString(), QStringLiteral("3500.0"));
        QCOMPARE(row("sku", "sku_id = 9").value("send_to_server").toInt(), 0);
        QCOMPARE(account.syncStarts(), before + 1);
        // A product's sub-unit column is no variant column.
        SKU::updatePrice(9, "buy_price_sub", 1);
        // The column name comes from the caller, so updatePrice() must refuse one that is no
        // variant price; otherwise the name would be overwritten with 1.
        SKU::updatePrice(9, "name", 1);
        QCOMPARE(row("sku", "sku_id = 9").value("name").toString(), QStringLiteral("N"));
        QCOMPARE(SKU::getPrice(9, "name"), 0.0);
        QCOMPARE(account.syncStarts(), before + 1);

        QVERIFY(SKU::isExist(9));
        SKU::remove(9);
        QVERIFY(!SKU::isExist(9));
        QCOMPARE(SKU::getName(9), QStringLiteral("N"));
    }

    void viewOpensTheVariantView()
    {
        qint64 opened = 0;
        ScreenHooks::set("ActivityViewSKU", [&](const ScreenHooks::Args &args, std::function<void()>) {
            opened = args.value("sku_id").toLongLong();
        });
        SKU::view(77);
        QCOMPARE(opened, 77);
    }

    void pairs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Pairs>("expected");

        QTest::newRow("current form") << "[{\"a\":1,\"b\":12},{\"a\":3,\"b\":31}]" << true << Pairs{{1, 12}, {3, 31}};
        QTest::newRow("unquoted keys") << "[{a: 1, b: 12}]" << true << Pairs{{1, 12}};
        QTest::newRow("old names") << "[{\"attribute_id\":1,\"value_id\":12}]" << true << Pairs{{1, 12}};
        QTest::newRow("old names unquoted") << "[{attribute_id: 4, value_id: 40}]" << true << Pairs{{4, 40}};
        QTest::newRow("old and new mixed")
            << "[{\"attribute_id\":1,\"value_id\":12},{\"a\":3,\"b\":31}]" << true << Pairs{{1, 12}, {3, 31}};
        QTest::newRow("no pairs") << "[]" << true << Pairs{};
        // A pair without b, or with a null b, is kept with 0 as its value rather than refused.
        QTest::newRow("no value") << "[{\"a\":5}]" << true << Pairs{{5, 0}};
        QTest::newRow("null value") << "[{\"a\":5,\"b\":null}]" << true << Pairs{{5, 0}};
        // Empty text is an error, unlike [], which is a valid list without pairs. In the failing
        // rows the expected list is not compared.
        QTest::newRow("empty text") << "" << false << Pairs{};
        QTest::newRow("not an array") << "{\"a\":1,\"b\":2}" << false << Pairs{};
        // One bad element refuses the whole text; the good pair before it is not returned.
        QTest::newRow("element not an object") << "[{\"a\":1,\"b\":2},3]" << false << Pairs{};
        QTest::newRow("member not an integer") << "[{\"a\":\"1\",\"b\":2}]" << false << Pairs{};
    }

    void pairs()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(Pairs, expected);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, AttributeStruct::decode(text));
            return;
        }
        const Pairs decoded = AttributeStruct::decode(text);
        QCOMPARE(decoded, expected);
        // Whatever form it came in, it goes out in the current one, and reads back the same.
        const QString encoded = AttributeStruct::encode(decoded);
        QCOMPARE(AttributeStruct::decode(encoded), expected);
        // This row's text is already spelled as encode() writes it, key order and missing spaces
        // included, so it must come out unchanged.
        if (QTest::currentDataTag() == QLatin1String("current form"))
            QCOMPARE(encoded, text);
    }

    void startUpRewritesOldKeys()
    {
        TestAccount account(nextUser());
        const QString old = QStringLiteral("[{\"attribute_id\":1,\"value_id\":12}]");
        put("sku", {{"sku_id", 1}, {"product_id", 10}, {"attributes", old}});
        put("sku", {{"sku_id", 2}, {"product_id", 10}, {"attributes", old}, {"remove", 1}});
        put("sku", {{"sku_id", 3}, {"product_id", 10}, {"attributes", "[{\"a\":1,\"b\":13}]"}});
        // Gives the rows a known old time; a rewritten row then shows the test clock instead of 5.
        DB::db().exec("UPDATE sku SET update_time_milli = '5'");
        // Whole rows are kept, so the later comparison catches a change in whichever column. The
        // removed row must keep its old keys, and the current one has nothing to rewrite.
        const QVariantMap removedBefore = row("sku", "sku_id = 2");
        const QVariantMap currentBefore = row("sku", "sku_id = 3");

        SKU::fixMinifyError();
        const QVariantMap fixed = row("sku", "sku_id = 1");
        QCOMPARE(fixed.value("attributes").toString(), QStringLiteral("[{\"a\":1,\"b\":12}]"));
        QCOMPARE(fixed.value("send_to_server").toInt(), 0);
        QCOMPARE(fixed.value("update_time_milli").toString(), QString::number(TestAccount::clock));
        QCOMPARE(row("sku", "sku_id = 2"), removedBefore);
        QCOMPARE(row("sku", "sku_id = 3"), currentBefore);
    }

    void chips_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QStringList>("texts");

        // The product uses attributes 1 and 3; value 31 "L" belongs to 3, value 12 is black.
        const QStringList both{"L", "مشکی"};
        // Chips follow the order of the pairs, not that of #1#3. Attribute 5 is not among the
        // product's variables, so its pair gives no chip although value 50 exists.
        QTest::newRow("pairs in their order") << "[{\"a\":3,\"b\":31},{\"a\":1,\"b\":12},{\"a\":5,\"b\":50}]" << both;
        QTest::newRow("unquoted keys") << "[{a:3,b:31},{a:1,b:12}]" << both;
        QTest::newRow("old names") << "[{\"attribute_id\":3,\"value_id\":31},{\"attribute_id\":1,\"value_id\":12}]"
                                   << both;
        // AttributeStruct::decode() throws on a bad element, but the chip reader skips the 7 and
        // the pair whose value is 0, and keeps the black one.
        QTest::newRow("no value, not an object") << "[{\"a\":3,\"b\":0},7,{\"a\":1,\"b\":12}]" << QStringList{"مشکی"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("not JSON") << "[{" << QStringList{};
    }

    void chips()
    {
        QFETCH(QString, attributes);
        QFETCH(QStringList, texts);
        TestAccount account(nextUser());
        put("product", {{"product_id", 60}, {"is_advanced_product", 1}, {"variables", "#1#3"}});
        put("sku_attribute", {{"sku_attribute_id", 3}, {"name", "سایز"}, {"type", 0}});
        // Has a colour code although its attribute is of type 0: a chip that took the code without
        // looking at the type would come out red.
        put("sku_value", {{"sku_value_id", 31}, {"sku_attribute_id", 3}, {"name", "L"}, {"color_code", "ff0000"}});
        put("sku_value", {{"sku_value_id", 50}, {"sku_attribute_id", 5}, {"name", "X"}});
        put("sku", {{"sku_id", 600}, {"product_id", 60}, {"attributes", attributes}});

        const QList<AttributeChip> chips = SKU::getAttributeChips(600);
        QStringList shown;
        for (const AttributeChip &c : chips)
            shown << c.text;
        QCOMPARE(shown, texts);
        for (const AttributeChip &c : chips) {
            // Only the colour attribute's values are tinted.
            QCOMPARE(c.color.has_value(), c.text == QStringLiteral("مشکی"));
            if (c.color)
                QCOMPARE(*c.color, QColor(0, 0, 0));
        }
    }

    void attributeAndValueReaders()
    {
        TestAccount account(nextUser());
        // Ids 1, 18 and 20 are not inserted here; a new account already holds them.
        QCOMPARE(SKU_Attribute::getName(1), QStringLiteral("رنگ"));
        QCOMPARE(SKU_Attribute::getType(1), 1);
        QCOMPARE(SKU_Attribute::getType(404), 0);
        QCOMPARE(SKU_Attribute::getName(404), QString());
        QCOMPARE(SKU_Value::getColor(18), QStringLiteral("8b008b"));
        QCOMPARE(SKU_Value::getName(20), QStringLiteral("قهوه\u200cای"));
        QCOMPARE(SKU_Value::getColor(404), QString());

        const int before = account.syncStarts();
        SKU_Value::remove(18);
        // Removal marks the value and leaves send_to_server at 0; the row itself must stay, as the
        // last check reads its name.
        QCOMPARE(count("sku_value", "sku_value_id = 18 AND remove = 1 AND send_to_server = 0"), 1);
        QCOMPARE(account.syncStarts(), before + 1);
        QCOMPARE(SKU_Value::getName(18), QStringLiteral("بنفش")); // still read
    }
};

QTEST_GUILESS_MAIN(tst_Variants)
#include "tst_variants.moc"
