/*
 * Does exact decimal arithmetic in two forms: a 128-bit integer with a scale from 0 to 38, and a
 * GMP fraction for values that do not fit it. Sums, differences, products and comparisons try
 * checked integer steps first and fall back to fractions; division goes straight to fractions.
 * Fraction results pass through DecimalAccess::big, which returns them to the small form when they
 * fit. Nothing is rounded in the arithmetic itself; rounding happens in the rounding methods, in
 * the conversion to double and in the text of endless quotients.
 */
#include "core/Decimal.h"
#include "core/ShortDecimal.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

// The fraction is kept in lowest terms with a positive denominator; terminatingScale and the exact
// divisions by the denominator depend on that.
struct DecimalBig
{
    mpq_class q;
};

// Gives the helpers below a way to build a Decimal and read its private fields. Units and scale
// carry the value only while isBig is false, and q may be asked for only when it is true.
struct DecimalAccess
{
    // Nothing is checked here: the caller must pass a scale from 0 to 38, because it later serves
    // as an index into the power tables.
    static Decimal small(__int128 units, int scale)
    {
        Decimal d;
        d.m_units = units;
        d.m_scale = scale;
        return d;
    }
    static Decimal big(mpq_class q);
    static mpq_class toMpq(const Decimal &d);
    static bool isBig(const Decimal &d) { return d.m_big != nullptr; }
    static __int128 units(const Decimal &d) { return d.m_units; }
    static int scale(const Decimal &d) { return d.m_scale; }
    static const mpq_class &q(const Decimal &d) { return d.m_big->q; }
};

