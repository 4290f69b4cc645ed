// The checks and the write of the bulk editor's changes: the messages tied to their cells, the
// stored codes read once for all values and agreeing with the one-value tests, one unit of work
// for every changed row with exact values, and a failure that changes nothing.
#include "TestAccount.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BEColumns.h"
#include "core/Decimal.h"
#include "core/grid/BulkNumPadTools.h"
#include "db/DB.h"
#include "db/RowUpdate.h"
#include "product/Product.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <random>

using namespace testdb;

namespace {

qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// The result is a copy, found by a linear search of the full column list. An unknown key ends the
// whole run through qFatal, so a misspelled column in an entries string cannot pass as a case
// without input. qFatal does not return, which is why no value follows the loop.
BEColumn beCol(const QString &key)
{
    for (const BEColumn &c : BEColumns::all())
        if (c.key == key)
            return c;
    qFatal("no column %s", qPrintable(key));
}

// A-F products; C advanced with variants 31 and 32; a removed product holding "RX".
void putFixture()
{
    // Product 1 starts with stored values for the cases to keep or replace: the details key "a"
    // has to survive a new qty, while the group pair 5 and 6 has to give way to a new pair as a
    // whole.
    put("product", {{"product_id", 1},
                    {"name", "A"},
                    {"product_code", "PA"},
                    {"bar_code", "111"},
                    {"sell_price", "100"},
                    {"details", "{\"a\":1}"},
                    {"main_group", "5"},
                    {"sub_group", "6"}});
    put("product", {{"product_id", 2}, {"name", "B"}, {"product_code", "PB"}, {"bar_code", "222"}});
    put("product", {{"product_id", 3}, {"name", "C"}, {"product_code", "PC"}, {"is_advanced_product", 1}});
    // Both variants belong to product 3 and neither has a stored price, which the "+10" price case
    // relies on.
    put("sku", {{"sku_id", 31}, {"product_id", 3}, {"name", "C31"}, {"sku_code", "V31"}, {"bar_code", "331"}});
    put("sku", {{"sku_id", 32}, {"product_id", 3}, {"name", "C32"}, {"sku_code", "V32"}});
    put("product", {{"product_id", 4}, {"name", "D"}, {"product_code", "PD"}});
    // Empty details here and unparsable details on the next product are the two starting points
    // from which a qty has to build a new object.
    put("product", {{"product_id", 5}, {"name", "E"}, {"details", ""}});
    put("product", {{"product_id", 6}, {"name", "F"}, {"details", "not json"}});
    // Product 9 is left out of kFixtureKeys, so it is never a row of the grid; only the lookup of
    // stored codes can come across it.
    put("product", {{"product_id", 9}, {"name", "gone"}, {"product_code", "RX"}, {"remove", 1}});
}

const QStringList kFixtureKeys{"product1", "product2", "product3", "sku31",
                               "sku32",    "product4", "product5", "product6"};

// A state over the keys with the columns of the entries; entries are "rowKey|column=value"
// (typed for text columns, picked otherwise), separated by ";".
std::unique_ptr<_ActivityBulkEditState> beState(const QStringList &keys, const QString &entries)
{
    // The rows are loaded by start() before any column or input is added, so the entries land on a
    // state that already knows its stored values.
    auto s = std::make_unique<_ActivityBulkEditState>(keys);
    s->start();
    QStringList cols;
    for (const QString &e : entries.split(u';', Qt::SkipEmptyParts)) {
        // The entry is cut at its first "=" before the key is cut at "|", because a value may hold
        // a "|" too. "product1|main_group=0|0" gives the cell "product1|main_group", the value
        // "0|0" and the column "main_group".
        const QString cellKey = e.section(u'=', 0, 0);
        const QString value = e.section(u'=', 1);
        const QString col = cellKey.section(u'|', 1);
        // Each column is added once, however many rows use it: two bar_code entries for two
        // products still show a single bar_code column.
        if (!cols.contains(col)) {
            cols << col;
            s->_cols << beCol(col);
        }
        if (beCol(col).isTextInput())
            s->_inputs.set(cellKey, value);
        else
            s->_picked.set(cellKey, value);
    }
    // The entries were set straight into the maps and not through an editing method, so the change
    // bookkeeping is rebuilt here once, after the last one.
    s->_recountAll();
    return s;
}

// Takes its list by value and hands back the sorted copy. The error cells are compared through it
// as sets, since the order in which they are kept is not part of what the tests check.
QStringList beSorted(QStringList l)
{
    l.sort();
    return l;
}

// The runner turns debug output off; the validation's log line is checked all the same.
QLoggingCategory::CategoryFilter g_saveTestFilter = nullptr;
void beSaveTestDebug(QLoggingCategory *category)
{
    // installFilter runs the new filter over the categories that already exist before it returns
    // the old one, so the pointer is still null during those first calls. Later the earlier filter
    // goes first, and the line for "default" below has the last word.
    if (g_saveTestFilter)
        g_saveTestFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

QStringList g_log;
// Collects every message whatever its type, and prints none while it is installed. Qt takes a
// plain function pointer here, so the list it fills has to live at file level and be cleared
// before each use.
void beSaveTestLog(QtMsgType, const QMessageLogContext &, const QString &msg) { g_log << msg; }

} // namespace

class tst_BulkEditSave : public QObject
{
    Q_OBJECT
    TempEnv env;
    int serial = 0;
    // The counter runs on through all tests and data rows, so each call gives a new user name,
    // starting at bulk_save_1, and no case opens its account under the name of an earlier one.
    QString nextUser() { return QStringLiteral("bulk_save_%1").arg(++serial); }

private slots:
    void initTestCase() { g_saveTestFilter = QLoggingCategory::installFilter(beSaveTestDebug); }

