// The person grid's import without its windows: reading, header detection, mapping, the saved
// mapping, building the rows, and applying a result to the grid as one undo step.
#include "TestAccount.h"
#include "XlsxFixtures.h"

#include "bulk/ActivityBulkPersonState.h"
#include "bulk/BPImport.h"
#include "bulk/BPPickersPending.h"
#include "core/MyPreferences.h"
#include "core/grid/BPPickers.h"
#include "core/grid/BPText.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"
#include "person/PersonGroup.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace testdb;
using namespace XlsxFixtures;

// Table below is an alias of this type, so the one declaration serves every Table column in the
// data slots.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

using Table = QList<QStringList>;
using Row = QMap<QString, QString>;

// Writes a mapping as "column:field" entries joined by commas, such as "0:name,1:phone". Unmapped
// columns simply do not appear. The expected texts list columns from left to right, so the
// comparison relies on the mapping being walked in that order.
QString mappingText(const BAImportMapping &m)
{
    QStringList out;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        out << QString::number(it.key()) + QLatin1Char(':') + it.value();
    return out.join(QLatin1Char(','));
}

// Runs the two steps that lead to a proposed mapping: the first row decides whether there is a
// header, and that answer steers _autoMap. The table must have at least one row, since first() on
// an empty list is not allowed. The result also depends on the mapping saved in the preferences,
// which init() empties before each test.
BAImportMapping proposal(const Table &table, bool *header)
{
    *header = BPImport::_looksLikeHeader(table.first());
    BAImportMapping m;
    BPImport::_autoMap(table, BAImport::_columnCount(table), *header, BPImport::fields(), m);
    return m;
}

// Adds a group row and returns its id, which groups() expects to find between # marks. The group
// array is fetched after the insert, so that the new row is already there to be read.
qint64 addGroup(const QString &name)
{
    const qint64 id =
        DB::insert(QStringLiteral("person_group"),
                   {KeyValue(QStringLiteral("name"), name), KeyValue(QStringLiteral("type"), 3)}, false, false);
    PersonGroup::getPersonGroupArray(true);
    return id;
}

} // namespace

// Each test gets a fresh account and emptied import state from init(), while the temporary folder
// is shared by the whole run. The slots call the import's inner steps one by one: reading gives a
// table, the table gives a mapping, both give a result, and the result is applied to a grid state
// object.
class tst_BPImport : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Counts the accounts made so far. QtTest calls init() for each data row too, so a table of
    // ten rows uses ten names.
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;
    // Lives as long as the test object, so files of different tests sit side by side and need
    // different names.
    QTemporaryDir dir;

    // Puts raw bytes into the shared folder and returns the path. The QFile is closed when the
    // function ends, so the bytes are flushed before the caller hands the path to the reader.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bp_import_%1").arg(++serial));
        // The saved mapping, the pending groups and the flags for capped rows and columns are held
        // outside this object; left over from one test, they would change the proposals and checks
        // of the next.
        MyPreferences::setString(QString::fromLatin1(BPImport::kMapPreference), QString());
        BPPickers::clearPending();
        BPImport::clearCapped();
    }
    void cleanup()
    {
        // QtTest runs cleanup() after a failed test as well, so groups left pending by a test that
        // stopped halfway are dropped before the account goes.
        BPPickers::clearPending();
        m_account.reset();
    }

    // QtTest pairs a slot with the one of the same name plus _data, and runs the slots in the
    // order declared here.
    void headerAndMapping_data();
    void headerAndMapping();
    void savedHeaderWinsUnlessTaken();
    void savedMappingFormAndControls();
    void build_data();
    void build();
    void workbookDateCellInTheGridsCalendar();
    void groups();
    void skippedRows();
    void clipboardSources_data();
    void clipboardSources();
    void clipboardCaps();
    void workbookSources();
    void workbookRefusedUnread();
    void workbookRepairOrNot();
    void workbookBombRefused();
    void applyFillsAfterTheLastFilledRow();
    void applyAtTheRowLimit();
    void applyReplaceAndUndo();
    void applyNoticeOrder();
    void editModeRefuses();
};

