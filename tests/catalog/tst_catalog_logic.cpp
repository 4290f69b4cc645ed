// The catalogue list's rows and search, the item rows' names, and the reading of the link
// reply.
#include "TestAccount.h"

#include "catalog/CatalogItems.h"
#include "catalog/CatalogLink.h"
#include "catalog/CatalogList.h"
#include "core/G.h"
#include "core/Login.h"
#include "records/Catalog.h"

#include <QtTest>

namespace {

// Inserts one catalogue row for a test. The extra fields are appended after the id, title and
// owner, so a test spells out just the columns it is about.
void catalogue(qint64 id, const QString &title, const QString &by, KeyValues extra = {})
{
    KeyValues v{{Catalog::ID, id}, {Catalog::TITLE, title}, {QStringLiteral("insert_by_user"), by}};
    v.append(extra);
    DB::insert(Catalog::TABLE, v, false, false);
}

// Reduces rows to their ids in list order, so one comparison checks both which rows came back and
// how they are sorted.
QList<qint64> ids(const QList<CatalogList::Row> &rows)
{
    QList<qint64> out;
    for (const CatalogList::Row &r : rows)
        out.append(r.id);
    return out;
}

// Sets the status and body alone; the other members of the reply keep their defaults.
HttpReply reply(int status, const QByteArray &body)
{
    HttpReply r;
    r.statusCode = status;
    r.body = body;
    return r;
}

} // namespace

