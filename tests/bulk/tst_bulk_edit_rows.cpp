#include "TestAccount.h"

#include "bulk/ActivityBulkEditState.h"
#include "db/DB.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace testdb;

namespace {

qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// The rows as "key", with "^" on a header and "*" on an advanced product or header, joined by
// " | ".
QString shape(const _ActivityBulkEditState &s)
{
    QStringList out;
    for (const auto &row : s._rows)
        out << row->key() + (row->isHeader ? "^" : "") + (row->isAdvanced ? "*" : "");
    return out.join(QStringLiteral(" | "));
}

// The test runner turns debug output off; the log lines of failed reads are checked all the same.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
void enableDebug(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

class tst_BulkEditRows : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("bulk_rows_%1").arg(++serial); }

    // Product 3 normal (zarib 2), product 4 advanced on its own, product 9 with variants 5 and 7
    // (and 8, removed) though its flag was never set, product 20 removed with its live variant
    // 21, variant 31 of a product 30 that does not exist, product 40 removed.
    void putCatalogue()
    {
        put("product", {{"product_id", 3}, {"name", "دفتر"}, {"zarib", "2"}, {"buy_price", "1500"}});
        put("product", {{"product_id", 4}, {"name", "پیراهن"}, {"is_advanced_product", 1}});
        put("product", {{"product_id", 9}, {"name", "کفش"}, {"product_code", "K9"}});
        put("sku", {{"sku_id", 5}, {"product_id", 9}, {"name", "کفش ۴۰"}, {"buy_price", "2500.5"}});
        put("sku", {{"sku_id", 7}, {"product_id", 9}, {"name", "کفش ۴۱"}});
        put("sku", {{"sku_id", 8}, {"product_id", 9}, {"name", "کفش ۴۲"}, {"remove", 1}});
        put("product", {{"product_id", 20}, {"name", "کالای کنار رفته"}, {"product_code", "R20"}, {"remove", 1}});
        put("sku", {{"sku_id", 21}, {"product_id", 20}, {"name", "تنوع"}});
        put("sku", {{"sku_id", 31}, {"product_id", 30}, {"name", "بی‌صاحب"}});
        put("product", {{"product_id", 40}, {"name", "حذف"}, {"remove", 1}});
    }

private slots:
    void initTestCase() { g_previousFilter = QLoggingCategory::installFilter(enableDebug); }

    void loadRows_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("editable");

