/*
 * Groups the integer digits of a number text by threes and keeps a leading operator, a closing
 * percent sign and the decimals. pretty does this in one pass over stack buffers for short text
 * and hands the rest to toEn and format, so a rule changed in one path must be changed in the
 * other. formatEditUpdate runs format on the typed text, then places the caret by counting
 * characters other than commas.
 */
#include "core/grid/BEThousandFormatter.h"

#include "core/grid/BulkNumPadTools.h"

QString BEThousandFormatter::pretty(const QString &text)
{
    // format(toEn(text)) in one pass over a short text, with one allocation: a pasted block
    // formats every cell.
    constexpr qsizetype kShort = 64;
    // The three buffers below hold kShort units each, so longer text must not get past this line.
    if (text.isEmpty() || text.size() > kShort)
        return format(BulkNumPadTools::toEn(text));
    char16_t mapped[kShort];
    qsizetype n = 0;
    // The same mapping as BulkNumPadTools::toEn: Persian and Arabic digits become Latin, U+066B
    // becomes a point, and grouping commas vanish.
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            u = char16_t(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            u = char16_t(u'0' + (u - 0x0660));
        else if (u == 0x066B)
            u = u'.';
        else if (u == 0x060C || u == 0x066C || u == u',')
            continue;
        mapped[n++] = u;
    }
    // Text made of commas alone ends here, so mapped[0] below is always a written unit.
    if (n == 0)
        return QString();
    if (n == 1 && mapped[0] == u'\\')
        return QStringLiteral("\\");
    qsizetype b = 0;
    qsizetype e = n;
    const char16_t op = mapped[0];
    const bool hasOp = op == u'+' || op == u'-' || op == u'*' || op == u'/';
    b += hasOp ? 1 : 0;
    const bool percent = e > b && (mapped[e - 1] == u'%' || mapped[e - 1] == 0x066A);
    e -= percent ? 1 : 0;
    char16_t integer[kShort];
    char16_t fraction[kShort];
    qsizetype ni = 0;
    qsizetype nf = 0;
    bool point = false;
    // Digits go to the fraction once a point was seen; later points and other characters are
    // dropped, so "1.2.3" gives "1.23".
    for (qsizetype i = b; i < e; ++i) {
        const char16_t u = mapped[i];
        if (u >= u'0' && u <= u'9')
            (point ? fraction[nf++] : integer[ni++]) = u;
        else if (u == u'.')
            point = true;
    }
    ni = qMin<qsizetype>(ni, kMaxIntegerDigits);
    QString out;
    // Room for the operator and percent sign (2), the digits, their commas and the point.
    out.reserve(2 + ni + ni / 3 + 1 + nf);
    if (hasOp)
        out.append(QChar(op));
    for (qsizetype i = 0; i < ni; ++i) {
        out.append(QChar(integer[i]));
        // `after` is the number of digits still to come. With 1234567 it is 6 after the "1" and 3
        // after the "4", which gives "1,234,567".
        const qsizetype after = ni - i - 1;
        if (ni >= 4 && after > 0 && after % 3 == 0)
            out.append(QLatin1Char(','));
    }
    if (point) {
        out.append(QLatin1Char('.'));
        out.append(reinterpret_cast<const QChar *>(fraction), nf);
    }
    if (percent)
        out.append(QLatin1Char('%'));
    return out;
}

QString BEThousandFormatter::format(const QString &text)
{
    if (text.isEmpty())
        return text;
    if (text == QLatin1String("\\"))
        return text;
    QStringView rest(text);
    QString op;
    const QChar first = rest.front();
    if (first == QLatin1Char('+') || first == QLatin1Char('-') || first == QLatin1Char('*')
        || first == QLatin1Char('/')) {
        op = QString(first);
        rest = rest.mid(1);
    }
    QString suffix;
    if (!rest.isEmpty() && (rest.back() == QLatin1Char('%') || rest.back() == QChar(0x066A))) {
        suffix = QStringLiteral("%");
        rest.chop(1);
    }
    QString kept;
    kept.reserve(rest.size());
    for (const QChar c : rest) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept.append(c);
    }
    QString integer;
    QString fraction;
    const qsizetype point = kept.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        integer = kept.left(point);
        // Only the first point counts: "1.2.3" keeps "1" and ".23".
        fraction = QStringLiteral(".") + kept.mid(point + 1).remove(QLatin1Char('.'));
    } else {
        integer = kept;
    }
    // Only the integer part is cut, and before grouping, so commas do not use up the limit.
    if (integer.size() > kMaxIntegerDigits)
        integer.truncate(kMaxIntegerDigits);
    return op + _group(integer) + fraction + suffix;
}

QString BEThousandFormatter::_group(const QString &digits)
{
    if (digits.size() < 4)
        return digits;
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(digits[i]);
        const qsizetype after = n - i - 1;
        if (after > 0 && after % 3 == 0)
            out.append(QLatin1Char(','));
    }
    return out;
}

int BEThousandFormatter::_significant(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        if (c != QLatin1Char(','))
            ++n;
    return n;
}

int BEThousandFormatter::_offsetOf(const QString &formatted, int n)
{
    if (n <= 0)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < formatted.size(); ++i) {
        if (formatted[i] != QLatin1Char(',') && ++seen == n)
            return int(i + 1);
    }
    return int(formatted.size());
}

BEEditValue BEThousandFormatter::formatEditUpdate(const BEEditValue &, const BEEditValue &newValue)
{
    const QString &text = newValue.text;
    const QString formatted = format(BulkNumPadTools::toEn(text));
    int caret = newValue.selectionBase;
    // A field without a selection is treated as if the caret stood at the end.
    if (caret < 0)
        caret = int(text.size());
    // Commas move when the text is regrouped, so the caret is kept as a count of other characters.
    // For "12,9345" with the caret at 4, "12,9" counts 3, and in "129,345" the third such
    // character ends at offset 3, again just after the 9.
    const int n = _significant(BulkNumPadTools::toEn(text.left(qMin<qsizetype>(caret, text.size()))));
    const int at = _offsetOf(formatted, n);
    return BEEditValue{formatted, at, at};
}
