#pragma once

#include "bulk/BEChangedCells.h"
#include "bulk/BEColumns.h"
#include "bulk/BERow.h"
#include "bulk/BESelectedRows.h"
#include "core/Decimal.h"
#include "core/grid/GridCellStore.h"
#include "core/grid/GridValidationMarks.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An integer that tells its listeners when it changes (the app bar's counters).
class BEObservableInt : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return m_value; }
    void setValue(int value);

signals:
    void changed(int value);

private:
    int m_value = 0;
};

// The entries of one kind (typed texts or picked values) in the grid's cell store, by cell
// key ("sku5|sell_price"). Reading a cell never adds it to the store.
class BECellEntries
{
public:
    BECellEntries(GridCellStore *store, GridCellStore::Kind kind) : m_store(store), m_kind(kind) { }

    std::optional<QString> value(const QString &cellKey) const;
    bool contains(const QString &cellKey) const { return value(cellKey).has_value(); }
    // True when the entry changed; none removes it (the empty text too, for typed texts).
    bool set(const QString &cellKey, const std::optional<QString> &value);
    void remove(const QString &cellKey) { set(cellKey, std::nullopt); }

private:
    bool split(const QString &cellKey, QStringView *row, QStringView *column) const;

    GridCellStore *m_store;
    GridCellStore::Kind m_kind;
};

// One pending change: what the cell stores now and what the save would write.
struct _Change
{
    const BERow *row = nullptr;
    BEColumn column;
    QString oldValue;
    QString newValue;
};

// The bulk editor's state without its widgets: the rows of the chosen products and variants,
// the chosen columns and everything the user entered over the stored values, keyed by row key
// ("product12", "sku734211") and cell key (row key + "|" + column key) so that a reload of the
// rows keeps it. The screen drives it and paints from it.
class GridHistory;

class _ActivityBulkEditState : public QObject
{
    Q_OBJECT
public:
    // The screen's fields: the row keys, variant mode (one advanced product's variants), the
    // product of variant mode, and whether the new-variant dialog opens at once.
    explicit _ActivityBulkEditState(QStringList keys, bool variantMode = false, qint64 productId = 0,
                                    bool openSkuCreatorOnStart = false, QObject *parent = nullptr);
    ~_ActivityBulkEditState() override;

    // The keys the variant-mode screen of one product opens with: the product's own key, then
    // its live variants' keys in the order they were made. None for an id <= 0; a failed read
    // is logged and the keys gathered so far are kept.
    static QStringList productSkuKeys(qint64 productId);

    // What the screen does when it starts, short of its widgets: the keys, the product's title
    // in variant mode, the rows.
    void start();
    // Releases what the state owns besides its plain members.
    void dispose();

    // (Re)builds the rows from _keys: picked products and variants grouped under their
    // product in key order, a read-only header above variants whose product was not picked.
    void _loadRows();
    // The rows of a statement whose one parameter is a JSON array of ids; on an error it logs
    // "BulkEdit query error: " and the error and gives no rows.
    std::vector<BERowData> _select(const QString &statement, const QString &ids);

    bool _hasProductRows() const;
    bool _hasSkuRows() const;

    static QString _ck(const QString &rowKey, const QString &columnKey) { return rowKey + u'|' + columnKey; }
    static QString _ck(const BERow &row, const BEColumn &column) { return _ck(row.key(), column.key); }
    // The ids as one JSON array, a statement's one parameter: any number of ids in one statement,
    // none of them in its text.
    template <typename Ids>
    static QString _idArray(const Ids &ids)
    {
        QString out;
        out.reserve(qsizetype(ids.size()) * 11 + 2);
        out += u'[';
        for (const qint64 id : ids) {
            if (out.size() > 1)
                out += u',';
            out += QString::number(id);
        }
        out += u']';
        return out;
    }

    // The stored value of a cell in its column type's text: "main|sub" for the group, the
    // carton count of the details in its normalised form, "1"/"0" for a switch, else the text.
    static QString _currentRaw(const BERow &row, const BEColumn &column);
    // Why the cell cannot be edited, in the words shown to the user; none when it can.
    static std::optional<QString> _lockReason(const BERow &row, const BEColumn &column);
    // The sub-unit lock alone.
    static bool _isDisabled(const BERow &row, const BEColumn &column);
    // What the save would write into the cell, or none when the cell would not change. Typed
    // numbers (relative ones too) are computed exactly on the stored text.
    std::optional<QString> _pending(const BERow &row, const BEColumn &column) const;
    // Every change over the rows and the chosen columns, in row then column order.
    QList<_Change> _changes() const;
    // After one cell's entry changed: its change flag follows, the count with it.
    void _touch(const QString &cellKey, const BERow &row, const BEColumn &column);
    // After many entries, the rows or the columns changed: the change flags made again.
    void _recountAll();
    // After the stored values changed.
    void _clearValueCaches();
    // A value as the grid shows it: "—" for blank, numbers grouped, switches by name, ids by
    // their summaries.
    QString _display(const BEColumn &column, const QString &value);
    QString _oldFor(const BERow &row, const BEColumn &column);
    QString _sum(BEType type, const QString &value);
    // The small line under a cell that shows the stored value: shown only while _showOld is on,
    // not suppressed and the cell has an input (show); centred for numbers.
    struct OldLine
    {
        bool visible = false;
        QString text;
        Qt::Alignment alignment = Qt::AlignRight;
    };
    OldLine _oldLine(const BERow &row, const BEColumn &column, bool show, bool suppressed);
    // Whether a cell's entry is no change against the stored value, by the type's meaning:
    // tags as their id lists, attributes as their pairs.
    static bool _sameValue(BEType type, const QString &picked, const QString &current);

