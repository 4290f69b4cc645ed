/*
 * Keeps the rows of a person grid and resolves each cell from three layers: what was typed or
 * picked in the cell store, the clear marks, and the value read from the database. Writes come in
 * through _set, _setFromEditor and _markClear, which refresh small sets of marks; _recount then
 * turns the sizes of those sets into the published count. The cell store, marks, issues and key
 * map are all tied to a row by its key, so a row's data must be dropped before the row is
 * destroyed. _filling silences the side effects of writes made in bulk.
 */
#include "bulk/ActivityBulkPersonState.h"

#include "account/Access.h"
#include "core/grid/GridStateTools.h"
#include "core/grid/BEThousandFormatter.h"
#include "bulk/BulkIdDraws.h"
#include "bulk/BulkPersonPickers.h"
#include "core/grid/BPPickers.h"
#include "core/grid/BulkNumPadTools.h"
#include "db/DB.h"
#include "core/JsonText.h"
#include "bulk/BPIndex.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <exception>

namespace {

// One probe serves every instance and stays until it is replaced; the load tests it before
// calling, so an empty function turns it off.
std::function<void(qint64)> g_bpLoadProbe;

QString bpRowLimitNotice() { return QStringLiteral("تعداد ردیف‌ها به حداکثر رسیده است"); }

} // namespace

_ActivityBulkPersonState::_ActivityBulkPersonState(QList<qint64> ids, int startRows, QObject *parent)
    : QObject(parent), _nameColumn(BPColumns::name()), m_ids(std::move(ids)), m_startRows(startRows)
{
    // No new row shares this id: _newId takes a drawn 0 as a failed draw, and _idExists reports
    // ids of 0 and below as taken.
    _bulkRow.id = 0;
    _store.setBulkRow(_store.internRow(_bulkRow.key), true);
}

_ActivityBulkPersonState::~_ActivityBulkPersonState() = default;

void _ActivityBulkPersonState::setLoadProbe(std::function<void(qint64)> probe) { g_bpLoadProbe = std::move(probe); }

// Keeps the order and any duplicates, so an id denied twice is counted twice. Ids of 0 or below
// pass without an access check; _loadPersons skips them later. A non-null left is written even
// when nothing was denied.
QList<qint64> _ActivityBulkPersonState::_editableIds(const QList<qint64> &ids, int *left)
{
    QList<qint64> out;
    int denied = 0;
    for (const qint64 id : ids) {
        if (id > 0 && Access::isDeny(QStringLiteral("edit_person"), id)) {
            ++denied;
            continue;
        }
        out.append(id);
    }
    if (left)
        *left = denied;
    return out;
}

// Meant to run once per instance, since _loadPersons appends to _rows without emptying it first.
// The caches are reset before the columns are read, otherwise the shown columns could come from
// old definitions. In add mode no row is made here.
void _ActivityBulkPersonState::initState()
{
    BPColumns::resetCaches();
    _allColumnsCache.reset();
    BPPickers::clearPending();
    BPIndex::invalidate();
    _columns.clear();
    const QStringList defaults = BPColumns::defaultKeys();
    // The shown columns follow the order of the available ones, not the order of the default keys.
    for (const BPColumn &c : _availableColumns())
        if (defaults.contains(c.key))
            _columns.append(c);
    if (_isEdit())
        _loadPersons();
    else
        keeper(); // the draft is kept from now on, also when the program stops being active
}

QList<BPColumn> _ActivityBulkPersonState::_availableColumns() const
{
    if (!_isEdit())
        return BPColumns::all();
    QList<BPColumn> out;
    for (const BPColumn &c : BPColumns::all())
        if (!c.isVirtual())
            out.append(c);
    return out;
}

// The name column comes first, then all the others, virtual ones included in both modes. The
// reference points into the cache, so it must not be held across initState, which resets it.
const QList<BPColumn> &_ActivityBulkPersonState::_allColumns()
{
    if (!_allColumnsCache) {
        QList<BPColumn> cols{_nameColumn};
        cols.append(BPColumns::all());
        _allColumnsCache = cols;
    }
    return *_allColumnsCache;
}

int _ActivityBulkPersonState::indexOf(const BPRow *row) const { return GridStateTools::indexOf(_rows, row); }

