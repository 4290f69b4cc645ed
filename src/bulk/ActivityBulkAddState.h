#pragma once

#include "bulk/BAColumns.h"
#include "bulk/BADefaults.h"
#include "bulk/BADefaultsResult.h"
#include "bulk/BADraft.h"
#include "bulk/BAImport.h"
#include "bulk/BARow.h"
#include "bulk/BASkuTools.h"
#include "core/Decimal.h"
#include "core/grid/GridCellStore.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridRowSearch.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The bulk product entry without its widgets: the rows, the chosen columns, every cell's text
// (typed texts and picked values in one cell store, by row key and column key) and the rules
// that react to typing. The screen draws from it and writes through it.
class GridHistory;
class GridValidationMarks;
struct BASaveOutcome;

class _ActivityBulkAddState : public QObject, public GridRowSearch<_ActivityBulkAddState, BARow>
{
    Q_OBJECT
    friend class GridRowSearch<_ActivityBulkAddState, BARow>;

public:
    static constexpr int kMaxRows = 5000;

    explicit _ActivityBulkAddState(int startRows = 5, QObject *parent = nullptr);
    ~_ActivityBulkAddState() override;

    // The opening steps that need no window: the store count for the catalogue, the options
    // and the default columns.
    void initState();
    static int _storeCount();

    // Rows.
    int rowCount() const { return int(_rows.size()); }
    BARow *row(int index) const { return _rows[size_t(index)].get(); }
    int indexOf(const BARow *row) const;
    BARow *rowByKey(const QString &key) const;
    void appendRow(std::unique_ptr<BARow> row);
    int startRows() const { return m_startRows; }

    // Cells.
    static QString _ck(const BARow &row, const BAColumn &column);
    QString _raw(const BARow &row, const BAColumn &column) const;
    QString _rawKey(const BARow &row, const QString &columnKey) const;
    Decimal _num(const BARow &row, const QString &columnKey) const;
    // The cell's place in the store, made on first use (the grid keeps no object per cell).
    struct CellRef
    {
        int row = -1;
        int col = -1;
    };
    CellRef _ctrl(const BARow &row, const BAColumn &column);
    void _set(BARow &row, const BAColumn &column, const QString &text);
    // _set on a cell already found, with the text in the form the cell stores.
    void _setAt(BARow &row, CellRef ref, const BAColumn &column, const QString &value);
    // What the open editor holds now, written as it is (the editor regroups numbers itself).
    void _setFromEditor(BARow &row, const BAColumn &column, const QString &text);
    void _onTyped(BARow &row, const BAColumn &column);
    // The open editor's caret moved; it reaches the typing reaction as a change of the cell,
    // except when it comes to the end of a text where it already stood.
    void _caretMoved(BARow &row, const BAColumn &column, bool atEnd);
    void _autoSell(BARow &row);
    std::optional<QString> _lockReason(const BARow &row, const BAColumn &column) const;
    static bool appliesTo(const BARow &row, const BAColumn &column);
    bool _cellOpen(const BARow &row, const BAColumn &column) const;
    bool _isRowFilled(const BARow &row) const;
    bool anyRowFilled() const;
    bool _hasName(const BARow &row) const;
    void _recount();
    int filledCount() const { return _filledCount; }
    void _ensureTail();
    qint64 _newId(bool sku = false);
    std::unique_ptr<BARow> _makeRow(bool applyDefaults = true);
    void _applyDefaultsOn(BARow &row);
    // The columns of the full list that have a default, with it, in order; and the filling of
    // one row's empty open cells from them (true when a cell was written).
    struct DefaultCell
    {
        BAColumn column;
        QString value; // in the form the cell stores
        int col = -1; // the column's id in the store
    };
    QList<DefaultCell> _defaultCells();
    bool _fillDefaults(BARow &row, const QList<DefaultCell> &cells, int storeRow = -1);
    // Adds up to n rows with the defaults, stopping at the row limit (with a notice).
    void _addRows(int n);
    // Empties the grid after an undo step: five fresh rows with the defaults.
    void _clearAll();
    // One undo step, then the value (its removal when blank) in that column of every row,
    // the ones the search hides and the variants included.
    void _setForAllRows(const BAColumn &column, const QString &value);
    BARow *_parentOf(const BARow &row) const;
    QList<BARow *> _skusOf(const BARow &row) const;
    const QList<BAColumn> &_allColumns();
    void _dropRowData(const BARow &row);
    // Every row gone with its data, its selection, findings, open editor and automatic prices.
    void _dropAllRows();