void tst_BPImport::headerAndMapping_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("mapping");
    QTest::newRow("header by synonyms") << Table{{"نام", "موبایل", "آدرس"}, {"Ali", "0912", "Tehran"}} << true
                                        << "0:name,1:phone,2:address";
    // Persian digits with a Persian thousands mark count as a number, so one such cell makes the
    // first row data. The fields then go by position: name, phone, address.
    QTest::newRow("a number anywhere: by position")
        << Table{{"نام", "۱۲٬۵۰۰", "آدرس"}, {"Ali", "1", "x"}} << false << "0:name,1:phone,2:address";
    // With no other claim on the phone, the national number column is proposed as phone.
    QTest::newRow("national number takes the phone first")
        << Table{{"نام", "شماره ملی"}, {"Ali", "1"}} << true << "0:name,1:phone";
    // The same title gives the national code here, because column 0 already holds the phone.
    QTest::newRow("national number after a phone")
        << Table{{"موبایل", "شماره ملی", "نام"}, {"1", "2", "Ali"}} << true << "0:phone,1:code_shenase_meli,2:name";
    // Exact titles are settled before titles that merely contain a synonym. A single pass from the
    // left would give column 0 the phone and leave the real phone column without it.
    QTest::newRow("an exact title wins over an earlier containing one")
        << Table{{"شماره ملی", "موبایل", "نام"}, {"1", "2", "Ali"}} << true << "0:code_shenase_meli,1:phone,2:name";
    // Column 0 stays unmapped: a title this short would be contained in too many others to count
    // as a partial match.
    QTest::newRow("two letters only when equal") << Table{{"کد", "نام"}, {"x", "Ali"}} << true << "1:name";
    // The first title has a zero-width non-joiner between its words, the second uses the Arabic
    // forms of kaf and yeh; both must still meet the synonyms.
    QTest::newRow("half-spaces and Arabic letters")
        << Table{{"نام\u200cشخص", "كد پستي"}, {"Ali", "1"}} << true << "0:name,1:postal_code";
    QTest::newRow("one column: name only") << Table{{"Ali"}, {"Reza"}} << false << "0:name";
    // Positions cover three fields only, so the fourth column is left for the user to map.
    QTest::newRow("no header, four columns")
        << Table{{"Ali", "0912", "Tehran", "x"}} << false << "0:name,1:phone,2:address";
    // Once a header is found, the unknown title in column 1 is not taken for the phone, as a
    // second column without a header would be.
    QTest::newRow("a header of unknown titles falls back to positions")
        << Table{{"نام", "foo"}, {"Ali", "x"}} << true << "0:name";
}

void tst_BPImport::headerAndMapping()
{
    QFETCH(Table, table);
    QFETCH(bool, header);
    QFETCH(QString, mapping);
    bool found = false;
    const BAImportMapping m = proposal(table, &found);
    // The header is compared first because the mapping follows from it; a wrong detection is then
    // reported as such and not as a wrong mapping.
    QCOMPARE(found, header);
    QCOMPARE(mappingText(m), mapping);
}

void tst_BPImport::savedHeaderWinsUnlessTaken()
{
    const Table table{{"نام", "تلفن"}, {"Ali", "0912"}};
    BAImportMapping saved{{1, QStringLiteral("info")}};
    // Only column 1 is in the mapping, so only its title is remembered, with the field info.
    BPImport::_saveMapping(table, saved, true);
    bool header = false;
    // By its synonyms the second title would be the phone; the saved choice overrides that, and
    // the name column is still found by its title.
    QCOMPARE(mappingText(proposal(table, &header)), QStringLiteral("0:name,1:info"));
    // An earlier column took the saved field: the synonyms decide.
    const Table taken{{"توضیحات", "تلفن", "نام"}, {"x", "0912", "Ali"}};
    // Column 0 is info by its own title. The saved choice would give column 1 the same field
    // twice, so it is passed over and the phone comes back.
    QCOMPARE(mappingText(proposal(taken, &header)), QStringLiteral("0:info,1:phone,2:name"));
    // Without a header row nothing is saved.
    BPImport::_saveMapping(Table{{"Ali", "x"}}, BAImportMapping{{1, QStringLiteral("link")}}, false);
    // Column 1 of that table reads "x", so this is the key that would have been stored if the row
    // had been taken for titles.
    QVERIFY(!BPImport::loadMapping().contains(QStringLiteral("x")));
}

