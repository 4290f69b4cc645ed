#pragma once

#include "core/grid/GridCellStore.h"
#include "core/grid/GridConfig.h"

#include <QAbstractTableModel>
#include <QStringList>

class GridValidationMarks;

// A bulk grid's cells as a table model: the visible rows (after the search and the order) by
// the chosen columns, their shown texts, states and marks, over the grid's configuration and
// its cell store. Typed texts are written through setData; a block of values through setBlock,
// as one change of the view.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        OpenRole, // bool: the cell can be entered
        LockReasonRole, // text, empty when not locked
        DashRole,
        HeaderRowRole,
        HeaderTextRole,
        HintRole,
        OldValueRole,
        EntryRole, // the typed text or picked value, as entered
        HasEntryRole,
        ErrorRole,
        WarningRole,
        FillRole,
        TextColorRole,
        CellKeyRole,
        ColumnKeyRole,
        RowKeyRole,
    };

    GridModel(GridConfig config, GridCellStore *store, QObject *parent = nullptr);

    const GridConfig &config() const { return m_config; }
    GridCellStore *store() const { return m_store; }
    void setMarks(GridValidationMarks *marks);

    // The chosen columns by key, in the order given; unknown keys are left out.
    void setColumns(const QStringList &keys);
    QStringList columnKeys() const;
    const GridColumn &column(int viewCol) const { return m_config.catalogue[m_columns[viewCol]]; }

    // The grid's rows changed (added, removed, reordered): the visible list is made again.
    void rowsChanged();
    // count rows were added at the end of the grid's rows: without a search they join the view
    // as inserted rows, so an open editor stays open; with one the view is made again.
    void rowsAppended(int count);
    void setSearch(const QString &query);
    QString search() const { return m_query; }

    int gridRow(int viewRow) const { return viewRow >= 0 && viewRow < m_visible.size() ? m_visible[viewRow] : -1; }
    int viewRowOfGridRow(int gridRow) const;
    QStringList visibleRowKeys() const;
    int storeRow(int viewRow) const;
    int storeColumn(int viewCol) const { return m_storeCols[viewCol]; }

    GridCellState cellState(int viewRow, int viewCol) const;
    bool isHeaderRow(int viewRow) const;
    QString entry(int viewRow, int viewCol) const;
    QString cellKey(int viewRow, int viewCol) const;

    // The next visible row below viewRow whose cell in viewCol can be entered (not a header, not
    // locked, not a dash); -1 when none.
    int nextOpenRow(int viewRow, int viewCol) const;
    int previousOpenRow(int viewRow, int viewCol) const;

    // Writes one entry of the cell (typed text for typed kinds, picked value otherwise).
    bool setEntry(int viewRow, int viewCol, const std::optional<QString> &value);
    // Pastes rows of values from (viewRow, viewCol) on, through the grid's paste rule; the
    // cells beyond the last row or column are left out. Returns the cells filled and skipped.
    struct PasteCount
    {
        int filled = 0;
        int skipped = 0;
    };
    PasteCount pasteBlock(int viewRow, int viewCol, const QList<QStringList> &rows);
    // The export texts of the block, rows r1..r2 by columns c1..c2.
    QList<QStringList> exportBlock(int r1, int r2, int c1, int c2) const;

    // Everything a painter needs of one cell, read in one pass (the roles of data() one by one
    // would ask the grid for the cell's state and marks several times).
    struct CellView
    {
        GridCellState state;
        bool header = false;
        bool hasEntry = false;
        GridKind kind = GridKind::Text;
        QString text;
        QString entry;
        QString hint;
        QString oldValue;
        QString error;
        QString warning;
        QColor fill;
        QColor textColor;
        Qt::Alignment align;
    };
    CellView cellView(int viewRow, int viewCol, bool withOld) const;

    // Entries that changed outside the model (undo, redo): the cells shown repaint.
    void entriesChanged(const QList<GridCellStore::Change> &changes);
    // The cells of the entries repainted, with no touched call (the grid has set its flags).
    void repaintEntries(const QList<GridCellStore::Change> &changes) { notifyEntries(changes, false); }
    // One entry that changed outside the model, by its row's and column's keys in the store, as
    // entriesChanged; false when the store knows no such row or column (nothing is told).
    bool entryChanged(const QString &rowKey, const QString &columnKey);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void notifyEntries(const QList<GridCellStore::Change> &changes, bool touch);
    void rebuildVisible();
    QString shownText(int viewRow, int viewCol) const;

    GridConfig m_config;
    GridCellStore *m_store;
    GridValidationMarks *m_marks = nullptr;
    QList<int> m_columns; // catalogue indexes
    QList<int> m_storeCols; // store ids of the chosen columns
    int storeRowOfGrid(int gridRow) const;
    int viewRowOfStoreRow(int storeRow) const;

    QList<int> m_visible; // grid rows shown, in order
    QList<int> m_viewOfGrid; // grid row -> view row, -1 when hidden
    // Store ids of the grid rows, made when a row is first asked for, so that a grid of
    // 30,000 rows makes no row keys before it paints.
    mutable QList<int> m_storeRows;
    mutable std::vector<int> m_gridOfStoreRow;
    QString m_query;
};
