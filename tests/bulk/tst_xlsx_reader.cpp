/*
 * Drives XlsxReader with small workbooks, most of them built in memory from hand-written XML, and
 * compares the rows, counts or error text it hands back. The helpers nest: row() wraps cells,
 * oneSheet() adds shared strings and styles and zips the package, and readTable() passes the bytes
 * on with optional limits. Table-driven tests take their inputs from the matching _data function,
 * so a new case is usually just a new row there. Other tests lower the limits to show where a read
 * stops, or go through a real file on disk.
 */
#include "XlsxFixtures.h"

#include "bulk/XlsxReader.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace XlsxFixtures;

// Test data columns carry values of this type, so Qt's meta-type system has to know it. The macro
// specialises a global template and therefore stands outside the unnamed namespace; Table below is
// an alias of the same type.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

using Table = QList<QStringList>;

// With an empty r the row element carries no position, which leaves the reader to place it after
// the row before. row("<c/>", "4") gives a row element with r="4" around the cell.
QByteArray row(const QByteArray &cells, const QByteArray &r = {})
{
    return (r.isEmpty() ? QByteArray("<row>") : QByteArray("<row r=\"" + r + "\">")) + cells + "</row>";
}

// One sheet, its shared strings and styles: 0 plain, 1 date (14), 2 time (21), 3 [h]:mm:ss.
QByteArray oneSheet(const QByteArray &sheetData, const QByteArray &workbookPr = {})
{
    Book b;
    b.sheets = {sheetXml(sheetData)};
    // Cells with t="s" name these by position, counted from 0. Entry 3 holds an escaped carriage
    // return. Entry 4 escapes the underscore itself, so it must be decoded just once:
    // x_x005F_x000D_y becomes x_x000D_y, not an x and y with a carriage return between them.
    b.sharedStrings =
        sharedStringsXml({"A", "B", "<r><t>Ri</t></r><r><t>ch</t></r><rPh sb=\"0\" eb=\"1\"><t>ふり</t></rPh>",
                          "a_x000D_b", "x_x005F_x000D_y"});
    // A cell's s attribute is an index into the first list, not a format id: s="3" picks id 164,
    // whose code comes from the second list. The other ids have no code here and must be
    // recognised by number.
    b.styles = stylesXml({0, 14, 21, 164}, {{164, "[h]:mm:ss"}});
    b.workbookPr = workbookPr;
    return book(b);
}

