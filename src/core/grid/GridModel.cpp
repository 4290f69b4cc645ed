/*
 * Presents a bulk grid as a Qt table whose values live in a cell store and whose rules come from
 * the config's callbacks. Rows carry three numbers: the view row on screen, the grid row the
 * callbacks take, and the store row interned for the row's key. rebuildVisible filters and sorts
 * grid rows into view rows, while store rows are looked up on first use. An edit goes to the
 * store, then to the touched callback, then out as dataChanged. After the grid's rows change,
 * rowsChanged or rowsAppended has to run before the model is read again.
 */
#include "core/grid/GridModel.h"

#include "core/grid/GridValidationMarks.h"

GridModel::GridModel(GridConfig config, GridCellStore *store, QObject *parent)
    : QAbstractTableModel(parent), m_config(std::move(config)), m_store(store)
{
    rebuildVisible();
    QStringList all;
    for (const GridColumn &c : m_config.catalogue)
        all.append(c.key);
    setColumns(all);
}

// The old marks are disconnected first, so that they no longer repaint this model. A change of
// marks repaints the whole grid, but only for the roles that marks can affect.
void GridModel::setMarks(GridValidationMarks *marks)
{
    if (m_marks)
        disconnect(m_marks, nullptr, this, nullptr);
    m_marks = marks;
    if (m_marks)
        connect(m_marks, &GridValidationMarks::marksChanged, this, [this] {
            // An empty table has no corner cells to build the two indexes from.
            if (rowCount() > 0 && columnCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                                 {ErrorRole, WarningRole, FillRole});
        });
}

// Shows the columns in the order of keys. A key that is not in the catalogue is passed over, and a
// repeated one is shown once: "b", "x", "b" with no "x" in the catalogue gives the single column
// "b". m_columns (catalogue positions) and m_storeCols (store ids) are filled side by side and
// must keep the same length and order, because a view column indexes both.
void GridModel::setColumns(const QStringList &keys)
{
    beginResetModel();
    m_columns.clear();
    m_storeCols.clear();
    for (const QString &key : keys) {
        for (int i = 0; i < m_config.catalogue.size(); ++i) {
            if (m_config.catalogue[i].key == key && !m_columns.contains(i)) {
                m_columns.append(i);
                m_storeCols.append(m_store->internColumn(key));
                break;
            }
        }
    }
    endResetModel();
}

QStringList GridModel::columnKeys() const
{
    QStringList out;
    for (const int c : m_columns)
        out.append(m_config.catalogue[c].key);
    return out;
}

void GridModel::rowsChanged()
{
    beginResetModel();
    rebuildVisible();
    endResetModel();
}

// Call it after the grid has the new rows, since rowCount must already include them. With 3 rows
// known and 2 appended, n is 5 and first is 3, which matches m_storeRows, so view rows 3 and 4 are
// inserted without a reset.
void GridModel::rowsAppended(int count)
{
    const int n = m_config.rowCount ? m_config.rowCount() : 0;
    const int first = n - count;
    // The short way holds only while view and grid rows are the same. A sort or a search could put
    // the new rows elsewhere or hide them, and a first that differs from the known size means
    // other rows changed too; these cases rebuild everything.
    if (count <= 0 || first != m_storeRows.size() || m_config.sort || !m_query.trimmed().isEmpty()) {
        rowsChanged();
        return;
    }
    const int view = int(m_visible.size());
    // m_visible may grow only after this call, because rowCount is read from it and has to give
    // the old count until then.
    beginInsertRows({}, view, view + count - 1);
    m_storeRows.resize(n, -1);
    m_viewOfGrid.resize(n, -1);
    for (int r = first; r < n; ++r) {
        m_viewOfGrid[r] = int(m_visible.size());
        m_visible.append(r);
    }
    endInsertRows();
}

void GridModel::setSearch(const QString &query)
{
    if (query == m_query)
        return;
    beginResetModel();
    m_query = query;
    rebuildVisible();
    endResetModel();
}

