// The page layout layer: a table's grid and row backgrounds over a page break, read back from
// the PDF's pixels, and texts that share their layout with an equal text laid out before them.
#include "pdf/PdfDocument.h"
#include "pdf/PdfTable.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QColor kGrid(255, 0, 0), kHeader(0, 160, 0), kRow(0, 0, 255);

// Each page of the PDF at 72 dpi: one pixel a point.
QList<QImage> rasterize(const QByteArray &pdf, const QString &dir)
{
    QFile f(dir + QStringLiteral("/doc.pdf"));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
                                         QStringLiteral("no"), f.fileName(), dir + QStringLiteral("/page")});
    p.waitForFinished(30000);
    QList<QImage> pages;
    for (int i = 1;; ++i) {
        const QImage img(dir + QStringLiteral("/page-%1.png").arg(i));
        if (img.isNull())
            break;
        pages << img.convertToFormat(QImage::Format_RGB32);
    }
    return pages;
}

// A 72 dpi picture to lay texts out on and paint them.
QImage canvas()
{
    QImage img(400, 120, QImage::Format_RGB32);
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    img.fill(Qt::white);
    return img;
}

struct Laid
{
    int lines = 0;
    QRect ink;
    bool operator==(const Laid &o) const { return lines == o.lines && ink == o.ink; }
};

Laid layOut(const pdf::Context &c, const QString &text, double width, Qt::Alignment align, bool wordsOnly)
{
    pdf::Text t(text, QFont(QStringLiteral("Noto Sans")), 10, Qt::black, align);
    t.setWordsOnly(wordsOnly);
    t.layout(c, width);
    QImage img = canvas();
    {
        QPainter p(&img);
        t.paint(p, QPointF(10, 10));
    }
    Laid out{int(t.lines().size()), {}};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                out.ink |= QRect(x, y, 1, 1);
    return out;
}

} // namespace

class TestPdfBlocks : public QObject
{
    Q_OBJECT

private slots:
    void tableOverPages();
    void headerKeepsItsRoom();
    void equalTexts_data();
    void equalTexts();
    void groupedNumbers_data();
    void groupedNumbers();
};

void TestPdfBlocks::tableOverPages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Rows 20 high plus a grid of 2: 22 each. Columns from the right 50 and 60 wide, the third
    // the rest (70) of the content's 180 between margins of 10. Room on a page 150 high: 130, so
    // five rows (the header and four lines) on the first page, the header again and the rest on
    // the second.
    QList<QList<pdf::BlockPtr>> rows;
    QList<QColor> backgrounds;
    for (int r = 0; r < 8; ++r) {
        rows << QList<pdf::BlockPtr>{std::make_shared<pdf::Spacer>(10, 20), std::make_shared<pdf::Spacer>(10, 20),
                                     std::make_shared<pdf::Spacer>(10, 20)};
        backgrounds << (r == 0 ? kHeader : kRow);
    }
    pdf::Document doc;
    doc.pageSize = QSizeF(200, 150);
    doc.margin = 10;
    doc.blocks << std::make_shared<pdf::Table>(QList<pdf::Table::ColumnWidth>{{50, 1}, {60, 1}, {-1, 1}}, rows,
                                               backgrounds, 2, kGrid, true);
    QString error;
    const auto pdf = doc.toPdf(QStringLiteral("grid"), &error);
    QVERIFY2(pdf, qPrintable(error));
    QCOMPARE(doc.pageCount(), 2);
    const QList<QImage> pages = rasterize(*pdf, dir.path());
    QCOMPARE(pages.size(), 2);

    const auto at = [&](int page, int x, int y) { return QColor(pages[page].pixel(x, y)); };
    // Lines between the cells (x 188-190, 139-141, 79-81, 10-12), above every row and below the
    // last one of each page, through the whole table on its page.
    const int verticals[] = {189, 140, 80, 11};
    // Page 1: rows at 10, 32, 54, 76 and 98, the last one's lower line at 120.
    for (int y : {11, 33, 55, 77, 99, 121})
        for (int x : {30, 110, 165})
            QCOMPARE(at(0, x, y), kGrid);
    for (int y = 10; y < 122; ++y)
        for (int x : verticals)
            QVERIFY2(at(0, x, y) == kGrid, qPrintable(QStringLiteral("page 1, %1, %2").arg(x).arg(y)));
    QCOMPARE(at(0, 110, 20), kHeader);
    for (int y : {42, 64, 86, 108})
        for (int x : {30, 110, 165})
            QCOMPARE(at(0, x, y), kRow);
    QCOMPARE(at(0, 110, 124), QColor(Qt::white));
    QCOMPARE(at(0, 200 - 5, 60), QColor(Qt::white));

    // Page 2: the header again at 10, then the last three lines; the table ends at 98 + 2.
    QCOMPARE(at(1, 110, 20), kHeader);
    for (int y : {42, 64, 86})
        QCOMPARE(at(1, 110, y), kRow);
    for (int y : {11, 33, 55, 77, 99})
        QCOMPARE(at(1, 110, y), kGrid);
    for (int y = 10; y < 100; ++y)
        for (int x : verticals)
            QVERIFY2(at(1, x, y) == kGrid, qPrintable(QStringLiteral("page 2, %1, %2").arg(x).arg(y)));
    for (int x : verticals)
        QCOMPARE(at(1, x, 104), QColor(Qt::white));

    // The same table painted whole, as inside another block: the same lines.
    QImage whole(200, 200, QImage::Format_RGB32);
    whole.setDotsPerMeterX(2835);
    whole.setDotsPerMeterY(2835);
    whole.fill(Qt::white);
    pdf::Table table({{50, 1}, {60, 1}, {-1, 1}}, rows.mid(0, 3), backgrounds.mid(0, 3), 2, kGrid, true);
    table.layout(pdf::Context{&whole}, 180);
    {
        QPainter p(&whole);
        table.paint(p, QPointF(10, 10));
    }
    for (int y : {11, 33, 55, 77})
        QCOMPARE(QColor(whole.pixel(110, y)), kGrid);
    for (int y = 10; y < 78; ++y)
        for (int x : verticals)
            QCOMPARE(QColor(whole.pixel(x, y)), kGrid);
    QCOMPARE(QColor(whole.pixel(110, 64)), kRow);
    QCOMPARE(QColor(whole.pixel(110, 80)), QColor(Qt::white));
}

