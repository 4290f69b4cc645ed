// The pieces a label is built of: page margins of their own on each side, texts as high as
// their ink, a column whose flexible children share what is left, blocks placed, scaled and
// turned in a clipped area, and QR codes drawn as vector squares. Read back from the pixels.
#include "core/QrImage.h"
#include "pdf/PdfBarcode.h"
#include "pdf/PdfDocument.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture at 72 dpi: one pixel a point.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    img.fill(Qt::white);
    return img;
}

// The bounds of the pixels of a colour (dark: any grey below 128).
QRect inkOf(const QImage &img, std::optional<QColor> colour = std::nullopt)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            const bool hit = colour ? (qAbs(qRed(px) - colour->red()) < 60 && qAbs(qGreen(px) - colour->green()) < 60
                                       && qAbs(qBlue(px) - colour->blue()) < 60 && qGray(px) < 200)
                                    : qGray(px) < 128;
            if (hit)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

QImage paintBlock(pdf::Block &b, const QSize &size, const QPointF &at, double width)
{
    QImage img = canvas(size.width(), size.height());
    pdf::Context c(&img);
    b.layout(c, width);
    QPainter p(&img);
    b.paint(p, at);
    p.end();
    return img;
}

QImage firstPage(const QByteArray &pdf, const QString &dir)
{
    QFile f(dir + QStringLiteral("/doc.pdf"));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
             QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
             f.fileName(), dir + QStringLiteral("/page")});
    p.waitForFinished(30000);
    return QImage(dir + QStringLiteral("/page.png")).convertToFormat(QImage::Format_RGB32);
}

std::shared_ptr<pdf::Spacer> bar(double w, double h, QColor c = Qt::black)
{
    return std::make_shared<pdf::Spacer>(w, h, c);
}

} // namespace

class TestPlacedBlocks : public QObject
{
    Q_OBJECT

private slots:
    void fourPageMargins();
    void qrCodeIsItsModules();
    void tightText();
    void flexibleShares_data();
    void flexibleShares();
    void canvasPlacesTurnsAndClips_data();
    void canvasPlacesTurnsAndClips();
};

void TestPlacedBlocks::fourPageMargins()
{
    QTemporaryDir dir;
    pdf::Document doc;
    doc.pageSize = QSizeF(200, 150);
    doc.margin = 50; // the shorthand gives way to the four margins
    doc.margins = QMarginsF(10, 20, 30, 40);
    doc.blocks << bar(1000, 12);
    const std::optional<QByteArray> pdf = doc.toPdf(QStringLiteral("margins"));
    QVERIFY(pdf);
    const QImage page = firstPage(*pdf, dir.path());
    QCOMPARE(page.size(), QSize(200, 150));
    QCOMPARE(inkOf(page), QRect(10, 20, 160, 12));

    // A page without a height of its own is as tall as its content and both margins.
    doc.pageSize = QSizeF(200, 0);
    const QImage roll = firstPage(*doc.toPdf(QStringLiteral("roll")), dir.path());
    QCOMPARE(roll.height(), 20 + 12 + 40);
    QCOMPARE(doc.pageMargins(), QMarginsF(10, 20, 30, 40));
    doc.margins.reset();
    QCOMPARE(doc.pageMargins(), QMarginsF(50, 50, 50, 50));
}

void TestPlacedBlocks::qrCodeIsItsModules()
{
    const QString link = QStringLiteral("https://shop.example/p/1234?ref=label");
    const QrImage::Modules m = QrImage::modules(link);
    QVERIFY(m.side >= 21);
    QCOMPARE(m.dark.size(), qsizetype(m.side) * m.side);
    const double module = 6;
    const double side = m.side * module;
    // A box wider than high: the code is a square of the height, centred.
    pdf::QrCode qr(link, side + 40, side);
    const QImage img = paintBlock(qr, QSize(int(side) + 60, int(side) + 20), QPointF(10, 10), side + 40);
    const QPointF origin(10 + 20, 10);
    int wrong = 0;
    for (int y = 0; y < m.side; ++y)
        for (int x = 0; x < m.side; ++x) {
            const QPoint centre = (origin + QPointF((x + 0.5) * module, (y + 0.5) * module)).toPoint();
            const bool dark = qGray(img.pixel(centre)) < 128;
            wrong += dark != m.dark[y * m.side + x];
        }
    QCOMPARE(wrong, 0);
    QCOMPARE(inkOf(img), QRect(30, 10, int(side), int(side)));

    pdf::QrCode none(QString(), 50, 50);
    QVERIFY(none.isEmpty());
    QVERIFY(inkOf(paintBlock(none, QSize(80, 80), QPointF(10, 10), 50)).isNull());
    QVERIFY(QrImage::modules(QString()).isEmpty());
}

