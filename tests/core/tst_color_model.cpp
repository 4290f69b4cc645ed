#include "core/ColorModel.h"

#include <QtTest>

#include <cmath>

// The colour picker's model: the HSV conversions, the field's texts, the swatch list, how the
// picker applies reports, and the geometry its views measure the pointer with.
class TestColorModel : public QObject
{
    Q_OBJECT
private slots:
    void toHSV_data();
    void toHSV();
    void toColor_data();
    void toColor();
    void roundTripsEveryChannel();

    void submittedText_data();
    void submittedText();
    void colorToString();

    void swatchRows_data();
    void swatchRows();

    void blackKeepsHueAndSaturation();
    void onlyASwatchChangesAlpha();

    void slider();
    void zeroSizeGivesNothing();
    void palette();
    void wheel();
};

void TestColorModel::toHSV_data()
{
    QTest::addColumn<quint32>("argb");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("alpha");
    QTest::newRow("indigo") << 0xFF3F51B5u << 230.85 << 0.652 << 0.710 << 1.0;
    QTest::newRow("grey") << 0xFF808080u << 0.0 << 0.0 << 128 / 255.0 << 1.0;
    QTest::newRow("black") << 0xFF000000u << 0.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("translucent white") << 0x80FFFFFFu << 0.0 << 0.0 << 1.0 << 128 / 255.0;
    // Red just above blue: the remainder is taken from 0 up to 6, never negative.
    QTest::newRow("red, blue above green") << 0xFFFF0040u << 360 - 60 * (64 / 255.0) << 1.0 << 1.0 << 1.0;
    QTest::newRow("green") << 0xFF00FF00u << 120.0 << 1.0 << 1.0 << 1.0;
    QTest::newRow("blue") << 0xFF0000FFu << 240.0 << 1.0 << 1.0 << 1.0;
    // Red and blue both largest: red is tested first.
    QTest::newRow("magenta") << 0xFFFF00FFu << 300.0 << 1.0 << 1.0 << 1.0;
    QTest::newRow("yellow") << 0xFFFFFF00u << 60.0 << 1.0 << 1.0 << 1.0;
}

void TestColorModel::toHSV()
{
    QFETCH(quint32, argb);
    const HSVColor h = ColorModel::toHSV(argb);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(double, alpha);
    QVERIFY2(std::abs(h.hue - hue) < 0.005, qPrintable(QString::number(h.hue)));
    QVERIFY2(std::abs(h.saturation - saturation) < 0.0005, qPrintable(QString::number(h.saturation)));
    QVERIFY2(std::abs(h.value - value) < 0.0005, qPrintable(QString::number(h.value)));
    QCOMPARE(h.alpha, alpha);
}

void TestColorModel::toColor_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<quint32>("argb");
    QTest::newRow("red") << 1.0 << 0.0 << 1.0 << 1.0 << 0xFFFF0000u;
    QTest::newRow("hue 360 is hue 0") << 1.0 << 360.0 << 1.0 << 1.0 << 0xFFFF0000u;
    QTest::newRow("hue 360, half") << 1.0 << 360.0 << 0.5 << 0.8 << 0xFFCC6666u;
    QTest::newRow("cyan") << 1.0 << 180.0 << 1.0 << 1.0 << 0xFF00FFFFu;
    QTest::newRow("violet") << 1.0 << 270.0 << 1.0 << 1.0 << 0xFF8000FFu; // 127.5 rounds up
    // 0.5 × 255 = 127.5: halves go away from zero, in every channel and the alpha.
    QTest::newRow("half grey, half alpha") << 0.5 << 0.0 << 0.0 << 0.5 << 0x80808080u;
    QTest::newRow("black") << 1.0 << 240.0 << 1.0 << 0.0 << 0xFF000000u;
    QTest::newRow("transparent") << 0.0 << 120.0 << 1.0 << 1.0 << 0x0000FF00u;
    // Out of range or not a number (a view that could not measure): a colour all the same.
    QTest::newRow("value above 1") << 1.0 << 0.0 << 0.0 << 1.5 << 0xFFFFFFFFu;
    QTest::newRow("value not a number") << 1.0 << 0.0 << 1.0 << std::nan("") << 0xFF000000u;
}

void TestColorModel::toColor()
{
    QFETCH(double, alpha);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(quint32, argb);
    QCOMPARE(ColorModel::toColor({alpha, hue, saturation, value}), QRgb(argb));
}

void TestColorModel::roundTripsEveryChannel()
{
    // Every colour of a coarse cube (and its alpha) comes back as it went in.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                const QRgb c = qRgba(r, g, b, (r + b) % 256);
                QCOMPARE(ColorModel::toColor(ColorModel::toHSV(c)), c);
            }
}

