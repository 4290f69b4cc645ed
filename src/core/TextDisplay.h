#pragma once

#include <QList>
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
    // The minus sign of every signed number is kept on the left of its digits (see below).
    static QString faEn(const QString &text, bool onlyEnglish);

    // In right-to-left text a leading minus is drawn after the number («235,000-»): each signed
    // number («-235,000», «-۱٬۵۰۰», «-0.5») becomes a left-to-right isolate, U+2066 … U+2069, so it
    // reads as written. A minus after a letter or a digit, or before a blank (a range, a date,
    // a code, «1405/09/25 - 10:00») is left as it is.
    static QString isolateSignedNumbers(const QString &text);
    // The places isolateSignedNumbers inserts its marks at, in the text as given (ascending; a
    // place holds an opening mark at an even index of the list, a closing one at an odd index).
    static QList<int> signedNumberSpans(const QString &text);
};
