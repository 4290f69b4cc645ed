// The normal product editor's rules without its window: the checks of a save in order, the
// forms in which fields are written, and the online-shop feature list.
#include "CatalogFixture.h"
#include "TempEnv.h"

#include "core/G.h"
#include "db/DB.h"
#include "product/NormalProductForm.h"
#include "product/OnlineFeatures.h"
#include "product/Product.h"

#include <QtTest>

using F = NormalProductForm;
// Runs NormalProductForm and OnlineFeatures without a window; the tests that need stored rows open
// a TestAccount and fill its catalogue through catalogtest::put. A form is built empty or loaded
// from a stored product, its fields are set as typed text, and then check(), insertValues(),
// updateValues() or a label method gives the result to compare. Written columns are compared as
// text through column(), so the exact digits count. Table-driven tests take their rows from the
// matching _data slot, and F::Check is declared as a meta type so that it can be a column there.
Q_DECLARE_METATYPE(F::Check)

class tst_ProductForm : public QObject
{
    Q_OBJECT
    TempEnv env;

    // Gives the text a form would write to one column. A column that is missing gives a marker
    // text in angle brackets, so the tests can tell a column left out of the write from one
    // written as empty.
    static QString column(const KeyValues &v, const QString &name)
    {
        const KeyValue *kv = KeyValue::find(v, name);
        return kv ? kv->text() : QStringLiteral("<absent>");
    }

private slots:
    // Qt Test pairs a slot with its data slot by name: checksInOrder runs once for each row that
    // checksInOrder_data adds. Renaming one of a pair without the other leaves the test with no
    // data to fetch.
    void checksInOrder_data();
    void checksInOrder();
    void passedWarningsAreNotAskedAgain();
    void writtenForms_data();
    void writtenForms();
    void subUnitDecidesZaribOrDetails();
    void unchangedNumbersKeepStoredValues();
    void unreadableFeaturesKeepTheirColumn();
    void labelsAndUnitLine();
    void addingFeatures_data();
    void addingFeatures();
    void featureListForms();
    void discountedPriceLine();
};

// A failing row may break several rules at once, and the expected result shows which check comes
// first: empty name, duplicate name, zero buy price, duplicate code, duplicate barcode. The two
// factor rows break no other rule, so they do not place the factor check in that order.
void tst_ProductForm::checksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("openingSub");
    QTest::addColumn<QString>("buy");
    QTest::addColumn<bool>("hasSub");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<F::Check>("expected");
    // The stored product: "قلم", code "C1", barcode "123".
    QTest::newRow("empty name") << ""
                                << "C1"
                                << "123"
                                << "5"
                                << ""
                                << "0" << false << "" << F::Check::EmptyName;
    // Name, code and barcode match the stored product, and an opening stock of 5 stands against a
    // buy price of 0. Four rules are broken and the name is reported.
    QTest::newRow("duplicate name first") << "قلم"
                                          << "C1"
                                          << "123"
                                          << "5"
                                          << ""
                                          << "0" << false << "" << F::Check::DuplicateName;
    QTest::newRow("zero buy price") << "دفتر"
                                    << "C1"
                                    << "123"
                                    << "5"
                                    << ""
                                    << "0" << false << "" << F::Check::ZeroBuyPrice;
    // The 7 is typed as opening stock of the sub unit while the sub unit is off and the buy price
    // is empty. The price check does not react to it, in contrast to the main-unit 5 in the row
    // above.
    QTest::newRow("sub opening alone raises nothing") << "دفتر"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "7"
                                                      << "" << false << "" << F::Check::Ok;
    QTest::newRow("duplicate code") << "دفتر"
                                    << "C1"
                                    << "123"
                                    << "5"
                                    << ""
                                    << "10" << false << "" << F::Check::DuplicateCode;
    // C2 is a free code, so the check goes on to the barcode. The empty buy price raises nothing
    // because no opening stock is typed.
    QTest::newRow("duplicate barcode") << "دفتر"
                                       << "C2"
                                       << "123"
                                       << ""
                                       << ""
                                       << "" << false << "" << F::Check::DuplicateBarcode;
    QTest::newRow("persian barcode is checked as typed") << "دفتر"
                                                         << ""
                                                         << "۱۲۳"
                                                         << ""
                                                         << ""
                                                         << "" << false << "" << F::Check::Ok;
    QTest::newRow("factor 0") << "دفتر"
                              << ""
                              << ""
                              << ""
                              << ""
                              << "" << true << "0" << F::Check::ZeroFactor;
    QTest::newRow("factor empty") << "دفتر"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "" << true << "" << F::Check::ZeroFactor;
    // The name is not trimmed before the test for emptiness, so three blanks count as a name.
    QTest::newRow("blanks-only name") << "   "
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "" << false << "" << F::Check::Ok;
    QTest::newRow("empty code and barcode skip") << "دفتر"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "" << false << "" << F::Check::Ok;
}

