/*
 * Reads numbers from stored text and gives 0 where no finite number can be read. Both readers use
 * normalise() to bring foreign digits and signs into the form Qt parses, but toInt() first tries
 * the text unchanged.
 */
#include "DbNumbers.h"

#include <cmath>

namespace {

// Latin digits, "." for the decimal sign, no grouping or marks.
QString normalise(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            out += QChar(u'0' + (u - 0x0660));
        else if (u == 0x066B || u == u'/')
            out += QLatin1Char('.');
        else if (u == 0x2212 || u == 0x2013 || u == 0x2014)
            out += QLatin1Char('-');
        else if (u == u',' || u == 0x066C || u == u'"' || u == 0x200C || u == 0x200E || u == 0x200F
                 || u == 0x202A || u == 0x202B || u == 0x202C || u == 0x202D || u == 0x202E)
            continue;
        else
            out += c;
    }
    out.remove(QStringLiteral("&quot"));
    return out.trimmed();
}

} // namespace

namespace DbNumbers {

qint64 toInt(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("n"))
        return 0;
    bool ok = false;
    // Whole numbers are read exactly; a double would round 64-bit ids.
    const qint64 direct = text.toLongLong(&ok);
    if (ok)
        return direct;
    // The text "1,234" becomes "1234" and is still read exactly. "-12/7" becomes "-12.7", fails as
    // a whole number and is cut to -12 below.
    const QString n = normalise(text);
    const qint64 exact = n.toLongLong(&ok);
    if (ok)
        return exact;
    const double d = n.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return qint64(std::trunc(d));
}

double toDouble(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("NaN"))
        return 0;
    bool ok = false;
    const double d = normalise(text).toDouble(&ok);
    // Qt also reads "inf" and "nan" as successful doubles, so ok alone would let them through.
    return ok && std::isfinite(d) ? d : 0;
}

} // namespace DbNumbers
