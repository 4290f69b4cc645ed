/*
 * Tests the spreadsheet export by writing real workbooks and reading them back from the XML inside
 * the zip, without help from the code that wrote them. row() and job() build the input, write()
 * passes it to ExportHelper::writeWorkbook() and returns the path, and Workbook parses that file
 * into maps that the tests query by cell reference. Other tests call the helpers for cell text,
 * column widths and file names directly, or check how a finished file is put in its place, also
 * when the write breaks off.
 */
#include "core/Formater.h"
#include "settings/ExcelExport.h"
#include "settings/ExportSave.h"
#include "FileSizeLimit.h"

#include <unzip.h>

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>

namespace {

// Returns one unpacked part of the zip. A file that cannot be opened and a missing part both give
// an empty array, so a Workbook made from it is simply empty and the test fails at its first
// lookup or comparison.
QByteArray entry(const QString &path, const char *name)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return {};
    QByteArray out;
    if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[65536];
        int n = 0;
        // The loop ends on 0 at the end of the part and on a negative error code alike; what was
        // read until then is returned.
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

// What a spreadsheet program reads of the sheet: its direction, widths, heights, cells,
// merges and each cell's fill and font.
struct Workbook
{
    struct Cell
    {
        QString type;
        QString text;
        int style = 0;
        bool formula = false;
    };
    bool rightToLeft = false;
    std::map<int, double> widths; // by column, 0-based
    std::map<int, double> heights; // by row, 1-based
    std::map<QString, Cell> cells; // by reference ("A1")
    QStringList merges;
    QStringList fills; // by fill id: the fill colour
    // A cell's style number is a position in this list and the next, which hold ids into the fill
    // and font lists. Finding a colour therefore takes two steps: style to fill id, then fill id
    // to colour.
    QList<int> fillOfStyle;
    QList<int> fontOfStyle;
    QList<bool> boldFonts;
    QList<QString> fontColours;
    QStringList sheetNames;

    explicit Workbook(const QString &path)
    {
        readSheet(entry(path, "xl/worksheets/sheet1.xml"));
        readStyles(entry(path, "xl/styles.xml"));
        QXmlStreamReader wb(entry(path, "xl/workbook.xml"));
        while (!wb.atEnd()) {
            wb.readNext();
            if (wb.isStartElement() && wb.name() == u"sheet")
                sheetNames << wb.attributes().value("name").toString();
        }
    }
    // Reads the sheet in one forward pass. A col element covers a range, so min 2 and max 4 set
    // the 0-based columns 1, 2 and 3. Heights are kept only for rows that state one, and
    // heights.at() throws for the others.
    void readSheet(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        QString ref;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto a = r.attributes();
            if (r.name() == u"sheetView")
                rightToLeft = a.value("rightToLeft") == u"1";
            else if (r.name() == u"col")
                for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                    widths[c - 1] = a.value("width").toDouble();
            else if (r.name() == u"row" && a.hasAttribute("ht"))
                heights[a.value("r").toInt()] = a.value("ht").toDouble();
            else if (r.name() == u"c") {
                // Remembered because the f, t and v elements that follow carry no reference of
                // their own; they belong to the cell opened last. Text is appended to it, so a
                // string split into several runs is joined again. For a cell of type "s" the text
                // is the index of a shared string, not the string itself.
                ref = a.value("r").toString();
                cells[ref] = {a.value("t").toString(), QString(), a.value("s").toInt(), false};
            } else if (r.name() == u"f")
                cells[ref].formula = true;
            else if (r.name() == u"t" || r.name() == u"v")
                cells[ref].text += r.readElementText();
            else if (r.name() == u"mergeCell")
                merges << a.value("ref").toString();
        }
    }
    // The section has to be tracked because the same element names occur elsewhere in the styles
    // part: xf also in cellStyleXfs, color also in borders. Entries picked up there would shift
    // the positions that serve as ids.
    void readStyles(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        QString section;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isEndElement() && (r.name() == u"fills" || r.name() == u"fonts" || r.name() == u"cellXfs"))
                section.clear();
            if (!r.isStartElement())
                continue;
            const auto a = r.attributes();
            if (r.name() == u"fills" || r.name() == u"fonts" || r.name() == u"cellXfs")
                section = r.name().toString();
            else if (section == u"fills" && r.name() == u"fill")
                fills << QString();
            else if (section == u"fills" && r.name() == u"fgColor")
                fills.last() = a.value("rgb").toString();
            else if (section == u"fonts" && r.name() == u"font") {
                // Each font starts with defaults, and a later b or color element amends the last
                // entry. Fonts that lack these elements thus still take their place, and the ids
                // stay right.
                boldFonts << false;
                fontColours << QString();
            } else if (section == u"fonts" && r.name() == u"b")
                boldFonts.last() = true;
            else if (section == u"fonts" && r.name() == u"color")
                fontColours.last() = a.value("rgb").toString();
            else if (section == u"cellXfs" && r.name() == u"xf") {
                fillOfStyle << a.value("fillId").toInt();
                fontOfStyle << a.value("fontId").toInt();
            }
        }
    }
    // A missing cell and an empty one both give an empty string. Tests that need the cell to be
    // absent ask cells.count() instead.
    QString text(const QString &ref) const { return cells.count(ref) ? cells.at(ref).text : QString(); }
    QString fill(const QString &ref) const
    {
        // A missing cell is looked up as style 0, and value() returns a default for a position out
        // of range, so a wrong reference fails a comparison and does not crash.
        const int s = cells.count(ref) ? cells.at(ref).style : 0;
        return fills.value(fillOfStyle.value(s));
    }
    bool bold(const QString &ref) const
    {
        const int s = cells.count(ref) ? cells.at(ref).style : 0;
        return boldFonts.value(fontOfStyle.value(s));
    }
};

