// The order-taking catalogue's model: what it loads from a catalogue, a picked set or every
// product, the bounds of the quantities, the list's filter and order, the exact totals and the
// save of a new or an edited order.
#include "TestAccount.h"

#include "orders/OrderCatalog.h"
#include "records/Catalog.h"
#include "records/ListStruct.h"
#include "records/Order.h"

#include <QtTest>

using namespace testdb;

namespace {

// Callers choose the id, so expected lists can name products directly. A price passed in extra
// replaces the default, while any other extra column is simply added to the row.
void product(qint64 id, const QString &name, KeyValues extra = {})
{
    KeyValues v{{"product_id", id}, {"name", name}};
    // Looks through extra by column name, so a price given by the caller is not put into the row a
    // second time beside its default.
    const auto has = [&extra](const char *column) {
        return std::any_of(extra.begin(), extra.end(),
                           [column](const KeyValue &k) { return k.name == QLatin1String(column); });
    };
    // The two defaults differ (100 and 90), so a loaded fee shows which price column it was read
    // from.
    if (!has("sell_price"))
        v.append(KeyValue("sell_price", "100"));
    if (!has("sell_price2"))
        v.append(KeyValue("sell_price2", "90"));
    v.append(extra);
    DB::insert(QStringLiteral("product"), v, false, false);
}

// One movement row: what is left is input less output, summed over a product's rows. A skuId of 0
// books the whole product, any other value books one variant.
void stock(qint64 productId, double in, double out, qint64 skuId = 0, qint64 store = 1)
{
    DB::insert(QStringLiteral("inventory"),
               {{"product_id", productId}, {"sku_id", skuId}, {"store_id", store}, {"input", in}, {"output", out}},
               false, false);
}

// The tests use type 1 for a main group and type 2 for a sub-group whose parent is a main group's
// id. Type 3 appears among neither, though its title can still be looked up.
void group(qint64 id, const QString &name, int type, qint64 parent = 0)
{
    DB::insert(QStringLiteral("product_category"),
               {{"product_category_id", id}, {"name", name}, {"type", type}, {"parent", parent}}, false, false);
}

// Products 1 … 5 (5 archived, 6 removed), an advanced product 7 with stock on its variant only.
void shop()
{
    // The ids rise in insert order, so a newest-first list reads 7, 4, 3, 2, 1 once archived 5 and
    // removed 6 are left out. Product 4 gets no stock row at all, unlike product 3, whose row nets
    // to 0.
    product(1, QStringLiteral("سیب"), {{"product_code", "A-1"}, {"bar_code", "626001"}});
    product(2, QStringLiteral("انار"), {{"sell_price2", "85.5"}});
    product(3, QStringLiteral("Banana"));
    product(4, QStringLiteral("نان"));
    product(5, QStringLiteral("بایگانی"), {{"archive", 1}});
    product(6, QStringLiteral("حذف شده"), {{"remove", 1}});
    product(7, QStringLiteral("پیراهن"), {{"is_advanced_product", 1}});
    stock(1, 5, 0);
    // Store 1 leaves 3 - 1 = 2 and store 2 adds 1, so a sum over one store alone would give 2 or 1
    // instead of 3.
    stock(2, 3, 1, 0, 1);
    stock(2, 1, 0, 0, 2); // two stores: 3
    stock(3, 1, 1); // 0
    stock(7, 9, 0, 70); // on the variant
}

// Returns the id of the new row for Source::catalogId. The counter is static, so ids run on from
// 501 across tests and data rows.
qint64 catalogue(const QString &content, KeyValues extra = {})
{
    static qint64 next = 500;
    KeyValues v{{Catalog::ID, ++next}, {Catalog::CONTENT, content}};
    v.append(extra);
    DB::insert(Catalog::TABLE, v, false, false);
    return next;
}

// Keeps the model's own order, so comparing the result checks the sorting as well as the
// selection.
QList<qint64> ids(const OrderCatalog &m)
{
    QList<qint64> out;
    for (const CatalogProduct &p : m.products())
        out.append(p.line.product_id);
    return out;
}

// Turns a product id into the position that increase(), decrease() and products().at() take. It
// gives -1 for a product that is not loaded, so callers that pass the result straight on must have
// loaded that product.
int indexOf(const OrderCatalog &m, qint64 productId)
{
    for (int i = 0; i < m.products().size(); ++i)
        if (m.products().at(i).line.product_id == productId)
            return i;
    return -1;
}

// Fee 7, discount 1 and the name "stored" differ from what a loaded product carries (fee 100 by
// default, discount 0, its own name). A saved line therefore shows whether it was rebuilt from the
// product or kept as stored.
ListStruct line(qint64 product, double count, qint64 sku = 0, qint64 service = 0)
{
    ListStruct l;
    l.product_id = product;
    l.sku_id = sku;
    l.service_id = service;
    l.count = count;
    l.fee = 7;
    l.off = 1;
    l.name = QStringLiteral("stored");
    return l;
}

// The id is fixed at 900, so a test can store one such order per account. Further order columns
// come through extra.
qint64 storedOrder(const QList<ListStruct> &lines, KeyValues extra = {})
{
    KeyValues v{{Order::ID, qint64(900)}, {Order::CONTENT, ListStruct::encode(lines)}};
    v.append(extra);
    DB::insert(Order::TABLE, v, false, false);
    return 900;
}

} // namespace

