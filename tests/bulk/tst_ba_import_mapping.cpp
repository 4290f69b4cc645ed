// The import wizard's proposal and the conversion of an incoming table into grid values.
#include "TestAccount.h"

#include "bulk/BAColumns.h"
#include "bulk/BADate.h"
#include "bulk/BADraft.h"
#include "bulk/BAImportMapping.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DB.h"

#include <QtTest>

namespace {

using Table = QList<QStringList>;

// Writes a mapping as one key per column, with "-" for a column that has no field, so a comparison
// also shows columns left unmapped.
QStringList keysOf(const BAImportMapping &m, int columns)
{
    QStringList out;
    for (int i = 0; i < columns; ++i)
        out << m.value(i, QStringLiteral("-"));
    return out;
}

// Goes through the steps of a proposal: count the columns, decide about the title row, then map
// the offered fields. A header given by the caller replaces the detection. The table needs at
// least one row, since the first is read without a check.
QStringList mapped(const Table &table, std::optional<bool> header = std::nullopt)
{
    const int columns = BAImport::_columnCount(table);
    const bool h = header ? *header : BAImport::_looksLikeHeader(table.first());
    BAImportMapping m;
    BAImport::_autoMap(table, columns, h, BAImport::_offeredFields(), m);
    return keysOf(m, columns);
}

// Inserts a row into product_category and returns its id. Type 1 is a main group, 2 a subgroup
// whose parent is the main group's id, and 3 a tag. The id is drawn beforehand so that it can be
// returned and used as a parent.
qint64 group(const QString &name, int type, qint64 parent = 0)
{
    const qint64 id = DB::generateRandomNumber(QStringLiteral("product_category"));
    DB::insert(QStringLiteral("product_category"),
               {{"product_category_id", id}, {"name", name}, {"type", type}, {"parent", parent}}, false, false);
    return id;
}

} // namespace

class tst_BAImportMapping : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Counts up with each call of nextUser, so no two tests or data rows open an account under the
    // same name. Saved mappings and groups belong to what a test sets up, and a repeated name
    // could bring back older ones.
    int serial = 0;
    QString nextUser() { return QStringLiteral("ba_import_mapping_%1").arg(++serial); }

private slots:
    // The multi-store switch is static and outlives a test, so it is set before each one and taken
    // back after it. The caches are reset after each switch so that no columns worked out under
    // the other setting are used again.
    void init() { BAColumns::setMultiStore(true), BAColumns::resetCaches(); }
    // QtTest calls this after a failed test too, so the switch does not stay on.
    void cleanup() { BAColumns::setMultiStore(false), BAColumns::resetCaches(); }
    void norm_data();
    void norm();
    void cellsAndSamples();
    void autoMap_data();
    void autoMap();
    void savedMapping();
    void savedMappingBounds();
    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void build();
    void groupsAndTags();
    void stores();
};

void tst_BAImportMapping::norm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("form");
    // Case, spaces, brackets and the colon all disappear, so titles that differ only in these
    // compare as equal.
    QTest::addRow("latin title") << " Product Name (Main) [x]: "
                                 << "productnamemainx";
    // Persian digits become ASCII digits, and the Arabic thousands separator between them is
    // dropped.
    QTest::addRow("persian digits") << "قیمت ۱٬۲۵۰"
                                    << "قیمت1250";
    // Arabic kaf, yeh and teh marbuta turn into the Persian letters kaf, yeh and heh, and the
    // zero-width non-joiner is removed. Files typed on either keyboard layout thus give the same
    // title.
    QTest::addRow("arabic letters and joiner") << "كد كالاي‌ة"
                                               << "کدکالایه";
    // The two escapes are the invisible right-to-left and left-to-right marks. They go along with
    // slash, hyphen, underscore and dot.
    QTest::addRow("marks and slash") << "a\u200f/b\u200e-c_d.e"
                                     << "abcde";
}

void tst_BAImportMapping::norm()
{
    QFETCH(QString, text);
    QFETCH(QString, form);
    QCOMPARE(BAImport::_norm(text), form);
}

