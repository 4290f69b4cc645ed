/*
 * Holds the rows, columns and cell texts of a bulk entry grid and turns changes to them into undo
 * steps, counts, drafts and validation marks. Cell texts live in _store by row key and column key,
 * while a BARow carries its id, variant links and picture. Writes go through _set and _setAt, and
 * for typed columns on to _onTyped, which sets off the reactions unless _filling is on. Code that
 * removes rows must call _dropRowData while they exist, then erase them and clear m_byKey. Saving
 * runs from _writeRows through BASave to _clearAfterSave.
 */
#include "bulk/ActivityBulkAddState.h"

#include "bulk/BASave.h"
#include "bulk/BAText.h"
#include "bulk/BAValidation.h"
#include "bulk/BEKeyValue.h"
#include "bulk/BulkEditPickers.h"
#include "bulk/BulkIdDraws.h"

#include "core/grid/GridStateTools.h"
#include "core/Test.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridValidationMarks.h"
#include "db/DB.h"
#include "records/Store.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

namespace {

QString baRowLimitNotice()
{
    return QStringLiteral("تعداد ردیف‌ها به سقف مجاز رسیده است.");
}

} // namespace

_ActivityBulkAddState::_ActivityBulkAddState(int startRows, QObject *parent)
    : QObject(parent), _nameColumn(BAColumns::name()), m_startRows(startRows)
{
    m_history = new GridHistory(GridHistory::Mode::Snapshot, this);
    // History works on whole snapshots: _snapshot writes the grid as text and _restore rebuilds
    // it, so undo replaces the row objects and pointers to rows do not outlive it.
    m_history->setSnapshotSource([this] { return _snapshot(); }, [this](const QString &t) { return _restore(t); },
                                 [this] { return rowCount(); });
    connect(m_history, &GridHistory::notice, this, &_ActivityBulkAddState::notice);
    connect(m_history, &GridHistory::versionChanged, this, &_ActivityBulkAddState::historyChanged);
    m_keeper = new GridDraftKeeper(BADraft::prefix(), this);
    // With no filled row the builder gives nothing, so a grid of blank rows is not encoded as a
    // draft.
    m_keeper->setBuilder([this]() -> std::optional<QString> {
        const BADraftData data = _draftData(false);
        if (data.r.isEmpty())
            return std::nullopt;
        return BADraft::encode(data);
    });
    connect(m_keeper, &GridDraftKeeper::saved, this, &_ActivityBulkAddState::onKeeperSaved);
    BADraft::setKeeper(m_keeper);
    m_marks = new GridValidationMarks(500, this);
    // The recheck covers rows with a name, not all filled rows, so a row still waiting for its
    // name is left out while the user types.
    m_marks->setRecheck([this] {
        QList<BARow *> named;
        for (const auto &r : _rows)
            if (_hasName(*r))
                named.append(r.get());
        _validate(named);
    });
}

_ActivityBulkAddState::~_ActivityBulkAddState()
{
    // The keeper is registered in one shared place. It is taken out only if it is still this
    // page's own, so a page opened later keeps its keeper.
    if (BADraft::keeper() == m_keeper)
        BADraft::setKeeper(nullptr);
}

// A failed read counts as one store, which makes initState treat the program as single-store
// instead of stopping the page.
int _ActivityBulkAddState::_storeCount()
{
    try {
        return Store::getCount();
    } catch (const std::exception &e) {
        qDebug() << "_ActivityBulkAddState._storeCount :" << e.what();
        return 1;
    }
}

// The store setting is made and the caches are emptied before the column lists are read.
// _allColumnsCache is a copy of such a list, so it goes too.
void _ActivityBulkAddState::initState()
{
    BAColumns::setMultiStore(_storeCount() > 1);
    BAColumns::resetCaches();
    _allColumnsCache.reset();
    _numPad = false;
    _columns.clear();
    const QStringList defaults = BAColumns::defaultKeys();
    // Walks the full list and not the defaults, so the columns stand in the order of
    // BAColumns::all().
    for (const BAColumn &c : BAColumns::all())
        if (defaults.contains(c.key))
            _columns.append(c);
}

int _ActivityBulkAddState::indexOf(const BARow *row) const { return GridStateTools::indexOf(_rows, row); }