// Types the row's values into a new form and compares the first rule it breaks. Id 0 with edit off
// stands for a product not stored yet; id 5001 with edit on repeats the check as if the stored
// product itself were open.
void tst_ProductForm::checksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, barcode);
    QFETCH(QString, opening);
    QFETCH(QString, openingSub);
    QFETCH(QString, buy);
    QFETCH(bool, hasSub);
    QFETCH(QString, factor);
    QFETCH(F::Check, expected);
    TestAccount account(QStringLiteral("u_checks"));
    catalogtest::put(Product::TABLE, {{Product::ID, qint64(5001)},
                                      {Product::NAME, QStringLiteral("قلم")},
                                      {Product::PRODUCT_CODE, QStringLiteral("C1")},
                                      {Product::BAR_CODE, QStringLiteral("123")}});
    F f;
    f.setText(F::Name, name);
    f.setText(F::Code, code);
    f.setText(F::Barcode, barcode);
    f.setText(F::OpeningMain, opening);
    f.setText(F::OpeningSub, openingSub);
    f.setText(F::BuyPrice, buy);
    f.hasSubUnit = hasSub;
    f.setText(F::Zarib, factor);
    QCOMPARE(f.check(0, false, {}), expected);
    if (expected == F::Check::DuplicateBarcode)
        QVERIFY(F::checkTitle(expected).contains(QStringLiteral("<red>")));
    // The product being edited is not its own duplicate, and an edit never checks the factor.
    if (expected == F::Check::DuplicateName)
        QVERIFY(f.check(5001, true, {}) != F::Check::DuplicateName);
    // The factor rows clash with the stored product in neither name, code nor barcode, so leaving
    // out the factor check is enough to reach Ok.
    if (expected == F::Check::ZeroFactor)
        QCOMPARE(f.check(5001, true, {}), F::Check::Ok);
}

// Walks through a save in which the user accepts the warnings one at a time. Each check() starts
// again at the first rule, and the caller's Switches carry the accepted warnings from one call to
// the next.
void tst_ProductForm::passedWarningsAreNotAskedAgain()
{
    TestAccount account(QStringLiteral("u_switch"));
    catalogtest::put(Product::TABLE, {{Product::ID, qint64(5001)},
                                      {Product::NAME, QStringLiteral("قلم")},
                                      {Product::PRODUCT_CODE, QStringLiteral("C1")}});
    F f;
    f.setText(F::Name, QStringLiteral("قلم"));
    f.setText(F::Code, QStringLiteral("C1"));
    F::Switches s;
    QCOMPARE(f.check(0, false, s), F::Check::DuplicateName);
    s.name = false; // "ذخیره کن"
    QCOMPARE(f.check(0, false, s), F::Check::DuplicateCode);
    // "لغو" changes no switch: the code warning comes again, the name warning does not.
    QCOMPARE(f.check(0, false, s), F::Check::DuplicateCode);
    s.code = false;
    QCOMPARE(f.check(0, false, s), F::Check::Ok);
}

// The field travels as an int, since no meta type is declared here for F::Field; writtenForms
// casts it back. Numbers are written as plain decimal text with at least one decimal: "3" gives
// "3.0" and "12.5" stays as it is.
void tst_ProductForm::writtenForms_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<QString>("written");
    QTest::newRow("whole number") << int(F::SellPrice) << "3"
                                  << "sell_price"
                                  << "3.0";
    QTest::newRow("empty") << int(F::Tax) << ""
                           << "tax"
                           << "0.0";
    QTest::newRow("decimal") << int(F::Weight) << "12.5"
                             << "weight"
                             << "12.5";
    QTest::newRow("grouped price") << int(F::BuyPrice) << "1,250,000"
                                   << "buy_price"
                                   << "1250000.0";
    QTest::newRow("persian digits") << int(F::MinInventory) << "۱۲"
                                    << "min_inventory"
                                    << "12.0";
    // Between the Persian digits stands U+200E, the invisible left-to-right mark. It is dropped
    // and the digits become Latin ones. Unlike the number fields, a barcode gets no ".0".
    QTest::newRow("barcode to latin") << int(F::Barcode) << "۱۲۳\u200e۴"
                                      << "bar_code"
                                      << "1234";
    QTest::newRow("name as typed") << int(F::Name) << "  قلم "
                                   << "name"
                                   << "  قلم ";
    QTest::newRow("discount") << int(F::OnlineOff) << "15"
                              << "online_off"
                              << "15.0";
    // Every digit the field took is kept: no rounding through a double, no exponent.
    QTest::newRow("23 nines") << int(F::SellPrice) << "99,999,999,999,999,999,999,999"
                              << "sell_price"
                              << "99999999999999999999999.0";
    // This is more than a double holds exactly: at this size its neighbours lie 2 apart, so the
    // .25 would be lost and the last whole digit would turn from 7 to 8.
    QTest::newRow("long decimals") << int(F::BuyPrice) << "12345678901234567.25"
                                   << "buy_price"
                                   << "12345678901234567.25";
}

