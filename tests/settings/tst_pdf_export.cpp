/*
 * Checks PDF export end to end: small tables are written to real files, then read back with the
 * poppler command-line tools and compared by text, position, page and image. A test builds rows,
 * wraps them in a job, writes it and gets a handle holding just the file's path; each question to
 * that handle starts a tool again. Word positions come from rebuilding words out of single glyphs,
 * and the column checks rest on that. The tests share one temporary directory and a file counter.
 * A failed write yields an empty path, so tests check the path before they trust an answer.
 */
#include "settings/PdfExport.h"
#include "FileSizeLimit.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives back standard output alone, waiting at most 60 seconds. A tool that can't start yields an
// empty string, which the readers below turn into 0 pages, a 0 × 0 size or no words, so a missing
// tool shows up as a failed comparison.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text as the PDF gives it back: presentation forms to letters, direction marks dropped.
QString normalized(QString t)
{
    // Compatibility composition maps the shaped forms of a letter to its base letter, so that text
    // typed in a test can equal text taken from the file. It also splits the single lam-alef
    // ligature character into two letters.
    t = t.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    t.remove(marks);
    return t;
}

// A piece of text with its box in points, measured from the page's top left corner, so a larger
// yMin is lower on the page.
struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax;
    // The centre, which for centred text is also the centre of its column, whatever the length of
    // the text.
    double x() const { return (xMin + xMax) / 2; }
};

