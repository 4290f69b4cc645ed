#pragma once

#include <QFont>
#include <QString>

// The interface fonts. The program names its fonts by the families the settings offer
// ("IRANSansX", "IRANYekanX", "IRANYekanBakh", "Vazir"); those are served by the bundled Noto
// fonts, which registerBundled() loads and maps under the same names.
class AppFonts
{
public:
    static QString defaultFamily(); // "IRANSansX"
    static QString emojiFamily(); // the colour emoji font, "Noto Color Emoji"

    // Loads the bundled font files and the emoji font and maps the program's family names onto
    // them. Safe to call more than once; false when a font could not be loaded.
    static bool registerBundled();

    // The process-wide interface font family, set at start-up from the "app_font" preference.
    static QString interfaceFamily();
    static void setInterfaceFamily(const QString &family);

    static QFont font(qreal pointSize, bool bold = false);
    static QFont font(const QString &family, qreal pointSize, bool bold = false);
    // The interface font at a size in pixels, for what is drawn to a fixed design.
    static QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal);

    // How far the ink of the letters the program shows (Persian with its marks, digits, Latin)
    // reaches above and below the baseline in `font`. Noto Sans Arabic's dots and tails go
    // further below the line than a Latin descent: a line at least this high never cuts them.
    struct Ink
    {
        qreal ascent = 0;
        qreal descent = 0;
        qreal height() const { return ascent + descent; }
    };
    static Ink ink(const QFont &font);
};