void tst_BAImportMapping::cellsAndSamples()
{
    // The rows differ in length and some cells are blank, as in real sheets; the calls below rely
    // on both.
    const Table t{{"نام", "قیمت"}, {"چای"}, {" "}, {"", ""}, {"قهوه", " 12 "}, {"شیر", "x"}, {"نان", "y"}, {"z", "w"}};
    // The row has a single cell, so column 1 does not exist in it. The result is an empty string,
    // not an access past the end.
    QCOMPARE(BAImport::_cell(t[1], 1), QString());
    QCOMPARE(BAImport::_cell(t[4], 1), QStringLiteral(" 12 ")); // untrimmed
    QCOMPARE(BAImport::_columnCount(t), 2);
    // Even a table whose only row has no cells counts as one column.
    QCOMPARE(BAImport::_columnCount({{}}), 1);
    // Samples skip the title row and blank cells and stop after three: the fourth name in the
    // column is no longer listed.
    QCOMPARE(BAImport::_samples(t, 0, true), QStringLiteral("چای ، قهوه ، شیر"));
    // Empty cells far above do not stop the walk.
    QCOMPARE(BAImport::_samples(t, 1, true), QStringLiteral("12 ، x ، y"));
    // Without a title row the first row is data like the others, so its text becomes the first
    // sample and pushes out "y".
    QCOMPARE(BAImport::_samples(t, 1, false), QStringLiteral("قیمت ، 12 ، x"));
    QCOMPARE(BAImport::_samples({{"a"}}, 3, false), QString());
}

void tst_BAImportMapping::autoMap_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QStringList>("keys");
    QTest::addRow("titles") << Table{{"نام کالا", "قیمت فروش", "موجودی"}, {"چای", "10", "2"}} << true
                            << QStringList{"name", "sell_price", "__inventory"};
    // A year in one cell: no title row, mapped by position.
    QTest::addRow("year") << Table{{"نام کالا", "قیمت", "موجودی", "1402"}, {"چای", "10", "2", "y"}} << false
                          << QStringList{"name", "sell_price", "__inventory", "-"};
    // The titles are in a language the detection does not know, so the row is taken as data and
    // the columns are mapped by position.
    QTest::addRow("foreign titles") << Table{{"Nombre", "Precio"}, {"a", "1"}} << false
                                    << QStringList{"name", "sell_price"};
    // The short word for code counts only as a whole title. In the next case it is part of a
    // longer title, and the word for goods in that title decides for the name field.
    QTest::addRow("short code exact") << Table{{"کد", "نام"}} << true << QStringList{"product_code", "name"};
    QTest::addRow("code of goods contains goods")
        << Table{{"کد کالا", "قیمت فروش"}} << true << QStringList{"name", "sell_price"};
    QTest::addRow("sell then sell 2") << Table{{"نام", "قیمت فروش", "قیمت فروش ۲"}} << true
                                      << QStringList{"name", "sell_price", "sell_price2"};
    // The order of the columns decides, not the digit: the first sell-price title takes sell_price
    // even though it carries the 2, and the later one gets sell_price2.
    QTest::addRow("sell 2 then sell") << Table{{"نام", "قیمت فروش ۲", "قیمت فروش"}} << true
                                      << QStringList{"name", "sell_price", "sell_price2"};
    // Both titles are the same word. A field can be given once, so the first column takes the
    // stock and the second falls through to the store.
    QTest::addRow("store after stock") << Table{{"نام", "انبار", "انبار"}} << true
                                       << QStringList{"name", "__inventory", "__store"};
    // The order by position for a narrow table has three fields, so a fourth column stays
    // unmapped.
    QTest::addRow("four without titles") << Table{{"a", "1", "2", "3"}} << false
                                         << QStringList{"name", "sell_price", "__inventory", "-"};
    // A wider table follows another order: codes and units come right after the name, and the
    // prices later.
    QTest::addRow("seven without titles")
        << Table{{"a", "b", "c", "d", "e", "1", "2"}} << false
        << QStringList{"name", "product_code", "bar_code", "unit", "unit_sub", "zarib", "buy_price"};
}

void tst_BAImportMapping::autoMap()
{
    // A fresh account has no saved mapping. One left from elsewhere would take part in the
    // proposal and change the expected keys.
    TestAccount account(nextUser());
    QFETCH(Table, table);
    QFETCH(bool, header);
    QFETCH(QStringList, keys);
    QCOMPARE(BAImport::_looksLikeHeader(table.first()), header);
    QCOMPARE(mapped(table), keys);
}

