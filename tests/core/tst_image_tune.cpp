/*
 * Feeds small images made in memory to the ImageTune functions and checks the pixels that come
 * back. Two helpers supply the pictures: random noise where a check needs varied colours, and one
 * flat colour where the result can be worked out by hand. A third builds a set of slider values
 * with a single slider moved, so that a failure points at that slider alone. Neutral settings must
 * return the input exactly; the other tests compare sample pixels with exact values where these
 * are known and with bounds elsewhere.
 */
#include "core/ImageTune.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The fixed seed gives the same picture on each call, so a failure can be repeated. Alpha is 255
// throughout, and only the colours vary.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256), 255));
    return img;
}

QImage solid(QColor c, int w = 16, int h = 16)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Sliders other than the given one keep the default of Values, which neutralLeavesEveryPixel shows
// to be neutral. The index is not checked, so it must lie below AdjustCount.
ImageTune::Values one(int adjust, int value)
{
    ImageTune::Values v;
    v.v[adjust] = value;
    return v;
}

} // namespace

class TestImageTune : public QObject
{
    Q_OBJECT

private slots:
    void neutralLeavesEveryPixel()
    {
        const QImage img = noise(64, 48);
        // QImage equality also covers size and format, so returning the right pixels in another
        // format would fail here.
        QCOMPARE(ImageTune::tune(img, {}), img);
        QCOMPARE(ImageTune::filter(img, 0), img);
        QCOMPARE(ImageTune::gaussianBlur(img, 0), img);
    }

