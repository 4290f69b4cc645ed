#pragma once

#include <QString>

// A number written in digits as Persian words: "1250" → "هزار و دویست و پنجاه".
class DigitToWord
{
public:
    // The words of a number text (Latin digits, "," ignored, "." before the fraction, "−"
    // U+2212 for a minus); one of the two messages for a text too long or without digits;
    // the empty text for an empty text.
    static QString toWord(const QString &text);
    // The ASCII digits of the text, nothing else.
    static QString safeParseInt(const QString &text);

    static inline const QString tooLong = QStringLiteral("طول عدد باید کمتر از 16 رقم باشد.");
    static inline const QString badFormat = QStringLiteral("فرمت ورودی اشتباه است.");
};
