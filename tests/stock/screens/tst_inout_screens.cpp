// The manual input and output editor and the movement view driven through their widgets on a
// small shop: a normal, a sub-unit and an advanced product, a taxed sale line, a purchase with
// an expiry date, a customer's return line and an employee.
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "../StockFixture.h"
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "lists/screens/ListsScreens.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ProductScreens.h"
#include "records/Inventory.h"
#include "stock/screens/ActivityAddOrEditInputOutput.h"
#include "stock/screens/ActivityViewInOut.h"
#include "stock/screens/StockScreens.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/PageNavigator.h"
#include "ui/SegmentedControl.h"

#include <QPointer>
#include <QAbstractButton>
#include <QToolButton>
#include <QtTest>

using namespace stocktest;
using Editor = ActivityAddOrEditInputOutput;

namespace {

const QString kIn = QStringLiteral("in_out");

// Products 100 (normal), 200 (carton of 12), 300 (advanced, variants 301 and 302); persons 400
// (customer) and 401 (supplier); purchase 600 with line 610 (10 at 1,000, with an expiry date),
// sale 500 with line 510 (2 at 1,500 with 9 % tax), return 700 with line 710 (1 back from the
// customer), a manual sub-unit input 810 and a manual output 820 of product 200, and a row 930
// of no item and no name.
void shop()
{
    // These prices are what the editor offers for a new movement: the tests expect a new input of
    // product 100 to open with a fee of 1,000, its buy price.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(100)},
                                    {QStringLiteral("name"), QStringLiteral("قند")},
                                    {QStringLiteral("unit"), QStringLiteral("کیلو")},
                                    {QStringLiteral("buy_price"), 1000.0},
                                    {QStringLiteral("sell_price"), 1500.0},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
    // Main and sub unit carry separate prices that do not divide evenly: 150,000 / 12 is 12,500,
    // not the 13,000 stored for the sub unit. A test can therefore tell a stored sub price from a
    // computed one.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(200)},
                                    {QStringLiteral("name"), QStringLiteral("نوشابه")},
                                    {QStringLiteral("unit"), QStringLiteral("کارتن")},
                                    {QStringLiteral("unit_sub"), QStringLiteral("عدد")},
                                    {QStringLiteral("zarib"), 12.0},
                                    {QStringLiteral("buy_price"), 120000.0},
                                    {QStringLiteral("sell_price"), 150000.0},
                                    {QStringLiteral("buy_price_sub"), 10000.0},
                                    {QStringLiteral("sell_price_sub"), 13000.0},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(300)},
                                    {QStringLiteral("name"), QStringLiteral("پیراهن")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)}});
    put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(301)},
                                {QStringLiteral("product_id"), qint64(300)},
                                {QStringLiteral("name"), QStringLiteral("قرمز")},
                                {QStringLiteral("buy_price"), 5000.0},
                                {QStringLiteral("sell_price"), 8000.0}});
    // Variant 302 is written without prices, unlike 301, so that switching between the two shows
    // what the editor does when there is no price to offer.
    put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(302)},
                                {QStringLiteral("product_id"), qint64(300)},
                                {QStringLiteral("name"), QStringLiteral("آبی")}});
    put(QStringLiteral("person"),
        {{QStringLiteral("person_id"), qint64(400)}, {QStringLiteral("name"), QStringLiteral("علی")}});
    put(QStringLiteral("person"),
        {{QStringLiteral("person_id"), qint64(401)}, {QStringLiteral("name"), QStringLiteral("رضا")}});
    put(QStringLiteral("buy_sell"), {{QStringLiteral("buy_sell_id"), qint64(600)},
                                     {QStringLiteral("buyer_id"), qint64(-1)},
                                     {QStringLiteral("seller_id"), qint64(401)}});
    put(QStringLiteral("buy_sell"), {{QStringLiteral("buy_sell_id"), qint64(500)},
                                     {QStringLiteral("buyer_id"), qint64(400)},
                                     {QStringLiteral("seller_id"), qint64(-1)},
                                     {QStringLiteral("have_tax"), qint64(1)}});
    // The three rows of product 100 give a stock of 10 - 2 + 1 = 9, the figure the later stock
    // checks start from. The expiry date is counted back from today, so it stays three days past
    // on whichever day the tests run.
    move(100, 1, 10, 0,
         {{QStringLiteral("in_out_id"), qint64(610)},
          {QStringLiteral("buy_sell_id"), qint64(600)},
          {QStringLiteral("person_id"), qint64(401)},
          {QStringLiteral("fee"), 1000.0},
          {QStringLiteral("price"), 1000.0},
          {QStringLiteral("expiry_date"), MyDate::dateAddDay(MyDate::currentDate(), -3)}});
    // The price is the fee with its tax: 1,500 x 1.09 = 1,635. The date_time given here replaces
    // the default one that move() fills in.
    move(100, 1, 0, 2,
         {{QStringLiteral("in_out_id"), qint64(510)},
          {QStringLiteral("buy_sell_id"), qint64(500)},
          {QStringLiteral("person_id"), qint64(400)},
          {QStringLiteral("fee"), 1500.0},
          {QStringLiteral("price"), 1635.0},
          {QStringLiteral("tax"), 9.0},
          {QStringLiteral("date_time"), QStringLiteral("1404/02/01 10:00:00")}});
    // A return is tied to its document through back_buy_sell_id and leaves buy_sell_id unset,
    // which is why the movement view lists no linked document for it.
    move(100, 1, 1, 0,
         {{QStringLiteral("in_out_id"), qint64(710)},
          {QStringLiteral("back_buy_sell_id"), qint64(700)},
          {QStringLiteral("person_id"), qint64(400)},
          {QStringLiteral("fee"), 1500.0},
          {QStringLiteral("price"), 1500.0}});
    // The quantity is in pieces because is_sub is 1: 24 pieces are 24 / 12 = 2 cartons. With the
    // one carton that goes out in row 820, one carton is left.
    move(200, 1, 24, 0,
         {{QStringLiteral("in_out_id"), qint64(810)},
          {QStringLiteral("is_sub"), qint64(1)},
          {QStringLiteral("fee"), 10000.0},
          {QStringLiteral("price"), 10000.0}});
    move(200, 1, 0, 1,
         {{QStringLiteral("in_out_id"), qint64(820)},
          {QStringLiteral("fee"), 150000.0},
          {QStringLiteral("price"), 150000.0},
          {QStringLiteral("name"), QStringLiteral("نام ردیف")}});
    move(0, 1, 2, 0, {{QStringLiteral("in_out_id"), qint64(930)}});
    // Runs after the rows are in place, for the two products that have movements. Product 300 has
    // none here; a test that needs one adds its own.
    Inventory::updateNormalProduct(100);
    Inventory::updateNormalProduct(200);
}