void tst_BPImport::savedMappingFormAndControls()
{
    const QString key = QString::fromLatin1(BPImport::kMapPreference);
    // An older value: one good entry, one with two separators, one with none.
    MyPreferences::setString(key, QStringLiteral("old\u0002link\u0001bad\u0002a\u0002b\u0001none"));
    // Entries are parted by U+0001, title and field by U+0002. An entry needs exactly one U+0002:
    // "bad" has two and "none" has none, so both are passed over and the good one still loads.
    QCOMPARE(BPImport::loadMapping(), (QMap<QString, QString>{{"old", "link"}}));
    const Table table{{"  نام  ", "a\u0001b\u0002name", "تلفن"}, {"Ali", "x", "1"}};
    // The second title contains both separators and would split into false entries when loaded, so
    // it is not saved at all. The first is saved without its outer blanks.
    BPImport::_saveMapping(
        table, BAImportMapping{{0, QStringLiteral("name")}, {1, QStringLiteral("info")}, {2, QStringLiteral("phone")}},
        true);
    const QMap<QString, QString> saved = BPImport::loadMapping();
    QCOMPARE(saved, (QMap<QString, QString>{{"old", "link"}, {"نام", "name"}, {"تلفن", "phone"}}));
    const QString stored = MyPreferences::getString(key);
    // Three entries need two separators between them and one inside each. The malformed entries of
    // the older value are gone, since saving writes only what could be loaded.
    QCOMPARE(stored.count(QChar(0x0001)), 2);
    QCOMPARE(stored.count(QChar(0x0002)), 3);
    // Entries are replaced, never removed.
    BPImport::_saveMapping(Table{{"تلفن"}}, BAImportMapping{{0, QStringLiteral("info")}}, true);
    QCOMPARE(BPImport::loadMapping().value(QStringLiteral("تلفن")), QStringLiteral("info"));
    // The new table had a single column, yet the titles of earlier tables are still remembered.
    QCOMPARE(BPImport::loadMapping().size(), 3);
    MyPreferences::setString(key, QStringLiteral("   "));
    // A value of blanks only loads as no mapping, not as an entry with a blank title.
    QVERIFY(BPImport::loadMapping().isEmpty());
}

void tst_BPImport::build_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("value"); // "-": left out
    // Digits become ASCII and dashes become slashes, so that dates typed in different ways end up
    // in one form.
    QTest::newRow("date with Persian digits") << "birthday"
                                              << "۱۳۶۵-۰۴-۰۹"
                                              << "1365/04/09";
    QTest::newRow("date and time") << "birthday"
                                   << "1365/4/9 10:20"
                                   << "1365/04/09";
    // With two parts nothing tells the year, month and day apart, so only the separator changes
    // and the 3 is not padded.
    QTest::newRow("two parts kept") << "birthday"
                                    << "12-3"
                                    << "12/3";
    // Parts are padded but never reordered: 20.3.2024 stays day first.
    QTest::newRow("day first kept in order") << "birthday"
                                             << "20.3.2024"
                                             << "20/03/2024";
    // Typed text keeps its calendar. A real date cell of the same day becomes 1403/01/01 in
    // workbookDateCellInTheGridsCalendar().
    QTest::newRow("typed ISO date not converted") << "birthday"
                                                  << "2024-03-20T00:00:00"
                                                  << "2024/03/20";
    QTest::newRow("phone digits and blanks") << "phone"
                                             << "۰۹۱۲ ۱۲۳ ۴۵۶۷"
                                             << "09121234567";
    // The stored debt is a bare number; the commas come back only when the grid shows it, as
    // applyFillsAfterTheLastFilledRow() checks.
    QTest::newRow("debt with commas and currency") << "__debt"
                                                   << "2,500,000 تومان"
                                                   << "2500000";
    QTest::newRow("debt decimals") << "__debt"
                                   << "12.50"
                                   << "12.5";
    // The Persian decimal mark becomes a point, and the sign is kept.
    QTest::newRow("debt negative Persian") << "__debt"
                                           << "-۱۲٫۵"
                                           << "-12.5";
    // A cell with no number in it leaves the field out instead of storing a debt of zero.
    QTest::newRow("debt in words left out") << "__debt"
                                            << "صد"
                                            << "-";
    // Overlong cells are shortened to the field's length instead of being refused: 25 digits
    // become 20 here, and 250 letters of a name become 200 below.
    QTest::newRow("postal code cut") << "postal_code" << QString(25, QLatin1Char('1')) << QString(20, QLatin1Char('1'));
    QTest::newRow("name cut") << "name" << QString(250, QChar(0x0628)) << QString(200, QChar(0x0628));
    QTest::newRow("text trimmed") << "info"
                                  << "  a note  "
                                  << "a note";
    QTest::newRow("blank left out") << "address"
                                    << "   "
                                    << "-";
}

void tst_BPImport::build()
{
    QFETCH(QString, key);
    QFETCH(QString, cell);
    QFETCH(QString, value);
    const Table table{{"Ali", cell}};
    // After the table and the mapping come four switches: the first row is a header, rows without
    // a name are skipped, unknown groups are made, and the grid's rows are replaced. A last
    // argument, given only in the calendar test, is 0 for Jalali and 1 for Gregorian.
    const BPImportResult r =
        BPImport::_build(table, BAImportMapping{{0, QStringLiteral("name")}, {1, key}}, false, false, false, false);
    QCOMPARE(r.rows.size(), 1);
    // A missing key and an empty value look the same through value(), so a field that was left out
    // is checked with contains().
    if (value == QLatin1String("-"))
        QVERIFY2(!r.rows[0].contains(key), qPrintable(r.rows[0].value(key)));
    else
        QCOMPARE(r.rows[0].value(key), value);
}