    const bool variantMode;
    const qint64 productId;
    const bool openSkuCreatorOnStart;

    QStringList _keys;
    std::vector<std::unique_ptr<BERow>> _rows; // display order; owns the rows
    QHash<QString, BERow *> _rowByKey;
    int _editableCount = 0; // rows that are not headers
    QList<BEColumn> _cols;
    QString _productTitle;

    // What the user entered: one store for every cell, seen as typed texts and picked values.
    GridCellStore _cells;
    BECellEntries _inputs{&_cells, GridCellStore::Kind::Typed};
    BECellEntries _picked{&_cells, GridCellStore::Kind::Picked};
    // The cells of the chosen columns whose entry is a change, and their count. An undo step
    // carries each cell's flag, so undo and redo set them without working the entries out again.
    BEChangedCells _changed{&_cells};
    BEObservableInt _changeCount;
    // After an undo or redo wrote the entries back (after: a redo): each cell's flag as the
    // step kept it, worked out only where the step does not know it; the count follows.
    void _applyStepFlags(const QList<GridCellStore::Change> &changes, bool after);
    QHash<QString, QString> _errors;

    QHash<QString, QString> _oldCache;
    QHash<QString, QString> _sumCache;
    QHash<QString, QString> _hintCache;
    QHash<QString, QString> _subTitleCache;
    QHash<qint64, QString> _valueNameCache; // attribute values' names, by id

    QList<BERow *> _visible; // the rows the grid shows, made again while _visibleStale
    bool _visibleStale = true;
    bool _showOld = false;
    std::optional<QString> _editing; // the cell key whose editor is open
    BESelectedRows _selRows{&_cells};
    // The second line of a row's name cell, cached by row key: "کالای اصلی" on a header, a
    // variant's attributes (else its code), a product's code (ActivityBulkEditRowsView.cpp).
    QString _subTitle(const BERow &row);
    // Every row that is not a header is selected (rows hidden by the search count).
    bool _allSelected() const;
    // The corner's box: every row when not all are selected, else none.
    void _toggleSelectAll();
    // Ticks or unticks one row; headers are never selected.
    void _setRowSelected(const BERow &row, bool selected);

    // --- Checks and the save of the changes (ActivityBulkEditValidate.cpp, ActivityBulkEditWrite.cpp).

    // The changes tested before a save: empty names, numbers a product field refuses, and
    // codes and barcodes given twice or held by another live product or variant. Fills _errors
    // (and _errorKeys in the order found); the messages, each once, in the order found. The
    // stored codes are read once per table for all the values at once.
    QStringList _validate(const QList<_Change> &changes);
    bool _rowHasError(const BERow &row) const;
    // The row's messages in the order found, one a line.
    QString _rowErrorText(const BERow &row) const;
    // After an edit: the re-check 400 ms after the last one, only while errors are shown.
    void _scheduleRevalidate();
    // The re-check itself: nothing without errors or while the screen is not shown; the marks
    // change (and the grid repaints them) only when the set of error cells changed.
    void _revalidateNow();

    // The changes written in one unit of work, one UPDATE statement per table and set of
    // columns; on success the rows in memory hold the written values. On a failure nothing is
    // written and nothing in memory changes: the error's text comes back.
    struct WriteResult
    {
        bool ok = false;
        int rows = 0;
        QString error;
    };
    WriteResult _writeChanges(const QList<_Change> &changes);