BPRow *_ActivityBulkPersonState::rowByKey(const QString &key) const
{
    // The bulk row is not part of _rows, so the map below would never find it.
    if (key == _bulkRow.key)
        return const_cast<BPRow *>(&_bulkRow);
    // Found at every keystroke: by a map, made again when it misses (row keys never change,
    // and a dropped row's data leaves the map with it).
    if (BPRow *r = m_byKey.value(key))
        return r;
    m_byKey.clear();
    BPRow *found = nullptr;
    // The pass goes on after a hit so that the whole map is filled again; a key that no row has
    // costs this full pass at each call.
    for (const auto &r : _rows) {
        m_byKey.insert(r->key, r.get());
        if (r->key == key)
            found = r.get();
    }
    return found;
}

void _ActivityBulkPersonState::appendRow(std::unique_ptr<BPRow> row)
{
    _usedIds.insert(row->id);
    m_byKey.insert(row->key, row.get());
    BPRow &r = *row;
    _rows.push_back(std::move(row));
    noteImage(r);
    // Raised before the signal, so that whoever answers rowsAppended already finds the shown list
    // marked as outdated.
    _visibleStale = true;
    _recount();
    emit rowsAppended(1);
}

void _ActivityBulkPersonState::removeRowAt(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    // Must come before the erase, which destroys the row whose key is needed to find its data.
    _dropRowData(*_rows[size_t(index)]);
    _rows.erase(_rows.begin() + index);
    m_byKey.clear();
    markVisibleStale();
}

void _ActivityBulkPersonState::clearRows()
{
    // Each drop recounts, so filledCountChanged can fire several times here while _rows still
    // holds every row.
    for (const auto &r : _rows)
        _dropRowData(*r);
    _rows.clear();
    m_byKey.clear();
    markVisibleStale();
}

// The form is row key, bar, column key. _effectiveKey builds the same text by hand and
// _dropRowData matches on its first part, so the three must change together.
QString _ActivityBulkPersonState::_ck(const BPRow &row, const BPColumn &column)
{
    return row.key + QLatin1Char('|') + column.key;
}

QString _ActivityBulkPersonState::_typed(const BPRow &row, const BPColumn &column) const
{
    // The flag has to agree with _set, which files text columns through setTyped and the others
    // through setPicked.
    return _store.entry(row.key, column.key, column.isTextValue());
}

// An unknown column key reads as nothing typed, so _effectiveKey then falls back to the stored
// value.
QString _ActivityBulkPersonState::_typedKey(const BPRow &row, const QString &columnKey) const
{
    const std::optional<BPColumn> c = BPColumns::byKey(columnKey);
    return c ? _typed(row, *c) : QString();
}

QString _ActivityBulkPersonState::_current(const BPRow &row, const BPColumn &column) const
{
    return _current(row, column.key);
}

QString _ActivityBulkPersonState::_current(const BPRow &row, const QString &columnKey) const
{
    if (row.isNew)
        return QString();
    return row.stored.text(columnKey);
}

QString _ActivityBulkPersonState::_effective(const BPRow &row, const BPColumn &column) const
{
    return _effectiveKey(row, column.key);
}

QString _ActivityBulkPersonState::_effectiveKey(const BPRow &row, const QString &columnKey) const
{
    // The clear mark is asked first, because an emptied cell has no typed text and would otherwise
    // show its stored value again. With "0912" stored, a typed blank still gives "0912", while a
    // clear mark gives the empty text.
    if (_cleared.contains(row.key + QLatin1Char('|') + columnKey))
        return QString();
    const QString typed = _typedKey(row, columnKey);
    if (!typed.trimmed().isEmpty())
        return typed;
    return _current(row, columnKey);
}

_ActivityBulkPersonState::CellRef _ActivityBulkPersonState::_ctrl(const BPRow &row, const BPColumn &column)
{
    return {_store.internRow(row.key), _store.internColumn(column.key)};
}

void _ActivityBulkPersonState::_set(BPRow &row, const BPColumn &column, const QString &text)
{
    const CellRef ref = _ctrl(row, column);
    if (!text.trimmed().isEmpty())
        _cleared.remove(_ck(row, column));
    if (column.isTextValue()) {
        const QString value = column.type == BPType::number ? BEThousandFormatter::pretty(text) : text;
        // Writing the same text again records no undo step and schedules no draft or check. The
        // cell's mark is still refreshed, because a clear mark may just have been removed above.
        if (_store.typed(ref.row, ref.col) == value) {
            noteCell(row, column);
            _recount();
            return;
        }
        _store.setTyped(ref.row, ref.col, value);
        _onTyped(row, column);
        noteCell(row, column);
        _recount();
        return;
    }
    // A picked value is never a blank entry.
    _store.setPicked(ref.row, ref.col, text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text));
    // Unlike typing, a pick commits no undo step and schedules no draft on this path.
    noteCell(row, column);
    _recount();
    if (!_filling)
        afterPick(row);
}