    // Search and the rows it keeps.
    bool matches(const BARow &row, const QString &normalisedQuery) const;
    static QString normaliseQuery(const QString &search);

    // The shown text of a stored value.
    QString _display(const BAColumn &column, const QString &value) const;

    // Undo and redo: whole-grid snapshots on the kit's history.
    GridHistory *history() const { return m_history; }
    int _historyTick() const;
    void _pushUndo();
    void _armUndo(const QString &cellKey);
    void _commitArmedUndo(const QString &cellKey);
    void _undoOnce();
    void _redoOnce();
    // The grid as a draft: every row for a snapshot, the filled ones for a draft.
    BADraftData _draftData(bool everyRow) const;
    QString _snapshot() const;
    static QString _encode(const BADraftData &data) { return BADraft::encode(data); }
    bool _restore(const QString &text);
    void _loadFrom(const BADraftData &data, bool withColumns);
    // Picture bytes given to a row, kept by row id beside the snapshots, so that undo and redo
    // give them back to the row.
    void _setPicture(BARow &row, const QByteArray &bytes);
    QByteArray heldPicture(qint64 rowId) const { return m_pictures.value(rowId); }

    // Drafts.
    GridDraftKeeper *keeper() const { return m_keeper; }
    void _scheduleDraft();
    // The option of automatic drafts: the delayed save and the save when the program stops
    // being active.
    void setAutoDraft(bool on);
    GridDraftKeeper::Result _saveDraft(bool silent = false);
    // After a save: the draft holds the rows still filled, and none when they cannot be stored.
    void _saveDraftAfterSave();

    // Checking: the rows a save takes (the filled ones, in grid order), the check that refills
    // the findings and returns the error texts, and the re-check half a second after a typed
    // change while findings are shown.
    QList<BARow *> _rowsToSave() const;
    QStringList _validate(const QList<BARow *> &rows);
    void _scheduleRevalidate();
    GridValidationMarks *marks() const { return m_marks; }
    bool _rowHasError(const BARow &row) const;
    bool _rowHasWarn(const BARow &row) const;
    QString _rowIssueText(const BARow &row) const;
    // The first `max` distinct warning texts, in the order their cells were marked.
    QStringList _warningTexts(int max) const;
    // The index in the shown rows of the first with an error, else with a warning; -1 when none.
    int _firstIssueIndex();
    // The writes of a confirmed save; when they succeed the saved rows leave the grid.
    BASaveOutcome _writeRows(const QList<BARow *> &rows);
    // The screen runs the save's dialogs: asked by Ctrl+S and the save button.
    void _save();
    void _pasteFromExcel();

    // The imports and the row pictures. Their windows are the page's: it fills these hooks (a
    // missing one answers nothing), so the state decides and the page only asks.
    using ImportAnswer = std::function<void(const std::optional<BAImportResult> &result)>;
    struct ImportUi
    {
        std::function<bool()> shown; // the page is still shown (none: true)
        std::function<void(ImportAnswer answer)> readClipboard;
        std::function<void(const QString &file, ImportAnswer answer)> readFile;
        std::function<void(const QString &title, const QString &text, std::function<void()> yes)> confirm;
        std::function<void(const QString &title, const QString &text)> message;
        std::function<void(const QString &address, std::function<void(const QString &error)> onError)> openUrl;
        std::function<QString()> pickImageFile; // one picture, gif included
        std::function<QStringList()> pickImageFiles; // the batch, no gif
        // The crop page on the bytes: the cropped JPEG, or nothing when it is left.
        std::function<void(const QByteArray &bytes, std::function<void(const QByteArray &jpeg)> answer)> crop;
        std::function<void(int files, std::function<void()> start)> confirmBatch;
    };
    ImportUi _importUi;
    bool _shown() const { return !_importUi.shown || _importUi.shown(); }
    void _importFile(const QString &file = {});
    void _applyImport(const std::optional<BAImportResult> &result);
    // Dropped files with the row under the drop point (none there).
    void _onDropFiles(const QStringList &files, BARow *dropRow);
    void _sampleFile();
    static QString _sampleAddress();