// Runs inside a model reset, or from the constructor before a view can be attached. The store row
// caches are emptied because a grid row may now have another key. Example: of 4 rows the search
// keeps 1 and 3 and the sort turns them round, so m_visible is {3, 1} and m_viewOfGrid is {-1, 1,
// -1, 0}.
void GridModel::rebuildVisible()
{
    const int n = m_config.rowCount ? m_config.rowCount() : 0;
    m_storeRows.fill(-1, n);
    m_gridOfStoreRow.clear();
    m_visible.clear();
    m_visible.reserve(n);
    const bool filter = !m_query.trimmed().isEmpty() && m_config.matches;
    for (int r = 0; r < n; ++r)
        if (!filter || m_config.matches(r, m_query))
            m_visible.append(r);
    if (m_config.sort)
        m_config.sort(m_visible);
    // Filled after the sort, which reorders m_visible in place; rows hidden by the search keep -1.
    m_viewOfGrid.fill(-1, n);
    for (int v = 0; v < m_visible.size(); ++v)
        m_viewOfGrid[m_visible[v]] = v;
}

// Interns the row's key on first use and caches the id in both directions, even though the method
// is const. The reverse entry is what lets viewRowOfStoreRow find the row later. Without a rowKey
// callback the grid row's number is the key, so entries then belong to a position and not to a
// row.
int GridModel::storeRowOfGrid(int gridRow) const
{
    if (gridRow < 0 || gridRow >= m_storeRows.size())
        return -1;
    int &id = m_storeRows[gridRow];
    if (id < 0) {
        id = m_store->internRow(m_config.rowKey ? m_config.rowKey(gridRow) : QString::number(gridRow));
        // Store ids need not follow grid order: id 7 arriving first makes the list 8 long, with -1
        // in the other places.
        if (size_t(id) >= m_gridOfStoreRow.size())
            m_gridOfStoreRow.resize(size_t(id) + 1, -1);
        m_gridOfStoreRow[size_t(id)] = gridRow;
    }
    return id;
}

int GridModel::viewRowOfStoreRow(int storeRow) const
{
    if (storeRow < 0 || size_t(storeRow) >= m_gridOfStoreRow.size())
        return -1; // never asked for by this model, so not shown yet
    const int g = m_gridOfStoreRow[size_t(storeRow)];
    // A row known to the model but hidden by the search gives -1 here as well.
    return g < 0 ? -1 : m_viewOfGrid[g];
}

int GridModel::viewRowOfGridRow(int row) const
{
    return row >= 0 && row < m_viewOfGrid.size() ? m_viewOfGrid[row] : -1;
}

QStringList GridModel::visibleRowKeys() const
{
    QStringList out;
    out.reserve(m_visible.size());
    for (const int r : m_visible)
        out.append(m_store->rowKey(storeRowOfGrid(r)));
    return out;
}

int GridModel::storeRow(int viewRow) const { return storeRowOfGrid(gridRow(viewRow)); }

bool GridModel::isHeaderRow(int viewRow) const
{
    const int r = gridRow(viewRow);
    return r >= 0 && m_config.isHeaderRow && m_config.isHeaderRow(r);
}

// Cells outside the table and cells of header rows are closed before the config is asked, so its
// callback sees only real entry cells. Editing, pasting and the search for open rows rely on this.
GridCellState GridModel::cellState(int viewRow, int viewCol) const
{
    GridCellState s;
    const int r = gridRow(viewRow);
    if (r < 0 || viewCol < 0 || viewCol >= m_columns.size()) {
        s.open = false;
        return s;
    }
    if (isHeaderRow(viewRow)) {
        s.open = false;
        return s;
    }
    if (m_config.cellState)
        s = m_config.cellState(r, column(viewCol));
    return s;
}

// A picker with no entry and one holding an empty pick both give an empty text; HasEntryRole tells
// them apart.
QString GridModel::entry(int viewRow, int viewCol) const
{
    const int sr = storeRow(viewRow);
    if (sr < 0 || viewCol < 0 || viewCol >= m_columns.size())
        return QString();
    const int sc = m_storeCols[viewCol];
    if (column(viewCol).isTyped())
        return m_store->typed(sr, sc);
    return m_store->picked(sr, sc).value_or(QString());
}

