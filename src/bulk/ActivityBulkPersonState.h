#pragma once

#include "bulk/BPColumns.h"
#include "bulk/BPContacts.h"
#include "bulk/BPDraft.h"
#include "bulk/BPImport.h"
#include "bulk/BPRow.h"
#include "bulk/BPSave.h"
#include "core/grid/GridCellStore.h"
#include "core/grid/GridPictures.h"
#include "core/grid/GridRowSearch.h"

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

class BPDeltaStep;
class GridDraftKeeper;
class GridHistory;
class QTimer;

// The bulk person entry without its widgets: in add mode new persons, in edit mode the persons
// chosen in the person list. It holds the rows, the shown columns, every cell's text (typed
// texts and picked values in one cell store, by row key and column key), the loaded persons'
// stored values, the cells the user emptied on purpose and the count the app bar shows. The
// screen draws from it and writes through it.
class _ActivityBulkPersonState : public QObject, public GridRowSearch<_ActivityBulkPersonState, BPRow>
{
    Q_OBJECT
    friend class GridRowSearch<_ActivityBulkPersonState, BPRow>;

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
    // Empties the grid in one undo step: in edit mode what was typed, picked or cleared (the
    // persons and their pictures stay), in add mode every row for five empty ones.
    void _clearAll();
    void _loadPersons();
    // A picture given to the row (empty bytes take it away).
    void _setPicture(BPRow &row, const QByteArray &bytes);

    // Search and the rows it keeps.
    static QString normaliseQuery(const QString &search);
    bool matches(const BPRow &row, const QString &normalisedQuery) const;

    // The shown text of a stored or picked value.
    QString _display(const BPColumn &column, const QString &value) const;

    // Undo, drafts and checks; the grid calls them at every edit.
    void _armUndo(const QString &cellKey);
    void _commitArmedUndo(const QString &cellKey);
    void _pushUndo();
    // The undo step of a command over many cells (paste, fill down, clearing a column, the
    // selection bar's apply): _beginDelta before it, _pushDelta after it. The step keeps only
    // the cells, clear marks and appended rows the command changed, by row position (a
    // restored snapshot keeps the rows' positions, not their keys); nothing changed, no step.
    // A command that writes each cell once may record its cells itself (_noteDeltaCell).
    void _beginDelta(bool ownCells = false, qsizetype expectedCells = 0);
    void _noteDeltaCell(int pos, int storeCol, GridCellStore::Kind kind, std::optional<QString> before);
    void _pushDelta();
    void _scheduleDraft();
    void _scheduleRevalidate();

    // Checks: the rows a save takes and what stops or asks before it (BPCheck); after the first
    // check the rows to save are checked again half a second after each edit.
    QList<BPRow *> _rowsToSave();
    QStringList _validate(const QList<BPRow *> &rows);
    void _clearIssues();
    bool _rowHasError(const BPRow &row) const { return _errorRows.contains(row.key); }
    bool _rowHasWarn(const BPRow &row) const { return _warnRows.contains(row.key); }
    QString _rowIssueText(const BPRow &row);
    // The warnings of these rows, each text once, in the order they first appear.
    QStringList _warningTexts(const QList<BPRow *> &rows);
    bool revalidatePending() const;

    // Undo and redo (whole-grid snapshots) and the draft of add mode.
    GridHistory *history();
    int _historyTick();
    void _undoOnce();
    void _redoOnce();
    BPDraftData _draftData(bool everyRow);
    QString _snapshot();
    bool _restore(const QString &text);
    void _applyData(const BPDraftData &data, bool withColumns);
    // The picture bytes given to new rows, kept by row id beside the snapshots.
    QByteArray heldPicture(qint64 rowId) const { return m_pictures.value(rowId); }
    GridDraftKeeper *keeper();
    void setAutoDraft(bool on);
    // True when the draft was stored (false also when there was nothing to store).
    bool _saveDraft(bool silent = false);
    // The stored draft to offer when add mode opens; none in edit mode.
    std::optional<BPDraftData> _draftOffer();