    QString _imgAddress(const BARow &row) const;
    void _pickImageFor(BARow &row);
    void _cropInto(BARow &row, const QString &file);
    void _applyImageTo(BARow &row, const QByteArray &bytes);
    void _removeImage(BARow &row);
    void _pickImages(const QStringList &dropped = {}, BARow *startRow = nullptr);
    // The batch's pairs of row key and file: matched by name first, the rest handed out.
    QList<std::pair<QString, QString>> _matchImages(const QStringList &files, BARow *startRow) const;
    void _runImageQueue(const QList<std::pair<QString, QString>> &pairs);
    // A picture file's bytes when it is small enough and decodes; empty otherwise.
    static QByteArray _readPictureFile(const QString &file);

    // Advanced products and their variants. The dialogs come through these hooks (the page
    // gives BASkuTools' dialogs); an answer that comes after the page closed changes nothing.
    struct SkuDialogs
    {
        using VariablesAnswer = std::function<void(const std::optional<QString> &)>;
        using CombosAnswer = std::function<void(const std::optional<QList<BASkuCombo>> &)>;
        std::function<void(const QString &variables, VariablesAnswer)> pickVariables;
        // At most `limit` combinations are asked for.
        std::function<void(const QString &variables, qint64 limit, CombosAnswer)> generate;
        std::function<bool()> shown;
    };
    void setSkuDialogs(SkuDialogs dialogs) { m_skuDialogs = std::move(dialogs); }
    std::unique_ptr<BARow> _makeSkuRow(const BARow &parent, const QString &attributes = QString(),
                                       const QString &nameSuffix = QString());
    int _lastIndexOfGroup(const BARow &row) const;
    void _generateSkus(BARow &row);
    // The rows of a confirmed generation, after the group; returns how many were made.
    int _insertSkus(BARow &row, const QList<BASkuCombo> &combos);
    void _addSku(BARow &row);
    // `done` runs once the attribute choice is answered (also when it is cancelled).
    void _makeAdvanced(BARow &row, std::function<void()> done = {});
    void _makeSimple(BARow &row);
    void _editVariables(BARow &row);
    void _duplicateSku(BARow &row);
    void _newAdvancedRow();

    // The selection: a set of row keys, so it outlives searches, redraws and column changes;
    // changing it records no step and keeps no draft.
    void _setSelected(const QString &key, bool on);
    void _toggleSelected(const QString &key);
    // Every row's key is selected (and there is a row).
    bool _allSelected() const;
    // Clears a full selection, else selects every row (also those the search hides).
    void _toggleSelectAll();
    void _clearSelection();
    // The selection bar: its values into every selected row where the cell is open, as one
    // step (the count of cells written; -1 when there was nothing to apply), and the removal
    // of the selected rows with the variants of selected product rows.
    int _applyBulk();
    void _deleteSelected();

    // The column tools: the selected rows (hidden ones included) when there are any, else the
    // rows the search shows, in grid order. Each tool that changes cells records one step.
    QList<BARow *> _targetRows();
    void _fillDown(const BAColumn &column);
    void _clearColumn(const BAColumn &column);
    // The column as clipboard text, its title first.
    QString _copyColumnText(const BAColumn &column);
    // Clipboard text into the column from the grid's first row on, adding rows up to the limit.
    void _pasteColumnText(const BAColumn &column, const QString &text);
    // The answers of the tools' dialogs, as typed; each returns the cells it wrote.
    int _roundColumnRun(const BAColumn &column, const QString &stepText);
    int _marginFromRun(const BAColumn &column, const QString &percentText);
    int _genBarcodesRun(const BAColumn &column, const QString &prefixText);
    int _genCodesRun(const BAColumn &column, const QString &prefixText, qint64 start);
    // Whether a row of the grid other than exceptRow holds the code: in the barcode column for
    // "bar_code", else in either code column.
    bool _codeUsedInPage(const QString &code, const BAColumn &column, const BARow *exceptRow) const;
    QString _lastCodePrefix;
    // The row menu's own actions. Deleting a product row takes its variants along and leaves
    // one fresh row when none is left; clearing keeps the row's kind, id, picture and variants;
    // a duplicate is a simple product row without code, barcode or picture.
    void _deleteRow(BARow &row);
    void _clearRow(BARow &row);
    void _insertBelow(BARow &row);
    void _duplicateRow(BARow &row);

