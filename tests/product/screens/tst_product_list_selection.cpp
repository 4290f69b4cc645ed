// The products tab's selection toolbar (pin by the all-pinned rule, a deletion that is all or
// nothing with one synchronisation run), its stock alert button with the result list it opens,
// and the latest inputs and outputs beside the list; and a look at them in both themes.
#include "../CatalogFixture.h"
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
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ProductAlertHooks.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/screens/ActivityListProduct.h"
#include "records/Inventory.h"
#include "reports/Report.h"
#include "reports/screens/ReportDetails.h"
#include "reports/screens/ReportsScreens.h"
#include "ui/MyAppBar.h"

#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

// Drives the real products tab in a host window against a test database, one behaviour per slot. A
// test makes its own TestAccount, writes rows through product and movement, opens the tab with
// openTab, acts by clicks or direct calls, and then checks both the widgets and the stored rows.
// The order matters: account first, then rows and access rights, then the tab, which reads them as
// it opens. The filters and counts in Report, the marketer login and the theme are shared by all
// the tests, so init and cleanup put them back around each one.
class tst_ProductListSelection : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    // Writes one product row with a name made from its id and a default unit. An entry in extra
    // wins over the default of the same column, so a test names only the columns it cares about.
    static qint64 product(qint64 id, KeyValues extra = {})
    {
        KeyValues v{{Product::ID, id},
                    {Product::NAME, QStringLiteral("کالا %1").arg(id)},
                    {Product::UNIT, QStringLiteral("عدد")}};
        for (const KeyValue &kv : extra) {
            // The default must go before the new value is appended, or the column would stand
            // twice in the list. With UNIT given as extra, the default unit is dropped and the
            // given one is the only one left.
            v.removeIf([&](const KeyValue &old) { return old.name == kv.name; });
            v.append(kv);
        }
        return catalogtest::put(Product::TABLE, v);
    }
    // Writes one stock movement in store 1 and returns its id, which recentMovements looks for in
    // widget names. Unlike product, it only appends extra, so extra must not repeat one of the
    // four columns set here.
    static qint64 movement(qint64 productId, double in, double out, KeyValues extra = {})
    {
        KeyValues v{{QStringLiteral("product_id"), productId},
                    {QStringLiteral("store_id"), qint64(1)},
                    {QStringLiteral("input"), in},
                    {QStringLiteral("output"), out}};
        v += extra;
        return catalogtest::put(QStringLiteral("in_out"), v);
    }
    // Gives 1 when the product is marked as removed and 0 otherwise. As it is never negative, a
    // sum of several calls is 0 only if none of them was removed.
    static qint64 removed(qint64 id)
    {
        return testdb::count(Product::TABLE, QStringLiteral("product_id = %1 AND remove = 1").arg(id));
    }
    ActivityListProduct *openTab(int width)
    {
        // The width is set before the tab exists, so the tab is laid out at that width from the
        // start; recentMovements depends on this to see the side panel shown or hidden.
        host.window()->resize(width, 700);
        auto *tab = new ActivityListProduct;
        host.navigator()->push(tab);
        ScreenHost::settle();
        return tab;
    }
    // Titles of the rows in the topmost dialog, in child order. With no dialog open the list is
    // empty, so a comparison fails instead of crashing on a null pointer.
    static QStringList dialogRows()
    {
        QStringList titles;
        if (MyPopupDialog *d = MyPopup::topmost())
            for (MyText *t : d->findChildren<MyText *>(QStringLiteral("sheetRowTitle")))
                titles << t->text();
        return titles;
    }
    static void clickDialogRow(int index)
    {
        MyPopupDialog *d = MyPopup::topmost();
        // A failed QVERIFY returns from this helper only. The test is marked as failed, but the
        // calling slot goes on with its next line.
        QVERIFY(d);
        const auto rows = d->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        QVERIFY(rows.size() > index);
        QTest::mouseClick(rows.at(index), Qt::LeftButton);
        ScreenHost::settle();
    }
    // Turns the current login into an employee who may view products but edit only some. The admin
    // flag decides between the two employee cases of recentMovements. Call it before openTab;
    // cleanup takes the marketer login back.
    static void employee(bool admin)
    {
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("admin"), admin ? 1 : 0);
        Access::setValue(QStringLiteral("view_product"), 2);
        Access::setValue(QStringLiteral("edit_product"), 1); // own records only
    }