// The check reads through the stored pointer, so code that erases rows must clear m_byKey before
// the next lookup. An unknown key rebuilds the map and gives null.
BARow *_ActivityBulkAddState::rowByKey(const QString &key) const
{
    // The editor finds its row at every keystroke: by a map, checked against the row itself
    // (a row's key follows its kind), made again when it is out of step.
    if (BARow *r = m_byKey.value(key); r && r->key() == key)
        return r;
    m_byKey.clear();
    BARow *found = nullptr;
    for (const auto &r : _rows) {
        const QString k = r->key();
        m_byKey.insert(k, r.get());
        if (k == key)
            found = r.get();
    }
    return found;
}

// Takes ownership of the row and announces it as an addition at the end. The row limit is not
// tested here, so callers check kMaxRows first where it matters.
void _ActivityBulkAddState::appendRow(std::unique_ptr<BARow> row)
{
    _usedIds.insert(row->id);
    noteName(*row);
    _rows.push_back(std::move(row));
    _visibleStale = true;
    emit rowsAppended(1);
}

// Findings, automatic price marks and caret marks share this key form. Removing a row's entries
// relies on the row key coming first, followed by the bar.
QString _ActivityBulkAddState::_ck(const BARow &row, const BAColumn &column)
{
    return row.key() + QLatin1Char('|') + column.key;
}

QString _ActivityBulkAddState::_raw(const BARow &row, const BAColumn &column) const
{
    return _store.entry(row.key(), column.key, column.isTextValue());
}

QString _ActivityBulkAddState::_rawKey(const BARow &row, const QString &columnKey) const
{
    const std::optional<BAColumn> c = BAColumns::byKey(columnKey);
    return c ? _raw(row, *c) : QString();
}

// Blank, unreadable or unknown cells read as 0, so callers test the sign and not whether there is
// text.
Decimal _ActivityBulkAddState::_num(const BARow &row, const QString &columnKey) const
{
    return Test::tDecimal(BulkNumPadTools::toEn(_rawKey(row, columnKey)));
}

_ActivityBulkAddState::CellRef _ActivityBulkAddState::_ctrl(const BARow &row, const BAColumn &column)
{
    return {_store.internRow(row.key()), _store.internColumn(column.key)};
}

// Numbers in typed columns are given thousand separators here, so values written by code look like
// those formatted in the grid. _setFromEditor stores the editor's text as it is.
void _ActivityBulkAddState::_set(BARow &row, const BAColumn &column, const QString &text)
{
    const QString value = column.isTextValue() && column.isNumeric() ? BEThousandFormatter::pretty(text) : text;
    _setAt(row, _ctrl(row, column), column, value);
}

// Typed columns run the reactions of _onTyped, and only if the store took the text as a change.
// Picked columns run none, so code that writes them schedules the draft itself.
void _ActivityBulkAddState::_setAt(BARow &row, CellRef ref, const BAColumn &column, const QString &value)
{
    if (column.isTextValue()) {
        if (!_store.setTyped(ref.row, ref.col, value))
            return;
        if (!_caretAtEnd.isEmpty())
            _caretAtEnd.remove(_ck(row, column));
        _onTyped(row, column);
        return;
    }
    // A blank pick is stored as no value, so there is one form of empty for these columns.
    if (value.trimmed().isEmpty())
        _store.setPicked(ref.row, ref.col, std::nullopt);
    else
        _store.setPicked(ref.row, ref.col, value);
}

void _ActivityBulkAddState::_setFromEditor(BARow &row, const BAColumn &column, const QString &text)
{
    const CellRef ref = _ctrl(row, column);
    _store.setTyped(ref.row, ref.col, text);
    _onTyped(row, column);
}

// The one place where a typed change spreads: undo, name count, draft, recheck, automatic price
// and the blank last row. During a bulk load _filling skips it all, and the loader must then call
// recountAll itself.
void _ActivityBulkAddState::_onTyped(BARow &row, const BAColumn &column)
{
    if (_filling)
        return;
    if (m_history->armed())
        _commitArmedUndo(_ck(row, column));
    if (column.key == QLatin1String("name"))
        noteName(row);
    _scheduleDraft();
    _scheduleRevalidate();
    // A sell price that does not come from _autoSell is the user's own, so the mark goes and later
    // buy prices leave it alone.
    if (column.key == QLatin1String("sell_price") && !_autoSellWriting)
        _autoSellCells.remove(_ck(row, column));
    if (column.key == QLatin1String("buy_price"))
        _autoSell(row);
    // Only a change in the last row can call for a new one below it, so typing elsewhere skips
    // this.
    if (!_rows.empty() && _rows.back().get() == &row)
        GridStateTools::ensureTailLater(this, m_tailPending, [this] { _ensureTail(); });
}

