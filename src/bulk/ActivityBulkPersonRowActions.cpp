// The person grid's actions on whole rows: the row menu's delete, clear, insert and copy, the
// selection with its bar's apply and delete, one row's picture, and the column tools. Every
// action that changes rows records one undo step first and schedules the draft after it;
// pictures and the selection record none.

#include "bulk/ActivityBulkPersonState.h"

#include "bulk/BEImagePicker.h"
#include "core/G.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BPText.h"
#include "core/grid/GridTsv.h"

#include <QFile>

namespace {

QString bpRowActionsEmptyBar() { return QStringLiteral("چیزی برای اعمال وجود ندارد"); }

} // namespace

void _ActivityBulkPersonState::_deleteRow(BPRow &row)
{
    if (_isEdit() || indexOf(&row) < 0)
        return;
    removeRows({row.key});
}

void _ActivityBulkPersonState::removeRows(const QSet<QString> &keys)
{
    _pushUndo();
    for (int i = rowCount() - 1; i >= 0; --i)
        if (keys.contains(_rows[size_t(i)]->key)) {
            _dropRowData(*_rows[size_t(i)]);
            _rows.erase(_rows.begin() + i);
        }
    m_byKey.clear();
    const bool wereSelected = _selected.intersects(keys);
    _selected.subtract(keys);
    // The grid is never without rows.
    if (_rows.empty())
        appendRow(_makeRow());
    _editing.clear();
    markVisibleStale();
    _recount();
    _scheduleDraft();
    if (wereSelected)
        emit selectionChanged();
}

void _ActivityBulkPersonState::_clearRow(BPRow &row)
{
    _pushUndo();
    // An empty text changes no clear mark: a loaded person's cleared cells stay cleared.
    for (const BPColumn &c : _allColumns())
        _set(row, c, QString());
    const QString prefix = row.key + QLatin1Char('|');
    for (QMap<QString, QString> *map : {&_errors, &_warnings})
        for (auto it = map->begin(); it != map->end();)
            it = it.key().startsWith(prefix) ? map->erase(it) : std::next(it);
    _errorRows.remove(row.key);
    _warnRows.remove(row.key);
    _editing.clear();
    _recount();
    _scheduleDraft();
    emit issuesChanged();
    emit rowsChanged();
}

void _ActivityBulkPersonState::_insertBelow(BPRow &row)
{
    if (_isEdit() || rowCount() >= kMaxRows)
        return;
    _pushUndo();
    insertAfter(row, _makeRow());
    _scheduleDraft();
}

void _ActivityBulkPersonState::_duplicateRow(BPRow &row)
{
    if (_isEdit() || rowCount() >= kMaxRows)
        return;
    _pushUndo();
    auto copy = _makeRow();
    // The phone stays behind (it names one person only), and so does the picture.
    for (const BPColumn &c : _allColumns()) {
        if (c.key == QLatin1String("phone"))
            continue;
        const QString text = _typed(row, c);
        if (!text.trimmed().isEmpty())
            _set(*copy, c, text);
    }
    insertAfter(row, std::move(copy));
    _recount();
    _scheduleDraft();
}

void _ActivityBulkPersonState::insertAfter(const BPRow &row, std::unique_ptr<BPRow> fresh)
{
    // Directly after the row, or at the top when it is not in the list.
    const int at = indexOf(&row);
    m_byKey.insert(fresh->key, fresh.get());
    _rows.insert(_rows.begin() + (at < 0 ? 0 : at + 1), std::move(fresh));
    markVisibleStale();
}

void _ActivityBulkPersonState::_setSelected(const BPRow &row, bool on)
{
    const bool changed = on ? !_selected.contains(row.key) : _selected.contains(row.key);
    if (!changed)
        return;
    if (on)
        _selected.insert(row.key);
    else
        _selected.remove(row.key);
    emit selectionChanged();
}

void _ActivityBulkPersonState::_toggleSelectAll()
{
    const bool all = !_rows.empty() && _selected.size() == qsizetype(_rows.size());
    _selected.clear();
    if (!all)
        for (const auto &r : _rows)
            _selected.insert(r->key);
    emit selectionChanged();
}

