/*
 * Checks reading and writing the tab-separated text used for copying and pasting cells. BATsv and
 * BETsv must parse and escape alike and differ in how build ends the last row. GridTsv::parse can
 * limit the rows and cells it keeps, while its counts go on describing the whole text. Several
 * tests send rows out through build and back through parse, which also shows what the format can't
 * carry.
 */
#include "core/grid/GridTsv.h"

#include <QtTest>

using Rows = QList<QStringList>;

class TestGridTsv : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void escape_data();
    void escape();
    void roundTrip_data();
    void roundTrip();
    void buildLineEnds();
    void boundedParseKeepsCountsExact();
    void boundedParseLimitsCells();
    void trailingBlankRowsAreCounted();
};

void TestGridTsv::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");
    // No text gives no rows at all, not one row with an empty cell.
    QTest::newRow("empty") << "" << Rows{};
    QTest::newRow("two cells crlf") << "x\ty\r\n" << Rows{{"x", "y"}};
    QTest::newRow("two cells no end") << "x\ty" << Rows{{"x", "y"}};
    // A tab always opens another cell, even when nothing follows it.
    QTest::newRow("final tab") << "x\t" << Rows{{"x", ""}};
    QTest::newRow("lone cr") << "a\rb" << Rows{{"a"}, {"b"}};
    QTest::newRow("lone lf") << "a\nb" << Rows{{"a"}, {"b"}};
    // A line end closes a row and doesn't open another, so two of them give two rows with one
    // empty cell each.
    QTest::newRow("two lf") << "\n\n" << Rows{{""}, {""}};
    QTest::newRow("quoted spans lines") << "\"x\ty\nz\"" << Rows{{"x\ty\nz"}};
    QTest::newRow("doubled quote") << "\"a\"\"b\"" << Rows{{"a\"b"}};
    // A quote opens a quoted cell only as its first character; further in, it is ordinary text.
    QTest::newRow("quote inside unquoted") << "a\"b\tc" << Rows{{"a\"b", "c"}};
    // Text after the closing quote is joined to the cell until the next tab.
    QTest::newRow("after closing quote") << "\"a\"bc\td" << Rows{{"abc", "d"}};
    // A quote that is never closed takes in the rest of the text, tabs and line ends included.
    QTest::newRow("unclosed quote") << "a\t\"b\tc\nd" << Rows{{"a", "b\tc\nd"}};
    QTest::newRow("empty line in the middle") << "a\n\nb\n" << Rows{{"a"}, {""}, {"b"}};
    // Short rows are not padded to the widest one.
    QTest::newRow("ragged") << "a\tb\tc\nd\n" << Rows{{"a", "b", "c"}, {"d"}};
}

void TestGridTsv::parse()
{
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    QCOMPARE(BATsv::parse(text), rows);
    QCOMPARE(BETsv::parse(text), rows);
}

void TestGridTsv::escape_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain") << "abc"
                           << "abc";
    // Commas and semicolons don't separate cells here, so they need no quoting.
    QTest::newRow("comma, semicolon") << "a,b;c"
                                      << "a,b;c";
    QTest::newRow("tab") << "a\tb"
                         << "\"a\tb\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    // A quote inside the cell forces quoting and is itself doubled.
    QTest::newRow("quote") << "5\" pipe"
                           << "\"5\"\" pipe\"";
}

void TestGridTsv::escape()
{
    QFETCH(QString, cell);
    QFETCH(QString, out);
    QCOMPARE(BETsv::escape(cell), out);
    QCOMPARE(BATsv::escape(cell), out);
}

