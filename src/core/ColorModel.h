#pragma once

#include <QList>
#include <QPointF>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <optional>

// The colour picker's model, without widgets: colours as 32-bit ARGB values, their HSV form,
// the hexadecimal text of the picker's field, the swatch list, how the picker applies what its
// views report, and the geometry of its sliders, palettes and wheel.

// An HSV colour: alpha 0 … 1, hue in degrees 0 … 360, saturation and value 0 … 1.
struct HSVColor
{
    double alpha = 1;
    double hue = 0;
    double saturation = 0;
    double value = 0;

    HSVColor withAlpha(double a) const { return {a, hue, saturation, value}; }
    HSVColor withHue(double h) const { return {alpha, h, saturation, value}; }
    HSVColor withSaturation(double s) const { return {alpha, hue, s, value}; }
    HSVColor withValue(double v) const { return {alpha, hue, saturation, v}; }
    bool operator==(const HSVColor &) const = default;
};

namespace ColorModel {

// The hexcone model. Red is tested first for the largest channel; a grey has hue 0.
HSVColor toHSV(QRgb color);
// Each channel to the nearest integer, halves away from zero; hue 360 gives hue 0's colour.
QRgb toColor(const HSVColor &hsv);

inline QRgb withAlpha(QRgb color, int alpha) { return qRgba(qRed(color), qGreen(color), qBlue(color), alpha); }

// The swatch grid's 304 colours: transparent, black and its six shades, white and its six,
// the nineteen 500 shades, the sixteen A200 accents, then each hue's ten shades and (for the
// sixteen hues that have them) four accents.
const QList<QRgb> &swatches();

} // namespace ColorModel

// The hexadecimal field's texts.
namespace Hex {

// Red, green and blue, two capital digits each; alpha is never written ("3F51B5").
QString colorToString(QRgb color);
// A "0" in front of a one-character text.
QString _colorToString(const QString &text);
// Fewer than six characters: none; six: all of them; more: the last six ("#3F51B5" and
// "FF3F51B5" both give "3F51B5").
std::optional<QString> textSubString(const QString &text);
// The text read in base 16: only the digits 0-9 and the letters a-f in either case.
std::optional<quint32> stringToInt(const QString &text);
// The low 24 bits as an opaque colour.
QRgb intToColor(quint32 n);
// The colour a submitted text stands for; fieldColor when the text is too short or not
// hexadecimal.
QRgb textOnChenged(const QString &text, QRgb fieldColor);

} // namespace Hex

// What the picker holds: the current colour, the alpha given to colours from the HSV-based
// views, and the HSV colour those views show (which keeps a hue and saturation that a grey or
// black colour alone does not have). Each routine applies one report and answers the colour to
// hand to the picker's owner.
class ColorPickerState
{
public:
    explicit ColorPickerState(QRgb color);

    QRgb color() const { return _color; }
    int alpha() const { return _alpha; }
    const HSVColor &hsv() const { return _hSVColor; }

    // A swatch: the colour as it is, alpha included.
    QRgb _updateColor(QRgb color);
    // The RGB view and the hexadecimal field: the current alpha kept.
    QRgb _colorOnChanged(QRgb color);
    // The HSV-based views: the alpha stays as it is.
    QRgb _updateHSVColor(const HSVColor &hsv);

private:
    QRgb _color;
    int _alpha;
    HSVColor _hSVColor;
};

// The gradient slider: its value runs from min at the left to max at the right.
namespace SliderGeometry {

constexpr double height = 40;
constexpr double trackHeight = 28;
constexpr double thumbInset = 14; // the thumb's centre runs from 14 to W - 14

// (value - min) / (max - min), clamped to 0 … 1.
double getRatio(double value, double min, double max);
// ratio × (max - min) + min, clamped to min … max.
double setRatio(double ratio, double min, double max);
// The ratio of a drag step at x on a slider W wide (x / W, not clamped); none when the slider
// has no width, so that a view laid out to nothing reports nothing.
std::optional<double> dragRatio(double x, double width);
// Where the thumb's centre is drawn.
double thumbCentre(double ratio, double width);

} // namespace SliderGeometry

// The two-dimensional palette: x runs from left to right value, y from top to bottom value.
struct PaletteAxes
{
    double leftValue = 0;
    double rightValue = 1;
    double topValue = 1;
    double bottomValue = 0;
};

namespace PaletteGeometry {

// The marker's place as ratios of the palette's size, 0 … 1 each.
QPointF positionToRatio(QPointF position, const PaletteAxes &axes);
// The position for a pointer at the ratios (rx, ry) of the palette's size, clamped to the axes.
QPointF ratioToPosition(double rx, double ry, const PaletteAxes &axes);
// The position for a pointer at point (in the palette's frame); none when the palette has no
// width or no height.
std::optional<QPointF> pointerPosition(QPointF point, QSizeF size, const PaletteAxes &axes);

} // namespace PaletteGeometry

// The hue wheel with its saturation-value square, in its painting area's frame.
namespace WheelGeometry {

constexpr double topInset = 12;
constexpr double ringWidth = 16;

// min(w, h) / 2 - 8.
double radio(QSizeF size);
// The square's half side, (r - 8) / √2.
double halfSide(double radius);
inline QPointF centre(QSizeF size) { return {size.width() / 2, size.height() / 2}; }
// c + r × (cos θ, sin θ).
QPointF hueToVector(QPointF centre, double radians, double radius);
// The angle of v in degrees, 0 … 360, clockwise on screen from the right.
double vectorToHue(QPointF v);
// Strictly inside the square of half side a.
bool insideSquare(QPointF v, double a);
// The colour of a square step at v: saturation across, value up, both clamped to 0 … 1.
HSVColor squareColor(QPointF v, double a, const HSVColor &given);
// Where the saturation-value marker is drawn.
QPointF squareMarker(QPointF centre, double a, const HSVColor &hsv);

} // namespace WheelGeometry