    // Each row gives the entries for beState, the expected messages joined by line breaks, and the
    // cells that must carry an error. Empty messages with no cells mean that the change has to
    // pass.
    void validate_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QStringList>("cells");

        // The C++ literal "\\" is one backslash, the marker for a cell that is to be emptied. It
        // differs from an untouched cell, which has no input at all and so is no change.
        QTest::newRow("a name emptied") << "product1|name=\\"
                                        << "نام «A» نمی‌تواند خالی باشد."
                                        << QStringList{"product1|name"};
        // 999 is stored nowhere in the fixture, so the clash can only come from comparing the new
        // values with each other.
        QTest::newRow("one new barcode on two products: one message, both cells")
            << "product1|bar_code=999;product2|bar_code=999"
            << "بارکد در «A» و «B» تکراری است." << QStringList{"product1|bar_code", "product2|bar_code"};
        QTest::newRow("the row's own stored barcode is no change") << "product1|bar_code=111"
                                                                   << "" << QStringList{};
        // The end result would have no duplicate, but each new code is judged against what is
        // stored before the save: B still holds PB and A still holds PA. The name in brackets is
        // the row being edited, not the one that holds the code.
        QTest::newRow("swapped product codes are refused")
            << "product1|product_code=PB;product2|product_code=PA"
            << "کد «PB» پیش‌تر استفاده شده است (A).\nکد «PA» پیش‌تر استفاده شده است (B)."
            << QStringList{"product1|product_code", "product2|product_code"};
        QTest::newRow("a variant code stored on another variant")
            << "sku31|sku_code=V32"
            << "کد «V32» پیش‌تر استفاده شده است (C31)." << QStringList{"sku31|sku_code"};
        QTest::newRow("a variant given another product's code")
            << "sku31|sku_code=PD"
            << "کد «PD» پیش‌تر استفاده شده است (C31)." << QStringList{"sku31|sku_code"};
        // PC is stored on product 3, the owner of variant 31, and a variant may share the code of
        // its own product. PD in the case above belongs to product 4 and is refused.
        QTest::newRow("a variant given its own product's code") << "sku31|sku_code=PC"
                                                                << "" << QStringList{};
        QTest::newRow("a product given a variant's code")
            << "product1|product_code=V31"
            << "کد «V31» پیش‌تر استفاده شده است (A)." << QStringList{"product1|product_code"};
        // New codes are compared across the two columns: product_code and sku_code form one set of
        // codes, so the two cells clash although they lie in different tables.
        QTest::newRow("a product and another product's variant given one new code")
            << "product1|product_code=NEW;sku31|sku_code=NEW"
            << "کد SKU در «A» و «C31» تکراری است." << QStringList{"product1|product_code", "sku31|sku_code"};
        QTest::newRow("two variants given one new code")
            << "sku31|sku_code=NEW;sku32|sku_code=NEW"
            << "کد SKU در «C31» و «C32» تکراری است." << QStringList{"sku31|sku_code", "sku32|sku_code"};
        QTest::newRow("a barcode a variant holds")
            << "product1|bar_code=331"
            << "بارکد «331» پیش‌تر استفاده شده است (A)." << QStringList{"product1|bar_code"};
        QTest::newRow("a variant given a product's barcode")
            << "sku32|bar_code=222"
            << "بارکد «222» پیش‌تر استفاده شده است (C32)." << QStringList{"sku32|bar_code"};
        QTest::newRow("a removed product's code is free") << "product1|product_code=RX"
                                                          << "" << QStringList{};
        // Codes and barcodes are two separate sets, so 777 typed once as each is no clash.
        QTest::newRow("a code and a barcode may be the same text") << "product1|product_code=777;product2|bar_code=777"
                                                                   << "" << QStringList{};
        // The stored price is 100. Whether the text is read as minus 150 or as 100 less 150, the
        // result is below zero.
        QTest::newRow("a price made negative")
            << "product1|sell_price=-150"
            << "قیمت فروش نمی‌تواند منفی باشد. (A)" << QStringList{"product1|sell_price"};
        // With the spaces kept, " 999 " and "999" would be different texts and the clash would be
        // missed.
        QTest::newRow("values are trimmed")
            << "product1|bar_code= 999 ;product2|bar_code=999"
            << "بارکد در «A» و «B» تکراری است." << QStringList{"product1|bar_code", "product2|bar_code"};
    }

