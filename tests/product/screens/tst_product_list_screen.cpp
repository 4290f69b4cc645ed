// The products tab on screen: list or grid by width, the item lines, the view settings, the
// filter menu by the stock right, the filter bar, taps and the selection, the tools menu's
// screens and the reload after them, pull-to-refresh, and a look at it in both themes.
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
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/screens/ProductRowDelegate.h"
#include "product/screens/ActivityListProduct.h"
#include "records/Inventory.h"
#include "records/Store.h"
#include "ui/MyCheckBox.h"
#include "ui/MyTag.h"
#include "ui/PageNavigator.h"

#include <QListView>
#include <QProgressBar>
#include <QToolButton>
#include <QContextMenuEvent>
#include <QtTest>

#include <memory>

// Drives the products tab through a real window and checks it against rows put straight into a
// test account's database. A typical test creates an account, calls fixture(), opens a tab with
// openTab(), acts through clicks or the tab's methods, then compares the shown ids, item lines,
// chips or stored settings. Screens the tab would open are replaced by ScreenHooks callbacks,
// which record the call and answer it at once or later. Filters, login role and theme are global
// state shared by the tests, so cleanup() resets them after each one, and changes meant for a tab
// are made before it opens or followed by filter().
class tst_ProductListScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    // Must run after the TestAccount is created, since the rows go into that account's data. It
    // leaves two shown products: product 1 with 3 going out of store 1 and nothing coming in, and
    // product 2 with no movement. Many checks below count on exactly these two.
    static void fixture()
    {
        catalogtest::put(Store::TABLE, {{Store::ID, qint64(2)}, {Store::NAME, QStringLiteral("انبار دوم")}});
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(1)},
                                          {Product::NAME, QStringLiteral("سیب")},
                                          {Product::SELL_PRICE, QStringLiteral("1500")},
                                          {Product::UNIT, QStringLiteral("کیلو")}});
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(2)},
                                          {Product::NAME, QStringLiteral("انار")},
                                          {Product::ZARIB, QStringLiteral("12")},
                                          {Product::UNIT, QStringLiteral("کارتن")},
                                          {Product::UNIT_SUB, QStringLiteral("عدد")}});
        // An output of 3 with no input puts product 1 at minus 3. That gives itemLines() its
        // shortage text and leaves the only_available filter with nothing to show.
        catalogtest::put(QStringLiteral("in_out"), {{QStringLiteral("product_id"), qint64(1)},
                                                    {QStringLiteral("store_id"), qint64(1)},
                                                    {QStringLiteral("output"), QStringLiteral("3")}});
        // The stock is brought up to date after the movement row is written. A test that adds
        // another in_out row has to call this again, as itemLines() does.
        Inventory::updateNormalProduct(1);
        Inventory::updateNormalProduct(2);
    }
    // The lines of the shown item with this product id, by their keys.
    static QMap<QString, QString> linesOf(ActivityListProduct *tab, qint64 id)
    {
        // itemLines() takes a row of the shown list, not a product id, so the row is searched
        // first. A product that is not shown gives an empty map, and value() on it gives an empty
        // string.
        QMap<QString, QString> out;
        const QList<Product_i> &shown = tab->data().shownList();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].ID == id)
                for (const ProductItemLine &l : tab->itemLines(i))
                    out.insert(l.key, l.text);
        return out;
    }
    // The rectangle is in viewport coordinates, so clicks made from it go to view()->viewport(),
    // not to the view. Ask again after a resize or reload, because the cells may have moved.
    static QRect cellOf(ActivityListProduct *tab, int row)
    {
        QListView *v = tab->view();
        return v->visualRect(v->model()->index(row, 0));
    }
    // The window is resized before the tab is created, so the tab is laid out for that width from
    // the start. Every call pushes one more tab above those already open; tests use a second call
    // to see the screen under other rights.
    ActivityListProduct *openTab(int width)
    {
        host.window()->resize(width, 700);
        auto *tab = new ActivityListProduct;
        host.navigator()->push(tab);
        ScreenHost::settle();
        return tab;
    }
    // The row titles come first and the check box texts after them. A title's index here can
    // therefore be used as the index of its "sheetRow" widget, and check boxes in the same dialog
    // do not shift it.
    static QStringList dialogRows()
    {
        QStringList titles;
        if (MyPopupDialog *d = MyPopup::topmost())
            for (MyText *t : d->findChildren<MyText *>(QStringLiteral("sheetRowTitle")))
                titles << t->text();
        for (MyCheckBox *b : MyPopup::topmost()->findChildren<MyCheckBox *>())
            titles << b->options().text;
        return titles;
    }