bool readTable(const QByteArray &bytes, XlsxSheet *sheet, QString *error, const XlsxReader::Options &o = {})
{
    return XlsxReader::readBytes(bytes, sheet, error, o);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. A new test has to be declared here to run.
class tst_XlsxReader : public QObject
{
    Q_OBJECT

private slots:
    void writtenByLibxlsxwriter();
    void handWritten_data();
    void handWritten();
    void refused_data();
    void refused();
    void firstSheetWithARow();
    void plainNumbers_data();
    void plainNumbers();
    void formats_data();
    void formats();
    void bombStopsAtTheCap();
    void boundsRefuse_data();
    void boundsRefuse();
    void cellBoundKeepsWholeRows();
    void persianFolderReadWhereItLies();
};

void tst_XlsxReader::writtenByLibxlsxwriter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(writeXlsx(path, [](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_format *time = workbook_add_format(wb);
        format_set_num_format(time, "hh:mm:ss");
        lxw_format *builtin = workbook_add_format(wb);
        format_set_num_format_index(builtin, 14);
        // Thirteen digits have to come back as plain digits, without an exponent or a decimal
        // part.
        worksheet_write_number(ws, 0, 0, 6260123456789.0, nullptr);
        worksheet_write_number(ws, 0, 1, 12.0, nullptr);
        worksheet_write_number(ws, 0, 2, 0.1, nullptr);
        worksheet_write_number(ws, 0, 3, 12.5, nullptr);
        // This day is serial 45296 in the 1900 system. Column 6 writes that number directly under
        // built-in format 14, so both cells must read as the same text although one style has a
        // custom code and the other just an id.
        lxw_datetime day = {2024, 1, 5, 0, 0, 0};
        worksheet_write_datetime(ws, 0, 4, &day, date);
        // 1899-12-31 is day zero for the library, so the stored value is the bare fraction of a
        // day: 10:20:30 is 37230 of 86400 seconds, about 0.4309.
        lxw_datetime at = {1899, 12, 31, 10, 20, 30};
        worksheet_write_datetime(ws, 0, 5, &at, time);
        worksheet_write_number(ws, 0, 6, 45296, builtin);
        worksheet_write_boolean(ws, 0, 7, 1, nullptr);
        worksheet_write_boolean(ws, 0, 8, 0, nullptr);
        // The last argument is the cached result kept beside the formula. The reader is expected
        // to return that result and does not calculate.
        worksheet_write_formula_num(ws, 0, 9, "=1+2", nullptr, 3);
        worksheet_write_formula_str(ws, 0, 10, "=\"a\"&\"b\"", nullptr, "ab");
        // The expected row has the outer spaces trimmed, and the text "null" in the next cell
        // reads as empty. The cell after that, "last", shows that such an empty cell still keeps
        // its place.
        worksheet_write_string(ws, 0, 11, "  کالای نمونه  ", nullptr);
        worksheet_write_string(ws, 0, 12, "null", nullptr);
        worksheet_write_string(ws, 0, 13, "last", nullptr);
        // Row 2 is left out: it reads as an empty row. Row 3 starts at its third column.
        worksheet_write_string(ws, 2, 2, "C3", nullptr);
        worksheet_write_blank(ws, 2, 5, date); // a formatted cell without a value
        workbook_add_worksheet(wb, "second"); // never read
    }));
    XlsxSheet sheet;
    QString error;
    QVERIFY2(XlsxReader::readFirstSheet(path, &sheet, &error), qPrintable(error));
    const Table expected{{"6260123456789", "12", "0.1", "12.5", "2024-01-05T00:00:00.000Z", "10:20:30",
                          "2024-01-05T00:00:00.000Z", "true", "false", "3", "ab", "کالای نمونه", "", "last"},
                         {},
                         {"", "", "C3"}};
    QCOMPARE(sheet.rows, expected);
    // The left-out second row is counted too, so the count matches the size of the row list.
    QCOMPARE(sheet.rowCount, 3);
    // The sheet was added with a null name, for which libxlsxwriter makes up "Sheet1".
    QCOMPARE(sheet.name, QStringLiteral("Sheet1"));
}