// Skips the number formatting and the comparison that _set makes, so the text under the cursor is
// not rewritten while the user types.
void _ActivityBulkPersonState::_setFromEditor(BPRow &row, const BPColumn &column, const QString &text)
{
    const CellRef ref = _ctrl(row, column);
    _store.setTyped(ref.row, ref.col, text);
    _onTyped(row, column);
}

void _ActivityBulkPersonState::_onTyped(BPRow &row, const BPColumn &column)
{
    // During a bulk fill neither the marks nor the count follow the cells, which is why
    // _recountAll has to run afterwards.
    if (_filling)
        return;
    const QString key = _ck(row, column);
    if (!_typed(row, column).trimmed().isEmpty())
        _cleared.remove(key);
    _commitArmedUndo(key);
    noteCell(row, column);
    if (column.key == _nameColumn.key)
        noteName(row);
    _recount();
    _scheduleDraft();
    _scheduleRevalidate();
    if (_isEdit())
        return;
    // Only writing in the last row can call for a new empty one; the row is compared by address.
    if (!_rows.empty() && _rows.back().get() == &row)
        GridStateTools::ensureTailLater(this, m_tailPending, [this] { _ensureTail(); });
}

void _ActivityBulkPersonState::afterPick(BPRow &row)
{
    if (_isEdit() || _rows.empty() || _rows.back().get() != &row)
        return;
    GridStateTools::ensureTailLater(this, m_tailPending, [this] { _ensureTail(); });
}

void _ActivityBulkPersonState::_markClear(BPRow &row, const BPColumn &column)
{
    // A step armed for this cell is recorded when the cell held a value (a picked one too,
    // which no typing reports).
    const bool held = &row != &_bulkRow && !_typed(row, column).trimmed().isEmpty();
    _set(row, column, QString());
    if (held && !_filling)
        _commitArmedUndo(_ck(row, column));
    if (!row.isNew && &row != &_bulkRow && !_current(row, column).trimmed().isEmpty())
        _cleared.insert(_ck(row, column));
    // _set already refreshed the mark, but before the clear mark existed. With "Ali" stored and
    // "Reza" typed, emptying first makes the cell unchanged and takes it out of m_changed; the
    // clear mark makes it changed again, and this call puts it back.
    noteCell(row, column);
    _recount();
}

bool _ActivityBulkPersonState::_isChanged(const BPRow &row, const BPColumn &column) const
{
    if (_cleared.contains(_ck(row, column)))
        return true;
    const QString typed = _typed(row, column).trimmed();
    if (typed.isEmpty())
        return false;
    // Typing the stored value back counts as no change, and outer blanks are ignored: "12 " typed
    // over a stored "12" is unchanged.
    if (!row.isNew)
        return typed != _current(row, column).trimmed();
    return true;
}

bool _ActivityBulkPersonState::_imageChanged(const BPRow &row) const
{
    return _imageRemoved.contains(row.key) || !row.image.isEmpty();
}

int _ActivityBulkPersonState::_changedCount() const
{
    // Built here because this method is const and _allColumns fills its cache. The name column
    // must not also be in all(), or a changed name would count twice.
    const QList<BPColumn> columns = [this] {
        QList<BPColumn> cols{_nameColumn};
        cols.append(BPColumns::all());
        return cols;
    }();
    int n = 0;
    for (const auto &r : _rows) {
        if (_imageChanged(*r))
            ++n;
        for (const BPColumn &c : columns)
            if (_isChanged(*r, c))
                ++n;
    }
    return n;
}

void _ActivityBulkPersonState::noteCell(const BPRow &row, const BPColumn &column)
{
    // Changed cells are counted in edit mode only (add mode counts named rows).
    if (&row == &_bulkRow || !_isEdit())
        return;
    const QString key = _ck(row, column);
    if (_isChanged(row, column))
        m_changed.insert(key);
    else
        m_changed.remove(key);
}

void _ActivityBulkPersonState::noteName(const BPRow &row)
{
    if (&row == &_bulkRow)
        return;
    if (!_typed(row, _nameColumn).trimmed().isEmpty())
        m_named.insert(row.key);
    else
        m_named.remove(row.key);
}

