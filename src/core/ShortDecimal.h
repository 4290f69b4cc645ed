#pragma once

// Doubles that are short decimals (an amount typed as 1250.75 is stored as the double nearest
// to it) split into integer units and a power of ten without formatting them: the sums and
// the display text of amounts take this path, and only other doubles need the exact detour.

#include <cmath>

namespace ShortDecimal {

inline constexpr double kPow10d[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline constexpr double kShortLimit = 1125899906842624.0; // 2^50
inline constexpr int kMaxScale = 15;

// Whether v is exactly m / 10^s for the m nearest to v·10^s. Exact: the double nearest to
// m / 10^s (one correctly rounded division of exact operands) is v, so m / 10^s lies in v's
// rounding interval; with |m| <= 2^50 that interval is narrower than 10^-s / 4 and holds no
// other multiple of 10^-s, and then no shorter decimal either: m / 10^s is exactly the value
// of v's shortest round-trip text, whichever s is tried.
inline bool isShortAt(double v, int s, long long &units)
{
    const double t = v * kPow10d[s];
    if (!(std::fabs(t) <= kShortLimit))
        return false;
    // Rounds to an integer (|t| <= 2^50) in two additions, far cheaper than nearbyint; which
    // integer a tie goes to does not matter, the check below decides.
    constexpr double kRound = 6755399441055744.0; // 1.5 · 2^52
    const double m = (t + kRound) - kRound;
    if (m / kPow10d[s] != v)
        return false;
    units = (long long)m;
    return true;
}

// Splits a double that is a short decimal into units / 10^scale, trying scales from `from`
// up; false for NaN, infinities and every double that is no such decimal.
inline bool splitShortDouble(double v, long long &units, int &scale, int from = 0)
{
    for (int s = from; s <= kMaxScale; ++s) {
        if (isShortAt(v, s, units)) {
            scale = s;
            return true;
        }
        if (!(std::fabs(v * kPow10d[s]) <= kShortLimit))
            return false;
    }
    return false;
}

} // namespace ShortDecimal
