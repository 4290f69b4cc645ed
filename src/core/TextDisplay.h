#pragma once

#include <QString>

// The two display choices that every shown text follows: Persian digits and the font-size
// step. Loaded once from the preferences at start-up; the settings screen sets them directly.
class TextDisplay
{
public:
    static void loadFromPreferences();
    static bool persianDigits();
    static void setPersianDigits(bool on);
    static int fontSizeStep();
    static void setFontSizeStep(int step);

    // Digits of a text as shown: Latin when onlyEnglish, Persian when chosen, else unchanged.
    static QString faEn(const QString &text, bool onlyEnglish);
};
