/*
 * Turns doubles, exact decimals and integers into grouped display text in two stages: a value is
 * first reduced to a sign, integer digits and fraction digits, and these are then written with the
 * Persian or the Latin symbols. The style comes from the caller or from a per-thread memo of the
 * preferences. The appending variant shares both stages with format, so the two give the same
 * text. The break routines work on finished text instead: one finds the places after group
 * separators, the other puts a break character there.
 */
#include "Formater.h"
#include "core/FormaterAppend.h"

#include "core/G.h"
#include "core/MyPreferences.h"
#include "core/Decimal.h"
#include "core/ShortDecimal.h"
#include "core/Test.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A digit is written as zero plus its value, so each set needs its ten digits at consecutive codes
// starting at zero.
struct Symbols
{
    char16_t zero;
    char16_t group;
    char16_t point;
    const char16_t *minus;
    int minusLen;
};

// The Persian minus is two characters, a left-to-right mark and the minus sign, so minusLen has to
// count both or renderedSize comes out short.
constexpr Symbols kPersian{0x06F0, 0x066C, 0x066B, u"\u200E\u2212", 2};
constexpr Symbols kLatin{u'0', u',', u'.', u"-", 1};

// The magnitude's digits after rounding: intDigits never empty, fracDigits without trailing
// zeros.
struct Digits
{
    bool negative = false;
    std::string intDigits;
    std::string fracDigits;
};

// Rounded half up on the magnitude of the value.
Digits roundedDigits(const Decimal &value, int decimals)
{
    Digits out;
    // Rounding the absolute value sends halves away from zero: -2.5 at 0 decimals becomes 3 here
    // and gets its sign back below. A negative count of decimals works as 0.
    const Decimal rounded = value.abs().roundHalfUp(std::max(decimals, 0));
    const std::string text = rounded.toStdString();
    const std::string_view view(text);
    const std::size_t dot = view.find('.');
    if (dot == std::string_view::npos) {
        out.intDigits.assign(view);
    } else {
        out.intDigits.assign(view.begin(), view.begin() + std::ptrdiff_t(dot));
        out.fracDigits.assign(view.begin() + std::ptrdiff_t(dot) + 1, view.end());
    }
    // The sign is dropped when nothing is left after rounding: -0.004 at 2 decimals gives 0, not
    // -0.
    out.negative = value.sign() < 0 && !rounded.isZero();
    return out;
}

// Rounded half up on the magnitude of the exact value of x's shortest decimal text, so 1.005
// is taken as exactly 1.005 and not as the binary value just below it.
Digits roundedDigits(double x, int decimals)
{
    // Whole numbers (most amounts and quantities) need no rounding: their digits are written
    // straight, without the exact detour.
    if (std::abs(x) < 1e15 && std::trunc(x) == x) {
        Digits out;
        // The bound of 1e15 keeps this cast well inside long long. A negative zero also comes this
        // way and loses its sign.
        const long long whole = static_cast<long long>(x);
        out.negative = whole < 0;
        out.intDigits = std::to_string(whole < 0 ? -whole : whole);
        return out;
    }
    // A short decimal (nearly every stored amount) is rounded on its integer units.
    long long units;
    int scale;
    if (ShortDecimal::splitShortDouble(x, units, scale)) {
        // Indexed by scale - keep, so that difference must stay within 0 to 15.
        static constexpr unsigned long long kPow10[] = {1ULL,
                                                        10ULL,
                                                        100ULL,
                                                        1000ULL,
                                                        10000ULL,
                                                        100000ULL,
                                                        1000000ULL,
                                                        10000000ULL,
                                                        100000000ULL,
                                                        1000000000ULL,
                                                        10000000000ULL,
                                                        100000000000ULL,
                                                        1000000000000ULL,
                                                        10000000000000ULL,
                                                        100000000000000ULL,
                                                        1000000000000000ULL};
        // Negating in the unsigned type also holds for the smallest long long, whose magnitude
        // does not fit the signed one.
        unsigned long long mag = units < 0 ? 0ULL - (unsigned long long)units : (unsigned long long)units;
        const int keep = std::max(decimals, 0);
        if (scale > keep) {
            const unsigned long long p = kPow10[scale - keep];
            const unsigned long long r = mag % p;
            // The test r >= p - r asks for at least half without doubling r. For 1.005 at 2
            // decimals, units 1005 and scale 3 give p = 10 and r = 5, so mag becomes 100 + 1 =
            // 101, shown as 1.01.
            mag = mag / p + (r >= p - r ? 1 : 0);
            scale = keep;
        }
        // Drops trailing zeros of the fraction only: 150 at scale 2 becomes 15 at scale 1. A zero
        // magnitude runs down to scale 0 and so ends as a plain 0.
        while (scale > 0 && mag % 10 == 0) {
            mag /= 10;
            --scale;
        }
        char buf[24];
        const int n = int(std::to_chars(buf, buf + sizeof buf, mag).ptr - buf);
        Digits out;
        out.negative = units < 0 && mag != 0;
        // More digits than the scale means there is an integer part: 12345 at scale 2 splits into
        // 123 and 45.
        if (n > scale) {
            out.intDigits.assign(buf, std::size_t(n - scale));
            out.fracDigits.assign(buf + (n - scale), std::size_t(scale));
        } else {
            out.intDigits.push_back('0');
            // The zeros between the point and the first digit are missing from mag and are put
            // back here: 5 at scale 3 gives 0 and 005.
            out.fracDigits.assign(std::size_t(scale - n), '0');
            out.fracDigits.append(buf, std::size_t(n));
        }
        return out;
    }
    const std::optional<Decimal> value = Decimal::fromDouble(x);
    // A double that has no Decimal form is shown as 0.
    if (!value) {
        Digits out;
        out.intDigits.push_back('0'); // not = "0": GCC 12 reports a false overlap there at -O3
        return out;
    }
    return roundedDigits(*value, decimals);
}