// A caret move runs the same reactions as typing, though the text is unchanged. Staying at the end
// is the exception: once noted, it does nothing more.
void _ActivityBulkAddState::_caretMoved(BARow &row, const BAColumn &column, bool atEnd)
{
    const QString key = _ck(row, column);
    if (atEnd) {
        if (_caretAtEnd.contains(key))
            return;
        _caretAtEnd.insert(key);
    } else {
        _caretAtEnd.remove(key);
    }
    _onTyped(row, column);
}

// Prices the row from the default margin: with margin 20, a buy price of 50000 gives 60000, and
// changing it to 55000 gives 66000. It writes when the sell price is blank or was set here before.
// Clearing the buy price leaves the last result standing.
void _ActivityBulkAddState::_autoSell(BARow &row)
{
    const Decimal margin = Test::tDecimal(BulkNumPadTools::toEn(_defaults.margin));
    if (margin.sign() <= 0)
        return;
    const std::optional<BAColumn> sell = BAColumns::byKey(QStringLiteral("sell_price"));
    if (!sell)
        return;
    const QString key = _ck(row, *sell);
    if (!_raw(row, *sell).trimmed().isEmpty() && !_autoSellCells.contains(key))
        return; // the user's own sell price
    const Decimal buy = _num(row, QStringLiteral("buy_price"));
    if (buy.sign() <= 0)
        return;
    const Decimal value = buy * (margin / Decimal::fromInt(100) + Decimal::fromInt(1));
    // The flag tells _onTyped that this write is not the user's, and the mark set after it lets
    // the next buy price replace the value.
    _autoSellWriting = true;
    _set(row, *sell, BulkNumPadTools::norm(value));
    _autoSellWriting = false;
    _autoSellCells.insert(key);
    // The cell written is not the one being typed in, so the view has to be told of it.
    emit cellWritten(&row, sell->key);
}

// Gives the reason a cell is closed, or nothing when it is open. The lock is worked out from the
// row's present values, so it changes as other cells are written.
std::optional<QString> _ActivityBulkAddState::_lockReason(const BARow &row, const BAColumn &column) const
{
    if (!row.isSku) {
        if (row.advanced && !column.onAdvancedProduct())
            return QStringLiteral(
                "این کالا پیشرفته است؛ این فیلد فقط برای تنوع‌ها ثبت می‌شود.");
        // A positive qty closes zarib and the other way round; blank or 0 closes neither. Clearing
        // the one that is filled opens the other again. This applies to product rows, not to
        // variants.
        if ((column.key == QLatin1String("zarib") && _num(row, QStringLiteral("qty")).sign() > 0)
            || (column.key == QLatin1String("qty") && _num(row, QStringLiteral("zarib")).sign() > 0))
            return QStringLiteral("فقط یکی از «ضریب واحد فرعی» و «تعداد در کارتن» را وارد کنید.");
        return std::nullopt;
    }
    if (column.inheritedBySku())
        return QStringLiteral("این فیلد از کالای اصلی به ارث می‌رسد.");
    return std::nullopt;
}

// Tells whether the column exists for this kind of row at all. _cellOpen adds the locks, which
// depend on values.
bool _ActivityBulkAddState::appliesTo(const BARow &row, const BAColumn &column)
{
    return row.isSku ? column.onSku : column.onProduct;
}

bool _ActivityBulkAddState::_cellOpen(const BARow &row, const BAColumn &column) const
{
    return appliesTo(row, column) && !_lockReason(row, column);
}

// Decides what is drafted and saved. A picture is enough; otherwise some cell must hold more than
// its default, so that untouched rows do not count.
bool _ActivityBulkAddState::_isRowFilled(const BARow &row) const
{
    if (row.hasImage)
        return true;
    // A row unknown to the store has no cells, which spares blank rows the pass over the columns.
    const int r = _store.findRow(row.key());
    if (r < 0)
        return false;
    const auto filledBy = [&](const BAColumn &column) {
        const QString text = _raw(row, column).trimmed();
        if (text.isEmpty())
            return false;
        // With a default of 9, a cell with 9 does not fill the row but 10 does. Numbers are
        // compared with Latin digits, so Persian digits make no difference. The comparison uses
        // the present defaults, so after they change, cells holding the old ones count as filled.
        const QString def = _defaults.valueFor(column.key).trimmed();
        if (def.isEmpty())
            return true;
        if (column.isNumeric())
            return BulkNumPadTools::toEn(text) != BulkNumPadTools::toEn(def);
        return text != def;
    };
    if (filledBy(_nameColumn))
        return true;
    for (const BAColumn &column : BAColumns::all())
        if (filledBy(column))
            return true;
    return false;
}

