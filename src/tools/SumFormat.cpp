/*
 * Writes exact amounts as text in layers: grouped starts from plain, plain from stripZeros, and
 * the Persian digits come last because the earlier steps work on ASCII text.
 */
#include "tools/SumFormat.h"

QString SumFormat::stripZeros(const QString &text)
{
    // Without this test the zeros of a whole number would go too: "1500" would become "15".
    if (!text.contains(u'.'))
        return text;
    QString s = text;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s.isEmpty() || s == QLatin1String("-"))
        return QStringLiteral("0");
    return s;
}

QString SumFormat::plain(const Decimal &value) { return stripZeros(value.toString()); }

QString SumFormat::grouped(const Decimal &value, bool persianDigits)
{
    QString text = plain(value);
    const bool negative = text.startsWith(u'-');
    // A sign left in would be counted as a digit: "-100" would give "-,100".
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    QString out;
    out.reserve(text.size() + whole.size() / 3 + 1);
    if (negative)
        out += u'-';
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come: in "1250000" the commas fall before i = 1 (6 left) and
        // i = 4 (3 left).
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += u',';
        out += whole.at(i);
    }
    if (point >= 0)
        out += text.mid(point);
    return persianDigits ? toPersianDigits(out) : out;
}

QString SumFormat::toPersianDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    return out;
}