// A header painted on every page in room kept above the content: the rows start under it, and
// fewer of them fit a page.
void TestPdfBlocks::headerKeepsItsRoom()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QColor band(250, 200, 0);
    QList<QList<pdf::BlockPtr>> rows;
    QList<QColor> backgrounds;
    for (int r = 0; r < 8; ++r) {
        rows << QList<pdf::BlockPtr>{std::make_shared<pdf::Spacer>(10, 20)};
        backgrounds << (r == 0 ? kHeader : kRow);
    }
    pdf::Document doc;
    doc.pageSize = QSizeF(200, 150);
    doc.margin = 10;
    doc.headerHeight = 30;
    QList<int> painted;
    doc.header = [&](QPainter &p, const QRectF &content, int page, int) {
        painted << page;
        p.fillRect(QRectF(content.left(), content.top(), content.width(), 30), band);
    };
    doc.blocks << std::make_shared<pdf::Table>(QList<pdf::Table::ColumnWidth>{{-1, 1}}, rows, backgrounds, 2, kGrid,
                                               true);
    QString error;
    const auto pdf = doc.toPdf(QStringLiteral("header"), &error);
    QVERIFY2(pdf, qPrintable(error));
    // Room 150 - 20 - 30 = 100: four rows of 22 a page, the title row again on the next ones.
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(painted, (QList<int>{1, 2, 3}));
    const QList<QImage> pages = rasterize(*pdf, dir.path());
    QCOMPARE(pages.size(), 3);
    for (const QImage &page : pages) {
        QCOMPARE(QColor(page.pixel(100, 25)), band);
        QCOMPARE(QColor(page.pixel(100, 51)), kHeader);
    }
    QCOMPARE(QColor(pages[0].pixel(100, 73)), kRow);
}

