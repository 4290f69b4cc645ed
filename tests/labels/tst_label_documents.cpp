// Label documents of fixture products: their text read back with pdftotext, their page sizes
// and counts from the PDF, their barcodes read back with zxing-cpp from pages drawn on white,
// and where the ink of a label lies.
#include "TestAccount.h"

#include "core/Common.h"
#include "db/DB.h"
#include "labels/ActivityChapLableState.h"
#include "pdf/PdfDocument.h"
#include "printing/PdfPages.h"

// Has to come before the include below: with it ZXing's text() returns a UTF-8 std::string, which
// is what the fromStdString calls here take.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// PDF points to the millimetre, 72 points and 25.4 mm both being one inch: a label 100 mm wide is
// 283.5 points.
constexpr double kMm = 72.0 / 25.4;

// The text of the PDF (of one page, or of one rectangle of the first, in points).
QString pdfText(const QByteArray &pdf, int page = 0, const QRect &crop = QRect())
{
    // The directory and the file in it go when this function returns, so pdftotext has to be done
    // by then.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/labels.pdf");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
    // Closed before the other process starts, so that the bytes have left QFile's buffer.
    f.close();
    QStringList args;
    // Page numbers start at 1 here, as pdftotext counts them; 0 leaves the options out and gives
    // the text of the whole document.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // At 72 dpi one pixel of the crop is one point, so the rectangle goes over without conversion.
    if (!crop.isNull())
        args << QStringLiteral("-r") << QStringLiteral("72") << QStringLiteral("-x") << QString::number(crop.x())
             << QStringLiteral("-y") << QString::number(crop.y()) << QStringLiteral("-W")
             << QString::number(crop.width()) << QStringLiteral("-H") << QString::number(crop.height());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    p.waitForFinished(30000);
    // Fonts may map shaped Arabic letters to presentation forms. KC turns these back into the
    // plain letters that the literals of the tests are written in.
    QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Takes out the invisible direction marks, embeddings and isolates, which would otherwise sit
    // between letters and make an equal-looking text fail to match.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return t.remove(marks);
}

// The Code 128 texts of a picture, read from strips down it.
QStringList barcodes(const QImage &page)
{
    // One byte per pixel, as ImageFormat::Lum expects.
    const QImage img = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    QStringList out;
    QString last;
    // Strips overlap by 40 pixels, so a code cut by the edge of one strip can lie whole in a later
    // one. A picture 100 pixels high gives strips at 0, 20 and 40; one lower than 60 is read as a
    // single strip.
    const int strip = std::min(img.height(), 60), step = 20;
    for (int y = 0; y + strip <= img.height(); y += step) {
        const QImage band = img.copy(0, y, img.width(), strip);
        // The line length is passed on because QImage pads its rows to whole 4 bytes, so it can be
        // more than the width.
        const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(band.constBits(), band.width(), band.height(),
                                                                    ZXing::ImageFormat::Lum, int(band.bytesPerLine())),
                                                   hints);
        const QString text = r.isValid() ? QString::fromStdString(r.text()) : QString();
        // Neighbouring strips see the same code, so a run of equal reads counts once. Strips
        // reading nothing, A, A, nothing, A give A twice: the gap ends the run.
        if (!text.isEmpty() && text != last)
            out << text;
        last = text;
    }
    return out;
}

int countOf(const QString &text, const QString &part) { return int(text.count(part)); }