// Checks one field in both write paths, so that an insert and an update cannot drift apart in its
// format. updateValues gets true because some rows read buy_price, a column it leaves out when
// given false.
void tst_ProductForm::writtenForms()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, columnName);
    QFETCH(QString, written);
    F f;
    f.setText(F::Field(field), typed);
    QCOMPARE(column(f.insertValues(7), columnName), written);
    QCOMPARE(column(f.updateValues(true), columnName), written);
}

// The sub-unit tick picks one of two columns. With it the factor goes to ZARIB and DETAILS is left
// out; without it the carton quantity goes to DETAILS as qty and ZARIB is left out. The first part
// fixes what an otherwise empty form writes.
void tst_ProductForm::subUnitDecidesZaribOrDetails()
{
    F f;
    QCOMPARE(f.tagsText(), QString());
    f.tags = {3, 7};
    QCOMPARE(column(f.insertValues(1), Product::TAGS), QStringLiteral("3#7#"));
    QCOMPARE(column(f.insertValues(1), Product::IS_ADVANCED_PRODUCT), QStringLiteral("0"));
    QCOMPARE(column(f.insertValues(1), Product::MAIN_GROUP), QStringLiteral("0"));
    QCOMPARE(column(f.insertValues(1), Product::IS_ONLINE), QStringLiteral("0"));
    QCOMPARE(column(f.insertValues(1), Product::ONLINE_KEY_VALUE), QStringLiteral("[]"));
    QCOMPARE(column(f.insertValues(1), Product::DETAILS), QStringLiteral("{\"qty\":0.0}"));
    QCOMPARE(column(f.insertValues(1), Product::ZARIB), QStringLiteral("<absent>"));
    QCOMPARE(column(f.updateValues(true), Product::IS_ADVANCED_PRODUCT), QStringLiteral("<absent>"));

    // Ticked, sub-unit values typed, unticked: the hidden sub-unit fields are still written.
    f.hasSubUnit = true;
    f.setText(F::UnitSub, QStringLiteral("عدد"));
    f.setText(F::Zarib, QStringLiteral("12"));
    f.setText(F::SellPriceSub, QStringLiteral("90"));
    f.setText(F::CartonQty, QStringLiteral("24"));
    QCOMPARE(column(f.insertValues(1), Product::ZARIB), QStringLiteral("12.0"));
    QCOMPARE(column(f.insertValues(1), Product::DETAILS), QStringLiteral("<absent>"));
    // Unticking clears no text: qty takes the 24 typed while the box was ticked, and the factor 12
    // stays in the form without being written.
    f.hasSubUnit = false;
    const KeyValues v = f.insertValues(1);
    QCOMPARE(column(v, Product::ZARIB), QStringLiteral("<absent>"));
    QCOMPARE(column(v, Product::DETAILS), QStringLiteral("{\"qty\":24.0}"));
    QCOMPARE(column(v, Product::UNIT_SUB), QStringLiteral("عدد"));
    QCOMPARE(column(v, Product::SELL_PRICE_SUB), QStringLiteral("90.0"));
    // Buy prices only with the right.
    QCOMPARE(column(f.updateValues(false), Product::BUY_PRICE), QStringLiteral("<absent>"));
}