void TestPlacedBlocks::tightText()
{
    const QFont font(QStringLiteral("Noto Sans Arabic"));
    pdf::Text loose(QStringLiteral("قیمت ۱۲٬۰۰۰"), font, 12, Qt::black, Qt::AlignHCenter);
    pdf::Text tight(QStringLiteral("قیمت ۱۲٬۰۰۰"), font, 12, Qt::black, Qt::AlignHCenter);
    tight.setTight(true);
    const QImage a = paintBlock(loose, QSize(200, 80), QPointF(0, 20), 200);
    const QImage b = paintBlock(tight, QSize(200, 80), QPointF(0, 20), 200);
    QVERIFY2(tight.height() < loose.height() - 2,
             qPrintable(QStringLiteral("%1 %2").arg(tight.height()).arg(loose.height())));
    // The ink fills the tight box, top to bottom, and is the same ink as the loose text's.
    const QRect ink = inkOf(b);
    QVERIFY(qAbs(ink.top() - 20) <= 1);
    QVERIFY(qAbs(ink.bottom() + 1 - (20 + tight.height())) <= 1.5);
    QCOMPARE(ink.size(), inkOf(a).size());
    // A place lower than the line but high enough for its glyphs shows them in its middle; a
    // place too low for them shows nothing.
    QImage img = canvas(200, 80);
    pdf::Context c(&img);
    pdf::Text squeezed(QStringLiteral("قیمت ۱۲٬۰۰۰"), font, 12, Qt::black, Qt::AlignHCenter);
    const double place = tight.height() + 2;
    QVERIFY(place < loose.height());
    QCOMPARE(squeezed.layoutToHeight(c, 200, place), place);
    {
        QPainter p(&img);
        squeezed.paint(p, QPointF(0, 20));
    }
    const QRect shown = inkOf(img);
    QVERIFY2(shown.top() >= 20 && shown.bottom() < 20 + place + 1, qPrintable(QString::number(shown.top())));
    QCOMPARE(shown.size(), inkOf(a).size());
    pdf::Text tooLow(QStringLiteral("قیمت"), font, 12, Qt::black);
    QCOMPARE(tooLow.layoutToHeight(c, 200, 3), 0.0);
    QImage none = canvas(200, 80);
    {
        QPainter p(&none);
        tooLow.paint(p, QPointF(0, 20));
    }
    QVERIFY(inkOf(none).isNull());

    pdf::Text empty(QString(), font, 12, Qt::black);
    empty.setTight(true);
    paintBlock(empty, QSize(10, 10), QPointF(), 10);
    QCOMPARE(empty.height(), 0.0);
}

void TestPlacedBlocks::flexibleShares_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<double>("firstTop");
    QTest::newRow("top") << int(pdf::FlexColumn::Place::Top) << 0.0;
    QTest::newRow("bottom") << int(pdf::FlexColumn::Place::Bottom) << -1.0; // resting on the bottom
    QTest::newRow("centre") << int(pdf::FlexColumn::Place::Center) << -2.0; // equal room above and below
}

void TestPlacedBlocks::flexibleShares()
{
    QFETCH(int, place);
    QFETCH(double, firstTop);
    const QFont font(QStringLiteral("Noto Sans"));
    // A short text needs less than its share and takes only that; a long one keeps the lines
    // that fit its share; the barcode takes its whole share.
    auto shortText = std::make_shared<pdf::Text>(QStringLiteral("short"), font, 10, Qt::black, Qt::AlignHCenter);
    auto longText = std::make_shared<pdf::Text>(QStringLiteral("a long name that wraps ").repeated(8), font, 10,
                                                Qt::black, Qt::AlignHCenter);
    auto code = std::make_shared<pdf::Code128>(QStringLiteral("123456"), 80, 5);
    pdf::FlexColumn col({{bar(20, 10), false}, {shortText, true}, {longText, true}, {code, true}, {bar(20, 6), false}},
                        200, pdf::FlexColumn::Place(place));
    const QImage img = paintBlock(col, QSize(160, 240), QPointF(10, 20), 140);
    QCOMPARE(col.height(), 200.0);
    const QList<QRectF> &at = col.places();
    QCOMPARE(at.size(), 5);
    const double share = (200.0 - 16) / 3;
    QVERIFY(at[1].height() < share && at[1].height() > 5);
    // The long one keeps the whole lines that fit its share.
    QVERIFY(at[2].height() <= share && at[2].height() > share - 16);
    QCOMPARE(longText->height(), at[2].height());
    QCOMPARE(at[3].height(), share);
    // Centred across at their own widths.
    QCOMPARE(at[0].left(), 60.0);
    QCOMPARE(at[3].left(), 30.0);
    for (int i = 1; i < at.size(); ++i)
        QCOMPARE(at[i].top(), at[i - 1].bottom());
    const double total = at.last().bottom() - at.first().top();
    if (firstTop >= 0)
        QCOMPARE(at.first().top(), firstTop);
    else if (firstTop == -1)
        QCOMPARE(at.last().bottom(), 200.0);
    else
        QCOMPARE(at.first().top(), (200 - total) / 2);
    // No ink of the long text runs into the barcode's place.
    const QRectF longPlace = at[2].translated(10, 20);
    const QImage codeRows = img.copy(QRect(10, int(std::ceil(longPlace.bottom())) + 1, 140, 4));
    QVERIFY(!inkOf(codeRows).isNull()); // the bars begin right under it
    QCOMPARE(inkOf(img.copy(QRect(0, int(longPlace.bottom()) + 1, 30, int(share) - 2))), QRect());
}

