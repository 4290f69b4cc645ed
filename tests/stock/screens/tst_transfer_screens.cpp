// The transfer editor, list, view and sheet driven through their widgets on a small shop: three
// stores, a product sold in cartons of 12, a plain product, an advanced product with two
// variants and an employee.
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
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "product/ProductListData.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ProductScreens.h"
#include "records/Benefit.h"
#include "records/Inventory.h"
#include "stock/screens/ActivityAddOrEditProductTransfer.h"
#include "stock/screens/ActivityTransferList.h"
#include "stock/screens/ActivityViewTransfer.h"
#include "stock/screens/StockScreens.h"
#include "ui/MyEditText.h"
#include "ui/PageNavigator.h"

#include <QDateTime>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

using namespace stocktest;
using Editor = ActivityAddOrEditProductTransfer;

namespace {

// Checks that moving goods between two stores is refused, saved, edited, listed and deleted
// correctly, from the widgets down to the in_out rows and the stock figures. A transfer is one
// in_out row: its store_id is the destination, its from_store_id the source and its input the
// quantity. The helpers in the namespace write such rows and read them back, while the static
// helpers of the test class open pages and fill the editor. Rows written directly change the
// cached stock only after an Inventory update call, whereas a save or a delete through the screens
// must do that by itself. Login role, theme and the product list's store filter are shared
// settings that cleanup() restores.
const QString kIn = QStringLiteral("in_out");
// The fixed start of the refusal. The editor adds the stock of the source store after it, so most
// checks compare only this part.
const QString kMore =
    QStringLiteral("تعداد وارد شده از موجودی انبار بیشتر می‌باشد.");
// The refusal names the stock the source store holds.
const QString kMoreThanFive = kMore + QStringLiteral(" موجودی انبار مبدأ: 5 کیلو");

// Stores 1 ("انبار اولیه", the default), 2 and 3; products 100 (kilos, no sub unit), 200
// (cartons of 12 pieces) and 300 (advanced, variants 301 and 302).
void shop()
{
    // Store 1 is not put here because the account starts with it. It is also the default store
    // that a new transfer offers as its source.
    store(2, QStringLiteral("انبار مرکزی"));
    store(3, QStringLiteral("انبار شعبه"));
    // This product has neither unit_sub nor zarib, so it shows how the editor behaves when there
    // is no second unit to switch to.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(100)},
                                    {QStringLiteral("name"), QStringLiteral("قند")},
                                    {QStringLiteral("unit"), QStringLiteral("کیلو")},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
    // With zarib 12 a carton equals 12 bottles, so a stock of 3 cartons and 5 bottles is worth 3 *
    // 12 + 5 = 41 bottles.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(200)},
                                    {QStringLiteral("name"), QStringLiteral("نوشابه")},
                                    {QStringLiteral("unit"), QStringLiteral("کارتن")},
                                    {QStringLiteral("unit_sub"), QStringLiteral("بطری")},
                                    {QStringLiteral("zarib"), 12.0},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
    // An advanced product is held per variant, so a transfer of it needs one of the two sku rows
    // below.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(300)},
                                    {QStringLiteral("name"), QStringLiteral("پیراهن")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)}});
    put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(301)},
                                {QStringLiteral("product_id"), qint64(300)},
                                {QStringLiteral("name"), QStringLiteral("قرمز")}});
    put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(302)},
                                {QStringLiteral("product_id"), qint64(300)},
                                {QStringLiteral("name"), QStringLiteral("آبی")}});
}

// A stock row of a store: main units in (or out when negative), sub units in `is_sub` rows.
void stock(qint64 productId, qint64 storeId, double main, double sub, qint64 skuId = 0)
{
    // The sign chooses the column: 3 gives input 3 and output 0, and -1 gives input 0 and output
    // 1. Zero writes no row at all.
    if (main != 0)
        move(productId, storeId, std::max(main, 0.0), std::max(-main, 0.0), {{QStringLiteral("sku_id"), skuId}});
    // Sub units go into a row of their own, marked is_sub, and this row carries no sku_id.
    if (sub != 0)
        move(productId, storeId, std::max(sub, 0.0), std::max(-sub, 0.0), {{QStringLiteral("is_sub"), qint64(1)}});
    // The rows alone do not change the cached figures the screens work with. The cache is rebuilt
    // here, per variant when a sku is given and per product otherwise.
    if (skuId > 0)
        Inventory::updateSKUInventory(productId, skuId);
    else
        Inventory::updateNormalProduct(productId);
}

// A transfer row written straight into the table.
qint64 transfer(qint64 id, qint64 productId, qint64 from, qint64 to, double quantity, KeyValues extra = {})
{
    // The list is taken by value, so adding the two keys does not touch the caller's copy.
    extra.append({QStringLiteral("in_out_id"), id});
    extra.append({QStringLiteral("from_store_id"), from});
    // The destination is the store of the movement and the quantity its input. The cached stock is
    // not refreshed here, so a case that goes on to check figures has to call Inventory itself.
    return move(productId, to, quantity, 0, extra);
}