// Each test opens an account under its own name, and data-driven tests add a round number to it.
// The fixtures reuse the same ids (product 1, order 900), so the rows of one run must not meet
// those of another.
class tst_OrderCatalog : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // A catalogue's content is a run of entries each closed by "#", such as "product1#product2#",
    // while picked entries come as a list without it. Both may name variants as "skuN", which add
    // no product to this list.
    void load_data()
    {
        QTest::addColumn<int>("source"); // 0: picked, 1: a catalogue, 2: a missing catalogue
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<KeyValues>("options");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("priceColumn");
        QTest::addColumn<bool>("orderUnavailable");

        const QList<qint64> every{7, 4, 3, 2, 1};
        QTest::newRow("nothing picked: every live product not archived")
            << 0 << "" << QStringList{} << KeyValues{} << every << "sell_price" << true;
        // A pick that names no product counts as no pick, so the full list comes back. The
        // catalogue row with variants only goes the other way and stays empty.
        QTest::newRow("only variants picked: every product")
            << 0 << "" << QStringList{"sku70"} << KeyValues{} << every << "sell_price" << true;
        // Variant 70 and archived product 5 drop out, and the remaining two come newest first, not
        // in the order they were picked.
        QTest::newRow("picked products") << 0 << "" << QStringList{"product2", "sku70", "product5", "product1"}
                                         << KeyValues{} << QList<qint64>{2, 1} << "sell_price" << true;
        QTest::newRow("catalogue of variants only")
            << 1 << "sku70#sku71#" << QStringList{} << KeyValues{} << QList<qint64>{} << "sell_price" << false;
        // A given catalogue decides alone: product 1 is picked here as well, yet the list stays
        // empty.
        QTest::newRow("empty catalogue") << 1 << "" << QStringList{"product1"} << KeyValues{} << QList<qint64>{}
                                         << "sell_price" << false;
        // The doubled product 2 is listed once and product 9, which has no row, is skipped. A
        // price_id of 1 switches the fee to sell_price2.
        QTest::newRow("second price") << 1 << "product1#product2#product2#product9#" << QStringList{}
                                      << KeyValues{{"price_id", 1}, {"order_unavailable_goods", "1"}}
                                      << QList<qint64>{2, 1} << "sell_price2" << true;
        // Product 3 nets to 0 and product 7 has stock on its variant only, so both are dropped and
        // 2 and 1 remain.
        QTest::newRow("only available goods")
            << 1 << "product1#product3#product7#product2#" << QStringList{}
            << KeyValues{{"show_only_available_goods", "1"}} << QList<qint64>{2, 1} << "sell_price" << false;
        // An id without a row still loads successfully, but with an empty list. It falls back
        // neither to the picked products nor to every product.
        QTest::newRow("missing catalogue")
            << 2 << "" << QStringList{"product1"} << KeyValues{} << QList<qint64>{} << "sell_price" << false;
    }
    void load()
    {
        QFETCH(int, source);
        QFETCH(QString, content);
        QFETCH(KeyValues, options);
        QFETCH(QString, priceColumn);
        // The function runs once per data row, so the counter has to outlive the call to give each
        // run a fresh account name.
        static int round = 0;
        TestAccount acc(QStringLiteral("oc_load_%1").arg(++round));
        shop();
        // Source 0 leaves catalogId at its default, which is how "no catalogue" is expressed. Id
        // 4444 is one that no fixture inserts.
        OrderCatalog::Source s;
        QFETCH(QStringList, picked);
        s.selectedProducts = picked;
        if (source == 1)
            s.catalogId = catalogue(content, options);
        else if (source == 2)
            s.catalogId = 4444;
        OrderCatalog m(s);
        QVERIFY(m.load());
        // QTEST compares with the data column named by its second argument, so the expected ids
        // need no QFETCH of their own.
        QTEST(ids(m), "ids");
        QTEST(m.orderUnavailableGoods(), "orderUnavailable");
        QVERIFY(!m.inventoryUnlimit());
        for (const CatalogProduct &p : m.products()) {
            QCOMPARE(p.line.selectedPriceColumName, priceColumn);
            // Product 2 alone has its own second price, 85.5, and the others use the fixture's 90.
            // With sell_price in force each fee is 100.
            const double fee = priceColumn == QLatin1String("sell_price2") ? (p.line.product_id == 2 ? 85.5 : 90) : 100;
            QCOMPARE(p.line.fee, fee);
            QCOMPARE(p.line.count, 0.0);
        }
        // Stock over the stores of whole products; an advanced product's is 0.
        if (const int i = indexOf(m, 2); i >= 0)
            QCOMPARE(m.products().at(i).inventory, 3.0);
        // Rows that do not list product 7 give -1 and skip the check. Where it is listed, the 9
        // pieces booked on variant 70 must not show as its own stock.
        if (const int i = indexOf(m, 7); i >= 0)
            QCOMPARE(m.products().at(i).inventory, 0.0);
        // A refresh reads the same again.
        QVERIFY(m.load());
        QTEST(ids(m), "ids");
    }

    // The count column is what a stored order holds. The expected values are the count after
    // loading and whether one more step is then allowed.
    void bounds_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("count");
        QTest::addColumn<KeyValues>("options");
        QTest::addColumn<double>("normalised");
        QTest::addColumn<bool>("canIncrease");
        QTest::newRow("above the stock") << 5.0 << 8.0 << KeyValues{} << 5.0 << false;
        QTest::newRow("below the stock") << 5.0 << 2.0 << KeyValues{} << 2.0 << true;
        QTest::newRow("no stock, no ordering the unavailable") << 0.0 << 4.0 << KeyValues{} << 0.0 << false;
        // With the option on, a stock of 0 sets no upper bound, so the 4 survives. Without it, as
        // in the row before, the same 4 falls to 0.
        QTest::newRow("no stock, ordering the unavailable")
            << 0.0 << 4.0 << KeyValues{{"order_unavailable_goods", "1"}} << 4.0 << true;
        QTest::newRow("unlimited") << 5.0 << 80.0 << KeyValues{{"inventory_unlimit", "1"}} << 80.0 << true;
        // The lower bound holds even where stock is unlimited: -2 is raised to 0, and from there a
        // step up is possible.
        QTest::newRow("stored below zero") << 5.0 << -2.0 << KeyValues{{"inventory_unlimit", "1"}} << 0.0 << true;
    }
    void bounds()
    {
        QFETCH(double, stock);
        QFETCH(double, count);
        QFETCH(KeyValues, options);
        static int round = 0;
        TestAccount acc(QStringLiteral("oc_bounds_%1").arg(++round));
        product(1, QStringLiteral("سیب"));
        // A stock of 0 is set up as no inventory row at all. The fetched variable hides the helper
        // of the same name, hence the leading "::" in the call.
        if (stock > 0)
            ::stock(1, stock, 0);
        OrderCatalog::Source s;
        s.catalogId = catalogue(QStringLiteral("product1#"), options);
        // The count enters through a stored order, so load() has to merge it into product 1 and
        // then bring it within bounds, for example 8 down to 5 with 5 in stock.
        s.orderId = storedOrder({line(1, count)});
        OrderCatalog m(s);
        QVERIFY(m.load());
        QTEST(m.products().at(0).line.count, "normalised");
        QFETCH(bool, canIncrease);
        QCOMPARE(m.canIncrease(m.products().at(0)), canIncrease);
        // increase() must agree with canIncrease() on the same state. From 2 with 5 in stock it
        // goes to 3, while from 5 it is refused and the count stays at 5.
        const double before = m.products().at(0).line.count;
        QCOMPARE(m.increase(0), canIncrease);
        QCOMPARE(m.products().at(0).line.count, canIncrease ? before + 1 : before);
    }

    // The prices 0.2 and 0.1 have no exact binary form, so totals added up in doubles could drift
    // from the expected decimals.
    void stepsAndTotals()
    {
        TestAccount acc(QStringLiteral("oc_steps"));
        product(1, QStringLiteral("سیب"), {{"sell_price", "0.2"}});
        product(2, QStringLiteral("انار"), {{"sell_price", "0.1"}});
        stock(1, 2.5, 0);
        OrderCatalog::Source s;
        OrderCatalog m(s);
        QVERIFY(m.load());
        const int apple = indexOf(m, 1), pomegranate = indexOf(m, 2);
        // A count of 0 is the floor, so the step down is refused and reports false.
        QVERIFY(m.decrease(apple) == false);
        QVERIFY(m.increase(apple));
        QVERIFY(m.increase(apple));
        QVERIFY(m.increase(apple)); // 3: a step is not cut at the stock
        QCOMPARE(m.products().at(apple).line.count, 3.0);
        // The check looks at the count before the step: 2 is below 2.5 and may become 3, but 3 is
        // not below it.
        QVERIFY(!m.increase(apple));
        // lastStep() takes a product id, not a list position. The increase just refused has not
        // wiped out the earlier step up.
        QCOMPARE(m.lastStep(1), 1);
        // Bounds are enforced in full here, not at each step, so 3 is cut to the 2.5 in stock.
        m.normalizeCounts();
        QCOMPARE(m.products().at(apple).line.count, 2.5);
        // Without stock and without a catalogue, ordering the unavailable is allowed.
        for (int i = 0; i < 4; ++i)
            QVERIFY(m.increase(pomegranate));
        QVERIFY(m.decrease(pomegranate));
        QCOMPARE(m.lastStep(2), -1);
        // Both products now have a count: 2.5 + 3 gives 5.5 pieces, and 2.5 × 0.2 + 3 × 0.1 gives
        // 0.5 + 0.3 = 0.8.
        QCOMPARE(m.totals().products, 2);
        QCOMPARE(m.totals().count, *Decimal::fromText("5.5"));
        QCOMPARE(m.totals().amount, *Decimal::fromText("0.8"));
        // The steps keep the totals what a full count gives.
        for (int i = 0; i < 3; ++i)
            QVERIFY(m.decrease(apple));
        // The steps go 2.5, 1.5, 0.5, 0. The last one moves by only half a piece, because a count
        // stops at 0 instead of turning negative.
        QCOMPARE(m.products().at(apple).line.count, 0.0);
        // Copied before normalizeCounts(), so the totals kept up by the steps can be held against
        // those found after it.
        const OrderCatalog::Totals stepped = m.totals();
        m.normalizeCounts();
        QCOMPARE(stepped.products, 1);
        QCOMPARE(m.totals().products, 1);
        QCOMPARE(stepped.amount, m.totals().amount);
        // Exact: 3 × 0.1 is 0.3, where doubles give 0.30000000000000004.
        QCOMPARE(m.totals().amount, *Decimal::fromText("0.3"));
    }

    // The products are spread so that each search or filter singles out a known subset, and only
    // product 2 has stock.
    void filterAndOrder()
    {
        TestAccount acc(QStringLiteral("oc_filter"));
        group(11, QStringLiteral("میوه"), 1);
        group(12, QStringLiteral("Dairy"), 1);
        group(21, QStringLiteral("هسته‌دار"), 2, 11);
        group(31, QStringLiteral("ویژه"), 3);
        group(13, QString(), 1); // no name: not offered
        product(1, QStringLiteral("هلو"), {{"main_group", 11}, {"sub_group", 21}, {"bar_code", "626ABC"}});
        product(2, QStringLiteral("سیب"), {{"main_group", 11}});
        product(3, QStringLiteral("Milk"), {{"main_group", 12}, {"product_code", "M-7"}});
        product(4, QStringLiteral("نان"));
        product(5, QStringLiteral("خامه"), {{"main_group", 12}, {"archive", 1}});
        stock(2, 1, 0);
        OrderCatalog m(OrderCatalog::Source{});
        QVERIFY(m.load());
        // visibleProducts() yields positions in products(), not product ids. The model is captured
        // by reference, so every call sees the filters then in force.
        const auto shown = [&m] {
            QList<qint64> out;
            for (int i : m.visibleProducts())
                out << m.products().at(i).line.product_id;
            return out;
        };
        // No group first, then by the groups' names in character-code order ("Dairy" before
        // Persian), then sub-group, then name.
        QCOMPARE(shown(), (QList<qint64>{4, 3, 2, 1}));
        // With a sub-group both names are joined by " / ". A product without any group gets the
        // fixed title for other goods.
        QCOMPARE(m.productGroupTitle(m.products().at(indexOf(m, 1))), QStringLiteral("میوه / هسته‌دار"));
        QCOMPARE(m.productGroupTitle(m.products().at(indexOf(m, 4))), QStringLiteral("سایر کالاها"));
        // Groups 11 and 12 count. Group 13 has no name, and 21 and 31 are not main groups.
        QCOMPARE(m.mainGroups().size(), 2);
        QCOMPARE(m.subGroups(11).size(), 1);
        QCOMPARE(m.groupTitle(31), QStringLiteral("ویژه"));
        // A group of archived products only has none to offer.
        QCOMPARE(m.mainGroupProductCount(11), 2);
        QCOMPARE(m.mainGroupProductCount(12), 1);
        QVERIFY(m.subGroupHasProducts(11, 21));
        QVERIFY(!m.subGroupHasProducts(12, 21));

        // Blanks around the text are ignored and case does not matter, so "abc" is found in the
        // bar code 626ABC. The next search finds product code M-7 in the same way.
        m.setSearch(QStringLiteral("  abc "));
        QCOMPARE(shown(), QList<qint64>{1});
        m.setSearch(QStringLiteral("m-7"));
        QCOMPARE(shown(), QList<qint64>{3});
        // The text is cleared first, so the results that follow come from the group filter alone.
        m.setSearch(QString());
        m.setGroupFilter(11, 21);
        QCOMPARE(shown(), QList<qint64>{1});
        // Without a sub-group the whole main group is shown: product 2, which has no sub-group,
        // comes before product 1.
        m.setGroupFilter(11, std::nullopt);
        QCOMPARE(shown(), (QList<qint64>{2, 1}));
        // Adds to the group filter instead of replacing it: of products 2 and 1 only 2 has stock.
        m.setOnlyAvailable(true);
        QCOMPARE(shown(), QList<qint64>{2});
        // A step changes no filter result and leaves the list as computed.
        const QList<int> before = m.visibleProducts();
        // The step is given a position in products(), not one in the visible list. One piece is in
        // stock, so the step from 0 is accepted.
        QVERIFY(m.increase(indexOf(m, 2)));
        QCOMPARE(m.visibleProducts(), before);
    }

    // The header fields come from Source and the lines from the counts, and both are read back
    // from the stored row.
    void saveNewOrder()
    {
        TestAccount acc(QStringLiteral("oc_new"));
        shop();
        OrderCatalog::Source s;
        s.buyerId = 321;
        s.title = QStringLiteral("سفارش");
        s.dateTime = QStringLiteral("1405/09/25 - 10:00:00");
        s.info = QStringLiteral("i");
        OrderCatalog m(s);
        QVERIFY(m.load());
        // Nothing ordered: nothing written.
        QCOMPARE(m.save(), OrderCatalog::SaveResult::Empty);
        QCOMPARE(count(Order::TABLE), qint64(0));
        QVERIFY(m.increase(indexOf(m, 2)));
        QVERIFY(m.increase(indexOf(m, 1)));
        QVERIFY(m.increase(indexOf(m, 1)));
        QCOMPARE(m.save(), OrderCatalog::SaveResult::Saved);
        // A new order has its id once save() has succeeded, and the lookups below depend on it.
        QVERIFY(m.orderId() > 0);
        const Order_i o = Order::getInstance(m.orderId());
        QCOMPARE(o.PERSON_ID, qint64(321));
        QCOMPARE(o.TITLE, s.title);
        QCOMPARE(o.DATE_TIME, s.dateTime);
        QCOMPARE(o.INFO, s.info);
        const auto lines = ListStruct::decode(o.CONTENT);
        QVERIFY(lines);
        // Five products were loaded, but those left at a count of 0 produce no line.
        QCOMPARE(lines->size(), 2);
        // Load order: newest product first.
        QCOMPARE(lines->at(0).product_id, qint64(2));
        QCOMPARE(lines->at(1).product_id, qint64(1));
        QCOMPARE(lines->at(1).count, 2.0);
        QCOMPARE(lines->at(1).fee, 100.0);
        QCOMPARE(
            row(Order::TABLE, QStringLiteral("orderr_id = %1").arg(m.orderId())).value("insert_by_user").toString(),
            acc.user);
    }

    void editKeepsWhatTheScreenDoesNotList()
    {
        TestAccount acc(QStringLiteral("oc_edit"));
        shop();
        const QList<ListStruct> storedLines{line(1, 1),
                                            line(5, 2) /* archived since */,
                                            line(7, 1, 70) /* variant */,
                                            line(0, 3, 0, 44) /* service */,
                                            line(1, 4) /* the same product again */,
                                            line(0, 1) /* free row */};
        // Source carries no mobile, note or address, so these must survive the save, while
        // person_id goes from 5 to the buyer 6.
        const qint64 id =
            storedOrder(storedLines, {{"mobile", "0912"}, {"note", "n"}, {"address", "a"}, {"person_id", "5"}});
        OrderCatalog::Source s;
        s.orderId = id;
        s.buyerId = 6;
        s.title = QStringLiteral("t2");
        s.selectedProducts = {QStringLiteral("product1"), QStringLiteral("product2")};
        OrderCatalog m(s);
        QVERIFY(m.load());
        QCOMPARE(ids(m), (QList<qint64>{2, 1}));
        // The later line of product 1 wins.
        QCOMPARE(m.products().at(indexOf(m, 1)).line.count, 4.0);
        QVERIFY(m.increase(indexOf(m, 2)));
        QCOMPARE(m.save(), OrderCatalog::SaveResult::Saved);
        // Still one row: saving with an orderId updates that order and adds no second one.
        QCOMPARE(count(Order::TABLE), qint64(1));
        const QVariantMap r = row(Order::TABLE, QStringLiteral("orderr_id = %1").arg(id));
        QCOMPARE(r.value("mobile").toString(), QStringLiteral("0912"));
        QCOMPARE(r.value("note").toString(), QStringLiteral("n"));
        QCOMPARE(r.value("address").toString(), QStringLiteral("a"));
        QCOMPARE(r.value("person_id").toString(), QStringLiteral("6"));
        QCOMPARE(r.value("title").toString(), QStringLiteral("t2"));
        const auto lines = ListStruct::decode(r.value("content").toString());
        QVERIFY(lines);
        // The listed products once, with the counts on the screen; then the others unchanged.
        QCOMPARE(lines->size(), 6);
        QCOMPARE(lines->at(0).product_id, qint64(2));
        QCOMPARE(lines->at(1).product_id, qint64(1));
        QCOMPARE(lines->at(1).count, 4.0);
        // The stored discount was 1. A listed product's line is rebuilt from the loaded product,
        // so the discount is not carried over.
        QCOMPARE(lines->at(1).off, 0.0);
        for (int i = 2; i < 6; ++i) {
            const ListStruct &kept = lines->at(i);
            const ListStruct &was = storedLines.at(i == 2 ? 1 : i == 3 ? 2 : i == 4 ? 3 : 5);
            QCOMPARE(kept.product_id, was.product_id);
            QCOMPARE(kept.sku_id, was.sku_id);
            QCOMPARE(kept.service_id, was.service_id);
            QCOMPARE(kept.count, was.count);
            QCOMPARE(kept.off, was.off);
            QCOMPARE(kept.name, was.name);
        }
    }

    // When the lines cannot be decoded, load() fails with a reason and lists nothing. A save after
    // that must not replace the stored text with an empty order.
    void unreadableOrderIsNotOpened()
    {
        TestAccount acc(QStringLiteral("oc_unreadable"));
        shop();
        DB::insert(Order::TABLE, {{Order::ID, qint64(901)}, {Order::CONTENT, "{not lines"}}, false, false);
        OrderCatalog::Source s;
        s.orderId = 901;
        OrderCatalog m(s);
        QString why;
        QVERIFY(!m.load(&why));
        QVERIFY(!why.isEmpty());
        QVERIFY(m.products().isEmpty());
        QCOMPARE(m.save(), OrderCatalog::SaveResult::Empty);
        QCOMPARE(row(Order::TABLE, "orderr_id = 901").value("content").toString(), QStringLiteral("{not lines"));
    }
};

// The test class is declared in this source file, so its moc output has to be included below for
// the Q_OBJECT code to be defined.
QTEST_MAIN(tst_OrderCatalog)
#include "tst_order_catalog.moc"
