// Emptying the whole person grid, as its menu does it.

#include "bulk/ActivityBulkPersonState.h"

void _ActivityBulkPersonState::_clearAll()
{
    // One step back brings every row, text and picture again.
    _pushUndo();
    _filling = true;
    if (_isEdit()) {
        for (const auto &r : _rows)
            _store.dropRow(r->key);
        _cleared.clear();
    } else {
        // The new rows' picture bytes stay kept by id for that undo.
        clearRows();
        _selected.clear();
        _addRows(5);
    }
    _clearIssues();
    _editing.clear();
    _filling = false;
    markVisibleStale();
    _recountAll();
    _scheduleDraft();
}
