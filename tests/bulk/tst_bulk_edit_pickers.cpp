/*
 * Checks the pickers of the bulk editor against a small catalogue in a test database: the summary
 * text shown for a stored value, the reading and writing of attribute and tag texts, and the
 * choices offered. Tests that read the database first open an account under a new user name and
 * fill it with putCatalogue; the codec tests work on plain texts and need neither. One distinction
 * runs through the checks: a removed group or tag is no longer offered as a choice, but a value
 * that already holds it still shows its name.
 */
#include "TestAccount.h"

#include "bulk/BulkEditPickers.h"
#include "db/DB.h"

#include <QtTest>

using namespace BulkEditPickers;

namespace {

qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Main groups 1 (with sub-groups 2 and 3) and 4 (removed, without sub-groups); tags 7, 8 and 9
// (removed); attributes 20 (colour) and 21 with their values; product 50 lists 21, 20 and 21
// again, product 51 lists none.
void putCatalogue()
{
    // One table holds three kinds of entry, told apart by type: 1 is a main group, 2 a sub-group
    // that names its main group in parent, and 3 a tag.
    const QString pc = QStringLiteral("product_category");
    put(pc, {{"product_category_id", 1}, {"name", "لوازم"}, {"emoji", "🧰"}, {"type", 1}});
    put(pc, {{"product_category_id", 2}, {"name", "پیچ"}, {"emoji", "🔩"}, {"type", 2}, {"parent", "1"}});
    put(pc, {{"product_category_id", 3}, {"name", "ابزار"}, {"type", 2}, {"parent", "1"}});
    put(pc, {{"product_category_id", 4}, {"name", "قدیمی"}, {"type", 1}, {"remove", 1}});
    put(pc, {{"product_category_id", 7}, {"name", "ویژه"}, {"type", 3}});
    put(pc, {{"product_category_id", 8}, {"name", "تازه"}, {"type", 3}});
    put(pc, {{"product_category_id", 9}, {"name", "کنار رفته"}, {"type", 3}, {"remove", 1}});
    // Type 1 marks a colour attribute, which the choices report as isColor; 21 is a plain one.
    put("sku_attribute", {{"sku_attribute_id", 20}, {"name", "رنگ"}, {"type", 1}});
    put("sku_attribute", {{"sku_attribute_id", 21}, {"name", "سایز"}, {"type", 0}});
    put("sku_value", {{"sku_value_id", 30}, {"sku_attribute_id", 20}, {"name", "قرمز"}, {"color_code", "#e53935"}});
    put("sku_value", {{"sku_value_id", 31}, {"sku_attribute_id", 20}, {"name", "آبی"}, {"color_code", "1e88e5"}});
    put("sku_value", {{"sku_value_id", 32}, {"sku_attribute_id", 21}, {"name", "بزرگ"}});
    put("sku_value", {{"sku_value_id", 33}, {"sku_attribute_id", 21}, {"name", "حذف شده"}, {"remove", 1}});
    // 21 comes before 20 and is listed twice, so the tests can tell the product's own order from
    // the order of ids and see that the repeat is dropped.
    put("product", {{"product_id", 50}, {"name", "پیراهن"}, {"variables", "#21#20#21#"}, {"is_advanced_product", 1}});
    put("product", {{"product_id", 51}, {"name", "دفتر"}});
}

} // namespace

class tst_BulkEditPickers : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Every call gives a new name, so each data row starts with its own account. The catalogue has
    // fixed ids, and a second putCatalogue in the same database would meet them again.
    QString nextUser() { return QStringLiteral("bulk_pickers_%1").arg(++serial); }

