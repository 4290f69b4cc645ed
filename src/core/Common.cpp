/*
 * Turns typed Persian, Arabic-Indic and Latin number text into forms the parsers can read, checks
 * texts character by character, and calculates with amounts through Decimal. faToEn is the base of
 * the text half: getDoubleString and getOnlyNum start from its output and then drop characters.
 * The arithmetic half settles NaN, zero divisors and infinities on plain doubles first, passes the
 * finite operands to Decimal, and rounds back to double once at the end. The functions keep no
 * state between calls.
 */
#include "core/Common.h"

#include "core/Decimal.h"
#include "core/Test.h"

#include <QSet>

#include <cmath>
#include <span>

namespace {

bool isLatinDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool isAscii(const QString &t)
{
    for (const QChar c : t)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Forbidden in texts sent to the online shop, in the order findIllegalChars reports them.
constexpr char16_t kIllegalChars[] = {u'"', u'\'', u'|', u'\\', u';', u'<', u'>', u'{', u'}'};

// A double for which Decimal::fromDouble yields no value becomes zero here, so callers must deal
// with infinities before calling.
Decimal exactOf(double v) { return Decimal::fromDouble(v).value_or(Decimal()); }

} // namespace

namespace Common {

QString faToEn(const QString &t)
{
    if (t == u"null")
        return QString();
    // Each character replaced or dropped below lies above 0x7F, so an ASCII text would come out
    // unchanged and can be returned without a copy loop.
    if (isAscii(t))
        return t;
    QString r;
    r.reserve(t.size());
    for (const QChar ch : t) {
        const char16_t c = ch.unicode();
        if (c == 0x200C || c == 0x200F || c == 0x200E)
            continue;
        if (c >= 0x06F0 && c <= 0x06F9)
            r.append(QChar(u'0' + (c - 0x06F0)));
        else if (c >= 0x0660 && c <= 0x0669)
            r.append(QChar(u'0' + (c - 0x0660)));
        else if (c == 0x2212 || c == 0x2013 || c == 0x2014)
            r.append(u'-');
        else if (c == 0x066B)
            r.append(u'.');
        else if (c == 0x066C || c == 0x060C)
            r.append(u',');
        else
            r.append(ch);
    }
    return r;
}

QString enToFa(const QString &t)
{
    if (t == u"null")
        return QString();
    QString r = t;
    for (QChar &ch : r) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            ch = QChar(0x06F0 + (c - u'0'));
        else if (c == u',')
            ch = QChar(0x066C);
    }
    return r;
}

QString faToEnOnlyNum(const QString &t)
{
    if (t == u"null")
        return QString();
    QString r = t;
    for (QChar &ch : r) {
        const char16_t c = ch.unicode();
        if (c >= 0x06F0 && c <= 0x06F9)
            ch = QChar(u'0' + (c - 0x06F0));
    }
    return r;
}

QString getDoubleString(const QString &t)
{
    QString u = faToEn(t);
    u.remove(QChar(0x202C));
    u.remove(QChar(0x202D));
    u.remove(QStringLiteral("&quot"));
    // faToEn has already turned U+066C and U+060C into a comma, so this one removal takes out
    // grouping typed either way: «۱٬۲۳۴٫۵» is 1,234.5 at this point and 1234.5 after it.
    u.remove(u',');
    u.remove(QChar(0x066C));
    u.remove(u'"');
    u.replace(u'/', u'.');
    u.replace(QChar(0x066B), u'.');
    return u;
}

QString getOnlyNum(const QString &t)
{
    if (t == u"null")
        return QString();
    const QString u = faToEn(t);
    // The set is collected from the text as typed but applied to the converted one. For «۱٫۵» it
    // holds the Persian characters, none of which is left in 1.5, so 1.5 is returned; for a typed
    // 1.5 it holds the dot, giving 15.
    QSet<QChar> dropped;
    for (const QChar c : t)
        if (!isLatinDigit(c))
            dropped.insert(c);
    if (dropped.isEmpty())
        return u;
    QString r;
    r.reserve(u.size());
    for (const QChar c : u)
        if (!dropped.contains(c))
            r.append(c);
    return r;
}

QString normalizeFull(const QString &t)
{
    QString r = t;
    r.replace(QChar(0x064A), QChar(0x06CC));
    r.replace(QChar(0x0649), QChar(0x06CC));
    r.replace(QChar(0x0626), QChar(0x06CC));
    r.replace(QChar(0x0643), QChar(0x06A9));
    r.replace(QChar(0xFED9), QChar(0x06A9));
    r.replace(QChar(0xFEDB), QChar(0x06A9));
    r.replace(QChar(0x0624), QChar(0x0648));
    r.replace(QChar(0x0625), QChar(0x0627));
    r.replace(QChar(0x0623), QChar(0x0627));
    r.replace(QChar(0x0622), QChar(0x0627));
    return r.trimmed();
}

QString clearString(const QString &t)
{
    QString r = t;
    for (const char16_t c : kIllegalChars)
        r.remove(QChar(c));
    return r;
}

QString findIllegalChars(const QString &t)
{
    // The outer loop runs over the table, not the text, which makes the table's order decide: for
    // a;b"c the quotation mark is reported although the semicolon comes first.
    for (const char16_t c : kIllegalChars)
        if (t.contains(QChar(c)))
            return QString(QChar(c));
    return QString();
}

QString validateFileName(const QString &t)
{
    static const QString kReplaced = QStringLiteral("[]\\.'<>*/|?\": ");
    QString r = t;
    for (QChar &c : r)
        if (kReplaced.contains(c))
            c = u'_';
    return r;
}

bool isInt(const QString &t)
{
    if (t.isNull())
        return false;
    const QString s = t.trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    // A sign alone, or a text of blanks, has no digit and is refused here.
    if (i == s.size())
        return false;
    for (qsizetype j = i; j < s.size(); ++j)
        if (!isLatinDigit(s[j]))
            return false;
    // Only digits after an optional sign get this far, so the conversion can fail only on range:
    // 9223372036854775807 passes, one more does not.
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

bool isEnglishNumber(const QString &t)
{
    for (const QChar c : t)
        if (!isLatinDigit(c))
            return false;
    return true;
}

bool isUserNameValid(const QString &t)
{
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

bool isCardNumValid(const QString &t)
{
    // For an even count of digits, such as 16, doubling from the left picks the same positions as
    // the usual count from the right. Example: 18 gives 1 × 2 + 8 = 10, which is valid.
    QString digits = t;
    digits.remove(u'-');
    digits.remove(u' ');
    qint64 total = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        qint64 v = Test::tInt(QString(digits[i]));
        // Position 1 is index 0: odd positions are doubled.
        if (i % 2 == 0) {
            v *= 2;
            // A doubled digit is even, so above 8 means 10 to 18, and subtracting 9 equals adding
            // its two digits: 6 gives 12, then 3.
            if (v > 8)
                v -= 9;
        }
        total += v;
    }
    return total % 10 == 0;
}

qint64 getSumIntegerNumbers(qint64 n)
{
    if (n <= 9)
        return n;
    return n % 10 + getSumIntegerNumbers(n / 10);
}

double sum(const QList<double> &values)
{
    return sum(std::span<const double>(values.constData(), size_t(values.size())));
}

double sum(std::span<const double> values)
{
    // Infinities are added up apart in plain doubles, so opposite signs end as NaN and a single
    // sign outweighs the finite part.
    double infinities = 0;
    bool anyInfinity = false;
    for (const double v : values) {
        if (std::isinf(v)) {
            infinities += v;
            anyInfinity = true;
        }
    }
    const double exact = Decimal::sumOfDoubles(values).toDouble();
    return anyInfinity ? infinities + exact : exact;
}

double sum2(double a, double b)
{
    // NaN becomes 0 before the infinity test, so infinity plus NaN stays infinity.
    if (std::isnan(a))
        a = 0;
    if (std::isnan(b))
        b = 0;
    if (std::isinf(a) || std::isinf(b))
        return a + b;
    return (exactOf(a) + exactOf(b)).toDouble();
}

double multiply(double a, double b)
{
    if (std::isnan(a))
        a = 0;
    if (std::isnan(b))
        b = 0;
    if (std::isinf(a) || std::isinf(b))
        return a * b;
    return (exactOf(a) * exactOf(b)).toDouble();
}

double devide(double a, double b)
{
    // Tested before the infinities, so an infinite a divided by 0 also gives 0.
    if (b == 0 || std::isnan(b))
        return 0;
    if (std::isnan(a))
        return 0;
    if (std::isinf(a) || std::isinf(b))
        return a / b;
    return (exactOf(a) / exactOf(b)).toDouble();
}

double myDouble_devide(double a, double b)
{
    if (b == 0)
        return 0;
    return devide(a, b);
}

} // namespace Common
