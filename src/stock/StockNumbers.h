#pragma once

#include "core/Decimal.h"
#include "db/Sqlite.h"

// Quantities and prices of the movement rows and the stock cache as exact decimals: a stored
// number as the decimal of its shortest text, a text as written (the tolerant reading for
// anything else), NULL and unreadable values as 0. The same value Common::sum adds for
// Test::tDouble of the column, without the detour through a double for plain texts.
namespace stocknum {

Decimal read(const SqlStatement &st, int column);

} // namespace stocknum