    // Saving. _prepareSave takes steps 1 to 7 of a save (the saving flag, the editor closed,
    // the rows, their checks); _writeAll writes the rows and brings the grid into its
    // after-save state.
    struct SavePlan
    {
        enum Kind { Busy, Nothing, Errors, Warnings, Ready } kind = Nothing;
        QStringList texts; // errors or warnings
        QList<BPRow *> rows;
        QString confirm; // the confirmation text
    };
    SavePlan _prepareSave();
    BPSave::Job _saveJob(const QList<BPRow *> &rows);
    struct SaveOutcome
    {
        BPSave::Result result;
        QString text; // the message shown after a successful save
        bool busy = false; // a save was already running: nothing was done
    };
    // The writing: the saving flag raised first (a save already running does nothing), the wait
    // overlay shown (showWait, by the page while it is shown), 60 ms for it to be painted, then
    // the rows (found again by their keys) written in one unit; answer gets the outcome.
    void _writeAll(const QList<BPRow *> &rows, std::function<void()> showWait,
                   std::function<void(const SaveOutcome &)> answer);
    // The same at once, without overlay and pause (tests and the benchmark).
    SaveOutcome _writeAll(const QList<BPRow *> &rows);
    QString _imgWorkAddress(const BPRow &row) const;
    void _cleanStaging();

    // Imports from a workbook or the clipboard (add mode only). The reading, the wizard and the
    // dialogs come through these hooks, which the page fills (BPImportUi); an answer that comes
    // after the page closed changes nothing.
    using ImportAnswer = std::function<void(const std::optional<BPImportResult> &result)>;
    struct ImportUi
    {
        std::function<bool()> shown; // the page is still shown (none: true)
        std::function<void(ImportAnswer answer)> readClipboard;
        std::function<void(const QString &file, ImportAnswer answer)> readFile; // file: none asks for one
        std::function<void(const QString &title, const QString &text, std::function<void()> yes)> confirm;
        std::function<void(const QString &title, const QString &text)> message;
    };
    ImportUi _importUi;
    void _pasteFromExcel();
    void _importFile(const QString &file = {});
    // The result's rows as new rows after the last filled one (or in place of all rows), as one
    // undo step; the notice tells what came in.
    void _applyImport(const std::optional<BPImportResult> &result);
    // Row actions of the row menu (add mode only but clearing), each one undo step.
    void _deleteRow(BPRow &row);
    void _clearRow(BPRow &row);
    void _insertBelow(BPRow &row);
    void _duplicateRow(BPRow &row);
    // The selection: one row's box, and the toggle over every row.
    void _setSelected(const BPRow &row, bool on);
    void _toggleSelectAll();
    void _clearSelection();
    // The selection bar: its values into every selected row (the count of written cells, -1
    // when the bar held nothing), and the selected rows removed (add mode).
    int _applyBulk();
    void _deleteSelected();
    // One row's picture: the stored file of the person, given in memory, taken away.
    QString _imgAddress(const BPRow &row) const;
    void _applyImageTo(BPRow &row, const QByteArray &bytes);
    void _removeImage(BPRow &row);
    // Commands over one column: the selected rows, else the rows the search shows.
    QList<BPRow *> _targetRows();
    void _fillDown(const BPColumn &column);
    // The column as clipboard text, its title on the first line.
    QString _copyColumn(const BPColumn &column);
    // Lines of the clipboard text into the column from the grid's first row down (add mode);
    // the rows written, -1 for a blank clipboard.
    int _pasteColumn(const BPColumn &column, const QString &clipboard);
    void _clearColumn(const BPColumn &column);

