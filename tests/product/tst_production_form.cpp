// The production formula's figures and its stored form: the total, the rows chosen, copied and
// saved, and the right that saving asks.
#include "../stock/StockFixture.h"
#include "ProductionFixture.h"

#include "account/Access.h"
#include "core/Login.h"
#include "product/ProductionForm.h"
#include "records/Store.h"

#include <QtTest>

#include <limits>

using namespace stocktest;
using namespace productiontest;

// Checks how ProductionForm prices, builds, copies and saves the lines of a production formula.
// Each test opens a TestAccount and then calls catalogue(), which stores two products, a variant
// and a service for the prices, names and formulas to be looked up from. Items are named by keys
// such as product7 or sku12, and what was saved is read back as JSON text through formulaOf(). A
// fee of -1 runs through all the tests and means the item's own price. The list type is declared
// as a metatype so that it can be a column in the test tables.
Q_DECLARE_METATYPE(QList<ListStruct>)

namespace {

// The movement, sub flag, service cost and store are all set to values a new line would not have,
// so copied() can tell whether they were reset. save() compares against the same text to see that
// this formula was left alone.
const QString kGood =
    QStringLiteral("[{\"product_id\":7,\"sku_id\":0,\"service_id\":0,\"inout_id\":5,\"fee\":-1.0,\"count\":2.0,"
                   "\"isSub\":true,\"service_fix_price\":3.0,\"store_id\":2}]");

// Product 7 sells at 1000, variant 12 (of product 11, unit "متر") at 250.5, service 4 at 300.
void catalogue()
{
    // No unit is stored for this product, which lets chosenRows() check the default unit.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(7)},
                                    {QStringLiteral("name"), QStringLiteral("آرد")},
                                    {QStringLiteral("sell_price"), 1000.0},
                                    {QStringLiteral("formula"), kGood}});
    // The formula is deliberately not valid JSON: copying from this product has to fail, and
    // saving on its variant must leave the text as it is.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(11)},
                                    {QStringLiteral("name"), QStringLiteral("پارچه")},
                                    {QStringLiteral("unit"), QStringLiteral("متر")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)},
                                    {QStringLiteral("formula"), QStringLiteral("{broken")}});
    // The variant has no formula and no unit of its own. The first makes copying from it give an
    // empty list, the second makes unitOf() go to product 11.
    put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(12)},
                                {QStringLiteral("product_id"), qint64(11)},
                                {QStringLiteral("name"), QStringLiteral("قرمز")},
                                {QStringLiteral("sell_price"), 250.5}});
    put(QStringLiteral("service"), {{QStringLiteral("service_id"), qint64(4)},
                                    {QStringLiteral("name"), QStringLiteral("دوخت")},
                                    {QStringLiteral("price"), 300.0}});
}

} // namespace

