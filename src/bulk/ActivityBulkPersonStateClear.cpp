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
        for (const auto &r : _rows)
            _dropRowData(*r);
        _rows.clear();
        m_byKey.clear();
        _selected.clear();
        for (int i = 0; i < 5; ++i) {
            auto row = _makeRow();
            m_byKey.insert(row->key, row.get());
            _rows.push_back(std::move(row));
        }
    }
    _clearIssues();
    _editing.clear();
    _filling = false;
    markVisibleStale();
    _recountAll();
    _scheduleDraft();
}