void tst_BAImportMapping::savedMapping()
{
    TestAccount account(nextUser());
    QCOMPARE(BADraft::_mapKey(), QStringLiteral("bulk_add_map_") + Login::getLoginShopCode());
    QVERIFY(BADraft::loadMapping().isEmpty());
    // The title "رنگ" would match nothing; a saved choice says tags.
    Table t{{"نام", "رنگ", "برچسب"}, {"چای", "سبز", "x"}};
    BAImportMapping m{{0, "name"}, {1, "tags"}};
    // Only the first two columns have a field, so the third title is not saved and later has to be
    // matched by its own wording.
    BAImport::_saveMapping(t, m, true);
    QCOMPARE(BADraft::loadMapping().value("رنگ"), QStringLiteral("tags"));
    // The third title would match tags by itself, but the saved choice of the second column has
    // already taken that field.
    QCOMPARE(mapped(t, true), QStringList({"name", "tags", "-"}));
    // Taken by an earlier column: the title falls back to the synonyms.
    Table again{{"برچسب", "رنگ", "نام"}};
    QCOMPARE(mapped(again, true), QStringList({"tags", "-", "name"}));
    // Without a title row nothing is saved; a mapping that cannot be read is none.
    BAImport::_saveMapping({{"x"}}, {{0, "bar_code"}}, false);
    QVERIFY(!BADraft::loadMapping().contains("x"));
    MyPreferences::setString(BADraft::_mapKey(), "[1,2]");
    QVERIFY(BADraft::loadMapping().isEmpty());
}

void tst_BAImportMapping::savedMappingBounds()
{
    QMap<QString, QString> saved;
    // With 1,999 titles stored there is room for exactly one more below the limit of 2,000.
    for (int i = 0; i < 1999; ++i)
        saved.insert(QStringLiteral("t%1").arg(i), QStringLiteral("name"));
    // A title of 150 characters is too long to be kept. It also must not use up the last free
    // place, which goes to "new one".
    const QString longTitle(150, QLatin1Char('x'));
    const Table t{{longTitle, "new one", "new two", "t5"}};
    const BAImportMapping m{{0, "name"}, {1, "tags"}, {2, "unit"}, {3, "info"}};
    const QMap<QString, QString> out = BAImport::_mergedMapping(saved, t, m, true);
    QVERIFY(!out.contains(longTitle));
    QCOMPARE(out.value("new one"), QStringLiteral("tags")); // the 2,000th title
    QVERIFY(!out.contains("new two")); // the 2,001st
    QCOMPARE(out.value("t5"), QStringLiteral("info")); // a known title is still overwritten
    QCOMPARE(out.size(), 2000);
}

void tst_BAImportMapping::numbers_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("value"); // "none": no value
    // The digits are converted, and both the separator and the currency word are dropped.
    QTest::addRow("persian with currency") << "۱٬۲۵۰ تومان"
                                           << "1250";
    QTest::addRow("trailing zero") << "12.50"
                                   << "12.5";
    QTest::addRow("comma thousands") << "1,250,000"
                                     << "1250000";
    QTest::addRow("negative") << "-3"
                              << "-3";
    // A minus counts only as a sign in front. Dropping the one in the middle would turn a range
    // into the number 12.
    QTest::addRow("range") << "1-2"
                           << "none";
    // An exponent is written out as a plain decimal: 1 times 10 to the 5th is 100000.
    QTest::addRow("exponent") << "1e5"
                              << "100000";
    QTest::addRow("exponent capital") << "1.00E+05"
                                      << "100000";
    QTest::addRow("small exponent") << "2.5e-2"
                                    << "0.025";
    // The value is beyond what a double can hold, so the cell counts as having no number.
    QTest::addRow("huge exponent") << "1e99999"
                                   << "none";
    QTest::addRow("letters only") << "abc"
                                  << "none";
}

void tst_BAImportMapping::numbers()
{
    QFETCH(QString, cell);
    QFETCH(QString, value);
    // Turning a missing value into "none" keeps it apart from an empty string, which would be a
    // different result.
    QCOMPARE(BAImport::_numberValue(cell).value_or("none"), value);
}