        QTest::newRow("a picked product heads its variants")
            << QStringList{"sku5", "product9", "sku7"} << "product9* | sku5 | sku7" << 3;
        QTest::newRow("a variant alone gets its product's header") << QStringList{"sku5"} << "product9^* | sku5" << 1;
        QTest::newRow("a key counts once")
            << QStringList{"product3", "product3", "sku5", "sku5", "sku05"} << "product3 | product9^* | sku5" << 2;
        QTest::newRow("groups in the order of their first key")
            << QStringList{"product3", "sku7", "product4", "sku5", "product9"}
            << "product3 | product9* | sku7 | sku5 | product4*" << 5;
        QTest::newRow("removed and missing rows give nothing")
            << QStringList{"product40", "sku8", "product77", "sku78"} << "" << 0;
        QTest::newRow("a removed parent still heads its variant") << QStringList{"sku21"} << "product20^* | sku21" << 1;
        QTest::newRow("a missing parent heads its variant") << QStringList{"sku31"} << "product30^* | sku31" << 1;
        QTest::newRow("keys trimmed, keys without an id skipped")
            << QStringList{" sku5 ",  "sku",         "product0", "x12",      "sku-5",
                           "product", "sku5 OR 1=1", "Product3", " product3"}
            << "product9^* | sku5 | product3" << 2;
    }

    void loadRows()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, rows);
        QFETCH(int, editable);
        TestAccount account(nextUser());
        putCatalogue();
        _ActivityBulkEditState s(keys);
        s.start();
        QCOMPARE(shape(s), rows);
        QCOMPARE(s._editableCount, editable);
        QCOMPARE(s._rowByKey.size(), qsizetype(s._rows.size()));
        for (const auto &row : s._rows)
            QCOMPARE(s._rowByKey.value(row->key()), row.get());
        QVERIFY(s._visibleStale);
    }

    // What a row carries: its names, its product, and its columns as stored.
    void rowContents()
    {
        TestAccount account(nextUser());
        putCatalogue();
        _ActivityBulkEditState s({"sku5", "product3", "sku21", "sku31"});
        s.start();
        QCOMPARE(shape(s), QStringLiteral("product9^* | sku5 | product3 | product20^* | sku21 | product30^* | sku31"));

        const BERow *header = s._rowByKey.value("product9");
        QCOMPARE(header->name, QStringLiteral("کفش"));
        QCOMPARE(header->productId, qint64(9));
        QCOMPARE(header->data.text("product_code"), QStringLiteral("K9"));

        const BERow *variant = s._rowByKey.value("sku5");
        QCOMPARE(variant->kind, QStringLiteral("sku"));
        QVERIFY(variant->isSku);
        QCOMPARE(variant->productId, qint64(9));
        QCOMPARE(variant->name, QStringLiteral("کفش ۴۰"));
        QCOMPARE(variant->data.text("buy_price"), QStringLiteral("2500.5"));
        QCOMPARE(variant->data.value("sku_id").typeId(), int(QMetaType::LongLong));
        QVERIFY(!variant->data.contains("zarib")); // a product's column, not read from sku
        QVERIFY(!variant->data.value("zarib").isValid());

        const BERow *product = s._rowByKey.value("product3");
        QCOMPARE(product->name, QStringLiteral("دفتر"));
        QCOMPARE(product->data.text("zarib"), QStringLiteral("2"));
        QVERIFY(!product->isAdvanced);

        // A removed parent's header keeps its stored name and columns.
        const BERow *removed = s._rowByKey.value("product20");
        QCOMPARE(removed->name, QStringLiteral("کالای کنار رفته"));
        QCOMPARE(removed->data.text("product_code"), QStringLiteral("R20"));

        // A parent that is nowhere: the name read by id (empty) and no columns.
        const BERow *missing = s._rowByKey.value("product30");
        QCOMPARE(missing->name, QString());
        QVERIFY(missing->data.isEmpty());
        QVERIFY(missing->isHeader);
        QVERIFY(s._hasProductRows());
        QVERIFY(s._hasSkuRows());
    }

    void hasRowKinds()
    {
        TestAccount account(nextUser());
        putCatalogue();
        _ActivityBulkEditState products({"product3"});
        products.start();
        QVERIFY(products._hasProductRows());
        QVERIFY(!products._hasSkuRows());
        // A header is no product row of its own.
        _ActivityBulkEditState variants({"sku5"});
        variants.start();
        QVERIFY(!variants._hasProductRows());
        QVERIFY(variants._hasSkuRows());
        _ActivityBulkEditState none({"product40"});
        none.start();
        QVERIFY(!none._hasProductRows());
        QVERIFY(!none._hasSkuRows());
    }

    // Variant mode reads the product's own row, which keeps the group together, but shows only
    // the variants.
    void variantMode()
    {
        TestAccount account(nextUser());
        putCatalogue();
        const QStringList keys = _ActivityBulkEditState::productSkuKeys(9);
        QCOMPARE(keys, QStringList({"product9", "sku5", "sku7"}));
        _ActivityBulkEditState s(keys, true, 9);
        s.start();
        QCOMPARE(s._productTitle, QStringLiteral("کفش"));
        QCOMPARE(shape(s), QStringLiteral("sku5 | sku7"));
        QVERIFY(!s._rowByKey.contains("product9"));
        QCOMPARE(s._editableCount, 2);
        QVERIFY(!s._hasProductRows());
        QVERIFY(s._hasSkuRows());

        // New variants append their keys and the rows are read again.
        put("sku", {{"sku_id", 6}, {"product_id", 9}, {"name", "کفش ۴۳"}});
        s._keys << "sku6";
        s._loadRows();
        QCOMPARE(shape(s), QStringLiteral("sku5 | sku7 | sku6"));
        QCOMPARE(s._editableCount, 3);
    }

    // Typed texts and picked values live apart in one store, by cell key, and outlive a reload.
    void entriesByCellKey()
    {
        TestAccount account(nextUser());
        putCatalogue();
        _ActivityBulkEditState s({"product3", "sku5"});
        s.start();
        const BEColumn sell = BEColumns::all()[8];
        QCOMPARE(sell.key, QStringLiteral("sell_price"));
        const QString ck = _ActivityBulkEditState::_ck(*s._rowByKey.value("sku5"), sell);
        QCOMPARE(ck, QStringLiteral("sku5|sell_price"));
        QVERIFY(s._inputs.set(ck, QStringLiteral("+10%")));
        QVERIFY(!s._inputs.set(ck, QStringLiteral("+10%")));
        QVERIFY(s._picked.set("sku5|is_online", QStringLiteral("1")));
        QVERIFY(s._picked.set("product3|tags", QString())); // a picked empty value is a value
        QCOMPARE(s._inputs.value(ck), std::optional<QString>("+10%"));
        QVERIFY(!s._picked.contains(ck));
        QVERIFY(!s._inputs.contains("sku5|is_online"));
        QVERIFY(!s._inputs.contains("sku50|sell_price"));
        QVERIFY(!s._inputs.contains("sku5"));
        QCOMPARE(s._picked.value("product3|tags"), std::optional<QString>(QString()));
        QCOMPARE(s._cells.size(), 3);

        s._loadRows();
        QCOMPARE(s._inputs.value(ck), std::optional<QString>("+10%"));
        s._inputs.set(ck, QString()); // an empty typed text is no entry
        QVERIFY(!s._inputs.contains(ck));
        s._picked.remove("sku5|is_online");
        QCOMPARE(s._cells.size(), 1);
        QVERIFY(!s._inputs.set("no-bar", QStringLiteral("1")));
    }

    void productSkuKeys()
    {
        TestAccount account(nextUser());
        putCatalogue();
        QCOMPARE(_ActivityBulkEditState::productSkuKeys(0), QStringList());
        QCOMPARE(_ActivityBulkEditState::productSkuKeys(-9), QStringList());

        // A product whose variants are all removed: variant mode with no rows.
        put("product", {{"product_id", 50}, {"name", "بی‌تنوع"}, {"is_advanced_product", 1}});
        put("sku", {{"sku_id", 51}, {"product_id", 50}, {"remove", 1}});
        QCOMPARE(_ActivityBulkEditState::productSkuKeys(50), QStringList({"product50"}));
        _ActivityBulkEditState empty(_ActivityBulkEditState::productSkuKeys(50), true, 50);
        empty.start();
        QVERIFY(empty._rows.empty());
        QVERIFY(empty._hasSkuRows());
        QCOMPARE(empty._productTitle, QStringLiteral("بی‌تنوع"));

        // Variants in the order they were made, whatever their ids, the same at every call.
        put("product", {{"product_id", 60}, {"name", "رنگی"}, {"is_advanced_product", 1}});
        for (qint64 id : {900, 100, 500, 300})
            put("sku", {{"sku_id", id}, {"product_id", 60}});
        const QStringList expected{"product60", "sku900", "sku100", "sku500", "sku300"};
        QCOMPARE(_ActivityBulkEditState::productSkuKeys(60), expected);
        // An index that walks them by id downwards answers the statement by itself.
        DB::db().exec("CREATE INDEX tst_sku_by_id_desc ON sku (product_id, remove, sku_id DESC)");
        DB::db().exec("ANALYZE");
        QCOMPARE(_ActivityBulkEditState::productSkuKeys(60), expected);
    }

    void failedReads()
    {
        TestAccount account(nextUser());
        putCatalogue();
        DB::db().exec("DROP TABLE sku");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^ActivityBulkEdit\\.openForProductSkus: .*sku"));
        QCOMPARE(_ActivityBulkEditState::productSkuKeys(9), QStringList({"product9"}));

        // The variants' statement fails: the products are still read.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^BulkEdit query error: .*sku"));
        _ActivityBulkEditState s({"sku5", "product3"});
        s.start();
        QCOMPARE(shape(s), QStringLiteral("product3"));
    }

    // More ids than SQLite takes as parameters of one statement, in a shuffled order: every
    // row comes out, in key order, and a key's text never reaches a statement.
    void manyKeysInKeyOrder()
    {
        TestAccount account(nextUser());
        const int products = 36000, parents = 2000;
        DB::begin();
        {
            SqlStatement p = DB::db().prepare(
                "INSERT INTO product (product_id, name, remove, is_advanced_product) VALUES (?, ?, 0, ?)");
            for (int i = 0; i < products + parents; ++i) {
                p.bind(1, qint64(100000 + i)).bind(2, QStringLiteral("کالا %1").arg(i)).bind(3, i >= products ? 1 : 0);
                p.exec();
                p.reset();
            }
            SqlStatement v = DB::db().prepare("INSERT INTO sku (sku_id, product_id, name, remove) VALUES (?, ?, ?, 0)");
            for (int i = 0; i < 2 * parents; ++i) {
                v.bind(1, qint64(500000 + i)).bind(2, qint64(100000 + products + i / 2)).bind(3, QString::number(i));
                v.exec();
                v.reset();
            }
        }
        DB::commit();

        QStringList keys;
        for (int i = 0; i < products; ++i)
            keys << QStringLiteral("product%1").arg(100000 + i);
        for (int i = 0; i < 2 * parents; ++i)
            keys << QStringLiteral("sku%1").arg(500000 + i);
        QRandomGenerator rng(7);
        std::shuffle(keys.begin(), keys.end(), rng);
        keys.insert(keys.size() / 2, "sku500001 OR 1=1");

        // The order expected: each product where its key is; each variant's header where the
        // first of its product's variants is, that product's variants after it in key order.
        QStringList expected;
        QHash<QString, qsizetype> headerAt;
        QHash<QString, QStringList> variantsOf;
        QStringList groupOrder;
        for (const QString &k : keys) {
            if (k.contains(' '))
                continue;
            if (k.startsWith("product")) {
                groupOrder << k;
                continue;
            }
            const QString parent =
                QStringLiteral("product%1").arg(100000 + products + (k.mid(3).toLongLong() - 500000) / 2);
            if (!variantsOf.contains(parent))
                groupOrder << parent;
            variantsOf[parent] << k;
        }
        for (const QString &g : groupOrder) {
            expected << g;
            expected << variantsOf.value(g);
        }

        _ActivityBulkEditState s(keys);
        s.start();
        QStringList got;
        for (const auto &row : s._rows)
            got << row->key();
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got, expected);
        QCOMPARE(s._editableCount, products + 2 * parents);
        QCOMPARE(count("sku"), qint64(2 * parents)); // nothing written
    }
};

QTEST_GUILESS_MAIN(tst_BulkEditRows)
#include "tst_bulk_edit_rows.moc"