// Each slot named with _data fills the table for the slot it is named after, which then runs once
// per table row. The environment is a member, so it exists before the first slot runs and outlives
// the last. Tests that touch the database open an account under a name of their own, which keeps
// their rows apart.
class tst_CatalogLogic : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // The first argument picks the view: 1 keeps the rows whose insert_by_user is the given user,
    // while 0 and 2 also list the row of "other".
    void readDataKeepsOwnRowsAtViewOrderOne()
    {
        TestAccount acc(QStringLiteral("cl_read"));
        // A repeated item counts again and the closing # adds nothing, so this content holds 3
        // items. The time goes in as text and is expected back as a 64-bit number.
        catalogue(1, QStringLiteral("a"), acc.user,
                  {{"content", "product1#product1#sku3#"}, {"is_online", 1}, {"insert_time_milli", "1700000000000"}});
        catalogue(2, QStringLiteral("b"), QStringLiteral("other"));
        // This row belongs to the user, so its absence from the own list too comes from the remove
        // mark, not from the owner.
        catalogue(3, QStringLiteral("c"), acc.user, {{"remove", 1}});
        // Empty content has to count as 0 items; splitting an empty string on # would otherwise
        // give one empty piece.
        catalogue(4, QStringLiteral("d"), acc.user, {{"content", ""}});
        QCOMPARE(ids(CatalogList::readData(0, acc.user)), (QList<qint64>{4, 2, 1}));
        QCOMPARE(ids(CatalogList::readData(2, acc.user)), (QList<qint64>{4, 2, 1}));
        const QList<CatalogList::Row> own = CatalogList::readData(1, acc.user);
        // Later rows come first, so index 0 below is row 4, with empty content, and index 1 is row
        // 1.
        QCOMPARE(ids(own), (QList<qint64>{4, 1}));
        QCOMPARE(own.at(0).itemCount, 0);
        QCOMPARE(own.at(1).itemCount, 3);
        QCOMPARE(own.at(1).isOnline, qint64(1));
        QCOMPARE(own.at(1).insertTimeMilli, qint64(1700000000000));
    }

    void filter_data()
    {
        // The searches of a row are typed one after another, each starting from what the one
        // before it left shown. The expected ids describe the list after the last.
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QList<qint64>>("shown");
        // Rows in list order: 1 "Abc", 2 "xab", 3 "aXY" (date "1405/02/01"), 4 "zzz".
        QTest::newRow("latin case ignored") << QStringList{"AB"} << QList<qint64>{1, 2};
        // No title holds this text; row 3 is found through its date.
        QTest::newRow("date matches") << QStringList{"1405/02"} << QList<qint64>{3};
        // "ab" leaves 1 and 2; "a" keeps them in place and adds 3 behind them.
        QTest::newRow("widening appends the new matches") << QStringList{"ab", "a"} << QList<qint64>{1, 2, 3};
        // "xy" leaves row 3 alone. "x" also matches row 2, which goes after 3 although it stands
        // before it in the full list.
        QTest::newRow("the new match comes last") << QStringList{"xy", "x"} << QList<qint64>{3, 2};
        // An empty search drops the order built up by the earlier ones and returns to that of the
        // full list.
        QTest::newRow("cleared shows every row in order") << QStringList{"xy", "x", ""} << QList<qint64>{1, 2, 3, 4};
        // The search is the Arabic yeh, U+064A, while row 4's title ends in the Persian one,
        // U+06CC. They look alike but must not match.
        QTest::newRow("persian letters are not merged") << QStringList{QStringLiteral("ي")} << QList<qint64>{};
    }
    void filter()
    {
        QFETCH(QStringList, searches);
        const QList<CatalogList::Row> all{{1, 0, 0, QStringLiteral("Abc"), {}, 0},
                                          {2, 0, 0, QStringLiteral("xab"), {}, 0},
                                          {3, 0, 0, QStringLiteral("aXY"), QStringLiteral("1405/02/01"), 0},
                                          {4, 0, 0, QStringLiteral("zzz ی"), {}, 0}};
        // Before any search the whole list is on show, so the first filter call gets it as both
        // arguments.
        QList<CatalogList::Row> shown = all;
        for (const QString &s : searches)
            shown = CatalogList::filter(all, shown, s);
        // The expected ids are fetched by column name inside QTEST, since the local variable
        // already takes the name "shown".
        QTEST(ids(shown), "shown");
    }

    void itemRowsNameProductsAndVariants_data()
    {
        // The names are read in one pass over a table whose rows are mostly the catalogue's,
        // and looked up among many other rows: both give the same names.
        QTest::addColumn<int>("otherRows");
        QTest::newRow("read in one pass") << 0;
        QTest::newRow("looked up") << 100;
    }
    void itemRowsNameProductsAndVariants()
    {
        QFETCH(int, otherRows);
        // The count is part of the account name, so the second run does not start with the rows of
        // the first.
        TestAccount acc(QStringLiteral("cl_items_%1").arg(otherRows));
        DB::insert(QStringLiteral("product"), {{"product_id", qint64(12)}, {"name", QStringLiteral("سیب")}}, false,
                   false);
        // A product marked as removed must still give its name to catalogues that list it.
        DB::insert(QStringLiteral("product"),
                   {{"product_id", qint64(13)}, {"name", QStringLiteral("گلابی")}, {"remove", 1}}, false, false);
        DB::insert(QStringLiteral("sku"), {{"sku_id", qint64(4)}, {"name", QStringLiteral("بلوز آبی")}}, false, false);
        // A later row with an id already taken: the first row keeps giving the name.
        DB::insert(QStringLiteral("product"), {{"product_id", qint64(12)}, {"name", QStringLiteral("سیب دوم")}}, false,
                   false);
        DB::insert(QStringLiteral("sku"), {{"sku_id", qint64(4)}, {"name", QStringLiteral("بلوز دوم")}}, false, false);
        // The filler ids start at 1000, clear of the ids 12, 13, 4 and 99 asked for below.
        for (int i = 0; i < otherRows; ++i) {
            DB::insert(QStringLiteral("product"), {{"product_id", qint64(1000 + i)}, {"name", QStringLiteral("دیگر")}},
                       false, false);
            DB::insert(QStringLiteral("sku"), {{"sku_id", qint64(1000 + i)}, {"name", QStringLiteral("دیگر")}}, false,
                       false);
        }
        // An item without a number and one with no stored row keep their places with empty names,
        // and the repeated product12 gets a row again. Six items in, six rows out.
        const QList<CatalogItems::Row> rows =
            CatalogItems::rows({"product12", "sku4", "product13", "product", "product99", "product12"});
        QStringList names;
        for (const auto &r : rows)
            names << r.name;
        QCOMPARE(names, (QStringList{QStringLiteral("سیب"), QStringLiteral("بلوز آبی"), QStringLiteral("گلابی"),
                                     QString(), QString(), QStringLiteral("سیب")}));
        // Read from the stored content (empty pieces and all), the same rows.
        QStringList fromContent;
        for (const auto &r :
             CatalogItems::rowsOfContent(QStringLiteral("#product12#sku4##product13#product#product99#product12")))
            fromContent << r.name;
        QCOMPARE(fromContent, names);
        QCOMPARE(CatalogItems::picture(rows.at(1).item), G::imgDir() + QStringLiteral("sku_4.jpg"));
        // "product" without a number is not handled as a product: it gets the picture of sku 0
        // and, below, the SKU screen.
        QCOMPARE(CatalogItems::picture(rows.at(3).item), G::imgDir() + QStringLiteral("sku_0.jpg"));
        QCOMPARE(CatalogItems::picture(rows.at(0).item), G::imgDir() + QStringLiteral("product_12.jpg"));
        QCOMPARE(CatalogItems::viewScreen(rows.at(3).item), QStringLiteral("ActivityViewSKU"));
        QCOMPARE(CatalogItems::viewScreen(rows.at(0).item), QStringLiteral("ActivityViewProduct_normal"));
    }

    void itemNamesComeBackAsStored_data()
    {
        QTest::addColumn<int>("otherRows");
        QTest::newRow("read in one pass") << 0;
        QTest::newRow("looked up") << 100;
    }
    // The rows keep the stored bytes of their names, both tables' in one buffer: each row's
    // text is its own name exactly, a leading U+FEFF, a character beyond the first plane and
    // an empty name included, whatever order the tables' rows were read in.
    void itemNamesComeBackAsStored()
    {
        QFETCH(int, otherRows);
        TestAccount acc(QStringLiteral("cl_stored_%1").arg(otherRows));
        // UTF-8 decoders may take a leading U+FEFF for a byte order mark and drop it; here it is
        // part of the name.
        const QString bom = QChar(0xFEFF) + QStringLiteral("سیب");
        // U+1F455 takes two UTF-16 units but four UTF-8 bytes, so lengths counted in one encoding
        // would cut the name wrongly in the other.
        const QString emoji = QStringLiteral("بلوز ") + QString::fromUcs4(U"\U0001F455");
        // The other SKUs go in before the wanted one and the other products after theirs, so the
        // wanted rows lie at opposite ends of their tables.
        for (int i = 0; i < otherRows; ++i)
            DB::insert(QStringLiteral("sku"), {{"sku_id", qint64(1000 + i)}, {"name", QStringLiteral("دیگر")}}, false,
                       false);
        DB::insert(QStringLiteral("sku"), {{"sku_id", qint64(7)}, {"name", emoji}}, false, false);
        DB::insert(QStringLiteral("product"), {{"product_id", qint64(3)}, {"name", QString()}}, false, false);
        // Product 2 is stored after product 3 but named before it in the content, so names handed
        // out in table order would be swapped.
        DB::insert(QStringLiteral("product"), {{"product_id", qint64(2)}, {"name", bom}}, false, false);
        for (int i = 0; i < otherRows; ++i)
            DB::insert(QStringLiteral("product"), {{"product_id", qint64(1000 + i)}, {"name", QStringLiteral("دیگر")}},
                       false, false);
        const QList<CatalogItems::Row> rows =
            CatalogItems::rowsOfContent(QStringLiteral("sku7#product2#product3#sku7#"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).name.text(), emoji);
        QCOMPARE(rows.at(1).name.text(), bom);
        QVERIFY(rows.at(2).name.isEmpty());
        QCOMPARE(rows.at(3).name.text(), emoji);
        QCOMPARE(rows.at(0).name.utf8(), emoji.toUtf8());
    }

    void linkReply_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using O = CatalogLink::Outcome;
        // A 200 body is taken as the link unless it is JSON whose result is "error" or
        // "not_found". The outcome is stored as an int, to match the cast in the test.
        QTest::newRow("plain link") << reply(200, "https://h/c/1") << int(O::Link) << "https://h/c/1";
        QTest::newRow("json error") << reply(200, R"({"result":"error"})") << int(O::Error) << "";
        QTest::newRow("json not found") << reply(200, R"({"result":"not_found","message":"نیست"})") << int(O::NotFound)
                                        << QStringLiteral("نیست");
        QTest::newRow("plain error is a link") << reply(200, "error") << int(O::Link) << "error";
        QTest::newRow("other json result is a link")
            << reply(200, R"({"result":"ok"})") << int(O::Link) << R"({"result":"ok"})";
        // The body of a failed request is not passed on: the text stays empty, as it does for a
        // time-out.
        QTest::newRow("server error") << reply(500, "oops") << int(O::Failed) << "";
        QTest::newRow("time-out") << HttpReply::timeout() << int(O::Failed) << "";
    }
    void linkReply()
    {
        // The fetched value hides the helper function of the same name inside this slot.
        QFETCH(HttpReply, reply);
        const CatalogLink::Outcome out = CatalogLink::outcomeOf(reply);
        QTEST(int(out.kind), "kind");
        QTEST(out.text, "text");
    }

    void linkRequestFields()
    {
        TestAccount acc(QStringLiteral("cl_fields"));
        // The server is set before the address is built, because the host and port checked below
        // come from it; the https scheme is added by url().
        Login::setServer(QStringLiteral("127.0.0.1:8443"));
        const RequestFields f = CatalogLink::fields(42);
        QCOMPARE(f.value(QStringLiteral("action")), QStringLiteral("add_catalog_online"));
        QCOMPARE(f.value(QStringLiteral("catalog_id")), QStringLiteral("42"));
        QCOMPARE(f.value(QStringLiteral("username")), acc.user);
        // The field only has to be present; its value is not compared.
        QVERIFY(f.contains(QStringLiteral("password")));
        QCOMPARE(CatalogLink::url().path(), QStringLiteral("/app/zolvani/extra/catalog.php"));
        QCOMPARE(CatalogLink::url().toString(), QStringLiteral("https://127.0.0.1:8443/app/zolvani/extra/catalog.php"));
    }
};

// The moc include after this line brings in the meta-object code of the class, needed here because
// a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_CatalogLogic)
#include "tst_catalog_logic.moc"