private slots:
    // Qt Test runs this before each test, and before each data row, so every case starts with a
    // newly opened 800 by 700 window.
    void init() { QVERIFY(host.open(800, 700)); }
    void cleanup()
    {
        // The condition itself closes a popup and turns false once none is left. Menus can lie
        // under dialogs, so one call would not be enough, and the popups go before the window that
        // shows them.
        while (MyPopup::closeTopmost())
            ScreenHost::settle();
        host.close();
        // The filters, the role and the theme outlive the tab. Left as they are, a store filter or
        // the marketer role from one test would change the item counts of the next.
        ProductListFilters::clear();
        Login::setLogAsMarketer(false);
        G::selected_theme_id = 0;
    }

    void listOrGridByWidth_data()
    {
        // A column count of 0 stands for the plain list; 2 and 3 are grids. The switch between the
        // two modes is expected only where a grid fits.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("switchShown");
        QTest::newRow("945 list") << 945 << 0 << false;
        QTest::newRow("1300 two") << 1300 << 2 << true;
        QTest::newRow("1900 three") << 1900 << 3 << true;
    }
    void listOrGridByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, switchShown);
        // Each data row gets an account name of its own, such as s_width_1300, so the mode stored
        // by the click at the end of one row is not carried into the next.
        TestAccount account(QStringLiteral("s_width_%1").arg(width));
        fixture();
        ActivityListProduct *tab = openTab(width);
        QCOMPARE(tab->gridColumns(), columns);
        QCOMPARE(tab->modeSwitch()->isVisibleTo(tab), switchShown);
        QCOMPARE(tab->itemCount(), 2);
        // Another width with as many columns: the cells take the new width, side by side.
        for (int w : {width, columns > 0 ? width + 90 : width - 90}) {
            // The first pass keeps the width and the second moves it by 90: 1300 goes to 1390,
            // 1900 to 1990, and the list shrinks from 945 to 855. The column count stays the same,
            // so only the cell width should follow.
            host.window()->resize(w, 700);
            ScreenHost::settle();
            const int viewport = tab->view()->viewport()->width();
            if (columns > 0) {
                QCOMPARE(cellOf(tab, 0).height(), 160);
                // Equal tops with no overlap mean side by side in either order, so the check holds
                // for a right-to-left layout too.
                QCOMPARE(cellOf(tab, 0).top(), cellOf(tab, 1).top());
                QVERIFY(!cellOf(tab, 0).intersects(cellOf(tab, 1)));
                // Two pixels are kept back and the division drops the remainder. A viewport of
                // 1900 with three columns gives 1898 / 3 = 632, so 1896 pixels are filled and the
                // cells still fit on one line.
                QCOMPARE(cellOf(tab, 0).width(), (viewport - 2) / columns);
            } else {
                QVERIFY(cellOf(tab, 1).top() > cellOf(tab, 0).top());
                QCOMPARE(cellOf(tab, 0).width(), viewport);
            }
        }
        // The click stores the mode as the text "0" and the tab drops to 0 columns at once,
        // although the window is still wide enough for a grid.
        if (switchShown) {
            tab->modeSwitch()->click();
            QCOMPARE(ProductListData::displayMode(), QStringLiteral("0"));
            QCOMPARE(tab->gridColumns(), 0);
        }
    }

    void itemLines()
    {
        TestAccount account(QStringLiteral("s_items"));
        fixture();
        // Product 3 gets its prices from its SKUs. With 5 and 8 the line has to read as a range
        // from the lowest to the highest.
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(3)},
                                          {Product::NAME, QStringLiteral("کیف")},
                                          {Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
        for (const auto &[sku, price] :
             QList<QPair<qint64, QString>>{{31, QStringLiteral("5")}, {32, QStringLiteral("8")}})
            catalogtest::put(SKU::TABLE, {{SKU::ID, sku}, {SKU::PRODUCT_ID, qint64(3)}, {SKU::SELL_PRICE, price}});
        // The only SKU costs 0, so the lowest and highest price are equal. The line must show a
        // single 0, neither a range nor nothing at all.
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(4)},
                                          {Product::NAME, QStringLiteral("کلاه")},
                                          {Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
        catalogtest::put(SKU::TABLE,
                         {{SKU::ID, qint64(41)}, {SKU::PRODUCT_ID, qint64(4)}, {SKU::SELL_PRICE, QStringLiteral("0")}});
        // The movement is marked is_sub, so the 5 is counted in the product's UNIT_SUB. The line
        // must say 5 of that unit and not 5 of the main UNIT.
        catalogtest::put(QStringLiteral("in_out"), {{QStringLiteral("product_id"), qint64(2)},
                                                    {QStringLiteral("store_id"), qint64(1)},
                                                    {QStringLiteral("output"), QStringLiteral("5")},
                                                    {QStringLiteral("is_sub"), QStringLiteral("1")}});
        // fixture() worked out this stock before the row above existed, so it is done again, and
        // before the tab opens and reads it.
        Inventory::updateNormalProduct(2);
        ActivityListProduct *tab = openTab(800);
        // The currency is read from G, so the expected price lines stay right whichever currency
        // is set.
        const QString cur = u' ' + G::currency();
        // The stock is minus 3, but the line shows 3 without a sign: the word for shortage and the
        // red markup carry the meaning. The comparison is with the raw markup, not with the text
        // as painted.
        QCOMPARE(linesOf(tab, 1).value(QStringLiteral("itemStock")),
                 QStringLiteral("<red>کسری: <//red><red><bold>3<//bold> کیلو<//red>"));
        QCOMPARE(linesOf(tab, 2).value(QStringLiteral("itemStock")),
                 QStringLiteral("<red>کسری: <//red><red><bold>5<//bold> عدد<//red>"));
        QCOMPARE(linesOf(tab, 3).value(QStringLiteral("itemSellPrice")),
                 QStringLiteral("قیمت فروش: از <bold>5<//bold> تا <bold>8<//bold>") + cur);
        QCOMPARE(linesOf(tab, 4).value(QStringLiteral("itemSellPrice")),
                 QStringLiteral("قیمت فروش: <bold>0<//bold>") + cur);
        QCOMPARE(linesOf(tab, 1).value(QStringLiteral("itemSellPrice")),
                 QStringLiteral("قیمت فروش: <bold>1,500<//bold>") + cur);
        // An employee at "own records" for buy prices sees them only on the products the user
        // inserted, and no stock line for products whose stock is hidden.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_product"), 2);
        Access::setValue(QStringLiteral("view_inventory"), 0);
        Access::setValue(QStringLiteral("view_buy_price"), 0);
        // A new tab is opened after the role and rights are set, so its data and lines are read
        // under them from the start.
        ActivityListProduct *staff = openTab(800);
        QVERIFY(!linesOf(staff, 1).contains(QStringLiteral("itemStock")));
        QVERIFY(!linesOf(staff, 1).contains(QStringLiteral("itemBuyPrice")));
        // This also proves that product 1 is still listed. With an empty map from linesOf() the
        // two checks for absent lines would pass as well.
        QVERIFY(linesOf(staff, 1).contains(QStringLiteral("itemSellPrice")));
    }

    void viewSettingsStoredAsTheyChange()
    {
        TestAccount account(QStringLiteral("s_view"));
        fixture();
        ActivityListProduct *tab = openTab(800);
        tab->viewSettingPopup();
        ScreenHost::settle();
        // The check box carries the preference key as its object name, the same key that
        // showSetting() reads below.
        auto *box = MyPopup::topmost()->findChild<MyCheckBox *>(QStringLiteral("_show_product_inventory"));
        // The setting has to start switched on, because the single click that follows only flips
        // it.
        QVERIFY(box && box->value());
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(ProductListData::showSetting(QStringLiteral("_show_product_inventory")), false);
        MyPopup::closeTopmost(); // without "اعمال تغییرات"
        tab->filter(); // a repaint reads the settings again
        QVERIFY(!linesOf(tab, 1).contains(QStringLiteral("itemStock")));
        QVERIFY(linesOf(tab, 1).contains(QStringLiteral("itemSellPrice")));
    }

    void storeRowNeedsTheStockRight()
    {
        TestAccount account(QStringLiteral("s_store"));
        fixture();
        QString kind;
        // The hook answers in place of the store picker. It notes which kind of list was asked for
        // and gives back store 1 at once, so the filter is already applied when the click has
        // settled.
        ScreenHooks::set(QStringLiteral("ActivitySelect"), [&kind](const ScreenHooks::Args &a, std::function<void()>) {
            kind = a.value(QStringLiteral("kind")).toString();
            ScreenHooks::giveResult(a, qint64(1));
        });
        ActivityListProduct *tab = openTab(800);
        tab->filterMenu();
        ScreenHost::settle();
        const QStringList rows = dialogRows();
        QVERIFY(rows.contains(QStringLiteral("انبار")));
        // The row is found by its title and clicked by the same index among the sheetRow widgets,
        // which works because dialogRows() lists the titles first.
        QTest::mouseClick(MyPopup::topmost()
                              ->findChildren<QWidget *>(QStringLiteral("sheetRow"))
                              .at(rows.indexOf(QStringLiteral("انبار"))),
                          Qt::LeftButton);
        ScreenHost::settle();
        // The picker of stores; the chosen store narrows the list to what it holds and shows its chip.
        QCOMPARE(kind, QStringLiteral("store"));
        QCOMPARE(ProductListFilters::selected_store, qint64(1));
        // Only product 1 has a movement in store 1. It counts as held there even with its stock
        // below zero, while product 2 has no row for any store.
        QCOMPARE(tab->data().shownIds(), QList<qint64>{1});
        const auto chips = tab->filterBar()->findChildren<MyTag *>();
        QCOMPARE(chips.size(), 1);
        // Closing the chip clears the filter behind it and reloads the list, so both products
        // return without a call to filter().
        chips.first()->closeButton()->click();
        ScreenHost::settle();
        QCOMPARE(tab->itemCount(), 2);
        // The hook holds a reference to the local variable kind, so it is removed before that
        // variable goes out of scope.
        ScreenHooks::reset();
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_product"), 2);
        Access::setValue(QStringLiteral("view_inventory"), 0);
        // No movement names store 2, so an applied filter would empty the list. The count of 2
        // below is what shows that the filter was passed over.
        ProductListFilters::selected_store = 2; // ignored without the right
        ActivityListProduct *denied = openTab(800);
        QCOMPARE(denied->itemCount(), 2);
        denied->filterMenu();
        ScreenHost::settle();
        QVERIFY(!dialogRows().contains(QStringLiteral("انبار")));
    }

    void filterBarAndSelection()
    {
        TestAccount account(QStringLiteral("s_bar"));
        fixture();
        // Set before the tab opens, this filter alone makes the bar visible, yet no chip is made
        // for it here. Visibility and chip count are therefore checked apart.
        ProductListFilters::selected_sub_group = 5;
        ActivityListProduct *tab = openTab(800);
        QVERIFY(tab->filterBar()->isVisibleTo(tab));
        QCOMPARE(tab->filterBar()->findChildren<MyTag *>().size(), 0);
        ProductListFilters::selected_sub_group = 0;
        ProductListFilters::only_available = true;
        // The filter fields are plain static values written directly, so the tab has to be told to
        // apply them.
        tab->filter();
        // Product 1 is at minus 3 and product 2 has no movement, so neither counts as available.
        QCOMPARE(tab->itemCount(), 0); // nothing in stock
        QVERIFY(tab->showsEmpty());
        auto chips = tab->filterBar()->findChildren<MyTag *>();
        QCOMPARE(chips.size(), 1);
        chips.first()->closeButton()->click();
        ScreenHost::settle();
        QCOMPARE(tab->itemCount(), 2);
    }

    void tapsAndSelection()
    {
        TestAccount account(QStringLiteral("s_taps"));
        fixture();
        QList<qint64> opened;
        int sheets = 0;
        // The view closes itself inside the call, so the whole round of tap, change and reread is
        // over when the click has settled. It always renames product 1, whichever product was
        // tapped.
        ScreenHooks::set(QStringLiteral("ActivityViewProduct_normal"), [&opened](const ScreenHooks::Args &a,
                                                                                 std::function<void()> onClose) {
            opened.append(a.value(Product::ID).toLongLong());
            // The view changes the product's name before it closes: the tab reads it again.
            DB::update(Product::TABLE, {{Product::NAME, QStringLiteral("سیب سرخ")}}, {{Product::ID, qint64(1)}}, false);
            onClose();
        });
        int refreshed = 0;
        ScreenHooks::set(QStringLiteral("ActivityViewProduct_normal.openBottomSheet"), [&sheets](
                                                                                           const ScreenHooks::Args &a,
                                                                                           std::function<void()>) {
            // The first sheet deletes its product, the second changes it.
            if (sheets++ == 0) {
                // The product is marked with remove = 1 and its row stays in the table. The
                // "deleted" result then has to take it off the shown list.
                DB::update(Product::TABLE, {{QStringLiteral("remove"), qint64(1)}}, {{Product::ID, qint64(2)}}, false);
                ScreenHooks::giveResult(a, QStringLiteral("deleted"));
            } else {
                ScreenHooks::giveResult(a, QStringLiteral("refresh"));
            }
        });
        // openTab() passes no callback, so the tab is built here by hand, at the 800 width set by
        // init(). The callback counts how often the tab reports a change to its owner.
        ActivityListProduct *tab = new ActivityListProduct([&refreshed] { ++refreshed; });
        host.navigator()->push(tab);
        ScreenHost::settle();
        QListView *v = tab->view();
        const QRect first = cellOf(tab, 0);
        qint64 firstId = tab->data().shownList().at(0).ID;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, first.center());
        ScreenHost::settle();
        QCOMPARE(opened, QList<qint64>{firstId});
        // The new name is looked for in the tab's own list, not in the database, so this proves
        // the reread after onClose(). Product 1 is the last entry there.
        QCOMPARE(tab->data().fullList().last().NAME, QStringLiteral("سیب سرخ"));
        // The click lands on the "more" area inside the same cell. It must open the sheet only,
        // which is why opened is still expected to hold one entry.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, ProductRowDelegate::more(first).center());
        ScreenHost::settle();
        QCOMPARE(sheets, 1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(tab->data().shownIds(), QList<qint64>{1}); // the deleted product is gone
        // The "deleted" result does not call the tab's callback, while the "refresh" result of the
        // second sheet does; the counter goes from 0 to 1 between them.
        QCOMPARE(refreshed, 0);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, ProductRowDelegate::more(cellOf(tab, 0)).center());
        ScreenHost::settle();
        QCOMPARE(sheets, 2);
        QCOMPARE(refreshed, 1);
        // The deletion left one row, and the selection steps below need two. A row put straight
        // into the table is unknown to the tab until loadData(), and firstId is read again because
        // the order may have changed.
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(5)}, {Product::NAME, QStringLiteral("گلابی")}});
        tab->loadData();
        firstId = tab->data().shownList().at(0).ID;

        // A long press selects; then a tap toggles instead of opening; the last one ends it.
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, first.center());
        // The button stays down longer than the tab's long-press time. The release that follows
        // must not count as a tap, or it would take the row out of the selection again.
        QTest::qWait(650);
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, first.center());
        ScreenHost::settle();
        QCOMPARE(tab->selected(), QList<qint64>{firstId});
        const qint64 secondId = tab->data().shownList().at(1).ID;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellOf(tab, 1).center());
        ScreenHost::settle();
        QCOMPARE(tab->selected(), (QList<qint64>{firstId, secondId}));
        // Still the one entry from the first tap: in selection mode a tap on a row does not open
        // the product.
        QCOMPARE(opened.size(), 1);
        tab->toggleSelection(firstId);
        tab->toggleSelection(secondId);
        QVERIFY(!tab->isSelectionMode());

        // The context menu does the long press: the menu key to the current row, a right click
        // to the row under it; neither opens the sheet.
        v->setCurrentIndex(v->model()->index(1, 0));
        // The event's position is in the top corner of the view while the current row is the
        // second one. Selecting secondId shows that a keyboard event goes by the current index and
        // not by the position.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4), v->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(v, &key);
        QCOMPARE(tab->selected(), QList<qint64>{secondId});
        QCOMPARE(sheets, 2);
        // The same event sent again toggles the row off, and with nothing selected the mode ends.
        QApplication::sendEvent(v, &key);
        QVERIFY(!tab->isSelectionMode());
        const QPoint at = cellOf(tab, 0).center();
        // A mouse event goes to the viewport and its point is in viewport coordinates, matching
        // cellOf().
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
        QApplication::sendEvent(v->viewport(), &click);
        QCOMPARE(tab->selected(), QList<qint64>{firstId});
        QCOMPARE(sheets, 2);
        QApplication::sendEvent(v->viewport(), &click);
        QVERIFY(!tab->isSelectionMode());
        ScreenHost::settle();

        // With the selection empty again, a plain tap opens the product once more, which makes two
        // entries in opened.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellOf(tab, 0).center());
        ScreenHost::settle();
        QCOMPARE(opened.size(), 2);
        ScreenHooks::reset();
    }

    void pinsFromTheSelection()
    {
        TestAccount account(QStringLiteral("s_pins"));
        fixture();
        for (qint64 id = 100; id < 110; ++id)
            catalogtest::put(Product::TABLE, {{Product::ID, id}, {Product::NAME, QStringLiteral("قلم %1").arg(id)}});
        ActivityListProduct *tab = openTab(800);
        for (qint64 id = 100; id < 110; ++id)
            tab->toggleSelection(id);
        // Ten pins are the most allowed, so this call just fits. On success the pins are also
        // written to the preferences and the selection ends.
        tab->togglePinnedSelected();
        QCOMPARE(tab->data().pinnedIds().size(), 10);
        QVERIFY(!tab->isSelectionMode());
        const QStringList stored = MyPreferences::getPrefrences()
                                       .getStringList(ProductListData::pinnedItemsPreferenceKey())
                                       .value_or(QStringList());
        QCOMPARE(stored.size(), 10);
        // The eleventh is refused: a notice, nothing saved, the selection kept.
        tab->toggleSelection(1);
        tab->togglePinnedSelected();
        // The check is retried until it holds or times out, so the notice may appear a little
        // after the call.
        QTRY_VERIFY(Common::currentSnackBar());
        QCOMPARE(MyPreferences::getPrefrences()
                     .getStringList(ProductListData::pinnedItemsPreferenceKey())
                     .value_or(QStringList()),
                 stored);
        QCOMPARE(tab->selected(), QList<qint64>{1});
        // The pinned come first; unpinning an all-pinned selection always works.
        QCOMPARE(tab->data().shownIds().mid(0, 10).size(), 10);
        QVERIFY(tab->data().isPinned(tab->data().shownIds().first()));
        // The refused product is still selected. It is toggled off first, since with it the
        // selection would mix pinned and unpinned products and the call would not be a pure unpin.
        tab->toggleSelection(1);
        tab->toggleSelection(100);
        tab->toggleSelection(101);
        tab->togglePinnedSelected();
        // Ten pins less products 100 and 101 leave 8.
        QCOMPARE(tab->data().pinnedIds().size(), 8);
    }

    void chipTapFilters()
    {
        TestAccount account(QStringLiteral("s_chips"));
        fixture();
        catalogtest::put(QStringLiteral("product_category"), {{QStringLiteral("product_category_id"), qint64(70)},
                                                              {QStringLiteral("name"), QStringLiteral("میوه")},
                                                              {QStringLiteral("type"), qint64(1)}});
        // The group id is stored on the product as the text "70", while the filter checked below
        // holds it as the number 70.
        DB::update(Product::TABLE, {{Product::MAIN_GROUP, QStringLiteral("70")}}, {{Product::ID, qint64(2)}}, false);
        ActivityListProduct *tab = openTab(800);
        // The row of product 2 is looked up instead of assumed. Only two products are shown, so if
        // it is not in row 0 it is in row 1.
        const int row = tab->data().shownList().at(0).ID == 2 ? 0 : 1;
        const Product_i p = tab->data().shownList().at(row);
        // The delegate paints its chips and they are not widgets, so their rectangles are asked
        // for with the same cell and font as the view's, and the click goes to the middle of one.
        const QList<ProductRowDelegate::Chip> chips =
            ProductRowDelegate::chips(tab, p, cellOf(tab, row), tab->view()->font());
        QCOMPARE(chips.size(), 1);
        QCOMPARE(chips.first().text, QStringLiteral("میوه"));
        QTest::mouseClick(tab->view()->viewport(), Qt::LeftButton, {}, chips.first().rect.center());
        ScreenHost::settle();
        QCOMPARE(ProductListFilters::selected_main_group, qint64(70));
        QCOMPARE(tab->data().shownIds(), QList<qint64>{2});
        QVERIFY(tab->filterBar()->isVisibleTo(tab));
    }

    void toolsReloadAndStayOpen()
    {
        TestAccount account(QStringLiteral("s_tools"));
        fixture();
        std::function<void()> closePrice;
        // The price screen does not close by itself: its onClose is kept, so the test can change
        // the price first and then close the screen.
        ScreenHooks::set(
            QStringLiteral("ActivityChangeProductPrice"),
            [&closePrice](const ScreenHooks::Args &, std::function<void()> onClose) { closePrice = onClose; });
        QStringList bulkKeys;
        ScreenHooks::set(
            QStringLiteral("ActivitySelectProduct"), [](const ScreenHooks::Args &a, std::function<void()>) {
                QVERIFY(a.value(QStringLiteral("multi")).toBool());
                ScreenHooks::giveResult(a, QStringList{QStringLiteral("product1"), QStringLiteral("product2")});
            });
        // The editor changes the price to 900 and closes within the call, so both the keys it was
        // given and the reload after it can be checked.
        ScreenHooks::set(QStringLiteral("ActivityBulkEdit.open"),
                         [&bulkKeys](const ScreenHooks::Args &a, std::function<void()> onClose) {
                             bulkKeys = a.value(QStringLiteral("keys")).toStringList();
                             DB::update(Product::TABLE, {{Product::SELL_PRICE, QStringLiteral("900")}},
                                        {{Product::ID, qint64(1)}}, false);
                             onClose();
                         });
        ActivityListProduct *tab = openTab(800);
        tab->toolsMenu();
        ScreenHost::settle();
        // The order matters as well as the titles, because the clicks below pick rows by index: 2
        // is the price change and 1 the bulk edit.
        QCOMPARE(dialogRows().mid(0, 8),
                 (QStringList{QStringLiteral("افزودن گروهی کالا"), QStringLiteral("ویرایش گروهی کالاها"),
                              QStringLiteral("ویرایش گروهی قیمت کالاها"), QStringLiteral("انبارها"),
                              QStringLiteral("خدمات"), QStringLiteral("هزینه‌های فاکتور"),
                              QStringLiteral("آرشیو کالا"), QStringLiteral("تنظیمات نمایش")}));
        // The pointer is kept so that the later comparison shows the very same dialog still open,
        // not one built anew after the reload.
        MyPopupDialog *menu = MyPopup::topmost();
        QTest::mouseClick(menu->findChildren<QWidget *>(QStringLiteral("sheetRow")).at(2), Qt::LeftButton);
        ScreenHost::settle();
        // Calling an empty std::function throws, so the test makes sure the hook has run before it
        // uses the callback.
        QVERIFY(closePrice);
        DB::update(Product::TABLE, {{Product::SELL_PRICE, QStringLiteral("700")}}, {{Product::ID, qint64(1)}}, false);
        closePrice();
        ScreenHost::settle();
        // Back from the price change: the list shows the new price, the menu is still open.
        QVERIFY(linesOf(tab, 1).value(QStringLiteral("itemSellPrice")).contains(QStringLiteral("700")));
        QCOMPARE(MyPopup::topmost(), menu);

        // The bulk editor: the notice, the picker, then the editor with the chosen keys.
        QTest::mouseClick(menu->findChildren<QWidget *>(QStringLiteral("sheetRow")).at(1), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("از منوی بعد کالاهای مورد نظر را انتخاب کنید."));
        // Accepting the notice runs the rest in one go: the picker hook gives two keys, the editor
        // hook receives them and closes, and the tab reloads.
        ScreenHost::pressYes();
        QCOMPARE(bulkKeys, (QStringList{QStringLiteral("product1"), QStringLiteral("product2")}));
        QVERIFY(linesOf(tab, 1).value(QStringLiteral("itemSellPrice")).contains(QStringLiteral("900")));
        ScreenHooks::reset();
    }

    void bulkEditNeedsAdmin()
    {
        TestAccount account(QStringLiteral("s_admin"));
        fixture();
        bool picked = false;
        ScreenHooks::set(QStringLiteral("ActivitySelectProduct"),
                         [&picked](const ScreenHooks::Args &, std::function<void()>) { picked = true; });
        Login::setLogAsMarketer(true);
        // The employee can open the products tab and its menu, yet the bulk edit row must still
        // answer with the notice of limited access.
        Access::setValue(QStringLiteral("view_product"), 2);
        ActivityListProduct *tab = openTab(800);
        tab->toolsMenu();
        ScreenHost::settle();
        QTest::mouseClick(MyPopup::topmost()->findChildren<QWidget *>(QStringLiteral("sheetRow")).at(1),
                          Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(),
                 QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        // The refusal comes before the picker, so its hook must not have been called.
        QVERIFY(!picked);
        ScreenHooks::reset();
    }

    void pullToRefreshReloads()
    {
        TestAccount account(QStringLiteral("s_pull"));
        fixture();
        std::function<void(bool)> finish;
        // The handler only keeps the callback it is given, so the test decides when a run ends and
        // with what result. It is set before openTab() because opening the tab starts the first
        // run.
        Sync::setStartReportingHandler([&finish](std::function<void(bool)> f) { finish = std::move(f); });
        ActivityListProduct *tab = openTab(800);
        // The start's run brought new data: the tab reads it.
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(9)}, {Product::NAME, QStringLiteral("تازه")}});
        QVERIFY(finish);
        // The callback is taken out and finish is left empty before the call. Without a new run
        // from pullToRefresh() the second call would hit an empty function and throw, so an old
        // callback cannot pass for a new one.
        std::exchange(finish, {})(true);
        QCOMPARE(tab->itemCount(), 3);
        tab->pullToRefresh();
        QVERIFY(tab->refreshing());
        QVERIFY(tab->refreshBar()->isVisibleTo(tab));
        catalogtest::put(Product::TABLE,
                         {{Product::ID, qint64(10)}, {Product::NAME, QStringLiteral("تازه‌تر")}});
        // Even a run that reports false ends the refreshing state and reloads: three products and
        // the new one make 4.
        std::exchange(finish, {})(false); // reloads whatever the run brought
        QVERIFY(!tab->refreshing());
        QCOMPARE(tab->itemCount(), 4);
        // The handler refers to the local variable finish, so it is removed before the test
        // returns.
        Sync::setStartReportingHandler({});
    }

    void rendersInBothThemes()
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        // Without a target folder there is nowhere to save the pictures, so the test is reported
        // as skipped and not as passed.
        if (dir.isEmpty())
            QSKIP("set KESTROVA_SHOTS to a folder to render the screens");
        TestAccount account(QStringLiteral("s_shots"));
        fixture();
        // Chips, a pin, an advanced product's range and a filter bar in the pictures.
        catalogtest::put(QStringLiteral("product_category"), {{QStringLiteral("product_category_id"), qint64(70)},
                                                              {QStringLiteral("name"), QStringLiteral("میوه")},
                                                              {QStringLiteral("type"), qint64(1)}});
        catalogtest::put(QStringLiteral("product_category"), {{QStringLiteral("product_category_id"), qint64(71)},
                                                              {QStringLiteral("name"), QStringLiteral("تازه")},
                                                              {QStringLiteral("emoji"), QStringLiteral("🍎")},
                                                              {QStringLiteral("type"), qint64(3)}});
        // A product's tags are text with a # after the id, here "71#"; the tag filter further down
        // takes the bare number 71.
        DB::update(Product::TABLE,
                   {{Product::MAIN_GROUP, QStringLiteral("70")}, {Product::TAGS, QStringLiteral("71#")}},
                   {{Product::ID, qint64(1)}}, false);
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(3)},
                                          {Product::NAME, QStringLiteral("کیف چرمی")},
                                          {Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
        for (const auto &[sku, price] :
             QList<QPair<qint64, QString>>{{31, QStringLiteral("5000")}, {32, QStringLiteral("8000")}})
            catalogtest::put(SKU::TABLE, {{SKU::ID, sku}, {SKU::PRODUCT_ID, qint64(3)}, {SKU::SELL_PRICE, price}});
        ProductListFilters::only_available = false;
        for (int theme : {0, 1}) {
            // The theme is set and the background painted before the tab is created, so the tab is
            // built in the right colours.
            G::selected_theme_id = theme;
            host.paintThemeBackground();
            for (int width : {800, 1300}) {
                ActivityListProduct *tab = openTab(width);
                // togglePinned() flips the pin, and pins are stored with the account. Across the
                // four passes of theme and width an unguarded call would unpin product 2 every
                // second time.
                if (!tab->data().isPinned(2))
                    QVERIFY(tab->data().togglePinned({2}));
                tab->filter();
                ScreenHost::settle();
                // The names carry the width and the theme, for example
                // products_list_800_light.png, so no pass overwrites another.
                host.window()->grab().save(
                    dir + QStringLiteral("/products_list_%1_%2.png").arg(width).arg(theme ? "dark" : "light"));
                // The narrow window gets a second picture with a tag chip in the filter bar and
                // product 1 selected, which makes six pictures in all.
                if (width == 800) {
                    ProductListFilters::selected_tags = {71};
                    tab->toggleSelection(1);
                    tab->filter();
                    ScreenHost::settle();
                    host.window()->grab().save(
                        dir + QStringLiteral("/products_list_selected_%1.png").arg(theme ? "dark" : "light"));
                    // The tag filter is global, so it is dropped here; otherwise the 1300 picture
                    // would show only the products with tag 71.
                    ProductListFilters::clear();
                }
                // Each tab is closed before the next is pushed, so no earlier tab, built in
                // another theme or width, stays in the navigator.
                host.navigator()->close(tab);
                ScreenHost::settle();
            }
        }
    }
};

// The macro supplies main() with a QApplication. The class is declared in a .cpp file with
// Q_OBJECT, so its moc output has to be included after it.
QTEST_MAIN(tst_ProductListScreen)
#include "tst_product_list_screen.moc"
