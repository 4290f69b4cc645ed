/*
 * Holds the calculations behind a colour picker, free of any widget. ColorModel converts between
 * RGB and HSV and lists the swatches, and Hex turns colours into text and typed text back into
 * colours. ColorPickerState keeps one colour as RGB, alpha and HSV at once, and each of its update
 * methods brings the three back in step. The geometry namespaces keep no state: they map pointer
 * positions to ratios or colour values, and map values back to marker positions.
 */
#include "ColorModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A remainder from 0 up to m, also for a negative x.
double colorFloorMod(double x, double m) { return x - m * std::floor(x / m); }

// Turns a share of 0 to 1 into a byte: 0.5 gives 127.5 and rounds to 128. NaN and infinity become
// 0, because converting them to int is undefined.
int colorChannel(double c)
{
    if (!std::isfinite(c))
        return 0;
    return int(std::round(std::clamp(c, 0.0, 1.0) * 255));
}

struct MaterialHue
{
    QRgb shades[10]; // 50, 100, 200 … 900
    QRgb accents[4]; // A100, A200, A400, A700; 0 for a hue without accents
    bool hasAccents;
};

// The Material Design palette of 2014, in its order.
const MaterialHue kMaterialHues[] = {
    {{0xFFEBEE, 0xFFCDD2, 0xEF9A9A, 0xE57373, 0xEF5350, 0xF44336, 0xE53935, 0xD32F2F, 0xC62828, 0xB71C1C},
     {0xFF8A80, 0xFF5252, 0xFF1744, 0xD50000},
     true}, // red
    {{0xFCE4EC, 0xF8BBD0, 0xF48FB1, 0xF06292, 0xEC407A, 0xE91E63, 0xD81B60, 0xC2185B, 0xAD1457, 0x880E4F},
     {0xFF80AB, 0xFF4081, 0xF50057, 0xC51162},
     true}, // pink
    {{0xF3E5F5, 0xE1BEE7, 0xCE93D8, 0xBA68C8, 0xAB47BC, 0x9C27B0, 0x8E24AA, 0x7B1FA2, 0x6A1B9A, 0x4A148C},
     {0xEA80FC, 0xE040FB, 0xD500F9, 0xAA00FF},
     true}, // purple
    {{0xEDE7F6, 0xD1C4E9, 0xB39DDB, 0x9575CD, 0x7E57C2, 0x673AB7, 0x5E35B1, 0x512DA8, 0x4527A0, 0x311B92},
     {0xB388FF, 0x7C4DFF, 0x651FFF, 0x6200EA},
     true}, // deep purple
    {{0xE8EAF6, 0xC5CAE9, 0x9FA8DA, 0x7986CB, 0x5C6BC0, 0x3F51B5, 0x3949AB, 0x303F9F, 0x283593, 0x1A237E},
     {0x8C9EFF, 0x536DFE, 0x3D5AFE, 0x304FFE},
     true}, // indigo
    {{0xE3F2FD, 0xBBDEFB, 0x90CAF9, 0x64B5F6, 0x42A5F5, 0x2196F3, 0x1E88E5, 0x1976D2, 0x1565C0, 0x0D47A1},
     {0x82B1FF, 0x448AFF, 0x2979FF, 0x2962FF},
     true}, // blue
    {{0xE1F5FE, 0xB3E5FC, 0x81D4FA, 0x4FC3F7, 0x29B6F6, 0x03A9F4, 0x039BE5, 0x0288D1, 0x0277BD, 0x01579B},
     {0x80D8FF, 0x40C4FF, 0x00B0FF, 0x0091EA},
     true}, // light blue
    {{0xE0F7FA, 0xB2EBF2, 0x80DEEA, 0x4DD0E1, 0x26C6DA, 0x00BCD4, 0x00ACC1, 0x0097A7, 0x00838F, 0x006064},
     {0x84FFFF, 0x18FFFF, 0x00E5FF, 0x00B8D4},
     true}, // cyan
    {{0xE0F2F1, 0xB2DFDB, 0x80CBC4, 0x4DB6AC, 0x26A69A, 0x009688, 0x00897B, 0x00796B, 0x00695C, 0x004D40},
     {0xA7FFEB, 0x64FFDA, 0x1DE9B6, 0x00BFA5},
     true}, // teal
    {{0xE8F5E9, 0xC8E6C9, 0xA5D6A7, 0x81C784, 0x66BB6A, 0x4CAF50, 0x43A047, 0x388E3C, 0x2E7D32, 0x1B5E20},
     {0xB9F6CA, 0x69F0AE, 0x00E676, 0x00C853},
     true}, // green
    {{0xF1F8E9, 0xDCEDC8, 0xC5E1A5, 0xAED581, 0x9CCC65, 0x8BC34A, 0x7CB342, 0x689F38, 0x558B2F, 0x33691E},
     {0xCCFF90, 0xB2FF59, 0x76FF03, 0x64DD17},
     true}, // light green
    {{0xF9FBE7, 0xF0F4C3, 0xE6EE9C, 0xDCE775, 0xD4E157, 0xCDDC39, 0xC0CA33, 0xAFB42B, 0x9E9D24, 0x827717},
     {0xF4FF81, 0xEEFF41, 0xC6FF00, 0xAEEA00},
     true}, // lime
    {{0xFFFDE7, 0xFFF9C4, 0xFFF59D, 0xFFF176, 0xFFEE58, 0xFFEB3B, 0xFDD835, 0xFBC02D, 0xF9A825, 0xF57F17},
     {0xFFFF8D, 0xFFFF00, 0xFFEA00, 0xFFD600},
     true}, // yellow
    {{0xFFF8E1, 0xFFECB3, 0xFFE082, 0xFFD54F, 0xFFCA28, 0xFFC107, 0xFFB300, 0xFFA000, 0xFF8F00, 0xFF6F00},
     {0xFFE57F, 0xFFD740, 0xFFC400, 0xFFAB00},
     true}, // amber
    {{0xFFF3E0, 0xFFE0B2, 0xFFCC80, 0xFFB74D, 0xFFA726, 0xFF9800, 0xFB8C00, 0xF57C00, 0xEF6C00, 0xE65100},
     {0xFFD180, 0xFFAB40, 0xFF9100, 0xFF6D00},
     true}, // orange
    {{0xFBE9E7, 0xFFCCBC, 0xFFAB91, 0xFF8A65, 0xFF7043, 0xFF5722, 0xF4511E, 0xE64A19, 0xD84315, 0xBF360C},
     {0xFF9E80, 0xFF6E40, 0xFF3D00, 0xDD2C00},
     true}, // deep orange
    {{0xEFEBE9, 0xD7CCC8, 0xBCAAA4, 0xA1887F, 0x8D6E63, 0x795548, 0x6D4C41, 0x5D4037, 0x4E342E, 0x3E2723},
     {},
     false}, // brown
    {{0xFAFAFA, 0xF5F5F5, 0xEEEEEE, 0xE0E0E0, 0xBDBDBD, 0x9E9E9E, 0x757575, 0x616161, 0x424242, 0x212121},
     {},
     false}, // grey
    {{0xECEFF1, 0xCFD8DC, 0xB0BEC5, 0x90A4AE, 0x78909C, 0x607D8B, 0x546E7A, 0x455A64, 0x37474F, 0x263238},
     {},
     false}, // blue grey
};