namespace {

using i128 = __int128;
using A = DecimalAccess;

// 10^38 is the largest power of ten that a signed 128-bit integer can hold, its limit being about
// 1.7 · 10^38.
constexpr int kMaxSmallScale = 38;
// Bounds the exponent fromText accepts, since the power of ten is built as a real integer: without
// a limit, a few characters such as "1e999999999" would ask for a billion digits.
constexpr long kMaxExponent = 100000;
// Decimals kept when a quotient with no finite decimal form has to be written.
constexpr int kQuotientTextDecimals = 40;

constexpr std::array<i128, 39> makePow10()
{
    std::array<i128, 39> p{};
    p[0] = 1;
    for (int i = 1; i < 39; ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr std::array<i128, 39> kPow10 = makePow10();

// Ends at 10^22, the last power of ten that a double holds exactly; a division by any entry
// therefore rounds just once.
constexpr double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Every integer up to this magnitude is an exact double.
constexpr i128 kTwo53 = i128(1) << 53;

i128 abs128(i128 v) { return v < 0 ? -v : v; }

void setMpz(mpz_class &z, i128 v)
{
    // Magnitude of the most negative value still fits the unsigned type.
    unsigned __int128 m = v < 0 ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
    // The least significant limb comes first, matching the order argument -1 of mpz_import. The
    // import knows only magnitudes, so the sign is put back afterwards.
    const unsigned long long limbs[2] = {(unsigned long long)m, (unsigned long long)(m >> 64)};
    mpz_import(z.get_mpz_t(), 2, -1, sizeof(unsigned long long), 0, 0, limbs);
    if (v < 0)
        mpz_neg(z.get_mpz_t(), z.get_mpz_t());
}

// The integer when it fits 126 bits, leaving room for the scaling of the small form.
bool getI128(const mpz_class &z, i128 &out)
{
    // The size is that of the magnitude, so the limit holds for both signs, and the negation below
    // cannot overflow.
    if (mpz_sizeinbase(z.get_mpz_t(), 2) > 126)
        return false;
    // mpz_export writes only the words it needs, and none for zero, so both limbs must start at 0.
    unsigned long long limbs[2] = {0, 0};
    size_t count = 0;
    mpz_export(limbs, &count, -1, sizeof(unsigned long long), 0, 0, z.get_mpz_t());
    i128 m = (i128)(((unsigned __int128)limbs[1] << 64) | limbs[0]);
    out = sgn(z) < 0 ? -m : m;
    return true;
}

mpz_class pow10z(unsigned long k)
{
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, k);
    return r;
}

// Decimal digits of a non-negative 128-bit integer.
std::string digits128(unsigned __int128 v)
{
    char buf[48];
    char *p = buf + sizeof buf;
    // The loop runs at least once, so 0 gives "0" and not an empty text.
    do {
        *--p = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(p, buf + sizeof buf);
}

// For a canonical denominator of the form 2^a·5^b: the k = max(a, b) with 10^k / den an
// integer; -1 when the value has no finite decimal form.
long terminatingScale(const mpz_class &den)
{
    // Strips the factors 2 and 5 and looks at what is left. For 40 = 2^3 · 5 that is 1, and the
    // answer is max(3, 1) = 3, as in 1/40 = 0.025. For 3 nothing is stripped and the answer is -1.
    mpz_class d = den;
    const long twos = (long)mpz_scan1(d.get_mpz_t(), 0);
    mpz_fdiv_q_2exp(d.get_mpz_t(), d.get_mpz_t(), (mp_bitcnt_t)twos);
    const long fives = (long)mpz_remove(d.get_mpz_t(), d.get_mpz_t(), mpz_class(5).get_mpz_t());
    if (d != 1)
        return -1;
    return std::max(twos, fives);
}

// Reads "digits e exp10" (digits without sign or point) with from_chars, which is
// locale-free and correctly rounded for any number of digits.
double digitsToDouble(std::string &digits, bool negative, long exp10)
{
    // The exponent is appended to the caller's own string and cut off again after reading, so the
    // digits come back unchanged.
    const size_t n = digits.size();
    digits += 'e';
    digits += std::to_string(exp10);
    double v = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    digits.resize(n);
    // from_chars reports too large and too small with the same error and leaves v alone, so the
    // order of magnitude decides: "1" with exponent 400 has order 401 and becomes infinity, with
    // exponent -400 it has order -399 and becomes 0.
    if (res.ec == std::errc::result_out_of_range) {
        size_t lead = 0;
        while (lead < n && digits[lead] == '0')
            ++lead;
        // The magnitude is about 10^(significant digits + exp10 - 1).
        const long order = long(n - lead) + exp10;
        v = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -v : v;
}

// The parts of a text in the syntax of Decimal::fromText.
struct PlainNumber
{
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    long exponent = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts the text only when it is used up to its end. One side of the point may be empty, so ".5"
// and "5." pass while "." fails. The digit views point into t and must not outlive it; parts that
// are absent are not reset, so out has to arrive fresh.
bool splitPlainNumber(std::string_view t, PlainNumber &out)
{
    size_t b = 0, e = t.size();
    while (b < e && isBlank(t[b]))
        ++b;
    while (e > b && isBlank(t[e - 1]))
        --e;
    size_t i = b;
    if (i < e && (t[i] == '+' || t[i] == '-')) {
        out.negative = t[i] == '-';
        ++i;
    }
    const size_t intStart = i;
    while (i < e && isDigit(t[i]))
        ++i;
    out.intDigits = t.substr(intStart, i - intStart);
    if (i < e && t[i] == '.') {
        ++i;
        const size_t fracStart = i;
        while (i < e && isDigit(t[i]))
            ++i;
        out.fracDigits = t.substr(fracStart, i - fracStart);
    }
    if (out.intDigits.empty() && out.fracDigits.empty())
        return false;
    if (i < e && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < e && (t[i] == '+' || t[i] == '-')) {
            expNegative = t[i] == '-';
            ++i;
        }
        const size_t expStart = i;
        long exp = 0;
        while (i < e && isDigit(t[i])) {
            // Past this bound further digits are still consumed but no longer counted, so a long
            // exponent cannot overflow, yet stays far above kMaxExponent and is refused by
            // fromText.
            if (exp <= kMaxExponent * 10)
                exp = exp * 10 + (t[i] - '0');
            ++i;
        }
        if (i == expStart)
            return false;
        out.exponent = expNegative ? -exp : exp;
    }
    return i == e;
}

// Converts a text to Latin-1 in a buffer when it is pure ASCII; false otherwise.
bool asciiOf(QStringView text, std::string &out)
{
    out.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        out[size_t(i)] = char(c);
    }
    return true;
}

using ShortDecimal::isShortAt;
using ShortDecimal::splitShortDouble;

// Both operands on the same scale, when that fits the small form.
bool align(const Decimal &a, const Decimal &b, i128 &ua, i128 &ub, int &scale)
{
    // Callers must have made sure that both operands are small. The one with fewer decimals is
    // scaled up: 1.5 and 0.25 become 150 and 25 at scale 2. On false one of the outputs holds a
    // wrapped number and must not be used.
    ua = A::units(a);
    ub = A::units(b);
    const int sa = A::scale(a), sb = A::scale(b);
    if (sa == sb) {
        scale = sa;
        return true;
    }
    scale = std::max(sa, sb);
    if (sa < sb)
        return !__builtin_mul_overflow(ua, kPow10[size_t(sb - sa)], &ua);
    return !__builtin_mul_overflow(ub, kPow10[size_t(sa - sb)], &ub);
}

// |num| / den rounded half-up (ties away from zero) to an integer.
mpz_class roundQuotientHalfUp(const mpz_class &num, const mpz_class &den)
{
    mpz_class q, r;
    mpz_class n = abs(num);
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), den.get_mpz_t());
    r *= 2;
    // Comparing twice the remainder with the divisor finds the half without fractions: 5/2 gives 2
    // remainder 1, and 2 >= 2 rounds up to 3. The sign is lost here, so roundHalfUp puts it back.
    if (cmp(r, den) >= 0)
        ++q;
    return q;
}

// Exact digits and decimal count of a value with a finite decimal form (sign dropped).
void terminatingDigits(const Decimal &d, std::string &digits, long &scale)
{
    if (!A::isBig(d)) {
        digits = digits128((unsigned __int128)abs128(A::units(d)));
        scale = A::scale(d);
        return;
    }
    const mpq_class &q = A::q(d);
    // Callers rule out values without a finite form first, because a k of -1 would be no usable
    // power.
    const long k = terminatingScale(q.get_den());
    // The denominator divides 10^k exactly, so the inner division loses nothing: 3/40 has k = 3,
    // 1000/40 = 25, and the digits are 75 at scale 3, that is 0.075.
    mpz_class n = abs(q.get_num()) * (pow10z((unsigned long)k) / q.get_den());
    digits = n.get_str(10);
    scale = k;
}

// Writes digits/10^scale with exactly `decimals` decimals (decimals >= scale), or with the
// trailing zeros dropped when decimals < 0.
QString formatDigits(bool negative, std::string digits, long scale, long decimals)
{
    if (decimals >= 0) {
        digits.append(size_t(decimals - scale), '0');
        scale = decimals;
    } else {
        while (scale > 0 && digits.size() > 1 && digits.back() == '0') {
            digits.pop_back();
            --scale;
        }
        // A zero stored with decimals is written "0", not "0.00".
        if (scale > 0 && digits == "0")
            scale = 0;
    }
    // Pads so that one digit stands before the point: "75" at scale 3 gets two zeros, becomes
    // "0075" and then "0.075".
    if (long(digits.size()) <= scale)
        digits.insert(0, size_t(scale - long(digits.size()) + 1), '0');
    if (scale > 0)
        digits.insert(digits.size() - size_t(scale), 1, '.');
    if (negative)
        digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

// Nearest double of a positive fraction with no finite decimal form: a decimal text of the
// fraction cut after enough digits, with a final 1 standing for the rest, read by from_chars,
// and checked against the exact midpoints to the neighbouring doubles (more digits when a
// midpoint lies within the cut).
double nearestOfFraction(const mpz_class &p, const mpz_class &q)
{
    const long dp = (long)mpz_sizeinbase(p.get_mpz_t(), 10);
    const long dq = (long)mpz_sizeinbase(q.get_mpz_t(), 10);
    const mpq_class x(p, q);
    for (long digits = 40;; digits *= 2) {
        // Chooses the power of ten that leaves about `digits` significant digits in the integer
        // quotient t. For 1/3, k is 40 and t is forty threes.
        const long k = digits - (dp - dq);
        mpz_class t;
        if (k >= 0)
            t = p * pow10z((unsigned long)k) / q;
        else
            t = p / (q * pow10z((unsigned long)-k));
        std::string text = t.get_str(10);
        text += '1';
        const double d = digitsToDouble(text, false, -(k + 1));
        // An infinity must leave here, as GMP cannot turn it into a fraction.
        if (std::isinf(d))
            return d;
        const double prev = std::nextafter(d, -std::numeric_limits<double>::infinity());
        const double next = std::nextafter(d, std::numeric_limits<double>::infinity());
        const mpq_class md(d);
        const mpq_class lo = (md + mpq_class(prev)) / 2;
        // The largest double has no finite upper neighbour, so half the gap below it is mirrored
        // upwards.
        const mpq_class hi =
            std::isinf(next) ? mpq_class(md + (md - mpq_class(prev)) / 2) : mpq_class((md + mpq_class(next)) / 2);
        // Midpoints between doubles have a finite decimal form and x has none, so x never equals
        // one, and with enough digits the strict test succeeds.
        if (lo < x && x < hi)
            return d;
    }
}

} // namespace

Decimal DecimalAccess::big(mpq_class q)
{
    // Back to the small form whenever the value fits it, so that chains of operations stay fast.
    const long k = terminatingScale(q.get_den());
    // The value becomes an integer over 10^k: 3/2 has k = 1 and turns into 3 · (10/2) = 15 at
    // scale 1.
    if (k >= 0 && k <= kMaxSmallScale) {
        mpz_class n = q.get_num() * (pow10z((unsigned long)k) / q.get_den());
        i128 units;
        if (getI128(n, units)) {
            // Fewer decimals when the scaled value ends in zeros keeps later alignment cheap.
            int scale = int(k);
            while (scale > 0 && units % 10 == 0) {
                units /= 10;
                --scale;
            }
            return small(units, scale);
        }
    }
    // Left as a fraction are values with no finite form such as 1/3, those with more than 38
    // decimals, and those whose scaled integer needs more than 126 bits.
    Decimal d;
    d.m_big.reset(new DecimalBig{std::move(q)});
    return d;
}

mpq_class DecimalAccess::toMpq(const Decimal &d)
{
    if (d.m_big)
        return d.m_big->q;
    mpz_class num;
    setMpz(num, d.m_units);
    mpq_class q(num, pow10z((unsigned long)d.m_scale));
    // GMP's fraction arithmetic expects lowest terms, and 15/10 has to become 3/2 before it is
    // used.
    q.canonicalize();
    return q;
}

// Each Decimal owns its fraction alone, so a copy duplicates it instead of sharing the pointer.
Decimal::Decimal(const Decimal &other)
    : m_units(other.m_units), m_scale(other.m_scale),
      m_big(other.m_big ? std::unique_ptr<DecimalBig, BigDeleter>(new DecimalBig(*other.m_big)) : nullptr)
{ }

Decimal &Decimal::operator=(const Decimal &other)
{
    if (this != &other) {
        m_units = other.m_units;
        m_scale = other.m_scale;
        m_big = other.m_big ? std::unique_ptr<DecimalBig, BigDeleter>(new DecimalBig(*other.m_big)) : nullptr;
    }
    return *this;
}

// Defined here because deleting needs the complete DecimalBig, which this file defines.
void Decimal::BigDeleter::operator()(DecimalBig *p) const noexcept { delete p; }

Decimal Decimal::fromInt(long long value) { return A::small(value, 0); }

std::optional<Decimal> Decimal::fromText(std::string_view text)
{
    PlainNumber n;
    if (!splitPlainNumber(text, n) || n.exponent > kMaxExponent || n.exponent < -kMaxExponent)
        return std::nullopt;
    std::string digits;
    digits.reserve(n.intDigits.size() + n.fracDigits.size());
    digits.append(n.intDigits);
    digits.append(n.fracDigits);
    // The value is digits · 10^exp10 from here on, and the stripping keeps that true: "12.50"
    // starts as 1250 with -2 and ends as 125 with -1.
    long exp10 = n.exponent - long(n.fracDigits.size());
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exp10;
    }
    // Only zeros were given, so sign and exponent no longer matter: "-0" and "0e5" give the same
    // value.
    if (digits.empty())
        return Decimal();
    // 38 digits always fit the integer, so the loop needs no overflow check; only the scaling by a
    // positive exponent does.
    if (digits.size() <= 38 && exp10 >= -kMaxSmallScale && exp10 <= kMaxSmallScale) {
        i128 units = 0;
        for (char c : digits)
            units = units * 10 + (c - '0');
        if (exp10 <= 0)
            return A::small(n.negative ? -units : units, int(-exp10));
        if (!__builtin_mul_overflow(units, kPow10[size_t(exp10)], &units))
            return A::small(n.negative ? -units : units, 0);
    }
    // Starts again from the digit text, as a failed multiplication above leaves a wrapped number
    // in units.
    mpz_class num(digits, 10);
    if (n.negative)
        num = -num;
    if (exp10 >= 0)
        return A::big(mpq_class(num * pow10z((unsigned long)exp10)));
    mpq_class q(num, pow10z((unsigned long)-exp10));
    q.canonicalize();
    return A::big(std::move(q));
}