void TestColorModel::submittedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("got");
    const QRgb field = 0xFF3F51B5;
    QTest::newRow("six digits") << "ff0000" << 0xFFFF0000u;
    QTest::newRow("with #") << "#00FF00" << 0xFF00FF00u;
    QTest::newRow("alpha ignored") << "FF00FF00" << 0xFF00FF00u;
    QTest::newRow("alpha ignored, low") << "0a3159e6" << 0xFF3159E6u;
    QTest::newRow("mixed case") << "aBcDeF" << 0xFFABCDEFu;
    QTest::newRow("too short") << "12345" << quint32(field);
    QTest::newRow("not hexadecimal") << "GG0000" << quint32(field);
    QTest::newRow("a sign is no digit") << "+12345" << quint32(field);
    QTest::newRow("blank inside") << "12 456" << quint32(field);
    QTest::newRow("empty") << "" << quint32(field);
    QTest::newRow("Persian digits") << "۱۲۳۴۵۶" << quint32(field);
}

void TestColorModel::submittedText()
{
    QFETCH(QString, text);
    QFETCH(quint32, got);
    QCOMPARE(Hex::textOnChenged(text, 0xFF3F51B5), QRgb(got));
}

void TestColorModel::colorToString()
{
    QCOMPARE(Hex::colorToString(0xFF3F51B5), QStringLiteral("3F51B5"));
    QCOMPARE(Hex::colorToString(0x00010203), QStringLiteral("010203")); // leading zeros, no alpha
    QCOMPARE(Hex::_colorToString(QStringLiteral("a")), QStringLiteral("0a"));
    QCOMPARE(Hex::textSubString(QStringLiteral("#3F51B5")), std::optional<QString>(QStringLiteral("3F51B5")));
    QCOMPARE(Hex::textSubString(QStringLiteral("3F51B")), std::nullopt);
    QCOMPARE(Hex::intToColor(0x12345678u), QRgb(0xFF345678u));
}

void TestColorModel::swatchRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<quint32>("argb");
    QTest::newRow("transparent") << 0 << 0x00000000u;
    QTest::newRow("black") << 1 << 0xFF000000u;
    QTest::newRow("black 54 %") << 3 << 0x8A000000u;
    QTest::newRow("white") << 8 << 0xFFFFFFFFu;
    QTest::newRow("white 10 %") << 14 << 0x1AFFFFFFu;
    QTest::newRow("red 500") << 15 << 0xFFF44336u;
    QTest::newRow("blue grey 500") << 33 << 0xFF607D8Bu;
    QTest::newRow("red A200") << 34 << 0xFFFF5252u;
    QTest::newRow("deep orange A200") << 49 << 0xFFFF6E40u;
    QTest::newRow("red 50") << 50 << 0xFFFFEBEEu;
    QTest::newRow("red 900") << 59 << 0xFFB71C1Cu;
    QTest::newRow("red A100") << 60 << 0xFFFF8A80u;
    QTest::newRow("red A700") << 63 << 0xFFD50000u;
    QTest::newRow("pink 50") << 64 << 0xFFFCE4ECu;
    QTest::newRow("brown 50") << 274 << 0xFFEFEBE9u;
    QTest::newRow("grey 50") << 284 << 0xFFFAFAFAu;
    QTest::newRow("blue grey 900") << 303 << 0xFF263238u;
}

void TestColorModel::swatchRows()
{
    const QList<QRgb> &list = ColorModel::swatches();
    QCOMPARE(list.size(), 304);
    QFETCH(int, row);
    QFETCH(quint32, argb);
    QCOMPARE(QString::number(list.at(row), 16), QString::number(argb, 16));
    // The palette's colours are opaque, and the list is the same each time.
    for (int i = 15; i < list.size(); ++i)
        QCOMPARE(qAlpha(list.at(i)), 255);
    QCOMPARE(&ColorModel::swatches(), &list);
}

void TestColorModel::blackKeepsHueAndSaturation()
{
    ColorPickerState s(0xFF0000FF); // saturated blue, hue 240
    QCOMPARE(s._updateColor(0xFF000000), QRgb(0xFF000000));
    QCOMPARE(s.hsv().hue, 240.0);
    QCOMPARE(s.hsv().saturation, 1.0);
    QCOMPARE(s.hsv().value, 0.0);
    // Raising the value brings the blue back.
    QCOMPARE(s._updateHSVColor(s.hsv().withValue(1)), QRgb(0xFF0000FF));
    // A grey keeps the hue and takes its own saturation.
    s._updateColor(0xFF808080);
    QCOMPARE(s.hsv().hue, 240.0);
    QCOMPARE(s.hsv().saturation, 0.0);
    // A colour with a hue of its own gives it.
    s._updateColor(0xFFFF0000);
    QCOMPARE(s.hsv().hue, 0.0);
}

void TestColorModel::onlyASwatchChangesAlpha()
{
    ColorPickerState s(0x80FF0000);
    QCOMPARE(s.alpha(), 0x80);
    QCOMPARE(s._colorOnChanged(0xFF00FF00), QRgb(0x8000FF00)); // the field keeps the alpha
    QCOMPARE(s._updateHSVColor({1, 240, 1, 1}), QRgb(0x800000FF)); // so do the HSV views
    QCOMPARE(s._updateColor(0x00000000), QRgb(0)); // the transparent swatch
    QCOMPARE(s._updateHSVColor({1, 120, 1, 1}), QRgb(0x0000FF00));
    QCOMPARE(s._colorOnChanged(0xFFFF0000), QRgb(0x00FF0000));
    QCOMPARE(s._updateColor(0x8A000000), QRgb(0x8A000000)); // black 54 %
    QCOMPARE(qAlpha(s._updateHSVColor({1, 30, 1, 1})), 0x8A);
}

