#include "bulk/BECellBatch.h"

#include "bulk/ActivityBulkEditState.h"
#include "core/Test.h"

namespace {

// A stored number in its plain form ("12500", "-3.25", "0.1"; up to 18 digits), read in place;
// false for any other text, which Test::tDecimal reads.
bool beCellBatchPlainNumber(QByteArrayView t, Decimal *out)
{
    qsizetype i = 0;
    const bool negative = !t.isEmpty() && t[0] == '-';
    i += negative ? 1 : 0;
    qint64 units = 0;
    int intDigits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            if (intDigits + decimals >= 18)
                return false;
            units = units * 10 + (c - '0');
            (point ? decimals : intDigits) += 1;
        } else if (c == '.' && !point && intDigits > 0) {
            point = true;
        } else {
            return false;
        }
    }
    if (intDigits == 0 || (point && decimals == 0))
        return false;
    *out = Decimal::fromInt(negative ? -units : units).movePoint(-decimals);
    return true;
}

} // namespace

BECellBatch::Column BECellBatch::column(const BEColumn &column)
{
    Column c;
    c.column = &column;
    c.id = m_state._cells.internColumn(column.key);
    c.number = column.isTextInput() && (column.type == BEType::number || column.type == BEType::price);
    return c;
}

Decimal BECellBatch::storedNumber(const BERow &row, const BEColumn &column, bool *empty)
{
    // _currentRaw reads the stored text of every number column but the carton count.
    if (column.key != QLatin1String("qty") && column.type != BEType::group && column.type != BEType::boolean) {
        qint64 integer = 0;
        QByteArrayView utf8;
        switch (row.data.raw(column.key, &integer, &utf8)) {
        case BERowData::RawKind::absent:
            *empty = true;
            return Decimal();
        case BERowData::RawKind::integer:
            *empty = false;
            return Decimal::fromInt(integer);
        case BERowData::RawKind::text: {
            *empty = utf8.isEmpty();
            Decimal d;
            if (*empty)
                return d;
            if (beCellBatchPlainNumber(utf8, &d))
                return d;
            break;
        }
        case BERowData::RawKind::real:
            break;
        }
    }
    const QString current = _ActivityBulkEditState::_currentRaw(row, column);
    *empty = current.isEmpty();
    return Test::tDecimal(current);
}

bool BECellBatch::pendingAfter(const BERow &row, const Column &column, GridCellStore::Kind kind, const QString &value)
{
    if (kind != GridCellStore::Kind::Typed || !column.number)
        return m_state._pending(row, *column.column).has_value();
    // _pending's rule for a typed number, on the entry just written.
    const QStringView input = QStringView(value).trimmed();
    if (input.isEmpty())
        return false;
    bool empty = false;
    const Decimal stored = storedNumber(row, *column.column, &empty);
    if (input == QLatin1String("\\"))
        return !empty;
    if (!m_hasRead || input != m_readText) {
        m_readText = input.toString();
        m_read = BulkNumPadTools::read(input);
        m_hasRead = true;
    }
    // The same rounded value is no change (norm of both texts, compared as numbers).
    return BulkNumPadTools::evaluate(m_read, stored).roundHalfUp(4) != stored.roundHalfUp(4);
}

bool BECellBatch::write(int storeRow, const BERow &row, const Column &column, GridCellStore::Kind kind,
                        const QString &value)
{
    GridCellStore &store = m_state._cells;
    const qint8 flagBefore = store.flagOf(storeRow, column.id);
    std::optional<QString> before = store.value(storeRow, column.id, kind);
    const bool changed = store.set(storeRow, column.id, kind, value);
    if (changed)
        m_changes.append(GridCellStore::Change{storeRow, column.id, kind, std::move(before),
                                               store.value(storeRow, column.id, kind), flagBefore, -1});
    m_state._changed.set(storeRow, column.id, pendingAfter(row, column, kind, value));
    m_written = true;
    return changed;
}

QList<GridCellStore::Change> BECellBatch::finish()
{
    if (m_written) {
        m_state._scheduleRevalidate();
        m_state._changeCount.setValue(int(m_state._changed.size()));
    }
    m_written = false;
    return std::exchange(m_changes, {});
}