std::optional<Decimal> Decimal::fromText(QStringView text)
{
    std::string ascii;
    // Trimming first drops Unicode blanks at the ends. Any other character outside ASCII, Persian
    // digits included, gives no number.
    if (!asciiOf(text.trimmed(), ascii))
        return std::nullopt;
    return fromText(std::string_view(ascii));
}

std::optional<double> Decimal::textToDouble(std::string_view text)
{
    PlainNumber n;
    // The exponent limit of fromText does not apply here: "1e200000" is refused there but reads as
    // infinity here.
    if (!splitPlainNumber(text, n))
        return std::nullopt;
    if (n.exponent == 0 && n.intDigits.size() + n.fracDigits.size() <= 15) {
        // Up to 15 digits are an exact double, and so is 10^decimals: one correctly rounded
        // division is the nearest double. This is the shape of nearly every stored amount.
        long long m = 0;
        for (char c : n.intDigits)
            m = m * 10 + (c - '0');
        for (char c : n.fracDigits)
            m = m * 10 + (c - '0');
        const double v = double(m) / kPow10d[n.fracDigits.size()];
        return n.negative ? -v : v;
    }
    // from_chars takes no "+" and no blanks: hand it the bare number.
    const char *first = n.intDigits.empty() ? n.fracDigits.data() - 1 : n.intDigits.data();
    // The end is trimmed by the same rule as in splitPlainNumber, so reaching `last` proves that
    // the whole number was read.
    size_t b = 0, e = text.size();
    while (e > b && isBlank(text[e - 1]))
        --e;
    const char *last = text.data() + e;
    double v = 0;
    const auto res = std::from_chars(first, last, v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide which by the order of magnitude.
        long order = n.exponent;
        // Counts the digits before the point after leading zeros, or else takes off the zeros
        // right behind the point: "1e400" gives 401 and infinity, "0.001e-400" gives -402 and 0.
        size_t lead = 0;
        while (lead < n.intDigits.size() && n.intDigits[lead] == '0')
            ++lead;
        if (lead < n.intDigits.size()) {
            order += long(n.intDigits.size() - lead);
        } else {
            size_t z = 0;
            while (z < n.fracDigits.size() && n.fracDigits[z] == '0')
                ++z;
            order -= long(z);
        }
        v = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc() || res.ptr != last) {
        return std::nullopt;
    }
    return n.negative ? -v : v;
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    long long units;
    int scale;
    if (splitShortDouble(value, units, scale))
        return A::small(units, scale);
    char buf[64];
    // to_chars writes the shortest text that reads back as the same double, so 0.1 counts as one
    // tenth and not as its long binary value. Exponents of doubles lie well within fromText's
    // limit, so a finite value always gives a result, which sumOfDoubles relies on.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return fromText(std::string_view(buf, size_t(res.ptr - buf)));
}

