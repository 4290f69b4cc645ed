// The bulk editor's undo and redo: the change flags that travel with each step.
#include "bulk/ActivityBulkEditState.h"

#include <vector>

void _ActivityBulkEditState::_applyStepFlags(const QList<GridCellStore::Change> &changes, bool after)
{
    // The chosen columns by the store's column ids, for the cells whose flag the step does not
    // know (recorded while their column was not chosen).
    std::vector<int> chosenAt;
    const auto chosenColumn = [&](int col) -> const BEColumn * {
        if (size_t(col) >= chosenAt.size())
            chosenAt.resize(size_t(col) + 1, -2);
        int &at = chosenAt[size_t(col)];
        if (at == -2) {
            at = -1;
            const QString key = _cells.columnKey(col);
            for (int i = 0; i < _cols.size(); ++i)
                if (_cols[i].key == key) {
                    at = i;
                    break;
                }
        }
        return at < 0 ? nullptr : &_cols[at];
    };
    for (const GridCellStore::Change &c : changes) {
        if (c.row < 0 || c.col < 0 || !_changed.isChosen(c.col))
            continue; // counted again when the column comes back
        qint8 flag = after ? c.flagAfter : c.flagBefore;
        if (flag < 0) {
            const BEColumn *column = chosenColumn(c.col);
            const BERow *row = _rowByKey.value(_cells.rowKey(c.row));
            flag = row && column && _pending(*row, *column) ? 1 : 0;
        }
        _changed.set(c.row, c.col, flag == 1);
    }
    _changeCount.setValue(int(_changed.size()));
}
