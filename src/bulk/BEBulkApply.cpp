#include "bulk/BEBulkApply.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BECellBatch.h"
#include "core/grid/BEThousandFormatter.h"

namespace {

// row.key() into a buffer that keeps its room from row to row.
void beBulkApplyKey(const BERow &row, QString &key)
{
    key.resize(0); // keeps its room, unlike clear()
    key.append(row.kind);
    QChar digits[24];
    qsizetype at = 24;
    quint64 v = row.id < 0 ? quint64(0) - quint64(row.id) : quint64(row.id);
    do {
        digits[--at] = QChar(char16_t(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    if (row.id < 0)
        digits[--at] = QLatin1Char('-');
    key.append(digits + at, 24 - at);
}

} // namespace

void BEBulkApply::ensureBulkRow(_ActivityBulkEditState &state)
{
    state._cells.setBulkRow(state._cells.internRow(kBulkRow), true);
}

QString BEBulkApply::bulkValue(const _ActivityBulkEditState &state, const BEColumn &column)
{
    if (column.isTextInput())
        return state._inputs.value(_bk(column)).value_or(QString()).trimmed();
    return state._picked.value(_bk(column)).value_or(QString());
}

void BEBulkApply::_setCell(_ActivityBulkEditState &state, const BERow &row, const BEColumn &column,
                           const QString &value)
{
    const QString key = _ActivityBulkEditState::_ck(row, column);
    if (column.isTextInput()) {
        const bool number = column.type == BEType::number || column.type == BEType::price;
        state._inputs.set(key, number ? BEThousandFormatter::pretty(value) : value);
    } else {
        state._picked.set(key, value);
    }
    state._touch(key, row, column);
}

int BEBulkApply::apply(_ActivityBulkEditState &state, QList<GridCellStore::Change> *changes)
{
    ensureBulkRow(state);
    BECellBatch batch(state);
    int count = 0;
    for (const BEColumn &column : state._cols) {
        const QString value = bulkValue(state, column);
        if (value.isEmpty())
            continue;
        const BECellBatch::Column c = batch.column(column);
        // Typed values as typed: a relative entry works on each row's own value.
        const GridCellStore::Kind kind =
            column.isTextInput() ? GridCellStore::Kind::Typed : GridCellStore::Kind::Picked;
        batch.reserve(state._selRows.size());
        // In the rows' order, which is the order their values lie in memory; each key is
        // written into one buffer.
        QString key;
        const size_t rowCount = state._rows.size();
        for (size_t i = 0; i < rowCount; ++i) {
            // The rows ahead are brought closer in three hops: the row, its value's place, the
            // value's text.
            if (i + 24 < rowCount)
                __builtin_prefetch(&state._rows[i + 24]->data);
            if (i + 16 < rowCount)
                batch.prefetch(*state._rows[i + 16], c, false);
            if (i + 8 < rowCount) {
                batch.prefetch(*state._rows[i + 8], c, true);
                state._cells.prefetch(state._rows[i + 8]->storeRow);
            }
            const auto &row = state._rows[i];
            if (row->isHeader)
                continue;
            // A ticked row has its store id already; a row without one is not ticked.
            if (row->storeRow < 0) {
                beBulkApplyKey(*row, key);
                row->storeRow = state._cells.findRow(key);
            }
            if (!state._selRows.isSelected(row->storeRow))
                continue;
            if (!BEColumns::applies(column, *row) || _ActivityBulkEditState::_lockReason(*row, column))
                continue;
            batch.write(row->storeRow, *row, c, kind, value);
            ++count;
        }
    }
    QList<GridCellStore::Change> written = batch.finish();
    if (changes)
        *changes = std::move(written);
    return count;
}
