// The product grid's whole-grid tools of its menu and choosers.
#include "bulk/ActivityBulkAddState.h"

#include "core/grid/GridValidationMarks.h"

void _ActivityBulkAddState::_dropAllRows()
{
    for (const auto &r : _rows)
        _dropRowData(*r);
    _rows.clear();
    m_byKey.clear();
    m_named.clear();
    _selected.clear();
    _errors.clear();
    _warnings.clear();
    _editing.clear();
    _autoSellCells.clear();
}

void _ActivityBulkAddState::_clearAll()
{
    _pushUndo();
    _dropAllRows();
    m_errorOrder.clear();
    m_warnOrder.clear();
    m_marks->clear();
    _caretAtEnd.clear();
    // The pictures given since opening stay beside the snapshots, so that undo gives them back.
    for (int i = 0; i < 5; ++i) {
        auto row = _makeRow(true);
        _usedIds.insert(row->id);
        _rows.push_back(std::move(row));
    }
    recountAll();
    emit findingsChanged();
    markVisibleStale();
    _scheduleDraft();
}

void _ActivityBulkAddState::_setForAllRows(const BAColumn &column, const QString &value)
{
    _pushUndo();
    for (const auto &r : _rows)
        _set(*r, column, value);
    _scheduleDraft();
}