bool _ActivityBulkAddState::anyRowFilled() const
{
    return GridStateTools::anyOf(_rows, [this](const BARow &r) { return _isRowFilled(r); });
}

bool _ActivityBulkAddState::_hasName(const BARow &row) const { return !_raw(row, _nameColumn).trimmed().isEmpty(); }

// Keeps m_named in step with one row and recounts only when the row gains or loses its name. The
// set holds pointers, so a row must leave it before it is destroyed.
void _ActivityBulkAddState::noteName(const BARow &row)
{
    const bool named = _hasName(row);
    if (named == m_named.contains(&row))
        return;
    if (named)
        m_named.insert(&row);
    else
        m_named.remove(&row);
    _recount();
}

void _ActivityBulkAddState::_recount()
{
    // The named set follows every name change and row, so the count needs no pass over the rows.
    const int n = int(m_named.size());
    if (n == _filledCount)
        return;
    _filledCount = n;
    emit filledCountChanged(n);
}

// Adds a blank row once the last one is filled. The new row holds defaults alone and so does not
// count as filled, which stops this from adding row after row.
void _ActivityBulkAddState::_ensureTail()
{
    if (!_autoAddRow)
        return;
    if (_rows.empty() || int(_rows.size()) >= kMaxRows || !_isRowFilled(*_rows.back()))
        return;
    appendRow(_makeRow(true));
}

qint64 _ActivityBulkAddState::_newId(bool sku)
{
    // Variants draw against sku_id: a variant id is looked up, and its picture named, by it.
    const QString table = sku ? QStringLiteral("sku") : QStringLiteral("product");
    if (const qint64 drawn = BulkIdDraws::drawFresh(table, _usedIds))
        return drawn;
    // When no id could be drawn, the clock in milliseconds serves. Adding the row count keeps ids
    // made within the same millisecond apart while rows are being added.
    const qint64 id = QDateTime::currentMSecsSinceEpoch() + qint64(_rows.size());
    _usedIds.insert(id);
    return id;
}

// The row belongs to the caller until it is put in _rows. Its defaults are already in the store
// under its key by then.
std::unique_ptr<BARow> _ActivityBulkAddState::_makeRow(bool applyDefaults)
{
    auto row = std::make_unique<BARow>();
    row->id = _newId(false);
    if (applyDefaults)
        _applyDefaultsOn(*row);
    return row;
}

void _ActivityBulkAddState::_applyDefaultsOn(BARow &row) { _fillDefaults(row, _defaultCells()); }

// Formats each default and looks up its store column once, so that filling many rows does not
// repeat that work.
QList<_ActivityBulkAddState::DefaultCell> _ActivityBulkAddState::_defaultCells()
{
    QList<DefaultCell> out;
    for (const BAColumn &column : _allColumns()) {
        const QString value = _defaults.valueFor(column.key);
        if (value.trimmed().isEmpty())
            continue;
        // The stored form as _set makes it, once for every row.
        const QString stored = column.isTextValue() && column.isNumeric() ? BEThousandFormatter::pretty(value) : value;
        out.append({column, stored, _store.internColumn(column.key)});
    }
    return out;
}

bool _ActivityBulkAddState::_fillDefaults(BARow &row, const QList<DefaultCell> &cells, int storeRow)
{
    // Defaults fill empty open cells only, written as they are; they never replace a value.
    bool wrote = false;
    const int r = storeRow >= 0 ? storeRow : _store.internRow(row.key());
    for (const DefaultCell &cell : cells) {
        const BAColumn &column = cell.column;
        // The lock is tested just before each write, so defaults already written count: with
        // defaults for both qty and zarib, the first one written closes the other.
        if (!appliesTo(row, column) || _lockReason(row, column))
            continue;
        const QString now =
            column.isTextValue() ? _store.typed(r, cell.col) : _store.picked(r, cell.col).value_or(QString());
        if (!now.trimmed().isEmpty())
            continue;
        _setAt(row, {r, cell.col}, column, cell.value);
        wrote = true;
    }
    return wrote;
}

