#pragma once

#include <QColor>
#include <QString>

// The program's palette. Themed colours follow G::selected_theme_id at every call, so a
// redraw after a theme change picks them up. The colour dialog (color_picker) lives with the
// widgets in ui/ColorPickerDialog.h.
namespace MyColors {

// Themed.
QColor bg_white();
QColor bg_light();
QColor bg_gray();
QColor text_black();
QColor text_gray();
QColor color_attention();
// The attention colour for text and small icons: the light theme's amber is too faint on white.
QColor color_attention_text();
QColor color_attention_reverse();
// Texts in grey, hints and red texts keep a contrast of 4.5 : 1 on the theme's backgrounds, so
// they too follow the theme.
QColor hint();
QColor red();

// The same in both themes.
QColor color_primary();
QColor color_primary_dark();
QColor text_always_white();
QColor text_always_black();
QColor text_white();
QColor transparent();
QColor green();
QColor lightGreen();
QColor gold();
QColor silver();
QColor sell_color();
QColor buy_color();
QColor recive_color();
QColor pay_color();
QColor back_from_sell_color();
QColor back_from_buy_color();
QColor main_group();
QColor sub_group();

// "3159e6", "#3159e6" and "FF3159e6" are the same opaque colour; an 8-character text carries
// its alpha in front; texts shorter than 6 characters, or holding anything but hexadecimal
// digits and "#", are fully transparent.
QColor colorFromHex(const QString &hex);

// The colour's ARGB value as 8 lower-case hexadecimal digits, zeros in front kept
// ("0a3159e6"): without them a colour whose alpha is below 0x10 would give fewer digits,
// which colorFromHex cannot read back as the same colour.
QString colorToHex(const QColor &color);

// The colour as a style-sheet value, alpha kept ("#1e3159e6").
QString css(const QColor &color);

// The colour with its alpha set to a (0 … 1).
QColor withAlpha(QColor color, double a);

// Relative luminance (WCAG 2.0, sRGB) below 0.179.
bool isColorDark(const QColor &color);

// The contrast ratio of two opaque colours (WCAG 2.0), from 1 to 21.
double contrast(const QColor &a, const QColor &b);
// The text colour for a filled background: white, or the dark primary colour where white
// would not stand out.
QColor textOn(const QColor &background);
// The text colour made darker (on a light background) or lighter (on a dark one), keeping its
// hue, until it reaches 4.5 : 1 against the background.
QColor legibleOn(const QColor &text, const QColor &background);

} // namespace MyColors