    void validate()
    {
        QFETCH(QString, entries);
        QFETCH(QString, messages);
        QFETCH(QStringList, cells);
        TestAccount account(nextUser());
        putFixture();
        auto s = beState(kFixtureKeys, entries);
        // One call gives three results that have to agree: the returned messages, the _errors
        // texts by cell, and the _errorKeys list. The row helpers below are then checked against
        // the same cells. Messages are compared in order, cells without it.
        const QStringList found = s->_validate(s->_changes());
        QCOMPARE(found.join(u'\n'), messages);
        QCOMPARE(beSorted(s->_errors.keys()), beSorted(cells));
        QCOMPARE(beSorted(s->_errorKeys), beSorted(cells));
        for (const QString &cell : cells) {
            const BERow *row = s->_rowByKey.value(cell.section(u'|', 0, 0));
            QVERIFY(s->_rowHasError(*row));
            QVERIFY(s->_rowErrorText(*row).contains(s->_errors.value(cell)));
        }
        // No case edits product 4, so it serves as the control row: an error on another row must
        // not spread to it.
        QVERIFY(!s->_rowHasError(*s->_rowByKey.value("product4")));
        // A clean check empties what an earlier one found.
        s->_inputs.set(QStringLiteral("product1|name"), QStringLiteral("\\"));
        // The name is now typed as emptied, yet no error may appear, because the check judges the
        // list of changes it is given and not the inputs. An empty list therefore clears both
        // error stores.
        s->_validate({});
        QVERIFY(s->_errors.isEmpty());
        QVERIFY(s->_errorKeys.isEmpty());
    }