int renderedSize(const Digits &d, const Symbols &s)
{
    const int nInt = int(d.intDigits.size());
    const int nFrac = int(d.fracDigits.size());
    // (nInt - 1) / 3 is the number of group separators: 0 for 3 digits, 1 for 4, 2 for 7. The sum
    // must match what renderTo writes, because the buffers are sized from it.
    return (d.negative ? s.minusLen : 0) + nInt + (nInt - 1) / 3 + (nFrac > 0 ? 1 + nFrac : 0);
}

// Writes the renderedSize(d, s) characters of the number at p.
void renderTo(char16_t *p, const Digits &d, const Symbols &s)
{
    const int nInt = int(d.intDigits.size());
    const int nFrac = int(d.fracDigits.size());
    if (d.negative) {
        for (int i = 0; i < s.minusLen; ++i)
            *p++ = s.minus[i];
    }
    for (int i = 0; i < nInt; ++i) {
        // A separator goes in when the digits still to come are a multiple of three; with 7 digits
        // that is before i = 1 and i = 4.
        if (i > 0 && (nInt - i) % 3 == 0)
            *p++ = s.group;
        *p++ = char16_t(s.zero + (d.intDigits[std::size_t(i)] - '0'));
    }
    if (nFrac > 0) {
        *p++ = s.point;
        for (char c : d.fracDigits)
            *p++ = char16_t(s.zero + (c - '0'));
    }
}

QString render(const Digits &d, const Symbols &s)
{
    // The characters start out uninitialised, so renderTo has to fill every one of them.
    QString out(renderedSize(d, s), Qt::Uninitialized);
    renderTo(reinterpret_cast<char16_t *>(out.data()), d, s);
    return out;
}

} // namespace

namespace {
// The number style as the preferences hold it, read again only after they changed: every list
// paints thousands of amounts, and a preference read opens a sealed entry. Per thread, as the
// preference stores are.
struct FormaterStyleMemo
{
    // A start value that differs from the real change count makes the first call on a thread read
    // the preferences.
    quint64 changes = ~quint64(0);
    bool persianDigits = false;
    int decimals = 2;
};

// The reference is to the calling thread's own memo; a later call may refill it in place.
const FormaterStyleMemo &formaterStyle()
{
    static thread_local FormaterStyleMemo memo;
    const quint64 now = MyPreferences::changeCount();
    if (memo.changes != now) {
        memo.persianDigits = Test::tInt(MyPreferences::getString(QStringLiteral("showFaNum"))) == 1;
        memo.decimals = G::minDecimal();
        // Read after the values: a change while they were read reads them again next time.
        memo.changes = now;
    }
    return memo;
}
} // namespace

bool Formater::showFaNum() { return formaterStyle().persianDigits; }

Formater::Style Formater::currentStyle()
{
    // Returns a copy, so a long pass keeps one style even when the preferences change halfway.
    const FormaterStyleMemo &m = formaterStyle();
    return Style{m.decimals, m.persianDigits};
}

QString Formater::format(double x, const Style &style)
{
    return render(roundedDigits(x, style.decimals), style.persianDigits ? kPersian : kLatin);
}

