/*
 * Picks the conversion by the storage class SQLite reports for the value itself, since a column
 * may hold mixed types. Integers skip the double entirely, and a text goes through one only when
 * the exact reading fails.
 */
#include "stock/StockNumbers.h"

#include "core/Test.h"

#include <sqlite3.h>

Decimal stocknum::read(const SqlStatement &st, int column)
{
    switch (st.columnType(column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Decimal::fromInt(st.int64(column));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(st.real(column)).value_or(Decimal());
    default: {
        const QString text = st.text(column);
        if (text.isEmpty())
            return {};
        if (auto exact = Decimal::fromText(QStringView(text)))
            return *exact;
        return Decimal::fromDouble(Test::tDouble(text)).value_or(Decimal());
    }
    }
}