void _ActivityBulkPersonState::noteImage(const BPRow &row)
{
    if (_imageChanged(row))
        m_imageChanged.insert(row.key);
    else
        m_imageChanged.remove(row.key);
}

void _ActivityBulkPersonState::_recount()
{
    // The marks follow every write, so the count needs no pass over the rows.
    const int n = _isEdit() ? int(m_changed.size() + m_imageChanged.size()) : int(m_named.size());
    if (n == _filledCount)
        return;
    _filledCount = n;
    emit filledCountChanged(n);
}

void _ActivityBulkPersonState::_recountAll()
{
    m_changed.clear();
    m_imageChanged.clear();
    m_named.clear();
    // m_changed is filled in add mode too, but _recount reads it in edit mode only.
    const QList<BPColumn> &columns = _allColumns();
    for (const auto &r : _rows) {
        noteImage(*r);
        noteName(*r);
        for (const BPColumn &c : columns)
            if (_isChanged(*r, c))
                m_changed.insert(_ck(*r, c));
    }
    _recount();
}

bool _ActivityBulkPersonState::_isRowFilled(const BPRow &row) const
{
    // Loaded persons count as filled even when nothing was typed, and so does a new row with just
    // a picture.
    if (!row.isNew || row.hasImage)
        return true;
    // A key the store has never seen has no cells, which spares the look at every column.
    if (_store.findRow(row.key) < 0)
        return false;
    if (!_typed(row, _nameColumn).trimmed().isEmpty())
        return true;
    for (const BPColumn &c : BPColumns::all())
        if (!_typed(row, c).trimmed().isEmpty())
            return true;
    return false;
}

bool _ActivityBulkPersonState::anyRowFilled() const
{
    return GridStateTools::anyOf(_rows, [this](const BPRow &r) { return _isRowFilled(r); });
}

void _ActivityBulkPersonState::_ensureTail()
{
    // The call comes later than the edit that asked for it, so mode, limit and last row are all
    // tested again here. If the last of 5 rows has been emptied meanwhile, no sixth is added.
    if (_isEdit() || !_autoAddRow)
        return;
    if (_rows.empty() || int(_rows.size()) >= kMaxRows || !_isRowFilled(*_rows.back()))
        return;
    appendRow(_makeRow());
}

qint64 _ActivityBulkPersonState::_newId()
{
    if (const qint64 drawn = BulkIdDraws::drawFresh(QStringLiteral("person"), _usedIds))
        return drawn;
    // From the clock upwards, to an id neither handed out here nor held by a person.
    qint64 id = QDateTime::currentMSecsSinceEpoch() + qint64(_rows.size());
    for (int tries = 1; tries < 1000; ++tries) {
        if (!_usedIds.contains(id) && !_idExists(id))
            break;
        ++id;
    }
    _usedIds.insert(id);
    return id;
}

bool _ActivityBulkPersonState::_idExists(qint64 id) const
{
    if (id <= 0)
        return true;
    try {
        // There is no filter on remove, unlike in _loadPersons, so the id of a removed person is
        // not handed out again.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM person WHERE person_id = ? LIMIT 1"));
        st.bind(1, id);
        return st.step();
    } catch (const std::exception &) {
        return false;
    }
}

std::unique_ptr<BPRow> _ActivityBulkPersonState::_makeRow()
{
    auto row = std::make_unique<BPRow>();
    row->id = _newId();
    row->isNew = true;
    return row;
}

void _ActivityBulkPersonState::_addRows(int n)
{
    if (_isEdit() || n <= 0)
        return;
    if (int(_rows.size()) >= kMaxRows) {
        emit notice(bpRowLimitNotice());
        return;
    }
    // With 4990 rows and n = 20, only 10 are added. The signal below is sent once for the whole
    // batch.
    const int add = qMin(n, kMaxRows - int(_rows.size()));
    for (int i = 0; i < add; ++i) {
        auto row = _makeRow();
        m_byKey.insert(row->key, row.get());
        _rows.push_back(std::move(row));
    }
    _visibleStale = true;
    emit rowsAppended(add);
    _scheduleDraft();
}