void tst_XlsxReader::handWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Table>("rows");

    QTest::newRow("shared strings: plain, rich text without its phonetic run, escapes")
        << oneSheet(row("<c t=\"s\"><v>0</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c>"))
        << Table{{"A", "Rich", "a\rb", "x_x000D_y"}};
    // The list has five strings, so 9 is out of range, while -1 and x are no valid index. None of
    // them fails the read, and the good index 1 at the end shows that the empty cells hold their
    // columns.
    QTest::newRow("a dangling or broken shared index reads as empty") << oneSheet(
        row("<c t=\"s\"><v>9</v></c><c t=\"s\"><v>-1</v></c><c t=\"s\"><v>x</v></c><c t=\"s\"><v>1</v></c>"))
                                                                      << Table{{"", "", "", "B"}};
    // After two unplaced cells in A and B, E1 jumps ahead and leaves C and D empty; the next
    // unplaced cell follows it into F. The unnumbered second row becomes row 2, and the jump to
    // row 4 leaves an empty row 3.
    QTest::newRow("cells and rows without positions take the next place")
        << oneSheet(row("<c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c>")
                    + row("<c><v>7</v></c>") + row("<c r=\"B4\"><v>8</v></c>", "4"))
        << Table{{"1", "2", "", "", "5", "6"}, {"7"}, {}, {"", "8"}};
    // Elements and attributes have to be matched by local name. The prefix y is never declared, so
    // a parser that insists on namespaces would fail on the second cell.
    QTest::newRow("prefixed names, declared or not") << oneSheet(
        "<x:row xmlns:x=\"urn:x\"><x:c x:r=\"A1\" x:t=\"s\"><x:v>1</x:v></x:c><y:c><y:v>4</y:v></y:c></x:row>")
                                                     << Table{{"B", "4"}};
    // The 1900 system counts a 29 February 1900 that never existed as serial 60; the reader gives
    // it the same day as 59, and from 61 on the calendar is right again. A fraction of .5 is noon.
    // Under the bracketed hour format 1.5 days are 36 hours and do not wrap at 24.
    QTest::newRow("1900 system: serials 59, 60 and 61, a time of day, hours past a day")
        << oneSheet(row("<c s=\"1\"><v>59</v></c><c s=\"1\"><v>60</v></c><c s=\"1\"><v>61</v></c>"
                        "<c s=\"1\"><v>45296.5</v></c><c s=\"2\"><v>0.43090277777777775</v></c>"
                        "<c s=\"3\"><v>1.5</v></c>"))
        << Table{{"1900-02-28T00:00:00.000Z", "1900-02-28T00:00:00.000Z", "1900-03-01T00:00:00.000Z",
                  "2024-01-05T12:00:00.000Z", "10:20:30", "36:00:00"}};
    // The two date systems lie 1462 days apart: 43834 + 1462 = 45296, the serial used for the same
    // day in the 1900 system.
    QTest::newRow("1904 system by \"1\"")
        << oneSheet(row("<c s=\"1\"><v>43834</v></c>"), "date1904=\"1\"") << Table{{"2024-01-05T00:00:00.000Z"}};
    QTest::newRow("1904 system by \"true\"")
        << oneSheet(row("<c s=\"1\"><v>0</v></c>"), "date1904=\"true\"") << Table{{"1904-01-01T00:00:00.000Z"}};
    // Error values, a formula without a result and a shared-string cell without an index each read
    // as an empty text. The number at the end makes those trailing places visible, as empty cells
    // at the end of a row are dropped.
    QTest::newRow("booleans, inline strings, formula texts, errors, formulas without a value")
        << oneSheet(row("<c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c>"
                        "<c t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\"> line </t></r></is></c>"
                        "<c t=\"str\"><f>A1</f><v>text</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                        "<c t=\"e\"><v>#N/A</v></c><c><f>A1</f></c><c t=\"s\"/><c><v>1.5E+3</v></c>"))
        << Table{{"true", "false", "in line", "text", "", "", "", "", "1500"}};
    QTest::newRow("a formula's cached number by its style")
        << oneSheet(row("<c s=\"1\"><f>TODAY()</f><v>45296</v></c><c><f>2*6</f><v>12.0</v></c>"))
        << Table{{"2024-01-05T00:00:00.000Z", "12"}};
    // The path climbs out of the package, but the relationship is marked External and names no
    // part, so it must not trip the check that refuses such paths. The lambda is called on the
    // spot to give the row its bytes.
    QTest::newRow("an external target is passed over") << [] {
        Book b;
        b.sheets = {sheetXml(row("<c><v>1</v></c>"))};
        b.extraRels = "<Relationship Id=\"rIdX\" Type=\"t/hyperlink\" Target=\"../../../etc/passwd\" "
                      "TargetMode=\"External\"/>";
        return book(b);
    }() << Table{{"1"}};
    // A leading slash means the path starts at the package root rather than beside the workbook.
    // The dot segments then reduce to xl/worksheets/sheet1.xml.
    QTest::newRow("a target from the root") << [] {
        Book b;
        b.extra = {{QStringLiteral("xl/_rels/workbook.xml.rels"),
                    "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                    "Target=\"/xl/other/../worksheets/./sheet1.xml\"/></Relationships>"}};
        b.sheets = {sheetXml(row("<c><v>2</v></c>"))};
        return book(b);
    }() << Table{{"2"}};
}

void tst_XlsxReader::handWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Table, rows);
    XlsxSheet sheet;
    QString error;
    QVERIFY2(readTable(bytes, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.rows, rows);
}

void tst_XlsxReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    QTest::newRow("not a ZIP archive (an old .xls)")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 12) << "not a ZIP archive";
    QTest::newRow("no workbook") << zipParts({{QStringLiteral("a.txt"), "x"}}) << "no xl/workbook.xml";
    // Expanded, the cell would hold 8 times 10 letters. The read is refused at the declaration,
    // before the size of any expansion could matter.
    QTest::newRow("a document type declaration (no entity is ever expanded)") << [] {
        Book b;
        b.sheets = {"<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><worksheet><sheetData><row>"
                    "<c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>"};
        return book(b);
    }() << "document type";
    // XFD, the 16,384th column, is the last one a sheet can have; XFE is one beyond it.
    QTest::newRow("a cell past the last column") << oneSheet(row("<c r=\"XFE1\"><v>1</v></c>")) << "column";
    // Cells without a value still move the position on: the 16,384 empty ones fill the sheet's
    // width, and the next falls outside. The bound thus holds for counted positions as well as for
    // written ones.
    QTest::newRow("a 16,385th column without positions")
        << oneSheet(row(QByteArray("<c/>").repeated(16384) + "<c><v>1</v></c>")) << "column";
    QTest::newRow("a row past the last") << oneSheet(row("<c><v>1</v></c>", "1048577")) << "row";
    // Targets are resolved from the xl folder, so two steps up end one level above the root. The
    // package also has a good sheet, yet the whole read is refused.
    QTest::newRow("a target above the package") << [] {
        Book b;
        b.sheets = {sheetXml(row("<c><v>1</v></c>"))};
        b.extraRels = "<Relationship Id=\"rIdX\" Type=\"x/worksheet\" Target=\"../../evil.xml\"/>";
        return book(b);
    }() << "outside";
    QTest::newRow("malformed XML") << oneSheet(row("<c><v>1</c>")) << "XML";
}

