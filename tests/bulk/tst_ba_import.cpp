/*
 * Checks the import side of BAImport against workbooks built in memory and against pasted text:
 * trimming a table, repairing an .xlsx package, decoding with a repair in between, reading a file
 * and splitting clipboard text. Functions ending in _data supply the rows for the test of the same
 * name. A logging filter and a message handler, both installed once before the first test, put the
 * import's own messages into g_log, which is emptied before each test and each data row. Several
 * tests read g_log back, so its exact contents are part of what is checked.
 */
#include "XlsxFixtures.h"

#include "bulk/BAImport.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

using namespace XlsxFixtures;

// QTest columns and QFETCH pass values through Qt's meta-type system, so the type is declared
// here. The macro has to stand outside any namespace, which is why it spells the type out ahead of
// the Table alias below.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

using Table = QList<QStringList>;

QStringList g_log;
// The filter that was active before this one. It is still null while installFilter runs, because
// that call already passes the registered categories to the new filter before it returns the old
// one.
QLoggingCategory::CategoryFilter g_filter = nullptr;

// The tests' environment turns debug messages off; the import's own category is turned on.
void enableImportLog(QLoggingCategory *category)
{
    // The earlier filter goes first so that its rules still hold for other categories. The null
    // check covers the calls made from within installFilter itself.
    if (g_filter)
        g_filter(category);
    // Runs after the earlier filter, so this setting overrides whatever that one decided about
    // debug messages here.
    if (qstrcmp(category->categoryName(), "kestrova.bulk.import") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// Takes the place of the previous handler and forwards nothing: messages of other categories are
// dropped, so g_log can be compared as a whole.
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Wrapping the category in a QByteArray compares its text rather than the pointer, and turns a
    // null category into an empty string.
    if (QByteArray(context.category) == "kestrova.bulk.import")
        g_log << message;
}

// The text of one part of a package.
QByteArray partOf(const QByteArray &archive, const QString &name)
{
    QBuffer buffer;
    buffer.setData(archive);
    XlsxPackage package;
    // An archive that cannot be opened gives an empty array. The buffer is declared before the
    // package, so it is destroyed after it.
    if (!package.open(&buffer))
        return {};
    QByteArray out;
    package.readAll(package.find(name), XlsxLimits::kMiB, &out);
    return out;
}

// Entry names in the order the package lists them, so comparing two results checks the order as
// well as the presence of the entries.
QStringList namesOf(const QByteArray &archive)
{
    QBuffer buffer;
    buffer.setData(archive);
    XlsxPackage package;
    QStringList names;
    if (package.open(&buffer))
        for (const auto &e : package.entries())
            names << e.name;
    return names;
}

} // namespace

// QtTest finds the private slots through the meta-object: initTestCase runs once at the start,
// init before each test and each data row, and the rest as tests or as their data.
class tst_BAImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // installFilter hands back the filter it replaces; enableImportLog needs it to keep the
        // surrounding rules working.
        g_filter = QLoggingCategory::installFilter(enableImportLog);
        qInstallMessageHandler(captureLog);
    }
    void init() { g_log.clear(); }

    void clean_data();
    void clean();
    void mergesDuplicateSharedStrings();
    void repairCells_data();
    void repairCells();
    void repairWithoutSharedStrings();
    void repairRefuses_data();
    void repairRefuses();
    void decodeRepairsOnce();
    void decodeReportsTheFirstFailure();
    void excelFile_data();
    void excelFile();
    void clipboard_data();
    void clipboard();
    void clipboardBounds();
};

void tst_BAImport::clean_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<Table>("cleaned");
    // Cells of white space count as empty: of seven rows, the two before "a" and the two after "b"
    // go. The empty row between them stays, so rows inside the data keep their distance.
    QTest::newRow("edges dropped, the middle kept")
        << Table{{}, {" ", "\t"}, {"a"}, {""}, {"", "b"}, {" "}, {}} << Table{{"a"}, {""}, {"", "b"}};
    QTest::newRow("only empty rows") << Table{{}, {" "}, {"", ""}} << Table{};
    QTest::newRow("nothing to drop") << Table{{"x"}} << Table{{"x"}};
}

