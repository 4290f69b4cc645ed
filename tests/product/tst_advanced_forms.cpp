// What the advanced product editor and the variant editor check and write, on a small
// catalogue: an advanced product with the attributes 1 (colour) and 3 (size) and two variants,
// a normal product, and a second advanced product whose variant shares a name.
#include "CatalogFixture.h"

#include "core/ScreenHooks.h"
#include "product/AdvancedProductForm.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/SkuForm.h"

#include <QtTest>

using namespace testdb;
using catalogtest::put;
using F = SkuForm;
using Check = NormalProductForm::Check;

// Lets the check result travel through the columns of a data-driven test. It must stand outside
// any namespace and before the first addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(NormalProductForm::Check)

namespace {

// Text of a column in a set of values about to be written. The fallback keeps a column that is not
// written apart from one written as empty, which matters for columns left out on purpose.
QString val(const KeyValues &values, const char *name)
{
    const KeyValue *kv = KeyValue::find(values, QString::fromUtf8(name));
    return kv ? kv->text() : QStringLiteral("<absent>");
}
// Tells whether the column is written at all, whatever its value.
bool has(const KeyValues &values, const char *name) { return KeyValue::find(values, QString::fromUtf8(name)); }

// Attribute 1 and its values are not written here, although products refer to them and
// attributeText() expects the name "رنگ"; they have to come with the new account.
void catalogue()
{
    put("sku_attribute", {{"sku_attribute_id", 3}, {"name", "سایز"}, {"type", "0"}});
    put("sku_value", {{"sku_value_id", 31}, {"sku_attribute_id", 3}, {"name", "40"}});
    put("sku_value", {{"sku_value_id", 32}, {"sku_attribute_id", 3}, {"name", "41"}});
    // The two lists are stored differently: attributes have the separator in front, "#1#3", and
    // tags have it behind, "3#".
    put("product", {{"product_id", 7001},
                    {"name", "بلوز"},
                    {"is_advanced_product", "1"},
                    {"variables", "#1#3"},
                    {"product_code", "BL"},
                    {"unit", "دست"},
                    {"tax", "9"},
                    {"tags", "3#"}});
    // In the attributes, "a" is the attribute and "b" the chosen value. The sell price has three
    // decimals on purpose: the editor shows two, so a save that wrote back the shown text would be
    // noticed.
    put("sku", {{"sku_id", 8001},
                {"product_id", 7001},
                {"name", "بلوز آبی 40"},
                {"sku_code", "B40"},
                {"bar_code", "111"},
                {"attributes", "[{\"a\":1,\"b\":14},{\"a\":3,\"b\":31}]"},
                {"buy_price", "500"},
                {"sell_price", "1250.375"},
                {"weight", "120"}});
    put("sku",
        {{"sku_id", 8002}, {"product_id", 7001}, {"name", "بلوز سفید 41"}, {"sku_code", "B41"}, {"bar_code", "222"}});
    // A removed variant keeps its row, and its name and code must be free to use again.
    put("sku", {{"sku_id", 8005}, {"product_id", 7001}, {"name", "حذف شده"}, {"sku_code", "GONE"}, {"remove", 1}});
    // A normal product carries code and barcode itself, so the duplicate checks have to look at
    // products as well as variants.
    put("product", {{"product_id", 7002},
                    {"name", "قلم"},
                    {"is_advanced_product", "0"},
                    {"product_code", "P1"},
                    {"bar_code", "333"}});
    // No unit, for the default suffix, and a variant whose name may be reused in product 7001 but
    // whose code may not.
    put("product", {{"product_id", 7003}, {"name", "شال"}, {"is_advanced_product", "1"}, {"variables", "#1"}});
    put("sku", {{"sku_id", 8003}, {"product_id", 7003}, {"name", "بلوز قرمز"}, {"sku_code", "S1"}});
}

} // namespace