Decimal Decimal::sumOfDoubles(std::span<const double> values)
{
    // Runs of short decimals are summed in one scaled 128-bit integer. Each value is first
    // tried at the running scale, which almost always fits, so the loop has one predictable
    // branch; a value with more decimals widens the scale, and everything else, and the rare
    // overflow of the integer, goes through the general addition.
    Decimal total;
    // At each turn of the loop the sum so far is total plus acc / 10^accScale. When acc would
    // overflow, it is moved into total and the run starts anew.
    i128 acc = 0;
    int accScale = 0;
    for (const double v : values) {
        long long units;
        if (isShortAt(v, accScale, units)) [[likely]] {
            i128 next;
            if (__builtin_add_overflow(acc, i128(units), &next)) [[unlikely]] {
                total += A::small(acc, accScale);
                next = units;
            }
            acc = next;
            continue;
        }
        int scale;
        if (splitShortDouble(v, units, scale)) {
            // The scale only grows: with acc = 15 at scale 1, the value 0.25 widens acc to 150 at
            // scale 2, and adding 25 gives 175, that is 1.75.
            if (scale > accScale) {
                i128 widened;
                if (__builtin_mul_overflow(acc, kPow10[size_t(scale - accScale)], &widened)) {
                    total += A::small(acc, accScale);
                    widened = 0;
                }
                acc = widened;
                accScale = scale;
            }
            // Up to 2^50 · 10^15: no overflow of the term itself.
            const i128 term = i128(units) * kPow10[size_t(accScale - scale)];
            i128 next;
            if (__builtin_add_overflow(acc, term, &next)) {
                total += A::small(acc, accScale);
                next = term;
            }
            acc = next;
        } else if (std::isfinite(v)) {
            // Only finite values are added; a NaN or infinity that comes this far leaves the sum
            // as it is.
            total += *fromDouble(v);
        }
    }
    // The last run is still in acc and has to be added before returning.
    total += A::small(acc, accScale);
    return total;
}