void tst_BAImportMapping::dates_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("dateType");
    QTest::addColumn<QString>("value");
    // A full time stamp ending in Z is treated as a date cell and converted to the grid's
    // calendar. Type 0 is Jalali, where 20 March 2024 is the first day of 1403; type 1 is
    // Gregorian and only changes the form.
    QTest::addRow("date cell, jalali grid") << "2024-03-20T00:00:00.000Z" << 0 << "1403/01/01";
    QTest::addRow("date cell, gregorian grid") << "2024-03-20T00:00:00.000Z" << 1 << "2024/03/20";
    QTest::addRow("typed jalali") << "1402/1/5" << 0 << "1402/01/05";
    // A typed date is never converted. The Jalali year stays although the grid is Gregorian; only
    // the separators and the padding change.
    QTest::addRow("typed with dashes") << "1402-1-5" << 1 << "1402/01/05";
    QTest::addRow("typed with a time") << "2024-01-05 10:20" << 0 << "2024/01/05";
    // With two parts there is no date to arrange, so the text is returned as it was.
    QTest::addRow("not three numbers") << "1402/1" << 0 << "1402/1";
    // The parts are not reordered. The first is written as a plain number, so 05 becomes 5, and
    // the other two are padded to at least two digits.
    QTest::addRow("dots kept in order") << "05.01.2024" << 0 << "5/01/2024";
}

void tst_BAImportMapping::dates()
{
    QFETCH(QString, cell);
    QFETCH(int, dateType);
    QFETCH(QString, value);
    QCOMPARE(BAImport::_dateValue(cell, dateType), value);
}

void tst_BAImportMapping::build()
{
    TestAccount account(nextUser());
    const Table t{{"نام", "قیمت", "فعال", "توضیحات", "انقضا"},
                  {"چای", "۱٬۲۵۰ تومان", "غیر فعال", QString(2500, QLatin1Char('d')), "2024-03-20T00:00:00.000Z"},
                  {"", "5", "FALSE"},
                  {"قهوه", "1e5", "1.0", "", "1402/1/5"},
                  {QString(250, QLatin1Char('n')), "x", "بله"}};
    BAImportMapping m{{0, "name"}, {1, "sell_price"}, {2, "is_online"}, {3, "info"}, {4, "__expire"}};
    // The flags after the mapping are, in order: title row present, skip rows without a name,
    // create missing groups, replace all existing rows. The last number is the date type of the
    // grid.
    BAImportResult r = BAImport::_build(t, m, true, true, false, true, 0);
    // Four rows follow the titles, and the one without a name is skipped. From here on, index 1 is
    // the row with 1e5.
    QCOMPARE(r.rows.size(), 3);
    QCOMPARE(r.skipped, 1);
    QVERIFY(r.replaceAll);
    QCOMPARE(r.rows[0].value("sell_price"), QStringLiteral("1250"));
    // The cell says "inactive", which contains the word for "active", so the negative form has to
    // be recognised first.
    QCOMPARE(r.rows[0].value("is_online"), QStringLiteral("0"));
    // Overlong text is cut rather than refused: 2,500 characters to 2,000 here, and the name below
    // from 250 to 200.
    QCOMPARE(r.rows[0].value("info").size(), 2000);
    QCOMPARE(r.rows[0].value("__expire"), QStringLiteral("1403/01/01"));
    QCOMPARE(r.rows[1].value("sell_price"), QStringLiteral("100000"));
    QVERIFY(!r.rows[1].contains("is_online")); // 1.0 is no yes/no word
    QCOMPARE(r.rows[1].value("__expire"), QStringLiteral("1402/01/05"));
    QCOMPARE(r.rows[2].value("name").size(), 200);
    // A cell without a number leaves the key out altogether instead of storing an empty value.
    QVERIFY(!r.rows[2].contains("sell_price"));
    QCOMPARE(r.rows[2].value("is_online"), QStringLiteral("1"));
    // Without skipping, the nameless row stays as an empty row of its values.
    r = BAImport::_build(t, m, true, false, false, false, 1);
    QCOMPARE(r.rows.size(), 4);
    QCOMPARE(r.skipped, 0);
    // Index 1 is now the nameless row, whose FALSE is still converted.
    QCOMPARE(r.rows[1].value("is_online"), QStringLiteral("0"));
    QCOMPARE(r.rows[0].value("__expire"), QStringLiteral("2024/03/20"));
}