// The table holds plain RGB numbers with no alpha, so 0xF44336 has to become 0xFFF44336 to be
// visible.
QRgb opaqueRgb(QRgb rgb) { return 0xFF000000u | rgb; }

bool isHexDigitChar(QChar c)
{
    // Compares with ASCII ranges because QChar's own digit test also accepts other scripts, such
    // as Persian digits.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

namespace ColorModel {

// The largest channel picks the sector of the hue circle and the other two the place within it.
// For 0xFF2196F3 blue leads: hue is 60 * ((33 - 150) / 210 + 4), about 206.6, saturation 210 /
// 243, about 0.86, and value 243 / 255, about 0.95.
HSVColor toHSV(QRgb color)
{
    const double r = qRed(color) / 255.0, g = qGreen(color) / 255.0, b = qBlue(color) / 255.0;
    const double M = std::max({r, g, b}), N = std::min({r, g, b}), D = M - N;
    double hue = 0;
    if (M != 0) {
        // With red leading, the difference can be negative, and the floor remainder wraps it
        // round: red 1, green 0, blue 0.5 gives -0.5, then 5.5, then 330 degrees.
        if (M == r)
            hue = 60 * colorFloorMod((g - b) / D, 6);
        else if (M == g)
            hue = 60 * ((b - r) / D + 2);
        else
            hue = 60 * ((r - g) / D + 4);
        // A grey has three equal channels, so the division above is 0 / 0 and yields NaN; its hue
        // is set to 0.
        if (std::isnan(hue))
            hue = 0;
    }
    return {qAlpha(color) / 255.0, hue, M == 0 ? 0 : D / M, M};
}

// C is the strongest channel before lifting, X the second one and m the amount added to all three.
// Hue 210, saturation 1 and value 0.8 give C 0.8, X 0.4 and m 0, so the channels are 0, 102 and
// 204.
QRgb toColor(const HSVColor &hsv)
{
    const double h = hsv.hue;
    const double C = hsv.saturation * hsv.value;
    const double X = C * (1 - std::abs(colorFloorMod(h / 60, 2) - 1));
    const double m = hsv.value - C;
    double r, g, b;
    // A hue of 360 lands in the last branch with X at 0, which is the same red as hue 0.
    if (h < 60)
        r = C, g = X, b = 0;
    else if (h < 120)
        r = X, g = C, b = 0;
    else if (h < 180)
        r = 0, g = C, b = X;
    else if (h < 240)
        r = 0, g = X, b = C;
    else if (h < 300)
        r = X, g = 0, b = C;
    else
        r = C, g = 0, b = X;
    return qRgba(colorChannel(r + m), colorChannel(g + m), colorChannel(b + m), colorChannel(hsv.alpha));
}

const QList<QRgb> &swatches()
{
    static const QList<QRgb> list = [] {
        QList<QRgb> l;
        // 1 transparent, 14 blacks and whites, 19 main shades, 16 accents, then 19 * 10 shades and
        // 16 * 4 accents make 304.
        l.reserve(304);
        l << 0x00000000u;
        l << 0xFF000000u << 0xDD000000u << 0x8A000000u << 0x73000000u << 0x61000000u << 0x42000000u << 0x1F000000u;
        l << 0xFFFFFFFFu << 0xB3FFFFFFu << 0x8AFFFFFFu << 0x4DFFFFFFu << 0x3DFFFFFFu << 0x1FFFFFFFu << 0x1AFFFFFFu;
        for (const MaterialHue &h : kMaterialHues)
            l << opaqueRgb(h.shades[5]);
        for (const MaterialHue &h : kMaterialHues)
            if (h.hasAccents)
                l << opaqueRgb(h.accents[1]);
        for (const MaterialHue &h : kMaterialHues) {
            for (QRgb s : h.shades)
                l << opaqueRgb(s);
            if (h.hasAccents)
                for (QRgb a : h.accents)
                    l << opaqueRgb(a);
        }
        return l;
    }();
    return list;
}

} // namespace ColorModel

namespace Hex {

// A channel below 16 prints as one digit, so 10 gives "a" and is padded to "0a"; without this the
// six-digit text would shift.
QString _colorToString(const QString &text) { return text.size() == 1 ? QLatin1Char('0') + text : text; }

// Alpha is left out: 0x80102030 becomes "102030".
QString colorToString(QRgb color)
{
    return (_colorToString(QString::number(qRed(color), 16)) + _colorToString(QString::number(qGreen(color), 16))
            + _colorToString(QString::number(qBlue(color), 16)))
        .toUpper();
}

std::optional<QString> textSubString(const QString &text)
{
    if (text.size() < 6)
        return std::nullopt;
    // Taking the last six characters drops a leading "#" or alpha pair: "#FF8800" gives "FF8800".
    return text.right(6);
}

std::optional<quint32> stringToInt(const QString &text)
{
    // Checked by hand because toUInt in base 16 would also take a "0x" prefix. Eight digits are
    // the most that fit 32 bits.
    if (text.isEmpty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), isHexDigitChar))
        return std::nullopt;
    bool ok = false;
    const quint32 n = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return n;
}

