#pragma once

#include "core/Test.h"
#include "db/DB.h"

#include <sqlite3.h>

// The report routines' reading of number cells. A stored integer short enough for the tolerant
// parsers' own plain path is taken as it is: reading it as text would give the same number
// after a conversion per cell. Anything else (texts, reals, null) is read as before.
namespace reportcell {

inline bool plainInteger(const SqlStatement &st, int column, qint64 &value)
{
    if (st.columnType(column) != SQLITE_INTEGER)
        return false;
    value = st.int64(column);
    return value > -100000000000000 && value < 1000000000000000;
}

inline qint64 intOf(const SqlStatement &st, int column)
{
    qint64 v = 0;
    if (plainInteger(st, column, v))
        return v;
    return Test::tIntUtf8(st.utf8(column));
}

inline double doubleOf(const SqlStatement &st, int column)
{
    qint64 v = 0;
    if (plainInteger(st, column, v))
        return double(v);
    return Test::tDoubleUtf8(st.utf8(column));
}

// intOf of a cell taken already with SqlStatement::cell (which leaves the cell as it is stored).
inline qint64 intOf(const SqlStatement &st, int column, const SqlStatement::Cell &cell)
{
    if (cell.type == SQLITE_INTEGER && cell.integer > -100000000000000 && cell.integer < 1000000000000000)
        return cell.integer;
    if (cell.type == SQLITE_TEXT || cell.type == SQLITE_NULL)
        return Test::tIntUtf8(cell.text);
    return intOf(st, column);
}

// SqlStatement::int64 of such a cell.
inline qint64 int64Of(const SqlStatement &st, int column, const SqlStatement::Cell &cell)
{
    return cell.type == SQLITE_INTEGER ? cell.integer : st.int64(column);
}

} // namespace reportcell
