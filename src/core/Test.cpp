#include "core/Test.h"
#include "core/TestUtf8.h"

#include "core/Common.h"
#include "core/Decimal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Characters that may change under Common::getDoubleString are all outside ASCII except
// these; a text without any of them is its own normal form.
bool isOwnNormalForm(const QString &t, char *out, qsizetype capacity)
{
    if (t.size() > capacity)
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= 0x80 || c == u',' || c == u'/' || c == u'"' || c == u'&')
            return false;
        out[i] = char(c);
    }
    return true;
}

// The text in the syntax of the Decimal parsers: as it stands when it is its own normal form,
// else after Common::getDoubleString and trimming. Empty when a character outside ASCII stays.
std::optional<std::string> normalisedAscii(const QString &t, bool &empty)
{
    char buf[96];
    if (isOwnNormalForm(t, buf, qsizetype(sizeof buf))) {
        empty = t.isEmpty();
        return std::string(buf, size_t(t.size()));
    }
    const QString u = Common::getDoubleString(t);
    empty = u.isEmpty();
    const QString trimmed = u.trimmed();
    std::string ascii;
    ascii.reserve(size_t(trimmed.size()));
    for (const QChar c : trimmed) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
        ascii += char(c.unicode());
    }
    return ascii;
}

// Reads a normalised text; std::nullopt when it is empty or not a number.
std::optional<double> readNormalised(const QString &t, bool &empty)
{
    const std::optional<std::string> ascii = normalisedAscii(t, empty);
    if (!ascii)
        return std::nullopt;
    return Decimal::textToDouble(*ascii);
}

QString wrap(const QString &t, QLatin1StringView name) { return u'<' + name + u'>' + t + u"<//" + name + u'>'; }

// Whether "<name>" is in the text, found from its '<' without the tag built as a text.
bool holdsOpeningTag(const QString &t, QLatin1StringView name)
{
    const QStringView text(t);
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const QStringView rest = text.sliced(at + 1);
        if (rest.size() > name.size() && rest.startsWith(name) && rest.at(name.size()) == u'>')
            return true;
    }
    return false;
}

QString wrapOnce(const QString &t, QLatin1StringView name)
{
    if (t.isEmpty() || holdsOpeningTag(t, name))
        return t;
    return wrap(t, name);
}

QString wrapAlways(const QString &t, QLatin1StringView name) { return t.isEmpty() ? t : wrap(t, name); }

} // namespace

namespace Test {

double tDouble(const QString &t)
{
    if (t.isEmpty() || t == u"null" || t == u"NaN")
        return 0;
    bool empty = false;
    return readNormalised(t, empty).value_or(0.0);
}

std::optional<double> readDouble(const QString &t)
{
    if (t.isEmpty() || t == u"null" || t == u"NaN")
        return std::nullopt;
    bool empty = false;
    return readNormalised(t, empty);
}

Decimal tDecimal(const QString &t)
{
    if (t.isEmpty() || t == u"null" || t == u"NaN")
        return Decimal();
    bool empty = false;
    const std::optional<std::string> ascii = normalisedAscii(t, empty);
    if (!ascii)
        return Decimal();
    return Decimal::fromText(std::string_view(*ascii)).value_or(Decimal());
}

QString amountText(const QString &t) { return tDecimal(t).toAmountText(); }

qint64 tInt(const QString &t)
{
    if (t.isEmpty() || t == u"null" || t == u"n")
        return 0;
    bool empty = false;
    const double v = readNormalised(t, empty).value_or(0.0);
    if (empty)
        return 0;
    // Outside the 64-bit range (or not finite) there is no integer to give.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        return 0;
    return qint64(std::trunc(v));
}

namespace {

// Digits with an optional sign and one decimal point between digits, short enough for a
// double to hold exactly what a text parser would give.
bool plainNumber(QByteArrayView t)
{
    if (t.isEmpty() || t.size() > 24)
        return false;
    qsizetype i = t.front() == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const char c = t.at(i);
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && digits && !point && i + 1 < t.size()) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Digits from the first non-zero one to the last non-zero one, the point left out; an
// exponent's digits are not counted.
int significantDigits(std::string_view t)
{
    int first = -1, last = -1, at = 0;
    for (const char c : t) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        if (c != '0') {
            if (first < 0)
                first = at;
            last = at;
        }
        ++at;
    }
    return first < 0 ? 0 : last - first + 1;
}

// The most significant digits whose every decimal text a double gives back.
constexpr int kDoubleDigits = 15;

} // namespace