void TestGridTsv::roundTrip_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rows>("back");
    QTest::newRow("plain") << Rows{{"a", "b"}, {"c", "d"}} << Rows{{"a", "b"}, {"c", "d"}};
    QTest::newRow("awkward cells") << Rows{{"\"q\"", "t\tb", "l\r\nm"}, {"", "x"}}
                                   << Rows{{"\"q\"", "t\tb", "l\r\nm"}, {"", "x"}};
    // A row without cells is written as an empty line, which reads back as one empty cell.
    QTest::newRow("row without cells") << Rows{{"a"}, {}, {"b"}} << Rows{{"a"}, {""}, {"b"}};
    // BATsv writes no line end after the last row, so this becomes "a" and one line end, which
    // parse reads as a single row.
    QTest::newRow("last row one empty cell lost") << Rows{{"a"}, {""}} << Rows{{"a"}};
    QTest::newRow("one empty cell") << Rows{{""}} << Rows{};
    QTest::newRow("persian") << Rows{{"نام کالا", "۱۲۵٬۰۰۰"}} << Rows{{"نام کالا", "۱۲۵٬۰۰۰"}};
}

void TestGridTsv::roundTrip()
{
    QFETCH(Rows, rows);
    QFETCH(Rows, back);
    QCOMPARE(BATsv::parse(BATsv::build(rows)), back);
}

void TestGridTsv::buildLineEnds()
{
    const Rows rows{{"a", "b"}, {"c"}};
    // BATsv puts line ends between rows, while BETsv also ends the last one; a final empty row
    // therefore survives only with BETsv.
    QCOMPARE(BATsv::build(rows), QStringLiteral("a\tb\r\nc"));
    QCOMPARE(BETsv::build(rows), QStringLiteral("a\tb\r\nc\r\n"));
    QCOMPARE(BETsv::parse(BETsv::build(rows)), rows);
}

void TestGridTsv::boundedParseKeepsCountsExact()
{
    QString text;
    for (int i = 0; i < 6000; ++i)
        text += QString::number(i) + QStringLiteral("\tv\r\n");
    // The limits are 5001 rows and 64 cells per row. Rows beyond the first limit are counted but
    // not kept, so the last one kept is number 5000, counting from 0.
    const GridTsv::Table t = GridTsv::parse(text, 5001, 64);
    QCOMPARE(t.rows.size(), 5001);
    QCOMPARE(t.rowCount, 6000);
    QCOMPARE(t.filledRowCount, 6000);
    QCOMPARE(t.width, 2);
    QVERIFY(t.truncated());
    QCOMPARE(t.rows.last(), (QStringList{"5000", "v"}));
    // Without limits the same text is kept whole.
    const GridTsv::Table all = GridTsv::parse(text);
    QCOMPARE(all.rows.size(), 6000);
    QVERIFY(!all.truncated());
}

void TestGridTsv::boundedParseLimitsCells()
{
    QString wide;
    for (int i = 0; i < 100; ++i)
        wide += QStringLiteral("c") + QString::number(i) + QLatin1Char('\t');
    // Without this the final tab would add an empty cell and make the width 101.
    wide.chop(1);
    const GridTsv::Table t = GridTsv::parse(wide + QStringLiteral("\nshort"), 10, 3);
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0], (QStringList{"c0", "c1", "c2"}));
    QCOMPARE(t.rows[1], QStringList{"short"});
    QCOMPARE(t.width, 100);
    // Both rows fit the row limit, so cutting cells alone must set the flag.
    QVERIFY(t.truncated());
}

void TestGridTsv::trailingBlankRowsAreCounted()
{
    // Blank rows past the bound still count, but a grid pastes only up to the last filled row.
    const GridTsv::Table t = GridTsv::parse(QStringLiteral("a\tb\n\n \t \nc\n\t\t\t\n\n"), 2, 10);
    QCOMPARE(t.rowCount, 6);
    // This is the position of the last filled row, not a tally: "c" is the fourth line, though
    // just two lines hold text. Cells with only blanks count as empty.
    QCOMPARE(t.filledRowCount, 4);
    // The three tabs of the blank fifth line widen the table to 4, but the filled part is no wider
    // than the first line's two cells.
    QCOMPARE(t.filledWidth, 2);
    QCOMPARE(t.width, 4);
    QCOMPARE(t.rows.size(), 2);
}

QTEST_GUILESS_MAIN(TestGridTsv)
#include "tst_grid_tsv.moc"
