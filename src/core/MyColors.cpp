/*
 * Supplies the program's colours and the arithmetic that keeps text readable on them. Themed
 * colours are chosen from G::selected_theme_id at each call, so a QColor kept across a theme
 * change shows the old theme until it is fetched again. contrast() and isColorDark() use the same
 * luminance formula, and textOn() and legibleOn() rely on them to pick or shift a text colour.
 */
#include "MyColors.h"

#include "core/G.h"
#include "core/HexDigit.h"

#include <algorithm>
#include <cmath>

namespace {

// Theme 1 is dark and any other id counts as light.
QColor themed(QRgb light, QRgb dark) { return QColor::fromRgb(G::selected_theme_id == 1 ? dark : light); }

QColor opaque(QRgb rgb) { return QColor::fromRgb(rgb | 0xff000000u); }

// Undoes the sRGB gamma: channel 0 gives 0 and 255 gives 1, with a straight line near black.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

namespace MyColors {

QColor bg_white() { return themed(0xfffafafa, 0xff161616); }
QColor bg_light() { return themed(0xffedf0f2, 0xff1d1d1d); }
QColor bg_gray() { return themed(0xffe3e3e3, 0xff383838); }
QColor text_black() { return themed(0xff000000, 0xffedf0f2); }
QColor text_gray() { return themed(0xff616161, 0xffedf0f2); }
QColor color_attention() { return themed(0xfffaab1a, 0xff03dac6); }
QColor color_attention_text() { return themed(0xff8a4f00, 0xff03dac6); }
QColor color_attention_reverse() { return themed(0xff03dac6, 0xfffaab1a); }

QColor color_primary() { return opaque(0x344955); }
QColor color_primary_dark() { return opaque(0x232f34); }
QColor text_always_white() { return opaque(0xfbfbfb); }
QColor text_always_black() { return opaque(0x333333); }
QColor text_white() { return opaque(0xedf0f2); }
QColor hint() { return themed(0xff5d666e, 0xff9aa2a7); }
QColor transparent() { return QColor::fromRgba(0x00000000u); }
QColor red() { return themed(0xffb71c1c, 0xffff8a80); }
QColor green() { return opaque(0x00796b); }
QColor lightGreen() { return opaque(0x4caf50); }
QColor gold() { return opaque(0xffd700); }
QColor silver() { return opaque(0xc0c0c0); }
QColor sell_color() { return opaque(0x2196f3); }
QColor buy_color() { return opaque(0xf44336); }
QColor recive_color() { return opaque(0x4caf50); }
QColor pay_color() { return opaque(0xff9800); }
QColor back_from_sell_color() { return opaque(0x78909c); }
QColor back_from_buy_color() { return opaque(0x8d6e63); }
QColor main_group() { return opaque(0x104d8a); }
QColor sub_group() { return opaque(0x1976d2); }

QColor colorFromHex(const QString &hex)
{
    if (hex.size() < 6)
        return transparent();
    // Without alpha digits the leading ff ends up as alpha: "ff0000" gives ffff0000. In
    // "#80ff0000" eight digits push it out, leaving 80ff0000.
    quint32 value = hex.size() == 8 ? 0u : 0xffu;
    for (QChar c : hex) {
        if (c == u'#')
            continue;
        const int digit = hexDigitValue(c.unicode());
        if (digit < 0)
            return transparent();
        // Shifting out the high digits keeps the lowest four bytes of the whole number.
        value = (value << 4) | quint32(digit);
    }
    return QColor::fromRgba(value);
}

// Alpha comes first and there is no "#": opaque red gives "ffff0000", which colorFromHex() reads
// back unchanged.
QString colorToHex(const QColor &color)
{
    return QStringLiteral("%1").arg(quint32(color.rgba()), 8, 16, QLatin1Char('0'));
}

QString css(const QColor &color) { return color.name(QColor::HexArgb); }

QColor withAlpha(QColor color, double a)
{
    color.setAlphaF(float(a));
    return color;
}

// Runs from 1 for equal luminance to 21 for black on white (1.05 / 0.05), whichever colour comes
// first. Alpha is ignored.
double contrast(const QColor &a, const QColor &b)
{
    auto lum = [](const QColor &c) {
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textOn(const QColor &background)
{
    const QColor white = text_always_white();
    return contrast(white, background) >= 4.5 ? white : color_primary_dark();
}

// Keeps the hue and shifts lightness by 0.025 a step, away from the background. Forty steps cover
// the full range from 0 to 1, so the loop can reach black or white.
QColor legibleOn(const QColor &text, const QColor &background)
{
    QColor c = text.toHsl();
    const bool darken = !isColorDark(background);
    for (int i = 0; i < 40 && contrast(c, background) < 4.5; ++i) {
        const float l = c.hslSaturationF() >= 0 ? c.lightnessF() : 0.5f;
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::clamp(darken ? l - 0.025f : l + 0.025f, 0.0f, 1.0f));
    }
    return c.toRgb();
}

bool isColorDark(const QColor &color)
{
    const double l = 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
    if (std::isnan(l))
        return false;
    // At 0.179 white gives 1.05 / 0.229 and black 0.229 / 0.05, both about 4.58. The direction
    // legibleOn() takes from this can therefore reach 4.5 on either side.
    return l < 0.179;
}

} // namespace MyColors