    QStringList _errorKeys; // the cell keys of _errors in the order found
    GridValidationMarks _marks{400};
    std::function<bool()> _isShown; // the screen is still shown (none: always)
    int _validateRuns = 0;
    // Row pictures (BEStatePictures.cpp). The bytes last given to a row in this screen, shown
    // before its file, and how many times its picture changed here; they live beside the
    // entries, so no undo step ever takes them away.
    QHash<QString, QByteArray> _images;
    QHash<QString, int> _imageVersion;
    std::optional<QString> _dragRowKey; // the row under files dragged over the grid
    bool _dragOutsideRows = false; // files dragged over the screen but not over a row's name
    // The row's picture file: the image folder, kind, "_", id, ".jpg".
    QString _imgAddress(const BERow &row) const;
    // Writes the row's picture and stamps the row as the user's change (its picture goes out
    // with the next synchronisation and is not fetched back over); false with the error when
    // the file could not be written, and then nothing else changes.
    bool _storeImage(const BERow &row, const QByteArray &bytes, QString *error = nullptr);
    // Removes the row's picture file and stamps the row; false when there was no file to remove.
    bool _removeImage(const BERow &row);
    // The files a drop takes: names ending in .jpg, .jpeg, .png, .webp or .bmp.
    static QStringList _imageFiles(const QStringList &files);
    // Dropped pictures matched to rows: by code, bar code or name (file name without its
    // extension, case and surrounding blanks ignored), each row once; the rest to the free rows
    // from the target's position on. `visible` is the grid's order.
    struct DropPair
    {
        const BERow *row = nullptr;
        QString file;
    };
    static QList<DropPair> _matchDrop(const QStringList &imageFiles, const QList<const BERow *> &visible,
                                      const BERow *target);

    // Variants made in this screen (already written): their rows carry isNew.
    QSet<QString> _newKeys;
    // New variants of one product (keys already in _keys) put under the product's rows as a
    // reload would place them, only they read; the index of the first. None when they cannot
    // be placed so (keys of another kind, of several products, a product with no row): the
    // caller reloads every row. writtenAlike: the rows were written in one go and differ only
    // in their ids, name, attributes and insert times (as the new-variant dialog writes them):
    // one is read whole and the others by those columns.
    std::optional<int> _insertNewRows(const QStringList &keys, bool writtenAlike = false);
    // The names of every value of the product's attributes read in one go into the values'
    // names the second lines use, so new variants' rows read none of them one by one.
    void _readValueNamesOf(qint64 productId);

    // The column tools and the code generators (ActivityBulkEditTools.cpp). Each tool that
    // changes cells is one step of _history (when there is one) and tells the screen which
    // entries it wrote (entriesWritten); its short notices go out through notice.
    GridHistory *_history = nullptr;
    QString _codePrefix; // the last confirmed code prefix, offered again
    std::optional<QString> _sortKey;
    bool _sortAsc = true;
    // The grid's order: with a sort column, groups of a product's rows by their first rows,
    // inside a group a variant after its product; only stored values decide.
    void _sortRows(QList<int> &order) const;
    // Sets one cell's entry (numbers regrouped by thousands); records nothing by itself.
    void _setCell(const BERow &row, const BEColumn &column, const QString &value);
    // The text a copied cell gives: the pending value or else the stored one, numbers in their
    // plain form, pickers by their summaries; "" for headers, locks and columns not applying.
    QString _exportValue(const BERow &row, const BEColumn &column);
    // The cell as it stands: the typed text when there is one, else the stored value, trimmed.
    QString _valueNow(const BERow &row, const BEColumn &column) const;
    // Every value the grid's rows hold in the column (codes: both code columns together).
    QSet<QString> _codesInTable(const BEColumn &column) const;
    // The visible rows that are not headers, only the selected ones when any are.
    QList<BERow *> _targetRows() const;
    // A confirmed generation: the number of cells filled.
    int _genBarcodesRun(const BEColumn &column, const QString &prefixText, qint64 start);
    int _genCodesRun(const BEColumn &column, const QString &prefixText, qint64 start);
    static std::optional<QString> _buyPriceKeyFor(const BEColumn &column);
    static QString _latestTradePriceTitle(const BEColumn &column);
    // The cell can be changed by a tool: no header, the column applies, no lock.
    static bool _eligible(const BERow &row, const BEColumn &column);
    void _fillDown(const BEColumn &column);
    void _clearColumnInputs(const BEColumn &column);
    void _emptyColumnValues(const BEColumn &column);
    // The formula's text over the column (after its dialog); a blank text does nothing.
    void _applyFormula(const BEColumn &column, const QString &text);
    // The price from the buy price (after its dialog); false when the text was refused.
    bool _applyPriceFromBuy(const BEColumn &column, const QString &text);
    static std::optional<Decimal> _priceFromBuyFormula(const QString &text, const Decimal &base);
    Decimal _effectiveNumber(const BERow &row, const QString &key) const;
    // The number of cells set.
    int _updateFromLatestTrade(const BEColumn &column);
    // The fee of the last live invoice line (purchase or sale) of each row, by row key.
    QHash<QString, Decimal> _latestTradePrices(const QList<BERow *> &rows, bool purchase);

signals:
    void entriesWritten(const QList<GridCellStore::Change> &changes);
    void notice(const QString &text);

private:
    // The rows a tool walks: the visible ones, or with a selection the selected ones among
    // them (visibleOnly) or among every row of the editor.
    QList<BERow *> toolRows(bool visibleOnly) const;
    // action as one undo step named label; the count and the screen follow (without recount,
    // the action has kept the change flags itself).
    void toolStep(const QString &label, const std::function<void()> &action, bool recount = true);

    QStringList m_screenKeys;
};
