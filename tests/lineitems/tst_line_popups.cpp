// The price history of a line and the rules of the product and return line popups: openings,
// field edits, refusals, the queues, and what an employee without rights may see or change.
#include "LineFixture.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/FreeRowForm.h"
#include "lineitems/InvoiceCostLineForm.h"
#include "lineitems/ProductLineForm.h"
#include "lineitems/ReturnLineForm.h"
#include "lineitems/ServiceLineForm.h"
#include "records/Buy_Sell.h"
#include "records/InvoiceSave.h"
#include "records/Service.h"
#include "product/Product.h"
#include "records/Store.h"

#include <QtTest>

#include <optional>

namespace {

// Gives every data row an account name of its own, since the counter rises with each call:
// lp_history1, lp_history2 and so on.
QString freshUser(const char *stem)
{
    static int n = 0;
    return QString::fromLatin1(stem) + QString::number(++n);
}

using Price = std::optional<double>;

// Sales and other movements of the catalogue's items (local id order is the order below).
void sales()
{
    // Writes one stock movement. A row counts as a sale when its output is above 0, it has an
    // invoice (buySell is not 0) and it is not removed; the rows below break these conditions one
    // at a time.
    const auto row = [](qint64 id, qint64 product, qint64 sku, const QString &output, qint64 buySell, qint64 person,
                        const QString &price, qint64 isSub = 0, qint64 removed = 0) {
        linetest::put(QStringLiteral("in_out"),
                      {{QStringLiteral("in_out_id"), id},
                       {QStringLiteral("product_id"), product},
                       {QStringLiteral("sku_id"), sku},
                       {QStringLiteral("output"), output},
                       {QStringLiteral("input"), QStringLiteral("0")},
                       {QStringLiteral("buy_sell_id"), buySell},
                       {QStringLiteral("person_id"), person},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("is_sub"), isSub},
                       {QStringLiteral("remove"), removed},
                       {QStringLiteral("date_time"),
                        id == 602 ? QStringLiteral("1390/01/05 10:00") : QStringLiteral("1405/09/20 10:00")}});
    };
    // The newest sale is picked by id and not by date: row 602 is dated 1390 and this one 1405,
    // yet 91 is expected as the last price of product 1. Buyer 7 still gets 90, because 602 went
    // to person 8.
    row(601, 1, 0, QStringLiteral("2"), 10, 7, QStringLiteral("90"));
    row(602, 1, 0, QStringLiteral("0.5"), 11, 8, QStringLiteral("91")); // half a unit, years ago
    row(603, 1, 0, QStringLiteral("3"), 12, 7, QStringLiteral("92"), 0, 1); // removed
    row(604, 1, 0, QStringLiteral("0"), 13, 7, QStringLiteral("93")); // bought, not sold
    // The two rows of product 3 differ in unit: 150 for a sub-unit here and 1700 for a main unit
    // in the next. A line must be shown the one for its own unit.
    row(605, 3, 0, QStringLiteral("1"), 14, 0, QStringLiteral("150"), 1);
    row(606, 3, 0, QStringLiteral("1"), 15, 7, QStringLiteral("1700"));
    // Marked as a sub-unit sale on purpose. A variant is asked for with isSub false and must find
    // this row all the same.
    row(607, 4, 41, QStringLiteral("1"), 16, 7, QStringLiteral("40"), 1);
    row(608, 2, 0, QStringLiteral("1"), 0, 7, QStringLiteral("250")); // no invoice
}

// Service 81 at 50,000 with a cost of 30,000 and tax 9; invoice cost 91 at 50,000 a "بار".
void prices()
{
    // Overwrites rows that linetest::catalogue() has put in, so it has to run after that call and
    // before a form reads the service or the cost.
    DB::db().exec(QStringLiteral(
        "UPDATE service SET price = '50000', fix_price = '30000', tax = '9', unit = 'ساعت' WHERE service_id = 81"));
    DB::db().exec(QStringLiteral("UPDATE invoice_cost SET price = '50000', unit = 'بار' WHERE invoice_cost_id = 91"));
}

// Starts from no rights at all and adds the listed ones, so a test states the whole of what its
// employee may do. A later Access::setValue() can change a single right and leave the others as
// they are.
void employee(std::initializer_list<std::pair<const char *, int>> rights)
{
    Login::setLogAsMarketer(true);
    Access::setAllPermitonsDeny();
    for (const auto &[right, value] : rights)
        Access::setValue(QString::fromLatin1(right), value);
}

} // namespace

