/*
 * Pins down the column catalogue of the bulk edit grid, the lock a cell gets from its column and
 * its row, and how row data answers for null and missing values. The expected keys are written out
 * by hand in catalogue order and compared with what BEColumns::all returns for the kinds of row
 * present. The lock cases describe a row by a few strings, from which locks() builds a BERow and
 * asks lockOf, canEdit and applies about the same cell. Rows are made in memory and no test
 * changes shared data, so the tests do not depend on their order.
 */
#include "bulk/BEColumns.h"
#include "bulk/BERow.h"

#include <QtTest>

namespace {

// Keeps the order of the columns, so comparing the result checks their sequence as well as their
// presence.
QStringList keysOf(const QList<BEColumn> &columns)
{
    QStringList out;
    for (const BEColumn &c : columns)
        out << c.key;
    return out;
}

// Returns a copy, which lets inheritedLock change a flag without touching the catalogue. An
// unknown key stops the run through qFatal.
BEColumn column(const QString &key)
{
    for (const BEColumn &c : BEColumns::all())
        if (c.key == key)
            return c;
    qFatal("no column %s", qPrintable(key));
}

// The full catalogue in its order. A new column needs its key here at the same place, the counts
// in catalogue_data and records() raised and, if variants have it, an entry in the variants list.
const QStringList kAll = {"name",
                          "product_code",
                          "sku_code",
                          "bar_code",
                          "main_group",
                          "tags",
                          "attributes",
                          "buy_price",
                          "sell_price",
                          "sell_price2",
                          "tax",
                          "unit",
                          "unit_sub",
                          "qty",
                          "buy_price_sub",
                          "sell_price_sub",
                          "sell_price_sub2",
                          "min_inventory",
                          "min_expire",
                          "weight",
                          "width",
                          "height",
                          "length",
                          "invoice_info",
                          "info",
                          "is_online",
                          "online_off",
                          "online_info",
                          "online_key_value",
                          "archive"};

} // namespace

// Lets BELock travel in a QVariant, which is how addColumn and QFETCH carry test data; it has to
// stand at global scope.
Q_DECLARE_METATYPE(BELock)