void TestPdfBlocks::equalTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("firstWidth");
    QTest::addColumn<int>("firstAlign");
    QTest::addColumn<bool>("firstWordsOnly");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("wordsOnly");
    const int right = Qt::AlignRight, left = Qt::AlignLeft, centre = Qt::AlignHCenter;
    QTest::newRow("narrower") << "alpha beta gamma delta" << 300.0 << right << false << 60.0 << right << false;
    QTest::newRow("wider") << "alpha beta gamma delta" << 60.0 << right << false << 300.0 << right << false;
    QTest::newRow("other alignment") << "alpha" << 300.0 << right << false << 300.0 << left << false;
    QTest::newRow("centred") << "1250" << 80.0 << centre << true << 80.0 << right << true;
    QTest::newRow("words only") << "abcdefghijklmnopqrstuvwxyz" << 40.0 << right << false << 40.0 << right << true;
    QTest::newRow("breaks anywhere") << "abcdefghijklmnopqrstuvwxyz" << 40.0 << right << true << 40.0 << right << false;
}

// A text laid out after an equal one in the same document is laid out as if alone: the same
// lines and the same ink, whatever width, alignment or breaking the first one had.
void TestPdfBlocks::equalTexts()
{
    QFETCH(QString, text);
    QFETCH(double, firstWidth);
    QFETCH(int, firstAlign);
    QFETCH(bool, firstWordsOnly);
    QFETCH(double, width);
    QFETCH(int, align);
    QFETCH(bool, wordsOnly);
    QImage device = canvas();
    const pdf::Context shared{&device};
    const Laid first = layOut(shared, text, firstWidth, Qt::Alignment(firstAlign), firstWordsOnly);
    const Laid second = layOut(shared, text, width, Qt::Alignment(align), wordsOnly);
    const pdf::Context fresh{&device};
    const Laid alone = layOut(fresh, text, width, Qt::Alignment(align), wordsOnly);
    QVERIFY(!alone.ink.isEmpty());
    QVERIFY2(!(first == alone), "the case lays the two texts out alike");
    QCOMPARE(second.lines, alone.lines);
    QCOMPARE(second.ink, alone.ink);
    // And the same text again in the same way: the same again.
    QCOMPARE(layOut(shared, text, width, Qt::Alignment(align), wordsOnly).ink, alone.ink);
}

void TestPdfBlocks::groupedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wordsOnly");
    QTest::addColumn<QStringList>("lines");
    const QString big = QStringLiteral("99,999,999,999,999,999,999,999");
    QTest::newRow("cell, 23 digits") << big << 60.0 << true << QStringList{"99,999,999,", "999,999,999,", "999,999"};
    QTest::newRow("cell, Persian digits")
        << QStringLiteral("۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹") << 50.0 << true
        << QStringList{QStringLiteral("۹۹٬۹۹۹٬"), QStringLiteral("۹۹۹٬۹۹۹٬"), QStringLiteral("۹۹۹٬۹۹۹")};
    QTest::newRow("line of text") << QStringLiteral("Total: ") + big << 80.0 << false
                                  << QStringList{"Total: 99,999,", "999,999,999,999,", "999,999"};
    // A number its line holds moves whole to the next line, as a word does; a shorter number
    // wider than its cell stays whole as it always has.
    QTest::newRow("short number") << "Total: 1,234,567" << 60.0 << true << QStringList{"Total: ", "1,234,567"};
    QTest::newRow("shorter number, too wide")
        << "999,999,999,999,999" << 40.0 << true << QStringList{"999,999,999,999,999"};
    QTest::newRow("fits") << "1,250" << 60.0 << true << QStringList{"1,250"};
}

// A grouped number wider than its line breaks after group separators, every line within the
// width; one that its line holds stays whole.
void TestPdfBlocks::groupedNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, wordsOnly);
    QFETCH(QStringList, lines);
    QImage device = canvas();
    const pdf::Context c{&device};
    pdf::Text t(text, QFont(QStringLiteral("Noto Sans")), 10, Qt::black, Qt::AlignRight);
    t.setWordsOnly(wordsOnly);
    t.layout(c, width);
    QStringList laid;
    for (int i = 0; i < t.lines().size(); ++i)
        laid << t.lineText(i);
    QCOMPARE(laid, lines);
    QCOMPARE(t.text(), text);
    if (lines.size() == 1 && t.lines().size() == 1)
        return; // one line, as before
    const Laid ink = layOut(c, text, width, Qt::AlignRight, wordsOnly);
    QVERIFY2(ink.ink.left() >= 10 && ink.ink.right() < 10 + width,
             qPrintable(QStringLiteral("ink %1 to %2").arg(ink.ink.left()).arg(ink.ink.right())));
}

QTEST_MAIN(TestPdfBlocks)
#include "tst_pdf_blocks.moc"
