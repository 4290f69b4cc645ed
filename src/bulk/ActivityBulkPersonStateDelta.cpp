// The person grid's undo steps of commands over many cells: what a command changed, cell by
// cell, kept by row position and applied backward and forward in place of two whole-grid
// snapshots. A restored snapshot rebuilds the rows of add mode under new keys but in the same
// order, so positions stay valid across the snapshot steps these steps sit among.

#include "bulk/ActivityBulkPersonState.h"

#include "core/grid/GridHistory.h"

#include <algorithm>

class BPDeltaStep : public GridHistory::Delta
{
public:
    explicit BPDeltaStep(_ActivityBulkPersonState *state) : m_state(state) { }
    void apply(bool forward) override { m_state->applyDelta(*this, forward); }

    // Each holds the value the next application writes; applying swaps it with the grid's.
    struct Cell
    {
        int pos;
        int col;
        GridCellStore::Kind kind;
        std::optional<QString> value;
    };
    // A row the command appended, as undo took it away (redo brings it back so).
    struct Kept
    {
        qint64 id = 0;
        bool hasImage = false;
        QByteArray image;
        int imageVersion = 0;
        QList<QPair<int, QString>> typed; // store column, text
        QList<QPair<int, QString>> picked; // store column, value
    };

    _ActivityBulkPersonState *m_state;
    bool ownCells = false;
    int rowsBefore = 0;
    int appended = 0;
    std::vector<Cell> cells;
    // The clear marks as a whole (they name loaded persons' cells, whose keys never change):
    // so an undo also takes back a mark set on a blank cell since, which recorded no step.
    QSet<QString> cleared;
    std::vector<Kept> kept;
};

void _ActivityBulkPersonState::_beginDelta(bool ownCells, qsizetype expectedCells)
{
    if (m_delta) // commands do not nest; an unfinished one is recorded as it is
        _pushDelta();
    m_delta = std::make_shared<BPDeltaStep>(this);
    m_delta->ownCells = ownCells;
    m_delta->cells.reserve(size_t(std::max<qsizetype>(0, expectedCells)));
    m_delta->rowsBefore = rowCount();
    m_deltaCleared = _cleared;
    if (!ownCells)
        _store.beginRecording();
}

void _ActivityBulkPersonState::_noteDeltaCell(int pos, int storeCol, GridCellStore::Kind kind,
                                              std::optional<QString> before)
{
    if (m_delta)
        m_delta->cells.push_back({pos, storeCol, kind, std::move(before)});
}

void _ActivityBulkPersonState::_pushDelta()
{
    if (!m_delta)
        return;
    const std::shared_ptr<BPDeltaStep> step = std::exchange(m_delta, nullptr);
    const int rowsBefore = std::min(step->rowsBefore, rowCount());
    step->rowsBefore = rowsBefore;
    step->appended = rowCount() - rowsBefore;
    if (!step->ownCells) {
        const QList<GridCellStore::Change> changes = _store.endRecording();
        if (!changes.isEmpty()) {
            // Store rows to positions; the cells of appended rows go with their rows.
            std::vector<int> posOf(size_t(_store.rowIdCount()), -1);
            for (int i = 0; i < rowsBefore; ++i) {
                const int sr = _store.findRow(_rows[size_t(i)]->key);
                if (sr >= 0)
                    posOf[size_t(sr)] = i;
            }
            step->cells.reserve(size_t(changes.size()));
            for (const GridCellStore::Change &c : changes) {
                const int pos = c.row >= 0 && size_t(c.row) < posOf.size() ? posOf[size_t(c.row)] : -1;
                if (pos >= 0)
                    step->cells.push_back({pos, c.col, c.kind, c.before});
            }
        }
    }
    // Kept even when the command changed none (a copy that shares the set until it changes).
    step->cleared = std::exchange(m_deltaCleared, QSet<QString>());
    if (step->cells.empty() && step->cleared == _cleared && step->appended == 0)
        return;
    history()->pushDelta(step, rowsBefore);
}