void _ActivityBulkPersonState::_clearSelection()
{
    if (_selected.isEmpty())
        return;
    _selected.clear();
    emit selectionChanged();
}

int _ActivityBulkPersonState::_applyBulk()
{
    if (_selected.isEmpty())
        return 0;
    QList<QPair<BPColumn, QString>> values;
    for (const BPColumn &c : _columns) {
        const QString text = _typed(_bulkRow, c);
        if (!text.trimmed().isEmpty())
            values.append({c, text});
    }
    if (values.isEmpty()) {
        emit notice(bpRowActionsEmptyBar());
        return -1;
    }
    // One undo step of the written cells only; each cell is written once, straight into the
    // store, and its earlier value kept for the step.
    _beginDelta(true, _selected.size() * values.size());
    struct Write
    {
        const BPColumn *column;
        int col;
        GridCellStore::Kind kind;
        std::optional<QString> value;
    };
    std::vector<Write> writes;
    for (const auto &[column, text] : values) {
        if (column.isTextValue())
            writes.push_back({&column, _store.internColumn(column.key), GridCellStore::Kind::Typed,
                              column.type == BPType::number ? BEThousandFormatter::pretty(text) : text});
        else
            writes.push_back({&column, _store.internColumn(column.key), GridCellStore::Kind::Picked, text});
    }
    int count = 0;
    // Every person column exists on every row: no lock to ask. The written cells follow their
    // marks one by one; the per-keystroke reactions wait for the end.
    _filling = true;
    const bool edit = _isEdit();
    for (size_t i = 0; i < _rows.size(); ++i) {
        BPRow &r = *_rows[i];
        if (!_selected.contains(r.key))
            continue;
        if (r.storeRow < 0)
            r.storeRow = _store.internRow(r.key);
        const int sr = r.storeRow;
        for (const Write &w : writes) {
            // An applied value is a typed change: it is no longer to be emptied.
            if (!_cleared.isEmpty())
                _cleared.remove(_ck(r, *w.column));
            std::optional<QString> before = _store.value(sr, w.col, w.kind);
            if (before != w.value) {
                _store.set(sr, w.col, w.kind, w.value);
                _noteDeltaCell(int(i), w.col, w.kind, std::move(before));
            }
            if (edit)
                noteCell(r, *w.column);
            if (w.column->key == _nameColumn.key)
                noteName(r);
            ++count;
        }
    }
    for (const auto &[column, text] : values)
        _set(_bulkRow, column, QString());
    _filling = false;
    _ensureTail(); // a filled last row gets an empty one after it, as after typing
    _pushDelta();
    markVisibleStale();
    _recount();
    _scheduleDraft();
    _scheduleRevalidate();
    emit notice(BPText::bulkDone(count));
    return count;
}

void _ActivityBulkPersonState::_deleteSelected()
{
    if (_isEdit() || _selected.isEmpty())
        return;
    removeRows(QSet<QString>(_selected));
}

QString _ActivityBulkPersonState::_imgAddress(const BPRow &row) const
{
    return BPSave::imgAddress(G::imgDir(), row.id);
}

void _ActivityBulkPersonState::_applyImageTo(BPRow &row, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    _imageRemoved.remove(row.key);
    if (!row.isNew)
        _imageStaged.insert(row.key);
    _setPicture(row, bytes);
    emit cellWritten(&row, _nameColumn.key);
}

void _ActivityBulkPersonState::_removeImage(BPRow &row)
{
    if (!row.isNew) {
        // The stored picture goes only when the grid is saved; till then the thumbnail shows it.
        _imageRemoved.insert(row.key);
    } else {
        // A new row's picture lives in its bytes and its staging file only. Its id may be one a
        // stored person took meanwhile, so the file at the person's address is never touched.
        const QString work = _imgWorkAddress(row);
        if (QFile::exists(work))
            BEImagePicker::deleteFile(work);
        _imageStaged.remove(row.key);
    }
    _setPicture(row, QByteArray());
    emit cellWritten(&row, _nameColumn.key);
}