void tst_BAImportMapping::groupsAndTags()
{
    TestAccount account(nextUser());
    const qint64 dairy = group("لبنیات", 1);
    const qint64 milk = group("شیر", 2, dairy);
    // Without this second subgroup of the same name, a lookup that ignored the parent would pass
    // unnoticed.
    const qint64 other = group("شیر", 2, group("نوشیدنی", 1)); // same name under another main group
    Q_UNUSED(other);
    const qint64 a = group("a", 3), b = group("b", 3);
    // The value joins the ids of the main group and the subgroup with a bar.
    QCOMPARE(BAImport::_resolveGroup("لبنیات > شیر", false).value,
             QString::number(dairy) + "|" + QString::number(milk));
    QCOMPARE(BAImport::_resolveGroup(" لبنیات \\ شیر ", false).value,
             QString::number(dairy) + "|" + QString::number(milk));
    // The subgroup is unknown but the main group is not, so the main group is kept and 0 stands
    // for no subgroup.
    QCOMPARE(BAImport::_resolveGroup("لبنیات/ماست", false).value, QString::number(dairy) + "|0");
    QCOMPARE(BAImport::_resolveGroup("لبنیات", false).value, QString::number(dairy) + "|0");
    // Quotes in a cell are part of the name being looked up. No group is called that, so the value
    // is empty.
    QCOMPARE(BAImport::_resolveGroup("' OR 1=1 --", false).value, QString());
    // The Persian comma, the plain comma and the semicolon all separate tags. The repeated b is
    // listed once and the unknown name is left out.
    QCOMPARE(BAImport::_resolveTags("a، b, b ;zzz"), "#" + QString::number(a) + "#" + QString::number(b) + "#");
    QCOMPARE(BAImport::_resolveTags("zzz"), QString());

    // A missing main group counts once over many rows; with creation it is made once.
    const Table t{{"نام", "گروه"}, {"x", "خشکبار"}, {"y", "خشکبار"}, {"z", "لبنیات > ماست"}};
    const BAImportMapping m{{0, "name"}, {1, "main_group"}};
    BAImportResult r = BAImport::_build(t, m, true, false, false, false);
    // Only the main group used by two rows counts as missing. The unknown subgroup in the third
    // row does not, because that row still gets its main group.
    QCOMPARE(r.groupsNotFound, 1);
    QCOMPARE(r.groupsMade, 0);
    QVERIFY(!r.rows[0].contains("main_group"));
    QCOMPARE(r.rows[2].value("main_group"), QString::number(dairy) + "|0");
    // Built one row at a time, the lookups and counts are those of the whole table.
    BAImport::_BuildRun run(t, m, true, false, false, false);
    QCOMPARE(run.total(), 3);
    int slices = 0;
    // step(1) handles one row and tells whether rows are left. Three rows give true, true, false,
    // so the loop body runs twice although all three are done.
    while (run.step(1))
        ++slices;
    QCOMPARE(slices, 2);
    QCOMPARE(run.done(), 3);
    const BAImportResult sliced = run.take();
    QCOMPARE(sliced.groupsNotFound, 1);
    QCOMPARE(sliced.rows, r.rows);
    // Reset right before the build that creates groups, so the count checked at the end comes from
    // that build alone.
    account.resetSyncStarts();
    r = BAImport::_build(t, m, true, false, true, false);
    QCOMPARE(r.groupsNotFound, 0);
    QCOMPARE(r.groupsMade, 2); // خشکبار and ماست under لبنیات
    // The second row reuses the group made for the first one; a new group per row would give two
    // different ids.
    QCOMPARE(r.rows[0].value("main_group"), r.rows[1].value("main_group"));
    QVERIFY(r.rows[0].value("main_group").endsWith("|0"));
    QCOMPARE(testdb::count("product_category", "name = 'خشکبار' AND type = 1 AND remove = 0"), 1);
    QCOMPARE(testdb::count("product_category", QStringLiteral("name = 'ماست' AND type = 2 AND parent = %1").arg(dairy)),
             1);
    QVERIFY(account.syncStarts() > 0); // a user's write
}

void tst_BAImportMapping::stores()
{
    TestAccount account(nextUser());
    const qint64 branch = DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار شعبه")}}, false, false);
    // A cell may hold a store's id or its name, and white space around the name is ignored.
    QCOMPARE(BAImport::_resolveStore(QString::number(branch)), QString::number(branch));
    QCOMPARE(BAImport::_resolveStore("  انبار شعبه "), QString::number(branch));
    QCOMPARE(BAImport::_resolveStore("انبار دیگر"), QString());
    // A number is accepted only if a store has that id; otherwise it is dropped, not passed on.
    QCOMPARE(BAImport::_resolveStore("999999999"), QString());
    const Table t{{"نام", "انبار"}, {"x", "انبار شعبه"}};
    const BAImportResult r = BAImport::_build(t, {{0, "name"}, {1, "__store"}}, true, false, false, false);
    QCOMPARE(r.rows[0].value("__store"), QString::number(branch));
}

QTEST_GUILESS_MAIN(tst_BAImportMapping)
#include "tst_ba_import_mapping.moc"