void tst_BPImport::workbookDateCellInTheGridsCalendar()
{
    // A date cell reaches the table as the reader's Gregorian date-time; the grid keeps Jalali
    // dates unless it is set to Gregorian.
    const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
    QVERIFY(writeXlsx(path, [](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *date = workbook_add_format(wb);
        // A workbook stores a date as a plain number; this format is what marks the cell as a date
        // for the reader.
        format_set_num_format(date, "yyyy-mm-dd");
        worksheet_write_string(ws, 0, 0, "نام", nullptr);
        worksheet_write_string(ws, 0, 1, "تاریخ تولد", nullptr);
        worksheet_write_string(ws, 1, 0, "Ali", nullptr);
        // 20 March 2024 is the first day of the Jalali year 1403, so a conversion that is off by
        // one day would also show the wrong year.
        lxw_datetime day = {2024, 3, 20, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 1, &day, date);
        worksheet_write_string(ws, 2, 0, "Reza", nullptr);
        worksheet_write_string(ws, 2, 1, "1402/5/3", nullptr);
    }));
    const BPImport::Read read = BPImport::_readExcelFile(path);
    QCOMPARE(int(read.outcome), int(BPImport::Read::Outcome::Table));
    bool header = false;
    const BAImportMapping m = proposal(read.table, &header);
    QVERIFY(header);
    QCOMPARE(mappingText(m), QStringLiteral("0:name,1:birthday"));
    const BPImportResult jalali = BPImport::_build(read.table, m, true, false, false, false, 0);
    QCOMPARE(jalali.rows.value(0).value("birthday"), QStringLiteral("1403/01/01"));
    // This cell is text, not a date cell, so it is only padded, and it reads the same under both
    // calendars.
    QCOMPARE(jalali.rows.value(1).value("birthday"), QStringLiteral("1402/05/03"));
    const BPImportResult gregorian = BPImport::_build(read.table, m, true, false, false, false, 1);
    QCOMPARE(gregorian.rows.value(0).value("birthday"), QStringLiteral("2024/03/20"));
    QCOMPARE(gregorian.rows.value(1).value("birthday"), QStringLiteral("1402/05/03"));
}

void tst_BPImport::groups()
{
    const qint64 special = addGroup(QStringLiteral("ویژه"));
    // The cells use the Persian comma, the slash and the semicolon as separators. The last cell
    // names one group twice.
    const Table table{{"a", "ویژه، تازه"}, {"b", "تازه"}, {"c", "تازه / ویژه ; ویژه"}};
    const BAImportMapping m{{0, QStringLiteral("name")}, {1, QStringLiteral("person_group")}};
    // The run without new groups has to come first, because the second run leaves a pending group
    // behind and the check for an empty list would fail.
    const BPImportResult off = BPImport::_build(table, m, false, false, false, false);
    QCOMPARE(off.groupsMade, 0);
    QCOMPARE(off.rows[0].value("person_group"), QStringLiteral("#%1#").arg(special));
    // The only name in this row is unknown, so the field is left out and not stored as an empty
    // list.
    QVERIFY(!off.rows[1].contains("person_group"));
    QVERIFY(BPPickers::pending().isEmpty());

    const BPImportResult on = BPImport::_build(table, m, false, false, true, false);
    // The new name stands in three rows but makes one pending group, and all three rows refer to
    // its id.
    QCOMPARE(on.groupsMade, 1);
    const QMap<qint64, QString> pending = BPPickers::pending();
    QCOMPARE(pending.size(), 1);
    const qint64 fresh = pending.firstKey();
    QCOMPARE(pending.value(fresh), QStringLiteral("تازه"));
    // Ids follow the order of the names in the cell, and neighbours share one # mark, as in #5#9#.
    QCOMPARE(on.rows[0].value("person_group"), QStringLiteral("#%1#%2#").arg(special).arg(fresh));
    QCOMPARE(on.rows[1].value("person_group"), QStringLiteral("#%1#").arg(fresh));
    // The repeated name is stored once: three names in the cell give two ids.
    QCOMPARE(on.rows[2].value("person_group"), QStringLiteral("#%1#%2#").arg(fresh).arg(special));
}