QString longAmountTextUtf8(QByteArrayView utf8)
{
    // Sixteen digits take sixteen characters at least.
    if (utf8.size() <= kDoubleDigits)
        return {};
    const std::string_view view(utf8.data(), size_t(utf8.size()));
    bool plain = true;
    for (const char c : view)
        plain = plain && ((c >= '0' && c <= '9') || c == '.' || c == '-');
    if (plain) {
        if (significantDigits(view) <= kDoubleDigits || !Decimal::fromText(view))
            return {};
        return QString::fromLatin1(utf8);
    }
    return longAmountText(QString::fromUtf8(utf8));
}

QString longAmountText(const QString &t)
{
    if (t.size() <= kDoubleDigits)
        return {};
    bool empty = false;
    const std::optional<std::string> ascii = normalisedAscii(t, empty);
    if (!ascii || significantDigits(*ascii) <= kDoubleDigits)
        return {};
    const std::optional<Decimal> value = Decimal::fromText(std::string_view(*ascii));
    if (!value)
        return {};
    // A text of the parsers' own syntax is kept as it stands; any other is written as stored.
    return t == QLatin1StringView(ascii->data(), qsizetype(ascii->size())) ? t : value->toAmountText();
}

// A plain number of at most 15 digits as the quotient of two exact doubles: one correctly
// rounded division, the double a text parser gives. Anything else is left to the parser.
static bool testShortPlainNumber(QByteArrayView t, double &v)
{
    static constexpr double tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (t.size() > 16)
        return false;
    qsizetype i = t.front() == '-' ? 1 : 0;
    const qsizetype first = i;
    qint64 digits = 0;
    qsizetype point = -1, count = 0;
    for (; i < t.size(); ++i) {
        const char c = t.at(i);
        if (c >= '0' && c <= '9' && ++count <= 15)
            digits = digits * 10 + (c - '0');
        else if (c == '.' && point < 0 && i > first && i + 1 < t.size())
            point = i;
        else
            return false;
    }
    if (i == first)
        return false;
    const double whole = double(digits) / tens[point < 0 ? 0 : t.size() - point - 1];
    v = first ? -whole : whole;
    return true;
}

double tDoubleUtf8(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return 0;
    if (double v = 0; testShortPlainNumber(utf8, v))
        return v;
    if (plainNumber(utf8)) {
        double v = 0;
        const auto r = std::from_chars(utf8.data(), utf8.data() + utf8.size(), v);
        if (r.ec == std::errc() && r.ptr == utf8.data() + utf8.size())
            return v;
    }
    return tDouble(QString::fromUtf8(utf8));
}

Decimal tDecimalUtf8(QByteArrayView utf8)
{
    // A plain number is its own normal form (see normalisedAscii).
    if (plainNumber(utf8))
        return Decimal::fromText(std::string_view(utf8.data(), size_t(utf8.size()))).value_or(Decimal());
    return tDecimal(QString::fromUtf8(utf8));
}

qint64 tIntUtf8(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return 0;
    if (plainNumber(utf8) && !utf8.contains('.') && utf8.size() <= 15) { // whole in a double too
        qint64 v = 0;
        const auto r = std::from_chars(utf8.data(), utf8.data() + utf8.size(), v);
        if (r.ec == std::errc() && r.ptr == utf8.data() + utf8.size())
            return v;
    }
    return tInt(QString::fromUtf8(utf8));
}

bool isDouble(const QString &t)
{
    if (t.isEmpty() || t == u"null")
        return false;
    const QString s = t.trimmed();
    std::string ascii;
    for (const QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
        ascii += char(c.unicode());
    }
    return Decimal::textToDouble(ascii).has_value();
}

bool isNumber(const QString &t) { return Common::isEnglishNumber(t); }

QString replace_last(const QString &text, const QString &part)
{
    if (part.isEmpty())
        return text;
    const qsizetype i = text.lastIndexOf(part);
    if (i < 0)
        return text;
    return text.left(i) + text.mid(i + part.size());
}

QString bold(const QString &t) { return wrapOnce(t, QLatin1StringView("bold")); }
QString small(const QString &t) { return wrapOnce(t, QLatin1StringView("small")); }
QString red(const QString &t) { return wrapOnce(t, QLatin1StringView("red")); }
QString gold(const QString &t) { return wrapOnce(t, QLatin1StringView("gold")); }
QString green(const QString &t) { return wrapAlways(t, QLatin1StringView("green")); }
QString blue(const QString &t) { return wrapAlways(t, QLatin1StringView("blue")); }
QString larg(const QString &t) { return wrapAlways(t, QLatin1StringView("larg")); }

} // namespace Test
