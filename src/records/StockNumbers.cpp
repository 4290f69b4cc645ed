/*
 * Turns stored SQLite cells into exact numbers and sums them. A cell is tried as a small whole
 * number first and added to a 64-bit integer; the first cell that does not fit moves the sum to a
 * Decimal, where it stays. NULL adds nothing and does not cause that move.
 */
#include "records/StockNumbers.h"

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
        // Plain ASCII bytes are the text itself: read them without making a string.
        const QByteArrayView bytes = st.utf8(column);
        bool ascii = true;
        for (const char c : bytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii && !bytes.isEmpty())
            if (auto exact = Decimal::fromText(std::string_view(bytes.data(), size_t(bytes.size()))))
                return *exact;
        const QString text = st.text(column);
        if (text.isEmpty())
            return {};
        if (auto exact = Decimal::fromText(QStringView(text)))
            return *exact;
        // The tolerant reading comes last because it goes through a double; a result that Decimal
        // cannot take counts as 0.
        return Decimal::fromDouble(Test::tDouble(text)).value_or(Decimal());
    }
    }
}

std::optional<qint64> stocknum::whole(const SqlStatement &st, int column)
{
    constexpr qint64 limit = 999'999'999'999'999;
    const SqlStatement::Cell cell = st.cell(column);
    switch (cell.type) {
    case SQLITE_INTEGER: {
        const qint64 v = cell.integer;
        if (v <= limit && v >= -limit)
            return v;
        return std::nullopt;
    }
    case SQLITE_TEXT: {
        const QByteArrayView bytes = cell.text;
        const bool negative = !bytes.isEmpty() && bytes.front() == '-';
        const qsizetype digits = bytes.size() - (negative ? 1 : 0);
        // A lone "-" leaves no digits and is refused. At most 15 digits keep v far below the
        // qint64 limit, so the loop needs no overflow check.
        if (digits < 1 || digits > 15)
            return std::nullopt;
        qint64 v = 0;
        for (qsizetype i = negative ? 1 : 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return negative ? -v : v;
    }
    default:
        return std::nullopt;
    }
}

namespace {
// Far from the ends of the range, where a sum of stored quantities never comes.
constexpr qint64 wholeLimit = qint64(1) << 52;
} // namespace

void stocknum::Total::add(const SqlStatement &st, int column, int sign)
{
    if (st.columnType(column) == SQLITE_NULL)
        return;
    if (!m_decimal) {
        const std::optional<qint64> v = whole(st, column);
        // The limit is tested before adding: a sum below 2^52 plus a value below 10^15 stays under
        // 2^53, so value() still converts it to a double exactly.
        if (v && m_whole < wholeLimit && m_whole > -wholeLimit) {
            m_whole += sign * *v;
            return;
        }
    }
    addExact(st, column, sign);
}

void stocknum::Total::add(std::optional<qint64> known, const SqlStatement &st, int column, int sign)
{
    if (!m_decimal && known && m_whole < wholeLimit && m_whole > -wholeLimit) {
        m_whole += sign * *known;
        return;
    }
    // A whole value is never NULL.
    if (!known && st.columnType(column) == SQLITE_NULL)
        return;
    // Reads the cell again even when `known` is set, so `known` must come from this same column
    // and row.
    addExact(st, column, sign);
}

void stocknum::Total::addExact(const SqlStatement &st, int column, int sign)
{
    if (!m_decimal) {
        // Carries the integer sum over once; from here m_whole is stale and m_decimal tells the
        // readers to use m_exact.
        m_exact = Decimal::fromInt(m_whole);
        m_decimal = true;
    }
    const Decimal v = read(st, column);
    m_exact = sign > 0 ? m_exact + v : m_exact - v;
}
