/*
 * Spells a number text as Persian words. toWord checks the length, removes commas and hands the
 * text to numberWords, which splits it at the point, cuts the whole part into groups of three
 * digits and has convertGroup word each non-zero group. The fraction goes through numberWords
 * again as a number of its own. The word lists carry their own leading spaces and joining "و", so
 * pieces are simply appended; surplus joiners and spaces are removed afterwards.
 */
#include "tools/DigitToWord.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// Indexed by the value itself, 0 to 19, because the numbers below twenty have words of their own.
const QStringList &digitWordsUnits()
{
    static const QStringList w{QString(),
                               QStringLiteral(" یک"),
                               QStringLiteral(" دو"),
                               QStringLiteral(" سه"),
                               QStringLiteral(" چهار"),
                               QStringLiteral(" پنج"),
                               QStringLiteral(" شش"),
                               QStringLiteral(" هفت"),
                               QStringLiteral(" هشت"),
                               QStringLiteral(" نه"),
                               QStringLiteral(" ده"),
                               QStringLiteral(" یازده"),
                               QStringLiteral(" دوازده"),
                               QStringLiteral(" سیزده"),
                               QStringLiteral(" چهارده"),
                               QStringLiteral(" پانزده"),
                               QStringLiteral(" شانزده"),
                               QStringLiteral(" هفده"),
                               QStringLiteral(" هجده"),
                               QStringLiteral(" نوزده")};
    return w;
}

// Indexed by the tens digit. The entries for 0 and 1 only hold the positions, since convertGroup
// looks up remainders below 20 in the units list.
const QStringList &digitWordsTens()
{
    static const QStringList w{QString(),
                               QString(),
                               QStringLiteral(" بیست و"),
                               QStringLiteral(" سی و"),
                               QStringLiteral(" چهل و"),
                               QStringLiteral(" پنجاه و"),
                               QStringLiteral(" شصت و"),
                               QStringLiteral(" هفتاد و"),
                               QStringLiteral(" هشتاد و"),
                               QStringLiteral(" نود و")};
    return w;
}

const QStringList &digitWordsHundreds()
{
    static const QStringList w{QString(),
                               QStringLiteral(" صد و"),
                               QStringLiteral(" دویست و"),
                               QStringLiteral(" سیصد و"),
                               QStringLiteral(" چهارصد و"),
                               QStringLiteral(" پانصد و"),
                               QStringLiteral(" ششصد و"),
                               QStringLiteral(" هفتصد و"),
                               QStringLiteral(" هشتصد و"),
                               QStringLiteral(" نهصد و")};
    return w;
}

// Removes one joiner, a space and a letter, left over when nothing follows it.
QString dropTrailingAnd(QString s)
{
    if (s.endsWith(QStringLiteral(" و")))
        s.chop(2);
    return s;
}

// Words for 0 to 999; a larger value would index past the hundreds list. For 250 the hundreds
// digit is 2 and the rest 50, which gives " دویست و" and " پنجاه و"; the last joiner is dropped,
// leaving " دویست و پنجاه".
QString convertGroup(int n)
{
    const int hundreds = n / 100, rest = n % 100;
    const QString tail =
        rest < 20 ? digitWordsUnits().at(rest) : digitWordsTens().at(rest / 10) + digitWordsUnits().at(rest % 10);
    return dropTrailingAnd(hundreds > 0 ? digitWordsHundreds().at(hundreds) + tail : tail);
}

QString numberWords(const QString &text)
{
    QString whole = text, fraction;
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        whole = text.left(point);
        // A second point ends the fraction, and what follows it is ignored: "1.2.3" is read as
        // 1.2.
        const qsizetype next = text.indexOf(u'.', point + 1);
        fraction = next < 0 ? text.mid(point + 1) : text.mid(point + 1, next - point - 1);
    }
    // Must be read from the original text, because safeParseInt drops the sign along with
    // everything else that is not a digit.
    const bool negative = whole.contains(QChar(0x2212));
    const QString digits = DigitToWord::safeParseInt(whole);
    if (digits.isEmpty())
        return DigitToWord::badFormat;
    QString words;
    // Padding to 15 digits gives five fixed groups of three: 1250 becomes 000 000 000 001 250,
    // that is one thousand and 250 units. Fifteen digits also fit the 64-bit zero test below.
    const QString padded = digits.rightJustified(15, u'0').right(15);
    if (padded.toLongLong() == 0) {
        words = QStringLiteral("صفر");
    } else {
        const int trillions = padded.mid(0, 3).toInt(), billions = padded.mid(3, 3).toInt();
        const int millions = padded.mid(6, 3).toInt(), thousands = padded.mid(9, 3).toInt();
        const int units = padded.mid(12, 3).toInt();
        if (trillions == 1)
            words += convertGroup(1) + QStringLiteral(" تریلیون ");
        else if (trillions > 0)
            words += convertGroup(trillions) + QStringLiteral(" تریلیون و");
        if (billions > 0)
            words += convertGroup(billions) + QStringLiteral(" میلیارد و");
        if (millions > 0)
            words += convertGroup(millions) + QStringLiteral(" میلیون و");
        // One thousand is said without "یک" before it, so 1250 starts with "هزار و".
        if (thousands == 1)
            words += QStringLiteral("هزار و");
        else if (thousands > 0)
            words += convertGroup(thousands) + QStringLiteral(" هزار و");
        words += convertGroup(units);
        // When the lower groups are zero, the last scale word still ends in a joiner: 2000 gives "
        // دو هزار و" before this line.
        words = dropTrailingAnd(words);
    }
    if (negative)
        words = QStringLiteral("− ") + words;
    if (fraction.isEmpty())
        return words;
    // Each leading zero of a fraction is read, so that 12.05 is not read as 12.5; a fraction of
    // zeros alone reads as one zero.
    const QString fractionDigits = DigitToWord::safeParseInt(fraction);
    qsizetype zeros = 0;
    while (zeros < fractionDigits.size() && fractionDigits.at(zeros) == u'0')
        ++zeros;
    // The recursion ends after one level, because the fraction contains no point.
    if (zeros == 0 || zeros == fractionDigits.size())
        return words + QStringLiteral(" ممیز ") + numberWords(fraction);
    // For 12.05 one zero is counted and "5" is left, which reads "دوازده ممیز صفر پنج".
    return words + QStringLiteral(" ممیز ") + QStringLiteral("صفر ").repeated(zeros)
           + numberWords(fractionDigits.mid(zeros));
}

} // namespace

// Returns text and not a number, so leading zeros survive; numberWords counts them in a fraction.
// Persian and Arabic digits are dropped too.
QString DigitToWord::safeParseInt(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

QString DigitToWord::toWord(const QString &text)
{
    qDebug().noquote() << "DigitToWord" << text;
    if (text.isEmpty())
        return {};
    // Holding the raw text to 15 characters guarantees that the whole part never exceeds the 15
    // digits numberWords keeps.
    if (text.size() >= 16)
        return tooLong;
    QString s = text;
    s.remove(u',');
    // List entries start with a space and the connecting words end with one, so joined pieces can
    // have double spaces between them.
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    return numberWords(s).replace(spaces, QStringLiteral(" ")).trimmed();
}