void tst_BAImport::clean()
{
    QFETCH(Table, table);
    QFETCH(Table, cleaned);
    QCOMPARE(BAImport::_clean(table), cleaned);
}

void tst_BAImport::mergesDuplicateSharedStrings()
{
    // A, B, A, C become A, B, C: cells of 2 move to 0, of 3 to 2; 0 and 1 stay as they are.
    Book b;
    b.sharedStrings = sharedStringsXml({"A", "B", "A", "C"});
    b.sheets = {sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                         "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>")};
    const QByteArray bytes = book(b);

    QBuffer buffer;
    QBuffer other; // both outlive the package that reads them
    buffer.setData(bytes);
    XlsxPackage package;
    QVERIFY(package.open(&buffer));
    // indexMap gives the new index for each old one; rebuiltPart is set only when the string table
    // itself has to change.
    const auto strings = BAImport::_repairSharedStrings(package);
    QVERIFY(strings && strings->indexMap && strings->rebuiltPart);
    QCOMPARE(*strings->indexMap, (QList<int>{0, 1, 0, 2}));
    const QByteArray part = *strings->rebuiltPart;
    // uniqueCount follows the three entries that are left, while count is 4 and is not lowered
    // with them.
    QVERIFY2(part.contains("uniqueCount=\"3\"") && part.contains("count=\"4\""), part.constData());
    QCOMPARE(part.count("<si>"), 3);

    const auto repaired = BAImport::repairExcelBytes(bytes);
    QVERIFY(repaired);
    // Counts the cells whose index changed, C1 and D1, not each shared cell that was looked up.
    QCOMPARE(repaired->remappedCells, 2);
    QCOMPARE(repaired->skippedCells, 0);
    // Every entry in its old order, the unchanged ones as they were.
    QCOMPARE(namesOf(repaired->bytes), namesOf(bytes));
    QCOMPARE(partOf(repaired->bytes, QStringLiteral("xl/workbook.xml")),
             partOf(bytes, QStringLiteral("xl/workbook.xml")));
    XlsxSheet sheet;
    QString error;
    QVERIFY2(XlsxReader::readBytes(repaired->bytes, &sheet, &error), qPrintable(error));
    // The merge must not show in the result: after the repair the reader still finds the four
    // texts in their old places.
    QCOMPARE(sheet.rows, (Table{{"A", "B", "A", "C"}}));

    // Without a duplicate there is nothing to rewrite.
    b.sharedStrings = sharedStringsXml({"A", "<r><t>A</t></r>"}); // same text, other markup
    // QBuffer::setData does nothing on an open buffer, so the second book gets a buffer of its
    // own.
    other.setData(book(b));
    QVERIFY(package.open(&other));
    const auto distinct = BAImport::_repairSharedStrings(package);
    // Entries are compared by markup, not by text alone. Merging on the text would give one of the
    // cells the other's formatting.
    QVERIFY(distinct && distinct->indexMap && !distinct->rebuiltPart);
    QCOMPARE(*distinct->indexMap, (QList<int>{0, 1}));
}