void tst_XlsxReader::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    XlsxSheet sheet;
    QString error;
    QVERIFY(!readTable(bytes, &sheet, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
    // A refused read must not hand out rows it had gathered before it met the fault.
    QVERIFY(sheet.rows.isEmpty());
}

void tst_XlsxReader::firstSheetWithARow()
{
    // A sheet without rows is passed over; the first with a row is taken, even if it is all
    // empty, and the sheets after it are never read (a broken one would fail the read).
    Book b;
    // The second sheet has one row without cells and one whose B2 has no value. Both come back as
    // empty lists, because trailing empty cells are not kept.
    b.sheets = {sheetXml(""), sheetXml(row("") + row("<c r=\"B2\"/>", "2")), "<broken"};
    XlsxSheet sheet;
    QString error;
    QVERIFY2(readTable(book(b), &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.name, QStringLiteral("Sheet2"));
    QCOMPARE(sheet.rows, (Table{{}, {}}));

    // With no row in any sheet the read still succeeds. The same XlsxSheet is used again, so a
    // count of 0 also shows that a read clears what an earlier one left.
    b.sheets = {sheetXml(""), sheetXml("")};
    QVERIFY(readTable(book(b), &sheet, &error));
    QCOMPARE(sheet.rowCount, 0);
}

// An empty "shown" stands for a text that plainNumber() must refuse.
void tst_XlsxReader::plainNumbers_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a whole number with a zero fraction") << "12.0"
                                                         << "12";
    QTest::newRow("a bar code verbatim") << "6260123456789"
                                         << "6260123456789";
    // Twenty digits are more than a double can hold exactly, so the value has to be worked on as
    // text; a round trip through a double would change the last digits.
    QTest::newRow("past a double's digits, still verbatim") << "62601234567890123456"
                                                            << "62601234567890123456";
    QTest::newRow("trailing zeros") << "12.50"
                                    << "12.5";
    QTest::newRow("exponent up") << "1.5E+3"
                                 << "1500";
    QTest::newRow("exponent down") << "-2.5e-3"
                                   << "-0.0025";
    // The point moves twelve places through thirteen decimals, which leaves one digit behind it.
    QTest::newRow("big exponent") << "6.2601234567889E+12"
                                  << "6260123456788.9";
    QTest::newRow("minus zero") << "-0.000"
                                << "0";
    QTest::newRow("leading zeros") << "007.10"
                                   << "7.1";
    QTest::newRow("not a number") << "12a"
                                  << "";
    QTest::newRow("an exponent no double has") << "1E+5000"
                                               << "";
}

void tst_XlsxReader::plainNumbers()
{
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QString out;
    QCOMPARE(XlsxReader::plainNumber(written, &out), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(out, shown);
}

void tst_XlsxReader::formats_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("format");
    // The enum values travel as int, so the column needs no meta-type of its own and a failed
    // comparison prints numbers.
    const int plain = int(XlsxReader::Format::Plain);
    const int date = int(XlsxReader::Format::Date);
    const int time = int(XlsxReader::Format::Time);
    for (int id : {14, 17, 22, 27, 36, 50, 58})
        QTest::addRow("built-in %d", id) << id << "" << date;
    for (int id : {18, 21, 45, 46, 47})
        QTest::addRow("built-in %d", id) << id << "" << time;
    // Many of these sit right beside a date or time id: 13 and 23 around 14 to 22, 26 and 37
    // around 27 to 36, 44 and 48 around 45 to 47, 49 and 59 around 50 to 58. They catch a range
    // that is one too wide.
    for (int id : {0, 1, 2, 13, 23, 26, 37, 44, 48, 49, 59})
        QTest::addRow("built-in %d", id) << id << "" << plain;
    QTest::newRow("custom date") << 164 << "dd/mm/yyyy" << date;
    QTest::newRow("custom time") << 165 << "h:mm" << time;
    QTest::newRow("elapsed hours in brackets") << 165 << "[h]:mm:ss" << time;
    // Letters in brackets must not count as date letters, or the d of Red would make this a date.
    // The elapsed [h] above is the exception. Quoted and escaped letters are ignored likewise.
    QTest::newRow("colour and condition sections") << 166 << "[Red][<=100]0.00" << plain;
    QTest::newRow("quoted letters") << 167 << "0.0\" days\"" << plain;
    QTest::newRow("escaped letter") << 168 << "0\\h" << plain;
    QTest::newRow("locale in brackets, then a date") << 169 << "[$-409]mmmm d, yyyy" << date;
    QTest::newRow("General") << 170 << "General" << plain;
}

void tst_XlsxReader::formats()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(int, format);
    QCOMPARE(int(XlsxReader::formatOf(id, code)), format);
}