// Reads the numbers of a loaded product with no field touched, then with two of them changed.
// Decimals such as 1250.375 and 0.125 must come back whole, or saving a form that was merely
// opened would alter the product.
void tst_ProductForm::unchangedNumbersKeepStoredValues()
{
    TestAccount account(QStringLiteral("u_unchanged"));
    catalogtest::put(Product::TABLE, {{Product::ID, qint64(5001)},
                                      {Product::NAME, QStringLiteral("قلم")},
                                      {Product::BUY_PRICE, QStringLiteral("1250.375")},
                                      {Product::ZARIB, QStringLiteral("0.125")},
                                      {Product::SELL_PRICE, QStringLiteral("2000")},
                                      {Product::DETAILS, QStringLiteral("{\"qty\":6}")}});
    F f = F::load(5001, false);
    QVERIFY(f.hasSubUnit);
    QCOMPARE(f.number(F::BuyPrice), QStringLiteral("1250.375"));
    QCOMPARE(f.number(F::Zarib), QStringLiteral("0.125"));
    QCOMPARE(f.number(F::CartonQty), QStringLiteral("6.0"));
    // A changed field is read as typed.
    f.setText(F::SellPrice, QStringLiteral("2,500"));
    QCOMPARE(f.number(F::SellPrice), QStringLiteral("2500.0"));
    f.setText(F::Zarib, QStringLiteral("0.25"));
    QCOMPARE(f.number(F::Zarib), QStringLiteral("0.25"));

    // Without the buy-price right the fields start empty and a copy writes what they hold.
    F hidden = F::load(5001, true);
    QCOMPARE(hidden.text(F::BuyPrice), QString());
    // The empty field is written as 0.0, so the stored 1250.375 does not reach the copy. An update
    // without the right leaves the column out instead, and the stored price stays.
    QCOMPARE(column(hidden.insertValues(9), Product::BUY_PRICE), QStringLiteral("0.0"));
}

// Protects a feature column that cannot be parsed. load() flags it and gives an empty list, and an
// update returns the raw text as long as the list is not marked as changed.
void tst_ProductForm::unreadableFeaturesKeepTheirColumn()
{
    TestAccount account(QStringLiteral("u_features"));
    catalogtest::put(Product::TABLE, {{Product::ID, qint64(5001)},
                                      {Product::NAME, QStringLiteral("قلم")},
                                      {Product::ONLINE_KEY_VALUE, QStringLiteral("{broken")}});
    catalogtest::put(Product::TABLE,
                     {{Product::ID, qint64(5002)},
                      {Product::NAME, QStringLiteral("دفتر")},
                      {Product::ONLINE_KEY_VALUE, QStringLiteral("[{\"w\":800},{\"p\":2.5},{\"c\":\"آبی\"}]")}});
    F broken = F::load(5001, false);
    QVERIFY(broken.featuresUnreadable);
    QVERIFY(broken.features.isEmpty());
    QCOMPARE(column(broken.updateValues(true), Product::ONLINE_KEY_VALUE), QStringLiteral("{broken"));
    broken.featuresChanged = true;
    QCOMPARE(column(broken.updateValues(true), Product::ONLINE_KEY_VALUE), QStringLiteral("[]"));

    // Numbers read back are written back as those numbers.
    F numbers = F::load(5002, false);
    // 800 and 2.5 must stay bare JSON numbers, without quotes or an added .0, and the entries must
    // keep their order, so that saving without a change leaves the column the same.
    QCOMPARE(column(numbers.updateValues(true), Product::ONLINE_KEY_VALUE),
             QStringLiteral("[{\"w\":800},{\"p\":2.5},{\"c\":\"آبی\"}]"));
}

// Each suffix opens with a blank so that it can be appended to a label. Without a typed unit a
// fallback stands in, and the main unit's fallback depends on the sub-unit tick.
void tst_ProductForm::labelsAndUnitLine()
{
    F f;
    QCOMPARE(f.mainUnitSuffix(), QStringLiteral(" (عدد)"));
    f.hasSubUnit = true;
    QCOMPARE(f.mainUnitSuffix(), QStringLiteral(" (واحد اصلی)"));
    QCOMPARE(f.subUnitSuffix(), QStringLiteral(" (واحد فرعی)"));
    f.setText(F::Unit, QStringLiteral("کارتن"));
    f.setText(F::UnitSub, QStringLiteral("عدد"));
    QCOMPARE(f.mainUnitSuffix(), QStringLiteral(" (کارتن)"));
    QCOMPARE(f.unitExplanation(), QString()); // no factor
    f.setText(F::Zarib, QStringLiteral("12"));
    QCOMPARE(f.unitExplanation(), QStringLiteral("هر کارتن معادل است با <bold>12<//bold> عدد"));
    f.hasSubUnit = false; // computed from the three fields alone
    QVERIFY(!f.unitExplanation().isEmpty());
}