// The ink of a block painted on white at `dpi`, in points from its top left.
QRectF inkOfBlock(pdf::Block &b, double widthPt, double heightPt, int dpi = 144)
{
    // Pixels to the point: 2 at 144 dpi, 4 at 288.
    const double s = dpi / 72.0;
    // The extra 20 pixels leave a border of 10 on every side, so ink that strays outside the block
    // is caught too and shows up as a negative or too large coordinate.
    QImage img(int(std::ceil(widthPt * s)) + 20, int(std::ceil(heightPt * s)) + 20, QImage::Format_RGB32);
    // Qt sizes fonts given in points by the resolution of the device, so it is set before anything
    // measures or paints on the image. It counts in dots per metre: 144 / 0.0254 gives 5669.
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    img.fill(Qt::white);
    pdf::Context c(&img);
    // The block is laid out to its width first; paint then draws that layout.
    b.layout(c, widthPt);
    QPainter p(&img);
    p.scale(s, s);
    // The painter is already scaled, so the border of 10 pixels is given in points.
    b.paint(p, QPointF(10 / s, 10 / s));
    p.end();
    // Starts out null and grows by one pixel at a time to the rectangle around all dark ones.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                r |= QRect(x, y, 1, 1);
    // A null rectangle means that nothing was drawn; callers test for it with isNull().
    if (r.isNull())
        return {};
    // Takes the border off again and turns pixels into points: at 144 dpi a left edge at pixel 30
    // is (30 - 10) / 2 = 10 points.
    return QRectF((r.left() - 10) / s, (r.top() - 10) / s, r.width() / s, r.height() / s);
}

} // namespace

// Runs the label code from stored products to finished output. A test adjusts a MyPaper, builds a
// state on it, and either takes whole documents from it or turns the values of one key into a
// single block; the helpers above then read text, codes and ink back. Every test function starts
// on a fresh account filled by init(), so none depends on rows or order left by another.
class TestLabelDocuments : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counted up by init() so that no two accounts of a run share a name.
    int serial = 0;
    // The account of the running test: made in init() and let go in cleanup(). Declared after env,
    // so it is also destroyed before it.
    std::unique_ptr<TestAccount> acc;

    // The starting paper of the tests. What a test does not set keeps the defaults of MyPaper, and
    // several expected numbers rest on these: labels of 100 x 60 mm and margins of 1 mm on an A4
    // sheet.
    static MyPaper standard()
    {
        MyPaper p;
        p.paperOriation = 2;
        return p;
    }

    // A state that is ready to draw. Missing fonts end the whole run with qFatal, since QFAIL
    // would leave just the function it stands in and cannot be used in one that returns a value.
    static ActivityChapLableState state(const MyPaper &paper, const QStringList &keys)
    {
        ActivityChapLableState s(paper, keys);
        if (!s.loadFonts())
            qFatal("label fonts missing");
        return s;
    }