// One letter in the range is enough, so a mixed word such as a Persian name with a number counts
// too. The shaped forms lie outside this range: the text has to go through normalized() first.
bool isArabic(const QString &t)
{
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

// The tool gives each shaped glyph as a word of its own: glyphs that touch on one line make a
// word, read from the right when it is Persian.
QList<Word> joined(QList<Word> glyphs)
{
    // Line by line and left to right within a line, so that glyphs that touch become neighbours
    // and one pass can group them. Tops up to 0.5 points apart count as the same line.
    std::sort(glyphs.begin(), glyphs.end(), [](const Word &a, const Word &b) {
        return std::abs(a.yMin - b.yMin) > 0.5 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    QList<Word> out;
    QList<QList<Word>> groups;
    for (const Word &g : glyphs) {
        if (!groups.isEmpty()) {
            const Word &last = groups.last().last();
            // A gap under 1 point joins, and so does an overlap, where the gap is negative. After
            // a glyph ending at 100.0, one starting at 100.4 joins the group and one starting at
            // 102.0 opens a new one.
            if (std::abs(last.yMin - g.yMin) <= 0.5 && g.xMin - last.xMax < 1.0) {
                groups.last() << g;
                continue;
            }
        }
        groups << QList<Word>{g};
    }
    for (const QList<Word> &group : groups) {
        // The group's first glyph is its leftmost, so xMin is already right and only the right and
        // bottom edges have to grow.
        Word w = group.first();
        QStringList parts;
        for (const Word &g : group) {
            parts << g.text;
            w.xMax = std::max(w.xMax, g.xMax);
            w.yMax = std::max(w.yMax, g.yMax);
        }
        // The pieces were collected from the left, but Persian starts at the right, so their order
        // is turned round. The characters inside a piece keep their order, and a group with digits
        // alone, such as 120, is left as it is.
        if (isArabic(parts.join(QString())))
            std::reverse(parts.begin(), parts.end());
        w.text = parts.join(QString());
        out << w;
    }
    return out;
}

// A written document as the poppler tools read it back.
struct Written
{
    QString path;

    // Without a match the captured text is empty and toInt() gives 0, so a document that can't be
    // read never passes a check for at least one page.
    int pages() const
    {
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    }
    // Width and height in points, in the order the tool prints them; 0 × 0 when there is no such
    // line.
    QSizeF size() const
    {
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                           .match(run(QStringLiteral("pdfinfo"), {path}));
        return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    // The text of a page (0: all) as the tool lays it out.
    QString text(int page = 0) const
    {
        // The same number for -f and -l limits the output to one page, and the last argument "-"
        // sends it to standard output instead of a file.
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        return normalized(run(QStringLiteral("pdftotext"), args << path << QStringLiteral("-")));
    }
    // Whether the page shows the phrase. A lam-alef ligature has no text of its own in the PDF
    // and the tool puts blanks where it likes: compared without either.
    bool has(const QString &phrase, int page = 0) const
    {
        // Both sides go through the same squeezing, so what is lost from the page is lost from the
        // phrase as well: "نام کالا" is looked up as "نامکا". The match is for a substring and
        // can't tell a whole word from part of a longer one; for exact words use texts().
        const auto squeezed = [](QString t) {
            t.remove(QStringLiteral("لا"));
            t.remove(QRegularExpression(QStringLiteral("\\s")));
            return t;
        };
        return squeezed(text(page)).contains(squeezed(normalized(phrase)));
    }
    // The words of a page (0: all pages).
    QStringList texts(int page = 0) const
    {
        // Pages count from 1 for the caller and from 0 in the list. A page number past the end
        // gives an empty list. Entries are whole words, so counting "جنس1" does not count "جنس10".
        QStringList out;
        const auto all = words();
        for (int p = 0; p < int(all.size()); ++p)
            if (page == 0 || page == p + 1)
                for (const Word &w : all[p])
                    out << w.text;
        return out;
    }
    // The words of every page, top to bottom, from the right.
    QList<QList<Word>> words() const
    {
        const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QList<QList<Word>> out;
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        // What stands before the first "<page " is the document's head, dropped by mid(1). Each
        // remaining part is one page, and a page without words still adds an empty list, so index
        // p stays page p + 1.
        for (const QString &page : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
            QList<Word> glyphs;
            for (auto it = word.globalMatch(page); it.hasNext();) {
                const auto m = it.next();
                // The text is normalized before joined() sees it, because the test for Persian
                // there depends on base letters.
                glyphs << Word{normalized(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                               m.captured(3).toDouble(), m.captured(4).toDouble()};
            }
            out << joined(glyphs);
        }
        return out;
    }
};

ExcelRow row(const QStringList &texts)
{
    ExcelRow r;
    for (const QString &t : texts)
        r.add(t);
    return r;
}

// Lines of an item table, each with price, unit, count and name in that order: k = 2 gives 2000,
// "عدد", 2 and "جنس2". Names and prices differ from line to line, so a test can find or count a
// single line.
QList<QStringList> productLines(int n)
{
    QList<QStringList> lines;
    for (int k = 1; k <= n; ++k)
        lines << QStringList{QString::number(1000 * k), QStringLiteral("عدد"), QString::number(k),
                             QStringLiteral("جنس") + QString::number(k)};
    return lines;
}

// The numbers in the row-number column (the right 28 points) of every page, in order.
QList<int> rowNumbers(const Written &w, double pageWidth)
{
    // Place tells a row number from other numbers in the table. With a width of 841.89 and a
    // margin of 12 the column runs from 801.89 to 829.89, and a word has to lie wholly inside it.
    // The column's title drops out because toInt() fails on it.
    QList<int> out;
    for (const QList<Word> &page : w.words())
        for (const Word &word : page) {
            bool ok = false;
            const int n = word.text.toInt(&ok);
            if (ok && word.xMin > pageWidth - 12 - 28 && word.xMax < pageWidth - 12)
                out << n;
        }
    return out;
}

// Takes the document's bytes until it has seen the given number of pages, then fails every
// write, as a disk that fills on the next page.
class FailingDevice : public QIODevice
{
public:
    // Opened here, so the writer receives a device that is ready for writing.
    explicit FailingDevice(int pages) : m_pages(pages) { open(QIODevice::WriteOnly); }
    qint64 taken() const { return m_bytes.size(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        // The line break in the pattern keeps "/Type /Pages", the page tree, out of the count. The
        // check comes before the append: the write that brings the last allowed page is still
        // taken whole, and the next one is refused.
        if (m_bytes.count("/Type /Page\n") >= m_pages) {
            // The test expects exactly this text back as the writer's reason.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_bytes.append(data, length);
        return length;
    }

private:
    int m_pages;
    QByteArray m_bytes;
};

} // namespace

// Qt Test runs initTestCase() first, then the slots in order, with each _data() slot supplying the
// rows for the test of the same name. The directory outlives the single tests, so file names must
// not clash between them.
class TestPdfExport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Numbers the output files, so that a test that writes several documents can still read the
    // earlier ones.
    int serial = 0;

    // The first row holds the column titles. An empty selection means all of its columns, so rows
    // must not be empty then. The fonts pointer is dereferenced without a check here;
    // initTestCase() has made sure of it.
    ExportHelper::PdfJob job(QList<ExcelRow> rows, QList<int> selected = {}) const
    {
        ExportHelper::PdfJob j;
        if (selected.isEmpty())
            for (int c = 0; c < rows.first().cells.size(); ++c)
                selected << c;
        // Moved only after the column count has been read from the first row above.
        j.rows = std::move(rows);
        j.selected = std::move(selected);
        j.title = QStringLiteral("گزارش فروش");
        j.exportTime = QStringLiteral("1405/09/27 - 10:20:30");
        j.imgDir = dir.path() + u'/';
        j.fonts = *ExportHelper::pdfFonts();
        return j;
    }
    // Returns an empty handle on failure and prints the reason, so the test's own check of the
    // path is what fails.
    Written write(const ExportHelper::PdfJob &j)
    {
        Written w{dir.filePath(QStringLiteral("out%1.pdf").arg(++serial))};
        QString error;
        const bool ok = ExportHelper::writePdfFile(j, w.path, &error);
        if (!ok)
            qWarning() << error;
        return ok ? w : Written{};
    }
    // A title row and n data rows, with amounts 10, 20 and so on. Row 5 has the amount 50, so
    // amounts and row numbers are easy to tell apart.
    QList<ExcelRow> numbered(int n) const
    {
        QList<ExcelRow> rows{row({QStringLiteral("نام"), QStringLiteral("مبلغ")})};
        for (int i = 1; i <= n; ++i)
            rows << row({QStringLiteral("مشتری"), QString::number(i * 10)});
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A non-empty KEEP_PDF leaves the written documents on disk after the run and prints where
        // they are, for looking at them by eye.
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_PDF"));
        if (!qEnvironmentVariableIsEmpty("KEEP_PDF"))
            qInfo() << dir.path();
        QVERIFY(ExportHelper::pdfFonts());
    }

    // Titles with the share of the width expected for each. "نوع مبلغ" holds both the word for
    // kind and the word for amount and must get 1.35, not 1.1, so the order in which the words are
    // tried matters. The last row covers a title that matches none of them.
    void flex_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("flex");
        QTest::newRow("goods") << "نام کالا" << 3.2;
        QTest::newRow("details") << "اطلاعات تماس" << 2.3;
        QTest::newRow("time") << "زمان" << 1.5;
        QTest::newRow("kind of amount: amount first") << "نوع مبلغ" << 1.35;
        QTest::newRow("balance") << "مانده" << 1.35;
        QTest::newRow("price") << "قیمت خرید" << 1.35;
        QTest::newRow("kind") << "نوع" << 1.1;
        QTest::newRow("number") << "شماره سند" << 1.1;
        QTest::newRow("other") << "توضیحات" << 1.25;
    }
    void flex()
    {
        QFETCH(QString, title);
        QFETCH(double, flex);
        QCOMPARE(ExportHelper::flexForColumn(title), flex);
    }

    void orientation_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape by default") << false;
        QTest::newRow("portrait") << true;
    }
    void orientation()
    {
        QFETCH(bool, portrait);
        ExportHelper::PdfJob j = job(numbered(3));
        j.portrait = portrait;
        const Written w = write(j);
        QVERIFY(!w.path.isEmpty());
        const QSizeF size = w.size();
        // A4 in whole points as the writer gives it: 842 × 595.
        const QSizeF a4 = portrait ? QSizeF(595.28, 841.89) : QSizeF(841.89, 595.28);
        QVERIFY2(std::abs(size.width() - a4.width()) < 1 && std::abs(size.height() - a4.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Every font embedded.
        const QStringList fonts = run(QStringLiteral("pdffonts"), {w.path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString &line : fonts) {
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            // Counted from the end, since a font type such as "CID TrueType" contains a blank and
            // shifts the columns when counted from the left. The last five fields are embedded,
            // subset, unicode and the two numbers of the object id.
            QVERIFY2(parts.size() > 4 && parts.at(parts.size() - 5) == u"yes", qPrintable(line));
        }
    }

    // Every page has the band (title, time, page number) and the title row; every row once, in order.
    void longTableGoesOverPages()
    {
        const Written w = write(job(numbered(120)));
        QVERIFY(!w.path.isEmpty());
        const int pages = w.pages();
        QVERIFY(pages >= 3);
        for (int p = 1; p <= pages; ++p) {
            QVERIFY(w.has(QStringLiteral("گزارش فروش"), p));
            // Date and time are looked up separately, so the order in which the tool puts them on
            // a right-to-left line doesn't matter.
            QVERIFY(w.has(QStringLiteral("1405/09/27"), p));
            QVERIFY(w.has(QStringLiteral("10:20:30"), p));
            QVERIFY(w.has(QStringLiteral("ردیف"), p));
            QVERIFY(w.has(QStringLiteral("مبلغ"), p));
        }
        QList<int> expected;
        for (int i = 1; i <= 120; ++i)
            expected << i;
        // Comparing the whole list catches a row that is lost, repeated or out of order at a page
        // break.
        QCOMPARE(rowNumbers(w, 841.89), expected);
        // "صفحه: " and the page's number at the band's left.
        const auto pagesWords = w.words();
        QCOMPARE(int(pagesWords.size()), pages);
        for (int p = 0; p < pages; ++p) {
            const QList<Word> &page = pagesWords[p];
            const auto label =
                std::find_if(page.begin(), page.end(), [](const Word &x) { return x.text == QStringLiteral("صفحه:"); });
            QVERIFY(label != page.end());
            QVERIFY(label->xMax < 841.89 / 3);
            // Must be on the label's line, because the same digits can also stand in the table:
            // page 1 has a row number 1 too. The number lies left of the label, as the line reads
            // from the right.
            const auto number = std::find_if(page.begin(), page.end(), [&](const Word &x) {
                return x.text == QString::number(p + 1) && std::abs(x.yMin - label->yMin) < 0.5;
            });
            QVERIFY(number != page.end());
            QVERIFY(number->xMax < label->xMin);
        }
    }

    void selectedColumnsFromTheRight()
    {
        QList<ExcelRow> rows{row({QStringLiteral("نام کالا"), QStringLiteral("توضیح"), QStringLiteral("نوع مبلغ"),
                                  QStringLiteral("تاریخ"), QStringLiteral("شهر"), QStringLiteral("نوع")})};
        rows << row({QStringLiteral("سیب"), QStringLiteral("پنهان"), QStringLiteral("نقد"), QStringLiteral("امروز"),
                     QStringLiteral("تهران"), QStringLiteral("فروش")});
        // The indexes refer to the columns of the full rows: goods, kind of amount and kind are
        // kept, and the other three must not appear.
        const Written w = write(job(rows, {0, 2, 5}));
        QVERIFY(!w.path.isEmpty());
        const QList<Word> words = w.words().value(0);
        // Skips the top 40 points, because the band repeats two of the words looked for: "فروش" is
        // part of the report's title and "1" is the page number. A word that isn't found comes
        // back with empty text, which is checked before positions are compared.
        const auto find = [&](const QString &t) {
            for (const Word &x : words)
                if (x.text == t && x.yMin > 40)
                    return x;
            return Word{};
        };
        const Word number = find(QStringLiteral("1")), goods = find(QStringLiteral("سیب")),
                   cash = find(QStringLiteral("نقد")), sale = find(QStringLiteral("فروش"));
        QVERIFY(!goods.text.isEmpty() && !cash.text.isEmpty() && !sale.text.isEmpty() && !number.text.isEmpty());
        QVERIFY(!w.has(QStringLiteral("پنهان")));
        QVERIFY(number.x() > goods.x());
        QVERIFY(goods.x() > cash.x());
        QVERIFY(cash.x() > sale.x());
        // The widths from the centred texts: "نوع مبلغ" (1.35) wider than "نوع" (1.1).
        const double right = 841.89 - 12 - 28;
        const double goodsRight = right;
        // The three columns share 841.89 - 24 - 28 = 789.89 points by 3.2, 1.35 and 1.1. Goods
        // takes about 447.4, which puts the right edge of the amount column near 354.5.
        const double amountRight = right - (841.89 - 24 - 28) * 3.2 / (3.2 + 1.35 + 1.1);
        // Centred text lies half a width from the column's edge, so twice that distance is the
        // width. By the shares it should be about 188.7 for amount and 153.8 for kind, a ratio of
        // 1.23, well over the 1.1 asked for.
        const double amountWidth = 2 * (amountRight - cash.x());
        const double kindWidth = 2 * (amountRight - amountWidth - sale.x());
        QVERIFY2(amountWidth > kindWidth * 1.1, qPrintable(QStringLiteral("%1 %2").arg(amountWidth).arg(kindWidth)));
        // A goods column's text starts at the cell's right edge, inside its margin.
        QVERIFY2(goods.xMax > goodsRight - 8 && goods.xMax < goodsRight, qPrintable(QString::number(goods.xMax)));
    }

    // Four products: a good picture, no file at all, a file that isn't a picture, and a small file
    // that claims huge dimensions. Only the first may be drawn, and the other three must not cost
    // their rows or the document.
    void pictures()
    {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("product_1.jpg")), "JPG"));
        QFile text(dir.filePath(QStringLiteral("product_3.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        text.close();
        QByteArray bomb;
        {
            QImage small(16, 16, QImage::Format_RGB32);
            small.fill(Qt::red);
            QBuffer b(&bomb);
            b.open(QIODevice::WriteOnly);
            small.save(&b, "JPG");
        }
        // The marker that starts the frame header of a baseline JPEG. After its two bytes come two
        // of length and one of precision, so the height is at offset 5 and the width at offset 7,
        // each with the high byte first.
        const int sof = int(bomb.indexOf(QByteArray("\xFF\xC0", 2)));
        QVERIFY(sof > 0);
        for (int i : {5, 7}) {
            // 0xEA60 is 60000, so the header now claims 60000 × 60000 pixels, about 14.4 GB at
            // four bytes each, for a file of a few hundred bytes or so.
            bomb[sof + i] = char(0xEA);
            bomb[sof + i + 1] = char(0x60);
        }
        QFile huge(dir.filePath(QStringLiteral("product_4.jpg")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write(bomb + QByteArray(400, '\0'));
        huge.close();

        QList<ExcelRow> rows{row({QStringLiteral("تصویر"), QStringLiteral("نام")})};
        for (int id = 1; id <= 4; ++id) {
            ExcelRow r = row({QStringLiteral("تصویر"), QStringLiteral("کالا") + QString::number(id)});
            // Ties the row to its picture by number, matching the names product_1.jpg to
            // product_4.jpg; no file was made for 2.
            r.set(QStringLiteral("product"), id);
            rows << r;
        }
        const Written w = write(job(rows));
        QVERIFY(!w.path.isEmpty());
        const QStringList images =
            run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), w.path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        // One image for four rows, while the row numbers below show that the rows without a
        // picture are still there.
        QCOMPARE(images.size(), 1);
        QCOMPARE(rowNumbers(w, 841.89), (QList<int>{1, 2, 3, 4}));
        // The picture column is 44 points: its title centred 22 points left of the row numbers.
        for (const Word &x : w.words().value(0))
            if (x.text == u"تصویر")
                QVERIFY2(std::abs(x.x() - (841.89 - 12 - 28 - 22)) < 1.5, qPrintable(QString::number(x.x())));
        // No data cell reads "تصویر".
        QCOMPARE(w.texts().count(QStringLiteral("تصویر")), 1);
    }

    void itemTable()
    {
        QList<ExcelRow> rows{row({QStringLiteral("شماره"), QStringLiteral("اقلام")})};
        ExcelRow r;
        r.add(QStringLiteral("12"));
        // An item cell has empty text and carries its lines as the second argument.
        r.add(QString(), productLines(3));
        rows << r;
        const Written w = write(job(rows));
        QVERIFY(!w.path.isEmpty());
        const QList<Word> words = w.words().value(0);
        const auto xOf = [&](const QString &t) {
            for (const Word &x : words)
                if (x.text == t)
                    return x.x();
            return -1.0;
        };
        QVERIFY(xOf(QStringLiteral("خدمت")) > xOf(QStringLiteral("تعداد")));
        QVERIFY(xOf(QStringLiteral("تعداد")) > xOf(QStringLiteral("قیمت")));
        for (int k = 1; k <= 3; ++k) {
            const double name = xOf(QStringLiteral("جنس") + QString::number(k));
            QVERIFY(name > xOf(QStringLiteral("تعداد")));
            // xOf() gives -1 for a missing word, which would pass as being left of the count
            // column, hence the second condition.
            QVERIFY(xOf(QString::number(1000 * k)) < xOf(QStringLiteral("تعداد"))
                    && xOf(QString::number(1000 * k)) > 0);
        }
    }

    // A row with more item lines than a page holds goes on over the next page, none left out.
    // In portrait the item table of 34 lines would fit the page but not its 590 points: it
    // goes on over the next page too.
    void tallItemTableBreaks_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("lines");
        QTest::newRow("landscape, 40 lines") << false << 40;
        QTest::newRow("portrait, 34 lines") << true << 34;
    }
    void tallItemTableBreaks()
    {
        QFETCH(bool, portrait);
        QFETCH(int, lines);
        QList<ExcelRow> rows{row({QStringLiteral("شماره"), QStringLiteral("اقلام")})};
        ExcelRow r;
        r.add(QStringLiteral("12"));
        r.add(QString(), productLines(lines));
        // The short row after the tall one shows that the table carries on once the item lines are
        // finished.
        rows << r << row({QStringLiteral("13"), QStringLiteral("پایان")});
        ExportHelper::PdfJob j = job(rows);
        j.portrait = portrait;
        const Written w = write(j);
        QVERIFY(!w.path.isEmpty());
        QVERIFY(w.pages() >= 2);
        const QStringList all = w.texts();
        // Exactly once: 0 would be a line lost at the break, 2 a line drawn on both pages.
        for (int k = 1; k <= lines; ++k)
            QCOMPARE(all.count(QStringLiteral("جنس") + QString::number(k)), 1);
        for (int p = 1; p <= w.pages(); ++p)
            QVERIFY(w.has(QStringLiteral("ردیف"), p));
        // The item table's own titles have to appear on the second page as well as the first.
        QVERIFY(w.has(QStringLiteral("تعداد"), 1));
        QVERIFY(w.has(QStringLiteral("تعداد"), 2));
        QVERIFY(all.contains(QStringLiteral("پایان")));
    }

    // A cell of text longer than a page goes on between its lines.
    void tallTextBreaks()
    {
        QStringList lines;
        for (int k = 1; k <= 80; ++k)
            lines << QStringLiteral("سطر") + QString::number(k);
        // One cell with 80 lines, so a break between rows can't help and the cell itself has to be
        // divided.
        QList<ExcelRow> rows{row({QStringLiteral("توضیحات")}), row({lines.join(u'\n')})};
        const Written w = write(job(rows));
        QVERIFY(!w.path.isEmpty());
        QVERIFY(w.pages() >= 2);
        const QStringList all = w.texts();
        for (int k = 1; k <= 80; ++k)
            QCOMPARE(all.count(QStringLiteral("سطر") + QString::number(k)), 1);
    }

    void summaryBox()
    {
        // None: no box.
        Written w = write(job(numbered(3)));
        QVERIFY(!w.has(QStringLiteral("خلاصه گزارش")));
        ExportHelper::PdfJob j = job(numbered(3));
        j.summaryRows = {{QStringLiteral("بازه گزارش"), QStringLiteral("کل")}};
        w = write(j);
        QVERIFY(w.has(QStringLiteral("خلاصه گزارش")));
        QVERIFY(w.has(QStringLiteral("بازه گزارش")));

        // The most rows a page holds: the box then goes to the next page.
        int most = 1;
        // Finds the limit by trial instead of fixing a number that depends on fonts and row
        // height. If 20 rows fit and 21 need a second page, it stops with most at 20. A failed
        // write counts as 0 pages and ends the loop too.
        while (write(job(numbered(most + 1))).pages() == 1)
            ++most;
        j = job(numbered(most));
        j.summaryRows = {{QStringLiteral("جمع"), QStringLiteral("500")},
                         {QStringLiteral("تعداد"), QStringLiteral("3")}};
        w = write(j);
        // The table alone fills page 1, so the second page exists only for the box, and it still
        // gets the page band.
        QCOMPARE(w.pages(), 2);
        QVERIFY(!w.has(QStringLiteral("خلاصه گزارش"), 1));
        QVERIFY(w.has(QStringLiteral("خلاصه گزارش"), 2));
        QVERIFY(w.has(QStringLiteral("صفحه"), 2));

        // Taller than a page: it breaks between its rows, the band again on each piece.
        j = job(numbered(2));
        for (int s = 1; s <= 60; ++s)
            j.summaryRows << qMakePair(QStringLiteral("برچسب") + QString::number(s), QString::number(s * 7));
        w = write(j);
        QVERIFY(w.pages() >= 2);
        const QStringList all = w.texts();
        for (int s = 1; s <= 60; ++s)
            QCOMPARE(all.count(QStringLiteral("برچسب") + QString::number(s)), 1);
        // Page 1 is included: the box has to start below the two table rows and not wait for a
        // fresh page.
        for (int p = 1; p <= w.pages(); ++p)
            QVERIFY(w.has(QStringLiteral("خلاصه گزارش"), p));
    }

    // A device that stops taking bytes partway: false with the reason; a file keeps its old
    // contents and no part of the new one is left.
    void failedWrite()
    {
        // A complete document first, as the measure for the two failures below. The inner block
        // ends the buffer before its bytes are read.
        QByteArray whole;
        {
            QBuffer buffer(&whole);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(ExportHelper::writePdf(job(numbered(200)), buffer, nullptr));
        }
        QVERIFY(whole.startsWith("%PDF"));
        QVERIFY(whole.count("/Type /Page\n") > 5);

        // The device fails on the third page: the writer says so and stops there.
        FailingDevice device(2);
        QString reason;
        QVERIFY(!ExportHelper::writePdf(job(numbered(200)), device, &reason));
        QCOMPARE(reason, QStringLiteral("No space left on device"));
        // Less than half of the full size shows that the failure came partway through and not at
        // the very end.
        QVERIFY(device.taken() < whole.size() / 2);

        const QString target = dir.filePath(QStringLiteral("old.pdf"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        QString error;
        {
            // Half of the full size lets writing begin and then stops it. The limit object lives
            // only in this block, so the file checks that follow run after it is gone.
            FileSizeLimit full(whole.size() / 2);
            QVERIFY(!ExportHelper::writePdfFile(job(numbered(200)), target, &error));
        }
        QVERIFY(!error.isEmpty());
        QFile again(target);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("old bytes"));
        // The pattern and the hidden flag would also list a temporary file named after the target
        // with something added, so a leftover can't go unseen.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("old.pdf*")}, QDir::Files | QDir::Hidden),
                 QStringList{"old.pdf"});
    }
};

// Creates the application object that fonts and images need, then runs the tests. The moc file
// comes after it because a class with Q_OBJECT defined in a .cpp needs its generated code in the
// same unit.
QTEST_MAIN(TestPdfExport)
#include "tst_pdf_export.moc"