    // The defaults of new rows. The dialog comes through the page's hook; its result replaces
    // the defaults and, when asked, fills the empty cells of the rows already in the grid.
    using DefaultsAnswer = std::function<void(const std::optional<BADefaultsResult> &result)>;
    std::function<void(const BADefaults &current, DefaultsAnswer answer)> _defaultsDialog;
    void _openDefaults();
    // One step without an undo step of its own; returns how many rows changed.
    int _applyDefaultsResult(const BADefaultsResult &result);
    // Every cell's text followed by "|", in the full column order: tells whether a row changed.
    QString _rowSignature(const BARow &row);

    GridCellStore *store() { return &_store; }
    const GridCellStore *store() const { return &_store; }

    // The screen's fields.
    BARow _bulkRow;
    QSet<qint64> _usedIds;
    BAColumn _nameColumn;
    QList<BAColumn> _columns;
    QSet<QString> _selected;
    QString _editing;
    bool _filling = false;
    QSet<QString> _autoSellCells;
    // Typed cells whose caret stands at the end of their text (a write by the grid puts it back).
    QSet<QString> _caretAtEnd;
    bool _autoSellWriting = false;
    BADefaults _defaults;
    QMap<QString, QString> _errors;
    QMap<QString, QString> _warnings;
    bool _narrow = false;
    bool _nameCollapsed = false;
    bool _collapseByUser = false;
    bool _autoAddRow = true;
    bool _numPad = false;
    bool _autoDraft = true;

signals:
    void filledCountChanged(int count);
    // Rows were added, removed or replaced, or the search changed: the shown list is made again.
    void rowsChanged();
    // A cell was written by the grid itself (the automatic sell price): the view repaints it.
    void cellWritten(BARow *row, const QString &columnKey);
    void notice(const QString &text);
    // Rows were added at the end (the shown list grows without being made again).
    void rowsAppended(int count);
    // The shown columns were replaced (a draft brought its own).
    void columnsChanged();
    void historyChanged();
    // The findings were made again (a check or a re-check): the marks are repainted.
    void findingsChanged();
    void saveAsked();
    // The selection changed (the bar follows it).
    void selectionChanged();

private:
    void noteName(const BARow &row);
    void recountAll();
    void onKeeperSaved(GridDraftKeeper::Result result, bool silent);

    int m_startRows;
    std::vector<std::unique_ptr<BARow>> _rows;
    GridCellStore _store;
    QSet<const BARow *> m_named; // rows whose name is not blank, kept as names change
    int _filledCount = 0;
    std::optional<QList<BAColumn>> _allColumnsCache;
    bool m_tailPending = false;
    mutable QHash<QString, BARow *> m_byKey;
    GridHistory *m_history = nullptr;
    SkuDialogs m_skuDialogs;
    bool skuShown() const { return !m_skuDialogs.shown || m_skuDialogs.shown(); }
    GridDraftKeeper *m_keeper = nullptr;
    QHash<qint64, QByteArray> m_pictures;
    bool m_saveFailureShown = false;
    // Set while one operation writes many cells and schedules the draft once at its end.
    bool m_draftDeferred = false;
    GridValidationMarks *m_marks = nullptr;
    QStringList m_errorOrder;
    QStringList m_warnOrder;
    void _clearAfterSave(const QList<BARow *> &saved);
};