    // Leaving: the draft written silently when the program stops being active (add mode with
    // automatic drafts), the staged pictures of new rows deleted, and the last steps of a
    // screen that goes away (a pending draft written, staging files and pending groups gone).
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    void _discardNewImages();
    void dispose();
    bool disposed() const { return m_disposed; }
    // Pictures and contacts (the dialogs they open come from the screen through _mediaUi).
    struct MediaUi
    {
        std::function<bool()> shown; // the screen still open (a crop page above it counts)
        std::function<QStringList()> pickImageFiles;
        // The crop page on the bytes for the row's work path: the cropped JPEG or none, once.
        std::function<void(const QString &path, const QByteArray &bytes,
                           std::function<void(const std::optional<QByteArray> &)> answer)>
            crop;
        std::function<void(int files, std::function<void()> start)> confirmImages;
        // The workbook import of a dropped workbook.
        std::function<void(const QString &file)> importWorkbook;
        std::function<void(BPContacts::Answer answer)> pickContacts;
        std::function<void(const QString &title, const QString &text)> message;
    };
    MediaUi _mediaUi;
    bool _mediaShown() const { return !_mediaUi.shown || _mediaUi.shown(); }
    // Files dropped on the screen; `target` is the row under the drop point.
    void _takeDropped(const QStringList &files, BPRow *target);
    void _cropInto(BPRow &row, const QString &file);
    // The menu's "images" (nothing dropped) and dropped images: matched, confirmed, cropped.
    void _pickImages(const QStringList &dropped = {}, BPRow *startRow = nullptr);
    void _pickImages(BPRow *startRow) { _pickImages({}, startRow); }
    QList<GridPictures::Pair> _imagePairs(const QStringList &files, BPRow *startRow);
    void _runImageQueue(const QList<GridPictures::Pair> &pairs);
    // Reads a file the user chose or dropped: a regular file that decodes as a picture.
    static std::optional<QByteArray> _readPictureFile(const QString &file);
    // The menu's "contacts".
    void _importContacts();
    // The picked contacts as new rows in one undo step; the number added.
    int _applyContacts(const QList<BPContact> &contacts);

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
    // The checks' marks changed: the cells repaint them.
    void issuesChanged();
    void historyChanged();
    // The shown columns were replaced (a draft brought its own).
    void columnsChanged();
    // Rows were ticked or unticked.
    void selectionChanged();

private:
    friend class BPDeltaStep;
    void applyDelta(BPDeltaStep &step, bool forward);
    // The writing after the saving flag was raised; the flag is down again at its end.
    SaveOutcome writeRows(const QList<BPRow *> &rows);
    void onKeeperSaved(int result, bool silent);
    void applyRowValues(BPRow &row, const QList<QPair<QString, QString>> &values);

    // Follows one cell's changed state, so that the count needs no pass over the rows.
    void noteCell(const BPRow &row, const BPColumn &column);
    void noteName(const BPRow &row);
    void noteImage(const BPRow &row);
    void afterPick(BPRow &row);
    void insertAfter(const BPRow &row, std::unique_ptr<BPRow> fresh);
    void removeRows(const QSet<QString> &keys);
    // What _dropRowData forgets, for every row at once (the rows are all about to go).
    void _dropAllRowData();

    QList<qint64> m_ids;
    int m_startRows;
    GridCellStore _store;
    int _filledCount = 0;
    std::optional<QList<BPColumn>> _allColumnsCache;
    bool m_tailPending = false;
    mutable QHash<QString, BPRow *> m_byKey;
    // Edit mode: the changed cells and the rows whose picture changed; add mode: named rows.
    QSet<QString> m_changed;
    QSet<QString> m_imageChanged;
    QSet<QString> m_named;
    GridHistory *m_history = nullptr;
    std::shared_ptr<BPDeltaStep> m_delta; // the command being recorded
    QSet<QString> m_deltaCleared; // the clear marks before it
    GridDraftKeeper *m_keeper = nullptr;
    QTimer *m_revalidate = nullptr;
    QHash<qint64, QByteArray> m_pictures;
    bool m_saveFailureShown = false;
    bool m_disposed = false;
};
