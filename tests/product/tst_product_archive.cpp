// The product archive: what each view level lists, the orders, the name-only search, and the
// archive and restore writes with their edit-right check.
#include "CatalogFixture.h"
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Login.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/ProductArchive.h"
#include "product/ProductListData.h"
#include "product/SKU.h"

#include <QtTest>

// Each test fills a new account from the same fixture, loads a ProductArchive and compares row
// keys such as product1 or sku12. Comparing whole key lists checks content and order at once. The
// rows differ in owner, letter case and edit time, so that a wrong right check or a wrong sort
// gives a different list.
class tst_ProductArchive : public QObject
{
    Q_OBJECT
    TempEnv env;

    // Archived: products 1 (mine, advanced) and 3 (another's), variants 11 (another's, under
    // my product 1) and 12 (mine); live: product 2 and variant 13.
    static void fixture(const QString &me)
    {
        // Edit times rise with the id for products, so product 1 gets 101 and product 3 gets 103.
        // Extra columns are appended through more.
        const auto product = [](qint64 id, const QString &name, const QString &user, const char *archive,
                                KeyValues more = {}) {
            KeyValues v{{Product::ID, id},
                        {Product::NAME, name},
                        {Product::ARCHIVE, QString::fromLatin1(archive)},
                        {QStringLiteral("insert_by_user"), user},
                        {QStringLiteral("update_time_milli"), qint64(100 + id)}};
            v.append(more);
            catalogtest::put(Product::TABLE, v);
        };
        // Edit times fall as the id rises: variant 11 gets 290 and variant 12 gets 280. This makes
        // the last-edit order differ from the newest-first order, which would otherwise give the
        // same list.
        const auto variant = [](qint64 id, qint64 productId, const QString &name, const QString &user,
                                const char *archive) {
            catalogtest::put(SKU::TABLE, {{SKU::ID, id},
                                          {SKU::PRODUCT_ID, productId},
                                          {SKU::NAME, name},
                                          {SKU::ARCHIVE, QString::fromLatin1(archive)},
                                          {QStringLiteral("insert_by_user"), user},
                                          {SKU::BAR_CODE, QStringLiteral("77%1").arg(id)},
                                          {QStringLiteral("update_time_milli"), qint64(400 - 10 * id)}});
        };
        product(1, QStringLiteral("Bag"), me, "1",
                {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}, {Product::PRODUCT_CODE, QStringLiteral("501")}});
        // Apple would come first by name, so a live row slipping into the archive list shows at
        // once in the name order.
        product(2, QStringLiteral("Apple"), me, "0");
        product(3, QStringLiteral("cup"), QStringLiteral("other"), "1", {{Product::BAR_CODE, QStringLiteral("999")}});
        variant(11, 1, QStringLiteral("Bag red"), QStringLiteral("other"), "1");
        variant(12, 1, QStringLiteral("bag blue"), me, "1");
        variant(13, 1, QStringLiteral("Bag green"), me, "0");
    }
    static QStringList keys(const QList<ProductArchive::Row> &rows)
    {
        QStringList out;
        for (const ProductArchive::Row &r : rows)
            out.append(r.key());
        return out;
    }
    // Builds the key column from the table name, product_id or sku_id, so it works only for tables
    // that follow this pattern. It reads both tables through Product::ARCHIVE, which relies on the
    // archive column having the same name in each.
    static QString archiveFlag(const QString &table, qint64 id)
    {
        return testdb::row(table, table + QStringLiteral("_id = ") + QString::number(id))
            .value(Product::ARCHIVE)
            .toString();
    }