void _ActivityBulkPersonState::_dropRowData(const BPRow &row)
{
    _store.dropRow(row.key);
    m_byKey.clear(); // the row is about to go
    // The bar belongs to the prefix: without it, dropping a row with key "a1" would also take the
    // entries of "a10".
    const QString prefix = row.key + QLatin1Char('|');
    for (QMap<QString, QString> *map : {&_errors, &_warnings})
        for (auto it = map->begin(); it != map->end();)
            it = it.key().startsWith(prefix) ? map->erase(it) : std::next(it);
    for (QSet<QString> *set : {&_cleared, &m_changed})
        for (auto it = set->begin(); it != set->end();)
            it = it->startsWith(prefix) ? set->erase(it) : std::next(it);
    _errorRows.remove(row.key);
    _warnRows.remove(row.key);
    m_named.remove(row.key);
    m_imageChanged.remove(row.key);
    _recount();
}

void _ActivityBulkPersonState::_loadPersons()
{
    // Duplicates go but the order stays, because the rows are later built in this order and not in
    // the one the database returns.
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const qint64 id : m_ids)
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    if (ids.isEmpty())
        return;
    QHash<qint64, BPStored> byId;
    try {
        // One statement for every id: the ids go in bound as one JSON array.
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT * FROM person WHERE remove = 0 AND person_id IN (SELECT value FROM json_each(?))"));
        st.bind(1, JsonText::idArray(ids));
        const int n = st.columnCount();
        // The column names are stored once and shared by all the loaded persons; each record then
        // holds only its values.
        auto names = std::make_shared<QHash<QString, int>>();
        int idColumn = -1;
        for (int c = 0; c < n; ++c) {
            const QString name = st.columnName(c);
            names->insert(name, c);
            if (name == QLatin1String("person_id"))
                idColumn = c;
        }
        const BPStored::Names shared = names;
        while (st.step()) {
            const qint64 id = st.int64(idColumn);
            if (g_bpLoadProbe)
                g_bpLoadProbe(id);
            if (byId.contains(id))
                continue;
            BPStored stored(shared);
            stored.reserve(n, 256);
            // Values are appended by position and must line up with the shared names, so a null is
            // appended too; skipping it would shift every later column.
            for (int c = 0; c < n; ++c) {
                const SqlStatement::Cell cell = st.cell(c);
                switch (cell.type) {
                case 1: // integer
                    stored.appendInteger(cell.integer);
                    break;
                case 2: // real
                    stored.appendReal(st.real(c));
                    break;
                case 5: // null
                    stored.appendNull();
                    break;
                default:
                    stored.appendText(cell.text.isNull() ? st.utf8(c) : cell.text);
                    break;
                }
            }
            byId.insert(id, std::move(stored));
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("bulk_person load : ") + QString::fromUtf8(e.what());
    }
    for (const qint64 id : ids) {
        const auto it = byId.constFind(id);
        if (it == byId.cend())
            continue; // missing or removed
        auto row = std::make_unique<BPRow>();
        row->id = id;
        row->isNew = false;
        row->stored = *it;
        _usedIds.insert(id);
        m_byKey.insert(row->key, row.get());
        _rows.push_back(std::move(row));
    }
    markVisibleStale();
    // Rows just read hold nothing typed, cleared or pictured: the count stands as it was.
    _recount();
}

void _ActivityBulkPersonState::_setPicture(BPRow &row, const QByteArray &bytes)
{
    GridStateTools::setPicture(m_pictures, row, bytes);
    noteImage(row);
    _recount();
    _scheduleDraft();
    // A picture alone fills a new row, so giving one to the last row can also call for a new empty
    // row.
    afterPick(row);
}

QString _ActivityBulkPersonState::normaliseQuery(const QString &search)
{
    return GridStateTools::normaliseQuery(search);
}

// The query must already have gone through normaliseQuery, as only the row's side is lowered here.
// Effective values are searched: a person stored as "Ali" and retyped as "Reza" is found by "reza"
// and no longer by "ali".
bool _ActivityBulkPersonState::matches(const BPRow &row, const QString &q) const
{
    if (q.isEmpty())
        return true;
    return _effective(row, _nameColumn).toLower().contains(q)
           || _effectiveKey(row, QStringLiteral("phone")).toLower().contains(q)
           || _effectiveKey(row, QStringLiteral("code_shenase_meli")).toLower().contains(q);
}

QString _ActivityBulkPersonState::_display(const BPColumn &column, const QString &value) const
{
    if (value.trimmed().isEmpty())
        return QString();
    // A groups cell holds a coded value, so its summary is shown in place of the raw text.
    if (column.type == BPType::groups)
        return BPPickers::summary(value);
    return value;
}