    // The stored values are read once for all candidates; each change's verdict equals that of
    // the one-value tests of the product and variant forms.
    void batchedReadsAgreeWithOneValueTests()
    {
        TestAccount account(nextUser());
        // The fixed seed gives the same rows and the same verdicts on each run, so a disagreement
        // can be reproduced.
        QRandomGenerator rng(7);
        // With a pool of 120 the values run from 1000 to 1119. The 150 products and 80 variants
        // draw from that range, so many barcodes are bound to be stored more than once.
        const auto pooled = [&](int pool) { return QString::number(1000 + rng.bounded(pool)); };
        QStringList keys;
        // All 230 rows go in as one unit, committed before the state reads them. About one in five
        // is marked removed, so the checks also meet barcodes held by removed rows.
        Transaction unit;
        for (int i = 1; i <= 150; ++i) {
            put("product", {{"product_id", i},
                            {"name", QStringLiteral("p%1").arg(i)},
                            {"bar_code", pooled(120)},
                            {"product_code", pooled(120)},
                            {"remove", rng.bounded(5) == 0 ? 1 : 0}});
            keys << QStringLiteral("product%1").arg(i);
        }
        for (int i = 1001; i <= 1080; ++i) {
            put("sku", {{"sku_id", i},
                        {"product_id", 1 + rng.bounded(150)},
                        {"name", QStringLiteral("s%1").arg(i)},
                        {"bar_code", pooled(120)},
                        {"sku_code", pooled(120)},
                        {"remove", rng.bounded(5) == 0 ? 1 : 0}});
            keys << QStringLiteral("sku%1").arg(i);
        }
        unit.commit();
        auto s = beState(keys, QString());
        s->_cols = {beCol("bar_code")};
        // Distinct new values, so the same-value test never speaks.
        QList<int> values;
        // The typed values cover the same range as the stored ones, so some are taken and some are
        // free. Each is used at most once.
        for (int v = 1000; v < 1120; ++v)
            values << v;
        std::shuffle(values.begin(), values.end(), std::mt19937(3));
        int next = 0;
        QHash<QString, bool> expected;
        for (const auto &row : s->_rows) {
            // Header rows and rows where the barcode is locked are skipped before a value is
            // taken. After 120 values the remaining rows are passed over.
            if (row->isHeader || next >= values.size() || _ActivityBulkEditState::_lockReason(*row, beCol("bar_code")))
                continue;
            const QString v = QString::number(values[next++]);
            const QString cell = row->key() + QStringLiteral("|bar_code");
            // A barcode equal to the row's own stored one is no change and gets no verdict, so it
            // stays out of both the inputs and the expected results. Its value is used up all the
            // same.
            if (v == row->data.text("bar_code"))
                continue;
            s->_inputs.set(cell, v);
            // One of the two ids is always 0: a product passes its own id first, a variant passes
            // its own id second.
            expected.insert(cell,
                            Product::isProductExistByBarCode(v, row->isSku ? 0 : row->id, row->isSku ? row->id : 0));
        }
        s->_recountAll();
        s->_validate(s->_changes());
        int used = 0;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // The comparison works both ways: an error that is missing and an error that should
            // not be there both fail the test.
            QCOMPARE(s->_errors.contains(it.key()), it.value());
            used += it.value();
        }
        // Guards against an agreement that proves nothing. More than 10 values have to be taken
        // and at least one has to be free, or one of the two verdicts was hardly tested.
        QVERIFY(used > 10 && used < expected.size());
    }

    // A read that fails is logged and counts as passed; the other table's read still speaks.
    void aFailedReadPasses()
    {
        TestAccount account(nextUser());
        putFixture();
        auto s = beState(kFixtureKeys, "product1|bar_code=331;product4|bar_code=222");
        // The rename comes after beState, because loading the variants needs the table. From here
        // the sku read fails: 331, held by variant 31, goes unnoticed, while 222, held by product
        // 2, is still found.
        DB::db().exec(QStringLiteral("ALTER TABLE sku RENAME TO sku_gone"));
        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(beSaveTestLog);
        const QStringList messages = s->_validate(s->_changes());
        // A failed QCOMPARE leaves the function at once, so the message handler and the table name
        // are both put back before the first check.
        qInstallMessageHandler(previous);
        DB::db().exec(QStringLiteral("ALTER TABLE sku_gone RENAME TO sku"));
        QCOMPARE(messages, QStringList{"بارکد «222» پیش‌تر استفاده شده است (D)."});
        // There is one log line for the failed read, not one for each of the two barcodes checked.
        QCOMPARE(g_log.filter(QStringLiteral("BulkEdit validate error: ")).size(), 1);
    }

    // The where text also selects the table by its first letters, and the column may be any SQL
    // expression that gives one text to compare with the stored value.
    void writeChanges_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");

        QTest::newRow("group 0|0") << "product1|main_group=0|0"
                                   << "product_id = 1"
                                   << "main_group || ',' || sub_group"
                                   << "0,0";
        // A pick without a "|" has no sub-group part. The old sub-group 6 must not stay behind
        // under the new group 12, so 0 is written.
        QTest::newRow("group without a sub-group") << "product1|main_group=12"
                                                   << "product_id = 1"
                                                   << "main_group || ',' || sub_group"
                                                   << "12,0";
        // The qty is no column of its own but a key inside the details object, so the write has to
        // merge it with what is there and keep "a".
        QTest::newRow("qty beside another key") << "product1|qty=24"
                                                << "product_id = 1"
                                                << "details"
                                                << "{\"a\":1,\"qty\":24.0}";
        QTest::newRow("qty on empty details") << "product5|qty=24"
                                              << "product_id = 5"
                                              << "details"
                                              << "{\"qty\":24.0}";
        // Text that cannot be read as an object is replaced by a new object holding just the qty.
        QTest::newRow("qty on unreadable details") << "product6|qty=1.5"
                                                   << "product_id = 6"
                                                   << "details"
                                                   << "{\"qty\":1.5}";
        // This number is above 9223372036854775807, the largest signed 64-bit integer, and has
        // more digits than a double keeps. The case passes only if the digits are carried as
        // decimal text up to the stored object.
        QTest::newRow("qty keeps every digit") << "product5|qty=12345678901234567890"
                                               << "product_id = 5"
                                               << "details"
                                               << "{\"qty\":12345678901234567890.0}";
        // Variant 31 has no stored price, so "+10" counts from nothing and gives 10.
        QTest::newRow("a variant's price") << "sku31|sell_price=+10"
                                           << "sku_id = 31"
                                           << "sell_price"
                                           << "10";
        QTest::newRow("a long price as typed") << "product2|sell_price=123456789012345678.25"
                                               << "product_id = 2"
                                               << "CAST(sell_price AS TEXT)"
                                               << "123456789012345678.25";
    }

    void writeChanges()
    {
        QFETCH(QString, entries);
        QFETCH(QString, where);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        TestAccount account(nextUser());
        putFixture();
        auto s = beState(kFixtureKeys, entries);
        // Each case is one change, even the group pick, which fills two database columns.
        QCOMPARE(s->_changes().size(), 1);
        const auto r = s->_writeChanges(s->_changes());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, 1);
        const QString table = where.startsWith("sku") ? "sku" : "product";
        // The local variable named column hides the helper of the same name, so the call needs its
        // namespace.
        QCOMPARE(testdb::column("SELECT " + column + " FROM " + table + " WHERE " + where).value(0), stored);
        // What the grid now shows as stored equals what a reload reads.
        const QString rowKey = entries.section(u'|', 0, 0);
        const BEColumn c = beCol(entries.section(u'|', 1).section(u'=', 0, 0));
        const QString inMemory = _ActivityBulkEditState::_currentRaw(*s->_rowByKey.value(rowKey), c);
        // The second state is loaded after the write and shares nothing typed with the first, so a
        // value updated only in memory, or only in the database, shows up as a difference.
        _ActivityBulkEditState fresh(kFixtureKeys);
        fresh.start();
        QCOMPARE(inMemory, _ActivityBulkEditState::_currentRaw(*fresh._rowByKey.value(rowKey), c));
        if (c.key == QLatin1String("qty")) {
            const QString typed = entries.section(u'=', 1);
            QCOMPARE(inMemory, BulkNumPadTools::norm(*Decimal::fromText(QStringView(typed))));
        }
    }

    // Two changes of one row are one update; the stamps, the picture times and one
    // synchronisation for the whole save.
    void oneRowOneUpdateWithStamps()
    {
        TestAccount account(nextUser());
        putFixture();
        QStringList pictures;
        int pictureCalls = 0;
        RowUpdate::setImageFetchTimesHandler([&](const QStringList &names, qint64) {
            pictures << names;
            ++pictureCalls;
        });
        auto s =
            beState(kFixtureKeys,
                    "product1|sell_price=150;product1|name=A2;product2|sell_price=7;sku31|sell_price=9;sku32|name=X");
        // Five changes lie on four rows, since product 1 has both a price and a name. The save has
        // to report rows, not changes.
        QCOMPARE(s->_changes().size(), 5);
        // The counter is set back just before the save, so that nothing done while preparing the
        // data is counted.
        account.resetSyncStarts();
        const auto r = s->_writeChanges(s->_changes());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, 4);
        QCOMPARE(row("product", "product_id = 1").value("name").toString(), QStringLiteral("A2"));
        QCOMPARE(row("product", "product_id = 1").value("sell_price").toDouble(), 150.0);
        // The name is also held in a field of the row itself, which has to follow the write as the
        // stored data does.
        QCOMPARE(s->_rowByKey.value("product1")->name, QStringLiteral("A2"));
        QCOMPARE(s->_rowByKey.value("sku32")->name, QStringLiteral("X"));
        QCOMPARE(count("product", "update_by_user = '" + account.user + "' AND update_time_milli = "
                                      + QString::number(TestAccount::clock) + " AND send_to_server = 0"),
                 qint64(2));
        QCOMPARE(count("sku", "update_by_user = '" + account.user + "' AND send_to_server = 0"), qint64(2));
        // The two counts above find the stamped rows; this total shows that no other row was
        // stamped by this user.
        QCOMPARE(count("product", "update_by_user = '" + account.user + "'")
                     + count("sku", "update_by_user = '" + account.user + "'"),
                 qint64(4));
        QCOMPARE(account.syncStarts(), 1);
        QCOMPARE(beSorted(pictures), QStringList({"product_1", "product_2", "sku_31", "sku_32"}));
        QCOMPARE(pictureCalls, 4); // one per statement: (sell_price, name), sell_price, sku sell_price, sku name
        // Once the stored values in memory equal the typed ones, no cell counts as changed any
        // more.
        QVERIFY(s->_changes().isEmpty());
        QVERIFY(!DB::inTransaction());
    }

    void anEmptyListWritesNothing()
    {
        TestAccount account(nextUser());
        putFixture();
        auto s = beState(kFixtureKeys, QString());
        account.resetSyncStarts();
        // An empty save is a success with 0 rows. It must not start a synchronisation or stamp a
        // row.
        const auto r = s->_writeChanges({});
        QVERIFY(r.ok);
        QCOMPARE(r.rows, 0);
        QCOMPARE(account.syncStarts(), 0);
        QCOMPARE(count("product", "update_by_user != ''"), qint64(0));
    }

    // A details object written by a synchronisation after the grid opened keeps its new key.
    void detailsReadInsideTheUnit()
    {
        TestAccount account(nextUser());
        putFixture();
        auto s = beState(kFixtureKeys, "product1|qty=24");
        // The state was loaded with only "a" in the details. Merging the qty into that copy would
        // drop "new", so the write has to read the stored object again and hand the merged text
        // back to the row.
        DB::db().exec(QStringLiteral("UPDATE product SET details = '{\"a\":1,\"new\":\"x\"}' WHERE product_id = 1"));
        const auto r = s->_writeChanges(s->_changes());
        QVERIFY(r.ok);
        QCOMPARE(testdb::column("SELECT details FROM product WHERE product_id = 1").value(0),
                 QStringLiteral("{\"a\":1,\"new\":\"x\",\"qty\":24.0}"));
        QCOMPARE(s->_rowByKey.value("product1")->data.text("details"),
                 QStringLiteral("{\"a\":1,\"new\":\"x\",\"qty\":24.0}"));
    }

    // A row refused by the database mid-save: nothing written, nothing in memory changed, the
    // inputs kept; without the refusal the same save writes every row.
    void aRefusedRowChangesNothing()
    {
        TestAccount account(nextUser());
        const int n = 10000;
        // One recursive statement creates all 10,000 products, each with the price stored as
        // '100', which the check after the refused save looks for.
        DB::db().exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                     "INSERT INTO product (product_id, name, sell_price, remove) "
                                     "SELECT i, 'p' || i, '100', 0 FROM k")
                          .arg(n));
        QStringList keys;
        for (int i = 1; i <= n; ++i)
            keys << QStringLiteral("product%1").arg(i);
        auto s = beState(keys, QString());
        s->_cols = {beCol("sell_price"), beCol("name")};
        for (int i = 1; i <= n; ++i) {
            s->_inputs.set(QStringLiteral("product%1|sell_price").arg(i), QStringLiteral("250"));
            if (i % 10 == 0)
                s->_inputs.set(QStringLiteral("product%1|name").arg(i), QStringLiteral("n%1").arg(i));
        }
        s->_recountAll();
        const QList<_Change> changes = s->_changes();
        // Every row has a price change and every tenth a name change too: 10,000 and 1,000 make
        // 11,000 changes on 10,000 rows.
        QCOMPARE(changes.size(), n + n / 10);
        // The 7,000th row written.
        DB::db().exec(QStringLiteral("CREATE TRIGGER bulk_refuse BEFORE UPDATE ON product WHEN NEW.product_id = 7000 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        account.resetSyncStarts();
        auto r = s->_writeChanges(changes);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("refused by the test")), qPrintable(r.error));
        QVERIFY(!DB::inTransaction());
        // Any row updated before the refusal must be back to its old price with no user stamp, so
        // the count covers the whole table.
        QCOMPARE(count("product", "sell_price != '100' OR update_by_user != ''"), qint64(0));
        QCOMPARE(account.syncStarts(), 0);
        // Product 10 had both a new price and a new name, so it would show either kind of early
        // update in memory.
        QCOMPARE(s->_rowByKey.value("product10")->name, QStringLiteral("p10"));
        QCOMPARE(s->_rowByKey.value("product1")->data.text("sell_price"), QStringLiteral("100"));
        QCOMPARE(s->_changes().size(), changes.size());

        DB::db().exec(QStringLiteral("DROP TRIGGER bulk_refuse"));
        r = s->_writeChanges(s->_changes());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, n);
        QCOMPARE(count("product", "CAST(sell_price AS REAL) = 250"), qint64(n));
        // The created names begin with "p", so only the renamed rows match.
        QCOMPARE(count("product", "name LIKE 'n%'"), qint64(n / 10));
        // The counter was last reset before the refused save, so the 1 covers both attempts and
        // belongs to the one that succeeded.
        QCOMPARE(account.syncStarts(), 1);
    }
};

// Runs the tests with a core application and no window system. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_BulkEditSave)
#include "tst_bulk_edit_save.moc"