void tst_BAImport::repairCells_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("remapped");
    QTest::addColumn<QByteArray>("kept"); // what the repaired sheet still holds
    QTest::addColumn<QByteArray>("gone");
    // Five distinct shared strings.
    QTest::newRow("an index past the table")
        << QByteArray("<c r=\"A1\" t=\"s\"><v>7</v></c>") << 1 << 0 << QByteArray() << QByteArray("A1");
    // With t="s" the value has to be an index, and here there is none, so the cell goes in spite
    // of its formula. The last row shows that a formula in an ordinary cell stays.
    QTest::newRow("a shared cell with only a formula")
        << QByteArray("<c r=\"A1\" t=\"s\"><f>B1</f></c>") << 1 << 0 << QByteArray() << QByteArray("A1");
    QTest::newRow("a position and a style only") << QByteArray("<c r=\"A1\" s=\"3\"/><c r=\"B1\"><v>2</v></c>") << 1
                                                 << 0 << QByteArray("B1") << QByteArray("A1");
    // The blank counts as content in an ordinary cell. The next row has the same blank in a shared
    // cell, where it is no valid index, so that cell is removed.
    QTest::newRow("a blank value is not empty")
        << QByteArray("<c r=\"A1\"><v> </v></c>") << 0 << 0 << QByteArray("A1") << QByteArray();
    QTest::newRow("a blank shared index is removed")
        << QByteArray("<c r=\"A1\" t=\"s\"><v> </v></c>") << 1 << 0 << QByteArray() << QByteArray("A1");
    QTest::newRow("a negative or broken index")
        << QByteArray("<c r=\"A1\" t=\"s\"><v>-1</v></c><c r=\"B1\" t=\"s\"><v>x</v></c>") << 2 << 0 << QByteArray()
        << QByteArray("B1");
    // Neither cell refers to the shared table: the first carries its own text, and the second has
    // a formula that can be worked out without a stored value.
    QTest::newRow("inline strings and formulas stay")
        << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>i</t></is></c><c r=\"B1\"><f>1+1</f></c>") << 0 << 0
        << QByteArray("B1") << QByteArray();
}

void tst_BAImport::repairCells()
{
    QFETCH(QByteArray, cells);
    QFETCH(int, skipped);
    QFETCH(int, remapped);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, gone);
    Book b;
    // Valid indexes run from 0 to 4. As no string occurs twice, no index has to move, so each row
    // expects 0 remapped cells.
    b.sharedStrings = sharedStringsXml({"a", "b", "c", "d", "e"});
    b.sheets = {sheetXml("<row r=\"1\">" + cells + "</row>")};
    const QByteArray bytes = book(b);
    const auto repaired = BAImport::repairExcelBytes(bytes);
    QVERIFY(repaired);
    QCOMPARE(repaired->skippedCells, skipped);
    QCOMPARE(repaired->remappedCells, remapped);
    const QByteArray sheet = partOf(repaired->bytes, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The quotes make the search match a whole attribute value, so "A1" is not found inside "A10".
    // An empty expectation means there is nothing to look for.
    if (!kept.isEmpty())
        QVERIFY2(sheet.contains(QByteArray("\"" + kept + "\"")), sheet.constData());
    if (!gone.isEmpty())
        QVERIFY2(!sheet.contains(QByteArray("\"" + gone + "\"")), sheet.constData());
    // With nothing to change the part must come back byte for byte, not parsed and written again.
    if (skipped + remapped == 0)
        QCOMPARE(sheet, partOf(bytes, QStringLiteral("xl/worksheets/sheet1.xml"))); // copied as it was
}

void tst_BAImport::repairWithoutSharedStrings()
{
    // Without a shared-string part only the empty cells go; shared cells are left alone.
    Book b;
    b.sheets = {
        sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c><c r=\"B1\"/><c r=\"C1\" t=\"s\"><v>x</v></c></row>")};
    const auto repaired = BAImport::repairExcelBytes(book(b));
    QVERIFY(repaired);
    QCOMPARE(repaired->skippedCells, 1);
    QCOMPARE(repaired->remappedCells, 0);
    const QByteArray sheet = partOf(repaired->bytes, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(sheet.contains("\"A1\"") && sheet.contains("\"C1\"") && !sheet.contains("\"B1\""));
    // The text is written with the predefined entities.
    b.sheets = {
        sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &amp; &lt;b&gt;</t></is></c><c r=\"B1\"/></row>")};
    // The empty B1 is there to force a change. Without one the sheet would be copied as it was,
    // and the escaping of the written text would go untested.
    const auto escaped = BAImport::repairExcelBytes(book(b));
    QVERIFY(escaped);
    XlsxSheet read;
    QString error;
    QVERIFY(XlsxReader::readBytes(escaped->bytes, &read, &error));
    QCOMPARE(read.rows, (Table{{"a & <b>"}}));
}

