/*
 * Converts the digits of a text for display and wraps its signed numbers in direction marks. faEn
 * picks the digits first and then calls isolateSignedNumbers, which inserts marks at the places
 * signedNumberSpans finds. The digit choice and font step are plain process-wide values, at their
 * defaults until loaded or set.
 */
#include "core/TextDisplay.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/MyPreferences.h"

namespace {
bool g_persianDigits = false;
int g_fontSizeStep = 5;
} // namespace

void TextDisplay::loadFromPreferences()
{
    g_persianDigits = MyPreferences::getString(QStringLiteral("showFaNum")) == QLatin1String("1");
    g_fontSizeStep = MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(5);
}

bool TextDisplay::persianDigits() { return g_persianDigits; }
void TextDisplay::setPersianDigits(bool on) { g_persianDigits = on; }
int TextDisplay::fontSizeStep() { return g_fontSizeStep; }
void TextDisplay::setFontSizeStep(int step) { g_fontSizeStep = step; }

QString TextDisplay::faEn(const QString &text, bool onlyEnglish)
{
    QString shown = onlyEnglish ? Common::faToEn(text) : g_persianDigits ? Common::enToFa(text) : text;
    return isolateSignedNumbers(shown);
}

QList<int> TextDisplay::signedNumberSpans(const QString &text)
{
    QList<int> at;
    const qsizetype n = text.size();
    // Quick way out for the texts with no minus at all, nearly all of them.
    if (!text.contains(QLatin1Char('-')) && !text.contains(QChar(0x2212)))
        return at;
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('.') || c == QChar(0x066B) || c == QChar(0x066C);
    };
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('-') && c != QChar(0x2212))
            continue;
        if (!text.at(i + 1).isDigit())
            continue;
        // A minus already preceded by U+2066 is skipped, so isolating a text twice adds no second
        // pair of marks.
        if (i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QChar(0x2066)))
            continue;
        qsizetype end = i + 1;
        // A separator belongs to the number only when a digit follows: «-1,500.» ends before the
        // final point, giving the places 0 and 6.
        while (end < n
               && (text.at(end).isDigit() || (isSeparator(text.at(end)) && end + 1 < n && text.at(end + 1).isDigit())))
            ++end;
        at << int(i) << int(end);
        // The loop's own increment then resumes at end; in «-5-3» the second minus follows a digit
        // and is left alone.
        i = end - 1;
    }
    return at;
}

QString TextDisplay::isolateSignedNumbers(const QString &text)
{
    const QList<int> at = signedNumberSpans(text);
    if (at.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + at.size());
    qsizetype from = 0;
    // Each round copies the text up to the next place, then adds its mark: «a -5 b» with places 2
    // and 4 becomes «a », U+2066, «-5», U+2069, « b».
    for (qsizetype k = 0; k < at.size(); ++k) {
        out += QStringView(text).mid(from, at[k] - from);
        out += QChar(k % 2 == 0 ? 0x2066 : 0x2069);
        from = at[k];
    }
    out += QStringView(text).mid(from);
    return out;
}
