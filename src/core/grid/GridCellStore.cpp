/*
 * Holds grid entries in one vector per row, sorted by column id and then kind, so that reads are
 * binary searches once the text keys have been turned into ids. An id is a position in the row or
 * column vectors and is not taken back, which keeps it valid for the store's life. Single writes
 * pass through set, which notes the old value before changing it and keeps the running count
 * right. A recording runs from beginRecording to endRecording, which compares the noted values
 * with what the cells hold by then.
 */
#include "core/grid/GridCellStore.h"

#include <algorithm>

int GridCellStore::internRow(const QString &rowKey)
{
    // One look-up: a new key's slot comes back unset.
    RowId &slot = m_rowIds[rowKey];
    if (slot.id >= 0)
        return slot.id;
    // The id is the row's index, so m_rows and m_rowKeys must grow together: the first key gets 0,
    // the next 1. The slot reference stays good because nothing else is inserted into m_rowIds
    // before it is filled.
    const int id = int(m_rows.size());
    m_rows.emplace_back();
    m_rowKeys.push_back(rowKey);
    slot.id = id;
    return id;
}

void GridCellStore::reserveRows(qsizetype more)
{
    if (more <= 0)
        return;
    const size_t wanted = m_rows.size() + size_t(more);
    // With 1000 rows filling a capacity of 1000 and 10 more asked for, wanted is 1010 and the room
    // becomes 1500.
    if (m_rows.capacity() < wanted) {
        // Grown by at least half again, so that many small runs do not move the rows each time.
        const size_t room = std::max(wanted, m_rows.capacity() + m_rows.capacity() / 2);
        m_rows.reserve(room);
        m_rowKeys.reserve(room);
    }
    m_rowIds.reserve(qsizetype(wanted));
}

void GridCellStore::reserveCells(int row, qsizetype cells)
{
    // The number is the row's whole cell count, not an addition to what it holds.
    if (row >= 0 && size_t(row) < m_rows.size() && cells > 0)
        m_rows[size_t(row)].cells.reserve(size_t(cells));
}

int GridCellStore::findRow(const QString &rowKey) const
{
    const auto it = m_rowIds.constFind(rowKey);
    return it == m_rowIds.constEnd() ? -1 : it->id;
}

QString GridCellStore::rowKey(int row) const
{
    return row >= 0 && size_t(row) < m_rowKeys.size() ? m_rowKeys[size_t(row)] : QString();
}

int GridCellStore::internColumn(const QString &columnKey)
{
    const auto it = m_colIds.constFind(columnKey);
    if (it != m_colIds.constEnd())
        return *it;
    const int id = int(m_colKeys.size());
    m_colKeys.push_back(columnKey);
    m_colIds.insert(columnKey, id);
    return id;
}

int GridCellStore::findColumn(const QString &columnKey) const { return m_colIds.value(columnKey, -1); }

QString GridCellStore::columnKey(int col) const
{
    return col >= 0 && size_t(col) < m_colKeys.size() ? m_colKeys[size_t(col)] : QString();
}

void GridCellStore::setBulkRow(int row, bool bulk)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    Row &r = m_rows[size_t(row)];
    if (r.bulk == bulk)
        return;
    r.bulk = bulk;
    // m_count leaves bulk rows out, so flagging a row with 3 cells takes 3 off and unflagging it
    // puts them back. The early return above keeps a repeated call from counting them twice.
    m_count += bulk ? -qsizetype(r.cells.size()) : qsizetype(r.cells.size());
}

bool GridCellStore::isBulkRow(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() && m_rows[size_t(row)].bulk;
}

namespace {
// Gives the first cell not below (col, kind) in the row's sort order, which may be the end or
// another cell, so callers must check it before use. A template, so that const and writable
// vectors both work.
template <typename Cells>
auto findCell(Cells &cells, int col, GridCellStore::Kind kind)
{
    return std::lower_bound(cells.begin(), cells.end(), std::pair(col, kind), [](const auto &c, const auto &k) {
        return c.col < k.first || (c.col == k.first && c.kind < k.second);
    });
}
} // namespace

std::optional<QString> GridCellStore::value(int row, int col, Kind kind) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return std::nullopt;
    const auto &cells = m_rows[size_t(row)].cells;
    const auto it = findCell(cells, col, kind);
    if (it == cells.end() || it->col != col || it->kind != kind)
        return std::nullopt;
    return it->value;
}

QString GridCellStore::typed(int row, int col) const { return value(row, col, Kind::Typed).value_or(QString()); }

std::optional<QString> GridCellStore::picked(int row, int col) const { return value(row, col, Kind::Picked); }

QString GridCellStore::entry(const QString &rowKey, const QString &columnKey, bool typedText) const
{
    const int r = findRow(rowKey);
    const int c = findColumn(columnKey);
    if (r < 0 || c < 0)
        return QString();
    return typedText ? typed(r, c) : picked(r, c).value_or(QString());
}

bool GridCellStore::hasEntry(int row, int col) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    const auto &cells = m_rows[size_t(row)].cells;
    // Typed sorts before Picked, so this search lands on the column's first entry whichever kind
    // it is, and only the column needs comparing.
    const auto it = findCell(cells, col, Kind::Typed);
    return it != cells.end() && it->col == col;
}

