// The products tab's data: what the rights let through, the ten orders, the filters and the
// search, the pins, and the texts of an item.
#include "CatalogFixture.h"
#include "TempEnv.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "product/ProductListData.h"
#include "product/SKU.h"
#include "records/Inventory.h"
#include "records/Store.h"

#include <QtTest>

// Drives ProductListData over one small catalogue and compares the ids it shows, in order. A test
// opens its own TestAccount, puts in the fixture, sets rights or a sort order, and calls
// loadData(), which reads and sorts the products. filter() then narrows that full list to the
// shown one, so a changed filter or search needs just filter(), while new rows or a new order need
// loadData(). The filters and the marketer login are static state shared by the tests, and
// cleanup() resets them. ProductListTexts is checked on items filled by hand.
class tst_ProductList : public QObject
{
    Q_OBJECT
    TempEnv env;

    // Products 1 … 5 (local ids in that order) of two users, two stores, an advanced product.
    static void fixture(const QString &me)
    {
        // The edit time falls as the id rises, from 99 for product 1 to 95 for product 5, so
        // sorting by last edit gives the reverse of newest first and the two cannot be confused.
        const auto product = [&](qint64 id, const QString &name, const QString &code, const QString &user,
                                 KeyValues more = {}) {
            KeyValues v{{Product::ID, id},
                        {Product::NAME, name},
                        {Product::PRODUCT_CODE, code},
                        {QStringLiteral("insert_by_user"), user},
                        {QStringLiteral("update_time_milli"), QString::number(100 - id)}};
            v.append(more);
            catalogtest::put(Product::TABLE, v);
        };
        catalogtest::put(Store::TABLE, {{Store::ID, qint64(2)}, {Store::NAME, QStringLiteral("انبار دوم")}});
        product(1, QStringLiteral("سیب"), QStringLiteral("9"), me,
                {{Product::SELL_PRICE, QStringLiteral("300")},
                 {Product::MAIN_GROUP, QStringLiteral("11")},
                 {Product::TAGS, QStringLiteral("3#7#")}});
        product(2, QStringLiteral("انار"), QStringLiteral("10"), QStringLiteral("other"),
                {{Product::SELL_PRICE, QStringLiteral("100")},
                 {Product::MAIN_GROUP, QStringLiteral("12")},
                 {Product::SUB_GROUP, QStringLiteral("21")}});
        product(3, QStringLiteral("به"), QStringLiteral("8"), me,
                {{Product::SELL_PRICE, QStringLiteral("200")},
                 {Product::ZARIB, QStringLiteral("12")},
                 {Product::TAGS, QStringLiteral("7#")}});
        // The advanced product's own price is 0; the prices 5 and 8, the barcode and the SKU code
        // sit in its two variants.
        product(4, QStringLiteral("کیف"), QStringLiteral("1"), me,
                {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}, {Product::SELL_PRICE, QStringLiteral("0")}});
        product(5, QStringLiteral("آرشیوی"), QStringLiteral("5"), me, {{Product::ARCHIVE, QStringLiteral("1")}});
        catalogtest::put(SKU::TABLE, {{SKU::ID, qint64(41)},
                                      {SKU::PRODUCT_ID, qint64(4)},
                                      {SKU::NAME, QStringLiteral("کیف قرمز")},
                                      {SKU::BAR_CODE, QStringLiteral("777")},
                                      {SKU::SELL_PRICE, QStringLiteral("5")}});
        catalogtest::put(SKU::TABLE, {{SKU::ID, qint64(42)},
                                      {SKU::PRODUCT_ID, qint64(4)},
                                      {SKU::NAME, QStringLiteral("کیف آبی")},
                                      {SKU::SELL_PRICE, QStringLiteral("8")},
                                      {SKU::SKU_CODE, QStringLiteral("KB-42")}});
        // Adds one stock entry. With sub "1" the quantity counts sub units, which the product's
        // factor turns into main units.
        const auto move = [](qint64 product, qint64 sku, qint64 store, const char *in, const char *sub) {
            catalogtest::put(QStringLiteral("in_out"), {{QStringLiteral("product_id"), product},
                                                        {QStringLiteral("sku_id"), sku},
                                                        {QStringLiteral("store_id"), store},
                                                        {QStringLiteral("input"), QString::fromLatin1(in)},
                                                        {QStringLiteral("is_sub"), QString::fromLatin1(sub)}});
        };
        move(1, 0, 1, "5", "0");
        move(2, 0, 2, "7", "0");
        move(3, 0, 1, "2", "0");
        // 6 sub units at a factor of 12 are half a main unit, so product 3 has 0.5 in store 2 and,
        // with the 2 in store 1, 2.5 in total.
        move(3, 0, 2, "6", "1");
        move(4, 41, 2, "4", "0");
        // The stock is updated after the last entry is in, so that none is missed. Products 1 to 4
        // then have 5, 7, 2.5 and 4. Product 4 takes the advanced call, as its stock belongs to
        // variant 41.
        Inventory::updateNormalProduct(1);
        Inventory::updateNormalProduct(2);
        Inventory::updateNormalProduct(3);
        Inventory::updateAdvancedProduct(4);
    }

    static QList<qint64> shown(ProductListData &d, const QString &search = {})
    {
        d.filter(search);
        return d.shownIds();
    }