void TestPlacedBlocks::canvasPlacesTurnsAndClips_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<int>("align");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QRect>("black"); // where the upper half lands, in the area's pixels
    QTest::addColumn<QRect>("red"); // where the lower half lands
    const int centre = int(Qt::AlignCenter);
    // A bar 30 × 10: its upper half black, its lower half red.
    QTest::newRow("as it is") << QRectF(10, 10, 30, 10) << centre << 1.0 << 0.0 << QRect(10, 10, 30, 5)
                              << QRect(10, 15, 30, 5);
    QTest::newRow("left of a wide box") << QRectF(10, 10, 60, 20) << int(Qt::AlignLeft | Qt::AlignVCenter) << 1.0 << 0.0
                                        << QRect(10, 15, 30, 5) << QRect(10, 20, 30, 5);
    QTest::newRow("right of a wide box") << QRectF(10, 10, 60, 20) << int(Qt::AlignRight | Qt::AlignVCenter) << 1.0
                                         << 0.0 << QRect(40, 15, 30, 5) << QRect(40, 20, 30, 5);
    // Turned clockwise on paper: the top goes to the right, the bar stands tall.
    QTest::newRow("turned 90") << QRectF(10, 20, 30, 10) << centre << 1.0 << 90.0 << QRect(25, 10, 5, 30)
                               << QRect(20, 10, 5, 30);
    QTest::newRow("turned -90") << QRectF(10, 20, 30, 10) << centre << 1.0 << -90.0 << QRect(20, 10, 5, 30)
                                << QRect(25, 10, 5, 30);
    QTest::newRow("twice the size about the centre")
        << QRectF(20, 20, 30, 10) << centre << 2.0 << 0.0 << QRect(5, 15, 60, 10) << QRect(5, 25, 60, 10);
    QTest::newRow("reduced about the centre")
        << QRectF(20, 20, 30, 10) << centre << 0.4 << 0.0 << QRect(29, 23, 12, 2) << QRect(29, 25, 12, 2);
    // What would be drawn beyond the area is cut off at its edge.
    QTest::newRow("cut at the area") << QRectF(80, 40, 30, 10) << centre << 1.0 << 0.0 << QRect(80, 40, 20, 5)
                                     << QRect(80, 45, 20, 5);
    QTest::newRow("turned past the area")
        << QRectF(0, 10, 30, 10) << centre << 1.0 << 90.0 << QRect(15, 0, 5, 30) << QRect(10, 0, 5, 30);
}

void TestPlacedBlocks::canvasPlacesTurnsAndClips()
{
    QFETCH(QRectF, box);
    QFETCH(int, align);
    QFETCH(double, scale);
    QFETCH(double, rotation);
    QFETCH(QRect, black);
    QFETCH(QRect, red);
    const auto halves = std::make_shared<pdf::Column>(QList<pdf::BlockPtr>{bar(30, 5), bar(30, 5, Qt::red)});
    pdf::Canvas area(100, 50, {{halves, box, Qt::Alignment(align), scale, rotation}});
    const QImage img = paintBlock(area, QSize(140, 90), QPointF(20, 20), 100);
    const QImage inside = img.copy(20, 20, 100, 50);
    const QRect gotBlack = inkOf(inside, QColor(Qt::black));
    const QRect gotRed = inkOf(inside, QColor(Qt::red));
    const auto near = [](const QRect &a, const QRect &b) {
        return qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1 && qAbs(a.right() - b.right()) <= 1
               && qAbs(a.bottom() - b.bottom()) <= 1;
    };
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(near(gotBlack, black), qPrintable(text(gotBlack)));
    QVERIFY2(near(gotRed, red), qPrintable(text(gotRed)));
    // Nothing at all outside the area.
    QImage outside = img;
    {
        QPainter p(&outside);
        p.fillRect(QRect(20, 20, 100, 50), Qt::white);
    }
    QVERIFY(inkOf(outside, QColor(Qt::black)).isNull());
    QVERIFY(inkOf(outside, QColor(Qt::red)).isNull());
}

QTEST_MAIN(TestPlacedBlocks)
#include "tst_placed_blocks.moc"