void _ActivityBulkAddState::_addRows(int n)
{
    if (int(_rows.size()) >= kMaxRows) {
        emit notice(baRowLimitNotice());
        return;
    }
    // Asking for 50 rows with room for 20 adds 20. The notice above appears only when there is no
    // room at all.
    const int add = qMin(n, kMaxRows - int(_rows.size()));
    for (int i = 0; i < add; ++i) {
        auto row = _makeRow(true);
        _usedIds.insert(row->id);
        _rows.push_back(std::move(row));
    }
    _visibleStale = true;
    emit rowsAppended(add);
    _scheduleDraft();
}

// Variant ids are drawn for another table than product ids, so the kind is tested along with the
// id. A variant whose product is gone gives null.
BARow *_ActivityBulkAddState::_parentOf(const BARow &row) const
{
    for (const auto &r : _rows)
        if (!r->isSku && r->id == row.parentId)
            return r.get();
    return nullptr;
}

// Searches the whole grid, so it finds variants wherever they stand, in grid order.
// _lastIndexOfGroup, by contrast, needs them directly below the product.
QList<BARow *> _ActivityBulkAddState::_skusOf(const BARow &row) const
{
    QList<BARow *> out;
    for (const auto &r : _rows)
        if (r->isSku && r->parentId == row.id)
            out.append(r.get());
    return out;
}

// The name is kept apart from BAColumns::all(), so it is put in front here. The reference holds
// until initState resets the cache.
const QList<BAColumn> &_ActivityBulkAddState::_allColumns()
{
    if (!_allColumnsCache) {
        QList<BAColumn> cols{_nameColumn};
        cols.append(BAColumns::all());
        _allColumnsCache = cols;
    }
    return *_allColumnsCache;
}

// Needs the row alive, for both its key and its pointer. Automatic price marks, caret marks and
// stored pictures are not touched here.
void _ActivityBulkAddState::_dropRowData(const BARow &row)
{
    // The store keeps a row's cells together: r12 never takes r123's with it.
    _store.dropRow(row.key());
    m_byKey.clear(); // the row is about to go
    _selected.remove(row.key()); // a key leaves the selection with its row, whatever takes it
    const QString prefix = row.key() + QLatin1Char('|');
    for (QMap<QString, QString> *map : {&_errors, &_warnings})
        for (auto it = map->begin(); it != map->end();)
            it = it.key().startsWith(prefix) ? map->erase(it) : std::next(it);
    if (m_named.remove(&row))
        _recount();
}

QString _ActivityBulkAddState::normaliseQuery(const QString &search) { return GridStateTools::normaliseQuery(search); }

// q must come from normaliseQuery, since the cell texts are made lower case here but q is taken as
// it is. An empty query matches all rows.
bool _ActivityBulkAddState::matches(const BARow &row, const QString &q) const
{
    if (q.isEmpty())
        return true;
    return _raw(row, _nameColumn).toLower().contains(q)
           || _rawKey(row, QStringLiteral("product_code")).toLower().contains(q)
           || _rawKey(row, QStringLiteral("bar_code")).toLower().contains(q);
}

// Picked columns hold ids or encoded text, which is turned into words for the user here. A boolean
// other than 1 shows as off, but a blank one shows as blank.
QString _ActivityBulkAddState::_display(const BAColumn &column, const QString &value) const
{
    if (value.trimmed().isEmpty())
        return QString();
    switch (column.type) {
    case BAType::group:
        return BulkEditPickers::groupSummary(value);
    case BAType::tags:
        return BulkEditPickers::tagsSummary(value);
    case BAType::boolean:
        return value == QLatin1String("1") ? QStringLiteral("روشن") : QStringLiteral("خاموش");
    case BAType::store:
        return Store::getName(Test::tInt(value));
    case BAType::keyValue:
        return BEKeyValue::summary(value);
    case BAType::attributes:
        return BASkuTools::summary(value);
    default:
        return value;
    }
}

int _ActivityBulkAddState::_historyTick() const { return m_history->version(); }

void _ActivityBulkAddState::_pushUndo() { m_history->pushUndo(); }

void _ActivityBulkAddState::_armUndo(const QString &cellKey) { m_history->armUndo(cellKey); }

