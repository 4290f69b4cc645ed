/*
 * Turns names and phones into comparison keys, so that different spellings of one text compare
 * equal. Text with nothing left to compare gives an empty key.
 */
#include "bulk/BPNorm.h"

#include "core/grid/BulkNumPadTools.h"

namespace BPNorm {

QString name(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    bool gap = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        if (c.isSpace() || u == 0x200C || u == 0x200E || u == 0x200F) {
            // The space is only remembered here and written before the next kept character, so a
            // run gives one space and none lands at either end.
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty())
            out += QLatin1Char(' ');
        gap = false;
        switch (u) {
        case 0x064A: // Arabic yeh
            out += QChar(0x06CC);
            break;
        case 0x0643: // Arabic kaf
            out += QChar(0x06A9);
            break;
        case 0x06C0: // heh with yeh above
        case 0x0629: // teh marbuta
            out += QChar(0x0647);
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString phone(const QString &text)
{
    const QString latin = BulkNumPadTools::toEn(text.trimmed());
    QString out;
    out.reserve(latin.size());
    // Punctuation and spaces drop out: "+98 (912) 1" becomes "+989121".
    for (QChar c : latin)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            out += c;
    return out;
}

} // namespace BPNorm