void TestColorModel::slider()
{
    using namespace SliderGeometry;
    QCOMPARE(setRatio(-0.2, 0, 360), 0.0);
    QCOMPARE(setRatio(1.7, 0, 360), 360.0);
    QCOMPARE(setRatio(*dragRatio(150, 300), 0, 360), 180.0);
    QCOMPARE(*dragRatio(14, 300), 14 / 300.0); // not 0: pointer and thumb meet in the middle only
    QCOMPARE(*dragRatio(-30, 300), -0.1); // unclamped; the value is clamped
    QCOMPARE(getRatio(400, 0, 360), 1.0);
    QCOMPARE(getRatio(0.25, 0, 1), 0.25);
    QCOMPARE(thumbCentre(0, 300), 14.0);
    QCOMPARE(thumbCentre(1, 300), 286.0);
}

void TestColorModel::zeroSizeGivesNothing()
{
    // A view laid out to nothing would divide by zero and hand on a colour of undefined channels.
    QCOMPARE(SliderGeometry::dragRatio(10, 0), std::nullopt);
    QCOMPARE(SliderGeometry::dragRatio(0, 0), std::nullopt);
    QCOMPARE(SliderGeometry::dragRatio(10, -5), std::nullopt);
    const PaletteAxes axes{0, 360, 1, 0};
    QCOMPARE(PaletteGeometry::pointerPosition({10, 10}, {0, 240}, axes), std::nullopt);
    QCOMPARE(PaletteGeometry::pointerPosition({10, 10}, {276, 0}, axes), std::nullopt);
    QCOMPARE(PaletteGeometry::pointerPosition({0, 0}, {0, 0}, axes), std::nullopt);
    QVERIFY(PaletteGeometry::pointerPosition({0, 0}, {1, 1}, axes).has_value());
}

void TestColorModel::palette()
{
    using namespace PaletteGeometry;
    const PaletteAxes hue{0, 360, 1, 0};
    const QSizeF size(276, 240);
    QCOMPARE(*pointerPosition({-10, 120}, size, hue), QPointF(0, 0.5)); // 10 left of the edge
    QCOMPARE(pointerPosition({138, 0}, size, hue)->y(), 1.0); // the top edge
    QCOMPARE(*pointerPosition({138, 240}, size, hue), QPointF(180, 0));
    QCOMPARE(*pointerPosition({400, -50}, size, hue), QPointF(360, 1));
    QCOMPARE(positionToRatio({90, 0.25}, hue), QPointF(0.25, 0.75));
    QCOMPARE(positionToRatio({-5, 2}, hue), QPointF(0, 0));
    // Axes given the other way round run backwards.
    const PaletteAxes reversed{1, 0, 0, 1};
    QCOMPARE(ratioToPosition(0.25, 0.25, reversed), QPointF(0.75, 0.25));
    QCOMPARE(positionToRatio({0.75, 0.25}, reversed), QPointF(0.25, 0.25));
}

void TestColorModel::wheel()
{
    using namespace WheelGeometry;
    const QSizeF area(240, 228);
    QCOMPARE(radio(area), 106.0);
    const double a = halfSide(radio(area));
    QCOMPARE(std::round(a * 10) / 10, 69.3);
    QCOMPARE(centre(area), QPointF(120, 114));
    QVERIFY(!insideSquare({69.3, 0}, a));
    QCOMPARE(vectorToHue({69.3, 0}), 0.0);
    QVERIFY(insideSquare({0, -69}, a));
    const HSVColor sv = squareColor({0, -69}, a, {0.5, 200, 0, 0});
    QCOMPARE(sv.saturation, 0.5);
    QCOMPARE(std::round(sv.value * 1000) / 1000, 0.998);
    QCOMPARE(sv.hue, 200.0);
    QCOMPARE(sv.alpha, 0.5);
    QCOMPARE(vectorToHue({0, 50}), 90.0);
    QCOMPARE(vectorToHue({-50, 0}), 180.0);
    QCOMPARE(vectorToHue({0, -50}), 270.0);
    // Out of the square, both are clamped.
    const HSVColor out = squareColor({-200, 200}, a, {});
    QCOMPARE(out.saturation, 0.0);
    QCOMPARE(out.value, 0.0);
    const QPointF ring = hueToVector({120, 114}, (90 + 360) * M_PI / 180, 106);
    QVERIFY(std::abs(ring.x() - 120) < 1e-9 && std::abs(ring.y() - 220) < 1e-9);
    QCOMPARE(squareMarker({120, 114}, a, {1, 0, 0.5, 0.5}), QPointF(120, 114));
}

QTEST_GUILESS_MAIN(TestColorModel)
#include "tst_color_model.moc"