QString GridModel::cellKey(int viewRow, int viewCol) const
{
    return m_store->cellKey(storeRow(viewRow), m_storeCols[viewCol]);
}

// The search starts below viewRow, so -1 finds the first open row of the column.
int GridModel::nextOpenRow(int viewRow, int viewCol) const
{
    for (int v = viewRow + 1; v < m_visible.size(); ++v)
        if (cellState(v, viewCol).enterable())
            return v;
    return -1;
}

int GridModel::previousOpenRow(int viewRow, int viewCol) const
{
    for (int v = viewRow - 1; v >= 0; --v)
        if (cellState(v, viewCol).enterable())
            return v;
    return -1;
}

// Does not look at whether the cell is open; setData checks that before calling. When the store
// reports no change, neither touched nor dataChanged runs.
bool GridModel::setEntry(int viewRow, int viewCol, const std::optional<QString> &value)
{
    const int sr = storeRow(viewRow);
    if (sr < 0 || viewCol < 0 || viewCol >= m_columns.size())
        return false;
    const GridColumn &col = column(viewCol);
    const bool changed = m_store->set(sr, m_storeCols[viewCol],
                                      col.isTyped() ? GridCellStore::Kind::Typed : GridCellStore::Kind::Picked, value);
    if (!changed)
        return false;
    // Comes before dataChanged, so that views repaint with whatever the callback has updated.
    if (m_config.touched)
        m_config.touched(gridRow(viewRow), col);
    const QModelIndex i = index(viewRow, viewCol);
    emit dataChanged(i, i);
    return true;
}

// Lays the block over the visible rows from the given cell. What reaches past the last row or
// column is dropped without being counted: three lines pasted at row 8 of 10 fill rows 8 and 9. A
// closed cell still uses up its value, so the later ones stay aligned.
GridModel::PasteCount GridModel::pasteBlock(int viewRow, int viewCol, const QList<QStringList> &rows)
{
    PasteCount count;
    int lastRow = -1;
    int lastCol = -1;
    for (int i = 0; i < rows.size() && viewRow + i < m_visible.size(); ++i) {
        const QStringList &cells = rows[i];
        const int v = viewRow + i;
        const int sr = storeRow(v);
        for (int j = 0; j < cells.size() && viewCol + j < m_columns.size(); ++j) {
            const int c = viewCol + j;
            const QString value = cells[j].trimmed();
            // A blank cell leaves the existing entry alone and counts neither as filled nor as
            // skipped.
            if (value.isEmpty())
                continue;
            if (!cellState(v, c).enterable()) {
                ++count.skipped;
                continue;
            }
            const GridColumn &col = column(c);
            GridPasteOutcome outcome = GridPasteOutcome::Filled;
            if (m_config.paste) {
                outcome = m_config.paste(gridRow(v), col, value);
            } else if (col.isTyped()) {
                m_store->setTyped(sr, m_storeCols[c], value);
            } else {
                // A picker takes no raw text, so without a paste callback its cells are skipped.
                outcome = GridPasteOutcome::Skipped;
            }
            if (outcome == GridPasteOutcome::Filled) {
                ++count.filled;
                if (m_config.touched)
                    m_config.touched(gridRow(v), col);
                lastRow = qMax(lastRow, v);
                lastCol = qMax(lastCol, c);
            } else if (outcome == GridPasteOutcome::Skipped) {
                ++count.skipped;
            }
        }
    }
    // One signal covers the block up to the furthest filled row and column: fills at (4, 1) and
    // (3, 3) reach to (4, 3).
    if (lastRow >= 0)
        emit dataChanged(index(viewRow, viewCol), index(lastRow, lastCol));
    return count;
}