void FormaterAppend::appendFormat(QString &out, double x, const Formater::Style &style)
{
    const Digits d = roundedDigits(x, style.decimals);
    const Symbols &s = style.persianDigits ? kPersian : kLatin;
    const qsizetype at = out.size();
    out.resize(at + renderedSize(d, s));
    // The data pointer is taken after the resize, which may move the text to a new buffer.
    renderTo(reinterpret_cast<char16_t *>(out.data()) + at, d, s);
}

QString Formater::format(const Decimal &x, const Style &style)
{
    return render(roundedDigits(x, style.decimals), style.persianDigits ? kPersian : kLatin);
}

QString Formater::format(double x, const QString &longText, const Style &style)
{
    // The long text wins when it can be read as a number; an empty or unreadable one falls back to
    // x.
    if (!longText.isEmpty()) {
        if (const std::optional<Decimal> exact = Decimal::fromText(QStringView(longText)))
            return format(*exact, style);
    }
    return format(x, style);
}

QString Formater::amount(double x, const QString &longText) { return format(x, longText, currentStyle()); }

QString Formater::amountBold(double x, const QString &longText) { return Test::bold(amount(x, longText)); }

QString Formater::formater(double x, bool alwaysEn, std::optional<int> decimal_count)
{
    const FormaterStyleMemo &m = formaterStyle();
    // A given count replaces the preference even when it is 0.
    const int n = decimal_count ? *decimal_count : m.decimals;
    const bool fa = !alwaysEn && m.persianDigits;
    return format(x, Style{n, fa});
}

QString Formater::formaterBold(double x, std::optional<int> decimal_count)
{
    return Test::bold(formater(x, false, decimal_count));
}

QString Formater::redIfMinus(double x)
{
    // Written as a negated test so that a NaN takes the plain path too.
    if (!(x < 0))
        return formater(x);
    // The sign is tested before rounding, so -0.001 at 2 decimals becomes a red 0.
    return Test::red(formater(-x));
}

QString Formater::generatePriceNoMinuse(double x) { return formater(std::fabs(x)); }

// Goes straight to the digits without passing through double, so integers beyond 2^53 keep every
// digit.
QString Formater::formater_int(qint64 n)
{
    Digits d;
    d.negative = n < 0;
    // The unsigned subtraction also gives the right magnitude for the smallest qint64.
    const quint64 mag = d.negative ? quint64(0) - quint64(n) : quint64(n);
    d.intDigits = std::to_string(mag);
    return render(d, showFaNum() ? kPersian : kLatin);
}

namespace {

bool isGroupSeparator(QChar c) { return c == u',' || c == QChar(0x066C); }

bool isBlank(QChar c) { return c.isSpace(); }

} // namespace

QList<int> Formater::digitGroupBreaks(const QString &text,
                                      const std::function<bool(qsizetype from, qsizetype to)> &tooWide)
{
    QList<int> at;
    // Starts at 2 because the test looks two characters back. "1,234,567" gives the places 2 and
    // 6, each the index of the digit after a separator.
    for (qsizetype i = 2; i < text.size(); ++i)
        if (text.at(i).isDigit() && isGroupSeparator(text.at(i - 1)) && text.at(i - 2).isDigit())
            at << int(i);
    if (!tooWide || at.isEmpty())
        return at;
    QList<int> kept;
    for (qsizetype k = 0; k < at.size();) {
        // The word holding this place, and the places in it.
        qsizetype from = at[k], to = at[k];
        while (from > 0 && !isBlank(text.at(from - 1)))
            --from;
        while (to < text.size() && !isBlank(text.at(to)))
            ++to;
        qsizetype last = k;
        // The places are in ascending order, so those of one word are the run from k to last.
        // tooWide is therefore asked once for each word that holds a place, and the word's places
        // are kept or dropped together.
        while (last + 1 < at.size() && at[last + 1] < to)
            ++last;
        if (tooWide(from, to))
            kept.append(at.mid(k, last - k + 1));
        k = last + 1;
    }
    return kept;
}

// The places must be ascending and inside the text, as digitGroupBreaks returns them, since each
// piece is copied from the previous place up to the next. "1,234" with place 2 becomes "1,", the
// zero-width space and "234". Places found for one text do not fit another.
QString Formater::withDigitGroupBreaks(const QString &text, const QList<int> &at)
{
    if (at.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + at.size());
    qsizetype done = 0; // the text before this is in `out`
    for (const int i : at) {
        out += QStringView(text).mid(done, i - done);
        out += QChar(0x200B);
        done = i;
    }
    out += QStringView(text).mid(done);
    return out;
}