void tst_XlsxReader::bombStopsAtTheCap()
{
    // A worksheet of 300 MiB of little empty elements deflates to about 300 KiB; with a 4 MiB
    // cap the read stops as soon as the cap is passed.
    const qint64 inflated = 300 * XlsxLimits::kMiB;
    // Declared outside the block so that the bytes outlive the temporary folder, which is deleted
    // at the closing brace.
    QByteArray bytes;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
        QVERIFY(writeBomb(path, inflated));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // Checks the fixture rather than the reader: if the file were not this small, the test would
    // no longer show a large expansion from a small input.
    QVERIFY2(bytes.size() < 400 * 1024, qPrintable(QString::number(bytes.size())));

    XlsxReader::Options o;
    o.limits.sheetBytes = 4 * XlsxLimits::kMiB;
    XlsxSheet sheet;
    QString error;
    QElapsedTimer t;
    t.start();
    QVERIFY(!readTable(bytes, &sheet, &error, o));
    const qint64 ms = t.elapsed();
    QVERIFY2(error.contains(QStringLiteral("inflates past %1").arg(o.limits.sheetBytes)), qPrintable(error));
    qInfo("a %lld-byte entry of %lld inflated bytes stopped at its 4 MiB cap in %lld ms", qint64(bytes.size()),
          inflated, ms);

    // The same stop for the whole read.
    o.limits.sheetBytes = XlsxLimits{}.sheetBytes;
    // The sheet cap is back at its default of 256 MiB, far above this total, so the stop can come
    // from the total alone.
    o.limits.totalBytes = 2 * XlsxLimits::kMiB;
    QVERIFY(!readTable(bytes, &sheet, &error, o));
    QVERIFY2(error.contains(QStringLiteral("workbook inflates past")), qPrintable(error));

    // The package reads its chunks no further than one past the cap.
    QBuffer buffer;
    buffer.setData(bytes);
    XlsxPackage package(o.limits);
    QVERIFY(package.open(&buffer));
    const int index = package.find(QStringLiteral("XL/worksheets/sheet1.xml"));
    QVERIFY(index >= 0);
    QVERIFY(package.begin(index, XlsxLimits::kMiB));
    QByteArray chunk;
    qint64 n = 0;
    // Each call fills the chunk again and returns its size; the loop ends at 0 or below. A result
    // of -1 after it means that the read was cut off, where 0 would mean a normal end.
    while ((n = package.readChunk(&chunk)) > 0)
        ;
    QCOMPARE(n, -1);
    // The one extra byte is how an entry that passes the cap is told from one that ends exactly on
    // it.
    QCOMPARE(package.inflatedInEntry(), XlsxLimits::kMiB + 1);
}