private slots:
    // The marketer login is global. If it stayed set, the order, search and restore tests, which
    // set no rights and expect all four archived rows, would run as a restricted employee.
    void cleanup() { Login::setLogAsMarketer(false); }

    void rights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("none") << 0 << QStringList{};
        // At level 1 each row is judged by its own insert_by_user. Variant 11 was added by someone
        // else, so it is hidden although its product 1 is listed.
        QTest::newRow("own: another's variant under my product is hidden")
            << 1 << QStringList{QStringLiteral("product1"), QStringLiteral("sku12")};
        QTest::newRow("all") << 2
                             << QStringList{QStringLiteral("product3"), QStringLiteral("product1"),
                                            QStringLiteral("sku12"), QStringLiteral("sku11")};
    }
    void rights()
    {
        QFETCH(int, level);
        QFETCH(QStringList, listed);
        TestAccount account(QStringLiteral("ar_rights_") + QString::number(level));
        fixture(account.user);
        // The level matters for an employee login, so the marketer flag is set along with it. Both
        // are in place before loadData, which builds the list.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_product"), level);
        ProductArchive a;
        a.loadData();
        QCOMPARE(keys(a.shownList()), listed);
    }

    void order_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("listed");
        // Newest first goes by id, with all products ahead of all variants: 3, 1, then 12, 11.
        QTest::newRow("newest") << 1
                                << QStringList{QStringLiteral("product3"), QStringLiteral("product1"),
                                               QStringLiteral("sku12"), QStringLiteral("sku11")};
        QTest::newRow("oldest products, then oldest variants")
            << 2
            << QStringList{QStringLiteral("product1"), QStringLiteral("product3"), QStringLiteral("sku11"),
                           QStringLiteral("sku12")};
        // Products and variants are mixed here and letter case is ignored: Bag, bag blue, Bag red,
        // cup. A case-sensitive sort would put Bag red before bag blue.
        QTest::newRow("by name, mixed") << 3
                                        << QStringList{QStringLiteral("product1"), QStringLiteral("sku12"),
                                                       QStringLiteral("sku11"), QStringLiteral("product3")};
        // Products still come first although their times are lower (103 and 101 against 290 and
        // 280). Within the variants 11 leads 12, the reverse of the newest-first order.
        QTest::newRow("last edit") << 10
                                   << QStringList{QStringLiteral("product3"), QStringLiteral("product1"),
                                                  QStringLiteral("sku11"), QStringLiteral("sku12")};
    }
    void order()
    {
        QFETCH(int, code);
        QFETCH(QStringList, listed);
        TestAccount account(QStringLiteral("ar_order_") + QString::number(code));
        fixture(account.user);
        // The sort is a stored setting and not an argument, so it is set before the list is
        // loaded. The search and restore tests set none and expect newest first, so the choice
        // must not carry over to another account.
        ProductListData::setLastSort(code);
        ProductArchive a;
        a.loadData();
        QCOMPARE(keys(a.fullList()), listed);
    }

    // Only names are searched; the count line counts every archived row whatever the search.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name") << "cup" << QStringList{QStringLiteral("product3")};
        // The codes 501, 999 and 7711 all belong to archived rows of the fixture, so an empty
        // result shows that the field is not searched, not that the value is missing.
        QTest::newRow("product code") << "501" << QStringList{};
        QTest::newRow("barcode") << "999" << QStringList{};
        QTest::newRow("variant barcode") << "7711" << QStringList{};
        QTest::newRow("empty") << ""
                               << QStringList{QStringLiteral("product3"), QStringLiteral("product1"),
                                              QStringLiteral("sku12"), QStringLiteral("sku11")};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestAccount account(QStringLiteral("ar_search_") + QString::number(qHash(text)));
        fixture(account.user);
        ProductArchive a;
        a.loadData();
        a.filter(text);
        QCOMPARE(keys(a.shownList()), found);
        // The count is 4 (products 1 and 3, variants 11 and 12) even when the search finds
        // nothing. Either digit form is accepted, and the colon and space before it keep a number
        // such as 14 from matching.
        QVERIFY(a.countLine().contains(QStringLiteral(": 4 مورد"))
                || a.countLine().contains(QStringLiteral(": ۴ مورد")));
    }

    // Restoring a product leaves its variants archived; one run per action.
    void restore()
    {
        TestAccount account(QStringLiteral("ar_restore"));
        fixture(account.user);
        ProductArchive a;
        a.loadData();
        // Position 1 relies on the newest-first order, where product 3 comes before product 1. The
        // key check on the next line catches a change in that order before anything is restored.
        const ProductArchive::Row product1 = a.fullList().at(1);
        QCOMPARE(product1.key(), QStringLiteral("product1"));
        QCOMPARE(a.restore(product1), ProductArchive::Outcome::Done);
        QCOMPARE(archiveFlag(Product::TABLE, 1), QStringLiteral("0"));
        QCOMPARE(archiveFlag(SKU::TABLE, 11), QStringLiteral("1"));
        QCOMPARE(archiveFlag(SKU::TABLE, 12), QStringLiteral("1"));
        // Compared with 1 and not with an earlier count, so writing the fixture must not start a
        // sync of its own.
        QCOMPARE(account.syncStarts(), 1);
        a.loadData();
        QCOMPARE(keys(a.fullList()),
                 (QStringList{QStringLiteral("product3"), QStringLiteral("sku12"), QStringLiteral("sku11")}));
    }

    // Archiving more: every key in one unit with one run, or nothing at all when the employee
    // may not edit one of them (a variant counts by its product).
    void archiveMore_data()
    {
        QTest::addColumn<int>("editRight");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<bool>("written");
        // Both rows are live and mine, and variant 13 also sits under my product 1, so level 1 is
        // enough for them.
        const QStringList mine{QStringLiteral("product2"), QStringLiteral("sku13")};
        // An edit right of -1 means that no marketer login is set. The owner may then archive
        // another user's product 3 as well.
        QTest::newRow("owner") << -1
                               << QStringList{QStringLiteral("product2"), QStringLiteral("sku13"),
                                              QStringLiteral("product3")}
                               << true;
        QTest::newRow("own rows at level 1") << 1 << mine << true;
        // The forbidden product 3 stands between two allowed keys. Checking and writing key by key
        // would already have archived product 2 before the refusal.
        QTest::newRow("one other's product among them")
            << 1 << QStringList{QStringLiteral("product2"), QStringLiteral("product3"), QStringLiteral("sku13")}
            << false;
        QTest::newRow("no edit right") << 0 << mine << false;
    }
    void archiveMore()
    {
        QFETCH(int, editRight);
        QFETCH(QStringList, picked);
        QFETCH(bool, written);
        TestAccount account(QStringLiteral("ar_more_")
                            + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag()))));
        fixture(account.user);
        // The fixture has product 3 archived, so it is made live first and archiving it is a real
        // change. This update must not leave the row waiting to be sent, or the pending count at
        // the end would be one too high.
        DB::update(Product::TABLE, {KeyValue(Product::ARCHIVE, QStringLiteral("0"))},
                   {KeyValue(Product::ID, qint64(3))}, false);
        if (editRight >= 0) {
            Login::setLogAsMarketer(true);
            Access::setValue(QStringLiteral("edit_product"), editRight);
        }
        const ProductArchive::Outcome outcome = ProductArchive::archive(picked);
        QCOMPARE(outcome, written ? ProductArchive::Outcome::Done : ProductArchive::Outcome::Denied);
        QCOMPARE(archiveFlag(Product::TABLE, 2), written ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(archiveFlag(SKU::TABLE, 13), written ? QStringLiteral("1") : QStringLiteral("0"));
        // Counts the rows waiting to be sent over both tables: 3 for the owner, 2 for the own rows
        // and 0 after a refusal. A stray write to a row that was not picked would show here too.
        QCOMPARE(testdb::count(Product::TABLE, QStringLiteral("send_to_server = 0"))
                     + testdb::count(SKU::TABLE, QStringLiteral("send_to_server = 0")),
                 written ? picked.size() : 0);
        QCOMPARE(account.syncStarts(), written ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(tst_ProductArchive)
#include "tst_product_archive.moc"