// Replaces the top byte with full opacity, so 0x80112233 becomes 0xFF112233.
QRgb intToColor(quint32 n) { return 0xFF000000u | (n & 0xFFFFFFu); }

// Text that makes no colour yet leaves the field's colour as it is: "12" is too short, and
// "#12345" has six characters but fails on the "#".
QRgb textOnChenged(const QString &text, QRgb fieldColor)
{
    const std::optional<QString> six = textSubString(text);
    if (!six)
        return fieldColor;
    const std::optional<quint32> n = stringToInt(*six);
    if (!n)
        return fieldColor;
    return intToColor(*n);
}

} // namespace Hex

ColorPickerState::ColorPickerState(QRgb color)
    : _color(color), _alpha(qAlpha(color)), _hSVColor(ColorModel::toHSV(color))
{ }

QRgb ColorPickerState::_updateColor(QRgb color)
{
    _alpha = qAlpha(color);
    _color = color;
    const HSVColor h = ColorModel::toHSV(color);
    // A colour turned grey, white or black keeps the hue it had, and one turned black its
    // saturation too, so that the HSV-based views do not jump back to red.
    _hSVColor = {h.alpha, (h.saturation == 0 || h.value == 0) ? _hSVColor.hue : h.hue,
                 h.value == 0 ? _hSVColor.saturation : h.saturation, h.value};
    return _color;
}