// Keeps only the first old value of an entry per recording. It must run before the cell changes,
// because flagOf asks the grid for the flag as it stands now.
void GridCellStore::note(int row, int col, Kind kind, const std::optional<QString> &before)
{
    const quint64 k = pack(row, col, kind);
    if (m_recordIndex.contains(k))
        return;
    m_recordIndex.insert(k, m_recorded.size());
    m_recorded.append(Change{row, col, kind, before, std::nullopt, flagOf(row, col)});
}

bool GridCellStore::set(int row, int col, Kind kind, const std::optional<QString> &v)
{
    if (row < 0 || size_t(row) >= m_rows.size() || col < 0)
        return false;
    const bool remove = !v || (kind == Kind::Typed && v->isEmpty());
    Row &r = m_rows[size_t(row)];
    auto &cells = r.cells;
    // Writes come mostly in column order: try the end first.
    auto it = (!cells.empty() && (cells.back().col < col || (cells.back().col == col && cells.back().kind < kind)))
                  ? cells.end()
                  : findCell(cells, col, kind);
    const bool exists = it != cells.end() && it->col == col && it->kind == kind;
    if (remove) {
        if (!exists)
            return false;
        if (m_recording && !r.bulk)
            note(row, col, kind, it->value);
        cells.erase(it);
        if (!r.bulk)
            --m_count;
        return true;
    }
    if (exists) {
        if (it->value == *v)
            return false;
        if (m_recording && !r.bulk)
            note(row, col, kind, it->value);
        it->value = *v;
        return true;
    }
    if (m_recording && !r.bulk)
        note(row, col, kind, std::nullopt);
    // The iterator is the sorted place for the new cell, so the row stays ordered for later
    // searches.
    cells.insert(it, Cell{col, kind, *v});
    if (!r.bulk)
        ++m_count;
    return true;
}

// Empties the row but keeps its id, key and bulk flag, so the same id can be written again.
void GridCellStore::dropRow(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    Row &r = m_rows[size_t(row)];
    if (m_recording && !r.bulk)
        for (const Cell &c : r.cells)
            note(row, c.col, c.kind, c.value);
    if (!r.bulk)
        m_count -= qsizetype(r.cells.size());
    // A dropped row's room goes back too: a grid's rows are dropped for good far more often
    // than they come back, and the new rows that follow take it up.
    std::vector<Cell>().swap(r.cells);
}

bool GridCellStore::dropRow(const QString &rowKey)
{
    const int row = findRow(rowKey);
    if (row < 0)
        return false;
    dropRow(row);
    return true;
}

// Row and column ids and the bulk flags stay, and the rows keep their cell memory, unlike in
// dropRow.
void GridCellStore::clear()
{
    for (Row &r : m_rows)
        r.cells.clear();
    m_count = 0;
}

QString GridCellStore::cellKey(int row, int col) const { return rowKey(row) + QLatin1Char('|') + columnKey(col); }

QString GridCellStore::entryKey(int row, int col, Kind kind) const
{
    return (kind == Kind::Typed ? QStringLiteral("T|") : QStringLiteral("V|")) + cellKey(row, col);
}

// The outputs may already be written when the result is false, so they count only after true.
bool GridCellStore::parseEntryKey(const QString &key, int *row, int *col, Kind *kind) const
{
    if (key.size() < 3 || key[1] != QLatin1Char('|'))
        return false;
    if (key[0] == QLatin1Char('T'))
        *kind = Kind::Typed;
    else if (key[0] == QLatin1Char('V'))
        *kind = Kind::Picked;
    else
        return false;
    // Column keys hold no "|"; row keys may ("__bulk__|…" is never recorded, but stay exact).
    const qsizetype bar = key.lastIndexOf(QLatin1Char('|'));
    // In "T|sku5|sell_price" the last bar is at 6, which gives the 4 characters "sku5" and then
    // "sell_price". A bar at 1 or 2 means that the row part is missing or empty.
    if (bar <= 2)
        return false;
    *row = findRow(key.mid(2, bar - 2));
    *col = findColumn(key.mid(bar + 1));
    return *row >= 0 && *col >= 0;
}

// Goes by row id, then column id, then kind. The callback must not add or remove entries or rows,
// as the loops hold references into the vectors.
void GridCellStore::forEachEntry(const std::function<void(int, int, Kind, const QString &)> &fn) const
{
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].bulk)
            continue;
        for (const Cell &c : m_rows[r].cells)
            fn(int(r), c.col, c.kind, c.value);
    }
}

QMap<QString, QString> GridCellStore::snapshot() const
{
    QMap<QString, QString> out;
    forEachEntry([&](int row, int col, Kind kind, const QString &v) { out.insert(entryKey(row, col, kind), v); });
    return out;
}

void GridCellStore::beginRecording()
{
    m_recording = true;
    m_recordIndex.clear();
    m_recordIndex.reserve(1024);
    m_recorded.clear();
}

QList<GridCellStore::Change> GridCellStore::endRecording()
{
    m_recording = false;
    QList<Change> out;
    out.reserve(m_recorded.size());
    for (Change &c : m_recorded) {
        c.after = value(c.row, c.col, c.kind);
        // An entry set from "A" to "B" and back to "A" has equal values here and is left out.
        if (c.before != c.after)
            out.append(std::move(c));
    }
    m_recorded.clear();
    m_recordIndex.clear();
    return out;
}
