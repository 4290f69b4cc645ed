#include "bulk/BEBulkApply.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BECellBatch.h"
#include "core/grid/BEThousandFormatter.h"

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
        // In the rows' order, which is the order their values lie in memory.
        for (const auto &row : state._rows) {
            if (row->isHeader || !BEColumns::applies(column, *row) || _ActivityBulkEditState::_lockReason(*row, column))
                continue;
            const QString key = row->key();
            if (!state._selRows.contains(key))
                continue;
            batch.write(state._cells.internRow(key), *row, c, kind, value);
            ++count;
        }
    }
    QList<GridCellStore::Change> written = batch.finish();
    if (changes)
        *changes = std::move(written);
    return count;
}