private slots:
    void summaries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");

        QTest::newRow("no group") << "group"
                                  << "0|0"
                                  << "";
        QTest::newRow("empty group text") << "group"
                                          << ""
                                          << "";
        QTest::newRow("main and sub") << "group"
                                      << "1|2"
                                      << "لوازم / پیچ";
        // Sub-group 99 does not exist. The main name stands alone then, without a trailing slash.
        QTest::newRow("sub without a row: main alone") << "group"
                                                       << "1|99"
                                                       << "لوازم";
        QTest::newRow("main alone without a bar") << "group"
                                                  << "1"
                                                  << "لوازم";
        QTest::newRow("a removed group still named") << "group"
                                                     << "4|0"
                                                     << "قدیمی";
        // The other way round nothing is shown: sub-group 2 exists, but without the name of a main
        // group the summary stays empty.
        QTest::newRow("sub without a main name") << "group"
                                                 << "99|2"
                                                 << "";
        QTest::newRow("no tags") << "tags"
                                 << ""
                                 << "";
        // x is no number, 0 is no id and 99 has no row, so only tags 7 and 8 are named, in the
        // order of the text.
        QTest::newRow("grid form, junk and an unknown id skipped") << "tags"
                                                                   << "#7#x#0#99#8#"
                                                                   << "ویژه ، تازه";
        QTest::newRow("editor form reads the same") << "tags"
                                                    << "7#8#"
                                                    << "ویژه ، تازه";
        QTest::newRow("a removed tag still named") << "tags"
                                                   << "#9#"
                                                   << "کنار رفته";
        // The names follow the pairs in the text and not the ids: value 32 of attribute 21 comes
        // first, then value 30 of attribute 20.
        QTest::newRow("attributes in map order") << "attrs"
                                                 << "[{\"a\":21,\"b\":32},{\"a\":20,\"b\":30}]"
                                                 << "بزرگ ، قرمز";
        QTest::newRow("empty attributes") << "attrs"
                                          << ""
                                          << "";
        // Text that cannot be read as JSON gives an empty summary and no error.
        QTest::newRow("bad attributes") << "attrs"
                                        << "{not json"
                                        << "";
        QTest::newRow("an unknown value left out") << "attrs"
                                                   << "[{\"a\":20,\"b\":999}]"
                                                   << "";
    }
    void summaries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // Opened before putCatalogue, whose inserts go to this account's database, and kept open
        // until the summary has been read.
        TestAccount account(nextUser());
        putCatalogue();
        const QString got = kind == "group"  ? groupSummary(value)
                            : kind == "tags" ? tagsSummary(value)
                                             : attrsSummary(value);
        QCOMPARE(got, shown);
    }

    void attrsCodec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");

        QTest::newRow("numeric texts read as numbers, written as numbers") << "[{\"a\":\"5\",\"b\":\"12\"}]"
                                                                           << "[{\"a\":5,\"b\":12}]";
        // The Persian five and the decimal 7.0 both end up as plain whole numbers.
        QTest::newRow("Persian digits and decimals") << "[{\"a\":\"۵\",\"b\":7.0}]"
                                                     << "[{\"a\":5,\"b\":7}]";
        // Attribute 1 is read with value 2 and later with 9. It keeps its first place in the list
        // and takes the 9, so a list holds an attribute once.
        QTest::newRow("a repeated attribute keeps its place, takes the later value")
            << "[{\"a\":1,\"b\":2},{\"a\":3,\"b\":4},{\"a\":1,\"b\":9}]"
            << "[{\"a\":1,\"b\":9},{\"a\":3,\"b\":4}]";
        // The pair with only an a is skipped as well: a missing b counts as a value below 1.
        QTest::newRow("pairs below 1 skipped") << "[{\"a\":0,\"b\":2},{\"a\":3},{\"a\":-1,\"b\":4},{\"a\":6,\"b\":7}]"
                                               << "[{\"a\":6,\"b\":7}]";
        // Unlike a bad pair, which is passed over, the 5 ends the reading: the pair before it is
        // kept and 3/4 after it is lost.
        QTest::newRow("a non-object stops the walk") << "[{\"a\":1,\"b\":2},5,{\"a\":3,\"b\":4}]"
                                                     << "[{\"a\":1,\"b\":2}]";
        QTest::newRow("not JSON") << "[{\"a\":1"
                                  << "[]";
        // A single object is valid JSON but no list, so it yields no pairs, even though it has an
        // a and a b.
        QTest::newRow("not a list") << "{\"a\":1,\"b\":2}"
                                    << "[]";
        QTest::newRow("blank") << "   "
                               << "[]";
        QTest::newRow("empty list") << "[]"
                                    << "[]";
    }
    void attrsCodec()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        // Reading and writing are checked together, so the expected text is the one form
        // encodeAttrs writes: no blanks, numbers without quotes, and [] for no pairs.
        QCOMPARE(encodeAttrs(decodeAttrs(text)), encoded);
    }

    void tapAndTags()
    {
        // Each pair is an attribute id with the id of its chosen value.
        Attrs attrs{{1, 2}, {3, 4}};
        tapAttrValue(attrs, 1, 5); // another value: in place
        QCOMPARE(encodeAttrs(attrs), QStringLiteral("[{\"a\":1,\"b\":5},{\"a\":3,\"b\":4}]"));
        tapAttrValue(attrs, 7, 8); // a new attribute: last
        tapAttrValue(attrs, 3, 4); // the chosen value again: removed
        QCOMPARE(encodeAttrs(attrs), QStringLiteral("[{\"a\":1,\"b\":5},{\"a\":7,\"b\":8}]"));

        // The form without a leading # is read the same way as the grid's form.
        QCOMPARE(tagIds(QStringLiteral("3#7#")), (QList<qint64>{3, 7}));
        // x and 0 are dropped and the second 7 is a repeat, so 7 and 3 remain in the order of
        // first appearance.
        QCOMPARE(tagIds(QStringLiteral("#7#x#0#7#3#")), (QList<qint64>{7, 3}));
        QCOMPARE(encodeTags({7, 3}), QStringLiteral("#7#3#"));
        // No tags are written as an empty text and not as a lone #.
        QCOMPARE(encodeTags({}), QString());
    }

    void choicesFromTheCatalogue()
    {
        TestAccount account(nextUser());
        putCatalogue();

        const QList<GroupChoice> groups = groupChoices();
        QCOMPARE(groups.size(), 1); // the removed main group is not offered
        QCOMPARE(groups.at(0).main.id, 1);
        QCOMPARE(groups.at(0).subs.size(), 2);
        // Sub-group 2 has an emoji, which goes in front of the name with a blank. Sub-group 3 has
        // none, and its label must not begin with that blank.
        QCOMPARE(chipLabel(groups.at(0).subs.at(0).emoji, groups.at(0).subs.at(0).name), QStringLiteral("🔩 پیچ"));
        QCOMPARE(chipLabel(groups.at(0).subs.at(1).emoji, groups.at(0).subs.at(1).name), QStringLiteral("ابزار"));

        const QList<Choice> tags = tagChoices();
        // Tags 7 and 8; tag 9 is removed and is not offered.
        QCOMPARE(tags.size(), 2);

        const QList<AttributeChoice> attrs = attributeChoices(50);
        QCOMPARE(attrs.size(), 2); // listed twice, offered once, in the product's order
        QCOMPARE(attrs.at(0).id, 21);
        QVERIFY(!attrs.at(0).isColor);
        QCOMPARE(attrs.at(0).values.size(), 1); // the removed value is not offered
        QCOMPARE(attrs.at(1).name, QStringLiteral("رنگ"));
        QVERIFY(attrs.at(1).isColor);
        QCOMPARE(attrs.at(1).values.at(0).color, QStringLiteral("#e53935"));
        // Product 51 exists but lists no attributes, and product 999 does not exist; both give an
        // empty list.
        QVERIFY(attributeChoices(51).isEmpty());
        QVERIFY(attributeChoices(999).isEmpty());
    }

    void failingReadGivesNoRows()
    {
        TestAccount account(nextUser());
        // A query that fails gives an empty list, just like one that finds nothing. The second
        // query shows that the connection still works after the failure.
        QVERIFY(_select(QStringLiteral("SELECT nothing FROM no_such_table")).isEmpty());
        QCOMPARE(_select(QStringLiteral("SELECT 1 AS one")).value(0).value("one").toInt(), 1);
    }
};

// Runs without a GUI application, as nothing tested here opens a window.
QTEST_GUILESS_MAIN(tst_BulkEditPickers)
#include "tst_bulk_edit_pickers.moc"