void tst_BPImport::skippedRows()
{
    // Under the header are four rows: one full, one blank, one with a phone but no name, and one
    // with a name but no phone.
    const Table table{{"نام", "تلفن"}, {"Ali", "1"}, {"", ""}, {"", "2"}, {"Reza", ""}};
    const BAImportMapping m{{0, QStringLiteral("name")}, {1, QStringLiteral("phone")}};
    const BPImportResult kept = BPImport::_build(table, m, true, false, false, true);
    QCOMPARE(kept.rows.size(), 4);
    // Without skipping, a blank row inside the table keeps its place as an empty row, so the rows
    // after it do not move up.
    QCOMPARE(kept.rows[1], Row());
    QCOMPARE(kept.rows[2], (Row{{"phone", "2"}}));
    QCOMPARE(kept.skipped, 0);
    QVERIFY(kept.replace);
    const BPImportResult skipped = BPImport::_build(table, m, true, true, false, false);
    QCOMPARE(skipped.rows.size(), 2);
    // The blank row and the nameless one both count as skipped; a missing phone is no reason to
    // skip Reza.
    QCOMPARE(skipped.skipped, 2);
    QVERIFY(!skipped.replace);
}

void tst_BPImport::clipboardSources_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<Table>("table");
    using O = BPImport::Read::Outcome;
    // Rows holding only blanks and tabs are cut at both ends, but the one between Ali and Reza
    // stays, with its two empty cells.
    QTest::newRow("blank rows at both ends") << "\t\r\n \r\nAli\t1\r\n\t\r\nReza\t2\r\n\r\n  \t \r\n"
                                             << int(O::Table) << Table{{"Ali", "1"}, {"", ""}, {"Reza", "2"}};
    // Inside quotes a tab or a line break belongs to the cell, and a doubled quote stands for one.
    QTest::newRow("quoted cells keep tabs and breaks")
        << "\"a\tb\"\t\"line1\nline2\"\t\"say \"\"hi\"\"\"\n"
        << int(O::Table) << Table{{"a\tb", "line1\nline2", "say \"hi\""}};
    QTest::newRow("cells not trimmed") << " Ali \t 1\n" << int(O::Table) << Table{{" Ali ", " 1"}};
    // Text with nothing but blank rows is reported as Empty, so a Table outcome comes with at
    // least one row.
    QTest::newRow("blank") << " \r\n\t\n" << int(O::Empty) << Table{};
    // The bound is inclusive: one character more is refused outright, not shortened, while the
    // next row is exactly at the bound and passes.
    QTest::newRow("too long") << QString(BPImport::kMaxClipboardChars + 1, QLatin1Char('a')) << int(O::TooLong)
                              << Table{};
    QTest::newRow("at the bound") << QString(BPImport::kMaxClipboardChars, QLatin1Char('a')) << int(O::Table)
                                  << Table{{QString(BPImport::kMaxClipboardChars, QLatin1Char('a'))}};
}

void tst_BPImport::clipboardSources()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(Table, table);
    const BPImport::Read read = BPImport::_readClipboardText(text);
    // The outcome is compared as an int because the data column is declared as int.
    QCOMPARE(int(read.outcome), outcome);
    QCOMPARE(read.table, table);
}

void tst_BPImport::clipboardCaps()
{
    QStringList lines;
    for (int i = 0; i < 6000; ++i)
        lines << QStringLiteral("p%1\t%1").arg(i);
    // Each line uses its number in both cells, so the last row kept tells where the reading
    // stopped.
    BPImport::Read read = BPImport::_readClipboardText(lines.join(QLatin1Char('\n')));
    // The cap leaves 5,001 of the 6,000 lines, p0 to p5000: room for a header and 5,000 rows,
    // which is also the most the grid takes in applyAtTheRowLimit().
    QCOMPARE(read.table.size(), 5001);
    QCOMPARE(read.table.last().first(), QStringLiteral("p5000"));
    QVERIFY(BPImport::rowsCapped());
    QVERIFY(!BPImport::columnsCapped());

    QStringList cells;
    for (int i = 0; i < 70; ++i)
        cells << QString::number(i);
    read = BPImport::_readClipboardText(QStringLiteral("a\tb\n") + cells.join(QLatin1Char('\t')));
    QVERIFY(!BPImport::rowsCapped()); // each read starts afresh
    QVERIFY(BPImport::columnsCapped());
    // Of the cells 0 to 69 the first 64 stay, so the last one is 63.
    QCOMPARE(read.table[1].size(), 64);
    QCOMPARE(read.table[1].last(), QStringLiteral("63"));
    // Rows keep their own lengths; the short one is not padded to the widest.
    QCOMPARE(read.table[0].size(), 2);
}