class tst_ProductionForm : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    void total_data()
    {
        QTest::addColumn<QList<ListStruct>>("rows");
        QTest::addColumn<double>("total");
        QTest::newRow("none") << QList<ListStruct>{} << 0.0;
        // Fees other than -1 are used as given, without the catalogue price: 0.1 * 3 + 0.2 * 1 =
        // 0.5.
        QTest::newRow("fixed fees, exact") << QList<ListStruct>{line(7, 0, 0, 0.1, 3), line(0, 0, 4, 0.2, 1)} << 0.5;
        QTest::newRow("product at its price") << QList<ListStruct>{line(7, 0, 0, -1, 2)} << 2000.0;
        // The line names both product 11 and variant 12, and the variant's price wins: 250.5 * 2 =
        // 501.
        QTest::newRow("variant at its price, not its product's") << QList<ListStruct>{line(11, 12, 0, -1, 2)} << 501.0;
        QTest::newRow("service at its price") << QList<ListStruct>{line(0, 0, 4, -1, 1.5)} << 450.0;
        // With no product, variant or service there is no price to look up, so the line counts as
        // 0 and not as -1 * 5.
        QTest::newRow("no item at -1") << QList<ListStruct>{line(0, 0, 0, -1, 5)} << 0.0;
        // 0 is a real fee and does not fall back to the price of 1000. The product adds 0 * 4 and
        // the service 10 * 2, which makes 20.
        QTest::newRow("price cleared to 0") << QList<ListStruct>{line(7, 0, 0, 0, 4), line(0, 0, 4, 10, 2)} << 20.0;
    }
    void total()
    {
        TestAccount acc(QStringLiteral("prod_total"));
        catalogue();
        QFETCH(QList<ListStruct>, rows);
        QTEST(ProductionForm::total(rows), "total");
    }

    void chosenRows()
    {
        TestAccount acc(QStringLiteral("prod_chosen"));
        catalogue();
        // The result follows the order of the keys and does not merge repeats.
        const QList<ListStruct> rows = ProductionForm::linesForKeys(
            {QStringLiteral("product7"), QStringLiteral("sku12"), QStringLiteral("product7")});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).product_id, qint64(7));
        // A chosen row gets the current price written in as its fee, not -1, and starts with a
        // quantity of 1.
        QCOMPARE(rows.at(0).fee, 1000.0);
        QCOMPARE(rows.at(0).count, 1.0);
        QCOMPARE(rows.at(1).sku_id, qint64(12));
        // The key names only the variant; the id of its product is filled in from the catalogue.
        QCOMPARE(rows.at(1).product_id, qint64(11));
        QCOMPARE(rows.at(1).fee, 250.5);
        QCOMPARE(rows.at(2).product_id, qint64(7)); // chosen twice, two rows
        QCOMPARE(ProductionForm::unitOf(rows.at(1)), QStringLiteral("متر"));
        QCOMPARE(ProductionForm::unitOf(rows.at(0)), QStringLiteral("عدد"));
        QCOMPARE(ProductionForm::nameOf(rows.at(1)), QStringLiteral("قرمز"));
        const ListStruct s = ProductionForm::serviceLine(4);
        QCOMPARE(s.service_id, qint64(4));
        QCOMPARE(s.fee, 300.0);
        QCOMPARE(s.count, 1.0);
        QVERIFY(ProductionForm::isService(s));
        // Only rows with a product or a service are handed back.
        QCOMPARE(ProductionForm::result({line(0, 0, 0, 5, 1), s, rows.at(1)}).size(), 2);
    }

    void copied()
    {
        TestAccount acc(QStringLiteral("prod_copy"));
        catalogue();
        // A store other than the 2 in the stored formula, so that a copied line shows which of the
        // two it got.
        Store::setDefStore(3, false);
        const auto good = ProductionForm::copiedFrom(QStringLiteral("product7"));
        QVERIFY(good && good->size() == 1);
        QCOMPARE(good->at(0).product_id, qint64(7));
        // The fee is taken over as -1 and not turned into 1000, so the copy keeps following the
        // item's own price.
        QCOMPARE(good->at(0).fee, -1.0);
        QCOMPARE(good->at(0).count, 2.0);
        // A copy is a new line: the movement, sub flag, cost and store are not taken.
        QCOMPARE(good->at(0).inout_id, qint64(0));
        QVERIFY(!good->at(0).isSub);
        QCOMPARE(good->at(0).service_fix_price, 0.0);
        QCOMPARE(good->at(0).store_id, qint64(3));
        // Two outcomes must be kept apart: an item without a formula gives a list that is empty,
        // while a formula that cannot be read, as on product11 below, gives no list at all.
        const auto none = ProductionForm::copiedFrom(QStringLiteral("sku12"));
        QVERIFY(none && none->isEmpty());
        QVERIFY(!ProductionForm::copiedFrom(QStringLiteral("product11")));
    }

    void save()
    {
        TestAccount acc(QStringLiteral("prod_save"));
        catalogue();
        Store::setDefStore(1, false);
        const QString before = formulaOf(QStringLiteral("product"), 11);
        ProductionForm::save(QStringLiteral("sku12"), {line(7, 0, 0, -1, 2)});
        // The text is compared character by character, so the order of the fields and the form of
        // the numbers, such as -1.0, are part of what is checked.
        QCOMPARE(
            formulaOf(QStringLiteral("sku"), 12),
            QStringLiteral("[{\"product_id\":7,\"sku_id\":0,\"service_id\":0,\"inout_id\":0,\"fee\":-1.0,\"count\":2.0,"
                           "\"isSub\":false,\"service_fix_price\":0.0,\"store_id\":1}]"));
        QCOMPARE(formulaOf(QStringLiteral("product"), 11), before);
        QCOMPARE(formulaOf(QStringLiteral("product"), 7), kGood);
        // Saving no lines stores an empty JSON array and not an empty string.
        ProductionForm::save(QStringLiteral("product7"), {});
        QCOMPARE(formulaOf(QStringLiteral("product"), 7), QStringLiteral("[]"));
        // The first 14 characters are enough to show that the variant's formula is still there
        // after the save on product7.
        QCOMPARE(formulaOf(QStringLiteral("sku"), 12).left(14), QStringLiteral("[{\"product_id\""));
    }

    // With no field in front, the save refuses what the quantity and fee fields refuse, and
    // writes nothing; the fee of -1 (the item's own price) is no typed fee.
    void saveRefusesWhatTheFieldsRefuse_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("negative quantity") << -2.0 << 5.0 << QStringLiteral("مقدار «آرد» نمی\u200cتواند منفی باشد.");
        // NaN has its own row because it is not less than 0, so a check for negative values alone
        // would let it through.
        QTest::newRow("quantity not a number")
            << std::numeric_limits<double>::quiet_NaN() << 5.0 << QStringLiteral("مقدار «آرد» باید عدد باشد.");
        QTest::newRow("infinite fee") << 1.0 << std::numeric_limits<double>::infinity()
                                      << QStringLiteral("فی «آرد» باید عدد باشد.");
        // Only exactly -1 has the special meaning; other negative fees such as -3 are refused.
        QTest::newRow("negative fee") << 1.0 << -3.0 << QStringLiteral("فی «آرد» نمی\u200cتواند منفی باشد.");
        QTest::newRow("own price") << 1.0 << -1.0 << QString();
        // Zero is allowed for both quantity and fee; the limit is below zero.
        QTest::newRow("nothing of it") << 0.0 << 0.0 << QString();
    }

    void saveRefusesWhatTheFieldsRefuse()
    {
        QFETCH(double, count);
        QFETCH(double, fee);
        QFETCH(QString, refusal);
        TestAccount acc(QStringLiteral("prod_refuse"));
        catalogue();
        const QString before = formulaOf(QStringLiteral("sku"), 12);
        // The first line is valid and the second is the one under test. A refusal of the second
        // must keep the first from being written too.
        const QList<ListStruct> rows{line(0, 0, 4, 0.5, 1), line(7, 0, 0, fee, count)};
        // refusal() and save() must give the same text, and an empty string means accepted.
        QCOMPARE(ProductionForm::refusal(rows), refusal);
        QCOMPARE(ProductionForm::save(QStringLiteral("sku12"), rows), refusal);
        if (refusal.isEmpty())
            QVERIFY(formulaOf(QStringLiteral("sku"), 12) != before);
        else
            QCOMPARE(formulaOf(QStringLiteral("sku"), 12), before);
    }

    void saveAsksEditProduct()
    {
        TestAccount acc(QStringLiteral("prod_right"));
        catalogue();
        Login::setLogAsMarketer(true);
        // All rights are denied first, so that the change seen further down can only come from
        // edit_product.
        Access::setAllPermitonsDeny();
        QVERIFY(ProductionForm::saveDenied(QStringLiteral("product7")));
        // A variant has no right of its own here: the same edit_product value decides for sku12
        // and for product7.
        QVERIFY(ProductionForm::saveDenied(QStringLiteral("sku12")));
        Access::setValue(QStringLiteral("edit_product"), 2);
        QVERIFY(!ProductionForm::saveDenied(QStringLiteral("product7")));
        QVERIFY(!ProductionForm::saveDenied(QStringLiteral("sku12")));
        // This class has no cleanup(), so the login mode is put back by the test that changed it.
        Login::setLogAsMarketer(false);
    }
};

QTEST_GUILESS_MAIN(tst_ProductionForm)
#include "tst_production_form.moc"