void _ActivityBulkAddState::_commitArmedUndo(const QString &cellKey) { m_history->commitArmedUndo(cellKey); }

void _ActivityBulkAddState::_undoOnce() { m_history->undoOnce(); }

void _ActivityBulkAddState::_redoOnce() { m_history->redoOnce(); }

// Undo asks for every row, so that blank rows and positions come back; drafts take the filled
// rows. Blank cells are left out in both, and for a picture only the flag is kept, not the bytes.
BADraftData _ActivityBulkAddState::_draftData(bool everyRow) const
{
    BADraftData data;
    data.t = QDateTime::currentMSecsSinceEpoch();
    data.d = _defaults.dateType;
    for (const BAColumn &c : _columns)
        data.c.append(c.key);
    data.f = _defaults.toMap();
    // Builds the list anew because this method is const and _allColumns fills a cache.
    QList<BAColumn> columns{_nameColumn};
    columns.append(BAColumns::all());
    for (const auto &r : _rows) {
        if (!everyRow && !_isRowFilled(*r))
            continue;
        BADraftRow d;
        d.id = r->id;
        d.hasImage = r->hasImage;
        d.isSku = r->isSku;
        d.advanced = r->advanced;
        d.parentId = r->parentId;
        d.variables = r->variables;
        for (const BAColumn &c : columns) {
            const QString text = _raw(*r, c);
            if (!text.trimmed().isEmpty())
                d.values.append({c.key, text});
        }
        data.r.append(d);
    }
    return data;
}

QString _ActivityBulkAddState::_snapshot() const { return _encode(_draftData(true)); }

// Text that cannot be decoded returns false before anything is changed. The shown columns are left
// alone, so undo does not bring back an earlier choice of columns.
bool _ActivityBulkAddState::_restore(const QString &text)
{
    const std::optional<BADraftData> data = BADraft::decode(text);
    if (!data)
        return false;
    _loadFrom(*data, false);
    // The bytes given since opening come back to the rows that still say they have a picture.
    for (const auto &r : _rows)
        if (r->hasImage && m_pictures.contains(r->id))
            r->image = m_pictures.value(r->id);
    return true;
}

void _ActivityBulkAddState::_loadFrom(const BADraftData &data, bool withColumns)
{
    // With the reactions on, a restored buy price could fill in a sell price, and every cell would
    // schedule a draft of a half-loaded grid.
    _filling = true;
    // The mark of automatic sell prices goes too, no part of a draft: restored prices are the user's.
    _dropAllRows();
    _defaults = BADefaults::fromMap(data.f);
    bool columns = false;
    if (withColumns && !data.c.isEmpty()) {
        _columns.clear();
        for (const BAColumn &c : BAColumns::all())
            if (data.c.contains(c.key))
                _columns.append(c);
        columns = true;
    }
    for (const BADraftRow &d : data.r) {
        auto row = std::make_unique<BARow>();
        // Saved ids are kept so that variants still find their product by parentId. An id below 1
        // is replaced by a new one.
        row->id = d.id >= 1 ? d.id : _newId(d.isSku);
        _usedIds.insert(row->id);
        row->hasImage = d.hasImage;
        row->isSku = d.isSku;
        row->advanced = d.advanced;
        row->parentId = d.parentId;
        row->variables = d.variables;
        // The reference stays good after the move and while the vector grows, since the row object
        // itself does not move.
        BARow &r = *row;
        _rows.push_back(std::move(row));
        for (const auto &[key, text] : d.values)
            if (const std::optional<BAColumn> c = BAColumns::byKey(key))
                _set(r, *c, text);
    }
    if (_rows.empty())
        _rows.push_back(_makeRow(true));
    // Must be off again before the user types, or _onTyped would ignore each change. Names were
    // not noted while it was on, hence the full count.
    _filling = false;
    recountAll();
    if (columns)
        emit columnsChanged();
    markVisibleStale();
}

// Rebuilds the set from nothing, which also clears pointers to rows that are gone. It is needed
// after writes made with _filling on.
void _ActivityBulkAddState::recountAll()
{
    m_named.clear();
    for (const auto &r : _rows)
        if (_hasName(*r))
            m_named.insert(r.get());
    _recount();
}

