// The order-taking catalogue and its product pager driven through their widgets: the grid's
// columns, the search, the group filter sheet, the cards' quantity control, the totals, the
// save, the way out with and without the page lock, and the pager's bounds and paging.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "orders/screens/ActivityCatalog.h"
#include "orders/screens/ActivityCatalogProductsList.h"
#include "orders/screens/OrderCatalogScreens.h"
#include "records/ListStruct.h"
#include "records/Order.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/ThemeIconButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QToolTip>
#include <QVariantAnimation>
#include <QtTest>

using namespace drive;
using namespace testdb;

namespace {

// The extra pairs are appended to the basic columns, so they are for further ones such as
// main_group or archive. The fixed price of 1000 keeps the totals easy to work out: 8 pieces make
// 8000.
void product(qint64 id, const QString &name, KeyValues extra = {})
{
    KeyValues v{{"product_id", id}, {"name", name}, {"sell_price", "1000"}, {"unit", QStringLiteral("عدد")}};
    v.append(extra);
    DB::insert(QStringLiteral("product"), v, false, false);
}

// Nothing goes out, so the stock equals the quantity passed in. It may be a fraction, as with the
// 2.5 of product 2.
void stock(qint64 productId, double in)
{
    DB::insert(QStringLiteral("inventory"),
               {{"product_id", productId}, {"sku_id", 0}, {"store_id", 1}, {"input", in}, {"output", 0.0}}, false,
               false);
}

// Type 1 is a main group with parent 0; type 2 is a sub-group whose parent is the id of its main
// group.
void group(qint64 id, const QString &name, int type, qint64 parent = 0)
{
    DB::insert(QStringLiteral("product_category"),
               {{"product_category_id", id}, {"name", name}, {"type", type}, {"parent", parent}}, false, false);
}

// Two groups with products (one with two sub-groups), a group whose only product is archived,
// and a product without a group; stock on 1 (5) and 2 (2.5).
void shop()
{
    group(10, QStringLiteral("میوه"), 1);
    group(11, QStringLiteral("تابستانی"), 2, 10);
    group(12, QStringLiteral("زمستانی"), 2, 10);
    group(20, QStringLiteral("لبنیات"), 1);
    group(30, QStringLiteral("بایگانی‌ها"), 1);
    // The only product with a code and a bar code, so a search for either must find this one
    // alone.
    product(1, QStringLiteral("سیب"),
            {{"main_group", 10}, {"sub_group", 11}, {"product_code", "A-1"}, {"bar_code", "626001"}});
    // By its own name this would sort before product 1. It comes after it on the screen because
    // its sub-group 12 sorts after 11 by name.
    product(2, QStringLiteral("انار"), {{"main_group", 10}, {"sub_group", 12}});
    product(3, QStringLiteral("شیر"), {{"main_group", 20}});
    product(4, QStringLiteral("Bread"));
    // Archived, so the unfiltered screen shows 4 products and not 5.
    product(5, QStringLiteral("کهنه"), {{"main_group", 30}, {"archive", 1}});
    stock(1, 5);
    stock(2, 2.5);
}

// The content is a run of entries such as product1#product2#, each closed by a hash sign. The
// static counter gives 701, 702 and so on for the whole run, so ids do not repeat between tests;
// the new id is returned for openScreen.
qint64 catalogue(const QString &content, KeyValues extra = {})
{
    static qint64 next = 700;
    KeyValues v{{"catalog_id", ++next}, {"content", content}};
    v.append(extra);
    DB::insert(QStringLiteral("catalog"), v, false, false);
    return next;
}

// Without a catalogue id the screen shows the whole shop, with one only the products in its
// content. The page lock is off unless a test asks for it.
ActivityCatalogProductsList *openScreen(qint64 catalogId = 0, bool lock = false, bool showInventory = true,
                                        qint64 orderId = 0)
{
    auto *s = new ActivityCatalogProductsList(orderId, 0, {}, true, showInventory, QStringLiteral("سفارش"),
                                              QStringLiteral("1405/09/26 - 10:00:00"), QString(), lock, catalogId);
    Common::openActivity(s);
    settle();
    return s;
}

// Gives the position in the catalogue's full product list, which is not the row on the screen;
// rowOf turns one into the other. Products hidden by a filter are still found. An unknown id gives
// -1, which must not be passed on to at().
int indexOf(const OrderCatalog &c, qint64 productId)
{
    for (int i = 0; i < c.products().size(); ++i)
        if (c.products().at(i).line.product_id == productId)
            return i;
    return -1;
}

// Reads the view's model and not the catalogue, so the result reflects the search, the filter and
// the sort order.
QStringList shownNames(ActivityCatalogProductsList *s)
{
    QStringList out;
    for (int r = 0; r < s->productsModel()->rowCount(); ++r)
        out << s->productsModel()->data(s->productsModel()->index(r), Qt::DisplayRole).toString();
    return out;
}

// A tap on a part of a product's card in the list view.
enum class Part { Single, Plus, Minus, Body };
// Works on the list layout only. The caller must pick a part the card has at that moment: Single
// while the count is 0, Plus and Minus once it is above 0.
void tapCard(ActivityCatalogProductsList *s, qint64 productId, Part part)
{
    QListView *v = s->listView();
    const int product = indexOf(s->catalog(), productId);
    const QModelIndex idx = s->productsModel()->index(s->productsModel()->rowOf(product));
    // The card has to be scrolled into the viewport first, or its rectangle would lie outside the
    // area that can be clicked.
    v->scrollTo(idx);
    settle();
    // The card's layout depends on the count, so it is read just before the click: 0 gives the
    // single add button, more gives the plus and minus pill.
    const bool counted = s->catalog().products().at(product).line.count > 0;
    const CatalogCardGeometry g = CatalogCardGeometry::of(v->visualRect(idx), false, counted);
    const QRect target = part == Part::Single  ? g.single
                         : part == Part::Plus  ? g.plus
                         : part == Part::Minus ? g.minus
                                               : g.info;
    // visualRect is in viewport coordinates, and an item view takes its mouse events there, so the
    // click goes to the viewport and not to the view.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, target.center());
    settle();
}

// Reads the catalogue and not the card, so it also works for a product that is filtered out. The
// id must be one of the catalogue's products.
double countOf(ActivityCatalogProductsList *s, qint64 productId)
{
    return s->catalog().products().at(indexOf(s->catalog(), productId)).line.count;
}

// Matches the start of the text because the sheet's buttons carry a product count after the name.
// With no prefix the first button of that object name is taken. Returns null when no popup is
// open, so tests that click the result at once need the sheet on screen.
QAbstractButton *sheetButton(const QString &objectName, const QString &startsWith = {})
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return nullptr;
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>(objectName))
        if (startsWith.isEmpty() || b->text().startsWith(startsWith))
            return b;
    return nullptr;
}

} // namespace