void _ActivityBulkPersonState::applyDelta(BPDeltaStep &step, bool forward)
{
    using Kind = GridCellStore::Kind;
    const QList<BPColumn> &columns = _allColumns();
    if (!forward && step.appended > 0 && rowCount() >= step.rowsBefore + step.appended) {
        // The appended rows go, kept as they are now for the redo.
        const auto first = _rows.begin() + step.rowsBefore;
        const auto last = first + step.appended;
        QSet<QString> keys;
        step.kept.clear();
        step.kept.reserve(size_t(step.appended));
        for (auto it = first; it != last; ++it) {
            const BPRow &r = **it;
            BPDeltaStep::Kept k;
            k.id = r.id;
            k.hasImage = r.hasImage;
            k.image = r.image;
            k.imageVersion = r.imageVersion;
            const int sr = _store.findRow(r.key);
            for (const BPColumn &c : columns) {
                const int sc = sr >= 0 ? _store.findColumn(c.key) : -1;
                if (sc < 0)
                    continue;
                if (const std::optional<QString> t = _store.value(sr, sc, Kind::Typed))
                    k.typed.append({sc, *t});
                if (const std::optional<QString> p = _store.value(sr, sc, Kind::Picked))
                    k.picked.append({sc, *p});
            }
            step.kept.push_back(std::move(k));
            keys.insert(r.key);
            _store.dropRow(r.key);
        }
        const auto ofRows = [&keys](const QString &cellKey) {
            const qsizetype bar = cellKey.indexOf(QLatin1Char('|'));
            return bar >= 0 && keys.contains(cellKey.left(bar));
        };
        for (QMap<QString, QString> *map : {&_errors, &_warnings})
            for (auto it = map->begin(); it != map->end();)
                it = ofRows(it.key()) ? map->erase(it) : std::next(it);
        for (QSet<QString> *set : {&_cleared, &m_changed})
            for (auto it = set->begin(); it != set->end();)
                it = ofRows(*it) ? set->erase(it) : std::next(it);
        for (QSet<QString> *set : {&_errorRows, &_warnRows, &m_named, &m_imageChanged, &_selected})
            set->subtract(keys);
        _rows.erase(first, last);
        m_byKey.clear();
    } else if (forward && !step.kept.empty()) {
        const int at = std::min(step.rowsBefore, rowCount());
        std::vector<std::unique_ptr<BPRow>> back;
        back.reserve(step.kept.size());
        for (const BPDeltaStep::Kept &k : step.kept) {
            auto row = std::make_unique<BPRow>();
            row->id = k.id;
            row->isNew = true;
            row->hasImage = k.hasImage;
            row->image = k.image;
            row->imageVersion = k.imageVersion;
            _usedIds.insert(row->id);
            const int sr = _store.internRow(row->key);
            for (const auto &[col, text] : k.typed)
                _store.set(sr, col, Kind::Typed, text);
            for (const auto &[col, value] : k.picked)
                _store.set(sr, col, Kind::Picked, value);
            back.push_back(std::move(row));
        }
        step.kept.clear();
        _rows.insert(_rows.begin() + at, std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
        m_byKey.clear();
    }
    // The cells of the rows that were there before the command: each swaps its value with the
    // grid's.
    for (BPDeltaStep::Cell &c : step.cells) {
        if (c.pos >= rowCount())
            continue;
        const int sr = _store.internRow(_rows[size_t(c.pos)]->key);
        std::optional<QString> now = _store.value(sr, c.col, c.kind);
        _store.set(sr, c.col, c.kind, c.value);
        c.value = std::move(now);
    }
    std::swap(_cleared, step.cleared);
    // As a restored snapshot leaves the grid: no findings, no open editor; in add mode no
    // selection (its rows were rebuilt), in edit mode an empty selection bar.
    if (_isEdit()) {
        _store.dropRow(_bulkRow.key);
    } else if (!_selected.isEmpty()) {
        _selected.clear();
        emit selectionChanged();
    }
    _clearIssues();
    _editing.clear();
    _recountAll();
    markVisibleStale();
}
