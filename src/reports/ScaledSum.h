#pragma once

#include "core/Decimal.h"
#include "db/DB.h"

#include <sqlite3.h>

#include <limits>
#include <string>

// Exact sums of stored quantities and prices kept in a 128-bit integer scaled by a power of
// ten, for the report passes that add up a million cells: nearly every stored number is an
// integer or a short decimal text ("12", "12.5", "1500.0"), and adding those as integers gives
// the same exact figure as adding their Decimals, at a fraction of the cost. A sum that would
// overflow, and every cell in another form, go on through Decimal.
namespace scaledsum {

using i128 = __int128;

// Cells are read at nine decimals; a product of two at eighteen.
inline constexpr int kCellScale = 9;
inline constexpr int kProductScale = 18;

inline constexpr qint64 kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The cell's exact value times 10^9, when it is null (0), an integer, or an ASCII text of an
// optional minus, at most 18 digits, and an optional point with at most nine digits after it.
// Anything else (reals, exponents, blanks, longer texts) gives false: read it with
// stocknum::read.
inline bool readCell(const SqlStatement::Cell &cell, i128 &value)
{
    switch (cell.type) {
    case SQLITE_NULL:
        value = 0;
        return true;
    case SQLITE_INTEGER:
        value = i128(cell.integer) * kPow10[kCellScale];
        return true;
    case SQLITE_TEXT: {
        const char *p = cell.text.data();
        const char *const end = p + cell.text.size();
        const bool negative = p != end && *p == '-';
        if (negative)
            ++p;
        quint64 v = 0;
        int digits = 0;
        for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digits)
            v = v * 10 + quint64(*p - '0');
        if (digits == 0 || digits > 18)
            return false; // "", "-", ".5", long: left to the exact reader
        int decimals = 0;
        if (p != end && *p == '.') {
            for (++p; p != end && *p >= '0' && *p <= '9'; ++p, ++decimals)
                v = v * 10 + quint64(*p - '0');
            if (decimals > kCellScale || digits + decimals > 18)
                return false;
        }
        if (p != end)
            return false;
        const i128 scaled = i128(v) * kPow10[kCellScale - decimals];
        value = negative ? -scaled : scaled;
        return true;
    }
    default:
        return false;
    }
}
inline bool readCell(const SqlStatement &st, int column, i128 &value) { return readCell(st.cell(column), value); }

// The scaled integer as a Decimal.
inline Decimal toDecimal(i128 value, int scale)
{
    // A whole number (nearly every sum) needs no text.
    i128 unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    if (value % unit == 0) {
        const i128 whole = value / unit;
        if (whole >= i128(std::numeric_limits<long long>::min())
            && whole <= i128(std::numeric_limits<long long>::max()))
            return Decimal::fromInt((long long)whole);
    }
    const bool negative = value < 0;
    unsigned __int128 u = negative ? (unsigned __int128)(-(value + 1)) + 1 : (unsigned __int128)value;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(u % 10)));
        u /= 10;
    } while (u != 0);
    if (int(digits.size()) <= scale)
        digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
    if (scale > 0)
        digits.insert(digits.size() - size_t(scale), 1, '.');
    if (negative)
        digits.insert(digits.begin(), '-');
    return Decimal::fromText(std::string_view(digits)).value_or(Decimal());
}

// A sum of scaled integers of one scale, and of Decimals beside them.
class Sum
{
public:
    explicit Sum(int scale = kCellScale) : m_scale(scale) { }
    void add(i128 value)
    {
        // The sum is kept only when it fits: on overflow the builtin leaves a wrapped value.
        i128 sum = 0;
        if (__builtin_add_overflow(m_value, value, &sum)) {
            m_rest += toDecimal(value, m_scale);
            m_hasRest = true;
        } else {
            m_value = sum;
        }
    }
    void add(const Decimal &value)
    {
        m_rest += value;
        m_hasRest = true;
    }
    Decimal decimal() const
    {
        const Decimal scaled = toDecimal(m_value, m_scale);
        return m_hasRest ? scaled + m_rest : scaled;
    }
    bool isZero() const { return m_value == 0 && (!m_hasRest || m_rest.isZero()); }

private:
    i128 m_value = 0;
    Decimal m_rest;
    bool m_hasRest = false;
    int m_scale;
};

} // namespace scaledsum