// One object serves the whole run, but init gives each test a new account, a host of 1000 by 800
// and the same small shop, so tests do not depend on each other's orders or counts.
class tst_OrderCatalogScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;
    // Counts the calls to the password screen's hook; leaving checks it to tell which way out was
    // taken.
    int lockOpened = 0;

private slots:
    void init()
    {
        // The account has to exist before shop() inserts its rows.
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser("order_cat"));
        host = std::make_unique<ScreenHost>(QSize(1000, 800));
        shop();
        lockOpened = 0;
        // Stands in for the password screen: it counts the call and ignores the continuation, so
        // nothing is closed or unlocked and the catalogue stays where it was.
        ScreenHooks::set(QStringLiteral("ActivityPassword.lock"),
                         [this](const ScreenHooks::Args &, std::function<void()>) { ++lockOpened; });
    }
    void cleanup()
    {
        // The order matters: open dialogs go first, then the host with its screens, and last the
        // account they were working with.
        closeDialogs();
        host.reset();
        acc.reset();
        // These two are static and would outlive the test; themeButtonFromAThirdTheme, for one,
        // leaves a changed theme id behind.
        Login::setLogAsMarketer(false);
        G::selected_theme_id = 0;
    }

    // One width for each column count from 5 down to 2.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1300") << 1300 << 5;
        QTest::newRow("1000") << 1000 << 4;
        QTest::newRow("700") << 700 << 3;
        QTest::newRow("600") << 600 << 2;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QVERIFY(host->open(width, 800));
        // With the shop's four these make 16 cards, so even five columns get a full first row.
        // They are inserted before the screen opens and loads its products.
        for (int i = 0; i < 12; ++i)
            product(100 + i, QStringLiteral("کالای %1").arg(i));
        auto *s = openScreen();
        s->setListMode(false);
        settle();
        // QCOMPARE needs both sides to have the same type, hence the cast to QWidget.
        QCOMPARE(s->shownArea(), static_cast<QWidget *>(s->gridView()));
        QCOMPARE(s->layoutButton()->toolTip(), QStringLiteral("نمای فهرستی"));
        // The cards the grid really lays out on its first row.
        QSet<int> lefts;
        const int top = s->gridView()->visualRect(s->productsModel()->index(0)).top();
        // Counts the distinct left edges among cells that share the first card's top. This checks
        // what the view really laid out, apart from the number the screen reports through
        // gridColumns().
        for (int r = 0; r < s->productsModel()->rowCount(); ++r) {
            const QRect cell = s->gridView()->visualRect(s->productsModel()->index(r));
            if (cell.top() == top)
                lefts.insert(cell.left());
        }
        QFETCH(int, columns);
        QCOMPARE(s->gridColumns(), columns);
        QCOMPARE(int(lefts.size()), columns);
    }

    void searchFindsCodesAndClosingEmptiesIt()
    {
        auto *s = openScreen();
        QCOMPARE(s->productsModel()->rowCount(), 4);
        QVERIFY(!s->searchField()->isVisible());
        s->searchButton()->click();
        settle();
        QVERIFY(s->searchOpen() && s->searchField()->isVisible() && !s->searchButton()->isVisible());
        // Asks the window for its focus widget, which also holds when the window itself is not
        // active, as can happen in a test run.
        QCOMPARE(s->window()->focusWidget(), static_cast<QWidget *>(s->searchField()));
        QTest::keyClicks(s->searchField(), QStringLiteral("626001"));
        QCOMPARE(shownNames(s), QStringList{QStringLiteral("سیب")});
        // The stored code is A-1, so this hit needs a search that ignores case. setText replaces
        // the bar code typed before it.
        s->searchField()->setText(QStringLiteral("a-1"));
        QCOMPARE(shownNames(s), QStringList{QStringLiteral("سیب")});
        s->searchField()->setText(QStringLiteral("BREAD"));
        QCOMPARE(shownNames(s), QStringList{QStringLiteral("Bread")});
        s->searchField()->setText(QStringLiteral("zzz"));
        QVERIFY(s->shownArea() == s->emptyView());
        QCOMPARE(s->countChip()->text(), QStringLiteral("0 کالا"));
        // Closing must also clear the text; otherwise the list would stay filtered by a field that
        // can no longer be seen.
        s->closeSearchButton()->click();
        settle();
        QVERIFY(!s->searchOpen());
        QVERIFY(s->searchField()->text().isEmpty());
        QCOMPARE(s->productsModel()->rowCount(), 4);
        QCOMPARE(s->countChip()->text(), QStringLiteral("4 کالا"));
        // Sorted by group name, then sub-group, then name; no group comes first.
        QCOMPARE(shownNames(s), (QStringList{"Bread", "شیر", "سیب", "انار"}));
    }

    void groupFilterSheet()
    {
        auto *s = openScreen();
        // The title names the applied filter, so it is used throughout this test to see whether a
        // choice in the sheet has taken effect.
        QCOMPARE(s->_selectedFilterTitle(), QStringLiteral("همهٔ گروهها"));
        s->filterButton()->click();
        settle();
        QVERIFY(MyPopup::topmost());
        {
            QStringList texts;
            for (QLabel *l : MyPopup::topmost()->findChildren<QLabel *>())
                texts << l->text();
            QVERIFY2(texts.contains(QStringLiteral("فیلتر بر اساس گروه")), qPrintable(texts.join(u'|')));
        }
        // The group of archived products only is not offered; sub-groups under their group.
        QStringList groups;
        for (QAbstractButton *b : MyPopup::topmost()->findChildren<QAbstractButton *>(QStringLiteral("groupRow")))
            groups << b->text();
        // The row text contains the number of products: two in the first group and one in the
        // second. The product without a group is counted in neither.
        QCOMPARE(groups, (QStringList{QStringLiteral("میوه  2 کالا"), QStringLiteral("لبنیات  1 کالا")}));
        QStringList subs;
        for (QAbstractButton *b : MyPopup::topmost()->findChildren<QAbstractButton *>(QStringLiteral("subGroupChip")))
            subs << b->text();
        QCOMPARE(subs, (QStringList{QStringLiteral("تابستانی (1)"), QStringLiteral("زمستانی (1)")}));
        QVERIFY(sheetButton(QStringLiteral("allGroups"))->isChecked());
        sheetButton(QStringLiteral("subGroupChip"), QStringLiteral("زمستانی"))->click();
        QVERIFY(!sheetButton(QStringLiteral("allGroups"))->isChecked());
        // Choices in the sheet leave the screen alone until they are applied.
        QCOMPARE(s->productsModel()->rowCount(), 4);
        sheetButton(QStringLiteral("applyFilter"))->click();
        settle();
        QVERIFY(!MyPopup::topmost());
        // Of the two products in the main group only number 2 lies in the chosen sub-group.
        QCOMPARE(shownNames(s), QStringList{QStringLiteral("انار")});
        QCOMPARE(s->_selectedFilterTitle(), QStringLiteral("زمستانی"));
        QVERIFY(s->filterBadgeShown());
        // The close button changes nothing.
        s->groupFilterButton()->click();
        settle();
        // Chooses another group and then leaves by the close button, so the choice must be
        // dropped.
        sheetButton(QStringLiteral("groupRow"), QStringLiteral("لبنیات"))->click();
        sheetButton(QStringLiteral("sheetClose"))->click();
        settle();
        QCOMPARE(s->_selectedFilterTitle(), QStringLiteral("زمستانی"));
        s->filterButton()->click();
        settle();
        // A reopened sheet starts from the filter in force, not from the choice that was dropped.
        QVERIFY(sheetButton(QStringLiteral("subGroupChip"), QStringLiteral("زمستانی"))->isChecked());
        // Clearing takes effect and closes the sheet by itself; applyFilter is not needed.
        sheetButton(QStringLiteral("clearFilter"))->click();
        settle();
        QCOMPARE(s->_selectedFilterTitle(), QStringLiteral("همهٔ گروهها"));
        QVERIFY(!s->filterBadgeShown());
        QCOMPARE(s->productsModel()->rowCount(), 4);
        // A search survives a refresh, and so does the stock filter.
        QTest::mouseClick(s->onlyAvailableBox(), Qt::LeftButton);
        settle();
        QVERIFY(s->catalog().onlyAvailable());
        // Only products 1 and 2 have stock.
        QCOMPARE(s->productsModel()->rowCount(), 2);
        s->_loadCatalog();
        QCOMPARE(s->productsModel()->rowCount(), 2);
    }

    void cardsStepWithinTheStock()
    {
        // Three of the four visible products are listed, which is why the pager at the end has 3
        // pages.
        const qint64 cat = catalogue(QStringLiteral("product1#product2#product3#"));
        auto *s = openScreen(cat);
        // Product 3 has no stock and the catalogue does not order unavailable goods: its
        // button is disabled, and a tap on it is a tap on the card, which opens the pager.
        QVERIFY(!s->catalog().canIncrease(s->catalog().products().at(indexOf(s->catalog(), 3))));
        tapCard(s, 3, Part::Single);
        QCOMPARE(countOf(s, 3), 0.0);
        QVERIFY(host->top<ActivityCatalog>());
        // The pager lies over the list and has to go before the next card can be tapped.
        Common::closePage(host->top());
        settle();
        tapCard(s, 1, Part::Single);
        QCOMPARE(countOf(s, 1), 1.0);
        // The first tap gave 1, and four more reach the stock of 5 exactly.
        for (int i = 0; i < 4; ++i)
            tapCard(s, 1, Part::Plus);
        QCOMPARE(countOf(s, 1), 5.0);
        QVERIFY(host->top() == s);
        tapCard(s, 1, Part::Plus); // at the stock the plus is disabled
        QCOMPARE(countOf(s, 1), 5.0);
        // The disabled plus handed the tap on to the card, so a pager is on top once more.
        Common::closePage(host->top<ActivityCatalog>());
        settle();
        tapCard(s, 2, Part::Single);
        tapCard(s, 2, Part::Plus);
        // At 2 the count is still below the stock of 2.5, so the plus is enabled and adds a whole
        // piece.
        tapCard(s, 2, Part::Plus);
        QCOMPARE(countOf(s, 2), 3.0); // not cut at 2.5 by the step
        {
            // The pill's buttons say what they do.
            QListView *v = s->listView();
            auto *cards = qobject_cast<CatalogCardDelegate *>(v->itemDelegate());
            QVERIFY(cards);
            const QModelIndex idx = s->productsModel()->index(s->productsModel()->rowOf(indexOf(s->catalog(), 2)));
            const QRect cell = v->visualRect(idx);
            // Product 2 now has a count, so the geometry is asked for with the pill and not the
            // add button.
            const CatalogCardGeometry g = CatalogCardGeometry::of(cell, false, true);
            QCOMPARE(cards->toolTipAt(cell, idx, g.plus.center()), QStringLiteral("افزایش تعداد"));
            QCOMPARE(cards->toolTipAt(cell, idx, g.minus.center()), QStringLiteral("کاهش تعداد"));
            // A point near the card's corner hits no button and must give no tip.
            QCOMPARE(cards->toolTipAt(cell, idx, g.card.topLeft() + QPoint(4, 4)), QString());
            // Sends the help event directly, so the tip appears without waiting for the mouse to
            // rest.
            QHelpEvent help(QEvent::ToolTip, g.plus.center(), v->viewport()->mapToGlobal(g.plus.center()));
            QApplication::sendEvent(v->viewport(), &help);
            QTRY_COMPARE(QToolTip::text(), QStringLiteral("افزایش تعداد"));
            QToolTip::hideText();
        }
        // The first line of the summary: 2 products with 5 and 3 pieces, so 8 in all.
        QCOMPARE(s->summaryLabel()->text().section(u'\n', 0, 0),
                 QStringLiteral("کالاهای انتخابی: ") + Formater::formater_int(2) + QStringLiteral("  •  تعداد: ")
                     + Formater::formater(8));
        // The rest of the summary: 8 pieces at 1000 each give 8000.
        QCOMPARE(s->summaryLabel()->text().section(u'\n', 1),
                 QStringLiteral("مجموع: ") + Formater::formater(8000) + u' ' + G::currency());
        // Minus at 1 brings the card back to its add button.
        tapCard(s, 2, Part::Minus);
        // Three taps lead from 3 through 2 and 1 to 0, where the product drops out of the totals
        // and only product 1 remains.
        tapCard(s, 2, Part::Minus);
        tapCard(s, 2, Part::Minus);
        QCOMPARE(countOf(s, 2), 0.0);
        QCOMPARE(s->catalog().totals().products, 1);
        // A tap elsewhere on the card opens the pager on it.
        tapCard(s, 2, Part::Body);
        auto *pager = host->top<ActivityCatalog>();
        QVERIFY(pager);
        // The pager counts its pages by catalogue position, the same index that indexOf gives.
        QCOMPARE(pager->current(), indexOf(s->catalog(), 2));
        QCOMPARE(pager->pageCount(), 3);
    }

    void unlimitedOffersAddWithoutStock()
    {
        // Product 3 has no stock row, so only the inventory_unlimit flag lets its count go from 0
        // to 2.
        const qint64 cat = catalogue(QStringLiteral("product3#"), {{"inventory_unlimit", "1"}});
        auto *s = openScreen(cat);
        tapCard(s, 3, Part::Single);
        tapCard(s, 3, Part::Plus);
        QCOMPARE(countOf(s, 3), 2.0);
    }

    void pagerCountsOnHiddenProductsReachTheBar()
    {
        auto *s = openScreen();
        // Sets the filter on the catalogue itself, without the sheet; _loadCatalog then brings the
        // model in line with it.
        s->catalog().setGroupFilter(20, std::nullopt);
        s->_loadCatalog();
        QCOMPARE(shownNames(s), QStringList{QStringLiteral("شیر")});
        // This product is hidden by the filter, but its position in the full list is still valid
        // and opens the pager on it.
        const int apple = indexOf(s->catalog(), 1);
        s->_openDetails(apple);
        settle();
        auto *pager = host->top<ActivityCatalog>();
        QVERIFY(pager);
        // The pager goes through all 4 products although the list behind it shows one.
        QCOMPARE(pager->pageCount(), 4);
        pager->countField()->setFocus();
        QTest::keyClicks(pager->countField(), QStringLiteral("8"));
        // Typed past the stock of 5: the pager's rule brings it to 5 and the bar hears it.
        QCOMPARE(countOf(s, 1), 5.0);
        QCOMPARE(pager->countField()->text(), QStringLiteral("5"));
        QVERIFY(s->summaryLabel()->text().startsWith(QStringLiteral("کالاهای انتخابی: ") + Formater::formater_int(1)
                                                     + u' '));
        // Escape does not close the pager at once; it asks, and the count must still be there
        // after leaving.
        QTest::keyClick(pager, Qt::Key_Escape);
        QCOMPARE(dialogTitle(), QStringLiteral("خروج"));
        QVERIFY(answer(QStringLiteral("خروج")));
        settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(s));
        QCOMPARE(s->catalog().totals().products, 1);
    }

    void themeButtonFromAThirdTheme()
    {
        // Both the stored choice and the global in use are set, and before the screen is opened,
        // so that it starts in theme 2.
        MyPreferences::getPrefrences().setInt(QStringLiteral("selected_theme"), 2);
        G::selected_theme_id = 2;
        auto *s = openScreen();
        QCOMPARE(s->themeButton()->toolTip(), QStringLiteral("پوستهٔ روشن"));
        QVERIFY(s->themeButton()->moon());
        // Opened without a turn: the glyph stands still.
        QVERIFY(!s->themeButton()->findChild<QVariantAnimation *>(QStringLiteral("themeIconAnimation")));
        QCOMPARE(s->themeButton()->progress(), 1.0);
        // From theme 2 the button leads to theme 0, both in the preferences and in the global.
        s->themeButton()->click();
        settle();
        // The fallback of -1 keeps a missing preference from passing as theme 0.
        QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(-1), 0);
        QCOMPARE(G::selected_theme_id, 0);
        QCOMPARE(s->themeButton()->toolTip(), QStringLiteral("پوستهٔ تیره"));
        // The sun turns in by half a turn while it grows, in 360 ms.
        QVERIFY(!s->themeButton()->moon());
        auto *turn = s->themeButton()->findChild<QVariantAnimation *>(QStringLiteral("themeIconAnimation"));
        QVERIFY(turn);
        QCOMPARE(turn->duration(), 360);
        // Moves the animation by hand, so the test does not depend on timing. Halfway the scale is
        // 0.5 and the turn 0.75, on its way to 0.5 at the end.
        turn->setCurrentTime(180);
        QCOMPARE(s->themeButton()->glyphScale(), 0.5);
        QCOMPARE(s->themeButton()->turns(), 0.75);
        turn->setCurrentTime(360);
        QCOMPARE(turn->state(), QAbstractAnimation::Stopped);
        QCOMPARE(s->themeButton()->progress(), 1.0);
        QCOMPARE(s->themeButton()->glyphScale(), 1.0);
        QCOMPARE(s->themeButton()->turns(), 0.5);
    }

    void layoutChangeCrossFades()
    {
        auto *s = openScreen();
        QVERIFY(!s->findChild<QWidget *>(QStringLiteral("layoutCrossFade")));
        // The screen opens as a list, so this first change leads to the grid.
        s->layoutButton()->click();
        // The grid is in place at once, under a layer fading the list's picture out while the
        // grid's scales up from 0.97 in 320 ms.
        QCOMPARE(s->shownArea(), static_cast<QWidget *>(s->gridView()));
        auto *layer = s->findChild<QWidget *>(QStringLiteral("layoutCrossFade"));
        QVERIFY(layer);
        QVERIFY(layer->isVisible());
        // The layer covers the grid, so it must let the mouse through for the cards to stay usable
        // during the fade.
        QVERIFY(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The layer is placed in the screen's coordinates, so the grid's origin is mapped to the
        // screen before comparing.
        QCOMPARE(layer->geometry(), QRect(s->gridView()->mapTo(s, QPoint(0, 0)), s->gridView()->size()));
        auto *fade = layer->findChild<QVariantAnimation *>(QStringLiteral("layoutCrossFadeAnimation"));
        QVERIFY(fade);
        QCOMPARE(fade->duration(), 320);
        fade->setCurrentTime(0);
        QCOMPARE(layer->property("newScale").toDouble(), 0.97);
        QCOMPARE(layer->property("oldOpacity").toDouble(), 1.0);
        fade->setCurrentTime(160);
        // Half of the way from 0.97 to 1.0 is 0.985, while both opacities stand at 0.5.
        QCOMPARE(layer->property("newScale").toDouble(), 0.985);
        QCOMPARE(layer->property("newOpacity").toDouble(), 0.5);
        QCOMPARE(layer->property("oldOpacity").toDouble(), 0.5);
        fade->setCurrentTime(320);
        QCOMPARE(layer->property("newScale").toDouble(), 1.0);
        QCOMPARE(layer->property("oldOpacity").toDouble(), 0.0);
        // The finished layer is deleted through the event queue. Its deletion is carried out here
        // explicitly, because the test function has not returned to the main event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!s->findChild<QWidget *>(QStringLiteral("layoutCrossFade")));
        QCOMPARE(s->shownArea(), static_cast<QWidget *>(s->gridView()));
        // A search typed while the change still fades ends the fade: its pictures are of the
        // rows before the search, the new rows show at once in the new layout.
        s->layoutButton()->click();
        // A guarded pointer, because the layer may be deleted while the test still looks at it.
        QPointer<QWidget> back = s->findChild<QWidget *>(QStringLiteral("layoutCrossFade"));
        QVERIFY(back && back->isVisible());
        s->openSearch();
        QTest::keyClicks(s->searchField(), QStringLiteral("BREAD"));
        QVERIFY(!back || !back->isVisible());
        // The layer may still be waiting for its deletion here, yet it must no longer be found by
        // name. The deletion itself is checked after the events are sent below.
        QVERIFY(!s->findChild<QWidget *>(QStringLiteral("layoutCrossFade")));
        QCOMPARE(shownNames(s), QStringList{QStringLiteral("Bread")});
        QCOMPARE(s->shownArea(), static_cast<QWidget *>(s->listView()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!back);
        s->_closeSearch();
        // Back to the grid, so the change made under the empty search below has a layout to leave.
        s->layoutButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Nothing to show: the empty text comes without a fade.
        s->openSearch();
        s->searchField()->setText(QStringLiteral("zzz"));
        s->layoutButton()->click();
        QVERIFY(!s->findChild<QWidget *>(QStringLiteral("layoutCrossFade")));
        // The layout has gone from list to grid and back twice, so the last click still switched
        // the mode although nothing faded.
        QVERIFY(s->listMode());
    }

    void saveAsksAndWritesOnce()
    {
        auto *s = openScreen();
        s->saveButton()->click();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("لیست کالا خالی است"));
        QCOMPARE(dialogText(), QStringLiteral("ابتدا حداقل یک کالا را به سفارش اضافه کنید."));
        closeDialogs();
        QCOMPARE(count(Order::TABLE), qint64(0));
        // Steps the count through the screen's own method, so this test does not depend on card
        // geometry. Two calls give the 2.0 that is read back from the saved order.
        s->_increase(indexOf(s->catalog(), 1));
        s->_increase(indexOf(s->catalog(), 1));
        s->saveButton()->click();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("تأیید ثبت سفارش"));
        // Going back from the question must write nothing, so the table is counted again before
        // the real save.
        QVERIFY(answer(QStringLiteral("بازگشت")));
        QCOMPARE(count(Order::TABLE), qint64(0));
        s->saveButton()->click();
        settle();
        QVERIFY(answer(QStringLiteral("تأیید و ذخیره")));
        settle();
        QCOMPARE(count(Order::TABLE), qint64(1));
        QCOMPARE(dialogTitle(), QStringLiteral("ذخیرهٔ سفارش"));
        QCOMPARE(dialogText(), QStringLiteral("سفارش با موفقیت ذخیره شد."));
        // A successful save closes the screen; the message stays open without it.
        QVERIFY(host->top<ActivityCatalogProductsList>() == nullptr);
        // The condition 1 matches any row, which is enough as the count above has shown there is
        // exactly one.
        const auto lines = ListStruct::decode(row(Order::TABLE, "1").value("content").toString());
        QVERIFY(lines && lines->size() == 1);
        QCOMPARE(lines->at(0).count, 2.0);
        // The screen was opened without the page lock, so saving must not lead to the password.
        QCOMPARE(lockOpened, 0);
    }

    // The password screen needs both the lock and a non-empty password; the other two rows lack
    // one of them and close the screen directly.
    void leaving_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("toPassword");
        QTest::newRow("locked with a password") << true << "1234" << true;
        QTest::newRow("locked without a password") << true << "" << false;
        QTest::newRow("not locked") << false << "1234" << false;
    }
    void leaving()
    {
        QFETCH(bool, lock);
        QFETCH(QString, password);
        QFETCH(bool, toPassword);
        // Set before the screen opens, and also in the row without the lock, where it must have no
        // effect.
        MyPreferences::setString(QStringLiteral("intro_pass"), password);
        auto *s = openScreen(0, lock);
        // Leaving may delete the screen, so the guarded pointer is tested before the plain one is
        // compared.
        QPointer<ActivityCatalogProductsList> alive(s);
        // A back request asks and stays.
        QTest::keyClick(s, Qt::Key_Escape);
        QCOMPARE(dialogTitle(), QStringLiteral("بستن ثبت سفارش"));
        QVERIFY(answer(QStringLiteral("خیر")));
        QVERIFY(alive && host->top() == s);
        s->closeButton()->click();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("آیا مایل هستید بدون ثبت سفارش از این صفحه خارج شوید؟"));
        QVERIFY(answer(QStringLiteral("بله، بستن")));
        settle();
        QCOMPARE(lockOpened, toPassword ? 1 : 0);
        // With the password the replaced hook closes nothing, so the screen is still on top;
        // otherwise it is gone. Only the address is compared here, so s need not be alive.
        QCOMPARE(host->top() == s, toPassword);
    }

    void unreadableOrderDoesNotOpen()
    {
        // The content is deliberately not a readable list, so the order's lines cannot be loaded.
        DB::insert(Order::TABLE, {{Order::ID, qint64(55)}, {Order::CONTENT, "{not a list"}}, false, false);
        // Registers the screen under its name, since this test opens it through ScreenHooks and
        // not with openScreen.
        OrderCatalogScreens::install();
        QWidget *before = host->top();
        bool closed = false;
        ScreenHooks::open(QStringLiteral("ActivityCatalogProductsList"), {{"order_id", qint64(55)}},
                          [&closed] { closed = true; });
        settle();
        QCOMPARE(host->top(), before);
        // The callback has to run even though no screen came up, or a caller waiting for the
        // screen to close would wait for good.
        QVERIFY(closed);
        QCOMPARE(dialogTitle(), QStringLiteral("خطا"));
        // The stored text must be left as it was; a failed opening must not overwrite the order.
        QCOMPARE(row(Order::TABLE, "orderr_id = 55").value("content").toString(), QStringLiteral("{not a list"));
    }
};

// These tests use real widgets, so the main function has to create a QApplication.
QTEST_MAIN(tst_OrderCatalogScreens)
#include "tst_order_catalog_screens.moc"