// Tests the two forms without any widget: a form is opened from the stored rows or filled by hand,
// its texts are changed, and then its check result or the column values for an insert or update
// are compared. The forms themselves write nothing here; rows come only from the fixture's put().
// Each test, and each data row, opens a fresh account first, because the forms read the catalogue
// from it.
class tst_AdvancedForms : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // A new name per call, "adv_1", "adv_2" and so on, so that data rows do not meet each other's
    // catalogue.
    QString nextUser() { return QStringLiteral("adv_%1").arg(++serial); }

private slots:
    void cleanup() { ScreenHooks::reset(); }

    // The names follow the order of the ids, and an unknown id drops out together with its
    // separator.
    void attributeText_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<qint64>{} << QString();
        QTest::newRow("colour, size") << QList<qint64>{1, 3} << QStringLiteral("رنگ - سایز");
        QTest::newRow("size, colour") << QList<qint64>{3, 1} << QStringLiteral("سایز - رنگ");
        QTest::newRow("one") << QList<qint64>{3} << QStringLiteral("سایز");
        QTest::newRow("unknown first") << QList<qint64>{99, 3} << QStringLiteral("سایز");
    }
    void attributeText()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, text);
        TestAccount account(nextUser());
        catalogue();
        QCOMPARE(AdvancedProductForm::attributeText(ids), text);
    }

    // Columns for a new and for a stored advanced product, then the name check with and without
    // its switch.
    void advancedProductColumns()
    {
        TestAccount account(nextUser());
        catalogue();
        AdvancedProductForm f;
        f.name = QStringLiteral("کیف");
        f.tax = QStringLiteral("9");
        KeyValues v = f.insertValues(42);
        // Fixes the number of columns, so a column added to or lost from the insert is noticed
        // even if it is not named below.
        QCOMPARE(v.size(), qsizetype(9));
        QCOMPARE(val(v, "variables"), QString());
        QCOMPARE(val(v, "tax"), QStringLiteral("9"));
        QCOMPARE(val(v, "is_advanced_product"), QStringLiteral("1"));
        QCOMPARE(val(v, "main_group"), QStringLiteral("0"));
        // The order of choice is kept: 3 before 1 gives "#3#1", not a sorted list.
        f.attributes = {3, 1};
        f.tags = {3, 7};
        v = f.insertValues(42);
        QCOMPARE(val(v, "variables"), QStringLiteral("#3#1"));
        QCOMPARE(val(v, "tags"), QStringLiteral("3#7#"));

        // A stored tax of 9 reopens as 9.0 and is written back as that same value.
        const AdvancedProductForm stored = AdvancedProductForm::load(7001);
        QCOMPARE(stored.tax, QStringLiteral("9.0"));
        QCOMPARE(stored.attributes, (QList<qint64>{1, 3}));
        QCOMPARE(stored.tags, QList<qint64>{3});
        QCOMPARE(stored.unit, QStringLiteral("دست"));
        const KeyValues u = stored.updateValues();
        // An update leaves alone the key and the flag that makes the product an advanced one.
        QVERIFY(!has(u, "product_id") && !has(u, "is_advanced_product"));
        QCOMPARE(val(u, "tax"), QStringLiteral("9.0"));
        QCOMPARE(val(u, "variables"), QStringLiteral("#1#3"));

        QCOMPARE(stored.check(7001, true), Check::Ok);
        // The same name passes for 7001, which owns it, but is a duplicate for id 0, a new
        // product. The second argument turns that warning off, as the next line shows; an empty
        // name is refused even then.
        QCOMPARE(stored.check(0, true), Check::DuplicateName);
        QCOMPARE(stored.check(0, false), Check::Ok);
        QCOMPARE(AdvancedProductForm{}.check(0, false), Check::EmptyName);
    }

    // The pairs a save writes: one per attribute of the product, in the product's order.
    void attributesJson_data()
    {
        QTest::addColumn<QString>("variables");
        QTest::addColumn<QString>("stored"); // null: a new variant
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("no attributes") << QString() << QString() << QStringLiteral("[]") << false;
        QTest::newRow("new, nothing chosen")
            << QStringLiteral("#1#3") << QString() << QStringLiteral("[{\"a\":1,\"b\":0},{\"a\":3,\"b\":0}]") << false;
        // The stored pairs come as 3, 1 and are written as 1, 3, since the product decides the
        // order.
        QTest::newRow("product's order") << QStringLiteral("#1#3")
                                         << QStringLiteral("[{\"a\":3,\"b\":31},{\"a\":1,\"b\":14}]")
                                         << QStringLiteral("[{\"a\":1,\"b\":14},{\"a\":3,\"b\":31}]") << false;
        QTest::newRow("one not chosen") << QStringLiteral("#1#3") << QStringLiteral("[{\"a\":1,\"b\":14}]")
                                        << QStringLiteral("[{\"a\":1,\"b\":14},{\"a\":3,\"b\":0}]") << false;
        // Attribute 1 is no longer among the product's variables, so its pair is dropped and only
        // the choice for 3 survives.
        QTest::newRow("attribute dropped")
            << QStringLiteral("#3") << QStringLiteral("[{\"a\":1,\"b\":14},{\"a\":3,\"b\":32}]")
            << QStringLiteral("[{\"a\":3,\"b\":32}]") << false;
        // Rows with the longer keys are still read, but are written back with "a" and "b".
        QTest::newRow("old keys") << QStringLiteral("#1") << QStringLiteral("[{\"attribute_id\":1,\"value_id\":12}]")
                                  << QStringLiteral("[{\"a\":1,\"b\":12}]") << false;
        // Cut-off JSON counts as nothing chosen: each attribute gets the value 0, and the form
        // flags that the stored text could not be read.
        QTest::newRow("unreadable") << QStringLiteral("#1#3") << QStringLiteral("{\"a\":1")
                                    << QStringLiteral("[{\"a\":1,\"b\":0},{\"a\":3,\"b\":0}]") << true;
        // Valid JSON, but an object where a list is needed, so it is treated like unreadable text.
        QTest::newRow("not an array") << QStringLiteral("#1") << QStringLiteral("{\"a\":1,\"b\":12}")
                                      << QStringLiteral("[{\"a\":1,\"b\":0}]") << true;
    }
    void attributesJson()
    {
        QFETCH(QString, variables);
        QFETCH(QString, stored);
        QFETCH(QString, json);
        QFETCH(bool, unreadable);
        TestAccount account(nextUser());
        put("product", {{"product_id", 50}, {"name", "x"}, {"is_advanced_product", "1"}, {"variables", variables}});
        qint64 sku = 0;
        // Only a null text means a new variant; the id then stays 0 and the form opens without a
        // stored row.
        if (!stored.isNull())
            sku = put("sku", {{"sku_id", 60}, {"product_id", 50}, {"name", "v"}, {"attributes", stored}});
        const SkuForm f = SkuForm::open(50, sku, false, false);
        QCOMPARE(f.attributesJson(), json);
        QCOMPARE(f.attributesUnreadable, unreadable);
        // The insert has to write the same text that attributesJson() gives.
        QCOMPARE(val(f.insertValues(61), "attributes"), json);
    }

    // One row per rule. Names must be unique among the variants of one product, codes and barcodes
    // across products and variants alike; removed rows do not count, nor does the edited variant
    // itself.
    void checks_data()
    {
        QTest::addColumn<qint64>("sku");
        QTest::addColumn<QStringList>("texts"); // name, code, barcode, opening, buy price
        QTest::addColumn<bool>("codeSwitch");
        QTest::addColumn<NormalProductForm::Check>("check");
        // The code warning is on unless a row turns it off.
        const auto row = [](const char *tag, qint64 sku, QStringList texts, Check c, bool codeSwitch = true) {
            QTest::newRow(tag) << sku << texts << codeSwitch << c;
        };
        row("empty name", 0, {"", "", "", "", ""}, Check::EmptyName);
        // Only a truly empty name is refused; spaces are not trimmed away before the check.
        row("blank name passes", 0, {"  ", "", "", "", ""}, Check::Ok);
        row("name of a variant of the product", 0, {"بلوز سفید 41", "", "", "", ""}, Check::DuplicateName);
        row("name of another product's variant", 0, {"بلوز قرمز", "", "", "", ""}, Check::Ok);
        row("name of a removed variant", 0, {"حذف شده", "", "", "", ""}, Check::Ok);
        row("edit, nothing duplicated", 8001, {"بلوز آبی 40", "B40", "111", "", ""}, Check::Ok);
        row("edit, another variant's name", 8001, {"بلوز سفید 41", "", "", "", ""}, Check::DuplicateName);
        // A variant may carry the code of its own product, here "BL", but not that of another one.
        row("own product's code", 0, {"n", "BL", "", "", ""}, Check::Ok);
        row("another product's code", 0, {"n", "P1", "", "", ""}, Check::DuplicateCode);
        row("another variant's code", 0, {"n", "B41", "", "", ""}, Check::DuplicateCode);
        row("another product's variant's code", 0, {"n", "S1", "", "", ""}, Check::DuplicateCode);
        row("removed variant's code", 0, {"n", "GONE", "", "", ""}, Check::Ok);
        row("code warning passed", 0, {"n", "P1", "", "", ""}, Check::Ok, false);
        // "B" begins the codes B40, B41 and BL but equals none of them, so a shared beginning is
        // no duplicate.
        row("one-character code", 0, {"n", "B", "", "", ""}, Check::Ok);
        row("variant's barcode", 0, {"n", "", "111", "", ""}, Check::DuplicateBarcode);
        row("product's barcode", 0, {"n", "", "333", "", ""}, Check::DuplicateBarcode);
        row("edit, own barcode", 8001, {"n", "", "111", "", ""}, Check::Ok);
        // Opening stock needs a price to value it: 5 pieces without one are refused, while 5 at 10
        // pass.
        row("opening stock without buy price", 0, {"n", "", "", "5", ""}, Check::ZeroBuyPrice);
        row("opening stock with buy price", 0, {"n", "", "", "5", "10"}, Check::Ok);
        row("no opening stock", 0, {"n", "", "", "0", ""}, Check::Ok);
        // The opening stock counts only for a new variant, so the missing price does not matter in
        // an edit.
        row("edit has no opening stock", 8002, {"n", "", "", "5", ""}, Check::Ok);
    }
    void checks()
    {
        QFETCH(qint64, sku);
        QFETCH(QStringList, texts);
        QFETCH(bool, codeSwitch);
        QFETCH(NormalProductForm::Check, check);
        TestAccount account(nextUser());
        catalogue();
        SkuForm f = SkuForm::open(7001, sku, false, false);
        // All five texts are set, the empty ones too, so for an edit they replace what was loaded
        // from the row. The order must match the list in checks_data().
        f.setText(F::Name, texts[0]);
        f.setText(F::Code, texts[1]);
        f.setText(F::Barcode, texts[2]);
        f.setText(F::FirstInventory, texts[3]);
        f.setText(F::BuyPrice, texts[4]);
        F::Switches s;
        s.code = codeSwitch;
        QCOMPARE(f.check(s), check);
    }

    // Only a quantity above zero gives a stock row; zero, empty, unreadable and negative texts
    // give none.
    void openingStock_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("row");
        QTest::newRow("4") << QStringLiteral("4") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("x") << QStringLiteral("x") << false;
        QTest::newRow("-2") << QStringLiteral("-2") << false;
    }
    void openingStock()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, row);
        TestAccount account(nextUser());
        catalogue();
        SkuForm f = SkuForm::open(7001, 0, false, false);
        f.setText(F::FirstInventory, quantity);
        const auto r = f.openingStockRow(9, 4, QStringLiteral("1405/09/25 - 10:00:00"));
        QCOMPARE(r.has_value(), row);
        // Without a row there is no value to read, so the optional must not be dereferenced below.
        if (!row)
            return;
        // "4" is written as the decimal "4.0". No buy price was typed, so the price is 0.0; the
        // row is still made, since refusing that case is the task of check().
        QCOMPARE(val(*r, "input"), QStringLiteral("4.0"));
        QCOMPARE(val(*r, "price"), QStringLiteral("0.0"));
        QCOMPARE(val(*r, "fee"), QStringLiteral("0.0"));
        QCOMPARE(val(*r, "store_id"), QStringLiteral("4"));
        QCOMPARE(val(*r, "product_id"), QStringLiteral("7001"));
        QCOMPARE(val(*r, "sku_id"), QStringLiteral("9"));
        QCOMPARE(val(*r, "info"), QStringLiteral("موجودی اولیه"));
    }

    void editWritesBackWhatWasNotChanged()
    {
        TestAccount account(nextUser());
        catalogue();
        // Opened with product id 0: the form finds the product through the variant's own row.
        SkuForm f = SkuForm::open(0, 8001, false, false);
        QCOMPARE(f.productId(), qint64(7001));
        QVERIFY(f.editMode());
        QCOMPARE(f.unitSuffix(), QStringLiteral(" (دست)"));
        // Shown rounded to two decimals and grouped, while the next check expects the exact
        // 1250.375 because the field was not touched. Only a changed text, such as "1,300" below,
        // is parsed and written.
        QCOMPARE(f.text(F::SellPrice), QStringLiteral("1,250.38"));
        KeyValues u = f.updateValues(true);
        QCOMPARE(val(u, "sell_price"), QStringLiteral("1250.375"));
        QCOMPARE(val(u, "buy_price"), QStringLiteral("500.0"));
        QCOMPARE(val(u, "weight"), QStringLiteral("120.0"));
        QCOMPARE(val(u, "online_off"), QStringLiteral("0.0"));
        QVERIFY(!has(u, "sku_id") && !has(u, "product_id"));
        f.setText(F::SellPrice, QStringLiteral("1,300"));
        QCOMPARE(val(f.updateValues(true), "sell_price"), QStringLiteral("1300.0"));

        // Without the buy-price right the field starts empty and the column is not written.
        const SkuForm hidden = SkuForm::open(0, 8001, false, true);
        QCOMPARE(hidden.text(F::BuyPrice), QString());
        QVERIFY(!has(hidden.updateValues(false), "buy_price"));

        // A product without a unit gives the default.
        QCOMPARE(SkuForm::open(7003, 0, false, false).unitSuffix(), QStringLiteral(" (عدد)"));
    }

    // A copy takes over the texts and choices of variant 8001 but has the id 0, so it is saved as
    // an insert and is checked like any new variant.
    void copyIsANewVariantOfTheSameProduct()
    {
        TestAccount account(nextUser());
        catalogue();
        const SkuForm f = SkuForm::open(0, 8001, true, false);
        QVERIFY(!f.editMode());
        QCOMPARE(f.skuId(), qint64(0));
        QCOMPARE(f.productId(), qint64(7001));
        QCOMPARE(f.text(F::Name), QStringLiteral("بلوز آبی 40"));
        const KeyValues v = f.insertValues(9999);
        QCOMPARE(val(v, "sku_id"), QStringLiteral("9999"));
        QCOMPARE(val(v, "product_id"), QStringLiteral("7001"));
        QCOMPARE(val(v, "sku_code"), QStringLiteral("B40"));
        QCOMPARE(val(v, "bar_code"), QStringLiteral("111"));
        // The exact price is carried over too, not the rounded text of the field.
        QCOMPARE(val(v, "sell_price"), QStringLiteral("1250.375"));
        QCOMPARE(val(v, "attributes"), QStringLiteral("[{\"a\":1,\"b\":14},{\"a\":3,\"b\":31}]"));
        // The copy's own warnings: its name, code and barcode are the original's.
        SkuForm::Switches s;
        // The checks run in a fixed order and report the first hit: name, then code, then barcode.
        // Turning off one warning after another brings up the next, as when a user accepts them in
        // turn.
        QCOMPARE(f.check(s), Check::DuplicateName);
        s.name = false;
        QCOMPARE(f.check(s), Check::DuplicateCode);
        s.code = false;
        QCOMPARE(f.check(s), Check::DuplicateBarcode);
    }
};

// No widgets are used, so an application without a GUI is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_AdvancedForms)
#include "tst_advanced_forms.moc"