// The tests drive the popup forms directly: a form is built from a key, an id or an existing line,
// edited through its edit functions and then saved or left to go out of scope. Results are read
// from the form's line and from maker.lines.
class tst_LinePopups : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // Runs after each data row. The login flag and the default price column are settings that
    // outlast a test body, and returnOpening() changes both; a leftover sell_price2 would alter
    // the fees other return tests expect.
    void cleanup()
    {
        Login::setLogAsMarketer(false);
        MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("def_sell_price"), QString());
    }

    // An empty Price means that no price is known, which is different from a price of 0. The
    // column "before" is what the line already holds for its last prices when the history is
    // loaded.
    void history_data()
    {
        QTest::addColumn<qint64>("product");
        QTest::addColumn<qint64>("sku");
        QTest::addColumn<bool>("isSub");
        QTest::addColumn<qint64>("buyer");
        QTest::addColumn<Price>("before");
        QTest::addColumn<Price>("first");
        QTest::addColumn<Price>("second");
        QTest::addColumn<Price>("last");
        QTest::addColumn<Price>("toPerson");
        // Half a unit sold counts, years ago too; removed rows and purchases never.
        QTest::newRow("product") << qint64(1) << qint64(0) << false << qint64(7) << Price() << Price(100) << Price(150)
                                 << Price(91) << Price(90);
        QTest::newRow("the other buyer") << qint64(1) << qint64(0) << false << qint64(8) << Price() << Price(100)
                                         << Price(150) << Price(91) << Price(91);
        // Product 2 has one movement, row 608, and that has no invoice, so both last prices stay
        // empty. Its second price is a stored 0, not an empty value.
        QTest::newRow("never sold") << qint64(2) << qint64(0) << false << qint64(7) << Price() << Price(200) << Price(0)
                                    << Price() << Price();
        // When no sale is found the line's last prices are left alone: the 5 set beforehand is
        // still there, while first and second are filled from the catalogue.
        QTest::newRow("no row keeps the old value") << qint64(2) << qint64(0) << false << qint64(7) << Price(5)
                                                    << Price(200) << Price(0) << Price(5) << Price(5);
        // Buyer 0 is matched like any other person id: row 605 has person 0, so 150 is also the
        // price to that person. In the next row the main-unit sale went to person 7, and the price
        // to the person stays empty.
        QTest::newRow("sub-unit rows only") << qint64(3) << qint64(0) << true << qint64(0) << Price() << Price(160)
                                            << Price(170) << Price(150) << Price(150);
        QTest::newRow("main-unit rows only") << qint64(3) << qint64(0) << false << qint64(0) << Price() << Price(1800)
                                             << Price(1900) << Price(1700) << Price();
        QTest::newRow("variant ignores the unit") << qint64(4) << qint64(41) << false << qint64(7) << Price()
                                                  << Price(41) << Price(82) << Price(40) << Price(40);
        // A service has no history and gets no first or second price either; the four fields stay
        // empty.
        QTest::newRow("service") << qint64(0) << qint64(0) << false << qint64(7) << Price() << Price() << Price()
                                 << Price() << Price();
    }
    void history()
    {
        TestAccount acc(freshUser("lp_history"));
        linetest::catalogue(acc.user);
        sales();
        QFETCH(qint64, buyer);
        ListMaker maker(2, {.buyer_id = buyer});
        ListStruct line;
        QFETCH(qint64, product);
        QFETCH(qint64, sku);
        QFETCH(bool, isSub);
        QFETCH(Price, before);
        line.product_id = product;
        line.sku_id = sku;
        // Product 0 in the table marks the service case, and the line then points at service 81
        // instead.
        line.service_id = product == 0 ? 81 : 0;
        line.isSub = isSub;
        // Both fields start from the same value, so a check can tell a field that was written from
        // one that was left alone.
        line.lastSalePrice = before;
        line.lastSaleToPersonPrice = before;
        maker.state().loadHistoryPrice(line);
        QTEST(line.firstPrice, "first");
        QTEST(line.secondPrice, "second");
        QTEST(line.lastSalePrice, "last");
        QTEST(line.lastSaleToPersonPrice, "toPerson");
    }

    // Asks SQLite how it would run the four last-sale statements: product or variant, to anyone or
    // to one person. The plan depends on the tables and indexes, so no catalogue is filled, and
    // the statement's parameters need no values.
    void historyUsesTheItemIndexes()
    {
        TestAccount acc(freshUser("lp_plan"));
        for (const bool variant : {false, true}) {
            for (const bool toPerson : {false, true}) {
                SqlStatement st = DB::db().prepare(QStringLiteral("EXPLAIN QUERY PLAN ")
                                                   + ListMakerState::lastSaleStatement(variant, toPerson));
                QString plan;
                // Column 3 of the EXPLAIN QUERY PLAN output holds the readable description of a
                // step. The steps are joined so that one search covers the whole plan.
                while (st.step())
                    plan += st.text(3) + u'\n';
                QVERIFY2(
                    plan.contains(variant ? QStringLiteral("INDEX sku_id_a") : QStringLiteral("INDEX product_id_a")),
                    qPrintable(plan));
                // This text in a plan means that SQLite sorts the rows in a temporary structure.
                // Without it the rows already come in the wanted order from the index, so the
                // newest sale does not require sorting an item's whole history.
                QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
            }
        }
    }

    // The list starts with the price being typed, followed by the stored and past ones. A second
    // price of 0 is left out, as for product 2, but a missing last sale is listed as 0. Modes 1
    // and 4 offer no choices.
    void priceChoices_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("with a second price")
            << 2 << "product1" << QStringList{"قیمت جدید", "قیمت اول", "قیمت دوم", "آخرین فروش", "آخرین فروش به شخص"}
            << QList<double>{1234.5, 100, 150, 91, 90};
        QTest::newRow("without") << 2 << "product2"
                                 << QStringList{"قیمت جدید", "قیمت اول", "آخرین فروش", "آخرین فروش به شخص"}
                                 << QList<double>{1234.5, 200, 0, 0};
        QTest::newRow("service") << 5 << "" << QStringList{"قیمت جدید", "قیمت اول", "آخرین فروش", "آخرین فروش به شخص"}
                                 << QList<double>{1234.5, 0, 0, 0};
        QTest::newRow("purchase") << 1 << "product1" << QStringList{} << QList<double>{};
        QTest::newRow("return to a supplier") << 4 << "product1" << QStringList{} << QList<double>{};
    }
    void priceChoices()
    {
        TestAccount acc(freshUser("lp_choices"));
        linetest::catalogue(acc.user);
        sales();
        QFETCH(int, mode);
        QFETCH(QString, key);
        ListMaker maker(mode, {.buyer_id = 7});
        ListStruct line;
        // An empty key stands for the service case, because readItem() is used here with product
        // keys.
        if (key.isEmpty())
            line.service_id = 81;
        else
            maker.state().readItem(line, key, QString(), QString());
        // The typed text is read with its comma dropped, giving 1234.5. The last sales 91 and 90
        // are expected although this test does not call loadHistoryPrice() itself.
        const QList<ListMakerState::PriceChoice> choices = maker.state().priceChoices(line, QStringLiteral("1,234.5"));
        QStringList labels;
        QList<double> values;
        for (const auto &c : choices) {
            labels << c.label;
            values << c.value;
            // The typed price is the one entry that must not be flagged as drawn; the stored and
            // past prices are.
            QCOMPARE(c.drawn, c.label != QStringLiteral("قیمت جدید"));
        }
        QTEST(labels, "labels");
        QTEST(values, "values");
    }

    // A key is the kind followed by the id, as in product1 or sku41. The mode decides which price
    // column fills the fee: product 3 opens at its buy_price of 1200 in mode 1.
    void productOpening_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("canSwitch");
        QTest::newRow("product") << 2 << "product1"
                                 << "سیب"
                                 << "عدد" << 100.0 << 9.0 << "sell_price" << false;
        // The popup's name joins the product's and the variant's, and the tax is that of the
        // parent, product 4, which the test sets to 4. The fee is the variant's own 41.
        QTest::newRow("variant") << 2 << "sku41"
                                 << "کیف قرمز"
                                 << "عدد" << 41.0 << 4.0 << "sell_price" << false;
        QTest::newRow("sub-units, bought") << 1 << "product3"
                                           << "شیر"
                                           << "کارتن" << 1200.0 << 0.0 << "buy_price" << true;
        // A missing product opens as a line without name, unit, price or price column. The id from
        // the key is still kept, as the last check of the test shows.
        QTest::newRow("no such product") << 2 << "product999"
                                         << ""
                                         << "" << 0.0 << 0.0 << "" << false;
    }
    void productOpening()
    {
        TestAccount acc(freshUser("lp_open"));
        linetest::catalogue(acc.user);
        // The two taxes differ, so a variant that took its tax from the wrong product would be
        // noticed. They must be set before the form is built, since it reads them on opening.
        DB::db().exec(QStringLiteral("UPDATE product SET tax = '9' WHERE product_id = 1"));
        DB::db().exec(QStringLiteral("UPDATE product SET tax = '4' WHERE product_id = 4"));
        QFETCH(int, mode);
        QFETCH(QString, key);
        ListMaker maker(mode);
        // Built from a key alone, the form makes a line of its own, which maker.lines does not
        // contain until save().
        ProductLineForm form(maker.state(), key);
        const ListStruct &l = *form.line();
        QVERIFY(form.isNew());
        QTEST(l.name, "name");
        QTEST(l.unit, "unit");
        QTEST(l.fee, "fee");
        QTEST(l.tax, "tax");
        QTEST(l.selectedPriceColumName, "column");
        QTEST(form.canSwitchUnit(), "canSwitch");
        QCOMPARE(l.count, 1.0);
        QCOMPARE(l.store_id, Store::defStore());
        // The field's text is the formatted fee, so the comparison goes through the same formatter
        // instead of a fixed string.
        QCOMPARE(form.fee.text, Formater::formater(l.fee));
        QVERIFY(maker.lines.isEmpty()); // only the save adds it
        QCOMPARE(form.countLabel(), l.unit);
        if (key == QLatin1String("product999"))
            QCOMPARE(l.product_id, qint64(999));
    }

    // Opening and closing an existing line writes nothing: no number is cut to the shown
    // decimals, the tax stays the one it was sold with, a hidden buy price stays.
    void existingLineUntouched_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("denied");
        QTest::newRow("sale") << 2 << false;
        QTest::newRow("purchase, buy price hidden") << 1 << true;
    }
    // The line gets values that a round trip through formatted text or a fresh look at the
    // catalogue could change. The test then opens and closes two kinds of popup on it and
    // compares.
    void existingLineUntouched()
    {
        TestAccount acc(freshUser("lp_keep"));
        linetest::catalogue(acc.user);
        QFETCH(int, mode);
        QFETCH(bool, denied);
        if (denied)
            employee({{"view_buy_price", 0}, {"view_inventory", 2}});
        DB::db().exec(QStringLiteral("UPDATE product SET tax = '9' WHERE product_id = 2"));
        ListMaker maker(mode);
        maker.haveTax = true;
        // Adds the product to maker.lines and returns the shared line, so the changes below act on
        // the line in the list.
        auto line = maker.state().loadProductToListFast(QStringLiteral("product2"));
        line->fee = 12345.678;
        line->count = 0.125;
        line->off = 0.333;
        // Differs from the product's present tax of 9, so a popup that took the tax from the
        // catalogue again would be caught.
        line->tax = 5;
        // A copy of the struct and not another pointer to the line; otherwise the comparisons
        // below would compare the line with itself.
        const ListStruct before = *line;
        {
            // Given a line, the form works on that one and is not new. Choosing the store it
            // already has must not count as an edit, and the form closes at the end of the block.
            ProductLineForm form(maker.state(), QString(), line);
            QVERIFY(!form.isNew());
            form.chooseStore(line->store_id);
        }
        {
            ReturnLineForm form(maker.state(), QString(), 0, line);
        }
        QCOMPARE(line->fee, before.fee);
        QCOMPARE(line->count, before.count);
        QCOMPARE(line->off, before.off);
        QCOMPARE(line->tax, 5.0);
        QCOMPARE(maker.lines.size(), qsizetype(1));
        // An edit writes its field only.
        ProductLineForm form(maker.state(), QString(), line);
        // Editing the count must not write the other fields back from their shown text: the fee
        // keeps its 12345.678.
        form.editCount(QStringLiteral("3"));
        QCOMPARE(line->count, 3.0);
        QCOMPARE(line->fee, before.fee);
        // A new line of the denied employee is not priced.
        if (denied) {
            ProductLineForm fresh(maker.state(), QStringLiteral("product1"));
            QCOMPARE(fresh.line()->fee, 0.0);
        }
    }

    // The right to see stock has three levels: 0 for none, 1 for the employee's own items and 2
    // for all. Where the stock may not be seen, the text is empty and gives no hint that something
    // is hidden.
    void stockInStoreField_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stock");
        QTest::newRow("none") << 0 << "product1"
                              << "";
        QTest::newRow("own, own row") << 1 << "product1" << QString(" (موجودی: %1 عدد)").arg(Formater::formater(5));
        QTest::newRow("own, another's row") << 1 << "product2"
                                            << "";
        // The word sub is a marker for the test and not the expected text. Such a product's stock
        // is told in two units, and the test looks for both unit names.
        QTest::newRow("all, sub-units") << 2 << "product3"
                                        << "sub";
        QTest::newRow("all, variant") << 2 << "sku41" << QString(" (موجودی: %1 عدد)").arg(Formater::formater(3));
    }
    void stockInStoreField()
    {
        TestAccount acc(freshUser("lp_stock"));
        linetest::catalogue(acc.user);
        QFETCH(int, right);
        QFETCH(QString, key);
        QFETCH(QString, stock);
        employee({{"view_inventory", right}, {"view_product", 2}});
        ListMaker maker(2);
        ProductLineForm form(maker.state(), key);
        if (stock == QLatin1String("sub"))
            QVERIFY2(form.stockText().contains(QStringLiteral("کارتن"))
                         && form.stockText().contains(QStringLiteral("عدد")),
                     qPrintable(form.stockText()));
        else
            QCOMPARE(form.stockText(), stock);
        // The store field is the store's name followed directly by the stock text, which brings
        // its own leading space.
        QCOMPARE(form.store.text, Store::getName(Store::defStore()) + form.stockText());
    }

    // An invoice removed leaves its products' stock flagged stale; the popup recomputes such a
    // product before it shows the stock, as the save's check does.
    void stockRecomputedWhenFlagged()
    {
        // Sells 3 of a new product that has no stock, which leaves -3. Removing the invoice marks
        // the product, and the next opening must show 0.
        TestAccount acc(freshUser("lp_stale"));
        const qint64 product = DB::insert("product", {{"name", "گچ"}, {"unit", "کیسه"}}, true);
        InvoiceSave::Request r;
        r.id = DB::generateRandomNumber("buy_sell");
        r.buyer = DB::insert("person", {{"name", "مشتری"}}, true);
        r.seller = -1;
        r.drawNumber = true;
        ListStruct line;
        line.product_id = product;
        line.name = "گچ";
        line.fee = 100;
        line.count = 3;
        line.store_id = Store::defStore();
        // The request holds its lines by value, so the line is filled in completely before it is
        // put in.
        r.lines = {line};
        InvoiceSave::write(r);
        const QString key = QStringLiteral("product") + QString::number(product);
        ListMaker maker(2);
        QCOMPARE(ProductLineForm(maker.state(), key).stockText(),
                 QString(" (موجودی: %1 کیسه)").arg(Formater::formater(-3)));
        Buy_Sell::remove(r.id);
        // Checked before the next popup is opened: removing the invoice sets the flag but does not
        // recompute. It is 0 again after the opening, so the form did that work and cleared the
        // flag.
        QCOMPARE(Tables::getIntValue("product", "must_update", product), qint64(1));
        QCOMPARE(ProductLineForm(maker.state(), key).stockText(),
                 QString(" (موجودی: %1 کیسه)").arg(Formater::formater(0)));
        QCOMPARE(Tables::getIntValue("product", "must_update", product), qint64(0));
    }

    // An empty refusal means that the save succeeds. A row sum of 0 is allowed, by a discount of
    // 100 percent or by a price of 0; only a sum below 0 is turned down.
    void productSave_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("percent 100") << "100"
                                     << "0"
                                     << "100"
                                     << "";
        // The fee is 0, so the sum is not negative here. The refusal must come from the percentage
        // itself being above 100.
        QTest::newRow("percent 100.5")
            << "0"
            << "0"
            << "100.5"
            << "تخفیف درصدی نمی‌تواند بالای ۱۰۰ درصد باشد.";
        // The sum would still be above 0 with both discounts taken off, so this row is refused
        // just for using the two together.
        QTest::newRow("both")
            << "100"
            << "5"
            << "10"
            << "تخفیف درصدی و تخفیف مبلغی همزمان قابل استفاده نیست. لطفا یکی از تخفیف‌ها را حذف کنید.";
        QTest::newRow("amount alone") << "100"
                                      << "5"
                                      << "0"
                                      << "";
        QTest::newRow("sum 0") << "0"
                               << "0"
                               << "0"
                               << "";
        // With a count of 1 the sum is 100 - 150 = -50. The empty percentage reads as 0 and does
        // not clash with the amount.
        QTest::newRow("negative") << "100"
                                  << "150"
                                  << ""
                                  << "جمع ردیف نمی‌تواند منفی باشد";
    }
    void productSave()
    {
        TestAccount acc(freshUser("lp_save"));
        linetest::catalogue(acc.user);
        int refreshes = 0;
        // The callback counts how often the form asks the editor to refresh, which the three edits
        // below must each do before anything is saved.
        ListMaker maker(2, {.rootRefresh = [&] { ++refreshes; }});
        ProductLineForm form(maker.state(), QStringLiteral("product1"));
        QFETCH(QString, fee);
        QFETCH(QString, off);
        QFETCH(QString, percent);
        form.editFee(fee);
        form.editOff(off);
        form.editOffPercent(percent);
        QVERIFY(refreshes >= 3); // the editor's totals follow each field
        const LinePopupForm::Outcome out = form.save();
        QTEST(out.refusal, "refusal");
        // A refused save must leave the list as it was, with no half-finished line in it.
        QCOMPARE(maker.lines.size(), qsizetype(out.done() ? 1 : 0));
        if (out.done()) {
            QCOMPARE(maker.lines.first()->invoice_row_id, qint64(1));
            QCOMPARE(maker.lines.first()->feeText->text(), Formater::formater(maker.lines.first()->fee));
        } else {
            // The negative flag belongs to one refusal alone: the percentage above 100 and the
            // double discount have sums of 0 or more and must not raise it.
            QCOMPARE(form.rowSumNegative(), out.refusal == LinePopupForm::negativeText());
        }
    }

    // The two popups treat a row sum of 0 differently: the product popup still writes the label,
    // while the return popup shows no text at all.
    void rowSumText()
    {
        TestAccount acc(freshUser("lp_sumtext"));
        linetest::catalogue(acc.user);
        ListMaker maker(2);
        ProductLineForm product(maker.state(), QStringLiteral("product1"));
        product.editFee(QStringLiteral("0"));
        QVERIFY(product.rowSumText().startsWith(QStringLiteral("جمع ردیف: ")));
        ListMaker back(5);
        ReturnLineForm ret(back.state(), QStringLiteral("product1"), 0);
        // Opened from a product key and without an original row, the return takes the product's
        // price of 100 for a count of 1.
        QCOMPARE(ret.rowSumText(), QStringLiteral("جمع ردیف: ") + Formater::formater(100));
        ret.editFee(QStringLiteral("0"));
        QCOMPARE(ret.rowSumText(), QString()); // a return at 0 says nothing, and saves
        QVERIFY(ret.save().done());
    }

    // Three products picked: each save opens the next; "افزودن همه" adds the rest at their
    // default prices; removing a saved line keeps it, marked.
    void queue()
    {
        TestAccount acc(freshUser("lp_queue"));
        linetest::catalogue(acc.user);
        ListMaker maker(2);
        ListMakerState &s = maker.state();
        s.selected_products = {QStringLiteral("product1"), QStringLiteral("product2"), QStringLiteral("product3")};
        // The form is opened for the first entry, which stays in the queue while the popup is
        // open. The save takes it out and hands back the key of the next one.
        ProductLineForm first(s, s.selected_products.first());
        first.editCount(QStringLiteral("2"));
        LinePopupForm::Outcome out = first.save();
        QCOMPARE(out.nextKey, QStringLiteral("product2"));
        QCOMPARE(s.selected_products.size(), qsizetype(2));
        {
            // Dismissed: nothing added, the queue kept.
            ProductLineForm dismissed(s, out.nextKey);
        }
        QCOMPARE(maker.lines.size(), qsizetype(1));
        QCOMPARE(s.selected_products.size(), qsizetype(2));
        // The same key can be opened again because the dismissed popup left the queue untouched.
        ProductLineForm second(s, out.nextKey);
        second.editFee(QStringLiteral("1"));
        // Adds the product shown as well as those still waiting. Both come in at their stored
        // prices, so the 1 typed for product 2 gives way to 200.
        out = second.addAll();
        QVERIFY(out.done() && out.nextKey.isEmpty());
        QVERIFY(s.selected_products.isEmpty());
        QCOMPARE(maker.lines.size(), qsizetype(3));
        QCOMPARE(maker.lines.at(1)->fee, 200.0); // what was typed is not used
        QCOMPARE(maker.lines.at(2)->fee, 1800.0);
        QCOMPARE(maker.lines.at(2)->invoice_row_id, qint64(3));

        ProductLineForm again(s, QString(), maker.lines.at(0));
        again.removeRow();
        QVERIFY(maker.lines.at(0)->is_remove);
        // Numbers are given to the lines that remain, so the second entry of the list becomes row
        // 1 although the removed one is still ahead of it.
        QCOMPARE(maker.lines.at(1)->invoice_row_id, qint64(1));
        QCOMPARE(maker.lines.size(), qsizetype(3));
    }

    // Follows product 3 through its two units. The main unit has 1800 and a buy price of 1200, the
    // sub-unit 160, 170 and a buy price of 100; switching must change the prices, the note and the
    // history together.
    void referencesAndUnits()
    {
        TestAccount acc(freshUser("lp_refs"));
        linetest::catalogue(acc.user);
        sales();
        ListMaker maker(2, {.buyer_id = 7});
        ProductLineForm form(maker.state(), QStringLiteral("product3"));
        QVERIFY(form.showsReferencePrices());
        // The last sale comes from row 606, the main-unit sale, since the form opens in the main
        // unit.
        QCOMPARE(form.line()->lastSalePrice, Price(1700));
        QCOMPARE(form.buyPriceNote(), Price(1200));
        form.editCount(QStringLiteral("4"));
        form.switchUnit();
        const ListStruct &l = *form.line();
        QVERIFY(l.isSub);
        QCOMPARE(l.count, 4.0); // not converted
        QCOMPARE(l.selectedPriceColumName, QStringLiteral("sell_price_sub"));
        QCOMPARE(l.fee, 160.0);
        QCOMPARE(form.countLabel(), QStringLiteral("عدد"));
        QCOMPARE(form.buyPriceNote(), Price(100));
        QCOMPARE(l.lastSalePrice, Price(150)); // the history follows the unit
        // Taking a stored price sets both the fee and the name of the column it came from. The
        // column matters later, as it says which catalogue price the line belongs to.
        form.takeReference(ProductLineForm::Reference::Second);
        QCOMPARE(l.selectedPriceColumName, QStringLiteral("sell_price_sub2"));
        QCOMPARE(l.fee, 170.0);
        QCOMPARE(l.feeText->text(), Formater::formater(170));
        form.takeReference(ProductLineForm::Reference::LastSale);
        QCOMPARE(l.fee, 150.0);
        // The last sale is not a catalogue column, so taking it changes the fee to 150 and leaves
        // the column chosen before.
        QCOMPARE(l.selectedPriceColumName, QStringLiteral("sell_price_sub2"));
        form.setExpireDate(QStringLiteral("1405/10/01"), 0);
        QCOMPARE(l.expire_date, QStringLiteral("1405/10/01"));
    }

    // The hidden buy price is never told, through the update icon or the unit switch; the
    // catalogue is written only by an employee who may edit the product.
    void pricesAnEmployeeMayNotSee()
    {
        TestAccount acc(freshUser("lp_safe"));
        linetest::catalogue(acc.user);
        // This employee may edit products but not see buy prices, so the icon cannot be hidden
        // here for want of the editing right.
        employee({{"view_buy_price", 0}, {"edit_product", 2}, {"view_inventory", 0}});
        ListMaker buy(1);
        ProductLineForm form(buy.state(), QStringLiteral("product3"));
        QCOMPARE(form.line()->fee, 0.0);
        // 1200 is the real buy price. The icon normally goes away when the typed price equals the
        // stored one, so if it showed for 1 and not for 1200 it would give the price away. It has
        // to stay hidden for each of the three.
        for (const QString &typed : {QStringLiteral("1200"), QStringLiteral("1"), QStringLiteral("0")}) {
            form.editFee(typed);
            QVERIFY2(!form.priceUpdateShown(), qPrintable(typed));
        }
        form.switchUnit();
        QCOMPARE(form.line()->fee, 0.0);
        // Mode 4, a return to a supplier, is priced from the buy price too, so the same rule holds
        // in the return popup before and after the unit switch.
        ListMaker back(4);
        ReturnLineForm ret(back.state(), QStringLiteral("product3"), 0);
        QCOMPARE(ret.line()->fee, 0.0);
        ret.switchUnit();
        QCOMPARE(ret.line()->fee, 0.0);

        ListMaker sale(2);
        ProductLineForm sold(sale.state(), QStringLiteral("product1"));
        QVERIFY(!sold.buyPriceNote());
        sold.editFee(QStringLiteral("120"));
        QVERIFY(sold.priceUpdateShown());
        // Writes the typed 120 to the product's sell_price. Typed and stored price are then equal,
        // so the icon goes away.
        sold.updatePrice();
        QCOMPARE(Product::getPrice(1, QStringLiteral("sell_price")), 120.0);
        QVERIFY(!sold.priceUpdateShown());
        sold.editFee(QStringLiteral("120"));
        QVERIFY(!sold.priceUpdateShown()); // the stored price again

        // Changes one right and leaves the rest of the employee's rights in place.
        Access::setValue(QStringLiteral("edit_product"), 0);
        ProductLineForm locked(sale.state(), QStringLiteral("product1"));
        locked.editFee(QStringLiteral("130"));
        QVERIFY(!locked.priceUpdateShown());
        // Called although the icon is hidden: updatePrice() must check the right itself and not
        // rely on the icon. The stored price stays 120, not 130.
        locked.updatePrice();
        QCOMPARE(Product::getPrice(1, QStringLiteral("sell_price")), 120.0);
    }

    // A return takes the price of the original row when that is not 0, and the catalogue's
    // otherwise. "inout" is the original row's id, and 0 means that the return is opened from a
    // product key instead.
    void returnOpening_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("inout");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("isSub");
        QTest::newRow("sale row") << 5 << ""
                                  << "" << qint64(701) << false << 12000.0 << "sell_price" << false;
        QTest::newRow("row at 0, sale") << 5 << ""
                                        << "" << qint64(702) << false << 100.0 << "sell_price" << false;
        // The same row as above, opened in mode 4: with no price of its own it falls back on the
        // buy price of 60, where mode 5 falls back on 100.
        QTest::newRow("row at 0, purchase") << 4 << ""
                                            << "" << qint64(702) << false << 60.0 << "buy_price" << false;
        QTest::newRow("second price, product") << 5 << "sell_price2"
                                               << "product1" << qint64(0) << false << 150.0 << "sell_price2" << false;
        // The preferred second price is used for products alone. The variant keeps its first price
        // of 41 and the column sell_price.
        QTest::newRow("second price, variant") << 5 << "sell_price2"
                                               << "sku41" << qint64(0) << false << 41.0 << "sell_price" << false;
        // The original row holds 12000, but the fee is 0: a buy price is hidden from this employee
        // whether it comes from the catalogue or from an old invoice.
        QTest::newRow("denied supplier return") << 4 << ""
                                                << "" << qint64(701) << true << 0.0 << "buy_price" << false;
        QTest::newRow("sub-unit row") << 5 << ""
                                      << "" << qint64(502) << false << 150.0 << "sell_price_sub" << true;
        QTest::newRow("no such row") << 5 << ""
                                     << "" << qint64(999) << false << 0.0 << "" << false;
    }
    void returnOpening()
    {
        TestAccount acc(freshUser("lp_return"));
        linetest::catalogue(acc.user);
        // The row carries tax 9 and store 2, neither of which the return takes over: below, the
        // line is expected with tax 0 and in the default store.
        linetest::put(QStringLiteral("in_out"), {{QStringLiteral("in_out_id"), qint64(701)},
                                                 {QStringLiteral("product_id"), qint64(1)},
                                                 {QStringLiteral("store_id"), qint64(2)},
                                                 {QStringLiteral("price"), QStringLiteral("12000")},
                                                 {QStringLiteral("tax"), QStringLiteral("9")}});
        linetest::put(QStringLiteral("in_out"), {{QStringLiteral("in_out_id"), qint64(702)},
                                                 {QStringLiteral("product_id"), qint64(1)},
                                                 {QStringLiteral("price"), QStringLiteral("0")}});
        QFETCH(int, mode);
        QFETCH(QString, preference);
        QFETCH(QString, key);
        QFETCH(qint64, inout);
        QFETCH(bool, denied);
        // Set before the form is built, because the price is chosen on opening.
        MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("def_sell_price"), preference);
        if (denied)
            employee({{"view_buy_price", 0}});
        ListMaker maker(mode);
        ReturnLineForm form(maker.state(), key, inout);
        const ListStruct &l = *form.line();
        QTEST(l.fee, "fee");
        QTEST(l.selectedPriceColumName, "column");
        QTEST(l.isSub, "isSub");
        QCOMPARE(l.count, 1.0);
        QCOMPARE(l.tax, 0.0);
        // A row that does not exist is not kept as a link: id 999 gives 0. The link is also 0 when
        // the return was opened from a product key.
        QCOMPARE(l.back_attach_id, inout == 999 ? 0 : inout);
        QCOMPARE(l.store_id, Store::defStore());
        QCOMPARE(form.store.text, Store::getName(Store::defStore()));
        // Saving works for each case in the table, including those with a fee of 0 and the one
        // whose original row is missing.
        QVERIFY(form.save().done());
        QCOMPARE(maker.lines.size(), qsizetype(1));
    }

    // The same queue as for products, but of original rows: the entries are in_out ids, and the
    // next one comes back in nextInout instead of nextKey.
    void returnQueues()
    {
        TestAccount acc(freshUser("lp_rqueue"));
        linetest::catalogue(acc.user);
        ListMaker maker(5, {.buyer_id = -1, .seller_id = 3});
        ListMakerState &s = maker.state();
        s.selected_inouts = {501, 502, 503};
        ReturnLineForm first(s, QString(), 501);
        first.editCount(QStringLiteral("2"));
        const LinePopupForm::Outcome out = first.save();
        QCOMPARE(out.nextInout, qint64(502));
        ReturnLineForm second(s, QString(), out.nextInout);
        // Takes in row 502, which is open, and row 503, which is still waiting, so the list ends
        // up with three lines.
        QVERIFY(second.addAll().done());
        QVERIFY(s.selected_inouts.isEmpty());
        QCOMPARE(maker.lines.size(), qsizetype(3));
        QList<qint64> attached;
        QList<double> fees;
        for (const auto &l : std::as_const(maker.lines)) {
            attached << l->back_attach_id;
            fees << l->fee;
        }
        QCOMPARE(attached, (QList<qint64>{501, 502, 503}));
        // The fees are those of the original rows. The second row was sold in sub-units, and its
        // line keeps that unit along with its price of 150.
        QCOMPARE(fees, (QList<double>{95, 150, 33}));
        QVERIFY(maker.lines.at(1)->isSub);
        QCOMPARE(maker.lines.at(0)->count, 2.0);
    }

    // The tax box needs both a document with tax and a service whose tax is not 0. The cost
    // depends on the mode alone: it is shown in mode 2 and not in modes 1 and 4.
    void serviceBoxes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("haveTax");
        QTest::addColumn<QString>("serviceTax");
        QTest::addColumn<bool>("taxBox");
        QTest::addColumn<bool>("cost");
        QTest::newRow("sale with tax") << 2 << true << "9" << true << true;
        QTest::newRow("no tax in the document") << 2 << false << "9" << false << true;
        QTest::newRow("untaxed service") << 2 << true << "0" << false << true;
        QTest::newRow("purchase") << 1 << true << "9" << true << false;
        QTest::newRow("return to a supplier") << 4 << false << "9" << false << false;
    }
    void serviceBoxes()
    {
        TestAccount acc(freshUser("lp_sboxes"));
        linetest::catalogue(acc.user);
        prices();
        QFETCH(int, mode);
        QFETCH(bool, haveTax);
        QFETCH(QString, serviceTax);
        DB::db().exec(QStringLiteral("UPDATE service SET tax = '%1' WHERE service_id = 81").arg(serviceTax.toInt()));
        ListMaker maker(mode);
        maker.haveTax = haveTax;
        ServiceLineForm form(maker.state(), 81);
        QTEST(form.showsTax(), "taxBox");
        QTEST(form.showsCost(), "cost");
        // A visible box still starts unticked, so a service's tax is added to the line only when
        // the user asks for it.
        QVERIFY(!form.taxTicked());
        // The cost field writes only when edited: hidden, it leaves the service's cost alone.
        form.editFee(QStringLiteral("40000"));
        QCOMPARE(form.line()->service_fix_price, 30000.0);
    }

    void serviceLine()
    {
        TestAccount acc(freshUser("lp_service"));
        linetest::catalogue(acc.user);
        prices();
        int refreshes = 0;
        ListMaker maker(2, {.rootRefresh = [&] { ++refreshes; }});
        maker.haveTax = true;
        ServiceLineForm form(maker.state(), 81);
        const ListStruct &l = *form.line();
        QCOMPARE(l.name, QStringLiteral("نصب"));
        QCOMPARE(form.countLabel(), QStringLiteral("ساعت"));
        QCOMPARE(l.count, 1.0);
        QCOMPARE(l.fee, 50000.0);
        QCOMPARE(l.service_fix_price, 30000.0);
        QCOMPARE(l.tax, 0.0);
        QCOMPARE(form.rowSumText(), QStringLiteral("جمع ردیف: ") + Formater::formater(50000));
        // Ticking the box copies the service's 9 percent to the line: 50000 + 4500 = 54500.
        // Unticking sets the line's tax back to 0.
        form.setTax(true);
        QCOMPARE(l.tax, 9.0);
        QCOMPARE(form.rowSumText(), QStringLiteral("جمع ردیف: ") + Formater::formater(54500));
        form.setTax(false);
        QCOMPARE(l.tax, 0.0);

        // The discount exceeds the price by 10000, so the save is refused and the list stays
        // empty. The next edit brings the sum to exactly 0, which is allowed and shows no text.
        form.editOff(QStringLiteral("60,000"));
        QVERIFY(form.rowSumNegative());
        QCOMPARE(form.save().refusal, LinePopupForm::negativeText());
        QVERIFY(maker.lines.isEmpty());
        form.editOff(QStringLiteral("50,000"));
        QCOMPARE(form.rowSumText(), QString());
        // The edits above have already raised the counter, so the save is measured from here.
        const int before = refreshes;
        QVERIFY(form.save().done());
        QCOMPARE(maker.lines.size(), qsizetype(1));
        QVERIFY(refreshes > before);

        // The price icon follows the typed price; pressing it stores the price.
        ServiceLineForm again(maker.state(), 0, maker.lines.first());
        QVERIFY(!again.priceUpdateShown());
        again.editFee(QStringLiteral("55,000"));
        QVERIFY(again.priceUpdateShown());
        // Typing the stored price again hides the icon: it compares prices, and does not just note
        // that the field was touched.
        again.editFee(QStringLiteral("50000"));
        QVERIFY(!again.priceUpdateShown());
        again.editFee(QStringLiteral("56000"));
        again.updatePrice();
        QCOMPARE(Service::getPrice(81, QStringLiteral("price")), 56000.0);
        QVERIFY(!again.priceUpdateShown());
        again.removeRow();
        QVERIFY(maker.lines.first()->is_remove);

        // The employee may see the service but not edit it. Both the icon and updatePrice() have
        // to respect that, so the stored price stays 56000 and does not become 1.
        employee({{"edit_service", 0}, {"view_service", 2}});
        ServiceLineForm locked(maker.state(), 81);
        locked.editFee(QStringLiteral("1"));
        QVERIFY(!locked.priceUpdateShown());
        locked.updatePrice();
        QCOMPARE(Service::getPrice(81, QStringLiteral("price")), 56000.0);

        // A service without a row still opens.
        ServiceLineForm missing(maker.state(), 999);
        // The id is kept although there is no such service, with an empty name, a price of 0 and
        // the usual count of 1.
        QCOMPARE(missing.line()->service_id, qint64(999));
        QCOMPARE(missing.line()->name, QString());
        QCOMPARE(missing.line()->fee, 0.0);
        QCOMPARE(missing.line()->count, 1.0);
    }

    // Opening an existing service, invoice-cost or free-row line and closing it writes nothing.
    void smallPopupsKeepExactNumbers()
    {
        TestAccount acc(freshUser("lp_small_keep"));
        linetest::catalogue(acc.user);
        prices();
        ListMaker maker(2);
        // One line serves the three popups in turn. The id that is set decides what kind of line
        // it is, and each id is put back to 0 before the next popup opens.
        auto line = std::make_shared<ListStruct>();
        line->fee = 12345.678;
        line->count = 0.125;
        line->off = 0.333;
        line->service_fix_price = 1.2345;
        maker.lines.append(line);
        line->service_id = 81;
        {
            ServiceLineForm f(maker.state(), 0, line);
        }
        line->service_id = 0;
        line->invoice_cost_id = 91;
        {
            InvoiceCostLineForm f(maker.state(), 0, line);
        }
        // With no product, service or invoice cost attached, the line counts as a free row.
        line->invoice_cost_id = 0;
        {
            FreeRowForm f(maker.state(), line);
        }
        QCOMPARE(line->fee, 12345.678);
        QCOMPARE(line->count, 0.125);
        QCOMPARE(line->off, 0.333);
        QCOMPARE(line->service_fix_price, 1.2345);
    }

    void invoiceCostLine()
    {
        TestAccount acc(freshUser("lp_cost"));
        linetest::catalogue(acc.user);
        prices();
        double shownTotal = 0;
        // The callback needs the editor whose constructor it is passed to, so it goes through a
        // pointer that is filled in right after. It must be set before the first edit triggers a
        // refresh.
        ListMaker *editor = nullptr;
        ListMaker maker(2, {.rootRefresh = [&] { shownTotal = editor->totals().sum; }});
        editor = &maker;
        InvoiceCostLineForm form(maker.state(), 91);
        QCOMPARE(form.countLabel(), QStringLiteral("بار"));
        QCOMPARE(form.line()->fee, 50000.0);
        QCOMPARE(form.rowSumText(), QStringLiteral("جمع ردیف: ") + Formater::formater(50000));
        form.editCount(QStringLiteral("2"));
        QCOMPARE(shownTotal, 0.0); // a new line counts once it is added
        QVERIFY(form.save().done());
        // The save adds the line and then refreshes, so the total seen by the callback already
        // includes it: 2 x 50000.
        QCOMPARE(shownTotal, 100000.0);
        // This form works on the line in the list itself, which is why its edits reach the total
        // without a save: 2 x 60000.
        InvoiceCostLineForm existing(maker.state(), 0, maker.lines.first());
        existing.editFee(QStringLiteral("60000"));
        QCOMPARE(shownTotal, 120000.0); // at once, before any save
        // The discount is per unit: 2 x (60000 - 70000) = -20000. Taken once from the row's 120000
        // it would leave a positive sum and the save would go through.
        existing.editOff(QStringLiteral("70000"));
        QCOMPARE(existing.save().refusal, LinePopupForm::negativeText());

        // Without a unit the count field needs another label, so a general text takes the place of
        // the empty one.
        DB::db().exec(QStringLiteral("UPDATE invoice_cost SET unit = '' WHERE invoice_cost_id = 91"));
        InvoiceCostLineForm empty(maker.state(), 91);
        QCOMPARE(empty.countLabel(), QStringLiteral("مقدار - تعداد"));
        // An empty count reads as 0. The row sum is then 0, which shows no text and does not block
        // the save.
        empty.editCount(QString());
        QCOMPARE(empty.rowSumText(), QString());
        QVERIFY(empty.save().done());
        QCOMPARE(maker.lines.last()->count, 0.0);
    }

    // A free row refers to no stored item, so no catalogue is filled. The texts and numbers typed
    // here are the whole content of the line.
    void freeRow()
    {
        TestAccount acc(freshUser("lp_free"));
        int refreshes = 0;
        ListMaker maker(2, {.rootRefresh = [&] { ++refreshes; }});
        FreeRowForm form(maker.state());
        QCOMPARE(form.feeLabel(), QStringLiteral("قیمت فروش"));
        form.editTitle(QStringLiteral("نصب پرده"));
        form.editCount(QStringLiteral("2"));
        form.editUnit(QStringLiteral("متر"));
        form.editFee(QStringLiteral("300,000"));
        form.editOff(QStringLiteral("50,000"));
        QCOMPARE(refreshes, 0); // typing reaches no total
        // The discount is taken from each unit: 2 x (300000 - 50000) = 500000.
        QCOMPARE(form.rowSumText(), QStringLiteral("جمع ردیف: ") + Formater::formater(500000));
        QVERIFY(form.save().done());
        QCOMPARE(refreshes, 1);
        const ListStruct &l = *maker.lines.first();
        QCOMPARE(l.name, QStringLiteral("نصب پرده"));
        QCOMPARE(l.unit, QStringLiteral("متر"));
        QVERIFY(l.isFreeRow());

        // A row with just a title is valid as a note. Its count and fee stay 0, unlike the other
        // popups, where a new line starts with a count of 1.
        FreeRowForm titleOnly(maker.state());
        titleOnly.editTitle(QStringLiteral("یادداشت"));
        QVERIFY(titleOnly.save().done());
        QCOMPARE(maker.lines.last()->name, QStringLiteral("یادداشت"));
        QCOMPARE(maker.lines.last()->count, 0.0);
        QCOMPARE(maker.lines.last()->fee, 0.0);

        FreeRowForm negative(maker.state());
        negative.editFee(QStringLiteral("10"));
        negative.editCount(QStringLiteral("1"));
        // One above the price: 1 x (10 - 11) = -1, the smallest whole step into a refused sum.
        negative.editOff(QStringLiteral("11"));
        QCOMPARE(negative.save().refusal, LinePopupForm::negativeText());

        ListMaker buy(1);
        // The label follows the mode: mode 1 asks for a buy price, where mode 2 above asked for a
        // sale price.
        QCOMPARE(FreeRowForm(buy.state()).feeLabel(), QStringLiteral("قیمت خرید"));
    }

    // Sorting by fee puts the highest first and keeps equal fees in their old order: آ stays
    // before ت at 300, and پ before ث at 200. The removed line is sorted with the rest, but the
    // numbering skips it.
    void sorting_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<qint64>>("rows");
        // The fees: ب 100, آ 300, پ 200, ت 300 (removed), ث 200.
        QTest::newRow("by fee") << int(ListMaker::SortBy::Price) << QStringList{"ب", "آ", "پ", "ت", "ث"}
                                << QStringList{"آ", "ت", "پ", "ث", "ب"} << QList<qint64>{1, 0, 2, 3, 4};
        // The order is that of the Persian alphabet. By character code پ would come after ث, so a
        // plain comparison of the strings would fail here.
        QTest::newRow("by name") << int(ListMaker::SortBy::Name) << QStringList{"ب", "آ", "پ", "ت", "ث"}
                                 << QStringList{"آ", "ب", "پ", "ت", "ث"} << QList<qint64>{1, 2, 3, 0, 4};
    }
    void sorting()
    {
        TestAccount acc(freshUser("lp_sort"));
        int refreshes = 0;
        ListMaker maker(2, {.rootRefresh = [&] { ++refreshes; }});
        QFETCH(QStringList, names);
        const QList<double> fees{100, 300, 200, 300, 200};
        // Names and fees are matched by position, and the fourth line, ت, is the removed one. The
        // lines get no row number here, so the numbers checked below come from the sort.
        for (int i = 0; i < names.size(); ++i) {
            auto l = std::make_shared<ListStruct>();
            l->name = names[i];
            l->fee = fees[i];
            l->is_remove = i == 3;
            maker.lines.append(l);
        }
        QFETCH(int, by);
        maker.sortLines(ListMaker::SortBy(by));
        QStringList order;
        QList<qint64> rows;
        for (const auto &l : std::as_const(maker.lines)) {
            order << l->name;
            // A removed line is written as 0, whatever row number it may hold, because that number
            // has no meaning.
            rows << (l->is_remove ? 0 : l->invoice_row_id);
        }
        QTEST(order, "order");
        QTEST(rows, "rows");
        // The editor is refreshed once for the whole sort and not for each line moved.
        QCOMPARE(refreshes, 1);
    }
};

// The forms hold the popups' rules without drawing anything, so an application object without a
// graphical interface is enough to run them.
QTEST_GUILESS_MAIN(tst_LinePopups)
#include "tst_line_popups.moc"