double Decimal::toDouble() const
{
    if (!m_big) {
        if (m_units == 0)
            return 0.0;
        // Both numbers are exact doubles within these limits, so the single division gives the
        // nearest double.
        if (abs128(m_units) <= kTwo53 && m_scale <= 22)
            return double((long long)m_units) / kPow10d[m_scale];
        std::string digits = digits128((unsigned __int128)abs128(m_units));
        return digitsToDouble(digits, m_units < 0, -m_scale);
    }
    const mpq_class &q = m_big->q;
    const bool negative = sgn(q) < 0;
    const long k = terminatingScale(q.get_den());
    if (k >= 0) {
        std::string digits;
        long scale;
        terminatingDigits(*this, digits, scale);
        return digitsToDouble(digits, negative, -scale);
    }
    // The global abs is needed, since inside the class the plain name finds Decimal::abs.
    const mpz_class p = ::abs(q.get_num());
    if (mpz_sizeinbase(p.get_mpz_t(), 2) <= 53 && mpz_sizeinbase(q.get_den_mpz_t(), 2) <= 53) {
        // Two exact doubles: one IEEE division is the correctly rounded quotient.
        const double v = p.get_d() / q.get_den().get_d();
        return negative ? -v : v;
    }
    const double v = nearestOfFraction(p, q.get_den());
    return negative ? -v : v;
}

