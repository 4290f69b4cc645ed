#pragma once

#include "core/Decimal.h"
#include "db/Sqlite.h"

#include <optional>

// Quantities and prices of the movement rows and the stock cache as exact decimals: a stored
// number as the decimal of its shortest text, a text as written (the tolerant reading for
// anything else), NULL and unreadable values as 0. The same value Common::sum adds for
// Test::tDouble of the column, without the detour through a double for plain texts.
namespace stocknum {

Decimal read(const SqlStatement &st, int column);
// The value `read` gives, when it is a whole number of at most 15 digits (an integer, or a text
// of ASCII digits with an optional minus): nearly every stored quantity and price.
std::optional<qint64> whole(const SqlStatement &st, int column);

// A sum of stored quantities, exact: whole numbers (nearly every quantity) are added as
// integers, and the sum goes over to decimals once another value turns up.
class Total
{
public:
    void add(const SqlStatement &st, int column, int sign = 1);
    // The same, given what `whole` gives for the column (a reading that needs it elsewhere too).
    void add(std::optional<qint64> known, const SqlStatement &st, int column, int sign = 1);
    Decimal decimal() const { return m_decimal ? m_exact : Decimal::fromInt(m_whole); }
    double value() const { return m_decimal ? m_exact.toDouble() : double(m_whole); }

private:
    // Adds the column's exact value, going over to decimals.
    void addExact(const SqlStatement &st, int column, int sign);
    qint64 m_whole = 0;
    Decimal m_exact;
    bool m_decimal = false;
};

} // namespace stocknum
