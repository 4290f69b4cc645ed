#pragma once

#include "bulk/BEColumns.h"
#include "bulk/BERow.h"
#include "core/grid/GridCellStore.h"

#include <QList>
#include <QString>

class _ActivityBulkEditState;

// The bulk bar's rules without a window: its inputs live in the grid's own store under the
// bulk row "__bulk__" (never recorded, never counted), and applying them writes every selected
// row's cell.
class BEBulkApply
{
public:
    static inline const QString kBulkRow = QStringLiteral("__bulk__");
    static QString _bk(const BEColumn &column) { return kBulkRow + u'|' + column.key; }
    // The bulk row flagged in the store, so that undo steps and counts leave it out.
    static void ensureBulkRow(_ActivityBulkEditState &state);

    // The bulk input of a column: the typed text trimmed, or the picked value; empty for none.
    static QString bulkValue(const _ActivityBulkEditState &state, const BEColumn &column);

    // One cell's entry: numbers grouped for reading, other typed texts as given, picked values
    // with the cell's change flag. Records nothing itself.
    static void _setCell(_ActivityBulkEditState &state, const BERow &row, const BEColumn &column, const QString &value);

    // Every chosen column with a bulk value into every row of the selected rows (also rows a
    // search hides), past headers, columns that do not apply and locked cells. Typed values go
    // as typed, so +10% is worked out on each row's own value. The change flags and the count
    // follow. Returns the cells written; changes gets the entries that changed, before and
    // after, which is the undo step of the apply and the cells to repaint.
    static int apply(_ActivityBulkEditState &state, QList<GridCellStore::Change> *changes = nullptr);
};