// Looks the row up by in_out_id, the number the fixture chose, and not by the table's own id
// column. Rows marked as removed are still found, which the delete tests rely on.
QVariantMap inOut(qint64 id) { return testdb::row(QStringLiteral("in_out"), QStringLiteral("in_out_id = %1").arg(id)); }

} // namespace

// Drives the real screens and then reads the database to see what they wrote. A test first builds
// its TestAccount, then calls wire() and shop(), and only then opens a screen; wire() has to
// follow the account because starting the account resets the hooks. The page host, by contrast, is
// opened and closed around each test by init() and cleanup().
class tst_InOutScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is built after the environment and destroyed before it.
    ScreenHost host;

    // Shows the editor on top of the page stack and returns a guarded pointer. QPointer turns null
    // when the widget is destroyed, so after save() and settle() a test reads `!e` as "saved and
    // closed" and a live `e` as "refused, still open".
    static QPointer<Editor> open(InOutForm::Args args)
    {
        QPointer<Editor> e = new Editor(args);
        Common::openActivity(e);
        ScreenHost::settle();
        return e;
    }
    static QPointer<ActivityViewInOut> view(qint64 id)
    {
        QPointer<ActivityViewInOut> v = new ActivityViewInOut(id);
        Common::openActivity(v);
        ScreenHost::settle();
        return v;
    }
    // Finds the first table row whose title equals the label exactly. A missing row gives a marker
    // text instead of an empty string, so a test can tell a row that is not shown from one shown
    // with no value.
    static QString valueOf(ActivityViewInOut *v, const QString &label)
    {
        for (const auto &[title, value] : v->tableRows())
            if (title == label)
                return value;
        return QStringLiteral("<absent>");
    }
    // Switches from the administrator to an employee who holds just the listed rights. Everything
    // is denied first, so nothing granted by an earlier call stays on. In these tests 2 grants a
    // right and 0 takes it away again.
    static void employee(const QStringList &granted)
    {
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        for (const QString &r : granted)
            Access::setValue(r, 2);
    }
    QWidget *top() const { return host.navigator()->top(); }

    // The account's start puts every hook back to its default: the screens come after it.
    static void wire()
    {
        ProductScreens::install();
        StockScreens::install();
        ListsScreens::install();
    }