// The bytes are also kept in m_pictures by row id, because snapshots leave them out and _restore
// takes them from there.
void _ActivityBulkAddState::_setPicture(BARow &row, const QByteArray &bytes)
{
    GridStateTools::setPicture(m_pictures, row, bytes);
    _scheduleDraft();
}

void _ActivityBulkAddState::setAutoDraft(bool on)
{
    _autoDraft = on;
    m_keeper->setAutoDraft(on);
}

// The flag is handed over each time, so the keeper follows _autoDraft even if it was set without
// setAutoDraft.
void _ActivityBulkAddState::_scheduleDraft()
{
    if (m_draftDeferred)
        return;
    m_keeper->setAutoDraft(_autoDraft);
    m_keeper->scheduleDraft();
}

// Saves at once instead of waiting for the keeper. With no filled row, the stored draft is
// removed, so old rows are not offered again.
GridDraftKeeper::Result _ActivityBulkAddState::_saveDraft(bool silent)
{
    const BADraftData data = _draftData(false);
    GridDraftKeeper::Result r = GridDraftKeeper::Result::Failed;
    if (data.r.isEmpty()) {
        BADraft::remove();
        r = GridDraftKeeper::Result::Deleted;
    } else if (BADraft::save(data)) {
        r = GridDraftKeeper::Result::Stored;
    } else {
        // A failed save does not say why, so the draft is encoded again and its size decides
        // between too large and not written.
        r = BADraft::encode(data).size() > BADraft::kMaxChars ? GridDraftKeeper::Result::TooLarge
                                                              : GridDraftKeeper::Result::Failed;
    }
    onKeeperSaved(r, silent);
    return r;
}

void _ActivityBulkAddState::onKeeperSaved(GridDraftKeeper::Result result, bool silent)
{
    using R = GridDraftKeeper::Result;
    // A save the user asked for reports its outcome each time. A silent one says nothing when it
    // works.
    if (!silent) {
        switch (result) {
        case R::Deleted:
            emit notice(QStringLiteral("اطلاعاتی برای ذخیره‌سازی وجود ندارد."));
            break;
        case R::Stored:
            emit notice(QStringLiteral("پیش‌نویس ذخیره شد"));
            break;
        case R::TooLarge:
            emit notice(BAText::draftTooLarge());
            break;
        case R::Failed:
            emit notice(BAText::draftNotWritten());
            break;
        }
        return;
    }
    // An automatic save that cannot keep the rows says so once, not at every change.
    if ((result == R::TooLarge || result == R::Failed) && !m_saveFailureShown) {
        m_saveFailureShown = true;
        emit notice(result == R::TooLarge ? BAText::draftTooLarge() : BAText::draftNotWritten());
    }
}

void _ActivityBulkAddState::_saveDraftAfterSave()
{
    const GridDraftKeeper::Result r = _saveDraft(true);
    // The old draft would hold the rows just written, offered again under ids now taken.
    if (r == GridDraftKeeper::Result::TooLarge || r == GridDraftKeeper::Result::Failed)
        BADraft::remove();
}

// Takes filled rows whether or not they have a name, so a row with a price but no name is not
// passed over in silence.
QList<BARow *> _ActivityBulkAddState::_rowsToSave() const
{
    QList<BARow *> out;
    for (const auto &r : _rows)
        if (_isRowFilled(*r))
            out.append(r.get());
    return out;
}

// Replaces all findings at once. The maps answer by cell key, while the order lists keep the
// sequence in which the findings were made, which a sorted map loses.
QStringList _ActivityBulkAddState::_validate(const QList<BARow *> &rows)
{
    BAFindings f = BAValidation(*this).validate(rows);
    _errors = f.errors;
    _warnings = f.warnings;
    m_errorOrder = f.errorOrder;
    m_warnOrder = f.warnOrder;
    m_marks->setMarks(QHash<QString, QString>(_errors.cbegin(), _errors.cend()),
                      QHash<QString, QString>(_warnings.cbegin(), _warnings.cend()));
    emit findingsChanged();
    return f.errorList;
}

// Rechecking starts once there are findings to update, so a grid without findings is not marked
// while it is being filled in.
void _ActivityBulkAddState::_scheduleRevalidate()
{
    if (_errors.isEmpty() && _warnings.isEmpty())
        return;
    m_marks->touched();
}