// Looks a movement up by in_out_id, the number the screens use for it.
QVariantMap inOut(qint64 id) { return testdb::row(kIn, QStringLiteral("in_out_id = %1").arg(id)); }
// Picks the row added last by the table's own id. It gives the transfer just saved only as long as
// no other row is written in between.
QVariantMap newest() { return testdb::row(kIn, QStringLiteral("id = (SELECT MAX(id) FROM in_out)")); }

// Reads what one store holds of a product, or of one variant when skuId is given. Main and sub
// units come back as separate figures.
inventory_i at(qint64 productId, qint64 storeId, qint64 skuId = 0)
{
    return Inventory::getProductInventoryInStore(productId, storeId, skuId);
}

} // namespace

// A case starts from an account and the small shop, then works through the helpers below. The two
// cases driven by data tables take a new user name for each row, so a row never sees the stock of
// the one before.
class tst_TransferScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Opened by init() and closed by cleanup() around each case, so pages left open by one case
    // are not found by the next.
    ScreenHost host;

    // Opens the editor for a product, a variant or an existing transfer, depending on which
    // argument is set. A QPointer is returned because a successful save closes and deletes the
    // page, and callers test for that.
    static QPointer<Editor> open(TransferForm::Args args)
    {
        QPointer<Editor> e = new Editor(args);
        Common::openActivity(e);
        ScreenHost::settle();
        return e;
    }
    // Opens the view of one transfer. The QPointer lets a caller see that the page has gone, as it
    // does after a delete.
    static QPointer<ActivityViewTransfer> view(qint64 id)
    {
        QPointer<ActivityViewTransfer> v = new ActivityViewTransfer(id);
        Common::openActivity(v);
        ScreenHost::settle();
        return v;
    }
    // Opens the transfer list of a product. With skuId left at 0 it covers all variants, otherwise
    // just the given one.
    static QPointer<ActivityTransferList> list(qint64 productId, qint64 skuId = 0)
    {
        QPointer<ActivityTransferList> l = new ActivityTransferList(productId, skuId);
        Common::openActivity(l);
        ScreenHost::settle();
        return l;
    }
    static QString valueOf(ActivityViewTransfer *v, const QString &label)
    {
        for (const auto &[title, value] : v->tableRows())
            if (title == label)
                return value;
        // The marker differs from an empty string, so a check can tell a row that is not shown
        // from a row shown without a value.
        return QStringLiteral("<absent>");
    }
    // Keeps the order of the list, since the cases also check that the newest transfer comes
    // first.
    static QList<qint64> idsOf(const ActivityTransferList *l)
    {
        QList<qint64> ids;
        for (const InOut_i &r : l->rows())
            ids << r.ID;
        return ids;
    }
    // Logs in as an employee who holds only the named rights. They are denied first and granted
    // afterwards; the other way round the grants would be lost. Value 2 reaches rows of other
    // users, value 1 own rows only.
    static void employee(const QStringList &granted, int value = 2)
    {
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        for (const QString &r : granted)
            Access::setValue(r, value);
    }
    // Fills the form and saves: the refusal shown, empty when it saved.
    static QString saveWith(Editor *e, const QString &count, qint64 from, qint64 to)
    {
        // Both stores are set each time, so the source offered by default never decides the result
        // of a case that uses this helper.
        e->countField()->setText(count);
        e->chooseFromStore(from);
        e->chooseToStore(to);
        e->save();
        ScreenHost::settle();
        const QString shown = ScreenHost::dialogText();
        if (e && !shown.isEmpty())
            ScreenHost::closeDialogs();
        // A successful new transfer also shows a dialog. Its sentence is turned into an empty
        // string here, so callers can read empty as saved and anything else as the refusal.
        return shown.startsWith(QStringLiteral("انتقال کالا با موفقیت")) ? QString() : shown;
    }
    QWidget *top() const { return host.navigator()->top(); }
    // A database of its own for each row of a data table.
    static QString freshUser(const QString &stem)
    {
        // The counter lives as long as the program and is raised before use, giving 1, 2, 3 and so
        // on. The refusal and availability cases share it, so no number comes twice.
        static int rows = 0;
        return stem + QString::number(++rows);
    }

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
        // A blank page lies at the bottom, so closing the page a case has opened still leaves one
        // on the navigator.
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        // Qt Test calls this after a failed case too, so a check that returned early cannot leave
        // a dialog or an employee login for the next one.
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
        // The store filter is a static of the product list. Left at a store, it would change the
        // stock shown in a later case.
        ProductListFilters::selected_store = 0;
    }

    // A row gives the input and the first refusal it must meet. Store id 0 stands for no choice,
    // and the rows are arranged so that the order of the editor's checks shows.
    void refusalsInOrder_data()
    {
        QTest::addColumn<qint64>("product");
        QTest::addColumn<QString>("count");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QString>("refusal");
        const QString noCount = QStringLiteral("مقدار وارد نشده است.");
        // No quantity is refused before the stores are looked at.
        QTest::newRow("zero") << qint64(100) << "0" << qint64(0) << qint64(0) << noCount;
        QTest::newRow("empty") << qint64(100) << "" << qint64(0) << qint64(0) << noCount;
        QTest::newRow("negative") << qint64(100) << "-2" << qint64(0) << qint64(0)
                                  << QStringLiteral("مقدار نمی‌تواند منفی باشد.");
        // With no store chosen on either side the missing source is reported, so the source is
        // checked before the destination.
        QTest::newRow("no source") << qint64(100) << "1" << qint64(0) << qint64(0)
                                   << QStringLiteral("انبار مبدأ انتخاب نشده است.");
        QTest::newRow("no destination") << qint64(100) << "1" << qint64(1) << qint64(0)
                                        << QStringLiteral("انبار مقصد انتخاب نشده است.");
        // Product 300 is used here without a variant on purpose of the order: two faults are
        // present, and the equal stores must be reported before the missing variant.
        QTest::newRow("same store") << qint64(300) << "1" << qint64(2) << qint64(2)
                                    << QStringLiteral(
                                           "انبار مبدأ و مقصد نمی‌تواند یکسان باشد.");
        QTest::newRow("advanced without variant")
            << qint64(300) << "1" << qint64(1) << qint64(2) << QStringLiteral("تنوع کالا انتخاب نشده است.");
        // The source holds 5, so 5.5 is refused. This is the one row that compares the whole
        // sentence, including the stock and its unit.
        QTest::newRow("more than held") << qint64(100) << "5.5" << qint64(1) << qint64(2) << kMoreThanFive;
    }
    void refusalsInOrder()
    {
        QFETCH(qint64, product);
        QFETCH(QString, count);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QString, refusal);
        TestAccount account(freshUser(QStringLiteral("xfer_refusals")));
        wire();
        shop();
        stock(100, 1, 5, 0);
        // Stock rows are in_out rows too, so the count is taken after them. The refused save must
        // leave it as it is.
        const qint64 rowsBefore = testdb::count(kIn);
        QPointer<Editor> e = open({.productId = product});
        QVERIFY(e && !e->showsNoAccess());
        QCOMPARE(e->form().fromStoreId, qint64(1)); // the default store
        e->countField()->setText(count);
        // For the rows with source 0 this also clears the default store the editor had filled in.
        e->chooseFromStore(from);
        e->chooseToStore(to);
        e->save();
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), refusal);
        QVERIFY(e); // the form stays with its contents
        // A refusal must leave the text as it was typed, so the user can correct it.
        QCOMPARE(e->countField()->text(), count);
        QCOMPARE(testdb::count(kIn), rowsBefore);
    }

    void availability_data()
    {
        QTest::addColumn<qint64>("product");
        QTest::addColumn<double>("main");
        QTest::addColumn<double>("sub");
        QTest::addColumn<bool>("inSub");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("3 main of 3 and 5") << qint64(200) << 3.0 << 5.0 << false << "3" << true;
        QTest::newRow("4 main of 3 and 5") << qint64(200) << 3.0 << 5.0 << false << "4" << false;
        // 3 cartons and 5 bottles are 3 * 12 + 5 = 41 bottles, so 41 is the largest count that
        // passes and 42 is one too many.
        QTest::newRow("41 sub of 3 and 5") << qint64(200) << 3.0 << 5.0 << true << "41" << true;
        QTest::newRow("42 sub of 3 and 5") << qint64(200) << 3.0 << 5.0 << true << "42" << false;
        // Fractions of a carton are measured against the same 41 bottles: 3.4 * 12 = 40.8 fits,
        // while 3.5 * 12 = 42 in the next row does not.
        QTest::newRow("3 main and 5/12") << qint64(200) << 3.0 << 5.0 << false << "3.4" << true;
        QTest::newRow("3 main and 6/12") << qint64(200) << 3.0 << 5.0 << false << "3.5" << false;
        // Sub units held make up for main units owed.
        QTest::newRow("-1 main and 24 sub, 1 main") << qint64(200) << -1.0 << 24.0 << false << "1" << true;
        // The store holds -1 * 12 + 24 = 12 bottles. That covers one carton or 12 bottles exactly,
        // but not the 24 bottles of two cartons.
        QTest::newRow("-1 main and 24 sub, 2 main") << qint64(200) << -1.0 << 24.0 << false << "2" << false;
        QTest::newRow("-1 main and 24 sub, 12 sub") << qint64(200) << -1.0 << 24.0 << true << "12" << true;
        // Without a sub unit the main stock alone counts, whatever the switch says.
        QTest::newRow("zarib 0, main") << qint64(100) << 3.0 << 5.0 << false << "3" << true;
        QTest::newRow("zarib 0, main over") << qint64(100) << 3.0 << 5.0 << false << "4" << false;
        // The 5 sub units in stock add nothing, and 3 counts as 3 main units even with the switch
        // on.
        QTest::newRow("zarib 0, switched") << qint64(100) << 3.0 << 5.0 << true << "3" << true;
        QTest::newRow("zarib 0, switched over") << qint64(100) << 3.0 << 5.0 << true << "4" << false;
    }
    void availability()
    {
        QFETCH(qint64, product);
        QFETCH(double, main);
        QFETCH(double, sub);
        QFETCH(bool, inSub);
        QFETCH(QString, count);
        QFETCH(bool, accepted);
        TestAccount account(freshUser(QStringLiteral("xfer_stock")));
        wire();
        shop();
        // The stock under test is in store 2, which is not the default source, so the source has
        // to be chosen and not just accepted.
        stock(product, 2, main, sub);
        stock(product, 1, 100, 0); // another store's stock never counts
        QPointer<Editor> e = open({.productId = product});
        if (inSub)
            e->toggleUnit();
        // Only the fixed start is compared, because the stock named after it differs from row to
        // row. Cutting an empty string leaves it empty, so the accepted rows pass through the same
        // line.
        QCOMPARE(saveWith(e, count, 2, 3).left(kMore.size()), accepted ? QString() : kMore);
        // The editor is gone after a save and still open after a refusal.
        QCOMPARE(bool(e), !accepted);
        if (accepted) {
            // The saved row records the switch as it stood, also for product 100, which has no sub
            // unit.
            QCOMPARE(newest().value(QStringLiteral("is_sub")).toLongLong(), qint64(inSub ? 1 : 0));
            QCOMPARE(newest().value(QStringLiteral("from_store_id")).toLongLong(), qint64(2));
        }
    }

    // The quantity already moved is back in hand while its transfer is edited, but only in its own
    // source store, its own year and for its own variant. Each part of the case takes one of these
    // limits.
    void editingCountsItsOwnQuantityBack()
    {
        TestAccount account(QStringLiteral("xfer_edit"));
        wire();
        shop();
        stock(100, 1, 7, 0);
        stock(100, 3, 1, 0);
        QPointer<Editor> first = open({.productId = 100});
        QCOMPARE(saveWith(first, QStringLiteral("5"), 1, 2), QString());
        const qint64 id = newest().value(QStringLiteral("in_out_id")).toLongLong();
        // 7 in stock less the 5 moved leaves 2. Without the give-back an edit could not go above
        // 2.
        QCOMPARE(at(100, 1).INVENTORY, 2.0);

        QPointer<Editor> e = open({.transferId = id});
        QCOMPARE(e->title(), QStringLiteral("ویرایش انتقال کالا"));
        QCOMPARE(e->countField()->text(), QStringLiteral("5"));
        QCOMPARE(e->fromStoreField()->text(), QStringLiteral("انبار اولیه"));
        QCOMPARE(e->toStoreField()->text(), QStringLiteral("انبار مرکزی"));
        // The limit is 2 + 5 = 7, so 8 is refused here and exactly 7 is accepted further down.
        QVERIFY(saveWith(e, QStringLiteral("8"), 1, 2).startsWith(kMore));
        // From another store only that store's stock counts.
        QVERIFY(saveWith(e, QStringLiteral("2"), 3, 2).startsWith(kMore));
        QCOMPARE(saveWith(e, QStringLiteral("7"), 1, 2), QString());
        QVERIFY(!e);
        QVERIFY(!MyPopup::topmost()); // no post-save dialog after an edit
        // The quantity is stored as text with a decimal part, so a typed 7 is found as "7.0".
        QCOMPARE(inOut(id).value(QStringLiteral("input")).toString(), QStringLiteral("7.0"));
        QCOMPARE(at(100, 1).INVENTORY, 0.0);
        QCOMPARE(at(100, 2).INVENTORY, 7.0);

        // A transfer of another fiscal year is not in this year's stock: nothing is given back.
        transfer(51, 100, 1, 2, 5, {{QStringLiteral("year"), qint64(7)}});
        // Store 1 stood at 0 after the edit and now holds 2. If the 5 of transfer 51 were given
        // back, the 3 tried below would pass.
        stock(100, 1, 2, 0);
        QPointer<Editor> old = open({.transferId = 51});
        QVERIFY(saveWith(old, QStringLiteral("3"), 1, 2).startsWith(kMore));
        QCOMPARE(saveWith(old, QStringLiteral("2"), 1, 2), QString());

        // A variant's transfer gives back its quantity for that variant only.
        stock(300, 1, 2, 0, 301);
        stock(300, 1, 1, 0, 302);
        QPointer<Editor> v = open({.skuId = 301});
        // This moves both pieces of variant 301 out of store 1, leaving 0 of it there and 1 of
        // variant 302.
        QCOMPARE(saveWith(v, QStringLiteral("2"), 1, 2), QString());
        const qint64 vid = newest().value(QStringLiteral("in_out_id")).toLongLong();
        QPointer<Editor> ve = open({.transferId = vid});
        QCOMPARE(ve->skuField()->text(), QStringLiteral("قرمز"));
        // After the change of variant the 2 moved earlier belong to 301 and no longer count. Only
        // the single piece of 302 is available, so 2 is refused and 1 passes.
        ve->chooseVariant(302);
        QVERIFY(saveWith(ve, QStringLiteral("2"), 1, 2).startsWith(kMore));
        QCOMPARE(saveWith(ve, QStringLiteral("1"), 1, 2), QString());
        // Saving under the other variant undoes the first move in full: 301 is back at 2 in store
        // 1 and at 0 in store 2, while 302 has moved its one piece.
        QCOMPARE(at(300, 1, 301).INVENTORY, 2.0);
        QCOMPARE(at(300, 1, 302).INVENTORY, 0.0);
        QCOMPARE(at(300, 2, 302).INVENTORY, 1.0);
        QCOMPARE(at(300, 2, 301).INVENTORY, 0.0);
    }

    // A transfer only changes where goods lie. The case notes profit and stock value first, saves
    // a transfer and expects both to be the same afterwards.
    void savedTransferMovesStockAndNoProfit()
    {
        TestAccount account(QStringLiteral("xfer_save"));
        wire();
        shop();
        // 10 units come in at 1000 and 2 go out at 1500, so the profit is 2 * (1500 - 1000) = 1000
        // and 8 units remain.
        move(100, 1, 10, 0, {{QStringLiteral("fee"), 1000.0}, {QStringLiteral("price"), 1000.0}});
        move(100, 1, 0, 2, {{QStringLiteral("fee"), 1500.0}, {QStringLiteral("price"), 1500.0}});
        Inventory::updateNormalProduct(100);
        const double profit = Benefit::getProductBenefit(100, QStringLiteral("product"));
        QCOMPARE(profit, 1000.0);
        const double value = Benefit().getProductFundInventory(QStringLiteral("product100"));

        QPointer<Editor> e = open({.productId = 100});
        QVERIFY(!e->unitButton()); // no sub unit to switch to
        e->infoField()->setText(QStringLiteral("برای شعبه"));
        QCOMPARE(saveWith(e, QStringLiteral("5"), 1, 2), QString());
        const QVariantMap row = newest();
        QCOMPARE(row.value(QStringLiteral("input")).toString(), QStringLiteral("5.0"));
        QCOMPARE(row.value(QStringLiteral("store_id")).toLongLong(), qint64(2));
        QCOMPARE(row.value(QStringLiteral("from_store_id")).toLongLong(), qint64(1));
        QCOMPARE(row.value(QStringLiteral("product_id")).toLongLong(), qint64(100));
        QCOMPARE(row.value(QStringLiteral("sku_id")).toLongLong(), qint64(0));
        QCOMPARE(row.value(QStringLiteral("info")).toString(), QStringLiteral("برای شعبه"));
        QCOMPARE(row.value(QStringLiteral("insert_by_user")).toString(), account.user);
        QCOMPARE(row.value(QStringLiteral("send_to_server")).toLongLong(), qint64(0));
        QVERIFY(!row.value(QStringLiteral("date_time")).toString().isEmpty());
        // A transfer is neither a sale nor a purchase, so its output, price and fee columns stay
        // empty.
        for (const char *none : {"output", "price", "fee"})
            QCOMPARE(row.value(QString::fromLatin1(none)).toString(), QString());
        // Store 1 held 10 - 2 = 8 and gives 5 away, which leaves 3. With the 5 in store 2 the
        // product's total is still 8.
        QCOMPARE(at(100, 1).INVENTORY, 3.0);
        QCOMPARE(at(100, 2).INVENTORY, 5.0);
        QCOMPARE(Inventory::getProductInventorySlow(100).INVENTORY, 8.0);
        QCOMPARE(Benefit::getProductBenefit(100, QStringLiteral("product")), profit);
        QCOMPARE(Benefit().getProductFundInventory(QStringLiteral("product100")), value);

        // A variant moves in its own cache rows; sub units of a carton product in sub figures.
        stock(300, 1, 4, 0, 302);
        QPointer<Editor> v = open({.skuId = 302});
        QCOMPARE(v->nameField()->text(), QStringLiteral("پیراهن"));
        // The unit button is missing for a variant as well, as product 300 has no sub unit.
        QVERIFY(!v->unitButton());
        QCOMPARE(saveWith(v, QStringLiteral("3"), 1, 3), QString());
        QCOMPARE(at(300, 3, 302).INVENTORY, 3.0);
        QCOMPARE(at(300, 1, 302).INVENTORY, 1.0);
        stock(200, 1, 3, 5);
        QPointer<Editor> s = open({.productId = 200});
        QCOMPARE(s->countEdit()->labelText(), QStringLiteral("تعداد (کارتن)"));
        QCOMPARE(s->unitButton()->text(), QStringLiteral("تغییر به واحد فرعی"));
        QTest::mouseClick(s->unitButton(), Qt::LeftButton);
        QCOMPARE(s->countEdit()->labelText(), QStringLiteral("تعداد (بطری)"));
        QCOMPARE(s->unitButton()->text(), QStringLiteral("تغییر به واحد اصلی"));
        QCOMPARE(saveWith(s, QStringLiteral("6"), 1, 2), QString());
        // 5 bottles less the 6 moved gives -1. No carton is opened to cover it: the main figure
        // stays at 3, and the transfer was allowed because the store holds 41 bottles in all.
        QCOMPARE(at(200, 1).SUB_INVENTORY, -1.0);
        QCOMPARE(at(200, 1).INVENTORY, 3.0);
        QCOMPARE(at(200, 2).SUB_INVENTORY, 6.0);
    }

    // Follows one transfer the whole way a user would: created from the product's menu, viewed,
    // listed, edited and deleted. It checks at each stage which page is on top and whether the
    // pages below have followed the change.
    void newTransferFromTheStockTabToItsView()
    {
        TestAccount account(QStringLiteral("xfer_tab"));
        wire();
        shop();
        stock(100, 1, 9, 0);
        QPointer<ActivityListProduct> tab = new ActivityListProduct({}, {});
        Common::openActivity(tab);
        ScreenHost::settle();
        // The product's menu: new input, new output, then "انتقال کالا به انبار دیگر" with the
        // transfer list and the new transfer in its own menu.
        const int transfersAt = 2, listAt = 0, newAt = 1;
        tab->openBottomSheet(100);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(transfersAt);
        // The first click opens the transfer menu, so this second click lands in that menu and not
        // in the product's own.
        ScreenHost::clickSheetRow(newAt);
        auto *e = qobject_cast<Editor *>(top());
        QVERIFY(e);
        QCOMPARE(e->title(), QStringLiteral("انتقال جدید کالا"));
        QCOMPARE(e->nameField()->text(), QStringLiteral("قند"));
        QCOMPARE(e->fromStoreField()->text(), QStringLiteral("انبار اولیه"));
        QCOMPARE(e->toStoreField()->text(), QString());
        // The destination through the store picker.
        e->pickToStore();
        ScreenHost::settle();
        auto *picker = qobject_cast<ActivitySelect *>(top());
        QVERIFY(picker);
        // tapRow() takes a position in the shown rows, not a store id, so the position of store 2
        // is looked up first. The -1 makes the check below fail if the store is not offered.
        int central = -1;
        for (int i = 0; i < picker->shownRows().size(); ++i)
            if (picker->shownRows().at(i).id == 2)
                central = i;
        QVERIFY(central >= 0);
        picker->tapRow(central);
        ScreenHost::settle();
        // Choosing a row closes the picker and brings back the same editor, now with the store's
        // name filled in.
        QCOMPARE(top(), e);
        QCOMPARE(e->toStoreField()->text(), QStringLiteral("انبار مرکزی"));
        e->countField()->setText(QStringLiteral("4"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("انتقال کالا با موفقیت ثبت شد."));
        // The editor has closed itself and the tab it was opened from is on top again, with the
        // post-save dialog still open. That dialog is answered only after the tab's figures are
        // checked.
        QCOMPARE(top(), tab.data());
        QCOMPARE(at(100, 1).INVENTORY, 5.0);
        QCOMPARE(at(100, 2).INVENTORY, 4.0);
        // The tab reloaded: the total stays, the destination's filter shows what came in.
        const auto shownStock = [&tab] {
            for (const Product_i &p : tab->data().shownList())
                if (p.ID == 100)
                    return p.STOCK;
            // A value no stock in this case can have, so a product missing from the list is not
            // mistaken for one with stock 0.
            return -999.0;
        };
        QCOMPARE(shownStock(), 9.0);
        // Setting the static has no effect on the rows already shown until filter() is called. The
        // same goes for setting it back to 0 below.
        ProductListFilters::selected_store = 2;
        tab->filter();
        QCOMPARE(shownStock(), 4.0);
        ProductListFilters::selected_store = 0;
        tab->filter();
        ScreenHost::pressYes(); // "مشاهده"
        auto *v = qobject_cast<ActivityViewTransfer *>(top());
        QVERIFY(v);
        QCOMPARE(v->transferId(), newest().value(QStringLiteral("in_out_id")).toLongLong());
        QCOMPARE(valueOf(v, QStringLiteral("انبار مقصد")), QStringLiteral("انبار مرکزی"));
        Common::closePage(v);
        ScreenHost::settle();

        // The list from the same sheet: view, edit and delete the product's transfer.
        tab->openBottomSheet(100);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(transfersAt);
        ScreenHost::clickSheetRow(listAt);
        auto *l = qobject_cast<ActivityTransferList *>(top());
        QVERIFY(l);
        QCOMPARE(l->rows().size(), 1);
        const qint64 id = l->rows().first().ID;
        l->openTransfer(id);
        ScreenHost::settle();
        v = qobject_cast<ActivityViewTransfer *>(top());
        QVERIFY(v);
        QTest::mouseClick(v->findChild<QToolButton *>(QStringLiteral("editButton")), Qt::LeftButton);
        ScreenHost::settle();
        e = qobject_cast<Editor *>(top());
        QVERIFY(e && e->form().edit);
        e->countField()->setText(QStringLiteral("6"));
        e->save();
        ScreenHost::settle();
        // The view stayed open below the editor and has to show the new quantity without being
        // opened again.
        QCOMPARE(top(), v);
        QCOMPARE(valueOf(v, QStringLiteral("مقدار انتقال")), QStringLiteral("<bold>6<//bold> کیلو"));
        Common::closePage(v);
        ScreenHost::settle();
        QCOMPARE(top(), l);
        QCOMPARE(l->tileLines(id).value(2), QStringLiteral("مقدار انتقال:  <bold>6<//bold> کیلو"));
        l->openSheet(l->rows().first());
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1); // "حذف انتقال"
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        ScreenHost::pressYes();
        QCOMPARE(top(), l);
        QVERIFY(l->rows().isEmpty());
        QCOMPARE(inOut(id).value(QStringLiteral("remove")).toLongLong(), qint64(1));
        // A deleted transfer gives its goods back: store 1 returns to the 9 it began with and
        // store 2 to 0.
        QCOMPARE(at(100, 1).INVENTORY, 9.0);
        QCOMPARE(at(100, 2).INVENTORY, 0.0);
    }

    void listedTransfers()
    {
        TestAccount account(QStringLiteral("xfer_list"), TestAccount::Create::Schema, 2);
        wire();
        shop();
        // The ids rise in the order of writing, so newest first means the highest id first. The
        // rows differ in variant, year, removal and user, and each difference is used by a check
        // below.
        transfer(11, 300, 1, 2, 1, {{QStringLiteral("sku_id"), qint64(301)}});
        transfer(12, 300, 1, 2, 2, {{QStringLiteral("sku_id"), qint64(302)}});
        transfer(13, 300, 2, 3, 3, {{QStringLiteral("sku_id"), qint64(301)}, {QStringLiteral("year"), qint64(1)}});
        // Removed, so it appears in neither of the two lists of product 300.
        transfer(14, 300, 1, 2, 4, {{QStringLiteral("sku_id"), qint64(301)}, {QStringLiteral("remove"), qint64(1)}});
        move(300, 1, 5, 0, {{QStringLiteral("sku_id"), qint64(301)}}); // not a transfer
        transfer(15, 200, 1, 3, 6,
                 {{QStringLiteral("is_sub"), qint64(1)}, {QStringLiteral("insert_by_user"), QStringLiteral("other")}});
        transfer(16, 200, 3, 2, 7, {{QStringLiteral("insert_by_user"), account.user}});

        QCOMPARE(idsOf(list(300, 301)), (QList<qint64>{13, 11})); // newest first, an earlier year too
        QCOMPARE(idsOf(list(300)), (QList<qint64>{13, 12, 11}));
        QPointer<ActivityTransferList> cartons = list(200);
        // The list of a product has rows of more than one user in it, as the account is not yet
        // limited by employee rights.
        QCOMPARE(idsOf(cartons), (QList<qint64>{16, 15}));
        const QStringList lines = cartons->tileLines(15);
        QCOMPARE(lines.value(0), QStringLiteral("انبار مبدأ:  <bold>انبار اولیه<//bold>"));
        QCOMPARE(lines.value(1), QStringLiteral("انبار مقصد:  <bold>انبار شعبه<//bold>"));
        QCOMPARE(lines.value(2), QStringLiteral("مقدار انتقال:  <bold>6<//bold> بطری"));
        // The age is the document's own: this date lacks the " - " before its time, so none.
        QCOMPARE(lines.value(3), QStringLiteral("زمان:  1404/01/01 10:00:00"));
        QCOMPARE(cartons->tileLines(16).value(2), QStringLiteral("مقدار انتقال:  <bold>7<//bold> کارتن"));
        QPointer<ActivityTransferList> none = list(100);
        QVERIFY(none->rows().isEmpty());
        QVERIFY(none->findChild<QWidget *>(QStringLiteral("emptyUi")));

        // A row saved a moment ago.
        DB::setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        stock(200, 2, 10, 0);
        QPointer<Editor> e = open({.productId = 200});
        QCOMPARE(saveWith(e, QStringLiteral("1"), 2, 1), QString());
        ScreenHost::closeDialogs();
        // This list was opened before the save, so it has to load again. The new transfer is then
        // its first row.
        cartons->loadData();
        const qint64 fresh = cartons->rows().first().ID;
        QVERIFY(cartons->tileLines(fresh).value(3).endsWith(QStringLiteral(" (چند لحظه پیش)")));
        QPointer<ActivityViewTransfer> v = view(fresh);
        QVERIFY(valueOf(v, QStringLiteral("زمان")).endsWith(QStringLiteral("(چند لحظه پیش)")));
        // Product 200 has no variants, so the row for the variant must be left out, not shown
        // empty.
        QCOMPARE(valueOf(v, QStringLiteral("تنوع")), QStringLiteral("<absent>"));
        QPointer<ActivityViewTransfer> sub = view(15);
        QCOMPARE(valueOf(sub, QStringLiteral("مقدار انتقال")), QStringLiteral("<bold>6<//bold> بطری"));
        QCOMPARE(valueOf(sub, QStringLiteral("کالا")), QStringLiteral("نوشابه"));
        QCOMPARE(valueOf(view(11), QStringLiteral("تنوع")), QStringLiteral("قرمز"));
        // A movement with a source store opens as a transfer wherever it is opened from.
        InOut::view(12);
        ScreenHost::settle();
        auto *opened = qobject_cast<ActivityViewTransfer *>(top());
        QVERIFY(opened);
        QCOMPARE(opened->transferId(), qint64(12));

        // Employees: own rows at 1, the no-permission page at 0.
        employee({QStringLiteral("view_input")}, 1);
        // The newly saved transfer and 16 carry the account's user name. 15 was inserted by
        // "other" and drops out of the list, and its view is closed as well.
        QCOMPARE(idsOf(list(200)), (QList<qint64>{fresh, 16}));
        QVERIFY(view(15)->showsNoAccess());
        QVERIFY(!view(16)->showsNoAccess());
        Access::setValue(QStringLiteral("view_input"), 0);
        // With the right at 0 even the user's own transfers are closed, both in the list and in
        // the view of 16 that was allowed a moment ago.
        QPointer<ActivityTransferList> closed = list(200);
        QVERIFY(closed->showsNoAccess());
        QVERIFY(closed->rows().isEmpty());
        QVERIFY(view(16)->showsNoAccess());
    }

    void deletingAsksTheEditRight()
    {
        TestAccount account(QStringLiteral("xfer_del"));
        wire();
        shop();
        stock(100, 1, 9, 0);
        // Both rows are written directly, so the cache is rebuilt after them. Store 2 then stands
        // at 4 - 3 = 1.
        transfer(21, 100, 1, 2, 4);
        transfer(22, 100, 1, 2, -3); // a row with a negative input is asked about too
        Inventory::updateNormalProduct(100);
        // Seeing transfers is allowed and editing them is not, so the sheet opens but its delete
        // row must answer with the access message.
        employee({QStringLiteral("view_input")});
        for (qint64 id : {21, 22}) {
            QPointer<ActivityViewTransfer> v = view(id);
            ActivityViewTransfer::openBottomSheet(v, v->row(),
                                                  [v] {
                                                      // The callback closes the view, holding its own
                                                      // QPointer in case the page has gone already. A
                                                      // refused delete must not run it, which is why the
                                                      // view is checked to be alive afterwards.
                                                      if (v)
                                                          Common::closePage(v);
                                                  },
                                                  {});
            ScreenHost::settle();
            ScreenHost::clickSheetRow(1);
            QCOMPARE(ScreenHost::dialogText(),
                     QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
            ScreenHost::closeDialogs();
            QCOMPARE(inOut(id).value(QStringLiteral("remove")).toLongLong(), qint64(0));
            QVERIFY(v);
            Common::closePage(v);
            ScreenHost::settle();
        }
        // With the right, deleting from the view closes it and the stock follows at once.
        Access::setValue(QStringLiteral("edit_input"), 2);
        QPointer<ActivityViewTransfer> v = view(21);
        QTest::mouseClick(v->findChild<QToolButton *>(QStringLiteral("moreButton")), Qt::LeftButton);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        ScreenHost::pressYes();
        // Here the view was closed by the delete itself, so the pointer is null. The refused
        // attempts above left it standing.
        QVERIFY(!v);
        QCOMPARE(inOut(21).value(QStringLiteral("remove")).toLongLong(), qint64(1));
        // With 21 removed only the -3 of transfer 22 counts in store 2. The figure is right
        // without the case refreshing the cache.
        QCOMPARE(at(100, 2).INVENTORY, -3.0);
        // Declining removes nothing.
        QPointer<ActivityTransferList> l = list(100);
        // Transfer 21 is gone from the list, so the first row is 22, the same row that is checked
        // after the answer no.
        l->openSheet(l->rows().first());
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("popupNo")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(inOut(22).value(QStringLiteral("remove")).toLongLong(), qint64(0));
        QCOMPARE(l->rows().size(), 1);
    }

    // Adding and editing are separate rights taken from add_input and edit_input. The rights are
    // raised one step at a time, and the editor is opened anew after each step.
    void editorRights()
    {
        TestAccount account(QStringLiteral("xfer_rights"));
        wire();
        shop();
        transfer(31, 100, 1, 2, 1);
        employee({QStringLiteral("view_input")});
        QVERIFY(open({.productId = 100})->showsNoAccess());
        QVERIFY(open({.transferId = 31})->showsNoAccess());
        Access::setValue(QStringLiteral("add_input"), 1);
        // Value 1 is enough for a new transfer, because there is no other owner to consider.
        QVERIFY(!open({.productId = 100})->showsNoAccess());
        QVERIFY(open({.transferId = 31})->showsNoAccess()); // another user's row at value 1
        Access::setValue(QStringLiteral("edit_input"), 1);
        // Even the edit right does not open the row at value 1, since that reaches only own rows.
        // Value 2 in the next step does.
        QVERIFY(open({.transferId = 31})->showsNoAccess());
        Access::setValue(QStringLiteral("edit_input"), 2);
        QVERIFY(!open({.transferId = 31})->showsNoAccess());
    }
};

// The test class is defined in this source file, so the moc output must be included after it for
// the Q_OBJECT code to be built.
QTEST_MAIN(tst_TransferScreens)
#include "tst_transfer_screens.moc"