void tst_XlsxReader::boundsRefuse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bound"); // which bound is lowered for the row
    QTest::addColumn<QString>("why");
    // The order matters: boundsRefuse() cannot see this local enum and compares with the bare
    // numbers 1, 2 and 3. None is 0 and also marks the row that must fail under the usual bounds.
    enum { None, Entries, Strings, Small };
    Book b;
    b.sheets = {sheetXml(row("<c t=\"s\"><v>0</v></c>"))};
    b.sharedStrings = sharedStringsXml({"a", "b", "c"});
    QTest::newRow("more entries than the bound") << book(b) << int(Entries) << "entries";
    QTest::newRow("more shared strings than the bound") << book(b) << int(Strings) << "shared strings";
    QTest::newRow("a workbook part past its cap") << book(b) << int(Small) << "inflates past";
    // An entry sealed with a password is refused, whatever it holds.
    QTest::newRow("an encrypted worksheet") << [] {
        // The package is zipped by hand here because the entries need a password. The worksheet
        // gets one and the other parts stay readable, so the reader gets as far as the sheet
        // before it refuses.
        Book e;
        e.sheets = {sheetXml(row("<c><v>1</v></c>"))};
        Parts parts = bookParts(e);
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("sealed.xlsx")).toLocal8Bit();
        zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
        for (const auto &p : parts) {
            zip_fileinfo info{};
            const QByteArray name = p.first.toUtf8();
            const bool sheet = p.first.startsWith(QLatin1String("xl/worksheets/"));
            // Negative window bits ask for a raw deflate stream without a zlib header, the form in
            // which ZIP stores its data. A null password leaves the entry unencrypted.
            zipOpenNewFileInZip3_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    sheet ? "secret" : nullptr, 0, 0);
            zipWriteInFileInZip(zip, p.second.constData(), unsigned(p.second.size()));
            zipCloseFileInZip(zip);
        }
        // Closing writes the archive's central directory, so the file can be read back after this
        // call and not before.
        zipClose(zip, nullptr);
        QFile f(QString::fromLocal8Bit(path));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() << int(None) << "encrypted";
}

void tst_XlsxReader::boundsRefuse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bound);
    QFETCH(QString, why);
    XlsxReader::Options o;
    // The numbers follow the enum in boundsRefuse_data(); one bound is lowered and the rest keep
    // their defaults.
    if (bound == 1)
        o.limits.entries = 4;
    else if (bound == 2)
        o.limits.sharedStrings = 2;
    else if (bound == 3)
        o.limits.smallPartBytes = 100;
    XlsxSheet sheet;
    QString error;
    QVERIFY(!readTable(bytes, &sheet, &error, o));
    QVERIFY2(error.contains(why), qPrintable(error));
    // With the usual bounds the same workbook reads, but a sealed entry never does.
    QCOMPARE(readTable(bytes, &sheet, &error), bound != 0);
}

void tst_XlsxReader::cellBoundKeepsWholeRows()
{
    // Ten rows of three cells with a bound of 20 cells: six rows kept, all ten counted.
    QByteArray data;
    // The first cell carries the row number, so the last row kept can be told by its content.
    for (int r = 1; r <= 10; ++r)
        data += row("<c><v>" + QByteArray::number(r) + "</v></c><c><v>2</v></c><c><v>3</v></c>");
    XlsxReader::Options o;
    o.limits.cells = 20;
    XlsxSheet sheet;
    QString error;
    QVERIFY(readTable(oneSheet(data), &sheet, &error, o));
    // Six rows make 18 cells and a seventh would make 21, past the bound of 20. No row is cut in
    // two, and the read goes on just to count the rest.
    QCOMPARE(sheet.rows.size(), 6);
    QCOMPARE(sheet.rowCount, 10);
    QCOMPARE(sheet.keptCells, 18);
    QVERIFY(sheet.truncated());
    QCOMPARE(sheet.rows.last(), (QStringList{"6", "2", "3"}));
    // These two checks pin the default limits; a change of the defaults has to be made here as
    // well.
    QCOMPARE(XlsxLimits{}.cells, 4000000);
    QCOMPARE(XlsxLimits{}.sheetBytes, 256 * XlsxLimits::kMiB);
}

void tst_XlsxReader::persianFolderReadWhereItLies()
{
    QTemporaryDir dir;
    // The folder name holds Persian letters and a zero-width non-joiner, which a detour through a
    // narrow local encoding could lose.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("پوشه‌ی کالاها")));
    const QString path = dir.filePath(QStringLiteral("پوشه‌ی کالاها/فهرست.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(oneSheet(row("<c t=\"s\"><v>0</v></c>")));
    f.close();
    XlsxSheet sheet;
    QString error;
    QVERIFY2(XlsxReader::readFirstSheet(path, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.rows, (Table{{"A"}}));
    // Nothing was written beside the file.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("پوشه‌ی کالاها"))).entryList(QDir::Files).size(), 1);
}

// No widget is used, so a core application without a display is enough. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_XlsxReader)
#include "tst_xlsx_reader.moc"