private slots:
    // Qt Test calls this before each test function, and for thermalWidths before each data row.
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("labels_%1").arg(++serial));
        const auto product = [](qint64 id, const QString &name, const QString &barcode, const QString &price,
                                const QString &link) {
            DB::insert(
                QStringLiteral("product"),
                {{"product_id", id}, {"name", name}, {"bar_code", barcode}, {"sell_price", price}, {"_link", link}},
                false, false);
        };
        // Product 101 is the one row with a link, so the tests of QR codes use it; 102 has a
        // usable barcode but no link.
        product(101, QStringLiteral("چای سبز"), QStringLiteral("6260001234567"), QStringLiteral("125000"),
                QStringLiteral("https://shop.example/p/101"));
        product(102, QStringLiteral("قند"), QStringLiteral("987654"), QStringLiteral("48000"), QString());
        // The next three rows hold barcodes that must come out as no barcode: Persian digits, a
        // letter among digits, and 2^63, which is one more than a signed 64-bit number holds.
        product(103, QStringLiteral("فارسی"), QStringLiteral("۱۲۳"), QStringLiteral("1"), QString());
        product(104, QStringLiteral("حروف"), QStringLiteral("12a"), QStringLiteral("1"), QString());
        product(105, QStringLiteral("بزرگ"), QStringLiteral("9223372036854775808"), QStringLiteral("1"), QString());
        // A variant of product 101 with its own name, barcode and price. It has no link, which
        // shows whether the product's link leaks into its label.
        DB::insert(QStringLiteral("sku"),
                   {{"sku_id", qint64(201)},
                    {"product_id", qint64(101)},
                    {"name", QStringLiteral("چای سبز کیسه‌ای")},
                    {"bar_code", QStringLiteral("5550001")},
                    {"sell_price", QStringLiteral("9000")}},
                   false, false);
    }
    void cleanup() { acc.reset(); }

    void valuesOfKeys()
    {
        // No keys are needed here: _labelValues takes its key as an argument and does not look at
        // the list of the state.
        const ActivityChapLableState s = state(standard(), {});
        const _LabelValues p = s._labelValues(QStringLiteral("product101"));
        QCOMPARE(p.name, QStringLiteral("چای سبز"));
        QCOMPARE(p.link, QStringLiteral("https://shop.example/p/101"));
        QCOMPARE(p.barcode, QStringLiteral("6260001234567"));
        QCOMPARE(p.price, 125000.0);
        // The date depends on the day of the run, so it is checked for being there and not for its
        // value.
        QVERIFY(!p.date.isEmpty());
        const _LabelValues v = s._labelValues(QStringLiteral("sku201"));
        QCOMPARE(v.name, QStringLiteral("چای سبز کیسه‌ای"));
        QCOMPARE(v.link, QString());
        QCOMPARE(v.barcode, QStringLiteral("5550001"));
        QCOMPARE(v.price, 9000.0);
        // A key that matches no row is no failure: it gives empty texts and a price of zero.
        const _LabelValues none = s._labelValues(QStringLiteral("item9"));
        QCOMPARE(none.name, QString());
        QCOMPARE(none.barcode, QString());
        QCOMPARE(none.price, 0.0);
        for (const char *key : {"product103", "product104", "product105"})
            QCOMPARE(s._labelValues(QLatin1String(key)).barcode, QString());
        // Persian digits, with the Arabic thousands separator U+066C instead of a comma.
        QCOMPARE(ActivityChapLableState::priceText(125000), QStringLiteral("۱۲۵٬۰۰۰"));
    }

    // Two keys with three copies each: six labels, three of each in order, barcodes a scanner
    // reads, one label to a thermal page.
    void copiesInOrder()
    {
        MyPaper paper = standard();
        paper.repeat = 3;
        paper.qr = false;
        ActivityChapLableState s = state(paper, {QStringLiteral("product101"), QStringLiteral("sku201")});
        const QList<_LabelValues> labels = s.labelsInOrder();
        QCOMPARE(labels.size(), 6);
        QStringList names;
        for (const _LabelValues &v : labels)
            names << v.name;
        QCOMPARE(names.mid(0, 3), QStringList(3, QStringLiteral("چای سبز")));
        QCOMPARE(names.mid(3), QStringList(3, QStringLiteral("چای سبز کیسه‌ای")));

        const std::optional<QByteArray> thermal = s.getThermalPdf();
        QVERIFY(thermal);
        PdfPages pages;
        QVERIFY(pages.load(*thermal));
        QCOMPARE(pages.pageCount(), 6);
        // Sheet profile: thermal pages as wide as the label (100 × 60 mm).
        QVERIFY(qAbs(pages.pageSize(0).width() - 100 * kMm) < 1);
        QVERIFY(qAbs(pages.pageSize(0).height() - 60 * kMm) < 1);
        QStringList codes;
        for (int i = 0; i < pages.pageCount(); ++i)
            codes << barcodes(pages.render(i, 300));
        // One read per page is expected. A code lost halfway down the strips and found again would
        // add an entry, so this also shows that the bars are whole.
        QCOMPARE(codes,
                 (QStringList{"6260001234567", "6260001234567", "6260001234567", "5550001", "5550001", "5550001"}));
        // Without a page number this is the text of all six pages, so each count runs over the
        // whole document.
        const QString text = pdfText(*thermal);
        QCOMPARE(countOf(text, QStringLiteral("6260001234567")), 3);
        QCOMPARE(countOf(text, QStringLiteral("۱۲۵٬۰۰۰")), 3);
        QCOMPARE(countOf(text, QStringLiteral("۹٬۰۰۰")), 3);

        // Taken from the same state as the thermal document, so making one must not use up the
        // labels for the other.
        const std::optional<QByteArray> sheet = s.getPdf();
        QVERIFY(sheet);
        PdfPages sheetPages;
        QVERIFY(sheetPages.load(*sheet));
        // Two labels of 100 × 60 mm to a row of an A4 sheet, four rows to the page.
        QCOMPARE(sheetPages.pageCount(), 1);
        // The width of A4 in points: 210 mm times kMm.
        QVERIFY(qAbs(sheetPages.pageSize(0).width() - 595.28) < 1);
        // The price caption stands once on a label, so its count is the number of labels on the
        // sheet.
        QCOMPARE(countOf(pdfText(*sheet), QStringLiteral("قیمت")), 6);
    }

    // All sizes are in millimetres. The type "-1" is custom paper, which has its own width; a
    // roll's printed width can be less than its name says, as 72 mm for "8cm".
    void thermalWidths_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("paperWidth");
        QTest::addColumn<double>("lableHeight");
        QTest::addColumn<QSizeF>("pageMm");
        QTest::newRow("8cm roll") << "8cm" << 0.0 << 40.0 << QSizeF(72, 40);
        QTest::newRow("5cm roll") << "5cm" << 0.0 << 40.0 << QSizeF(57, 40);
        QTest::newRow("custom 50 wide") << "-1" << 50.0 << 30.0 << QSizeF(50, 30);
        QTest::newRow("custom of no width: the label's") << "-1" << 0.0 << 30.0 << QSizeF(70, 30);
        QTest::newRow("A4: the label's width") << "A4" << 0.0 << 30.0 << QSizeF(70, 30);
        QTest::newRow("A5: the label's width") << "A5" << 0.0 << 30.0 << QSizeF(70, 30);
        QTest::newRow("no label height: 60 mm") << "4cm" << 0.0 << 0.0 << QSizeF(40, 60);
    }
    void thermalWidths()
    {
        QFETCH(QString, type);
        QFETCH(double, paperWidth);
        QFETCH(double, lableHeight);
        MyPaper paper = standard();
        paper.paperType = type;
        paper.paperWidth = paperWidth;
        paper.paperHeight = 0;
        // Differs from every roll width and custom width in the table, so a page 70 mm wide can
        // have its width from the label alone.
        paper.lableWidth = 70;
        paper.lableHeight = lableHeight;
        const ActivityChapLableState s = state(paper, {QStringLiteral("product102")});
        QTEST(s.thermalPageSizeMm(), "pageMm");
    }

    // Without labels the two outputs differ: the sheet is a valid document of one blank page, the
    // thermal one is an empty byte array with a reason. Neither is nullopt.
    void emptyList()
    {
        ActivityChapLableState s = state(standard(), {});
        const std::optional<QByteArray> sheet = s.getPdf();
        QVERIFY(sheet);
        PdfPages pages;
        QVERIFY(pages.load(*sheet));
        QCOMPARE(pages.pageCount(), 1);
        // Trimmed because pdftotext ends a page with a form feed, even a blank one.
        QVERIFY(pdfText(*sheet).trimmed().isEmpty());
        QString why;
        const std::optional<QByteArray> thermal = s.getThermalPdf(&why);
        QVERIFY(thermal);
        QVERIFY(thermal->isEmpty());
        // Never silently: the empty document says why it holds nothing.
        QCOMPARE(why, QStringLiteral("چیزی برای چاپ یافت نشد."));
        // A key that is printed zero times gives no label either.
        MyPaper none = standard();
        none.repeat = 0;
        QVERIFY(state(none, {QStringLiteral("product101")}).labelsInOrder().isEmpty());
    }

    // Custom paper of a height of its own goes on over further pages of that size.
    void customPaperOverPages()
    {
        MyPaper paper = standard();
        paper.paperType = QStringLiteral("-1");
        paper.paperWidth = 50;
        paper.paperHeight = 40;
        // Without margins two labels of 20 mm fill the 40 mm of a page exactly, so five labels
        // take 2 + 2 + 1 over three pages.
        paper.paperTop = paper.paperRight = paper.paperBottom = paper.paperLeft = 0;
        paper.lableWidth = 50;
        paper.lableHeight = 20;
        paper.repeat = 5;
        paper.date = false;
        paper.qr = false;
        ActivityChapLableState s = state(paper, {QStringLiteral("product102")});
        const std::optional<QByteArray> pdf = s.getPdf();
        QVERIFY(pdf);
        PdfPages pages;
        QVERIFY(pages.load(*pdf));
        QCOMPARE(pages.pageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(qAbs(pages.pageSize(i).width() - 50 * kMm) < 1);
            QVERIFY(qAbs(pages.pageSize(i).height() - 40 * kMm) < 1);
        }
        QCOMPARE(countOf(pdfText(*pdf), QStringLiteral("987654")), 5);

        // A roll is one page as long as its labels.
        paper.paperType = QStringLiteral("8cm");
        // A new state for the changed paper. Its height of 40 mm is still set, but must not cut
        // the roll into pages.
        ActivityChapLableState roll = state(paper, {QStringLiteral("product102")});
        PdfPages rollPages;
        QVERIFY(rollPages.load(*roll.getPdf()));
        QCOMPARE(rollPages.pageCount(), 1);
        // Five labels of 20 mm make 100 mm, or 283.5 points; 2 points are allowed for rounding.
        QVERIFY(rollPages.pageSize(0).height() > 5 * 20 * kMm - 2);
    }

    // On A4 with 100 mm labels and 1 mm margins two labels fit a row: the first at the right,
    // the third at the right of the second row.
    void sheetRowsFromTheRight()
    {
        MyPaper paper = standard();
        // With the other items off, the name is the whole text of a label, so labelAt can compare
        // for equality.
        paper.qr = false;
        paper.barcode = false;
        paper.date = false;
        paper.price = false;
        paper.barcodeString = false;
        paper.border = true;
        ActivityChapLableState s =
            state(paper, {QStringLiteral("product101"), QStringLiteral("product102"), QStringLiteral("product103")});
        const std::optional<QByteArray> pdf = s.getPdf();
        QVERIFY(pdf);
        PdfPages pages;
        QVERIFY(pages.load(*pdf));
        // At 72 dpi a pixel is a point, so millimetres times kMm give the pixel directly.
        const QImage page = pages.render(0, 72);
        // The frames' outlines: dark pixels on the row through the middle of each label.
        const auto darkAt = [&](double xMm, double yMm) {
            // A thin line that covers part of a pixel comes out grey, so the limit lies above the
            // middle of the scale.
            return qGray(page.pixel(int(xMm * kMm), int(yMm * kMm))) < 160;
        };
        // Right label of row one spans 109 … 209 mm, left 9 … 109; its frame 1 mm inside.
        QVERIFY(darkAt(208.1, 31) || darkAt(207.9, 31));
        // Two places are tried because the cut to whole pixels can land beside the line: 110.1 mm
        // is pixel 312, 109.9 mm pixel 311. The height of 31 mm is the margin of 1 plus half a
        // label.
        QVERIFY(darkAt(110.1, 31) || darkAt(109.9, 31));
        QVERIFY(darkAt(108, 31) || darkAt(107.9, 31));
        // Row two holds one label, at the right.
        QVERIFY(darkAt(208.1, 91) || darkAt(207.9, 91));
        QVERIFY(!darkAt(50, 91) && !darkAt(10.1, 91) && !darkAt(107.9, 91));
        // The crop starts 2 points inside the label and is 4 mm smaller than it both ways, so text
        // of a neighbouring label stays out.
        const auto labelAt = [&](double leftMm, double topMm) {
            return pdfText(*pdf, 1, QRect(int(leftMm * kMm) + 2, int(topMm * kMm) + 2, int(96 * kMm), int(56 * kMm)))
                .trimmed();
        };
        QCOMPARE(labelAt(109, 1), QStringLiteral("چای سبز"));
        QCOMPARE(labelAt(9, 1), QStringLiteral("قند"));
        QCOMPARE(labelAt(109, 61), QStringLiteral("فارسی"));
        QCOMPARE(labelAt(9, 61), QString());
    }

    void fixedLayoutItems()
    {
        MyPaper paper = standard();
        paper.fixTitle = QString();
        paper.date = false;
        ActivityChapLableState s = state(paper, {});
        // The values do not depend on the paper, so one set serves the states built below for
        // other papers.
        const _LabelValues with = s._labelValues(QStringLiteral("product101"));
        // A text for every line; the variant and the missing row show what they lack.
        const auto textOf = [&](const _LabelValues &v, MyPaper p) {
            // A state of its own for each paper, because the paper is fixed when the state is
            // made.
            ActivityChapLableState one = state(p, {});
            pdf::Document doc;
            doc.pageSize = QSizeF(p.lableWidth * kMm, p.lableHeight * kMm);
            doc.blocks << one.buildLableItem(v);
            return pdfText(*doc.toPdf(QStringLiteral("one")));
        };
        const QString full = textOf(with, paper);
        QVERIFY(full.contains(QStringLiteral("چای سبز")));
        QVERIFY(full.contains(QStringLiteral("اسکن کن")));
        // The colon is looked for behind the amount because the text of the PDF comes in visual
        // order.
        QVERIFY(full.contains(QStringLiteral("قیمت")) && full.contains(QStringLiteral("۱۲۵٬۰۰۰ :")));
        QVERIFY(full.contains(QStringLiteral("6260001234567")));
        QVERIFY(!full.contains(QStringLiteral("۱۴"))); // no date
        // A label without a link has no QR code, and the caption inviting to scan goes with it.
        const QString sku = textOf(s._labelValues(QStringLiteral("sku201")), paper);
        QVERIFY(!sku.contains(QStringLiteral("اسکن کن")));
        // Even a key without a row gives a price line, with zero in it.
        const QString nothing = textOf(s._labelValues(QStringLiteral("item9")), paper);
        QVERIFY2(nothing.contains(QStringLiteral("قیمت ۰ :")), qPrintable(nothing));
        MyPaper titled = paper;
        titled.fixTitle = QStringLiteral("فروشگاه نمونه");
        titled.date = true;
        const QString dated = textOf(with, titled);
        QVERIFY(dated.contains(QStringLiteral("فروشگاه نمونه")));
        // The values carry the date in Latin digits and the label shows Persian ones, so the first
        // four characters are converted before the search.
        QVERIFY(dated.contains(Common::enToFa(with.date.left(4))));

        // Date off: the column in the middle of the frame; on: resting on its bottom.
        MyPaper plain = standard();
        // Leaves the name, and later the date, as the only ink to measure.
        plain.qr = plain.barcode = plain.barcodeString = plain.price = false;
        plain.fixTitle.clear();
        plain.date = false;
        const auto inkOf = [&](const MyPaper &p) {
            ActivityChapLableState one = state(p, {});
            pdf::BlockPtr label = one.buildLableItem(with);
            return inkOfBlock(*label, p.lableWidth * kMm, p.lableHeight * kMm);
        };
        // The frame is ink too and would stretch the measured rectangle to its own edges.
        MyPaper noBorder = plain;
        noBorder.border = false;
        const QRectF middle = inkOf(noBorder);
        QVERIFY(!middle.isNull());
        // The frame lies 1 mm inside a label 60 mm high.
        const double frameTop = 1 * kMm, frameBottom = 59 * kMm;
        // The space above the ink must equal the space below it. The 4 points allow for ink not
        // being centred within its line of text.
        QVERIFY2(qAbs((middle.top() - frameTop) - (frameBottom - middle.bottom())) < 4,
                 qPrintable(QStringLiteral("%1 %2").arg(middle.top()).arg(middle.bottom())));
        noBorder.date = true;
        const QRectF bottom = inkOf(noBorder);
        // Down to the date's line below its last line of ink.
        QVERIFY2(frameBottom - bottom.bottom() < 8 && bottom.bottom() > middle.bottom() + 10,
                 qPrintable(QString::number(bottom.bottom())));
    }

    // Without a fixed title the column holds no title and no gap after it: the name alone
    // stands in the middle of the frame (2 points above it, 1 below).
    void emptyTitleLeavesNoGap()
    {
        MyPaper p = standard();
        p.qr = p.barcode = p.barcodeString = p.price = p.date = p.border = false;
        p.fixTitle.clear();
        ActivityChapLableState s = state(p, {});
        pdf::BlockPtr label = s.buildLableItem(s._labelValues(QStringLiteral("product102")));
        // At 288 dpi a pixel is a quarter of a point, fine enough for the tolerance below.
        const QRectF ink = inkOfBlock(*label, p.lableWidth * kMm, p.lableHeight * kMm, 288);
        QVERIFY(!ink.isNull());
        const double frameMiddle = 30 * kMm;
        // 2 points above the name and 1 below put its middle (2 - 1) / 2 = 0.5 points under that
        // of the frame. A leftover gap above would push it down by half the height of the gap.
        QVERIFY2(qAbs(ink.center().y() - (frameMiddle + 0.5)) < 1.5,
                 qPrintable(QStringLiteral("%1 against %2").arg(ink.center().y()).arg(frameMiddle + 0.5)));
    }

    // A small label of 60 x 40 mm with every item and a QR code: the codes still read and every
    // line stays inside the frame.
    void smallLabelWithQr()
    {
        MyPaper p = standard();
        p.lableWidth = 60;
        p.lableHeight = 40;
        p.fixTitle = QStringLiteral("فروشگاه نمونه");
        ActivityChapLableState s = state(p, {});
        const _LabelValues v = s._labelValues(QStringLiteral("product101"));
        // Makes sure that a QR code is due at all, so that a failed read further down is about the
        // drawing and not the data.
        QVERIFY(!v.link.isEmpty());
        pdf::Document doc;
        doc.pageSize = QSizeF(60 * kMm, 40 * kMm);
        // No page margins, so the label has the full 60 x 40 mm.
        doc.margins = QMarginsF();
        doc.blocks << s.buildLableItem(v);
        const std::optional<QByteArray> bytes = doc.toPdf(QStringLiteral("small"));
        QVERIFY(bytes);
        PdfPages pages;
        QVERIFY(pages.load(*bytes));
        QCOMPARE(pages.pageCount(), 1);
        const QImage page = pages.render(0, 300);
        // QImage::save does not create directories. The picture stays in the build tree for a look
        // by eye.
        QDir().mkpath(QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/labels"));
        page.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/labels/small_qr_label.png"));
        QCOMPARE(barcodes(page), QStringList{QStringLiteral("6260001234567")});
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        // Read from the whole page and not in strips: a QR code has to lie complete in the
        // picture, and a strip of 60 pixels at 300 dpi is only about 5 mm high.
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const ZXing::Result qr = ZXing::ReadBarcode(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                                                                     ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
                                                    hints);
        QVERIFY(qr.isValid());
        QCOMPARE(QString::fromStdString(qr.text()), v.link);
        const QString text = pdfText(*bytes);
        for (const QString &line :
             {QStringLiteral("فروشگاه نمونه"), QStringLiteral("چای سبز"), QStringLiteral("اسکن کن"),
              QStringLiteral("۱۲۵٬۰۰۰"), QStringLiteral("6260001234567")})
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" in ") + text));
    }

    void templateElements()
    {
        MyPaper paper = standard();
        paper.lableWidth = 64;
        paper.lableHeight = 40;
        paper.lableLeft = paper.lableRight = paper.lableTop = paper.lableBottom = 2; // area 60 × 36
        paper.border = false;
        // Positions and sizes are millimetres from the top left of the content area, which itself
        // starts 2 mm inside the label.
        const auto bar = [](double x, double w) {
            LabelTemplateElement e;
            e.field = LabelField::barcode;
            e.x = x;
            e.y = 10;
            e.width = w;
            e.height = 10;
            return e;
        };
        // The given elements replace those of the initial layout, so the ink measured belongs to
        // them alone.
        const auto inkWith = [&](const QList<LabelTemplateElement> &elements, const QString &key) {
            MyPaper p = paper;
            p.customLayout = LabelTemplateLayout::initial().copyWith(elements);
            ActivityChapLableState one = state(p, {});
            pdf::BlockPtr label = one.buildLableItem(one._labelValues(key));
            return inkOfBlock(*label, p.lableWidth * kMm, p.lableHeight * kMm, 288);
        };
        // x 80, width 30 on a 60 mm area: drawn at x 59, 1 mm wide.
        const QRectF cut = inkWith({bar(80, 30)}, QStringLiteral("product102"));
        // x is held back to 59, 1 mm before the right edge, and the width to the 1 mm left there.
        // On the label that is 2 + 59 = 61 mm from the left.
        QVERIFY2(qAbs(cut.left() - (2 + 59) * kMm) < 1 && cut.width() < 1 * kMm + 1,
                 qPrintable(QStringLiteral("%1 %2").arg(cut.left() / kMm).arg(cut.width() / kMm)));
        // The width at normal scale, which the two scaled bars are measured against.
        const QRectF plain = inkWith({bar(20, 15)}, QStringLiteral("product102"));
        LabelTemplateElement big = bar(20, 15);
        big.scale = 5; // limited to 2
        const QRectF twice = inkWith({big}, QStringLiteral("product102"));
        QVERIFY(qAbs(twice.width() - 2 * plain.width()) < 2);
        big.scale = 0; // limited to a tenth
        const QRectF tenth = inkWith({big}, QStringLiteral("product102"));
        QVERIFY(qAbs(tenth.width() - plain.width() / 10) < 1);
        // Hidden, or without a value: nothing.
        LabelTemplateElement hidden = bar(10, 30);
        hidden.visible = false;
        QVERIFY(inkWith({hidden}, QStringLiteral("product102")).isNull());
        // Product 103 has a barcode in Persian digits, which counts as none, so the element has
        // nothing to draw.
        QVERIFY(inkWith({bar(10, 30)}, QStringLiteral("product103")).isNull());
        LabelTemplateElement qr = bar(10, 20);
        qr.field = LabelField::qr;
        // The same rule for the link: product 102 has none, product 101 below does.
        QVERIFY(inkWith({qr}, QStringLiteral("product102")).isNull());
        QVERIFY(!inkWith({qr}, QStringLiteral("product101")).isNull());
        // A wide bar turned 90 degrees stands in a tall box, its top turned to the right.
        LabelTemplateElement turned = bar(15, 30);
        turned.rotation = 90;
        const QRectF tall = inkWith({turned}, QStringLiteral("product102"));
        // The box of 30 x 10 mm becomes 10 wide and 30 high. Unturned, the bar would be wider than
        // high and fail.
        QVERIFY2(tall.height() > tall.width() * 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(tall.width()).arg(tall.height())));
        // No ink outside the content area, however large and turned.
        LabelTemplateElement wild = bar(0, 60);
        wild.height = 36;
        wild.scale = 2;
        wild.rotation = 30;
        const QRectF all = inkWith({wild}, QStringLiteral("product101"));
        // The content area runs from 2 to 62 mm across and from 2 to 38 mm down. Half a point, two
        // pixels at this resolution, is allowed at its edges.
        QVERIFY(all.left() >= 2 * kMm - 0.5 && all.top() >= 2 * kMm - 0.5);
        QVERIFY(all.right() <= 62 * kMm + 0.5 && all.bottom() <= 38 * kMm + 0.5);
    }

    void templateTexts()
    {
        MyPaper paper = standard();
        LabelTemplateElement price;
        price.field = LabelField::price;
        price.text = QStringLiteral("   ");
        price.width = 90;
        LabelTemplateElement title;
        title.field = LabelField::fixedTitle;
        title.text = QStringLiteral("عنوان آزاد");
        // Set lower than the price, so that the two texts do not fall on the same line.
        title.y = 20;
        title.width = 90;
        paper.customLayout = LabelTemplateLayout::initial().copyWith({price, title});
        ActivityChapLableState s = state(paper, {QStringLiteral("product102")});
        // Goes through getPdf and not a single block, so the custom layout is also shown to reach
        // the printed sheet.
        const QString text = pdfText(*s.getPdf());
        // The caption of blanks gives the plain caption (the PDF's text runs in visual order).
        QVERIFY2(text.contains(QStringLiteral("قیمت ۴۸٬۰۰۰ :تومان")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("عنوان آزاد")));
        QCOMPARE(ActivityChapLableState::_pdfAlignment(QStringLiteral("right")), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(ActivityChapLableState::_pdfAlignment(QStringLiteral("left")), Qt::AlignLeft | Qt::AlignVCenter);
        // Names are matched by case, and one that is not known falls back to the centre. The
        // expected value is wrapped in Qt::Alignment because a lone enumerator is of another type
        // than the result.
        QCOMPARE(ActivityChapLableState::_pdfAlignment(QStringLiteral("Right")), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(ActivityChapLableState::_pdfTextAlign(QStringLiteral("center")), Qt::Alignment(Qt::AlignHCenter));
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestLabelDocuments)
#include "tst_label_documents.moc"