QString Decimal::toAmountText() const
{
    QString text = toString();
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString Decimal::toString() const
{
    // The rounded value has a finite form, so the second call cannot come back here: 1/3 is
    // written as "0." and forty threes.
    if (m_big && terminatingScale(m_big->q.get_den()) < 0)
        return roundHalfUp(kQuotientTextDecimals).toString();
    std::string digits;
    long scale;
    terminatingDigits(*this, digits, scale);
    return formatDigits(sign() < 0, std::move(digits), scale, -1);
}

std::string Decimal::toStdString() const { return toString().toStdString(); }

// Half goes away from zero, and negative decimals round to the left of the point: 1250 at -2 gives
// 12 remainder 50, which rounds to 13 and is scaled back to 1300.
Decimal Decimal::roundHalfUp(int decimals) const
{
    if (!m_big) {
        if (decimals >= m_scale)
            return *this;
        const int diff = m_scale - decimals;
        if (diff <= kMaxSmallScale) {
            const i128 p = kPow10[size_t(diff)];
            i128 q = m_units / p;
            const i128 r = abs128(m_units % p);
            // Written as r >= p - r because doubling r could overflow when p is 10^38.
            if (r >= p - r)
                q += m_units < 0 ? -1 : 1;
            if (decimals >= 0)
                return A::small(q, decimals);
            if (-decimals <= kMaxSmallScale && !__builtin_mul_overflow(q, kPow10[size_t(-decimals)], &q))
                return A::small(q, 0);
        }
    }
    // Fractions, shifts of more than 38 places and results that overflowed above are worked out
    // here from the unchanged value.
    const mpq_class x = A::toMpq(*this);
    mpz_class q;
    if (decimals >= 0)
        q = roundQuotientHalfUp(x.get_num() * pow10z((unsigned long)decimals), x.get_den());
    else
        q = roundQuotientHalfUp(x.get_num(), x.get_den() * pow10z((unsigned long)-decimals));
    if (sgn(x) < 0)
        q = -q;
    if (decimals >= 0) {
        mpq_class r(q, pow10z((unsigned long)decimals));
        r.canonicalize();
        return A::big(std::move(r));
    }
    return A::big(mpq_class(q * pow10z((unsigned long)-decimals)));
}

QString Decimal::toFixed(int decimals) const
{
    decimals = std::max(decimals, 0);
    // Rounding first guarantees a finite form with no more than `decimals` decimals, as
    // formatDigits needs. The sign is then taken from the rounded value, so -0.004 at two decimals
    // is "0.00" without a minus.
    const Decimal r = roundHalfUp(decimals);
    std::string digits;
    long scale;
    terminatingDigits(r, digits, scale);
    return formatDigits(r.sign() < 0, std::move(digits), scale, decimals);
}

bool Decimal::isTerminating() const { return !m_big || terminatingScale(m_big->q.get_den()) >= 0; }

// Cuts towards zero for both signs: -1.29 at one decimal is -129 / 10 = -12, that is -1.2.
// Negative decimals take the fraction path, where 1299 at -2 becomes 1200.
Decimal Decimal::truncated(int decimals) const
{
    if (!m_big) {
        if (decimals >= m_scale)
            return *this;
        const int diff = m_scale - decimals;
        if (decimals >= 0 && diff <= kMaxSmallScale)
            return A::small(m_units / kPow10[size_t(diff)], decimals);
    }
    const mpq_class x = A::toMpq(*this);
    mpz_class q;
    if (decimals >= 0) {
        const mpz_class n = x.get_num() * pow10z((unsigned long)decimals);
        mpz_tdiv_q(q.get_mpz_t(), n.get_mpz_t(), x.get_den_mpz_t());
        mpq_class r(q, pow10z((unsigned long)decimals));
        r.canonicalize();
        return A::big(std::move(r));
    }
    const mpz_class d = x.get_den() * pow10z((unsigned long)-decimals);
    mpz_tdiv_q(q.get_mpz_t(), x.get_num_mpz_t(), d.get_mpz_t());
    return A::big(mpq_class(q * pow10z((unsigned long)-decimals)));
}

Decimal Decimal::movePoint(int places) const
{
    if (places == 0 || isZero())
        return *this;
    // Where the new scale stays within 0 to 38 the units are kept: 12.5 moved by -2 is still 125,
    // now at scale 3. Moving 125 by 2 would need a negative scale, so it is multiplied as a
    // fraction.
    if (!m_big) {
        if (places < 0 && m_scale - places <= kMaxSmallScale)
            return A::small(m_units, m_scale - places);
        if (places > 0 && places <= m_scale)
            return A::small(m_units, m_scale - places);
    }
    mpq_class x = A::toMpq(*this);
    if (places > 0)
        x *= mpq_class(pow10z((unsigned long)places));
    else
        x /= mpq_class(pow10z((unsigned long)-places));
    return A::big(std::move(x));
}

int Decimal::digitCount() const
{
    if (!m_big) {
        // Magnitude of the most negative value still fits the unsigned type.
        unsigned __int128 m = m_units < 0 ? (unsigned __int128)(-(m_units + 1)) + 1 : (unsigned __int128)m_units;
        int scale = m_scale;
        if (m == 0)
            return 0;
        while (scale > 0 && m % 10 == 0) {
            m /= 10;
            --scale;
        }
        int digits = 0;
        for (; m != 0; m /= 10)
            ++digits;
        // Counts digits before the point plus decimals, without trailing decimal zeros or a lone
        // leading zero: 12.50 counts 3, and 0.05 counts max(0, 1 - 2) + 2 = 2.
        return std::max(0, digits - scale) + scale;
    }
    // An endless value counts as the largest int, so hasAtMostDigits refuses it for any smaller
    // limit.
    if (!isTerminating())
        return std::numeric_limits<int>::max();
    std::string digits;
    long scale;
    terminatingDigits(*this, digits, scale);
    while (scale > 0 && digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    if (digits == "0")
        return 0;
    return int(std::max(0L, long(digits.size()) - scale) + scale);
}

bool Decimal::hasAtMostDigits(int limit) const
{
    // The small form holds at most 39 digits and 38 decimals.
    if (!m_big && limit >= 39 + kMaxSmallScale)
        return true;
    return digitCount() <= limit;
}

bool Decimal::isZero() const { return m_big ? sgn(m_big->q) == 0 : m_units == 0; }

int Decimal::sign() const
{
    if (m_big)
        return sgn(m_big->q) < 0 ? -1 : (sgn(m_big->q) > 0 ? 1 : 0);
    return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0);
}

Decimal Decimal::abs() const { return sign() < 0 ? -*this : *this; }

Decimal Decimal::operator-() const
{
    // The most negative integer has no positive counterpart in 128 bits, so it is negated as a
    // fraction.
    if (!m_big && m_units != std::numeric_limits<i128>::min())
        return A::small(-m_units, m_scale);
    return A::big(-A::toMpq(*this));
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    if (!a.m_big && !b.m_big) {
        i128 ua, ub, sum;
        int scale;
        if (align(a, b, ua, ub, scale) && !__builtin_add_overflow(ua, ub, &sum))
            return A::small(sum, scale);
    }
    return A::big(A::toMpq(a) + A::toMpq(b));
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    if (!a.m_big && !b.m_big) {
        i128 ua, ub, diff;
        int scale;
        if (align(a, b, ua, ub, scale) && !__builtin_sub_overflow(ua, ub, &diff))
            return A::small(diff, scale);
    }
    return A::big(A::toMpq(a) - A::toMpq(b));
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    // Scales add up in a product: 1.5 · 0.25 is 15 · 25 = 375 at scale 3. Beyond 38 decimals the
    // fraction path takes over.
    if (!a.m_big && !b.m_big && a.m_scale + b.m_scale <= kMaxSmallScale) {
        i128 product;
        if (!__builtin_mul_overflow(a.m_units, b.m_units, &product))
            return A::small(product, a.m_scale + b.m_scale);
    }
    return A::big(A::toMpq(a) * A::toMpq(b));
}

Decimal operator/(const Decimal &a, const Decimal &b)
{
    // GMP raises a fatal signal on division by zero, so a zero divisor returns a default Decimal
    // before reaching it.
    if (b.isZero())
        return Decimal();
    // The quotient stays exact: 1/4 comes back small as 25 at scale 2, while 1/3 remains a
    // fraction, and three times it is 1 again.
    return A::big(A::toMpq(a) / A::toMpq(b));
}

Decimal &Decimal::operator+=(const Decimal &b) { return *this = *this + b; }
Decimal &Decimal::operator-=(const Decimal &b) { return *this = *this - b; }
Decimal &Decimal::operator*=(const Decimal &b) { return *this = *this * b; }
Decimal &Decimal::operator/=(const Decimal &b) { return *this = *this / b; }

// Equality goes by value and not by stored fields, so 1.5 equals 1.50 although their scales
// differ.
bool operator==(const Decimal &a, const Decimal &b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    if (!a.m_big && !b.m_big) {
        i128 ua, ub;
        int scale;
        if (align(a, b, ua, ub, scale))
            return ua <=> ub;
    }
    // Operands that cannot share a scale in 128 bits are compared exactly as fractions.
    const int c = cmp(A::toMpq(a), A::toMpq(b));
    return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}