QList<QStringList> GridModel::exportBlock(int r1, int r2, int c1, int c2) const
{
    QList<QStringList> out;
    if (m_visible.isEmpty() || m_columns.isEmpty())
        return out;
    // The corners may come in either order and are clamped to the table: with 5 rows, 7 and 2
    // become 4 and 2, and rows 2 to 4 are exported.
    r1 = qBound(0, r1, int(m_visible.size()) - 1);
    r2 = qBound(0, r2, int(m_visible.size()) - 1);
    c1 = qBound(0, c1, int(m_columns.size()) - 1);
    c2 = qBound(0, c2, int(m_columns.size()) - 1);
    for (int v = qMin(r1, r2); v <= qMax(r1, r2); ++v) {
        QStringList line;
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c) {
            // Header rows and closed cells give empty texts instead of being left out, so the
            // block stays rectangular.
            if (isHeaderRow(v))
                line.append(QString());
            else if (m_config.exportValue)
                line.append(m_config.exportValue(gridRow(v), column(c)));
            else
                line.append(cellState(v, c).enterable() ? entry(v, c) : QString());
        }
        out.append(line);
    }
    return out;
}

void GridModel::entriesChanged(const QList<GridCellStore::Change> &changes) { notifyEntries(changes, true); }

// Looks the keys up without interning them, so an unknown key adds nothing to the store. True
// means both keys are known, not that the cell is on view.
bool GridModel::entryChanged(const QString &rowKey, const QString &columnKey)
{
    GridCellStore::Change change;
    change.row = m_store->findRow(rowKey);
    change.col = m_store->findColumn(columnKey);
    if (change.row < 0 || change.col < 0)
        return false;
    notifyEntries({change}, true);
    return true;
}

// Gathers the shown changes into one bounding rectangle: cells (1, 4) and (6, 2) give (1, 2) to
// (6, 4), unchanged cells between them included. With no change on view, bottom stays -1 and no
// signal is sent.
void GridModel::notifyEntries(const QList<GridCellStore::Change> &changes, bool touch)
{
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const GridCellStore::Change &c : changes) {
        const int v = viewRowOfStoreRow(c.row);
        const int col = int(m_storeCols.indexOf(c.col));
        if (touch && m_config.touched && c.row >= 0) {
            const int gr = gridRow(v);
            if (gr >= 0 && col >= 0)
                m_config.touched(gr, column(col));
        }
        if (v < 0 || col < 0)
            continue;
        top = qMin(top, v);
        bottom = qMax(bottom, v);
        left = qMin(left, col);
        right = qMax(right, col);
    }
    if (bottom >= 0)
        emit dataChanged(index(top, left), index(bottom, right));
}

// Collects in one pass what data() gives role by role. The hint is fetched only for an empty text,
// and the old value only on request and beside an entry.
GridModel::CellView GridModel::cellView(int viewRow, int viewCol, bool withOld) const
{
    CellView v;
    const int r = gridRow(viewRow);
    if (r < 0 || viewCol < 0 || viewCol >= m_columns.size())
        return v;
    v.header = isHeaderRow(viewRow);
    if (v.header)
        return v;
    const GridColumn &col = column(viewCol);
    v.kind = col.kind;
    v.state = m_config.cellState ? m_config.cellState(r, col) : GridCellState{};
    const int sr = storeRowOfGrid(r);
    const int sc = m_storeCols[viewCol];
    if (col.isTyped()) {
        v.entry = m_store->typed(sr, sc);
        // An empty typed text means no entry, whereas an empty pick is still an entry.
        v.hasEntry = !v.entry.isEmpty();
    } else {
        const std::optional<QString> picked = m_store->picked(sr, sc);
        v.hasEntry = picked.has_value();
        v.entry = picked.value_or(QString());
    }
    if (m_config.text)
        v.text = m_config.text(r, col, v.entry);
    else if (col.kind == GridKind::Picker && m_config.pickerSummary)
        v.text = m_config.pickerSummary(col, v.entry);
    else
        v.text = v.entry;
    if (v.text.isEmpty() && m_config.hint)
        v.hint = m_config.hint(r, col);
    if (withOld && v.hasEntry && m_config.oldValue)
        v.oldValue = m_config.oldValue(r, col);
    if (m_marks && !m_marks->isEmpty()) {
        // The cell key is made only on a marked row.
        const QString rowKey = m_store->rowKey(sr);
        if (m_marks->rowHasError(rowKey) || m_marks->rowHasWarning(rowKey)) {
            // Has to have the same form as the store's cellKey, which data() uses to look up the
            // same marks.
            const QString key = rowKey + QLatin1Char('|') + col.key;
            v.error = m_marks->error(key);
            v.warning = m_marks->warning(key);
        }
    }
    if (m_config.fill)
        v.fill = m_config.fill(r, col);
    if (m_config.textColor)
        v.textColor = m_config.textColor(r, col);
    v.align = (col.isNumeric() ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter;
    return v;
}

int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_visible.size()); }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