void tst_BAImport::repairRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // The second column is a fragment that has to appear in the error text, not the whole message.
    QTest::newRow("not a ZIP archive") << QByteArray("\xD0\xCF\x11\xE0 old workbook") << "not a ZIP archive";
    // The lambda is called on the spot, so each row gets a fresh Book and nothing carries over
    // from the row before.
    QTest::newRow("a worksheet that is no XML") << [] {
        Book b;
        b.sheets = {"<worksheet><sheetData><row></sheetData>"};
        return book(b);
    }() << "XML";
    QTest::newRow("a worksheet with a document type") << [] {
        Book b;
        b.sheets = {"<!DOCTYPE w [<!ENTITY e \"e\">]><worksheet/>"};
        return book(b);
    }() << "document type";
    // The bytes FF and FE never occur in valid UTF-8, so the part contradicts its own declaration.
    // The repair must fail rather than pass on replaced characters.
    QTest::newRow("a malformed UTF-8 worksheet") << [] {
        Book b;
        b.sheets = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>\xff\xfe"
            "</t></is></c><c/></row></sheetData></worksheet>"};
        return book(b);
    }() << "XML";
}

void tst_BAImport::repairRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QString error;
    QVERIFY(!BAImport::repairExcelBytes(bytes, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
}

void tst_BAImport::decodeRepairsOnce()
{
    // A cell that names a column past Excel's last and carries nothing fails the reader; the
    // repair removes it and the second read succeeds, with the counts in the debug log.
    Book b;
    // Index 2 repeats index 0, so the repair moves A1 from 2 to 0. That is the one remapped cell
    // in the log line below; XFE1 is the one skipped cell.
    b.sharedStrings = sharedStringsXml({"x", "y", "x"});
    b.sheets = {sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"XFE1\" s=\"1\"/></row>")};
    XlsxSheet sheet;
    QString error;
    // Makes sure the plain read does fail. If it succeeded, the decode below would prove nothing
    // about the repair.
    QVERIFY(!XlsxReader::readBytes(book(b), &sheet, &error));
    QVERIFY2(BAImport::_decodeExcel(book(b), &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.rows, (Table{{"x"}}));
    QCOMPARE(g_log,
             QStringList{QStringLiteral(
                 "BAImport: skipped 1 empty formatted cells and remapped 1 shared-string cells before importing.")});
}

void tst_BAImport::decodeReportsTheFirstFailure()
{
    // The workbook part itself is refused; the repair leaves it as it is and changes no cell.
    Book b;
    b.sheets = {sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")};
    b.extra = {{QStringLiteral("xl/workbook.xml"), "<!DOCTYPE w><workbook/>"}};
    XlsxSheet sheet;
    QString error;
    QVERIFY(!BAImport::_decodeExcel(book(b), &sheet, &error));
    QVERIFY2(error.contains(QStringLiteral("document type")), qPrintable(error));
    // A decode that fails leaves no line with counts behind.
    QVERIFY(g_log.isEmpty());
    // A failure of the repair itself takes the place of the first one.
    QVERIFY(!BAImport::_decodeExcel(QByteArray("PK\x03\x04 broken"), &sheet, &error));
    QVERIFY2(error.contains(QStringLiteral("not a ZIP archive")), qPrintable(error));
}

void tst_BAImport::excelFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<Table>("table");
    using O = BAImport::ExcelRead::Outcome;
    Book b;
    // The reader fills the gaps between row numbers: 2, 4 and 6 become six rows. Cleaning drops
    // the empty rows 1 and 6, while row 3 stays as the empty row between the values.
    b.sheets = {sheetXml("<row r=\"2\"><c><v>1</v></c></row><row r=\"4\"><c><v>2</v></c></row><row r=\"6\"/>")};
    QTest::newRow("edge rows dropped") << book(b) << int(O::Table) << Table{{"1"}, {}, {"2"}};
    // A row with only a blank text is enough for the first sheet to be the one that is read, and
    // cleaning then leaves nothing. That is Empty, unlike the next case, where no sheet has a row
    // and the read is Failed.
    b.sheets = {sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t> </t></is></c></row>"),
                sheetXml("<row><c><v>1</v></c></row>")};
    QTest::newRow("a first sheet of empty rows: the second is not read") << book(b) << int(O::Empty) << Table{};
    b.sheets = {sheetXml(""), sheetXml("")};
    QTest::newRow("no sheet with a row") << book(b) << int(O::Failed) << Table{};
    QTest::newRow("an old .xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << int(O::Failed) << Table{};
}

void tst_BAImport::excelFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    QFETCH(Table, table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out what QFile still buffers; the reader opens the same path right after.
    f.close();
    const BAImport::ExcelRead read = BAImport::_readExcelFile(path);
    QCOMPARE(int(read.outcome), outcome);
    QCOMPARE(read.table, table);
    // A failed read logs exactly one line, with a prefix naming the entry point.
    if (read.outcome == BAImport::ExcelRead::Outcome::Failed) {
        QCOMPARE(g_log.size(), 1);
        QVERIFY2(g_log.first().startsWith(QStringLiteral("BAImport.fromExcelFile: ")), qPrintable(g_log.first()));
    }
}

void tst_BAImport::clipboard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<Table>("table");
    using O = BAImport::ClipboardRead::Outcome;
    QTest::newRow("a row with CR LF") << "a\tb\r\n" << int(O::Table) << Table{{"a", "b"}};
    // Each of the two characters ends a row by itself, whereas the CR LF pair in the row above
    // counts as one break.
    QTest::newRow("CR alone and LF alone") << "a\rb\nc" << int(O::Table) << Table{{"a"}, {"b"}, {"c"}};
    // The tab opens a second cell even though nothing follows. Cleaning removes whole rows and
    // does not shorten them.
    QTest::newRow("a final tab") << "a\t" << int(O::Table) << Table{{"a", ""}};
    // Inside quotes a tab and a line feed are plain text, and a doubled quote stands for one.
    QTest::newRow("a quoted cell over lines")
        << "\"x\ty\nz\"\t\"say \"\"hi\"\"\"" << int(O::Table) << Table{{"x\ty\nz", "say \"hi\""}};
    // A quote opens a quoted cell only at the cell's start, so a"b keeps its quote. Text after a
    // closing quote is joined on: "c"d becomes cd.
    QTest::newRow("a quote inside a cell, text after a closing quote")
        << "a\"b\t\"c\"d" << int(O::Table) << Table{{"a\"b", "cd"}};
    QTest::newRow("blank rows at the edges") << "\n\t\nq\n \n" << int(O::Table) << Table{{"q"}};
    QTest::newRow("two line feeds") << "\n\n" << int(O::Empty) << Table{};
    QTest::newRow("empty") << "" << int(O::Empty) << Table{};
    QTest::newRow("blank") << " \t " << int(O::Empty) << Table{};
}

void tst_BAImport::clipboard()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(Table, table);
    const BAImport::ClipboardRead read = BAImport::_readClipboardText(text);
    QCOMPARE(int(read.outcome), outcome);
    QCOMPARE(read.table, table);
}

void tst_BAImport::clipboardBounds()
{
    // The limit is inclusive: one character more is TooLong, and after the chop a text of exactly
    // that length is read.
    QString text(BAImport::kMaxClipboardChars + 1, QLatin1Char('a'));
    QCOMPARE(BAImport::_readClipboardText(text).outcome, BAImport::ClipboardRead::Outcome::TooLong);
    text.chop(1);
    QCOMPARE(BAImport::_readClipboardText(text).outcome, BAImport::ClipboardRead::Outcome::Table);
    // Past the cell bound whole rows are kept and the rest only counted.
    const BAImport::ClipboardRead read = BAImport::_readClipboardText(QStringLiteral("a\tb\nc\td\ne\tf\ng\th"), 5);
    QCOMPARE(read.table, (Table{{"a", "b"}, {"c", "d"}}));
    QCOMPARE(read.rowCount, 4);
    QCOMPARE(read.keptRows, 2);
}

// A QCoreApplication is enough here, so the tests need no display. The moc file is included
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_BAImport)
#include "tst_ba_import.moc"