void tst_BPImport::workbookSources()
{
    const QString path = dir.filePath(QStringLiteral("book.XLSX"));
    // Sheet rows are numbered from 0 here. Row 0 stays blank, 1 is the header, 2 and 4 hold names,
    // 3 is blank, 5 is too wide, and 6 to 5009 are filler that runs past the row cap.
    QVERIFY(writeXlsx(path, [](lxw_workbook *wb) {
        workbook_add_worksheet(wb, nullptr); // an empty first sheet is passed over
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 1, 0, "  نام ", nullptr);
        // The text "null" in a cell counts as blank, so the header row comes back with a single
        // cell.
        worksheet_write_string(ws, 1, 1, "null", nullptr);
        worksheet_write_string(ws, 2, 0, "Ali", nullptr);
        worksheet_write_number(ws, 2, 1, 12.5, nullptr);
        worksheet_write_string(ws, 4, 0, "Reza", nullptr);
        for (int c = 0; c < 70; ++c)
            worksheet_write_number(ws, 5, lxw_col_t(c), c, nullptr);
        for (int r = 6; r < 5010; ++r)
            worksheet_write_string(ws, lxw_row_t(r), 0, "x", nullptr);
    }));
    const BPImport::Read read = BPImport::_readExcelFile(path);
    QCOMPARE(int(read.outcome), int(BPImport::Read::Outcome::Table));
    // The walk takes 5,001 sheet rows (the blank first one among them), then the edges go.
    QCOMPARE(read.table.size(), 5000);
    // Cells of a workbook are trimmed while being read, unlike cells pasted from the clipboard.
    QCOMPARE(read.table[0], QStringList{"نام"});
    QCOMPARE(read.table[1], (QStringList{"Ali", "12.5"}));
    // This is sheet row 3: a blank row between filled ones is kept, as an empty list.
    QCOMPARE(read.table[2], QStringList());
    // Sheet row 5 is at index 4 since the blank first row is gone; its 70 cells are cut to 64.
    QCOMPARE(read.table[4].size(), 64);
    QVERIFY(BPImport::rowsCapped());
    QVERIFY(BPImport::columnsCapped());
}

void tst_BPImport::workbookRefusedUnread()
{
    using O = BPImport::Read::Outcome;
    // The file exists and is readable, so the refusal rests on its extension alone.
    QCOMPARE(int(BPImport::_readExcelFile(write(QStringLiteral("people.csv"), "a,b\n")).outcome), int(O::WrongName));
    // A sparse file of 13 MiB: refused by its size before a byte of it is read.
    const QString big = dir.filePath(QStringLiteral("big.xlsx"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Growing an empty file sets its length without writing content, which is enough for a
        // check of the size.
        QVERIFY(f.resize(13 * 1024 * 1024));
    }
    QCOMPARE(int(BPImport::_readExcelFile(big).outcome), int(O::TooBig));
    QCOMPARE(
        BPText::importFileTooBig(12),
        QStringLiteral(
            "حجم فایل بیشتر از 12 مگابایت است. فایل را کوچک‌تر کن یا به چند بخش "
            "تقسیم کن."));
    // A file that cannot be opened has no outcome of its own and is reported like one without
    // rows.
    QCOMPARE(int(BPImport::_readExcelFile(dir.filePath(QStringLiteral("missing.xlsx"))).outcome), int(O::Empty));
}

void tst_BPImport::workbookRepairOrNot()
{
    using O = BPImport::Read::Outcome;
    // A cell past Excel's last column that carries nothing: the reader refuses it, the repair
    // removes it.
    Book b;
    // Cells refer to these strings by position from 0: the header cell asks for 2, the third
    // entry, and the next row for 1.
    b.sharedStrings = sharedStringsXml({"نام", "Ali", "نام"});
    // Excel's last column is XFD, so XFE is one past it. That cell has a style but no value, so
    // removing it loses no data.
    b.sheets = {sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"XFE1\" s=\"1\"/></row>"
                         "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>")};
    const BPImport::Read mended = BPImport::_readExcelFile(write(QStringLiteral("mended.xlsx"), book(b)));
    QCOMPARE(int(mended.outcome), int(O::Table));
    QCOMPARE(mended.table, (Table{{"نام"}, {"Ali"}}));
    // Nothing the repair can mend: the workbook part is refused before any row.
    b.extra = {{QStringLiteral("xl/workbook.xml"), "<!DOCTYPE w><workbook/>"}};
    // The sheet is the one that was just mended, so the refusal can only come from the document
    // type in the workbook part.
    QCOMPARE(int(BPImport::_readExcelFile(write(QStringLiteral("refused.xlsx"), book(b))).outcome), int(O::Empty));
    // The .xls name is accepted, since the outcome is not WrongName; it is the content, not being
    // a zip archive, that yields no table.
    QCOMPARE(int(BPImport::_readExcelFile(write(QStringLiteral("old.xls"), "\xD0\xCF\x11\xE0 not a zip")).outcome),
             int(O::Empty));
    // A sheet damaged after its first rows keeps the rows read before the damage.
    Book cut;
    // Rows 1 and 2 are complete. In row 3 a cell is still open when the row ends, so the XML
    // breaks there.
    cut.sheets = {sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>نام</t></is></c></row>"
                           "<row r=\"2\"><c t=\"inlineStr\"><is><t>Ali</t></is></c></row><row r=\"3\"><c></row>")};
    const BPImport::Read partial = BPImport::_readExcelFile(write(QStringLiteral("cut.xlsx"), book(cut)));
    QCOMPARE(int(partial.outcome), int(O::Table));
    QCOMPARE(partial.table, (Table{{"نام"}, {"Ali"}}));
}

