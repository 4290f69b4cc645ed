// The products tab on screen: list or grid by width, the view settings, the filter menu by the
// stock right, the filter bar, the selection, and a look at it in both themes.
#include "../CatalogFixture.h"
#include "ScreenHost.h"
#include "TempEnv.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "product/Product.h"
#include "product/screens/ActivityListProduct.h"
#include "stock/Inventory.h"
#include "stock/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

class tst_ProductListScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;
    std::unique_ptr<QWidget> &window = host.window;
    std::unique_ptr<StackedPageNavigator> &nav = host.nav;

    static void settle() { ScreenHost::settle(); }
    static void fixture()
    {
        catalogtest::put(Store::TABLE, {{Store::ID, qint64(2)}, {Store::NAME, QStringLiteral("انبار دوم")}});
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(1)}, {Product::NAME, QStringLiteral("سیب")},
                                          {Product::SELL_PRICE, QStringLiteral("1500")}, {Product::UNIT, QStringLiteral("کیلو")}});
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(2)}, {Product::NAME, QStringLiteral("انار")},
                                          {Product::ZARIB, QStringLiteral("12")}, {Product::UNIT, QStringLiteral("کارتن")},
                                          {Product::UNIT_SUB, QStringLiteral("عدد")}});
        catalogtest::put(QStringLiteral("in_out"), {{QStringLiteral("product_id"), qint64(1)}, {QStringLiteral("store_id"), qint64(1)},
                                                    {QStringLiteral("output"), QStringLiteral("3")}});
        Inventory::updateNormalProduct(1);
        Inventory::updateNormalProduct(2);
    }
    ActivityListProduct *openTab(int width)
    {
        window->resize(width, 700);
        auto *tab = new ActivityListProduct;
        nav->push(tab);
        settle();
        return tab;
    }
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
    void init()
    {
        QVERIFY(host.open(800, 700));
    }
    void cleanup()
    {
        while (MyPopup::closeTopmost())
            settle();
        host.close();
        ProductListFilters::clear();
        Login::setLogAsMarketer(false);
        G::selected_theme_id = 0;
    }

    void listOrGridByWidth_data()
    {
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
        TestAccount account(QStringLiteral("s_width_%1").arg(width));
        fixture();
        ActivityListProduct *tab = openTab(width);
        QCOMPARE(tab->gridColumns(), columns);
        QCOMPARE(tab->modeSwitch()->isVisibleTo(tab), switchShown);
        QCOMPARE(tab->items().size(), 2);
        if (switchShown) {
            tab->modeSwitch()->click();
            QCOMPARE(ProductListData::displayMode(), QStringLiteral("0"));
            QCOMPARE(tab->gridColumns(), 0);
        }
    }

    void itemsShowStockAndShortage()
    {
        TestAccount account(QStringLiteral("s_items"));
        fixture();
        ActivityListProduct *tab = openTab(800);
        QStringList stock;
        for (QWidget *item : tab->items())
            for (MyText *t : item->findChildren<MyText *>(QStringLiteral("itemStock")))
                stock << t->text();
        QVERIFY2(stock.join(u'|').contains(QStringLiteral("کسری")), qPrintable(stock.join(u'|')));
    }

    void viewSettingsStoredAsTheyChange()
    {
        TestAccount account(QStringLiteral("s_view"));
        fixture();
        ActivityListProduct *tab = openTab(800);
        tab->viewSettingPopup();
        settle();
        auto *box = MyPopup::topmost()->findChild<MyCheckBox *>(QStringLiteral("_show_product_inventory"));
        QVERIFY(box && box->value());
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(ProductListData::showSetting(QStringLiteral("_show_product_inventory")), false);
        MyPopup::closeTopmost(); // without "اعمال تغییرات"
        tab->loadData();
        QVERIFY(tab->items().first()->findChildren<MyText *>(QStringLiteral("itemStock")).isEmpty());
    }

    void storeRowNeedsTheStockRight()
    {
        TestAccount account(QStringLiteral("s_store"));
        fixture();
        ActivityListProduct *tab = openTab(800);
        tab->filterMenu();
        settle();
        QVERIFY(dialogRows().contains(QStringLiteral("انبار")));
        MyPopup::closeTopmost();
        settle();
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_product"), 2);
        Access::setValue(QStringLiteral("view_inventory"), 0);
        ProductListFilters::selected_store = 2; // ignored without the right
        ActivityListProduct *denied = openTab(800);
        QCOMPARE(denied->items().size(), 2);
        denied->filterMenu();
        settle();
        QVERIFY(!dialogRows().contains(QStringLiteral("انبار")));
    }

    void filterBarAndSelection()
    {
        TestAccount account(QStringLiteral("s_bar"));
        fixture();
        ProductListFilters::selected_sub_group = 5;
        ActivityListProduct *tab = openTab(800);
        QVERIFY(tab->filterBar()->isVisibleTo(tab));
        QCOMPARE(tab->filterBar()->findChildren<MyTag *>().size(), 0);
        ProductListFilters::selected_sub_group = 0;
        ProductListFilters::only_available = true;
        tab->filter();
        QCOMPARE(tab->items().size(), 0); // nothing in stock
        auto chips = tab->filterBar()->findChildren<MyTag *>();
        QCOMPARE(chips.size(), 1);
        chips.first()->closeButton()->click();
        settle();
        QCOMPARE(tab->items().size(), 2);
        tab->toggleSelection(1);
        QVERIFY(tab->isSelectionMode());
        tab->toggleSelection(1);
        QVERIFY(!tab->isSelectionMode());
    }

    void rendersInBothThemes()
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        if (dir.isEmpty())
            QSKIP("set KESTROVA_SHOTS to a folder to render the screens");
        TestAccount account(QStringLiteral("s_shots"));
        fixture();
        ProductListFilters::only_available = false;
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            host.paintThemeBackground();
            for (int width : {800, 1300}) {
                ActivityListProduct *tab = openTab(width);
                window->grab().save(dir + QStringLiteral("/products_list_%1_%2.png").arg(width).arg(theme ? "dark" : "light"));
                nav->close(tab);
                settle();
            }
        }
    }
};

QTEST_MAIN(tst_ProductListScreen)
#include "tst_product_list_screen.moc"
