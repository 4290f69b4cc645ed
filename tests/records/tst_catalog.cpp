// The catalogue row: reading it back (removed rows too, strict options), the content rule the
// editor, the view and the order screen share, and the user writes.
#include "TestAccount.h"

#include "records/Catalog.h"

#include <QtTest>

using namespace testdb;

namespace {

// Takes the values by copy, so the id put in front does not reach the caller's list. The id is
// chosen by the test and handed back, which lets a call both make the row and name it.
qint64 catalogRow(qint64 id, KeyValues values)
{
    values.prepend({Catalog::ID, id});
    DB::insert(Catalog::TABLE, values, false, false);
    return id;
}

using Kind = CatalogItem::Kind;

} // namespace

// Each test opens its own TestAccount before it touches a row, so rows left by one test are not
// counted by the next. The one TempEnv is a member and outlives them all.
class tst_Catalog : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // The three options are listed in the order getInstance() gathers them: show only available,
    // order unavailable, unlimited inventory. Column names and types here must match the strings
    // and types used by QFETCH and QTEST.
    void getInstance_data()
    {
        QTest::addColumn<KeyValues>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("online");
        QTest::addColumn<qint64>("priceId");
        QTest::addColumn<QList<bool>>("options");

        // `price_id` is stored as the text "1" and must come back as the number 1.
        QTest::newRow("all set") << KeyValues{{"title", "بهار"},
                                              {"is_online", 1},
                                              {"price_id", "1"},
                                              {"show_only_available_goods", "1"},
                                              {"order_unavailable_goods", "1"},
                                              {"inventory_unlimit", "1"},
                                              {"info", "x"}}
                                 << "بهار" << qint64(1) << qint64(1) << QList<bool>{true, true, true};
        // "true", "2" and "on" all read as off. Title, online state and price are not stored at
        // all, and must read as an empty text and zeros.
        QTest::newRow("only the text 1 is on") << KeyValues{{"show_only_available_goods", "true"},
                                                            {"order_unavailable_goods", "2"},
                                                            {"inventory_unlimit", "on"}}
                                               << "" << qint64(0) << qint64(0) << QList<bool>{false, false, false};
        // The option is given as the number 1 here, not as text, and still counts as on.
        QTest::newRow("removed rows are read") << KeyValues{{"title", "پاییز"}, {"remove", 1}, {"inventory_unlimit", 1}}
                                               << "پاییز" << qint64(0) << qint64(0) << QList<bool>{false, false, true};
    }
    void getInstance()
    {
        QFETCH(KeyValues, stored);
        // The slot runs once for each data row, so the counter gives the accounts cat_get_1,
        // cat_get_2 and cat_get_3. Every round can then use the id 77 again.
        static int round = 0;
        TestAccount acc(QStringLiteral("cat_get_%1").arg(++round));
        catalogRow(77, stored);
        const Catalog_i c = Catalog::getInstance(77);
        QCOMPARE(c.ID, qint64(77));
        QTEST(c.TITLE, "title");
        QTEST(c.IS_ONLINE, "online");
        QTEST(c.PRICE_ID, "priceId");
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // between macro arguments.
        QTEST((QList<bool>{c.SHOW_ONLY_AVAILABLE_GOODS, c.ORDER_UNAVAILABLE_GOODS, c.INVENTORY_UNLIMIT}), "options");
        QCOMPARE(Catalog::getTitle(77), c.TITLE);
    }

    // A missing id gives a record with ID 0 and no error, so callers tell "not found" by the zero
    // id.
    void missingRowIsTheEmptyRecord()
    {
        TestAccount acc(QStringLiteral("cat_missing"));
        // Row 5 exists but is removed, and row 6 was never made. The two cases are told apart
        // below: getInstance() is asked for 6, getLive() for 5.
        catalogRow(5, {{"title", "t"}, {"remove", 1}});
        const Catalog_i c = Catalog::getInstance(6);
        QCOMPARE(c.ID, qint64(0));
        QVERIFY(c.TITLE.isEmpty() && c.CONTENT.isEmpty() && c.INFO.isEmpty());
        QCOMPARE(c.PRICE_ID, qint64(0));
        QVERIFY(!c.SHOW_ONLY_AVAILABLE_GOODS && !c.ORDER_UNAVAILABLE_GOODS && !c.INVENTORY_UNLIMIT);
        QCOMPARE(Catalog::getTitle(6), QString());
        // The view reads live rows only.
        QCOMPARE(Catalog::getLive(5).ID, qint64(0));
        QVERIFY(Catalog::getLive(5).TITLE.isEmpty());
    }

    // Three readings of one text: `items` keeps repeats and drops empty pieces, `rows` is the
    // parsed form of each item, and `orderIds` holds each product once and leaves variants out.
    void content_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<CatalogItem>>("rows");
        QTest::addColumn<QList<qint64>>("orderIds");

        QTest::newRow("repeats and empty pieces")
            << "product12##product12#sku4#" << QStringList{"product12", "product12", "sku4"}
            << QList<CatalogItem>{{Kind::Product, 12}, {Kind::Product, 12}, {Kind::Variant, 4}} << QList<qint64>{12};
        // Without digits after it, the word is not taken as a product, so no product id 0 gets
        // into the order list.
        QTest::newRow("the word alone is a variant of id 0")
            << "product#" << QStringList{"product"} << QList<CatalogItem>{{Kind::Variant, 0}} << QList<qint64>{};
        QTest::newRow("variants only") << "sku733#sku9#" << QStringList{"sku733", "sku9"}
                                       << QList<CatalogItem>{{Kind::Variant, 733}, {Kind::Variant, 9}}
                                       << QList<qint64>{};
        // product98 stands first and last: it gives two rows but one order id, at its first place.
        // The result is 98, 5120 with sku7 skipped, and the missing separator at the end loses
        // nothing.
        QTest::newRow("order of first appearance")
            << "product98#sku7#product5120#product98" << QStringList{"product98", "sku7", "product5120", "product98"}
            << QList<CatalogItem>{{Kind::Product, 98}, {Kind::Variant, 7}, {Kind::Product, 5120}, {Kind::Product, 98}}
            << QList<qint64>{98, 5120};
        QTest::newRow("empty") << "" << QStringList{} << QList<CatalogItem>{} << QList<qint64>{};
        QTest::newRow("leading separator")
            << "#sku3#" << QStringList{"sku3"} << QList<CatalogItem>{{Kind::Variant, 3}} << QList<qint64>{};
        QTest::newRow("as the editor writes it")
            << "product4#sku3#" << QStringList{"product4", "sku3"}
            << QList<CatalogItem>{{Kind::Product, 4}, {Kind::Variant, 3}} << QList<qint64>{4};
    }
    void content()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, items);
        QFETCH(QList<CatalogItem>, rows);
        QCOMPARE(Catalog::items(content), items);
        QList<CatalogItem> got;
        // Parses the expected items rather than the result of items(), so a fault in splitting
        // does not show up here a second time.
        for (const QString &i : items)
            got.append(Catalog::itemOf(i));
        QCOMPARE(got, rows);
        QTEST(Catalog::productIds(content), "orderIds");
        // Written back, the items give the canonical text that reads the same.
        QCOMPARE(Catalog::items(Catalog::contentOf(items)), items);
        // The view reads it in that canonical text, whatever form it was stored in.
        TestAccount acc(QStringLiteral("cat_content"));
        // The account name is the same for all data rows, so the catalogue id comes from a counter
        // that runs across them: 101, 102 and so on.
        static qint64 next = 100;
        const qint64 id = catalogRow(++next, {{Catalog::CONTENT, content}});
        QCOMPARE(Catalog::getLive(id).CONTENT, Catalog::contentOf(items));
    }

    void saveInsertsAndUpdatesAsUserWrites()
    {
        TestAccount acc(QStringLiteral("cat_save"));
        Catalog::Form f;
        // A title of two spaces must be stored as typed, neither trimmed nor refused.
        f.title = QStringLiteral("  ");
        f.items = {QStringLiteral("product1"), QStringLiteral("sku2")};
        f.priceId = 1;
        f.orderUnavailable = true;
        qint64 id = 0;
        // With the flag true, save() makes a new row and puts its id into the variable passed in,
        // which is why `id` starts at 0 and is checked afterwards.
        Catalog::save(id, true, f);
        QVERIFY(id > 0);
        QVariantMap r = row(Catalog::TABLE, QStringLiteral("catalog_id = %1").arg(id));
        QCOMPARE(r.value("title").toString(), QStringLiteral("  "));
        // Each item is followed by the separator, the last one too.
        QCOMPARE(r.value("content").toString(), QStringLiteral("product1#sku2#"));
        QCOMPARE(r.value("price_id").toString(), QStringLiteral("1"));
        // An option left off is written as "0", not left empty.
        QCOMPARE(r.value("show_only_available_goods").toString(), QStringLiteral("0"));
        QCOMPARE(r.value("order_unavailable_goods").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("inventory_unlimit").toString(), QStringLiteral("0"));
        QCOMPARE(r.value("insert_by_user").toString(), acc.user);
        QCOMPARE(r.value("is_online").toLongLong(), qint64(0));

        // An edit keeps the online state, `info` and `date_time`.
        DB::update(Catalog::TABLE, {{"is_online", 1}, {"info", "i"}, {"date_time", "1405/01/01"}}, {{Catalog::ID, id}},
                   false);
        // With no items the content becomes an empty text, without a lone separator.
        f.items.clear();
        f.title = QStringLiteral("تابستان");
        // Forgets the sync starts counted for the insert, so the check below sees only those of
        // the edit.
        acc.resetSyncStarts();
        Catalog::save(id, false, f);
        r = row(Catalog::TABLE, QStringLiteral("catalog_id = %1").arg(id));
        QCOMPARE(r.value("content").toString(), QString());
        QCOMPARE(r.value("is_online").toLongLong(), qint64(1));
        QCOMPARE(r.value("info").toString(), QStringLiteral("i"));
        QCOMPARE(r.value("date_time").toString(), QStringLiteral("1405/01/01"));
        QCOMPARE(r.value("send_to_server").toLongLong(), qint64(0));
        QVERIFY(acc.syncStarts() > 0);
        // Still one row: the edit changed it in place and did not add a second one.
        QCOMPARE(count(Catalog::TABLE), qint64(1));
    }

    void onlineSwitchAndRemoveTouchOnlyTheRow()
    {
        TestAccount acc(QStringLiteral("cat_remove"));
        // Both rows begin as already sent. A user write puts `send_to_server` back to 0, so 31
        // must change while 32, which nobody touches, keeps its 1.
        catalogRow(31, {{"title", "a"}, {"send_to_server", 1}});
        catalogRow(32, {{"title", "b"}, {"send_to_server", 1}});
        // An order whose `info` names catalogue 31. Removing the catalogue must leave it live.
        DB::insert(QStringLiteral("orderr"), {{"orderr_id", qint64(400)}, {"content", "[]"}, {"info", "31"}}, false,
                   false);
        Catalog::setIsOnline(31, 1);
        QCOMPARE(row(Catalog::TABLE, "catalog_id = 31").value("is_online").toLongLong(), qint64(1));
        QCOMPARE(row(Catalog::TABLE, "catalog_id = 31").value("send_to_server").toLongLong(), qint64(0));
        Catalog::remove(31);
        const QVariantMap r = row(Catalog::TABLE, "catalog_id = 31");
        // Removal only marks the row, which is why it can still be fetched here, and records the
        // user who did it.
        QCOMPARE(r.value("remove").toLongLong(), qint64(1));
        QCOMPARE(r.value("update_by_user").toString(), acc.user);
        QCOMPARE(row(Catalog::TABLE, "catalog_id = 32").value("remove").toLongLong(), qint64(0));
        QCOMPARE(row(Catalog::TABLE, "catalog_id = 32").value("send_to_server").toLongLong(), qint64(1));
        QCOMPARE(count(QStringLiteral("orderr"), "remove = 0"), qint64(1));
        // Still read by the record, no longer by the view.
        QCOMPARE(Catalog::getInstance(31).TITLE, QStringLiteral("a"));
        QCOMPARE(Catalog::getLive(31).TITLE, QString());
        QCOMPARE(Catalog::getLive(32).TITLE, QStringLiteral("b"));
    }
};

// Makes the main function, which runs the private slots in the order they are declared. The
// include after it is needed because a Q_OBJECT class in a .cpp file has its meta-object code in
// the generated .moc.
QTEST_MAIN(tst_Catalog)
#include "tst_catalog.moc"