    // Every slider at either end changes the picture, and only in its own way.
    void eachSliderMoves_data()
    {
        QTest::addColumn<int>("adjust");
        // Rows come from AdjustCount, so a slider added to the enumeration before it is tested
        // without a change here.
        for (int i = 0; i < ImageTune::AdjustCount; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void eachSliderMoves()
    {
        QFETCH(int, adjust);
        const QImage img = noise(40, 30);
        for (int value : {-60, 60}) {
            // Noise offers dark, light and coloured pixels at once, so a slider that acts on only
            // some of them still finds something to change.
            const QImage out = ImageTune::tune(img, one(adjust, value), 1.0);
            QCOMPARE(out.size(), img.size());
            QVERIFY2(out != img, qPrintable(QStringLiteral("value %1").arg(value)));
        }
    }

    void knownPixels()
    {
        const QImage grey = solid(QColor(128, 128, 128));
        const QRgb brighter = ImageTune::tune(grey, one(ImageTune::Brightness, 50)).pixel(3, 3);
        // Brightness must treat the channels alike: grey 128 has to rise above 160 and stay grey.
        QVERIFY(qRed(brighter) > 160 && qRed(brighter) == qGreen(brighter) && qGreen(brighter) == qBlue(brighter));
        QVERIFY(qRed(ImageTune::tune(grey, one(ImageTune::Brightness, -50)).pixel(3, 3)) < 100);

        // No colour left at saturation -100, whatever the picture.
        const QImage flat = ImageTune::tune(noise(30, 30), one(ImageTune::Saturation, -100));
        for (int y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x) {
                const QRgb p = flat.pixel(x, y);
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            }

        // Contrast -100 and fade +100 pull towards grey; the hue turns red away from red.
        QCOMPARE(QColor(ImageTune::tune(solid(Qt::white), one(ImageTune::Contrast, -100)).pixel(0, 0)),
                 QColor(128, 128, 128));
        // The input has red 220, so a result below 150 shows a real turn and not a rounding
        // difference.
        const QRgb turned = ImageTune::tune(solid(QColor(220, 30, 30)), one(ImageTune::Hue, 60)).pixel(0, 0);
        QVERIFY(qRed(turned) < 150);
        // Luminance keeps the hue of a colour while it brightens it.
        const QColor lum(ImageTune::tune(solid(QColor(160, 40, 40)), one(ImageTune::Luminance, 40)).pixel(0, 0));
        // The base colour has lightness (160 + 40) / 2 = 100 and, with green equal to blue, hue 0.
        // The hue may drift by 2 degrees because the result is rounded to whole channel values.
        QVERIFY(lum.lightness() > QColor(160, 40, 40).lightness());
        QVERIFY(std::abs(lum.hslHue() - QColor(160, 40, 40).hslHue()) <= 2);
        // Warmer means more red and less blue.
        const QRgb warm = ImageTune::tune(grey, one(ImageTune::Temperature, 50)).pixel(0, 0);
        QVERIFY(qRed(warm) > 128 && qBlue(warm) < 128);
    }

    void sharpnessIsAnUnsharpMask()
    {
        // A step from dark to light: sharpening overshoots on both sides, softening smooths.
        QImage step(40, 8, QImage::Format_ARGB32);
        // The edge lies between columns 19 and 20. The rows are identical, so reading row 4 stands
        // for them all.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 8; ++y)
                step.setPixel(x, y, x < 20 ? qRgb(80, 80, 80) : qRgb(170, 170, 170));
        const QImage sharp = ImageTune::tune(step, one(ImageTune::Sharpness, 100));
        // Overshoot means going beyond the two source values: darker than 80 just left of the edge
        // and lighter than 170 just right of it.
        QVERIFY(qRed(sharp.pixel(19, 4)) < 80);
        QVERIFY(qRed(sharp.pixel(20, 4)) > 170);
        QCOMPARE(qRed(sharp.pixel(2, 4)), 80); // far from the edge nothing changes
        const QImage soft = ImageTune::tune(step, one(ImageTune::Sharpness, -100));
        QVERIFY(qRed(soft.pixel(19, 4)) > 80 && qRed(soft.pixel(20, 4)) < 170);
    }

    void filters_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("in");
        QTest::addColumn<QColor>("out");
        // The expected greys fit the weights 0.299 for red and 0.587 for green, rounded to
        // nearest: 76.245 gives 76 and 149.685 gives 150. Cutting off the fraction would give 149
        // and fail.
        QTest::newRow("grayscale red") << 1 << QColor(255, 0, 0) << QColor(76, 76, 76);
        QTest::newRow("grayscale green") << 1 << QColor(0, 255, 0) << QColor(150, 150, 150);
        QTest::newRow("grayscale white") << 1 << QColor(255, 255, 255) << QColor(255, 255, 255);
        // Each channel becomes 255 minus itself: 10, 100, 250 turns into 245, 155, 5.
        QTest::newRow("invert") << 3 << QColor(10, 100, 250) << QColor(245, 155, 5);
        QTest::newRow("invert black") << 3 << QColor(0, 0, 0) << QColor(255, 255, 255);
        QTest::newRow("sepia white") << 2 << QColor(255, 255, 255) << QColor(255, 255, 239);
    }
    void filters()
    {
        QFETCH(int, index);
        QFETCH(QColor, in);
        QFETCH(QColor, out);
        QImage img = solid(in);
        // Only the corner pixel is translucent. The colour is read at (5, 5), where alpha is 255,
        // and the corner is used for alpha alone.
        img.setPixel(0, 0, qRgba(in.red(), in.green(), in.blue(), 100)); // alpha is kept
        const QImage f = ImageTune::filter(img, index);
        QCOMPARE(QColor(f.pixel(5, 5)), out);
        QCOMPARE(qAlpha(f.pixel(0, 0)), 100);
    }

    void everyFilterHasItsName()
    {
        // The order matters as much as the names, since a position in this list is the number
        // passed to filter(): 1 is Grayscale, 2 Sepia, 3 Invert, as in filters_data.
        QCOMPARE(ImageTune::filterNames(), QStringList({"None", "Grayscale", "Sepia", "Invert", "Vintage", "Warm",
                                                        "Cool", "Fade", "High Contrast", "Noir"}));
        const QImage img = noise(20, 20);
        // Starts at 1 because filter 0, "None", returns the picture unchanged.
        for (int i = 1; i < ImageTune::filterNames().size(); ++i)
            QVERIFY2(ImageTune::filter(img, i) != img, qPrintable(ImageTune::filterNames()[i]));
    }

    void blurSpreadsAndKeepsFlatAreas()
    {
        // An odd side gives the image a true centre at (30, 30), with 30 pixels on every side for
        // the white dot to spread into.
        QImage img = solid(Qt::black, 61, 61);
        img.setPixel(30, 30, qRgb(255, 255, 255));
        const QImage b = ImageTune::gaussianBlur(img, 8);
        QVERIFY(qRed(b.pixel(30, 30)) < 255 && qRed(b.pixel(30, 30)) > 0);
        QVERIFY(qRed(b.pixel(33, 30)) > 0);
        QCOMPARE(qRed(b.pixel(33, 30)), qRed(b.pixel(27, 30))); // symmetric
        QCOMPARE(qRed(b.pixel(0, 0)), 0);
        const QImage flat = solid(QColor(40, 120, 200), 30, 30);
        // The blur reaches past the border here, so equality holds only if the edges are not mixed
        // with black and the weights lose nothing in rounding.
        QCOMPARE(ImageTune::gaussianBlur(flat, 20), flat);
    }

    void pixelateAveragesBlocks()
    {
        QImage img = solid(Qt::black, 8, 4);
        img.setPixel(0, 0, qRgb(255, 255, 255));
        const QImage p = ImageTune::pixelate(img, 4);
        // One white pixel in a block of 4 x 4 averages to 255 / 16, which is 15 in whole numbers.
        // Pixel (3, 3) is the far corner of that block, and (4, 0) begins the next one, which
        // holds only black.
        QCOMPARE(qRed(p.pixel(3, 3)), 255 / 16);
        QCOMPARE(qRed(p.pixel(4, 0)), 0);
    }
};

QTEST_GUILESS_MAIN(TestImageTune)
#include "tst_image_tune.moc"