private slots:
    void init()
    {
        QVERIFY(host.open(800, 700));
        // These are static, so what one test leaves in them would reach the next.
        // alertButtonOpensItsList and aFailedListOpensNothing also set allProducts to false on
        // purpose.
        Report::allProducts = Report::allStores = true;
        Report::lastAlertRefreshMilli = 0;
        Report::expireSoonCount = Report::lowInventoryCount = 0;
    }
    void cleanup()
    {
        // Dialogs go first, while the window they stand over is still open.
        ScreenHost::closeDialogs();
        host.close();
        Login::setLogAsMarketer(false);
        G::selected_theme_id = 0;
    }

    // The selection holds one product of the employee's own and one of somebody else's. The single
    // foreign product is enough to refuse the whole deletion: product 1 stays as well, and no
    // confirmation is asked.
    void deletingIsRefusedForOneProductNotOwn()
    {
        TestAccount account(ScreenHost::freshUser("sel_denied"));
        product(1);
        product(2);
        // The owners are written straight into the table after the insert, so the case does not
        // hang on which user the fixture records.
        DB::db().exec(
            QStringLiteral("UPDATE product SET insert_by_user = '%1' WHERE product_id = 1").arg(account.user));
        DB::db().exec(QStringLiteral("UPDATE product SET insert_by_user = 'someone_else' WHERE product_id = 2"));
        employee(false);
        ActivityListProduct *tab = openTab(800);
        tab->toggleSelection(1);
        tab->toggleSelection(2);
        QTest::mouseClick(tab->selectionToolbar()->findChild<QToolButton *>(QStringLiteral("selectionDelete")),
                          Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(),
                 QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        QCOMPARE(removed(1) + removed(2), qint64(0));
        // A refused deletion leaves the selection as it was, in the order the products were
        // ticked.
        QCOMPARE(tab->selected(), (QList<qint64>{1, 2}));
    }

    // The database itself refuses product 2, the middle one of three. Nothing may remain of the
    // work on product 1, and no synchronisation may start for a change that was taken back.
    void aFailureHalfWayRemovesNothing()
    {
        TestAccount account(ScreenHost::freshUser("sel_fail"));
        for (qint64 id : {1, 2, 3})
            product(id);
        // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open
        // transaction with its earlier changes. If the rows are updated one by one, product 1
        // comes back only through a rollback by the deleting code.
        DB::db().exec(
            QStringLiteral("CREATE TRIGGER refuse_second BEFORE UPDATE OF remove ON product "
                           "WHEN NEW.product_id = 2 AND NEW.remove = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ActivityListProduct *tab = openTab(800);
        for (qint64 id : {1, 2, 3})
            tab->toggleSelection(id);
        // Writing the products and opening the tab may start runs too; counting from here leaves
        // only those of the deletion.
        account.resetSyncStarts();
        tab->_deleteSelectedProducts();
        ScreenHost::settle();
        ScreenHost::pressYes();
        QCOMPARE(removed(1) + removed(2) + removed(3), qint64(0));
        QCOMPARE(account.syncStarts(), 0);
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("هیچ کالایی حذف نشد")));
        QVERIFY(!Common::currentSnackBar());
        // The three products stay selected, so the user can try again without ticking them anew.
        QCOMPARE(tab->selected().size(), 3);
    }

    // Deletes 1, 2 and 5 out of five products. The set covers a pinned product, a plain one and
    // one with a variant, so the pins and the variant rows have to follow the products within the
    // same single run.
    void deletingRemovesAllWithOneRun()
    {
        TestAccount account(ScreenHost::freshUser("sel_delete"));
        for (qint64 id : {1, 2, 3, 4})
            product(id);
        product(5, {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
        // Variant 51 belongs to product 5 and is never selected itself; it must be marked as
        // removed along with its product.
        catalogtest::put(SKU::TABLE, {{SKU::ID, qint64(51)}, {SKU::PRODUCT_ID, qint64(5)}});
        ActivityListProduct *tab = openTab(800);
        QVERIFY(tab->data().togglePinned({1, 4}));
        for (qint64 id : {1, 2, 5})
            tab->toggleSelection(id);
        account.resetSyncStarts();
        tab->_deleteSelectedProducts();
        ScreenHost::settle();
        ScreenHost::pressYes();
        QCOMPARE(removed(1) + removed(2) + removed(5), qint64(3));
        QCOMPARE(testdb::count(SKU::TABLE, QStringLiteral("sku_id = 51 AND remove = 1")), qint64(1));
        QCOMPARE(account.syncStarts(), 1);
        // Pins were 1 and 4. Deleting 1 takes its pin away and leaves 4, both in the tab's own
        // data and in the list read back through the static reader.
        QCOMPARE(tab->data().pinnedIds(), QList<qint64>{4});
        QCOMPARE(ProductListData::readPinnedProductIds(), QList<qint64>{4});
        QVERIFY(!tab->isSelectionMode());
        QVERIFY(!tab->selectionToolbarHost()->isVisible());
        QVERIFY(Common::currentSnackBar());
        // Of the five products 1, 2 and 5 are gone, and the pinned 4 stands before 3.
        QCOMPARE(tab->data().shownIds(), (QList<qint64>{4, 3}));
    }

    // The button has one action for the whole selection: it unpins only when every selected
    // product is pinned, and pins otherwise. With 1 pinned and 1 and 2 selected it offers to pin,
    // and the result is {1, 2}. Flipping each product by itself would have given {2}.
    void pinningAMixedSelection()
    {
        TestAccount account(ScreenHost::freshUser("sel_pins"));
        for (qint64 id : {1, 2, 3})
            product(id);
        ActivityListProduct *tab = openTab(800);
        QVERIFY(tab->data().togglePinned({1}));
        tab->toggleSelection(1);
        tab->toggleSelection(2);
        QCOMPARE(tab->selectionPinButton()->toolTip(), QStringLiteral("سنجاق‌کردن انتخاب‌ها"));
        QTest::mouseClick(tab->selectionPinButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(tab->data().pinnedIds(), (QList<qint64>{1, 2}));
        // Pinning ends the selection, so the two products are ticked again below. Both are pinned
        // now, and the tooltip changes to unpinning.
        QVERIFY(!tab->selectionToolbarHost()->isVisible());
        tab->toggleSelection(2);
        tab->toggleSelection(1);
        QCOMPARE(tab->selectionPinButton()->toolTip(), QStringLiteral("برداشتن سنجاق انتخاب‌ها"));
    }

    // The toolbar lives exactly as long as the selection. The count goes 1, 2, and back to none,
    // and the last deselected product must end selection mode itself, not just hide the toolbar.
    void deselectingTheLastHidesTheToolbar()
    {
        TestAccount account(ScreenHost::freshUser("sel_last"));
        product(1);
        product(2);
        ActivityListProduct *tab = openTab(800);
        QVERIFY(!tab->selectionToolbarHost()->isVisible());
        tab->toggleSelection(1);
        QVERIFY(tab->selectionToolbarHost()->isVisible());
        // sourceText is the text with its markup tags, so this checks the bold style together with
        // the number.
        QCOMPARE(tab->selectionCountText()->sourceText(),
                 QStringLiteral("<bold>1 کالا انتخاب‌شده<//bold>"));
        tab->toggleSelection(2);
        QCOMPARE(tab->selectionCountText()->sourceText(),
                 QStringLiteral("<bold>2 کالا انتخاب‌شده<//bold>"));
        tab->toggleSelection(2);
        tab->toggleSelection(1);
        QVERIFY(!tab->selectionToolbarHost()->isVisible());
        QVERIFY(!tab->isSelectionMode()); // the items draw their pin marks again
        // The close button ends a selection too.
        tab->toggleSelection(2);
        QTest::mouseClick(tab->selectionToolbar()->findChild<QToolButton *>(QStringLiteral("selectionClose")),
                          Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(!tab->isSelectionMode());
        QVERIFY(!tab->selectionToolbarHost()->isVisible());
    }

    // Follows an alert from the button through the dialog to the result list and on to a product.
    // Product 1 has 2 in stock against a minimum of 5, product 2 has 0 against 3, and product 3
    // has no minimum, so two products are short.
    void alertButtonOpensItsList()
    {
        TestAccount account(ScreenHost::freshUser("sel_alerts"));
        ReportsScreens::install();
        product(1, {{Product::MIN_INVENTORY, QStringLiteral("5")}});
        product(2, {{Product::MIN_INVENTORY, QStringLiteral("3")}});
        product(3);
        movement(1, 2, 0);
        // The stock figures are worked out from the movements here, before the tab opens and reads
        // its counts.
        Inventory::updateAllInventory();
        QList<qint64> viewed;
        // Stands in for the product screen and notes which id it was asked to show.
        ScreenHooks::set(QStringLiteral("ActivityViewProduct_normal"),
                         [&viewed](const ScreenHooks::Args &args, std::function<void()>) {
                             viewed << args.value(Product::ID).toLongLong();
                         });
        // Product 1 has a picture; product 2 shows the cart.
        QImage red(60, 60, QImage::Format_RGB32);
        // A plain red picture can be told from the cart drawing by a single pixel. The file name
        // carries the product id.
        red.fill(Qt::red);
        QVERIFY(red.save(G::imgDir() + QStringLiteral("product_1.jpg")));

        ActivityListProduct *tab = openTab(800);
        // The button may appear only some time after openTab returns, so the check is repeated
        // until it does.
        QTRY_VERIFY(tab->alertButton()->isVisible());
        QCOMPARE(Report::lowInventoryCount, 2);
        QCOMPARE(Report::expireSoonCount, 0);
        // The dashboard reads the same two counts.
        QCOMPARE(ProductAlertHooks::counts().lowInventory, 2);
        QCOMPARE(ProductAlertHooks::counts().expireSoon, 0);
        QCOMPARE(tab->alertButton()->toolTip(), QStringLiteral("2 کالا با موجودی کمتر از حد مجاز"));
        QTest::mouseClick(tab->alertButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(dialogRows(), QStringList{QStringLiteral("کالاها با موجودی کمتر از حد مجاز")});
        // The alert list must cover all products whatever the report filter says, yet leave the
        // filter alone. It is false before the click and false after it, while the list still has
        // both products.
        Report::allProducts = false;
        clickDialogRow(0);
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(Report::allProducts, false);

        auto *list = qobject_cast<ReportDetails *>(host.navigator()->top());
        QVERIFY(list);
        QCOMPARE(list->findChild<MyAppBar *>()->desc(), QStringLiteral("کالاهای با موجودی کمتر از حد مجاز"));
        QCOMPARE(ReportDetails::arrayAll.size(), 2);
        QCOMPARE(ReportDetails::arrayAll.at(0).id, qint64(2)); // stock 0
        QCOMPARE(ReportDetails::arrayAll.at(1).id, qint64(1)); // stock 2
        ScreenHost::settle();
        QListView *v = list->view();
        const QImage shot = v->viewport()->grab().toImage();
        // Finds the middle of a row's picture. The row is narrowed by 4 at the sides and 2 above
        // and below, then the point lies 8 + 26 = 34 in from the right edge. In a row from 0 to
        // 399 the tile ends at 395 and the point is at 361.
        const auto thumbCentre = [&](int row) {
            const QRect tile = v->visualRect(v->model()->index(row, 0)).adjusted(4, 2, -4, -2);
            return QPoint(tile.right() - 8 - 26, tile.center().y());
        };
        // The limits are loose because JPEG compression and scaling shift the colour a little.
        const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
        // Row rectangles are in logical pixels and the grabbed image in device pixels, hence the
        // factor. Row 0 is product 2, which has no picture.
        QVERIFY(!isRed(shot.pixelColor(thumbCentre(0) * shot.devicePixelRatio())));
        QVERIFY(isRed(shot.pixelColor(thumbCentre(1) * shot.devicePixelRatio())));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
        ScreenHost::settle();
        QCOMPARE(viewed, QList<qint64>{1});
    }

    // Covers the way back when the list query fails: the filter flag keeps its value, no empty
    // result page is opened, and a message is shown over the tab.
    void aFailedListOpensNothing()
    {
        TestAccount account(ScreenHost::freshUser("sel_alerts_fail"));
        ReportsScreens::install();
        product(1, {{Product::MIN_INVENTORY, QStringLiteral("5")}});
        ActivityListProduct *tab = openTab(800);
        // Waiting for the button first lets the alert counts be read while the sku table still has
        // its name. Only the list query after it is meant to fail.
        QTRY_VERIFY(tab->alertButton()->isVisible());
        DB::db().exec(QStringLiteral("ALTER TABLE sku RENAME TO sku_gone"));
        Report::allProducts = false;
        tab->openAlertsDialog();
        ScreenHost::settle();
        clickDialogRow(0);
        QCOMPARE(Report::allProducts, false);
        QCOMPARE(host.navigator()->top(), tab);
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("فهرست کالاها خوانده نشد."));
    }

    // The panel depends on the width and on the user. It is shown at 700 and hidden at 690, so the
    // limit lies between them; the 800 rows vary only the user.
    void recentMovements_data()
    {
        QTest::addColumn<int>("who"); // 0 owner, 1 employee with the admin right, 2 employee
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::newRow("owner 800") << 0 << 800 << true;
        QTest::newRow("owner 700") << 0 << 700 << true;
        QTest::newRow("owner 690") << 0 << 690 << false;
        QTest::newRow("admin employee") << 1 << 800 << true;
        QTest::newRow("employee") << 2 << 800 << false;
    }
    void recentMovements()
    {
        QFETCH(int, who);
        QFETCH(int, width);
        QFETCH(bool, shown);
        TestAccount account(ScreenHost::freshUser("sel_panel"));
        product(1, {{Product::UNIT, QStringLiteral("کیلو")}});
        const qint64 whole = movement(1, 2, 0);
        // Neither this half-unit input nor the next one, which carries a from_store_id, may appear
        // among the latest inputs; the check below expects the whole input alone.
        movement(1, 0.5, 0);
        movement(1, 3, 0, {{QStringLiteral("from_store_id"), qint64(2)}});
        const qint64 sale = movement(1, 0, 4, {{QStringLiteral("buy_sell_id"), qint64(77)}});
        if (who > 0)
            employee(who == 1);
        QList<qint64> viewed;
        ScreenHooks::set(QStringLiteral("ActivityViewInOut"),
                         [&viewed](const ScreenHooks::Args &args, std::function<void()>) {
                             viewed << args.value(QStringLiteral("in_out_id")).toLongLong();
                         });
        ActivityListProduct *tab = openTab(width);
        QCOMPARE(tab->sidePanelHost()->isVisible(), shown);
        if (!shown)
            return;
        QWidget *inputs = tab->recentMovementsPanel()->findChild<QWidget *>(QStringLiteral("recentInputs"));
        QWidget *outputs = tab->recentMovementsPanel()->findChild<QWidget *>(QStringLiteral("recentOutputs"));
        QVERIFY(inputs && outputs);
        // Collects the object names of the movement rows in a section. Each name ends in the
        // movement's id, so comparing names shows both which movements are listed and that there
        // are no others.
        const auto ids = [](QWidget *section) {
            QStringList names;
            for (QWidget *w : section->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^recentMovement_"))))
                names << w->objectName();
            return names;
        };
        QCOMPARE(ids(inputs), QStringList{QStringLiteral("recentMovement_%1").arg(whole)});
        QCOMPARE(ids(outputs), QStringList{QStringLiteral("recentMovement_%1").arg(sale)});
        QWidget *row = inputs->findChild<QWidget *>(QStringLiteral("recentMovement_%1").arg(whole));
        const QList<MyText *> lines = row->findChildren<MyText *>();
        QCOMPARE(lines.size(), 2);
        // Only the beginning is compared, since more may follow the product name on this line. The
        // amount below it is compared in full: 2 without decimals, then the unit in small type.
        QVERIFY(lines.at(0)->sourceText().startsWith(QStringLiteral("<bold>کالا 1<//bold>")));
        QCOMPARE(lines.at(1)->sourceText(), QStringLiteral("<bold>2<//bold> <small>کیلو<//small>"));
        QTest::mouseClick(row, Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(viewed, QList<qint64>{whole});
        // Without any output the section says so.
        DB::db().exec(QStringLiteral("UPDATE in_out SET remove = 1 WHERE in_out_id = %1").arg(sale));
        // The row was changed behind the tab's back, so the tab has to read its data again.
        tab->loadData();
        ScreenHost::settle();
        QVERIFY(tab->recentMovementsPanel()->findChild<MyText *>(QStringLiteral("recentMovementsNone")));
    }

    // The toolbar, the alert button and the panel in both themes (into $KESTROVA_SHOTS).
    void shots()
    {
        if (qEnvironmentVariableIsEmpty("KESTROVA_SHOTS"))
            QSKIP("KESTROVA_SHOTS is not set");
        TestAccount account(ScreenHost::freshUser("sel_shots"));
        ReportsScreens::install();
        product(1, {{Product::MIN_INVENTORY, QStringLiteral("5")}, {Product::NAME, QStringLiteral("سیب قرمز")}});
        product(2, {{Product::MIN_INVENTORY, QStringLiteral("3")}, {Product::NAME, QStringLiteral("انار")}});
        product(3, {{
                        Product::NAME,
                        QStringLiteral("شیر"),
                    },
                    {Product::MIN_EXPIRE, QStringLiteral("3")}});
        movement(1, 2, 0);
        movement(3, 6, 0, {{QStringLiteral("expiry_date"), QStringLiteral("1405/09/20")}});
        movement(2, 0, 1, {{QStringLiteral("buy_sell_id"), qint64(7)}});
        Inventory::updateAllInventory();
        // Each round sets the theme before it opens a new tab, so the widgets are built in its
        // colours.
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            host.paintThemeBackground();
            const QString suffix = theme ? QStringLiteral("_dark") : QStringLiteral("_light");
            ActivityListProduct *tab = openTab(1000);
            QTRY_VERIFY(tab->alertButton()->isVisible());
            tab->toggleSelection(1);
            tab->toggleSelection(3);
            QTest::qWait(250); // the count's fade
            host.shot(QStringLiteral("products_selection") + suffix);
            // The selection is cleared first, so the toolbar is not in the picture of the dialog.
            tab->_clearProductSelection();
            tab->openAlertsDialog();
            ScreenHost::settle();
            host.shot(QStringLiteral("products_alerts_dialog") + suffix);
            clickDialogRow(0);
            host.shot(QStringLiteral("report_details") + suffix);
            // The report page lies on top of the tab and is closed before it, so the second theme
            // starts from the same stack as the first.
            Common::closePage(host.navigator()->top());
            ScreenHost::settle();
            host.navigator()->close(tab);
            ScreenHost::settle();
        }
    }
};

QTEST_MAIN(tst_ProductListSelection)
#include "tst_product_list_selection.moc"