void tst_BPImport::workbookBombRefused()
{
    // The styles part inflates to 64 MiB, eight times its cap, from a file of some hundred KiB,
    // well under the file bound: the reader stops at the cap and nothing is imported.
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    QVERIFY(writeBomb(path, 64 * XlsxLimits::kMiB, QStringLiteral("xl/styles.xml"), "<styleSheet>", "</styleSheet>"));
    // If the packed file were over this bound it would be refused as TooBig before unpacking, and
    // the cap on the part would not be tested.
    QVERIFY(QFileInfo(path).size() < BPImport::kMaxFileBytes);
    const BPImport::Read read = BPImport::_readExcelFile(path);
    QCOMPARE(int(read.outcome), int(BPImport::Read::Outcome::Empty));
}

void tst_BPImport::applyFillsAfterTheLastFilledRow()
{
    _ActivityBulkPersonState s;
    s.initState();
    s._addRows(5);
    // Row 1 is filled while row 0 above it stays empty, so the import has to look for the last
    // filled row and not the first empty one.
    s._set(*s.row(1), s._nameColumn, QStringLiteral("kept"));
    const int historyBefore = s._historyTick();
    BPImportResult r;
    r.rows = {{{"name", "Ali"}, {"link", "https://a.example"}}, {{"name", "Reza"}, {"__debt", "2500000"}}};
    s._applyImport(r);
    QStringList names;
    for (int i = 0; i < s.rowCount(); ++i)
        names << s._typed(*s.row(i), s._nameColumn);
    // The empty rows above the last filled one stay; those after it give way to the import.
    QCOMPARE(names, (QStringList{"", "kept", "Ali", "Reza", ""}));
    // The result holds the bare number; the grid gives it back grouped in threes.
    QCOMPARE(s._typed(*s.row(3), *BPColumns::byKey(QStringLiteral("__debt"))), QStringLiteral("2,500,000"));
    QVERIFY(s._historyTick() > historyBefore);
    // Counts the old row and the two imported ones; the empty rows do not count.
    QCOMPARE(s.filledCount(), 3);
    QStringList shown;
    for (const BPColumn &c : s._columns)
        shown << c.key;
    // The link and debt columns join the shown ones at their usual places.
    QCOMPARE(shown, (QStringList{"person_group", "phone", "address", "__debt", "link"}));
    // An import counts as an edit, so the draft is waiting to be saved afterwards.
    QVERIFY(s.keeper()->pending());
}

void tst_BPImport::applyAtTheRowLimit()
{
    _ActivityBulkPersonState s;
    s.initState();
    // 4,990 rows leave room for ten more, half of the twenty in the result.
    s._addRows(4990);
    s._filling = true;
    for (int i = 0; i < 4990; ++i)
        s._set(*s.row(i), s._nameColumn, QStringLiteral("p%1").arg(i));
    s._filling = false;
    // The names are set with _filling on, so the counts are taken once over all rows when it is
    // off again.
    s._recountAll();
    BPImportResult r;
    for (int i = 0; i < 20; ++i)
        r.rows.append({{"name", QStringLiteral("n%1").arg(i)}});
    QString shown;
    // This hook stands in for the message window and keeps its text for the check at the end.
    s._importUi.message = [&](const QString &, const QString &text) { shown = text; };
    s._applyImport(r);
    // The grid is full at 5,000, so no empty row follows the import as it does in smaller grids.
    QCOMPARE(s.rowCount(), 5000);
    // Rows n0 to n9 take indexes 4990 to 4999; n10 to n19 are the ones cut.
    QCOMPARE(s._typed(*s.row(4999), s._nameColumn), QStringLiteral("n9"));
    // The notice joins both facts: ten rows added and ten left out.
    QCOMPARE(shown, BPText::importAdded(10) + BPText::importTruncated(10));
}