// Keeps the order used in cellView: the text callback, then the picker summary, then the raw
// entry. Change both together, or the two ways of reading a cell will differ.
QString GridModel::shownText(int viewRow, int viewCol) const
{
    const QString e = entry(viewRow, viewCol);
    if (m_config.text)
        return m_config.text(gridRow(viewRow), column(viewCol), e);
    const GridColumn &col = column(viewCol);
    if (col.kind == GridKind::Picker && m_config.pickerSummary)
        return m_config.pickerSummary(col, e);
    return e;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int v = index.row();
    const int c = index.column();
    const int r = gridRow(v);
    if (r < 0 || c < 0 || c >= m_columns.size())
        return {};
    const GridColumn &col = column(c);
    switch (role) {
    case Qt::DisplayRole:
        return isHeaderRow(v) ? QString() : shownText(v, c);
    case Qt::EditRole:
    case EntryRole:
        return entry(v, c);
    case HasEntryRole:
        return m_store->hasEntry(storeRow(v), m_storeCols[c]);
    case KindRole:
        return int(col.kind);
    case OpenRole:
        return cellState(v, c).enterable();
    case LockReasonRole:
        return cellState(v, c).lockReason;
    case DashRole:
        return cellState(v, c).dash;
    case HeaderRowRole:
        return isHeaderRow(v);
    case HeaderTextRole:
        return isHeaderRow(v) && m_config.headerText ? m_config.headerText(r) : QString();
    // Unlike cellView, this role and OldValueRole ask the callback whether or not the cell has a
    // text or an entry.
    case HintRole:
        return m_config.hint ? m_config.hint(r, col) : QString();
    case OldValueRole:
        return m_config.oldValue ? m_config.oldValue(r, col) : QString();
    case ErrorRole:
        return m_marks ? m_marks->error(cellKey(v, c)) : QString();
    case WarningRole:
        return m_marks ? m_marks->warning(cellKey(v, c)) : QString();
    case FillRole:
        return m_config.fill ? QVariant(m_config.fill(r, col)) : QVariant();
    case TextColorRole:
        return m_config.textColor ? QVariant(m_config.textColor(r, col)) : QVariant();
    case CellKeyRole:
        return cellKey(v, c);
    case ColumnKeyRole:
        return col.key;
    case RowKeyRole:
        return m_store->rowKey(storeRow(v));
    case Qt::TextAlignmentRole:
        return int((col.isNumeric() ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != EntryRole))
        return false;
    if (!cellState(index.row(), index.column()).enterable())
        return false;
    // A null variant is passed on as no value, which the store receives as something other than a
    // text.
    return setEntry(index.row(), index.column(), value.isNull() ? std::nullopt : std::optional(value.toString()));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return column(section).title;
        if (role == ColumnKeyRole)
            return column(section).key;
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
        // The name follows the row through sort and search: with m_visible {3, 1}, section 0 is
        // named after grid row 3.
        const int r = gridRow(section);
        return r >= 0 && m_config.rowName ? m_config.rowName(r) : QString();
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Closed cells and header rows stay selectable, so a selection can run across them; they only
    // lack the editable flag.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (cellState(index.row(), index.column()).enterable())
        f |= Qt::ItemIsEditable;
    return f;
}
