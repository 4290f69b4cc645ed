/*
 * Feeds amounts through the movement, product, variant, person and price-change checks, and
 * through the conversion of a double to stored text. The main test runs once per data row: it
 * judges the text first, then hands it to each form with the other needed fields filled in, so the
 * amount alone decides the outcome. Tests that reach the database open an account named from a
 * shared counter. The last test saves a price change that overflows and then scans the tables for
 * texts that are not plain numbers.
 */
#include "CatalogFixture.h"
#include "TempEnv.h"

#include "core/InputFormatters.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/KeyValue.h"
#include "person/PersonEditing.h"
#include "stock/InOutForm.h"
#include "product/NormalProductForm.h"
#include "product/Product.h"
#include "product/SkuForm.h"
#include "product/ProductPriceChange.h"
#include "stock/TransferForm.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace catalogtest;
using Refusal = AmountField::Refusal;

// An amount as the user may hand it to a save (typed, pasted, computed) goes through every core
// check: one that is not a plain number, is negative or longer than an amount field holds is
// refused with the field's message, and nothing of it ever reaches the database as "Infinity",
// "NaN" or an exponent.
class TestAmountChecks : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Raised before each account is opened, giving amounts_1, amounts_2 and so on. The row counts
    // below cover whole tables, so they hold only in an account without rows from an earlier run.
    int serial = 0;

private slots:
    void everyCheckRefusesWhatNoFieldHolds_data();
    void everyCheckRefusesWhatNoFieldHolds();
    void storedNumbersArePlainDecimals_data();
    void storedNumbersArePlainDecimals();
    void hugePriceChangeWritesNothing();
};

void TestAmountChecks::everyCheckRefusesWhatNoFieldHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusal");
    QTest::newRow("1e400") << "1e400" << int(Refusal::NotANumber);
    // Only 100000, well within the length limit: the notation is refused, not the size.
    QTest::newRow("exponent in range") << "1e5" << int(Refusal::NotANumber);
    // Plain digits, but far above the largest double (about 1.8e308), so the length has to be
    // judged on the text.
    QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << int(Refusal::TooManyDigits);
    QTest::newRow("Infinity") << "Infinity" << int(Refusal::NotANumber);
    QTest::newRow("NaN") << "NaN" << int(Refusal::NotANumber);
    // The sign decides, since the value itself is not below zero.
    QTest::newRow("-0") << "-0" << int(Refusal::Negative);
    QTest::newRow("-5") << "-5" << int(Refusal::Negative);
    QTest::newRow("16 digits") << "1234567890123456" << int(Refusal::TooManyDigits);
    // Fifteen whole digits and one decimal make 16, so decimals count towards the limit of 15.
    QTest::newRow("16th digit after the point") << "123456789012345.6" << int(Refusal::TooManyDigits);
    // The longest accepted amount; the grouping commas are not counted.
    QTest::newRow("15 digits") << "123,456,789,012,345" << int(Refusal::None);
    QTest::newRow("comma as the point") << "1.234,5" << int(Refusal::NotANumber);
    QTest::newRow("misplaced group") << "12,34" << int(Refusal::NotANumber);
    // Longer than 15 characters, but leading zeros are not counted, which leaves one digit.
    QTest::newRow("leading zeros") << "000000000000000001" << int(Refusal::None);
    QTest::newRow("Persian digits") << "۱۲۳۴٫۵" << int(Refusal::None);
    QTest::newRow("plain") << "1234.5" << int(Refusal::None);
}

