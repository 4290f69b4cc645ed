#pragma once

#include "bulk/BPColumns.h"
#include "bulk/BPRow.h"
#include "core/grid/GridCellStore.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The bulk person entry without its widgets: in add mode new persons, in edit mode the persons
// chosen in the person list. It holds the rows, the shown columns, every cell's text (typed
// texts and picked values in one cell store, by row key and column key), the loaded persons'
// stored values, the cells the user emptied on purpose and the count the app bar shows. The
// screen draws from it and writes through it.
class _ActivityBulkPersonState : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 5000;

    // ids: the persons to edit, none for add mode.
    explicit _ActivityBulkPersonState(QList<qint64> ids = {}, int startRows = 5, QObject *parent = nullptr);
    ~_ActivityBulkPersonState() override;

    // The opening steps that need no window: column caches emptied, pending groups forgotten,
    // the default columns, and in edit mode the persons loaded.
    void initState();
    bool _isEdit() const { return !m_ids.isEmpty(); }
    const QList<qint64> &ids() const { return m_ids; }
    int startRows() const { return m_startRows; }

    // Of the given ids, those the employee may edit (the person editor's rule); *left gets how
    // many were left out.
    static QList<qint64> _editableIds(const QList<qint64> &ids, int *left = nullptr);

    // Columns.
    QList<BPColumn> _availableColumns() const;
    const QList<BPColumn> &_allColumns();

    // Rows. A row leaves through removeRowAt or clearRows, which drop its data and forget it
    // in the key map.
    int rowCount() const { return int(_rows.size()); }
    BPRow *row(int index) const { return _rows[size_t(index)].get(); }
    int indexOf(const BPRow *row) const;
    BPRow *rowByKey(const QString &key) const;
    void appendRow(std::unique_ptr<BPRow> row);
    void removeRowAt(int index);
    void clearRows();

    // Cells.
    static QString _ck(const BPRow &row, const BPColumn &column);
    // What the user typed or picked (the empty text when nothing).
    QString _typed(const BPRow &row, const BPColumn &column) const;
    QString _typedKey(const BPRow &row, const QString &columnKey) const;
    // A loaded person's stored value as text; the empty text for a new row.
    QString _current(const BPRow &row, const BPColumn &column) const;
    QString _current(const BPRow &row, const QString &columnKey) const;
    // The value a save would see: "" when cleared, else the typed text when not blank, else the
    // stored one.
    QString _effective(const BPRow &row, const BPColumn &column) const;
    QString _effectiveKey(const BPRow &row, const QString &columnKey) const;
    struct CellRef
    {
        int row = -1;
        int col = -1;
    };
    CellRef _ctrl(const BPRow &row, const BPColumn &column);
    void _set(BPRow &row, const BPColumn &column, const QString &text);
    // What the open editor holds now, written as it is.
    void _setFromEditor(BPRow &row, const BPColumn &column, const QString &text);
    void _onTyped(BPRow &row, const BPColumn &column);
    // Empties the cell; on a loaded person with a stored value the cell is marked cleared, so
    // that a save empties the stored value.
    void _markClear(BPRow &row, const BPColumn &column);
    bool _isChanged(const BPRow &row, const BPColumn &column) const;
    bool _imageChanged(const BPRow &row) const;
    // Counted over every row and column.
    int _changedCount() const;
    void _recount();
    // Every row's marks counted afresh: after the rows, the clear marks or the removed pictures
    // were replaced, or cells were written with _filling set.
    void _recountAll();
    int filledCount() const { return _filledCount; }
    bool _isRowFilled(const BPRow &row) const;
    bool anyRowFilled() const;
    void _ensureTail();
    qint64 _newId();
    bool _idExists(qint64 id) const;
    std::unique_ptr<BPRow> _makeRow();
    // Adds up to n rows in add mode, stopping at the row limit (with a notice).
    void _addRows(int n);
    void _dropRowData(const BPRow &row);
    void _loadPersons();
    // A picture given to the row (empty bytes take it away).
    void _setPicture(BPRow &row, const QByteArray &bytes);

    // Search and the rows it keeps.
    static QString normaliseQuery(const QString &search);
    bool matches(const BPRow &row, const QString &normalisedQuery) const;
    const QList<BPRow *> &_visible();
    void setSearch(const QString &search);
    QString search() const { return _search; }
    void markVisibleStale();

    // The shown text of a stored or picked value.
    QString _display(const BPColumn &column, const QString &value) const;

    // Undo, drafts and checks; the grid calls them at every edit.
    void _armUndo(const QString &cellKey);
    void _commitArmedUndo(const QString &cellKey);
    void _pushUndo();
    void _scheduleDraft();
    void _scheduleRevalidate();

    GridCellStore *store() { return &_store; }
    const GridCellStore *store() const { return &_store; }

    // Called with each person row the load reads (tests make it throw to stop the load).
    static void setLoadProbe(std::function<void(qint64 personId)> probe);

    // The screen's fields.
    std::vector<std::unique_ptr<BPRow>> _rows;
    QSet<qint64> _usedIds;
    BPColumn _nameColumn;
    QList<BPColumn> _columns;
    BPRow _bulkRow;
    QMap<QString, QString> _errors;
    QMap<QString, QString> _warnings;
    QSet<QString> _cleared;
    QSet<QString> _selected;
    QSet<QString> _errorRows;
    QSet<QString> _warnRows;
    QSet<QString> _imageRemoved;
    QSet<QString> _imageStaged;
    QString _editing;
    int _dateType = 0;
    bool _saving = false;
    bool _filling = false;
    bool _narrow = false;
    bool _nameCollapsed = false;
    bool _collapseByUser = false;
    bool _dragOver = false;
    bool _autoAddRow = true;
    bool _autoDraft = true;
    QString _dragRowKey;

signals:
    void filledCountChanged(int count);
    // Rows were removed or replaced, or the search changed: the shown list is made again.
    void rowsChanged();
    // Rows were added at the end (the shown list grows without being made again).
    void rowsAppended(int count);
    // A cell was written by the grid itself: the view repaints it.
    void cellWritten(BPRow *row, const QString &columnKey);
    void notice(const QString &text);

private:
    // Follows one cell's changed state, so that the count needs no pass over the rows.
    void noteCell(const BPRow &row, const BPColumn &column);
    void noteName(const BPRow &row);
    void noteImage(const BPRow &row);
    void afterPick(BPRow &row);

    QList<qint64> m_ids;
    int m_startRows;
    GridCellStore _store;
    int _filledCount = 0;
    QList<BPRow *> _visibleCache;
    bool _visibleStale = true;
    QString _search;
    std::optional<QList<BPColumn>> _allColumnsCache;
    bool m_tailPending = false;
    mutable QHash<QString, BPRow *> m_byKey;
    // Edit mode: the changed cells and the rows whose picture changed; add mode: named rows.
    QSet<QString> m_changed;
    QSet<QString> m_imageChanged;
    QSet<QString> m_named;
};