private slots:
    // Qt Test calls this after each test function and each data row. Without it a selected store
    // or the marketer login would carry over into the next run and change its list.
    void cleanup()
    {
        ProductListFilters::clear();
        Login::setLogAsMarketer(false);
    }

    // Both rights take 2 for everything, 1 for the user's own products and 0 for nothing. A stock
    // of -1 stands for a product that must be missing from the full list: no stock here is -1, so
    // the comparison would fail if it were still there.
    void rights_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("stock");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<double>("stockOfOther"); // product 2, inserted by another user
        QTest::addColumn<double>("stockOfMine"); // product 1
        QTest::newRow("all, all") << 2 << 2 << QList<qint64>{4, 3, 2, 1} << 7.0 << 5.0;
        QTest::newRow("all, own stock") << 2 << 1 << QList<qint64>{4, 3, 2, 1} << 0.0 << 5.0;
        QTest::newRow("all, no stock") << 2 << 0 << QList<qint64>{4, 3, 2, 1} << 0.0 << 0.0;
        QTest::newRow("own, all") << 1 << 2 << QList<qint64>{4, 3, 1} << -1.0 << 5.0;
        QTest::newRow("none") << 0 << 2 << QList<qint64>{} << -1.0 << -1.0;
    }
    void rights()
    {
        QFETCH(int, view);
        QFETCH(int, stock);
        QFETCH(QList<qint64>, ids);
        QFETCH(double, stockOfOther);
        QFETCH(double, stockOfMine);
        TestAccount account(QStringLiteral("l_rights_")
                            + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag()))));
        fixture(account.user);
        // The rights are tested under the marketer login; the tests without it set no rights and
        // still see product 2 of the other user.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_product"), view);
        Access::setValue(QStringLiteral("view_inventory"), stock);
        ProductListData d;
        d.loadData();
        QCOMPARE(d.shownIds(), ids);
        // Walking the full list, not the shown one, makes sure that a product without the view
        // right is missing from the loaded data itself.
        for (const Product_i &p : d.fullList()) {
            if (p.ID == 2)
                QCOMPARE(p.TOTAL_STOCK, stockOfOther);
            if (p.ID == 1)
                QCOMPARE(p.TOTAL_STOCK, stockOfMine);
        }
    }

    // The store filter shows only stock the employee may see: at 0 it is ignored, at 1 it lists
    // only the user's own products.
    void storeFilterByStockRight_data()
    {
        // Store 2 has stock of products 2, 3 and 4, while product 1 has its 5 in store 1. At right
        // 1 product 2 drops out as well, because another user inserted it.
        QTest::addColumn<int>("stock");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("all") << 2 << QList<qint64>{4, 3, 2};
        QTest::newRow("own") << 1 << QList<qint64>{4, 3};
        QTest::newRow("none: ignored") << 0 << QList<qint64>{4, 3, 2, 1};
    }
    void storeFilterByStockRight()
    {
        QFETCH(int, stock);
        QFETCH(QList<qint64>, ids);
        TestAccount account(QStringLiteral("l_store_") + QString::number(stock));
        fixture(account.user);
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_product"), 2);
        Access::setValue(QStringLiteral("view_inventory"), stock);
        ProductListData d;
        d.loadData();
        ProductListFilters::selected_store = 2;
        QCOMPARE(shown(d), ids);
        if (stock == 0)
            for (const Product_i &p : d.shownList())
                QCOMPARE(p.TOTAL_STOCK, 0.0);
    }

    // The stock orders follow the totals 7, 5, 4 and 2.5 of products 2, 1, 4 and 3. The price
    // orders follow 300, 200 and 100 of products 1, 3 and 2, with product 4 at the cheap end.
    void orders_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("1 newest") << 1 << QList<qint64>{4, 3, 2, 1};
        QTest::newRow("2 oldest") << 2 << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("4 most stock") << 4 << QList<qint64>{2, 1, 4, 3};
        QTest::newRow("7 least stock") << 7 << QList<qint64>{3, 4, 1, 2};
        QTest::newRow("5 keeps newest first") << 5 << QList<qint64>{4, 3, 2, 1};
        // The codes sort downwards as text: "9", "8", "10", "1". As numbers, 10 would come first.
        QTest::newRow("6 code as text, 9 before 10") << 6 << QList<qint64>{1, 3, 2, 4};
        QTest::newRow("10 last edit") << 10 << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("11 dearest") << 11 << QList<qint64>{1, 3, 2, 4};
        QTest::newRow("12 cheapest") << 12 << QList<qint64>{4, 2, 3, 1};
    }
    void orders()
    {
        QFETCH(int, code);
        QFETCH(QList<qint64>, ids);
        TestAccount account(QStringLiteral("l_orders_")
                            + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag()))));
        fixture(account.user);
        // Product 3 gets two expiry dates in different calendars. 1405/10/01 of the Persian
        // calendar is 22 December 2026, three weeks after the Gregorian entry. Compared as bare
        // text, 1405 would sort first and pick the later date, so both must be brought to one
        // calendar.
        if (code == 5) {
            catalogtest::put(QStringLiteral("in_out"), {{QStringLiteral("product_id"), qint64(3)},
                                                        {QStringLiteral("expiry_date"), QStringLiteral("1405/10/01")}});
            catalogtest::put(QStringLiteral("in_out"), {{QStringLiteral("product_id"), qint64(3)},
                                                        {QStringLiteral("expiry_date"), QStringLiteral("2026-12-01")},
                                                        {QStringLiteral("expiry_date_type"), QStringLiteral("1")}});
        }
        // The order is a saved setting and not a parameter: loadData() uses the last one set, so
        // it has to be set first.
        ProductListData::setLastSort(code);
        QCOMPARE(ProductListData::getLastSort(), code);
        ProductListData d;
        d.loadData();
        QCOMPARE(d.shownIds(), ids);
        if (code == 5) {
            const Product_i p = d.fullList().at(1);
            QCOMPARE(p.ID, qint64(3));
            // The Gregorian entry is the earlier date and carries its own form in small markup.
            QVERIFY2(p.EXPIRE_TEXT.contains(QStringLiteral("<small>2026-12-01")), qPrintable(p.EXPIRE_TEXT));
            QCOMPARE(d.fullList().at(0).EXPIRE_TEXT, QString());
        }
    }

    void filtersAndSearch()
    {
        TestAccount account(QStringLiteral("l_filters"));
        fixture(account.user);
        ProductListData d;
        d.loadData();
        using Fl = ProductListFilters;
        Fl::selected_sub_group = 21; // alone: narrows nothing
        QCOMPARE(shown(d), (QList<qint64>{4, 3, 2, 1}));
        Fl::selected_sub_group = 0;
        Fl::selected_main_group = 11;
        QCOMPARE(shown(d), (QList<qint64>{1}));
        // A search lists matches of every group.
        QCOMPARE(shown(d, QStringLiteral("انار")), (QList<qint64>{2}));
        // A variant's barcode finds its product.
        QCOMPARE(shown(d, QStringLiteral("777")), (QList<qint64>{4}));
        // So does a variant's code.
        QCOMPARE(shown(d, QStringLiteral("KB-42")), (QList<qint64>{4}));
        Fl::selected_main_group = 0;
        Fl::selected_tags = {7};
        QCOMPARE(shown(d), (QList<qint64>{3, 1}));
        Fl::selected_tags.clear();

        // The store shows its own stock over the shown order, without touching the full list.
        Fl::selected_store = 2;
        QCOMPARE(shown(d), (QList<qint64>{4, 3, 2}));
        for (const Product_i &p : d.shownList())
            if (p.ID == 3)
                QCOMPARE(p.TOTAL_STOCK, 0.5);
        // With the store cleared the total of 2.5 must return. A store stock written into the full
        // list would leave 0.5 here.
        Fl::selected_store = 0;
        QCOMPARE(shown(d), (QList<qint64>{4, 3, 2, 1}));
        for (const Product_i &p : d.shownList())
            if (p.ID == 3)
                QCOMPARE(p.TOTAL_STOCK, 2.5);
        ProductListData::setLastSort(4);
        d.loadData();
        Fl::selected_store = 2;
        // Most stock first was 2, 1, 4, 3; store 2 takes out product 1 and the others keep their
        // places.
        QCOMPARE(shown(d), (QList<qint64>{2, 4, 3}));

        Fl::selected_store = 0;
        // Product 6 has no stock entry, so it comes last under most stock, and the availability
        // filter at the end takes it out.
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(6)}, {Product::NAME, QStringLiteral("خالی")}});
        d.loadData();
        QCOMPARE(shown(d), (QList<qint64>{2, 1, 4, 3, 6}));
        // A reload, with a product more and another order, is searched afresh.
        QCOMPARE(shown(d, QStringLiteral("خا")), (QList<qint64>{6}));
        QCOMPARE(shown(d, QStringLiteral("کیف")), (QList<qint64>{4}));
        QCOMPARE(shown(d), (QList<qint64>{2, 1, 4, 3, 6}));
        Fl::only_available = true;
        QCOMPARE(shown(d), (QList<qint64>{2, 1, 4, 3}));
    }

    // At most ten products can be pinned, and a request is handled as a whole: it is pinned
    // completely, refused completely or, when each of its ids is already pinned, unpinned.
    void pins()
    {
        TestAccount account(QStringLiteral("l_pins"));
        fixture(account.user);
        for (qint64 id = 100; id < 110; ++id)
            catalogtest::put(Product::TABLE, {{Product::ID, id}, {Product::NAME, QStringLiteral("قلم %1").arg(id)}});
        ProductListData d;
        QVERIFY(d.togglePinned({100, 101, 102, 103, 104, 105, 106, 107, 108}));
        QVERIFY(!d.togglePinned({1, 2})); // one place free, two asked
        QCOMPARE(d.pinnedIds().size(), 9);
        QVERIFY(d.togglePinned({1}));
        QVERIFY(!d.togglePinned({2}));
        QVERIFY(d.togglePinned({1, 100})); // all pinned: unpinned
        QVERIFY(!d.isPinned(1) && !d.isPinned(100));

        // A pinned match comes before better matches.
        QVERIFY(d.togglePinned({2}));
        d.loadData();
        // Product 200 has the same name as product 2 and is newer, so newest first would put it
        // ahead; the pin reverses that.
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(200)}, {Product::NAME, QStringLiteral("انار")}});
        d.loadData();
        const QList<qint64> found = shown(d, QStringLiteral("انار"));
        QCOMPARE(found.first(), qint64(2));

        // A removed product's pin is dropped when the pins are read; an archived one stays.
        DB::update(Product::TABLE, {{QStringLiteral("remove"), qint64(1)}}, {{Product::ID, qint64(101)}}, false);
        DB::update(Product::TABLE, {{Product::ARCHIVE, qint64(1)}}, {{Product::ID, qint64(102)}}, false);
        // This static read does not go through d, so it also shows that togglePinned() keeps the
        // pins outside the object.
        const QList<qint64> read = ProductListData::readPinnedProductIds();
        QVERIFY(!read.contains(101));
        QVERIFY(read.contains(102));
    }

    void itemTexts()
    {
        TestAccount account(QStringLiteral("l_texts"));
        Product_i p;
        p.UNIT = QStringLiteral("عدد");
        p.STOCK = -3;
        QCOMPARE(ProductListTexts::stock(p), QStringLiteral("<red>کسری: <//red><red><bold>3<//bold> عدد<//red>"));
        // The factor brings the second unit into the text. A main stock of 0 is left out, and the
        // 5 missing sub units alone make it a shortage; the label takes the place of the minus
        // sign.
        p.STOCK = 0;
        p.ZARIB = 12;
        p.UNIT = QStringLiteral("کارتن");
        p.UNIT_SUB = QStringLiteral("عدد");
        p.SUB_STOCK = -5;
        QCOMPARE(ProductListTexts::stock(p), QStringLiteral("<red>کسری: <//red><red><bold>5<//bold> عدد<//red>"));
        p.STOCK = 2;
        p.SUB_STOCK = 6;
        QCOMPARE(ProductListTexts::stock(p), QStringLiteral("موجودی: <bold>2<//bold> کارتن و <bold>6<//bold> عدد"));
        const QString cur = u' ' + G::currency();
        // Different bounds give a from-to text. Equal bounds, as in the next check, give a single
        // price, and 0 is written out.
        QCOMPARE(ProductListTexts::price(QStringLiteral("قیمت فروش: "), 5, 8),
                 QStringLiteral("قیمت فروش: از <bold>5<//bold> تا <bold>8<//bold>") + cur);
        QCOMPARE(ProductListTexts::price(QStringLiteral("قیمت فروش: "), 0, 0),
                 QStringLiteral("قیمت فروش: <bold>0<//bold>") + cur);
        // The searched letters must stand next to each other: the first word has another letter
        // between them and stays unmarked, while the second is marked at its start.
        QCOMPARE(ProductListTexts::highlighted(QStringLiteral("سیب سبز"), QStringLiteral("سب")),
                 QStringLiteral("سیب <red>سب<//red>ز"));

        fixture(account.user);
        ProductListData d;
        d.loadData();
        // Index 1 is the sell price here, since 5 and 8 are those of variants 41 and 42. The
        // product's own price of 0 does not pull the minimum down.
        QCOMPARE(d.priceRange(4).min[1], 5.0);
        QCOMPARE(d.priceRange(4).max[1], 8.0);
    }
};

QTEST_GUILESS_MAIN(tst_ProductList)
#include "tst_product_list.moc"
