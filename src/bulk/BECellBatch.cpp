#include "bulk/BECellBatch.h"

#include "bulk/ActivityBulkEditState.h"
#include "core/Test.h"

namespace {

// A stored number in its plain form ("12500", "-3.25", "0.1"; up to 18 digits), read in place;
// false for any other text, which Test::tDecimal reads.
bool beCellBatchPlainNumber(QByteArrayView t, qint64 *outUnits, int *outScale)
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
    *outUnits = negative ? -units : units;
    *outScale = decimals;
    return true;
}

using beCellBatchI128 = __int128;

// units / 10^scale rounded half-up (away from zero) to 4 decimals, as units of 10^-4, the way
// Decimal::roundHalfUp rounds; scale is at most 36.
beCellBatchI128 beCellBatchRound4(beCellBatchI128 units, int scale)
{
    beCellBatchI128 p = 1;
    if (scale <= 4) {
        for (int i = scale; i < 4; ++i)
            p *= 10;
        return units * p;
    }
    for (int i = 4; i < scale; ++i)
        p *= 10;
    beCellBatchI128 q = units / p;
    beCellBatchI128 r = units % p;
    if (r < 0)
        r = -r;
    if (r >= p - r)
        q += units < 0 ? -1 : 1;
    return q;
}

beCellBatchI128 beCellBatchPow10(int n)
{
    beCellBatchI128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

void BECellBatch::reserve(qsizetype cells)
{
    m_changes.reserve(m_changes.size() + cells);
    // Most written cells become changes: their flags get room at once, not by growing the set
    // again and again.
    m_state._changed.reserve(cells);
}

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
    const Stored s = storedNumberAt(row, column, -1);
    *empty = s.empty;
    return s.value();
}

int BECellBatch::indexIn(const BERow &row, const Column &column)
{
    const BERowColumns *set = row.data.columnSet();
    if (!set)
        return -1;
    for (int i = 0; i < 2; ++i)
        if (column.sets[i] == set)
            return column.at[i];
    // The older of the two makes room.
    column.sets[1] = column.sets[0];
    column.at[1] = column.at[0];
    column.sets[0] = set;
    column.at[0] = set->indexOf(column.column->key);
    return column.at[0];
}

BECellBatch::Stored BECellBatch::storedNumberAt(const BERow &row, const BEColumn &column, int index)
{
    Stored s;
    // _currentRaw reads the stored text of every number column but the carton count.
    if (column.key != QLatin1String("qty") && column.type != BEType::group && column.type != BEType::boolean) {
        qint64 integer = 0;
        QByteArrayView utf8;
        const BERowData::RawKind kind =
            index >= 0 ? row.data.rawAt(index, &integer, &utf8) : row.data.raw(column.key, &integer, &utf8);
        switch (kind) {
        case BERowData::RawKind::absent:
            s.empty = true;
            s.small = true;
            return s;
        case BERowData::RawKind::integer:
            s.small = true;
            s.units = integer;
            return s;
        case BERowData::RawKind::text:
            s.empty = utf8.isEmpty();
            s.small = s.empty || beCellBatchPlainNumber(utf8, &s.units, &s.scale);
            if (s.small)
                return s;
            break;
        case BERowData::RawKind::real:
            break;
        }
    }
    const QString current = _ActivityBulkEditState::_currentRaw(row, column);
    s.empty = current.isEmpty();
    s.exact = Test::tDecimal(current);
    return s;
}

bool BECellBatch::pendingAfter(const BERow &row, const Column &column, GridCellStore::Kind kind, const QString &value)
{
    if (kind != GridCellStore::Kind::Typed || !column.number)
        return m_state._pending(row, *column.column).has_value();
    // _pending's rule for a typed number, on the entry just written.
    const QStringView input = QStringView(value).trimmed();
    if (input.isEmpty())
        return false;
    const Stored stored = storedNumberAt(row, *column.column, indexIn(row, column));
    if (input == QLatin1String("\\"))
        return !stored.empty;
    if (!m_hasRead || input != m_readText) {
        m_readText = input.toString();
        m_read = BulkNumPadTools::read(input);
        m_hasRead = true;
    }
    // The same rounded value is no change (norm of both texts, compared as numbers). A
    // percentage of a plain stored number is an integer multiplication and a shift of the point.
    using Kind = BulkNumPadTools::Input::Kind;
    if (stored.small && m_read.small) {
        const beCellBatchI128 before = beCellBatchRound4(stored.units, stored.scale);
        switch (m_read.kind) {
        case Kind::Plain:
            return beCellBatchRound4(m_read.units, m_read.scale) != before;
        case Kind::Scale:
            return beCellBatchRound4(beCellBatchI128(stored.units) * m_read.units, stored.scale + m_read.scale)
                   != before;
        case Kind::Add: {
            const int scale = qMax(stored.scale, m_read.scale);
            return beCellBatchRound4(beCellBatchI128(stored.units) * beCellBatchPow10(scale - stored.scale)
                                         + beCellBatchI128(m_read.units) * beCellBatchPow10(scale - m_read.scale),
                                     scale)
                   != before;
        }
        case Kind::Current:
        case Kind::Divide:
            break;
        }
    }
    const Decimal current = stored.value();
    return BulkNumPadTools::evaluate(m_read, current).roundHalfUp(4) != current.roundHalfUp(4);
}

bool BECellBatch::write(int storeRow, const BERow &row, const Column &column, GridCellStore::Kind kind,
                        const QString &value)
{
    GridCellStore &store = m_state._cells;
    BEChangedCells &flags = m_state._changed;
    // 1 when the cell is counted as changed now (the state's flag source).
    const qint8 flagBefore = store.flagOf(storeRow, column.id);
    std::optional<QString> before = store.value(storeRow, column.id, kind);
    const bool changed = store.set(storeRow, column.id, kind, value);
    if (changed) {
        std::optional<QString> after; // an empty typed text is no entry
        if (kind == GridCellStore::Kind::Picked || !value.isEmpty())
            after = value;
        m_changes.append(
            GridCellStore::Change{storeRow, column.id, kind, std::move(before), std::move(after), flagBefore, -1});
    }
    const bool pending = pendingAfter(row, column, kind, value);
    if (pending != (flagBefore == 1))
        flags.set(storeRow, column.id, pending);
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
