// The product picker's data: what the rights let through, the info texts, only-available,
// grouping, the search and the group filter, and the selection gestures.
#include "PickerFixture.h"
#include "TempEnv.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/Settings.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/ProductPicker.h"
#include "product/SKU.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"

#include <QtTest>

using namespace pickertest;

// Checks the rows, info texts, order, filters and selection of ProductPicker through its data
// alone, with no window. Each test that builds a picker first creates a TestAccount, fills it with
// fixture(account.user) and sets the rights or settings it needs. The picker is then read by
// index: find() turns a key such as product3 or g10 into an index for row() and children(), and
// keys() turns lists of indexes back into keys. The group and tag filters are static members and
// the login mode is set globally, so both outlive a picker and are put back after each run.
class tst_ProductPicker : public QObject
{
    Q_OBJECT
    TempEnv env;

    static QString uniqueUser(const char *prefix)
    {
        // Hashing the data row's tag gives each row of a table its own user name, so a setting or
        // preference written for one row does not meet the next. It relies on a current data row:
        // without one the tag is null and the same prefix gives the same name each time.
        return QString::fromLatin1(prefix) + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())));
    }

private slots:
    // QtTest runs this after each test function and after each data row, also when a failed
    // QCOMPARE has returned early, so resets that must happen belong here and not at the end of a
    // test.
    void cleanup()
    {
        // 0 stands for no group filter. These statics are shared by all pickers, so a value left
        // here would narrow the lists of the next test.
        ProductPicker::selected_main_group = 0;
        ProductPicker::selected_sub_group = 0;
        ProductPicker::selected_tags.clear();
        Login::setLogAsMarketer(false);
    }

    void inventoryAsDouble_data()
    {
        QTest::addColumn<double>("main");
        QTest::addColumn<double>("sub");
        QTest::addColumn<double>("zarib");
        QTest::addColumn<double>("stock");
        // The sub-units are divided by zarib and added to the main count: 0.1 + 2.4 / 12 = 0.3.
        QTest::newRow("with sub-units, exact") << 0.1 << 2.4 << 12.0 << 0.3;
        // With a zarib of 0 there is nothing to divide by, so the 5 sub-units are left out and the
        // main count of 3 is the result. The negative zarib below is treated alike.
        QTest::newRow("no zarib") << 3.0 << 5.0 << 0.0 << 3.0;
        QTest::newRow("negative zarib") << 3.0 << 5.0 << -2.0 << 3.0;
        // Both parts of a shortage are negative and add up: -1 + -3 / 12 = -1.25.
        QTest::newRow("short") << -1.0 << -3.0 << 12.0 << -1.25;
    }
    void inventoryAsDouble()
    {
        QFETCH(double, main);
        QFETCH(double, sub);
        QFETCH(double, zarib);
        QTEST(ProductHelper::getproductInventoryAsDouble(main, sub, zarib), "stock");
    }

    // Rights as one table: which rows are listed, which carry a stock line, which a buy price.
    void rights_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("buy");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("withStock");
        QTest::addColumn<QStringList>("withBuy");
        const QStringList all{"product1", "product2", "product3", "product4", "product5", "sku41", "sku42", "sku43"};
        // The rows that belong to the fixture's user. No variant is among them, so a right of 1
        // leaves out sku41 to sku43 as well as product2 and product4.
        const QStringList mine{"product1", "product3", "product5"};
        // The three zeros are not applied here, because rights() sets access values only for an
        // employee. The owner sees everything.
        QTest::newRow("owner") << false << 0 << 0 << 0 << all << all << all;
        QTest::newRow("employee 2 2 2") << true << 2 << 2 << 2 << all << all << all;
        QTest::newRow("own products") << true << 1 << 2 << 2 << mine << mine << mine;
        // Listing and details are separate rights: all eight rows are listed, but only the user's
        // own three carry a stock line and a buy price.
        QTest::newRow("own stock and buy price") << true << 2 << 1 << 1 << all << mine << mine;
        QTest::newRow("no stock, no buy price") << true << 2 << 0 << 0 << all << QStringList{} << QStringList{};
        QTest::newRow("no products") << true << 0 << 2 << 2 << QStringList{} << QStringList{} << QStringList{};
    }
    void rights()
    {
        QFETCH(bool, employee);
        QFETCH(int, view);
        QFETCH(int, stock);
        QFETCH(int, buy);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, withStock);
        QFETCH(QStringList, withBuy);
        TestAccount account(uniqueUser("pk_rights_"));
        fixture(account.user);
        // The rights are written after the switch to the marketer login and before loadProduct(),
        // so the load already sees them.
        if (employee) {
            Login::setLogAsMarketer(true);
            Access::setValue(QStringLiteral("view_product"), view);
            Access::setValue(QStringLiteral("view_inventory"), stock);
            Access::setValue(QStringLiteral("view_buy_price"), buy);
        }
        ProductPicker p;
        p.loadProduct();
        // The keys are gathered in the order of working(), and QCOMPARE on string lists compares
        // order too. The tables therefore also fix that products come first by id, then variants
        // by id.
        QStringList got, gotStock, gotBuy;
        for (int i = 0; i < p.working().size(); ++i) {
            const QString key = p.row(i).key(), info = p.info(i);
            got << key;
            // The stock line has two labels, one for stock in hand and one for a shortage. Either
            // counts as showing stock, so a short product such as product3 is not taken for a
            // hidden one.
            if (info.contains(QStringLiteral("موجودی: ")) || info.contains(QStringLiteral("کسری: ")))
                gotStock << key;
            if (info.contains(QStringLiteral("قیمت خرید: ")))
                gotBuy << key;
            // The sell price depends on none of the three rights, so each listed row must have it.
            QVERIFY(info.contains(QStringLiteral("قیمت فروش: ")));
        }
        QCOMPARE(got, listed);
        QCOMPARE(gotStock, withStock);
        QCOMPARE(gotBuy, withBuy);
        // An owner sees stock whatever the number in the table, hence the second half. For an
        // employee a right of 1 is enough, even though some rows then have no stock line.
        QCOMPARE(p.showStock(), stock != 0 || !employee);
    }

    void infoTexts()
    {
        TestAccount account(QStringLiteral("pk_info"));
        fixture(account.user);
        // The price pieces end with a space and the currency. It is read from G instead of being
        // written out, so the expected texts follow the configured currency.
        const QString cur = u' ' + G::currency();
        ProductPicker p;
        p.loadProduct();
        // 15 sub-units short: the whole units rounded down (-2), the rest (9) in sub-units.
        QCOMPARE(infoOf(p, QStringLiteral("product3")),
                 QStringLiteral("کسری: <bold>-2<//bold> کارتن و <bold>9<//bold> عدد\nقیمت فروش: <bold>300<//bold>")
                     + cur + QStringLiteral("\nقیمت خرید: <bold>30<//bold>") + cur);
        // The same shortage as one number: -2 + 9 / 12 = -1.25, the figure that the sort and the
        // availability check can compare.
        QCOMPARE(p.row(find(p, QStringLiteral("product3"))).stock, -1.25);
        // A variant has no sub-units here, so its shortage is a single count, written without a
        // minus sign under the shortage label. Its prices are plain, while the prices of a product
        // row are bold.
        QCOMPARE(infoOf(p, QStringLiteral("sku42")), QStringLiteral("کسری: <bold>2<//bold> عدد\nقیمت فروش: 42") + cur
                                                         + QStringLiteral("\nقیمت خرید: 32") + cur);
        // Only the text up to the first line break is compared, which is the stock line.
        QCOMPARE(infoOf(p, QStringLiteral("sku41")).section(u'\n', 0, 0),
                 QStringLiteral("موجودی: <bold>4<//bold> عدد"));
        // An advanced product's stock is the sum over its live variants' cache rows.
        QCOMPARE(p.row(find(p, QStringLiteral("product4"))).stock, 4.0 - 2.0 + 9.0);

        // Without the buy price setting only the product rows lose it.
        Settings::setBoolean(ProductPicker::buyPriceKey, false);
        // A new picker is loaded after the setting has changed, so its texts are built with the
        // setting off from the start.
        ProductPicker q;
        q.loadProduct();
        QVERIFY(!infoOf(q, QStringLiteral("product1")).contains(QStringLiteral("قیمت خرید")));
        QVERIFY(infoOf(q, QStringLiteral("sku41")).contains(QStringLiteral("قیمت خرید: 31")));

        // Without stock rights the text starts with the sell price's line break.
        Login::setLogAsMarketer(true);
        // The right must be 2 here: product2 is not one of the user's own rows, and with 1 it
        // would not be listed at all.
        Access::setValue(QStringLiteral("view_product"), 2);
        Access::setValue(QStringLiteral("view_inventory"), 0);
        ProductPicker r;
        r.loadProduct();
        // The line break belongs to the sell price piece and stays when no stock line precedes it.
        // Code that shows this text has to cope with an empty first line.
        QVERIFY(infoOf(r, QStringLiteral("product2")).startsWith(QStringLiteral("\nقیمت فروش: ")));
    }

    void onlyAvailable_data()
    {
        QTest::addColumn<int>("stockRight");
        QTest::addColumn<QStringList>("listed");
        // product3 and sku42 are short and drop out. product5 and sku43 are not listed either, so
        // a row needs stock above zero to stay.
        QTest::newRow("all stock") << 2 << QStringList{"product1", "product2", "product4", "sku41"};
        // Other users' stock is hidden and counts as 0.
        QTest::newRow("own stock") << 1 << QStringList{"product1"};
    }
    void onlyAvailable()
    {
        QFETCH(int, stockRight);
        QFETCH(QStringList, listed);
        TestAccount account(uniqueUser("pk_avail_"));
        fixture(account.user);
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_product"), 2);
        Access::setValue(QStringLiteral("view_inventory"), stockRight);
        ProductPicker p;
        QVERIFY(!p.onlyAvailable());
        // There is no loadProduct() before this: the setter itself stores the choice and fills
        // working(), which is read just below.
        p.setOnlyAvailable(true);
        QCOMPARE(MyPreferences::getString(ProductPicker::_onlyAvailableProductsKey()), QStringLiteral("1"));
        QStringList got;
        for (const ProductPickerRow &r : p.working())
            got << r.key();
        QCOMPARE(got, listed);
        // The choice is kept for the next picker of this user.
        QVERIFY(ProductPicker().onlyAvailable());
        // Switching off reloads as well and brings back all five products and three variants,
        // whatever the stock right, since that right hides figures and not rows.
        p.setOnlyAvailable(false);
        QCOMPARE(p.working().size(), 8);
    }

    void grouping()
    {
        TestAccount account(QStringLiteral("pk_group"));
        fixture(account.user);
        // The setting is written before the picker is built, because grouping() is asked before
        // any load.
        Settings::setBoolean(ProductPicker::groupKey, true);
        ProductPicker p;
        QVERIFY(p.grouping());
        p.loadProduct();
        // Headers by descending id, then the ungrouped product.
        QCOMPARE(keys(p, p.shown()), (QStringList{"g20", "g10", "product3"}));
        // Default order: most stock first, inside every header and advanced product.
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("g10")))), (QStringList{"product2", "g11"}));
        // product1 hangs under its sub-group only; the list of g10 above holds g11 in its place
        // and does not repeat the product.
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("g11")))), (QStringList{"product1"}));
        // product4 has a summed stock of 11 and so comes ahead of product5.
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("g20")))), (QStringList{"product4", "product5"}));
        // An advanced product is a node like a header, with its variants as children. sku41 has 4
        // in stock and leads; sku42 is 2 short and comes last.
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("product4")))), (QStringList{"sku41", "sku43", "sku42"}));
        QCOMPARE(p.row(find(p, QStringLiteral("g11"))).name, QStringLiteral("میوه"));

        Settings::setString(ProductPicker::sortKey, QStringLiteral("newest"));
        // The same picker is loaded again, which shows that the sort setting is read at each load
        // and not just at construction. Newest means descending ids, for variants as well as
        // products.
        p.loadProduct();
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("product4")))), (QStringList{"sku43", "sku42", "sku41"}));
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("g20")))), (QStringList{"product5", "product4"}));

        // The group filter narrows what the headers hold and hides a header left empty.
        ProductPicker::selected_main_group = 10;
        // Assigning the statics changes nothing in the lists by itself here; the filter() call
        // with an empty search applies them.
        ProductPicker::selected_sub_group = 11;
        p.filter(QString());
        QCOMPARE(keys(p, p.shown()), (QStringList{"g10"}));
        // product2 sits directly in g10 and not in sub-group 11, so it goes and only g11 remains
        // below the header.
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("g10")))), (QStringList{"g11"}));
        ProductPicker::selected_main_group = ProductPicker::selected_sub_group = 0;
        // Among the listed products only product2 has tag 31. Losing product1 leaves g11 empty, so
        // that sub-header disappears while g10 stays.
        ProductPicker::selected_tags = {31};
        p.filter(QString());
        QCOMPARE(keys(p, p.shown()), (QStringList{"g10"}));
        QCOMPARE(keys(p, p.children(find(p, QStringLiteral("g10")))), (QStringList{"product2"}));
    }

    void orders_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("shown");
        // Without grouping the variants are not rows of their own at the top level; they stay
        // under product4. product4 leads with 11, and product3 is last because it is short.
        QTest::newRow("inventory") << "inventory"
                                   << QStringList{"product4", "product2", "product1", "product5", "product3"};
        QTest::newRow("missing is inventory")
            << "" << QStringList{"product4", "product2", "product1", "product5", "product3"};
        QTest::newRow("newest") << "newest" << QStringList{"product5", "product4", "product3", "product2", "product1"};
        QTest::newRow("alphabet") << "alphabet"
                                  << QStringList{"product1", "product3", "product5", "product4", "product2"};
        // Falling back differs by case: no setting means inventory, but a value that is not
        // recognised means alphabet.
        QTest::newRow("unknown is alphabet")
            << "x" << QStringList{"product1", "product3", "product5", "product4", "product2"};
    }
    void orders()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, shown);
        TestAccount account(uniqueUser("pk_order_"));
        fixture(account.user);
        // For the empty case nothing is written, so the setting is really absent and not just an
        // empty string.
        if (!sort.isEmpty())
            Settings::setString(ProductPicker::sortKey, sort);
        ProductPicker p;
        p.loadProduct();
        QCOMPARE(keys(p, p.shown()), shown);
    }

    void search()
    {
        TestAccount account(QStringLiteral("pk_search"));
        fixture(account.user);
        ProductPicker p;
        p.loadProduct();
        // A barcode finds the product, not the variant that has the same one.
        p.filter(QStringLiteral("1111"));
        QCOMPARE(keys(p, p.shown()), (QStringList{"product1"}));
        p.filter(QStringLiteral("A1"));
        QCOMPARE(keys(p, p.shown()), (QStringList{"product1"}));
        // A variant's name lists the variant itself at the top level.
        p.filter(QStringLiteral("قرمز"));
        QCOMPARE(keys(p, p.shown()), (QStringList{"sku41"}));

        // A group filter does not narrow a search; clearing the search brings it back.
        ProductPicker::selected_main_group = 20;
        // product1 belongs to group 10, so finding it while group 20 is selected shows that the
        // search ignores the group.
        p.filter(QStringLiteral("سیب"));
        QCOMPARE(keys(p, p.shown()), (QStringList{"product1"}));
        // With the search empty, main group 20 applies again and leaves its two products, in
        // inventory order.
        p.filter(QString());
        QCOMPARE(keys(p, p.shown()), (QStringList{"product4", "product5"}));
        // A reload (a settings change) keeps the search text and the filter.
        p.filter(QStringLiteral("سیب"));
        Settings::setString(ProductPicker::sortKey, QStringLiteral("alphabet"));
        p.loadProduct();
        QCOMPARE(keys(p, p.shown()), (QStringList{"product1"}));
        QCOMPARE(p.lastSearch(), QStringLiteral("سیب"));
        p.filter(QString());
        // Group 20 was still selected through the reload, and the order is now alphabetical, so
        // product5 comes before product4.
        QCOMPARE(keys(p, p.shown()), (QStringList{"product5", "product4"}));
        // Tags: a row stays with at least one of them.
        ProductPicker::selected_main_group = 0;
        ProductPicker::selected_tags = {30, 31};
        p.filter(QString());
        // product1 stays through tag 30 and product2 through tag 31; having both is not required.
        // The alphabetical sort set above still holds.
        QCOMPARE(keys(p, p.shown()), (QStringList{"product1", "product2"}));
    }

    void selection_data()
    {
        QTest::addColumn<QStringList>("preselected");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<QStringList>("gestures"); // all, none, tick:<key>, untick:<key>, group:<key>
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("checkAllOf"); // a header whose "همه" is then read
        QTest::addColumn<bool>("checkAll");
        // The order in which select all adds keys: products by stock, with the variants of
        // product4 right after it by id. This differs from children(), which sorts variants by
        // stock.
        const QStringList allKeys{"product4", "sku41",    "sku42",    "sku43",
                                  "product2", "product1", "product5", "product3"};
        QTest::newRow("select all: advanced product, then its variants")
            << QStringList{} << "" << false << QStringList{"all"} << allKeys << "" << false;
        // product9 is not a listed row, yet clearing select all empties the whole list and does
        // not just take away the keys that were shown.
        QTest::newRow("unticking select all drops preselected keys")
            << QStringList{"product9", "sku41"} << "" << false << QStringList{"all", "none"} << QStringList{} << ""
            << false;
        QTest::newRow("a preselected key of no listed row stays")
            << QStringList{"product9"} << "" << false << QStringList{"tick:product1"}
            << QStringList{"product9", "product1"} << "" << false;
        // The search lists product4 and its variants side by side. Selecting product4 already
        // brings in its variants, so their own rows must not add the keys a second time.
        QTest::newRow("a variant beside its product in a search: each key once")
            << QStringList{} << "کیف" << false << QStringList{"all"}
            << QStringList{"product4", "sku41", "sku42", "sku43"} << "" << false;
        // sku41 keeps its place and the group adds only the missing keys. Under grouping product4
        // gives its variants' keys and not its own, and product5 gives none, yet g20 counts as
        // fully ticked.
        QTest::newRow("ticking a key already held adds nothing")
            << QStringList{"sku41"} << "" << true << QStringList{"tick:sku41", "group:g20"}
            << QStringList{"sku41", "sku42", "sku43"} << "g20" << true;
        // The state of a header is worked out from the keys held, not remembered from a group
        // gesture: product1 through g11 and product2 directly make g10 complete.
        QTest::newRow("products ticked one by one tick the group")
            << QStringList{} << "" << true << QStringList{"tick:product1", "tick:product2"}
            << QStringList{"product1", "product2"} << "g10" << true;
        QTest::newRow("unticking one clears the group")
            << QStringList{} << "" << true << QStringList{"group:g10", "untick:product2"} << QStringList{"product1"}
            << "g10" << false;
        // product1 in g11 is still missing, so ticking the only direct product of g10 is not
        // enough.
        QTest::newRow("a main group counts its sub-groups")
            << QStringList{} << "" << true << QStringList{"tick:product2"} << QStringList{"product2"} << "g10" << false;
        QTest::newRow("a sub-group alone")
            << QStringList{} << "" << true << QStringList{"tick:product1"} << QStringList{"product1"} << "g11" << true;
        // Sub-groups are walked before direct products, so product1 from g11 comes before
        // product2, although children() shows product2 first. The ungrouped product3 is last.
        QTest::newRow("select all under grouping takes what the headers hold")
            << QStringList{} << "" << true << QStringList{"all"}
            << QStringList{"sku41", "sku42", "sku43", "product1", "product2", "product3"} << "g20" << true;
    }
    void selection()
    {
        QFETCH(QStringList, preselected);
        QFETCH(QString, search);
        QFETCH(bool, grouping);
        QFETCH(QStringList, gestures);
        QFETCH(QStringList, expected);
        QFETCH(QString, checkAllOf);
        QFETCH(bool, checkAll);
        TestAccount account(uniqueUser("pk_sel_"));
        fixture(account.user);
        Settings::setBoolean(ProductPicker::groupKey, grouping);
        // The picker works on the caller's own list through the shared pointer. The result is
        // therefore read from this list at the end, without asking the picker.
        auto list = std::make_shared<QStringList>(preselected);
        ProductPicker p(list);
        p.loadProduct();
        p.filter(search);
        for (const QString &g : gestures) {
            // Takes everything after the first colon: "tick:sku41" gives "sku41", while "all" and
            // "none" give an empty string that is not used.
            const QString arg = g.section(u':', 1);
            if (g == QLatin1String("all"))
                p.setSelectAll(true);
            else if (g == QLatin1String("none"))
                p.setSelectAll(false);
            else if (g.startsWith(QLatin1String("tick:")))
                p.add(arg);
            else if (g.startsWith(QLatin1String("untick:")))
                p.remove(arg);
            else if (g.startsWith(QLatin1String("group:")))
                p.setCheckAll(find(p, arg), true);
        }
        // Compares order as well as content: keys held before come first, and new ones are
        // appended in the order they were ticked.
        QCOMPARE(*list, expected);
        // An empty key in the table means that no header is checked, and the false beside it is
        // then only a filler.
        if (!checkAllOf.isEmpty())
            QCOMPARE(p.isCheckAll(find(p, checkAllOf)), checkAll);
    }
};

// Starts a QCoreApplication without a GUI, so the code under test must not create widgets. The moc
// file is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_ProductPicker)
#include "tst_product_picker.moc"