private slots:
    void init()
    {
        QVERIFY(host.open(900, 900));
        host.paintThemeBackground();
        // An empty page goes to the bottom of the stack, so a screen under test lies above another
        // page and has something to return to when it closes.
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        // Qt Test runs this after a failed test as well, where the test function has returned
        // early. The theme, the login mode and the hooks are shared by the whole process, so they
        // are put back here and not at the end of the tests; otherwise one failure in dark mode or
        // as an employee would carry over into the next test.
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    // A movement of 0 stands for a new input of the given product; a movement id with product 0
    // edits that row. Apart from "percent 100", each case names the exact dialog text that must
    // stop the save.
    void saveChecks_data()
    {
        QTest::addColumn<qint64>("movement");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("refusal"); // empty: saved
        const QString noCount = QStringLiteral("مقدار وارد نشده است.");
        // Zero, an empty field and text that is no number all end in the same message: the form
        // treats them as no quantity entered.
        QTest::newRow("zero") << qint64(0) << qint64(100) << "0"
                              << ""
                              << "" << noCount;
        QTest::newRow("empty") << qint64(0) << qint64(100) << ""
                               << ""
                               << "" << noCount;
        QTest::newRow("text") << qint64(0) << qint64(100) << "abc"
                              << ""
                              << "" << noCount;
        // A negative count has a message of its own and is tried on a new row and on stored row
        // 610, so neither path can skip the check.
        QTest::newRow("negative") << qint64(0) << qint64(100) << "-5"
                                  << ""
                                  << "" << QStringLiteral("مقدار نمی‌تواند منفی باشد.");
        QTest::newRow("negative edit") << qint64(610) << qint64(0) << "-5"
                                       << ""
                                       << "" << QStringLiteral("مقدار نمی‌تواند منفی باشد.");
        // The count of 1 is valid here, so the missing name is what stops the save. Row 930 has
        // product 0 and no name, which leaves the form nothing to fill the name from.
        QTest::newRow("nameless edit") << qint64(930) << qint64(0) << "1"
                                       << ""
                                       << "" << QStringLiteral("نام کالا وارد نشده است.");
        QTest::newRow("advanced new") << qint64(0) << qint64(300) << "2"
                                      << ""
                                      << "" << QStringLiteral("تنوع کالا انتخاب نشده است.");
        // These two cases pin the limit from both sides: exactly 100 percent is saved, and the
        // smallest step above it with two decimals is refused.
        QTest::newRow("percent 100") << qint64(0) << qint64(100) << "2"
                                     << ""
                                     << "100" << QString();
        QTest::newRow("percent 100.01") << qint64(0) << qint64(100) << "2"
                                        << ""
                                        << "100.01"
                                        << QStringLiteral(
                                               "درصد تخفیف نمی‌تواند بالای ۱۰۰ باشد.");
        // Either discount would pass alone, since 5 is below the fee of 1,000 and 10 is below 100
        // percent. The message begins with a line break, and the comparison is exact, so that
        // break belongs to the expected text.
        QTest::newRow("both discounts")
            << qint64(0) << qint64(100) << "2"
            << "5"
            << "10"
            << QStringLiteral("\nلطفا یکی از موارد را حذف نمایید. تخفیف درصدی و تخفیف مبلغی همزمان قابل اعمال نیست.");
    }
    void saveChecks()
    {
        QFETCH(qint64, movement);
        QFETCH(qint64, product);
        QFETCH(QString, count);
        QFETCH(QString, off);
        QFETCH(QString, percent);
        QFETCH(QString, refusal);
        TestAccount account(QStringLiteral("io_checks"));
        wire();
        shop();
        // Taken after shop() and before the editor opens, so the row count and the copy of the
        // edited row describe the state a refused save must leave behind.
        const qint64 rowsBefore = testdb::count(kIn);
        const QVariantMap before = movement ? inOut(movement) : QVariantMap();
        QPointer<Editor> e = open({.movementId = movement, .productId = product, .input = true});
        // Rules out the no-access page first; otherwise a missing right could be mistaken for a
        // refused value.
        QVERIFY(e && !e->showsNoAccess());
        e->countField()->setText(count);
        e->offField()->setText(off);
        e->offPercentField()->setText(percent);
        e->save();
        ScreenHost::settle();
        if (!refusal.isEmpty()) {
            // A refusal has to hold on several counts: the right message, a form still open with
            // the typed quantity in it, no row added and, when editing, a stored row equal to the
            // earlier copy in every column.
            QCOMPARE(ScreenHost::dialogText(), refusal);
            QVERIFY(e); // the form stays with its contents
            QCOMPARE(e->countField()->text(), count);
            QCOMPARE(testdb::count(kIn), rowsBefore);
            if (movement)
                QCOMPARE(inOut(movement), before);
            return;
        }
        // Reached by "percent 100" alone. The fee stays at the product's 1,000 and the price drops
        // to 1,000 - 100 % = 0, so a full discount is kept as a discount and does not wipe out the
        // fee.
        QVERIFY(!e);
        QCOMPARE(testdb::count(kIn), rowsBefore + 1);
        // The test does not know the in_out_id given to a new movement, so the newest row is found
        // by the highest id.
        const QVariantMap row = testdb::row(kIn, QStringLiteral("id = (SELECT MAX(id) FROM in_out)"));
        QCOMPARE(row.value(QStringLiteral("price")).toString(), QStringLiteral("0.0"));
        QCOMPARE(row.value(QStringLiteral("fee")).toString(), QStringLiteral("1000.0"));
    }

    void advancedExistingRowNeedsItsVariant()
    {
        TestAccount account(QStringLiteral("io_adv"));
        wire();
        shop();
        // Written with product 300 but no sku_id, a state the editor itself refuses to save.
        // Opening such a row works, and saving it unchanged must ask for the variant just as a new
        // row does.
        move(300, 1, 3, 0, {{QStringLiteral("in_out_id"), qint64(900)}});
        QPointer<Editor> e = open({.movementId = 900});
        e->save();
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("تنوع کالا انتخاب نشده است."));
        // The refusal is closed before the second attempt, which then runs on the same open form
        // with a variant chosen.
        ScreenHost::closeDialogs();
        e->chooseVariant(302);
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QCOMPARE(inOut(900).value(QStringLiteral("sku_id")).toLongLong(), qint64(302));
        // The 3 that came in belonged to no variant before. Once the row carries sku_id 302, all 3
        // count as stock of that variant.
        QCOMPARE(Inventory::getSkuInevntorySlow(302, 0), 3.0);
    }

    void prices()
    {
        TestAccount account(QStringLiteral("io_prices"));
        wire();
        shop();
        // An amount discount comes off the fee; a percent one as a share of it, with off 0.
        for (const auto &[off, percent, price] :
             {std::tuple{QStringLiteral("5"), QString(), QStringLiteral("995.0")},
              std::tuple{QString(), QStringLiteral("10"), QStringLiteral("900.0")}}) {
            // A save closes the form, so each turn opens a new one. The fee arrives already filled
            // with the buy price, shown with a thousands separator.
            QPointer<Editor> e = open({.productId = 100, .input = true});
            QCOMPARE(e->feeField()->text(), QStringLiteral("1,000"));
            e->countField()->setText(QStringLiteral("3"));
            e->offField()->setText(off);
            e->offPercentField()->setText(percent);
            e->save();
            ScreenHost::settle();
            QVERIFY(!e);
            const QVariantMap row = testdb::row(kIn, QStringLiteral("id = (SELECT MAX(id) FROM in_out)"));
            // The price is for one unit and does not depend on the quantity of 3: 1,000 - 5 = 995
            // for the amount discount and 1,000 - 10 % = 900 for the percent one.
            QCOMPARE(row.value(QStringLiteral("price")).toString(), price);
            QCOMPARE(row.value(QStringLiteral("off")).toString(),
                     percent.isEmpty() ? QStringLiteral("5.0") : QStringLiteral("0.0"));
            QCOMPARE(row.value(QStringLiteral("input")).toString(), QStringLiteral("3.0"));
            QCOMPARE(row.value(QStringLiteral("output")).toString(), QStringLiteral("0.0"));
            // None of these was entered in the form: the row takes the product's name, falls to
            // store 1 and, being a manual movement, points to no invoice.
            QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("قند"));
            QCOMPARE(row.value(QStringLiteral("store_id")).toLongLong(), qint64(1));
            QVERIFY(row.value(QStringLiteral("buy_sell_id")).isNull());
            QVERIFY(ScreenHost::dialogText().startsWith(QStringLiteral("ورودی با موفقیت")));
            // Needed before the next turn reads its own dialog, and before the later check that no
            // popup is open after an edit.
            ScreenHost::closeDialogs();
        }
        // The taxed sale line: the price carries the tax and the invoice's amount follows.
        QPointer<Editor> e = open({.movementId = 510});
        // No direction was passed when opening; the form takes it from the stored row, where the 2
        // stand in `output`.
        QVERIFY(!e->form().input);
        QCOMPARE(e->title(), QStringLiteral("ویرایش خروجی کالا"));
        e->feeField()->setText(QStringLiteral("2000"));
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QVERIFY(!MyPopup::topmost()); // no post-save dialog after an edit
        const QVariantMap line = inOut(510);
        // The price follows the new fee with the row's 9 % tax kept: 2,000 x 1.09 = 2,180. The
        // quantity was not touched and stays 2.
        QCOMPARE(line.value(QStringLiteral("price")).toString(), QStringLiteral("2180.0"));
        QCOMPARE(line.value(QStringLiteral("output")).toString(), QStringLiteral("2.0"));
        QCOMPARE(line.value(QStringLiteral("fee")).toString(), QStringLiteral("2000.0"));
        const QVariantMap invoice = testdb::row(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id = 500"));
        // shop() writes no amount for invoice 500, so this total comes from the save: 2 x 2,180 =
        // 4,360. The invoice's customer is flagged with must_update in the same step.
        QCOMPARE(invoice.value(QStringLiteral("amount")).toDouble(), 4360.0);
        QCOMPARE(testdb::row(QStringLiteral("person"), QStringLiteral("person_id = 400"))
                     .value(QStringLiteral("must_update"))
                     .toLongLong(),
                 qint64(1));
    }

    void untouchedNumbersKeepTheirStoredValues()
    {
        TestAccount account(QStringLiteral("io_keep"));
        wire();
        shop();
        // Gives the row values that the form cannot show in full, or that are laid out differently
        // from the fixture's dates: a fee with four decimals, a quantity with three and a date
        // with a dash before the time.
        DB::update(kIn,
                   {{QStringLiteral("fee"), 1234.5678},
                    {QStringLiteral("input"), 2.125},
                    {QStringLiteral("date_time"), QStringLiteral("1404/01/01 - 10:00:00")}},
                   {{QStringLiteral("in_out_id"), qint64(610)}}, false);
        QPointer<Editor> e = open({.movementId = 610});
        QCOMPARE(e->feeField()->text(), QStringLiteral("1,234.57")); // rounded for display only
        // Only the note is edited. If the save read every number back from its field, the fee
        // would turn from 1234.5678 into the displayed 1234.57; a field left alone has to keep
        // what the database holds.
        e->infoField()->setText(QStringLiteral("ویرایش شد"));
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QCOMPARE(inOut(610).value(QStringLiteral("fee")).toString(), QStringLiteral("1234.5678"));
        QCOMPARE(inOut(610).value(QStringLiteral("input")).toString(), QStringLiteral("2.125"));
        QCOMPARE(inOut(610).value(QStringLiteral("info")).toString(), QStringLiteral("ویرایش شد"));
        // The date keeps its dash as well, so an edit does not rewrite it in another layout.
        QCOMPARE(inOut(610).value(QStringLiteral("date_time")).toString(), QStringLiteral("1404/01/01 - 10:00:00"));
    }

    void openingExistingRows()
    {
        TestAccount account(QStringLiteral("io_open"));
        wire();
        shop();
        // A sub-unit row opens in the sub unit; the toggle goes back to the main unit's price.
        QPointer<Editor> sub = open({.movementId = 810});
        // The row's is_sub decides the unit. The count therefore reads 24 pieces and not 2
        // cartons, and the button offers the way back to the main unit.
        QVERIFY(sub->form().isSub);
        QCOMPARE(sub->countEdit()->labelText(), QStringLiteral("تعداد (عدد)"));
        QCOMPARE(sub->unitButton()->text(), QStringLiteral("تغییر به واحد اصلی"));
        QCOMPARE(sub->countField()->text(), QStringLiteral("24"));
        sub->toggleUnit();
        QCOMPARE(sub->countEdit()->labelText(), QStringLiteral("تعداد (کارتن)"));
        // The toggle swaps the fee for the other unit's stored buy price, 120,000 for a carton,
        // since this row is an input.
        QCOMPARE(sub->feeField()->text(), QStringLiteral("120,000"));
        // Closed without saving, so row 810 keeps its 24 pieces for the stock figures checked
        // further down.
        Common::closePage(sub);
        ScreenHost::settle();
        // An input stays an input: its quantity goes into `input`.
        QPointer<Editor> in = open({.movementId = 710});
        // Row 710 has no name of its own, so the name shown is that of its product.
        QVERIFY(in->form().input);
        QCOMPARE(in->nameField()->text(), QStringLiteral("قند"));
        in->countField()->setText(QStringLiteral("4"));
        in->save();
        ScreenHost::settle();
        QCOMPARE(inOut(710).value(QStringLiteral("input")).toString(), QStringLiteral("4.0"));
        QCOMPARE(inOut(710).value(QStringLiteral("output")).toString(), QStringLiteral("0.0"));
        // The name of a row without an item is the row's own.
        move(0, 1, 1, 0,
             {{QStringLiteral("in_out_id"), qint64(910)}, {QStringLiteral("name"), QStringLiteral("متفرقه")}});
        QPointer<Editor> plain = open({.movementId = 910});
        // With product 0 there is no product to read a name from, which is why the row was written
        // with one.
        QCOMPARE(plain->nameField()->text(), QStringLiteral("متفرقه"));
        Common::closePage(plain);
        ScreenHost::settle();
        // An output shows the stock beside its quantity and saves beyond it.
        QPointer<Editor> out = open({.productId = 200, .input = false});
        // One carton is left: 24 pieces / 12 = 2 cartons in, less the 1 that went out in row 820.
        QCOMPARE(out->stockLine()->sourceText(), QStringLiteral("موجودی: <bold>1<//bold> کارتن"));
        // Checks that the box exists on an output form before the click below uses it.
        QVERIFY(out->noBenefitBox());
        out->countField()->setText(QStringLiteral("5"));
        QTest::mouseClick(out->noBenefitBox(), Qt::LeftButton);
        // The theme is set before the editors are built, so they are drawn in it. They open above
        // `out`, which stays on the stack with its count and its ticked box, and they are closed
        // again without saving.
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            QPointer<Editor> look = open({.productId = 200, .input = false});
            host.shot(theme ? QStringLiteral("inout_editor_output_dark") : QStringLiteral("inout_editor_output_light"));
            Common::closePage(look);
            QPointer<Editor> lookIn = open({.movementId = 610});
            host.shot(theme ? QStringLiteral("inout_editor_edit_dark") : QStringLiteral("inout_editor_edit_light"));
            Common::closePage(lookIn);
            ScreenHost::settle();
        }
        // The light theme comes back before the waiting form is saved. That the 5 and the tick
        // reach the database also shows that the form kept its contents beneath the other pages.
        G::selected_theme_id = 0;
        out->save();
        ScreenHost::settle();
        QVERIFY(!out);
        const QVariantMap row = testdb::row(kIn, QStringLiteral("id = (SELECT MAX(id) FROM in_out)"));
        QCOMPARE(row.value(QStringLiteral("output")).toString(), QStringLiteral("5.0"));
        QCOMPARE(row.value(QStringLiteral("no_benefit")).toLongLong(), qint64(1));
        // This figure counts main-unit movements alone and leaves out the 24 pieces of row 810: 0
        // - 1 - 5 = -6. The stock line above put both units together. Five cartons are more than
        // the one in stock, and the save goes through all the same.
        QCOMPARE(Inventory::getProductInventorySlow(200).INVENTORY, -6.0); // 1 and 5 cartons out
        QVERIFY(ScreenHost::dialogText().startsWith(QStringLiteral("خروجی با موفقیت")));
    }

    void employeeWithoutBuyPrices()
    {
        TestAccount account(QStringLiteral("io_emp"));
        wire();
        shop();
        // The list covers adding and editing movements but holds no right to see buy prices, so
        // the fee field is the place where one could show through.
        employee({QStringLiteral("add_input"), QStringLiteral("add_output"), QStringLiteral("edit_input"),
                  QStringLiteral("edit_output"), QStringLiteral("edit_product"), QStringLiteral("view_product")});
        QPointer<Editor> normal = open({.productId = 200, .input = true});
        QVERIFY(!normal->showsNoAccess());
        // An administrator would see 120,000 here. The field must stay empty for this employee,
        // and switching to the sub unit must not bring up its 10,000 either.
        QCOMPARE(normal->feeField()->text(), QString());
        normal->toggleUnit();
        QCOMPARE(normal->feeField()->text(), QString());
        // A fee that differs from the stored price is what normally brings up the price button. It
        // stays hidden here even after a refresh, since it would reveal that the buy price is
        // another one.
        normal->feeField()->setText(QStringLiteral("99"));
        normal->refresh();
        QVERIFY(!normal->priceButton()->isVisibleTo(normal));
        Common::closePage(normal);
        QPointer<Editor> variant = open({.skuId = 301, .input = true});
        // Variant 301 has a buy price of 5,000, which is held back and leaves the field empty.
        // Variant 302 was written without one, and choosing it gives 0.
        QCOMPARE(variant->feeField()->text(), QString());
        variant->chooseVariant(302);
        QCOMPARE(variant->feeField()->text(), QStringLiteral("0"));
        Common::closePage(variant);
        ScreenHost::settle();
        // Invoice lines are the invoice's: without "edit_sell" the sale line is closed to them.
        QPointer<Editor> sale = open({.movementId = 510});
        // The employee does hold "edit_output", and row 510 is an output. Belonging to sale 500 is
        // what asks for the further right.
        QVERIFY(sale->showsNoAccess());
        Access::setValue(QStringLiteral("edit_sell"), 2);
        // A second editor is opened after the right is granted; the first one was built without
        // it.
        QPointer<Editor> allowed = open({.movementId = 510});
        QVERIFY(!allowed->showsNoAccess());
        // Now the employee may look at the sale line but not change it, so the view opens and the
        // delete has to be stopped inside the sheet.
        Access::setValue(QStringLiteral("edit_sell"), 0);
        Access::setValue(QStringLiteral("view_output"), 2);
        QPointer<ActivityViewInOut> v = view(510);
        ActivityViewInOut::openBottomSheet(v, v->data().row, {}, {});
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1); // "حذف"
        QCOMPARE(ScreenHost::dialogText(),
                 QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        // The refusal comes in place of the question whether to delete, and the row is not marked
        // as removed.
        QCOMPARE(inOut(510).value(QStringLiteral("remove")).toLongLong(), qint64(0));
    }

    void priceButton()
    {
        TestAccount account(QStringLiteral("io_pricebtn"));
        wire();
        shop();
        QPointer<Editor> e = open({.productId = 100, .input = true});
        // The fee opens at the product's own 1,000, so there is no difference to store.
        // isVisibleTo() asks whether the button would show if the form were shown, which keeps the
        // check independent of the window itself.
        QVERIFY(!e->priceButton()->isVisibleTo(e));
        e->feeField()->setText(QStringLiteral("1,100"));
        QVERIFY(e->priceButton()->isVisibleTo(e));
        // Zero differs from 1,000 too, yet it must not be offered as the product's new price.
        e->feeField()->setText(QStringLiteral("0"));
        QVERIFY(!e->priceButton()->isVisibleTo(e));
        e->feeField()->setText(QStringLiteral("1,100"));
        QTest::mouseClick(e->priceButton(), Qt::LeftButton);
        // The click writes 1,100 to the product at once, without saving the movement. Fee and
        // stored price are then equal again, so the button hides.
        QVERIFY(!e->priceButton()->isVisibleTo(e));
        QCOMPARE(testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 100"))
                     .value(QStringLiteral("buy_price"))
                     .toString(),
                 QStringLiteral("1100.0"));
        // Never for an invoice-cost row.
        move(0, 1, 0, 1,
             {{QStringLiteral("in_out_id"), qint64(920)},
              {QStringLiteral("invoice_cost_id"), qint64(77)},
              {QStringLiteral("fee"), 300.0}});
        QPointer<Editor> cost = open({.movementId = 920});
        QCOMPARE(cost->title(), QStringLiteral("ویرایش هزینه"));
        // Raising the fee from 300 to 500 is the kind of change that shows the button for a
        // product. This row belongs to an invoice cost and has product 0, so there is no price to
        // update.
        cost->feeField()->setText(QStringLiteral("500"));
        QVERIFY(!cost->priceButton()->isVisibleTo(cost));
    }

    void movementView()
    {
        TestAccount account(QStringLiteral("io_view"));
        wire();
        shop();
        QPointer<ActivityViewInOut> purchase = view(610);
        QCOMPARE(purchase->data().title, QStringLiteral("اطلاعات ورودی کالا"));
        // For a purchase the other party is the seller, person 401; a sale names its buyer
        // instead.
        QCOMPARE(valueOf(purchase, QStringLiteral("سند متصل به")),
                 QStringLiteral("خرید از <bold>رضا<//bold>. برای مشاهده سند مربوطه کلیک کنید."));
        const QString past = MyDate::dateAddDay(MyDate::currentDate(), -3);
        // The date is followed by the number of days, in red because it has passed. The expected
        // date is worked out the same way as in shop().
        QCOMPARE(valueOf(purchase, QStringLiteral("تاریخ انقضا")),
                 QStringLiteral("<bold>") + past
                     + QStringLiteral(" <small><red>(روز گذشته 3)<//red><//small><//bold>"));
        // Even an administrator gets no profit row on an input.
        QCOMPARE(valueOf(purchase, QStringLiteral("سود")), QStringLiteral("<absent>"));
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            // In the light theme `v` is the purchase and `w` the sale, and in the dark theme the
            // other way round; the picture names follow that swap. `w` lies on top and is closed
            // first.
            QPointer<ActivityViewInOut> v = view(theme ? 510 : 610);
            host.shot(theme ? QStringLiteral("inout_view_sale_dark") : QStringLiteral("inout_view_purchase_light"));
            QPointer<ActivityViewInOut> w = view(theme ? 610 : 510);
            host.shot(theme ? QStringLiteral("inout_view_purchase_dark") : QStringLiteral("inout_view_sale_light"));
            Common::closePage(w);
            Common::closePage(v);
            ScreenHost::settle();
        }
        G::selected_theme_id = 0;
        const QString ahead = MyDate::dateAddDay(MyDate::currentDate(), 5);
        DB::update(kIn, {{QStringLiteral("expiry_date"), ahead}}, {{QStringLiteral("in_out_id"), qint64(610)}}, false);
        // The row is changed behind the open view, so the view has to be told to read it again. A
        // date five days ahead gets its day count without the red.
        purchase->refresh();
        QCOMPARE(valueOf(purchase, QStringLiteral("تاریخ انقضا")),
                 QStringLiteral("<bold>") + ahead + QStringLiteral(" <small>(روز بعد 5)<//small><//bold>"));
        DB::update(kIn, {{QStringLiteral("expiry_date"), QStringLiteral("12")}},
                   {{QStringLiteral("in_out_id"), qint64(610)}}, false);
        purchase->refresh();
        // "12" cannot be read as a date, so it is shown as it stands, with no day count.
        QCOMPARE(valueOf(purchase, QStringLiteral("تاریخ انقضا")), QStringLiteral("<bold>12<//bold>"));

        // The sale: its customer, its profit for an administrator (2 × 1,635 − 2 × 1,000).
        QPointer<ActivityViewInOut> sale = view(510);
        QCOMPARE(valueOf(sale, QStringLiteral("سند متصل به")),
                 QStringLiteral("فروش به <bold>علی<//bold>. برای مشاهده سند مربوطه کلیک کنید."));
        QCOMPARE(valueOf(sale, QStringLiteral("سود")), QStringLiteral("<bold>1,270<//bold> ") + G::currency());
        // An invoice with no person on either side: only the hint.
        put(QStringLiteral("buy_sell"), {{QStringLiteral("buy_sell_id"), qint64(650)},
                                         {QStringLiteral("buyer_id"), qint64(0)},
                                         {QStringLiteral("seller_id"), qint64(0)}});
        // Moves the sale line to the invoice without persons and gives it both kinds of discount
        // at once, something the editor refuses but a stored row can hold.
        DB::update(kIn,
                   {{QStringLiteral("buy_sell_id"), qint64(650)},
                    {QStringLiteral("off_percent"), 12.5},
                    {QStringLiteral("off"), 50.0}},
                   {{QStringLiteral("in_out_id"), qint64(510)}}, false);
        sale->refresh();
        QCOMPARE(valueOf(sale, QStringLiteral("سند متصل به")), QStringLiteral(". برای مشاهده سند مربوطه کلیک کنید."));
        // The percentage wins over the amount of 50 and is worked out from the fee: 12.5 % of
        // 1,500 = 187.5.
        QVERIFY(valueOf(sale, QStringLiteral("تخفیف")).startsWith(QStringLiteral("(12.5%) <bold>187.5<//bold>")));
        DB::update(kIn, {{QStringLiteral("off_percent"), 0.0}}, {{QStringLiteral("in_out_id"), qint64(510)}}, false);
        sale->refresh();
        // With the percentage at 0 the view falls back to the stored amount.
        QCOMPARE(valueOf(sale, QStringLiteral("تخفیف")), QStringLiteral("<bold>50<//bold> ") + G::currency());
        // A return line has no linked document.
        QPointer<ActivityViewInOut> back = view(710);
        QCOMPARE(valueOf(back, QStringLiteral("سند متصل به")), QStringLiteral("<absent>"));

        // Employees: an input without "view_output" opens, an output does not; no profit row.
        employee({QStringLiteral("view_input")});
        QVERIFY(view(610)->data().mayView);
        QVERIFY(!view(510)->data().mayView);
        Access::setValue(QStringLiteral("view_output"), 2);
        // The same row showed its profit to the administrator above. The right to view outputs
        // opens the page for an employee but does not bring the profit with it.
        QCOMPARE(valueOf(view(510), QStringLiteral("سود")), QStringLiteral("<absent>"));
    }

    void deleteAsksTheEditRightAndCloses()
    {
        TestAccount account(QStringLiteral("io_del"));
        wire();
        shop();
        // With viewing rights alone the page and its sheet open, so the refusal has to come from
        // the delete row itself.
        employee({QStringLiteral("view_input"), QStringLiteral("view_output")});
        QPointer<ActivityViewInOut> v = view(820);
        // The callback holds a guarded pointer and tests it, because the view may be gone by the
        // time it runs. It closes the view, so the view still being there after the refusal shows
        // that it was not called.
        ActivityViewInOut::openBottomSheet(v, v->data().row, {}, [v] {
            if (v)
                Common::closePage(v);
        });
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        QCOMPARE(ScreenHost::dialogText(),
                 QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        // Clears the first attempt's dialogs, so that the next click and the next text belong to
        // the second attempt.
        ScreenHost::closeDialogs();
        Access::setValue(QStringLiteral("edit_output"), 2);
        QVERIFY(v);
        // This time the sheet is opened through the view's own button, so no callback from the
        // test is involved: the view has to close itself after the delete.
        QTest::mouseClick(v->findChild<QToolButton *>(QStringLiteral("moreButton")), Qt::LeftButton);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        ScreenHost::pressYes();
        QVERIFY(!v);
        // A deleted movement stays in the table with remove set to 1, which is why it can still be
        // read here.
        QCOMPARE(inOut(820).value(QStringLiteral("remove")).toLongLong(), qint64(1));
        // The stock moves from -1 to 0 cartons. The 24 pieces of row 810 are not part of this
        // figure.
        QCOMPARE(Inventory::getProductInventorySlow(200).INVENTORY, 0.0); // the carton out is gone at once
    }

    void tabStockFollowsTheView()
    {
        TestAccount account(QStringLiteral("io_tab"));
        wire();
        shop();
        // Reads the stock from the tab's loaded list and not from the database. A product missing
        // from the list gives -999, a value that the shop's rows cannot add up to.
        const auto stockOf = [](ActivityListProduct *tab, qint64 id) {
            for (const Product_i &p : tab->data().fullList())
                if (p.ID == id)
                    return p.STOCK;
            return -999.0;
        };
        QPointer<ActivityListProduct> tab = new ActivityListProduct({}, {});
        Common::openActivity(tab);
        ScreenHost::settle();
        QCOMPARE(stockOf(tab, 100), 9.0);
        // The purchase's view, opened over the tab by a screen the tab did not open, removes it.
        QPointer<ActivityViewInOut> v = view(610);
        ActivityViewInOut::openBottomSheet(v, v->data().row, {}, [v] {
            if (v)
                Common::closePage(v);
        });
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        ScreenHost::pressYes();
        QVERIFY(!v);
        // Closing the view uncovers the same tab. The test never asks it to refresh, so the new
        // figure must have reached it on its own: 9 - 10 = -1 once the purchase is gone.
        QCOMPARE(top(), tab.data());
        QCOMPARE(stockOf(tab, 100), -1.0);
        // Row 610 was the purchase's single line, so its amount is 0 without it.
        QCOMPARE(testdb::row(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id = 600"))
                     .value(QStringLiteral("amount"))
                     .toDouble(),
                 0.0);
    }

    void newInputToViewUsedUpAndDelete()
    {
        TestAccount account(QStringLiteral("io_flow"));
        wire();
        shop();
        QPointer<Editor> e = open({.productId = 100, .input = true});
        // The quantity is all that has to be entered, as name and fee come from the product. The
        // stock then grows from 9 to 9 + 7 = 16.
        e->countField()->setText(QStringLiteral("7"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("ورودی با موفقیت ثبت شد."));
        QCOMPARE(Inventory::getProductInventorySlow(100).INVENTORY, 16.0);
        ScreenHost::pressYes(); // "مشاهده"
        // The view was opened by the dialog and not by the test, so it is picked up from the top
        // of the stack; the cast gives null if another page is there.
        auto *v = qobject_cast<ActivityViewInOut *>(top());
        QVERIFY(v);
        // The new row's number is learned from the view, since the editor chose it.
        const qint64 id = v->movementId();
        QCOMPARE(valueOf(v, QStringLiteral("مقدار / تعداد")), QStringLiteral("<bold>7<//bold> کیلو"));
        auto *control = v->findChild<SegmentedControl *>(QStringLiteral("finishedControl"));
        QVERIFY(control);
        // Segment 0 means the input is not used up yet. Choosing segment 1 writes is_finish
        // straight to the row, with no save step.
        QCOMPARE(control->chosen(), 0);
        QTest::mouseClick(control->button(1), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(inOut(id).value(QStringLiteral("is_finish")).toLongLong(), qint64(1));
        // The control is looked up again and not reused, so the check reads the one the view holds
        // now, even if the click made it rebuild its contents.
        QCOMPARE(v->findChild<SegmentedControl *>(QStringLiteral("finishedControl"))->chosen(), 1);
        // The edit button opens the editor on the row; its save redraws the view.
        QTest::mouseClick(v->findChild<QToolButton *>(QStringLiteral("editButton")), Qt::LeftButton);
        ScreenHost::settle();
        auto *editor = qobject_cast<Editor *>(top());
        QVERIFY(editor);
        editor->countField()->setText(QStringLiteral("8"));
        editor->save();
        ScreenHost::settle();
        // The save returns to the same view object and not to a new one, and its table already
        // shows the new quantity.
        QCOMPARE(top(), v);
        QCOMPARE(valueOf(v, QStringLiteral("مقدار / تعداد")), QStringLiteral("<bold>8<//bold> کیلو"));
        // The edit replaces the 7 and does not add to it: 9 + 8 = 17, where a second row would
        // have given 24.
        QCOMPARE(Inventory::getProductInventorySlow(100).INVENTORY, 17.0);
    }
};

// Supplies main() with an application object, which the widgets need. The test class is declared
// in this .cpp file, so its moc code is included below, after the class.
QTEST_MAIN(tst_InOutScreens)
#include "tst_inout_screens.moc"