void tst_BPImport::applyReplaceAndUndo()
{
    _ActivityBulkPersonState s;
    s.initState();
    // Over an empty grid the replace asks nothing.
    int asked = 0;
    // This stub counts the question but never runs the work, so if it were asked, the rows would
    // also stay unchanged.
    s._importUi.confirm = [&](const QString &, const QString &, std::function<void()>) { ++asked; };
    s._importUi.message = [](const QString &, const QString &) {};
    s._addRows(1);
    BPImportResult r;
    r.replace = true;
    r.rows = {{{"name", "Ali"}}, {{"name", "Reza"}}};
    s._applyImport(r);
    QCOMPARE(asked, 0);
    // The two imported rows take the place of the empty one, and an empty row follows them.
    QCOMPARE(s.rowCount(), 3);
    QCOMPARE(s._typed(*s.row(0), s._nameColumn), QStringLiteral("Ali"));

    // Over filled rows it asks first; "بله" replaces them, and one undo brings them back.
    std::function<void()> yes;
    QString question;
    // Keeps the work instead of running it, so the test can look at the grid between the question
    // and the answer.
    s._importUi.confirm = [&](const QString &, const QString &text, std::function<void()> work) {
        question = text;
        yes = std::move(work);
    };
    // The result still has replace set from the first part; only its rows change.
    r.rows = {{{"name", "Sara"}}};
    s._applyImport(r);
    QCOMPARE(question, QStringLiteral("همه ردیف‌های فعلی پاک می‌شوند. مطمئنی؟"));
    QCOMPARE(s.rowCount(), 3); // nothing before the answer
    yes();
    QCOMPARE(s.rowCount(), 2);
    QCOMPARE(s._typed(*s.row(0), s._nameColumn), QStringLiteral("Sara"));
    // Clearing the old rows and adding the new ones form a single step: one undo brings back Ali,
    // Reza and the closing empty row.
    s._undoOnce();
    QCOMPARE(s.rowCount(), 3);
    QCOMPARE(s._typed(*s.row(0), s._nameColumn), QStringLiteral("Ali"));
    QCOMPARE(s._typed(*s.row(1), s._nameColumn), QStringLiteral("Reza"));
    s._redoOnce();
    QCOMPARE(s._typed(*s.row(0), s._nameColumn), QStringLiteral("Sara"));

    // Nothing to apply, or a result of no rows: nothing changes.
    const int tick = s._historyTick();
    s._applyImport(std::nullopt);
    s._applyImport(BPImportResult{});
    // An unchanged tick shows that no empty undo step was recorded either.
    QCOMPARE(s._historyTick(), tick);
}

void tst_BPImport::applyNoticeOrder()
{
    _ActivityBulkPersonState s;
    s.initState();
    QString title;
    QString text;
    s._importUi.message = [&](const QString &t, const QString &d) {
        title = t;
        text = d;
    };
    BPImportResult r;
    for (int i = 0; i < 5; ++i)
        r.rows.append({{"name", QStringLiteral("n%1").arg(i)}});
    // The counts are set by hand, without _build, so the wording of the notice is tested on its
    // own.
    r.skipped = 2;
    r.groupsMade = 1;
    s._applyImport(r);
    QCOMPARE(title, QStringLiteral("ورود اطلاعات از اکسل"));
    // The skipped rows follow the added ones on the same line, and the new groups come on a line
    // of their own. The last part says that groups are made on saving, as they are only pending
    // until then.
    QCOMPARE(text, QStringLiteral("5 ردیف اضافه شد  ( 2 ردیف بدون نام نادیده گرفته شد )\n1 گروه جدید هنگام ثبت "
                                  "ساخته می‌شود"));
}

void tst_BPImport::editModeRefuses()
{
    const qint64 id = DB::insert(QStringLiteral("person"),
                                 {KeyValue(QStringLiteral("person_id"), 9101), KeyValue(QStringLiteral("name"), "Ali")},
                                 false, false);
    // Ids given to the constructor open existing persons for editing; the other tests pass none
    // and get the entry of new persons.
    _ActivityBulkPersonState s({id});
    s.initState();
    int reads = 0;
    // Neither reader calls its answer back, so a count above zero would show that the refusal came
    // too late.
    s._importUi.readClipboard = [&](_ActivityBulkPersonState::ImportAnswer) { ++reads; };
    s._importUi.readFile = [&](const QString &, _ActivityBulkPersonState::ImportAnswer) { ++reads; };
    // The spy has to be connected before the two calls, as it records only signals sent after it
    // is made.
    QSignalSpy notices(&s, &_ActivityBulkPersonState::notice);
    s._pasteFromExcel();
    // No such file is needed: the refusal comes before anything is opened.
    s._importFile(QStringLiteral("/tmp/x.xlsx"));
    QCOMPARE(reads, 0);
    // Each way in gives its own notice, one for the paste and one for the file.
    QCOMPARE(notices.size(), 2);
    QCOMPARE(
        notices.first().first().toString(),
        QStringLiteral("ورود از اکسل فقط در حالت ثبت اشخاص جدید کار می‌کند."));
}

// The macro creates the application object before the test object, so the fields of the class are
// built with it in place. The .moc include after it is needed because a class with Q_OBJECT is
// defined in this .cpp.
QTEST_MAIN(tst_BPImport)
#include "tst_bp_import.moc"