// The alpha of the colour passed in is ignored; the current one is kept.
QRgb ColorPickerState::_colorOnChanged(QRgb color)
{
    return _updateColor(ColorModel::withAlpha(color, qAlpha(_color)));
}

QRgb ColorPickerState::_updateHSVColor(const HSVColor &hsv)
{
    // Stored as given and not worked out again from the rounded RGB value, so a hue survives even
    // where the colour is grey. The alpha of the resulting colour comes from _alpha, not from hsv.
    _hSVColor = hsv;
    _color = ColorModel::withAlpha(ColorModel::toColor(hsv), _alpha);
    return _color;
}

namespace SliderGeometry {

double getRatio(double value, double min, double max)
{
    // Written as a negation so that an empty range and a NaN bound both end here, before the
    // division.
    if (!(max > min))
        return 0;
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

// The way back from getRatio: a ratio of 0.25 between 10 and 20 gives 12.5. std::clamp requires
// min not to exceed max.
double setRatio(double ratio, double min, double max) { return std::clamp(ratio * (max - min) + min, min, max); }

std::optional<double> dragRatio(double x, double width)
{
    if (!(width > 0) || !std::isfinite(x))
        return std::nullopt;
    // Not limited to 0 to 1: a drag to -10 on a width of 200 gives -0.05, which setRatio pins to
    // its minimum.
    return x / width;
}

// The thumb travels from thumbInset to width - thumbInset, so it keeps that distance from both
// ends.
double thumbCentre(double ratio, double width) { return (width - 2 * thumbInset) * ratio + thumbInset; }

} // namespace SliderGeometry

namespace PaletteGeometry {

namespace {

double axisRatio(double p, double lo, double hi)
{
    if (p < lo)
        return 0;
    if (p > hi)
        return 1;
    return (p - lo) / (hi - lo);
}

// Ratios outside 0 to 1 return the nearer end, so a pointer dragged past the edge stays on the
// axis.
double axisValue(double r, double lo, double hi)
{
    if (r < 0)
        return lo;
    if (r > 1)
        return hi;
    return r * hi + (1 - r) * lo;
}

} // namespace

// An axis may run backwards. It is then measured from its smaller end and mirrored: with left 100
// and right 0, position 25 gives 1 - 0.25, that is 0.75.
QPointF positionToRatio(QPointF position, const PaletteAxes &a)
{
    const double x = a.leftValue < a.rightValue ? axisRatio(position.x(), a.leftValue, a.rightValue)
                                                : 1 - axisRatio(position.x(), a.rightValue, a.leftValue);
    const double y = a.topValue < a.bottomValue ? axisRatio(position.y(), a.topValue, a.bottomValue)
                                                : 1 - axisRatio(position.y(), a.bottomValue, a.topValue);
    return {x, y};
}

// Undoes positionToRatio, mirroring in the same case: ratio 0.75 from left 100 to right 0 gives
// 25.
QPointF ratioToPosition(double rx, double ry, const PaletteAxes &a)
{
    const double x = a.leftValue < a.rightValue ? axisValue(rx, a.leftValue, a.rightValue)
                                                : axisValue(1 - rx, a.rightValue, a.leftValue);
    const double y = a.topValue < a.bottomValue ? axisValue(ry, a.topValue, a.bottomValue)
                                                : axisValue(1 - ry, a.bottomValue, a.topValue);
    return {x, y};
}

std::optional<QPointF> pointerPosition(QPointF point, QSizeF size, const PaletteAxes &axes)
{
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    // A pointer at 250 on a width of 200 makes the ratio 1.25, which ends at the right value
    // whichever way the axis runs.
    return ratioToPosition(point.x() / size.width(), point.y() / size.height(), axes);
}

} // namespace PaletteGeometry

namespace WheelGeometry {

// The shorter side counts, less a margin of 8: a 216 by 300 area gives 100.
double radio(QSizeF size) { return std::min(size.width(), size.height()) / 2 - 8; }

// Half the side of the square that fits a circle 8 smaller than the radius: 100 gives 92 / 1.414,
// about 65.
double halfSide(double radius) { return (radius - 8) / std::numbers::sqrt2; }

QPointF hueToVector(QPointF centre, double radians, double radius)
{
    // Widget y grows downwards, so a growing angle moves clockwise on the screen.
    return {centre.x() + radius * std::cos(radians), centre.y() + radius * std::sin(radians)};
}

// atan2 answers from -180 to 180 degrees; adding 360 and taking the remainder gives 0 up to 360.
// Straight up, (0, -1), is -90 and becomes 270.
double vectorToHue(QPointF v) { return colorFloorMod(std::atan2(v.y(), v.x()) * 180 / std::numbers::pi + 360, 360); }

bool insideSquare(QPointF v, double a) { return std::abs(v.x()) < a && std::abs(v.y()) < a; }

// Left to right is saturation and bottom to top is value, with v measured from the centre. With a
// at 50, (25, -25) gives 0.75 for both. Points outside the square are pinned to its edge.
HSVColor squareColor(QPointF v, double a, const HSVColor &given)
{
    if (!(a > 0))
        return given;
    return {given.alpha, given.hue, std::clamp(v.x() * 0.5 / a + 0.5, 0.0, 1.0),
            std::clamp(0.5 - v.y() * 0.5 / a, 0.0, 1.0)};
}

// The inverse of squareColor: saturation and value 0.75 with a at 50 put the marker 25 right of
// and 25 above the centre.
QPointF squareMarker(QPointF centre, double a, const HSVColor &hsv)
{
    return {centre.x() + (hsv.saturation - 0.5) * a / 0.5, centre.y() + (0.5 - hsv.value) * a / 0.5};
}

} // namespace WheelGeometry
