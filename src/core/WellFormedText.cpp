/*
 * Finds surrogates that lack their partner, replaces them, and converts between text and UTF-8.
 * One scan, loneSurrogate, serves both the test and the repair; utf8 makes a repaired copy only
 * when the test fails.
 */
#include "WellFormedText.h"

#include <QStringDecoder>

namespace WellFormedText {

namespace {

// Index of the first lone surrogate from `from` on, or -1.
qsizetype loneSurrogate(QStringView text, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            // A proper pair takes two units: its low half is skipped here, or the next turn would
            // report it as lone.
            if (i + 1 < n && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            return i;
        }
        if (c.isLowSurrogate())
            return i;
    }
    return -1;
}

} // namespace

bool isWellFormed(QStringView text) { return loneSurrogate(text, 0) < 0; }

QString repaired(QStringView text)
{
    QString out = text.toString();
    // One unit replaces one unit, so positions hold and the scan can go on just behind the last
    // find.
    for (qsizetype i = loneSurrogate(out, 0); i >= 0; i = loneSurrogate(out, i + 1))
        out[i] = QChar::ReplacementCharacter;
    return out;
}

QByteArray utf8(QStringView text) { return isWellFormed(text) ? text.toUtf8() : repaired(text).toUtf8(); }

QString fromUtf8(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

} // namespace WellFormedText
