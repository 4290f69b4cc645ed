#include "bulk/BEBulkApply.h"

#include "bulk/ActivityBulkEditState.h"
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

int BEBulkApply::apply(_ActivityBulkEditState &state, QList<GridCellStore::Change> *written)
{
    ensureBulkRow(state);
    int count = 0;
    for (const BEColumn &column : state._cols) {
        const QString value = bulkValue(state, column);
        if (value.isEmpty())
            continue;
        const int col = state._cells.internColumn(column.key);
        for (const auto &row : state._rows) {
            if (!state._selRows.contains(row->key()) || row->isHeader || !BEColumns::applies(column, *row)
                || _ActivityBulkEditState::_lockReason(*row, column))
                continue;
            const QString key = _ActivityBulkEditState::_ck(*row, column);
            if (column.isTextInput()) {
                state._inputs.set(key, value); // as typed: a relative entry works on each row
                state._touch(key, *row, column);
            } else {
                _setCell(state, *row, column, value);
            }
            if (written)
                written->append({state._cells.internRow(row->key()), col,
                                 column.isTextInput() ? GridCellStore::Kind::Typed : GridCellStore::Kind::Picked,
                                 std::nullopt, value});
            ++count;
        }
    }
    return count;
}