void TestAmountChecks::everyCheckRefusesWhatNoFieldHolds()
{
    QFETCH(QString, text);
    QFETCH(int, refusal);
    TestAccount account(QStringLiteral("amounts_%1").arg(++serial));
    const bool refused = refusal != int(Refusal::None);
    // Settled first, because every expectation below is derived from this verdict.
    QCOMPARE(int(AmountField::judge(text)), refusal);

    // Each check names its own field.
    InOutForm inOut(InOutForm::Args{});
    InOutForm::Typed inOutTyped;
    inOutTyped.count = QStringLiteral("1");
    inOutTyped.fee = text;
    const QString inOutMessage = inOut.check(inOutTyped);
    // A text that reads as no amount keeps the movement forms' own messages (a price of 0).
    const bool readsAsNothing = refusal == int(Refusal::NotANumber) && Test::tDouble(text) == 0;
    // The comparison works both ways: for a text that reads as nothing, the fee's message must be
    // absent.
    QCOMPARE(inOutMessage.startsWith(QStringLiteral("قیمت ")), refused && !readsAsNothing);
    // With the fee emptied, only the count can be refused, and here texts that read as nothing get
    // no exception.
    inOutTyped.fee.clear();
    inOutTyped.count = text;
    QCOMPARE(inOut.check(inOutTyped).startsWith(QStringLiteral("مقدار ")), refused);

    TransferForm transfer(TransferForm::Args{});
    TransferForm::Typed transferTyped;
    transferTyped.count = text;
    QCOMPARE(transfer.check(transferTyped).startsWith(QStringLiteral("مقدار ")), refused);

    NormalProductForm product;
    product.setText(NormalProductForm::Name, QStringLiteral("کالای تازه"));
    product.setText(NormalProductForm::SellPrice, text);
    const auto check = product.check(0, false, {});
    QCOMPARE(check == NormalProductForm::Check::BadNumber, refused);
    QCOMPARE(product.numberRefusal().startsWith(QStringLiteral("قیمت فروش ")), refused);

    // A variant needs an owning product, so one is inserted directly and its id passed to the
    // form.
    const qint64 advanced = DB::insert(QStringLiteral("product"), {{"name", "کالای تنوع‌دار"}}, true);
    SkuForm variant = SkuForm::open(advanced, 0, false, false);
    variant.setText(SkuForm::Name, QStringLiteral("قرمز"));
    variant.setText(SkuForm::SellPrice, text);
    QCOMPARE(variant.check({}) == SkuForm::Check::BadNumber, refused && !readsAsNothing);
    QCOMPARE(variant.numberRefusal().startsWith(QStringLiteral("قیمت فروش ")), refused && !readsAsNothing);

    PersonEditing::Form person;
    person.name = QStringLiteral("شخص");
    person.opening = text;
    QCOMPARE(PersonEditing::openingRefusal(text).startsWith(QStringLiteral("مانده حساب ")), refused);
    // There are three outcomes: an accepted text saves the person and one pay_recive row, a
    // refused text that still yields an amount throws and saves neither, and a refused text
    // without an amount saves the person alone.
    const bool throws = refused && PersonEditing::openingAmount(text).has_value();
    if (throws)
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PersonEditing::insertPerson(person));
    else
        PersonEditing::insertPerson(person);
    QCOMPARE(testdb::count("person", "name = 'شخص'"), throws ? 0 : 1);
    QCOMPARE(testdb::count("pay_recive"), refused ? 0 : 1);

    // No products are loaded, so the percentage alone decides whether the save succeeds.
    ProductPriceChange change;
    change.controls.changeType = ProductPriceChange::Percent;
    change.controls.percent = text;
    const ProductPriceChange::SaveResult saved = change.saveList();
    QCOMPARE(saved.error.startsWith(QStringLiteral("درصد تغییر ")), refused);
    QCOMPARE(saved.ok, !refused);
}

void TestAmountChecks::storedNumbersArePlainDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("whole") << 12000.0 << "12000.0";
    QTest::newRow("1e21") << 1e21 << "1000000000000000000000.0";
    QTest::newRow("1e-7") << 1e-7 << "0.0000001";
    // Finite, so it is converted, not refused; the empty text only skips the exact comparison.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << "";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "";
}

void TestAmountChecks::storedNumbersArePlainDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, stored);
    if (!std::isfinite(value)) {
        QVERIFY_THROWS_EXCEPTION(DbError, KeyValue::doubleText(value));
        return;
    }
    const QString text = KeyValue::doubleText(value);
    if (!stored.isEmpty())
        QCOMPARE(text, stored);
    QVERIFY(!text.contains(QLatin1Char('e')));
    // QCOMPARE compares doubles with a small relative tolerance, so this proves a close match, not
    // identical bits.
    QCOMPARE(text.toDouble(), value);
}

// A percentage that fits its field but takes the prices past what a price field holds: the
// save stops with its message, and no price changes.
void TestAmountChecks::hugePriceChangeWritesNothing()
{
    TestAccount account(QStringLiteral("amounts_%1").arg(++serial));
    const qint64 id = put("product", {{"name", "کالا"}, {"sell_price", "900000000000"}, {"buy_price", "10"}});
    ProductPriceChange change;
    change.loadProducts(std::nullopt);
    change.controls.priceField = ProductPriceChange::SellPrice;
    change.controls.changeType = ProductPriceChange::Percent;
    // Twelve digits fit the field, but 900000000000 raised by this percentage is about 9e21, which
    // has 22 digits.
    change.controls.percent = QStringLiteral("999,999,999,999");
    const ProductPriceChange::SaveResult saved = change.saveList();
    QVERIFY(!saved.ok);
    QCOMPARE(saved.error, ProductPriceChange::tooLargeMessage());
    // The missing ".0" shows the column was not rewritten, since converted doubles end in a
    // decimal part.
    QCOMPARE(Tables::getStringValue("product", "sell_price", id), QStringLiteral("900000000000"));

    // No amount column of the account holds a text that is not a plain number.
    QStringList bad;
    for (const QString &table : testdb::column("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        for (const QString &column : Tables::storedColumns(table)) {
            // The GLOB finds a digit, an e and then a sign or digit, as in 1e5 or 2E-7.
            // QString::arg fills each %1 and leaves %Infinity% alone, as no digit follows its
            // percent signs.
            const QString where = QStringLiteral("typeof(%1) = 'text' AND (%1 LIKE '%Infinity%' OR %1 = 'NaN'"
                                                 " OR %1 GLOB '*[0-9][eE][-+0-9]*')")
                                      .arg(column);
            if (testdb::count(table, where) > 0)
                bad << table + QLatin1Char('.') + column;
        }
    }
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestAmountChecks)
#include "tst_amount_checks.moc"
