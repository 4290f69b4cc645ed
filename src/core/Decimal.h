#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct DecimalBig;

// The program's one exact decimal number. Money, prices and quantities are added, multiplied,
// divided and rounded through it so that 0.1 + 0.2 is 0.3 and totals never drift.
//
// A value is an exact rational number. Values made from texts, doubles and integers, and the
// sums, differences and products of such values, are finite decimals; a quotient may be a
// fraction with no finite decimal form (1 / 3), which is kept exact until it is rounded or
// turned into a double.
//
// Most values are small (few digits, few decimals) and live in a scaled 128-bit integer with
// no allocation; anything larger moves to GMP transparently.
//
//   Decimal a = *Decimal::fromText("0.1");
//   Decimal b = *Decimal::fromDouble(0.2);        // the shortest text of 0.2, i.e. exactly 0.2
//   (a + b).toDouble();                            // 0.3, the double nearest to the exact sum
//   Decimal::fromInt(1) / Decimal::fromInt(3);     // exactly 1/3
//   (*Decimal::fromText("2.345")).roundHalfUp(2).toString();   // "2.35"
//   (*Decimal::fromText("-2.5")).toFixed(0);                   // "-3"
//
// All routines are pure and thread-safe; none throws.
class Decimal
{
public:
    // Zero.
    Decimal() = default;
    Decimal(const Decimal &other);
    Decimal(Decimal &&other) noexcept = default;
    Decimal &operator=(const Decimal &other);
    Decimal &operator=(Decimal &&other) noexcept = default;
    ~Decimal() = default;

    static Decimal fromInt(long long value);

    // A plain decimal text: optional blanks, optional sign, digits with an optional point
    // ("12", "-0.5", ".5", "5."), optional exponent ("1.5e-3"), optional blanks. Only Latin
    // digits and "." are accepted (normalise typed text with Common::getDoubleString first).
    // Empty when the text is anything else, or when its exponent is beyond ±100000.
    static std::optional<Decimal> fromText(std::string_view text);
    static std::optional<Decimal> fromText(QStringView text);

    // The exact value of the double's shortest round-trip text (std::to_chars), so 0.1 gives
    // exactly 1/10 and not the binary value nearest to it. Empty for NaN and infinities.
    static std::optional<Decimal> fromDouble(double value);

    // The nearest double of a text in the syntax of fromText, read the same on every locale
    // (the program's own locale may use another decimal point). Values beyond the double range
    // give ±infinity, values too small ±0. Empty when the text is not in that syntax.
    static std::optional<double> textToDouble(std::string_view text);

    // The exact sum of fromDouble of each value, skipping NaN and infinities. This is the
    // fast path behind every total of the program.
    static Decimal sumOfDoubles(std::span<const double> values);

    // The double nearest to the exact value (ties to even); beyond the double range, ±infinity.
    double toDouble() const;

    // The exact value as a plain decimal text: "-" for negatives, no exponent, no trailing
    // zeros after the point, "0" for zero ("1234.5", "-0.001"). A quotient with no finite
    // decimal form is written rounded half-up at its 40th decimal.
    QString toString() const;
    std::string toStdString() const;
    // The stored text of an amount: toString with ".0" on whole numbers ("250.0", "0.1",
    // "-3.0"). Every stored price, amount and cached total is written in this form.
    QString toAmountText() const;

    // Rounded half-up (ties away from zero: 2.345 → 2.35, -2.5 → -3) to the given number of
    // decimals; a negative count rounds to tens, hundreds … (-1: 1234.5 → 1230).
    Decimal roundHalfUp(int decimals) const;

    // roundHalfUp(decimals) written with exactly that many decimals ("2.50", "-3", "0.00");
    // a negative count is written as for 0.
    QString toFixed(int decimals) const;

    // Whether the value has a finite decimal form: every value but a quotient such as 1 / 3.
    bool isTerminating() const;

    // The value cut toward zero after the given number of decimals (0.66… at 2 → 0.66,
    // -0.66… at 2 → -0.66); a value with no more decimals than that is unchanged.
    Decimal truncated(int decimals) const;

    // The value times 10^places, exactly: the decimal point moved right (left for a negative
    // count). 12.5 moved by -2 is 0.125.
    Decimal movePoint(int places) const;

    // Digits of the integer part (none for a value below 1) plus decimals, in the plain text
    // of a value with a finite decimal form: 1250 has 4, 0.05 has 2, 12.345 has 5. The size by
    // which outside input is bounded before exact work grows with it; INT_MAX for a value
    // with no finite decimal form.
    int digitCount() const;
    // digitCount() <= limit, without counting when the value is small enough to tell at once.
    bool hasAtMostDigits(int limit) const;

    bool isZero() const;
    // -1, 0 or 1.
    int sign() const;
    Decimal abs() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    // The exact quotient. A zero divisor gives zero (callers that must tell test isZero first).
    friend Decimal operator/(const Decimal &a, const Decimal &b);
    Decimal &operator+=(const Decimal &b);
    Decimal &operator-=(const Decimal &b);
    Decimal &operator*=(const Decimal &b);
    Decimal &operator/=(const Decimal &b);

    friend bool operator==(const Decimal &a, const Decimal &b);
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

private:
    friend struct DecimalAccess;

    // Small form: value = m_units / 10^m_scale, 0 <= m_scale <= 38. Used while m_big is null.
    __int128 m_units = 0;
    int m_scale = 0;
    // Large form: an exact GMP rational, canonical.
    struct BigDeleter
    {
        void operator()(DecimalBig *p) const noexcept;
    };
    std::unique_ptr<DecimalBig, BigDeleter> m_big;
};