class tst_BulkEditColumns : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data()
    {
        QTest::addColumn<bool>("hasProduct");
        QTest::addColumn<bool>("hasSku");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("count");

        QStringList products = kAll, variants, shared;
        // These two keys belong to variants alone, so products have 30 - 2 = 28 columns.
        products.removeAll("sku_code");
        products.removeAll("attributes");
        // Written out rather than derived: ten of the 30 keys are for products alone, which leaves
        // 20.
        variants = {"name",       "sku_code",    "bar_code",      "attributes",       "buy_price",
                    "sell_price", "sell_price2", "min_inventory", "min_expire",       "weight",
                    "width",      "height",      "length",        "invoice_info",     "info",
                    "is_online",  "online_off",  "online_info",   "online_key_value", "archive"};
        // What both kinds have in common: the 20 variant keys without the two that products lack,
        // so 18.
        shared = variants;
        shared.removeAll("sku_code");
        shared.removeAll("attributes");
        QTest::newRow("both") << true << true << kAll << 30;
        QTest::newRow("products only") << true << false << products << 28;
        QTest::newRow("variants only") << false << true << variants << 20;
        // With neither kind present the result is not empty but falls back to the columns that
        // apply to both.
        QTest::newRow("neither: the shared ones") << false << false << shared << 18;
    }

    void catalogue()
    {
        QFETCH(bool, hasProduct);
        QFETCH(bool, hasSku);
        QFETCH(QStringList, keys);
        QFETCH(int, count);
        const QList<BEColumn> got = BEColumns::all(hasProduct, hasSku);
        QCOMPARE(keysOf(got), keys);
        // The count is a separate number because the expected keys derive partly from kAll: a key
        // lost from both kAll and the catalogue would still pass the comparison above.
        QCOMPARE(got.size(), count);
    }

    void records()
    {
        const QList<BEColumn> all = BEColumns::all();
        QCOMPARE(all.size(), 30);
        QCOMPARE(all.first().title, QStringLiteral("نام"));
        QCOMPARE(all.first().width, 170.0);
        QCOMPARE(all.last().title, QStringLiteral("بایگانی"));
        QCOMPARE(all.last().width, 80.0);
        QCOMPARE(all.last().group, QStringLiteral("سایر"));

        const BEColumn tags = column("tags");
        QCOMPARE(tags.title, QStringLiteral("برچسب\u200cها"));
        QCOMPARE(tags.type, BEType::tags);
        const BEColumn sub2 = column("sell_price_sub2");
        QCOMPARE(sub2.title, QStringLiteral("قیمت فروش ۲ واحد فرعی"));
        // Such a column is locked on a row without a usable zarib, as the cases in locks_data
        // show.
        QVERIFY(sub2.needsSubUnit);
        QVERIFY(sub2.onProduct && !sub2.onSku);
        QCOMPARE(sub2.group, QStringLiteral("واحدها"));
        const BEColumn features = column("online_key_value");
        QCOMPARE(features.type, BEType::keyValue);
        QVERIFY(features.onlineOnly && features.onProduct && features.onSku);
        QCOMPARE(column("buy_price").group, QStringLiteral("قیمت\u200cها"));

        QStringList online, subUnit, groups;
        for (const BEColumn &c : all) {
            if (c.onlineOnly)
                online << c.key;
            if (c.needsSubUnit)
                subUnit << c.key;
            // Keeps each group once, at its first appearance, so the list below checks the order
            // in which groups begin, not that their columns stand together.
            if (!groups.contains(c.group))
                groups << c.group;
        }
        QCOMPARE(online, QStringList({"is_online", "online_off", "online_info", "online_key_value"}));
        QCOMPARE(subUnit, QStringList({"unit_sub", "buy_price_sub", "sell_price_sub", "sell_price_sub2"}));
        QCOMPARE(groups, QStringList({"عمومی", "قیمت\u200cها", "واحدها", "انبار", "ابعاد و وزن", "توضیحات",
                                      "فروشگاه آنلاین", "سایر"}));

        QCOMPARE(BEColumns::defaultKeys(), QStringList({"name", "buy_price", "sell_price"}));
        QStringList typed, advanced, inherited;
        for (const BEColumn &c : all) {
            if (c.isTextInput())
                typed << c.key;
            if (c.onAdvancedProduct())
                advanced << c.key;
            if (c.inheritedBySku())
                inherited << c.key;
        }
        // The columns still open on an advanced product: its name and the four that its variants
        // inherit. Prices and codes are missing because they are locked there.
        QCOMPARE(advanced, QStringList({"name", "main_group", "tags", "tax", "unit"}));
        // The name is not among them, since a variant has a name of its own.
        QCOMPARE(inherited, QStringList({"main_group", "tags", "tax", "unit"}));
        QStringList picked = kAll;
        // Takes the 24 text columns away and compares the six that remain, which is the shorter
        // list to keep. A new column that is not a text input has to be added to it.
        for (const QString &k : typed)
            picked.removeAll(k);
        QCOMPARE(picked, QStringList({"main_group", "tags", "attributes", "is_online", "online_key_value", "archive"}));
    }

    void locks_data()
    {
        // One of product, advanced, sku or header; locks() turns the word into the flags of the
        // row.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("zarib"); // "-": absent
        QTest::addColumn<QString>("column");
        QTest::addColumn<BELock>("lock");

        QTest::newRow("product: name") << "product"
                                       << "3"
                                       << "name" << BELock::none;
        QTest::newRow("product: sku_code does not apply") << "product"
                                                          << "3"
                                                          << "sku_code" << BELock::notApplicable;
        QTest::newRow("product: sub-unit price") << "product"
                                                 << "3"
                                                 << "buy_price_sub" << BELock::none;
        // An advanced product keeps its code column but locked, so the reason is advancedProduct
        // and not notApplicable.
        QTest::newRow("advanced: product_code") << "advanced"
                                                << "3"
                                                << "product_code" << BELock::advancedProduct;
        QTest::newRow("advanced: buy_price") << "advanced"
                                             << "3"
                                             << "buy_price" << BELock::advancedProduct;
        QTest::newRow("advanced: name") << "advanced"
                                        << "3"
                                        << "name" << BELock::none;
        QTest::newRow("advanced: tax") << "advanced"
                                       << "3"
                                       << "tax" << BELock::none;
        // Reads notApplicable although main_group is inherited: whether the column applies is
        // decided first, and the catalogue does not offer it to variants.
        QTest::newRow("variant: main_group") << "sku"
                                             << "3"
                                             << "main_group" << BELock::notApplicable;
        QTest::newRow("variant: sell_price") << "sku"
                                             << "3"
                                             << "sell_price" << BELock::none;
        QTest::newRow("variant: attributes") << "sku"
                                             << "3"
                                             << "attributes" << BELock::none;
        QTest::newRow("variant: product_code") << "sku"
                                               << "3"
                                               << "product_code" << BELock::notApplicable;
        // A header locks even the name, which is open on an advanced product that is no header.
        QTest::newRow("header: name") << "header"
                                      << "3"
                                      << "name" << BELock::header;
        QTest::newRow("header: tax") << "header"
                                     << "3"
                                     << "tax" << BELock::header;
        // Not applying outranks the header lock; with the order reversed this cell would report
        // header.
        QTest::newRow("header: sku_code does not apply") << "header"
                                                         << "3"
                                                         << "sku_code" << BELock::notApplicable;
        // Zero, no value, a letter and an empty text all mean that there is no sub-unit, so the
        // four columns that need one are locked.
        for (const char *z : {"0", "-", "x", ""}) {
            for (const char *c : {"unit_sub", "buy_price_sub", "sell_price_sub", "sell_price_sub2"})
                QTest::addRow("zarib '%s': %s", z, c) << "product" << z << c << BELock::noSubUnit;
            // qty does not need a sub-unit and stays open with the same zarib values.
            QTest::addRow("zarib '%s': qty", z) << "product" << z << "qty" << BELock::none;
        }
        // A fraction below 1 is a valid zarib. Read as a whole number it would become 0 and lock
        // the column.
        QTest::newRow("zarib 0.5: unit_sub") << "product"
                                             << "0.5"
                                             << "unit_sub" << BELock::none;
    }

    void locks()
    {
        QFETCH(QString, row);
        QFETCH(QString, zarib);
        QFETCH(QString, column);
        QFETCH(BELock, lock);
        BERow r;
        r.kind = row == "sku" ? QStringLiteral("sku") : QStringLiteral("product");
        r.id = 5;
        r.isSku = row == "sku";
        r.isHeader = row == "header";
        // A header row is an advanced product as well, so its cases also show that the header lock
        // comes before advancedProduct.
        r.isAdvanced = row == "advanced" || row == "header";
        QList<std::pair<QString, QVariant>> values{{"name", QStringLiteral("x")}};
        // "-" leaves the column out of the data altogether, whereas "" stores an empty text.
        if (zarib != "-")
            values.append({"zarib", zarib});
        r.data = BERowData::of(values);
        // The fetched variable column hides the function of that name; the leading :: reaches the
        // function.
        const BEColumn c = ::column(column);
        QCOMPARE(BEColumns::lockOf(c, r), lock);
        // Editing needs no lock at all, while applies() is false for one lock only: the name of a
        // header applies but cannot be edited.
        QCOMPARE(BEColumns::canEdit(c, r), lock == BELock::none);
        QCOMPARE(BEColumns::applies(c, r), lock != BELock::notApplicable);
    }

    // A variant's inherited columns are locked even where a variant row reads them.
    void inheritedLock()
    {
        BERow r;
        r.kind = QStringLiteral("sku");
        r.isSku = true;
        BEColumn tax = column("tax");
        // The catalogue has this off for tax, and lockOf would then stop at notApplicable. Turning
        // it on lets the check reach the inherited lock.
        tax.onSku = true;
        QCOMPARE(BEColumns::lockOf(tax, r), BELock::inheritedBySku);
    }

    void rowData()
    {
        const BERowData d = BERowData::of({{"a", qint64(12)}, {"b", 2.5}, {"c", QStringLiteral("متن")}, {"d", {}}});
        // The number keeps its 64-bit integer type and is turned into text by text() alone.
        QCOMPARE(d.value("a").typeId(), int(QMetaType::LongLong));
        QCOMPARE(d.text("a"), QStringLiteral("12"));
        QCOMPARE(d.text("b"), QStringLiteral("2.5"));
        QCOMPARE(d.value("c").toString(), QStringLiteral("متن"));
        // A null value counts as not contained, yet its column is still listed by columns() below.
        QVERIFY(!d.contains("d"));
        QVERIFY(!d.contains("e"));
        // A missing column gives an empty text, and value() gives an invalid QVariant, so callers
        // need no check beforehand.
        QCOMPARE(d.text("e"), QString());
        QCOMPARE(d.columns(), QStringList({"a", "b", "c", "d"}));
        const BERowData none;
        QVERIFY(none.isEmpty());
        QVERIFY(!none.value("a").isValid());
        // A default row is a product with id 0, and the key joins the two.
        QCOMPARE(BERow().key(), QStringLiteral("product0"));
    }
};

QTEST_GUILESS_MAIN(tst_BulkEditColumns)
#include "tst_bulk_edit_columns.moc"