ExcelRow row(const QStringList &cells)
{
    ExcelRow r;
    for (const QString &c : cells)
        r.add(c);
    return r;
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the workbooks w1.xlsx, w2.xlsx and so on, because the tests share one folder and
    // must not read each other's files.
    int m_made = 0;

    // Gives back an empty path on failure, after printing the reason. Most callers hand the result
    // straight to Workbook, so that warning is the place to look when a later comparison fails.
    QString write(const ExportHelper::ExcelJob &job)
    {
        const QString path = m_dir.filePath(QStringLiteral("w%1.xlsx").arg(++m_made));
        QString error;
        const bool ok = ExportHelper::writeWorkbook(job, path, m_dir.path(), &error);
        if (!ok)
            qWarning() << error;
        return ok ? path : QString();
    }
    static ExportHelper::ExcelJob job(const QList<ExcelRow> &rows, const QList<int> &selected,
                                      const ExportHelper::SummaryRows &summary = {})
    {
        return {rows, selected, summary, Formater::Style{0, false}};
    }

private slots:
    void sheetTextsAndWidths()
    {
        // "=1+1" and "@x" are texts that a spreadsheet program could take for formulas if typed
        // in; they must arrive as plain text.
        const QList<ExcelRow> rows{row({"تصویر", "شماره سند", "نوع سند", "شرح", "کالاها"}),
                                   row({"تصویر", "12", "=1+1", "null", ""}), row({"تصویر", "13", "@x", "a", "b"})};
        const QString path = write(job(rows, {0, 1, 2, 3, 4}));
        QVERIFY(!path.isEmpty());
        const Workbook w(path);
        QCOMPARE(w.sheetNames, QStringList{"Sheet1"});
        QVERIFY(w.rightToLeft);
        const QList<int> widths{12, 14, 15, 16, 42};
        for (int c = 0; c < widths.size(); ++c)
            QCOMPARE(int(w.widths.at(c)), widths.at(c));
        QCOMPARE(w.text("A1"), QStringLiteral("تصویر"));
        QCOMPARE(w.text("A2"), QStringLiteral("تصویر"));
        QCOMPARE(w.text("C2"), QStringLiteral("=1+1"));
        QCOMPARE(w.text("D2"), QStringLiteral("null"));
        for (const auto &[ref, cell] : w.cells) {
            QVERIFY2(!cell.formula, qPrintable(ref));
            // Cells must be strings, even "12". A cell without a type passes only when it has no
            // text, so one written as a number fails here.
            QVERIFY2(cell.type == u"inlineStr" || cell.type == u"s" || (cell.type.isEmpty() && cell.text.isEmpty()),
                     qPrintable(ref + " " + cell.type));
        }
    }

    void onlySelectedColumnsInOrder()
    {
        const QList<ExcelRow> rows{row({"a", "b", "c", "d"}), row({"1", "2", "3", "4"})};
        // Leaving out index 2 closes the gap: the value "4" from index 3 lands in column C, and
        // column D does not exist.
        const Workbook w(write(job(rows, {0, 1, 3})));
        QCOMPARE(w.text("A2"), QStringLiteral("1"));
        QCOMPARE(w.text("B2"), QStringLiteral("2"));
        QCOMPARE(w.text("C2"), QStringLiteral("4"));
        QVERIFY(!w.cells.count("D2"));
    }

    void colours()
    {
        const QList<ExcelRow> rows{row({"نام", "اطلاعات"}), row({"x", "y"}), row({"x", "y"}), row({"x", "y"})};
        const Workbook w(write(job(rows, {0, 1})));
        QCOMPARE(w.fill("A1"), QStringLiteral("FF1F4E78"));
        QVERIFY(w.bold("A1"));
        // Data rows alternate from the first one: row 2 is white, row 3 tinted, row 4 white again.
        QCOMPARE(w.fill("A2"), QStringLiteral("FFFFFFFF"));
        QCOMPARE(w.fill("A3"), QStringLiteral("FFF4F8FC"));
        QCOMPARE(w.fill("B4"), QStringLiteral("FFFFFFFF"));
        QVERIFY(!w.bold("A2"));
    }

    void heights_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("height");
        // The expected heights fit 14 for each line plus 8: one line gives 22 and three give 50.
        // Twelve lines would give 176 and are held at 150.
        QTest::newRow("one") << 1 << 22.0;
        QTest::newRow("three") << 3 << 50.0;
        QTest::newRow("twelve, the cap") << 12 << 150.0;
    }
    void heights()
    {
        QFETCH(int, lines);
        QFETCH(double, height);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QString::number(i);
        const Workbook w(write(job({row({"a", "b"}), row({"x", text.join(u'\n')})}, {0, 1})));
        QCOMPARE(w.heights.at(1), 22.0);
        QCOMPARE(w.heights.at(2), height);
    }

    void productLines()
    {
        ExcelRow items;
        items.add("1");
        // Each inner list becomes one line of the cell, its fields reordered: index 3 first, then
        // 2 and 1 together, then 0. So {"500", "متر", "3", "پارچه"} reads "پارچه  |  3 متر  |
        // 500".
        items.add(QString(), QList<QStringList>{{"1,000", "عدد", "2", "پیراهن - آبی"}, {"500", "متر", "3", "پارچه"}});
        const Workbook w(write(job({row({"ردیف", "کالاها"}), items}, {0, 1})));
        QCOMPARE(w.text("B2"), QStringLiteral("پیراهن - آبی  |  2 عدد  |  1,000\nپارچه  |  3 متر  |  500"));
        // Two lines of goods make the row as high as two lines of text: 2 × 14 + 8 = 36.
        QCOMPARE(w.heights.at(2), 36.0);
    }

    void persianDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // Only a text that is an amount and nothing else is turned into Latin digits and a plain
        // comma. A unit behind the number or the slashes of a date leave the text as it is.
        QTest::newRow("an amount") << QStringLiteral("۱٬۲۵۰") << QStringLiteral("1,250");
        QTest::newRow("with a unit") << QStringLiteral("۵ عدد") << QStringLiteral("۵ عدد");
        QTest::newRow("a date") << QStringLiteral("۱۴۰۳/۰۵/۱۲") << QStringLiteral("۱۴۰۳/۰۵/۱۲");
        QTest::newRow("blank") << QStringLiteral(" ") << QStringLiteral(" ");
    }
    void persianDigits()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const Formater::Style persian{0, true};
        // Shows that the amount in the first data row is what the formatter itself produces for
        // 1250 in this style.
        QCOMPARE(Formater::format(1250, persian), QStringLiteral("۱٬۲۵۰"));
        QCOMPARE(ExportHelper::excelCellText(ExcelCell{text, std::nullopt}, persian), written);
        // job() sets the style without Persian digits, so it is replaced here before writing;
        // otherwise the file would not go through the same conversion as the direct call above.
        ExportHelper::ExcelJob j = job({row({"a"}), row({text})}, {0});
        j.style = persian;
        const Workbook w(write(j));
        QCOMPARE(w.text("A2"), written);
    }

    void summaryBlock_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("one column") << 1;
        QTest::newRow("three columns") << 3;
    }
    void summaryBlock()
    {
        QFETCH(int, columns);
        QList<ExcelRow> rows{row({"شماره", "نام", "مبلغ"})};
        for (int i = 0; i < 4; ++i)
            rows.append(row({QString::number(i), "x", "10"}));
        QList<int> selected;
        for (int c = 0; c < columns; ++c)
            selected << c;
        const ExportHelper::SummaryRows summary{{QStringLiteral("بازه گزارش"), QStringLiteral("کل")},
                                                {QStringLiteral("مانده"), QStringLiteral("20")}};
        const Workbook w(write(job(rows, selected, summary)));
        // The title and four data rows fill rows 1 to 5, rows 6 and 7 stay free, and the block's
        // heading falls on row 8 with its two entries on 9 and 10.
        QCOMPARE(w.text("A8"), QStringLiteral("خلاصه گزارش"));
        QCOMPARE(w.fill("A8"), QStringLiteral("FF1F4E78"));
        QCOMPARE(w.heights.at(8), 26.0);
        QCOMPARE(w.heights.at(9), 22.0);
        QVERIFY(!w.cells.count("A6") && !w.cells.count("A7"));
        QCOMPARE(int(w.widths.at(0)), 20);
        // The striping starts afresh in the block. In the table the even rows are white, but here
        // row 9 is, being the first entry.
        QCOMPARE(w.fill("A9"), QStringLiteral("FFFFFFFF"));
        QCOMPARE(w.fill("A10"), QStringLiteral("FFF4F8FC"));
        if (columns == 1) {
            QVERIFY(w.merges.isEmpty());
            // With a single column there is no second cell for the pair, so label and value share
            // one, joined by " : ", and there is nothing to merge.
            QCOMPARE(w.text("A9"), QStringLiteral("بازه گزارش : کل"));
        } else {
            // The heading spans just the two columns the block uses, even though the table has
            // three.
            QCOMPARE(w.merges, QStringList{"A8:B8"});
            QCOMPARE(int(w.widths.at(1)), 28);
            // The value goes into A and its label into B, the reverse of their order in the
            // summary pair; only the label is bold.
            QCOMPARE(w.text("A9"), QStringLiteral("کل"));
            QCOMPARE(w.text("B9"), QStringLiteral("بازه گزارش"));
            QVERIFY(w.bold("B9"));
            QVERIFY(!w.bold("A9"));
        }
    }

    // A row shorter than the title row gets empty cells where its cells are missing.
    void shortRowGetsEmptyCells()
    {
        const Workbook w(write(job({row({"a", "b", "c"}), row({"1"}), row({"2", "x", "y"})}, {0, 1, 2})));
        QCOMPARE(w.text("A2"), QStringLiteral("1"));
        QCOMPARE(w.text("C2"), QString());
        // The full row after the short one shows that the missing cells did not shift later
        // values.
        QCOMPARE(w.text("C3"), QStringLiteral("y"));
    }

    // A text longer than a cell holds keeps its beginning, cut at a line break.
    void longCellIsCut()
    {
        // With its line break each line takes 1000 characters, so the cell limit falls in the
        // middle of a line and not at a break.
        const QString line = QString(999, u'ب');
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << line;
        const QString text = lines.join(u'\n'); // 40 × 1000 − 1 characters
        const QString cut = ExportHelper::clipCellText(text);
        // 32 whole lines without the last break make 31,999 characters. A 33rd would bring it to
        // 32,999, over the limit, so it is dropped entirely and not cut in two.
        QCOMPARE(cut.size(), 32 * 1000 - 1);
        QVERIFY(text.startsWith(cut));
        // With no line break to cut at, the text is cut at the limit itself.
        const QString single(40000, u'x');
        QCOMPARE(ExportHelper::clipCellText(single).size(), ExportHelper::kMaxCellText);
        const Workbook w(write(job({row({"a", "b"}), row({text, single})}, {0, 1})));
        QCOMPARE(w.text("A2"), cut);
        QCOMPARE(w.text("B2").size(), ExportHelper::kMaxCellText);
    }

    void columnWidths_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::newRow("picture") << "تصویر" << 12;
        // This title holds both the word for number, which gives 14 in "شماره سند", and the word
        // for goods. Goods must win, so the order in which the words are tested matters.
        QTest::newRow("goods first") << "شماره کالا" << 42;
        QTest::newRow("information") << "اطلاعات سند" << 32;
        QTest::newRow("time") << "زمان" << 18;
        QTest::newRow("number") << "شماره سند" << 14;
        QTest::newRow("amount") << "مبلغ" << 17;
        QTest::newRow("balance") << "مانده" << 17;
        QTest::newRow("price") << "قیمت" << 17;
        QTest::newRow("kind") << "نوع سند" << 15;
        QTest::newRow("other") << "شرح" << 16;
    }
    void columnWidths()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        QCOMPARE(ExportHelper::getColumnWidth(title), width);
    }

    void baseName()
    {
        // The slashes, colons and spaces of the time stamp are dropped and its dash is kept, so
        // "10:11:12" becomes "101112".
        QCOMPARE(ExportHelper::excelBaseName(QStringLiteral("دفتر_"), QStringLiteral("1405/09/27 - 10:11:12")),
                 QStringLiteral("دفتر_14050927-101112"));
    }

    void extension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::newRow("added") << "/a/report"
                               << "/a/report.xlsx";
        QTest::newRow("not twice") << "/a/report.xlsx"
                                   << "/a/report.xlsx";
        // A different ending is kept and the right one added behind it, because a dot in the
        // chosen name need not start an extension.
        QTest::newRow("other extension") << "/a/report.pdf"
                                         << "/a/report.pdf.xlsx";
    }
    void extension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(ExportHelper::withExtension(chosen, QStringLiteral(".xlsx")), saved);
    }

    void placedWithItsFolders()
    {
        const QString source = m_dir.filePath("src.bin");
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3 << 20, 'k'));
        // Closing flushes the buffered bytes; placeFile() opens the source by its path and could
        // otherwise find it incomplete.
        f.close();
        // Neither "new" nor "new/folder" exists yet, so placeFile() has to create both.
        const QString target = m_dir.filePath("new/folder/report.xlsx");
        QString error;
        QVERIFY2(ExportHelper::placeFile(source, target, &error), qPrintable(error));
        QFile t(target);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray(3 << 20, 'k'));
    }

    // A write that fails half way (the disk is full): the reason comes back, the file there
    // stays as it was and nothing half written is left beside it.
    void failedPlaceLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        // Both sizes exceed the limit of 4096 bytes but can fail at different moments: 6000 bytes
        // may fit in a write buffer and fail only when flushed, while 1,048,576 bytes fail during
        // the writing.
        QTest::newRow("small file") << 6000;
        QTest::newRow("large file") << (1 << 20);
    }
    void failedPlaceLeavesTheOldFile()
    {
        QFETCH(int, size);
        const QString source = m_dir.filePath("src2.bin");
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'n'));
        f.close();
        const QString folder = m_dir.filePath("full");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/report.xlsx";
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        QString error;
        {
            // Declared after the source and the old file are written, since the source itself is
            // larger than the limit, and confined to this scope so that it covers only the
            // placeFile() call.
            const FileSizeLimit full(4096);
            QVERIFY(!ExportHelper::placeFile(source, target, &error));
        }
        QVERIFY(!error.isEmpty());
        QFile again(target);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("old bytes"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xlsx"});
    }

    void unwritablePathIsReported()
    {
        QString error;
        // Linux lets nobody create files or folders under /proc, not even root, so this fails
        // whatever user runs the test.
        const bool ok = ExportHelper::writeWorkbook(job({row({"a"})}, {0}), "/proc/none/x.xlsx", m_dir.path(), &error);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExcelExport)
#include "tst_excel_export.moc"