// An empty message means the feature was accepted. Name and value are treated differently: a
// forbidden character in the value refuses the feature with a message naming it, while in the name
// it is just taken out.
void tst_ProductForm::addingFeatures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedValue");
    QTest::newRow("plain") << "جنس"
                           << "پلاستیک"
                           << ""
                           << "جنس"
                           << "پلاستیک";
    QTest::newRow("value a;b refused") << "x"
                                       << "a;b"
                                       << "متن نمی‌تواند شامل کاراکتر ; باشد."
                                       << ""
                                       << "";
    // The value holds > before the apostrophe, yet the message names the apostrophe: the search
    // follows the order of the forbidden list, not the positions in the text.
    QTest::newRow("first in list order") << "x"
                                         << "a>b'c"
                                         << "متن نمی‌تواند شامل کاراکتر ' باشد."
                                         << ""
                                         << "";
    QTest::newRow("name a;b cleaned") << "a;b"
                                      << "v"
                                      << ""
                                      << "ab"
                                      << "v";
    QTest::newRow("quotes only value") << "x"
                                       << "\"\""
                                       << "ویژگی یا مقدار نمی‌تواند خالی باشد."
                                       << ""
                                       << "";
    QTest::newRow("empty name") << ""
                                << "v"
                                << "ویژگی یا مقدار نمی‌تواند خالی باشد."
                                << ""
                                << "";
    QTest::newRow("quotes dropped") << "\"رنگ\""
                                    << "آ\"بی"
                                    << ""
                                    << "رنگ"
                                    << "آبی";
    // Forbidden characters leave the name after the test for emptiness, whereas double quotes are
    // dropped before it. This name therefore passes the test and ends up empty.
    QTest::newRow("name of forbidden only") << "<>"
                                            << "v"
                                            << ""
                                            << ""
                                            << "v";
}

void tst_ProductForm::addingFeatures()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, storedName);
    QFETCH(QString, storedValue);
    KeyValues list{{QStringLiteral("old"), QStringLiteral("1")}};
    QCOMPARE(OnlineFeatures::add(list, name, value), message);
    if (message.isEmpty()) {
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.last().name, storedName);
        QCOMPARE(list.last().text(), storedValue);
    } else {
        QCOMPARE(list.size(), 1);
    }
}

// The list is encoded as a JSON array with one object for each feature, so the same name can occur
// twice in a fixed order; one shared object could not keep both entries reliably.
void tst_ProductForm::featureListForms()
{
    KeyValues list;
    QCOMPARE(OnlineFeatures::encode(list), QStringLiteral("[]"));
    OnlineFeatures::add(list, QStringLiteral("رنگ"), QStringLiteral("قرمز"));
    // A value added here stays text: 800 is encoded in quotes, unlike a bare number loaded from a
    // stored column.
    OnlineFeatures::add(list, QStringLiteral("رنگ"), QStringLiteral("800"));
    QCOMPARE(OnlineFeatures::encode(list), QStringLiteral("[{\"رنگ\":\"قرمز\"},{\"رنگ\":\"800\"}]"));
    const KeyValues back = Product::convertStringToKeyValue(OnlineFeatures::encode(list));
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[1].text(), QStringLiteral("800"));
}

// 10 percent off 1,000 leaves 900, and the comma in the price is understood. The number is looked
// for with contains, so its markup is left open. A zero or empty discount, or a zero price, gives
// an empty text.
void tst_ProductForm::discountedPriceLine()
{
    TestAccount account(QStringLiteral("u_discount"));
    const QString line = OnlineFeatures::discountedPriceLine(QStringLiteral("10"), QStringLiteral("1,000"));
    QVERIFY2(line.startsWith(QStringLiteral("قیمت فروش بعد از کسر تخفیف: ")), qPrintable(line));
    QVERIFY(line.contains(QStringLiteral("900")));
    QVERIFY(line.endsWith(G::currency()));
    QCOMPARE(OnlineFeatures::discountedPriceLine(QStringLiteral("0"), QStringLiteral("1000")), QString());
    QCOMPARE(OnlineFeatures::discountedPriceLine(QString(), QStringLiteral("1000")), QString());
    QCOMPARE(OnlineFeatures::discountedPriceLine(QStringLiteral("10"), QStringLiteral("0")), QString());
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ProductForm)
#include "tst_product_form.moc"