bool _ActivityBulkAddState::_rowHasError(const BARow &row) const
{
    const QString prefix = row.key() + QLatin1Char('|');
    // The map is sorted, so the first key not below the prefix is the row's first finding, if it
    // has one. For r12 the search goes past the keys of r123, and startsWith rejects the key of
    // another row.
    const auto it = _errors.lowerBound(prefix);
    return it != _errors.cend() && it.key().startsWith(prefix);
}

bool _ActivityBulkAddState::_rowHasWarn(const BARow &row) const
{
    const QString prefix = row.key() + QLatin1Char('|');
    const auto it = _warnings.lowerBound(prefix);
    return it != _warnings.cend() && it.key().startsWith(prefix);
}

// Errors come before warnings. The order lists may still name cells whose findings _clearRow or
// _dropRowData took out of the maps, so each key is checked.
QString _ActivityBulkAddState::_rowIssueText(const BARow &row) const
{
    const QString prefix = row.key() + QLatin1Char('|');
    QStringList lines;
    for (const QString &k : m_errorOrder)
        if (k.startsWith(prefix) && _errors.contains(k))
            lines.append(_errors.value(k));
    for (const QString &k : m_warnOrder)
        if (k.startsWith(prefix) && _warnings.contains(k))
            lines.append(_warnings.value(k));
    return lines.join(QLatin1Char('\n'));
}

// Equal texts are listed once: the same warning on 40 rows takes one of the max places.
QStringList _ActivityBulkAddState::_warningTexts(int max) const
{
    QStringList out;
    for (const QString &k : m_warnOrder) {
        if (out.size() >= max)
            break;
        const auto it = _warnings.constFind(k);
        if (it != _warnings.cend() && !out.contains(it.value()))
            out.append(it.value());
    }
    return out;
}

// The index counts within the visible rows, not within _rows. Errors are searched first through
// all of them: a warning at 2 and an error at 7 give 7. Findings in hidden rows are not seen, so
// -1 does not mean that there are none.
int _ActivityBulkAddState::_firstIssueIndex()
{
    const QList<BARow *> &shown = _visible();
    for (const QMap<QString, QString> *map : {&_errors, &_warnings}) {
        if (map->isEmpty())
            continue;
        for (int i = 0; i < shown.size(); ++i) {
            const QString prefix = shown[i]->key() + QLatin1Char('|');
            const auto it = map->lowerBound(prefix);
            if (it != map->cend() && it.key().startsWith(prefix))
                return i;
        }
    }
    return -1;
}

// Rows leave the grid only after a save that succeeded, and then just those reported as written.
// They are destroyed by that, so the row pointers in the returned outcome must not be followed.
BASaveOutcome _ActivityBulkAddState::_writeRows(const QList<BARow *> &rows)
{
    BASave save(*this);
    BASaveOutcome out = save.write(rows);
    if (out.ok)
        _clearAfterSave(out.written);
    return out;
}

// Takes the saved rows out with all that is kept about them and leaves the others in place. The
// findings go as a whole, including those of the remaining rows.
void _ActivityBulkAddState::_clearAfterSave(const QList<BARow *> &saved)
{
    const QSet<const BARow *> gone(saved.cbegin(), saved.cend());
    for (BARow *r : saved) {
        _dropRowData(*r);
        _selected.remove(r->key());
        const QString prefix = r->key() + QLatin1Char('|');
        _autoSellCells.removeIf([&prefix](const QString &k) { return k.startsWith(prefix); });
        _caretAtEnd.removeIf([&prefix](const QString &k) { return k.startsWith(prefix); });
        m_pictures.remove(r->id);
    }
    std::erase_if(_rows, [&gone](const std::unique_ptr<BARow> &r) { return gone.contains(r.get()); });
    m_byKey.clear();
    _errors.clear();
    _warnings.clear();
    m_errorOrder.clear();
    m_warnOrder.clear();
    m_marks->clear();
    _editing.clear();
    // Undoing past a save would bring the written rows back into the grid, where they could be
    // saved again.
    m_history->clearHistory();
    // After a save that took all rows, the user starts again with five blank ones.
    if (_rows.empty())
        for (int i = 0; i < 5; ++i)
            appendRow(_makeRow(true));
    _visibleStale = true;
    recountAll();
    emit findingsChanged();
    markVisibleStale();
    if (!anyRowFilled())
        BADraft::remove();
    _saveDraftAfterSave();
}

// Writes nothing itself: it signals the wish to save, and the writing is done by _writeRows.
void _ActivityBulkAddState::_save() { emit saveAsked(); }
