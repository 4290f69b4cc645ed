// The person grid's undo history and its draft: whole-grid snapshots in the draft's format,
// with the marks of stored values to empty; the draft of add mode in the sealed preferences.

#include "bulk/ActivityBulkPersonState.h"

#include "core/grid/BPPickers.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridHistory.h"

#include <QDateTime>
#include <QGuiApplication>

namespace {

QString bpDraftTooLarge()
{
    return QStringLiteral(
        "حجم اطلاعات برای ذخیره پیش‌نویس زیاد است. لطفا ردیف‌ها را ثبت کن.");
}

QString bpDraftNotWritten() { return QStringLiteral("ذخیره پیش‌نویس ممکن نشد."); }

} // namespace

GridHistory *_ActivityBulkPersonState::history()
{
    if (!m_history) {
        m_history = new GridHistory(GridHistory::Mode::Snapshot, this);
        m_history->setSnapshotSource([this] { return _snapshot(); }, [this](const QString &t) { return _restore(t); },
                                     [this] { return rowCount(); });
        connect(m_history, &GridHistory::notice, this, &_ActivityBulkPersonState::notice);
        connect(m_history, &GridHistory::versionChanged, this, &_ActivityBulkPersonState::historyChanged);
    }
    return m_history;
}

int _ActivityBulkPersonState::_historyTick() { return history()->version(); }

void _ActivityBulkPersonState::_pushUndo() { history()->pushUndo(); }

void _ActivityBulkPersonState::_armUndo(const QString &cellKey)
{
    if (m_delta) // a command's own step is being recorded
        return;
    if (!cellKey.startsWith(_bulkRow.key + QLatin1Char('|'))) // the selection bar's values are no step
        history()->armUndo(cellKey);
}

void _ActivityBulkPersonState::_commitArmedUndo(const QString &cellKey)
{
    if (m_history && !m_delta)
        m_history->commitArmedUndo(cellKey);
}

void _ActivityBulkPersonState::_undoOnce() { history()->undoOnce(); }

void _ActivityBulkPersonState::_redoOnce() { history()->redoOnce(); }

BPDraftData _ActivityBulkPersonState::_draftData(bool everyRow)
{
    BPDraftData data;
    data.t = QDateTime::currentMSecsSinceEpoch();
    data.d = _dateType;
    for (const BPColumn &c : _columns)
        data.c.append(c.key);
    const QMap<qint64, QString> pending = BPPickers::pending();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        data.g.append({QString::number(it.key()), it.value()});
    const QList<BPColumn> &columns = _allColumns();
    // Taken at every undo step: the store's columns are looked up once, each row once.
    QList<int> storeColumns;
    for (const BPColumn &c : columns)
        storeColumns.append(_store.findColumn(c.key));
    const bool anyCleared = !_cleared.isEmpty();
    for (const auto &r : _rows) {
        if (!everyRow && !_isRowFilled(*r))
            continue;
        BPDraftRow d;
        d.id = r->id;
        d.hasImage = r->hasImage;
        const int storeRow = _store.findRow(r->key);
        for (qsizetype i = 0; storeRow >= 0 && i < columns.size(); ++i) {
            const int sc = storeColumns[i];
            if (sc < 0)
                continue;
            const BPColumn &c = columns[i];
            const QString text =
                c.isTextValue() ? _store.typed(storeRow, sc) : _store.picked(storeRow, sc).value_or(QString());
            if (!text.trimmed().isEmpty())
                d.values.append({c.key, text});
        }
        // A snapshot also brings back which stored values were to be emptied.
        if (everyRow && anyCleared)
            for (const BPColumn &c : columns)
                if (_cleared.contains(_ck(*r, c)))
                    d.values.append({QLatin1Char('!') + c.key, QStringLiteral("1")});
        data.r.append(d);
    }
    return data;
}

QString _ActivityBulkPersonState::_snapshot() { return BPDraft::encode(_draftData(true)); }

bool _ActivityBulkPersonState::_restore(const QString &text)
{
    const std::optional<BPDraftData> data = BPDraft::decode(text);
    if (!data)
        return false;
    _applyData(*data, false);
    // The bytes given since opening come back to the rows that still say they have a picture.
    for (const auto &r : _rows)
        if (r->isNew && r->hasImage && r->image.isEmpty() && m_pictures.contains(r->id))
            r->image = m_pictures.value(r->id);
    // _applyData counted the cells; only the pictures given back change the picture marks.
    for (const auto &r : _rows)
        noteImage(*r);
    _recount();
    return true;
}

void _ActivityBulkPersonState::applyRowValues(BPRow &row, const QList<QPair<QString, QString>> &values)
{
    for (const auto &[key, text] : values) {
        if (key.startsWith(QLatin1Char('!'))) {
            if (const std::optional<BPColumn> c = BPColumns::byKey(key.mid(1)))
                _cleared.insert(_ck(row, *c));
            continue;
        }
        if (const std::optional<BPColumn> c = BPColumns::byKey(key))
            _set(row, *c, text);
    }
}

void _ActivityBulkPersonState::_applyData(const BPDraftData &data, bool withColumns)
{
    _filling = true;
    if (_isEdit()) {
        // The loaded persons stay, with their ids and the selection; only their cells change.
        for (const auto &r : _rows)
            _store.dropRow(r->key);
        _store.dropRow(_bulkRow.key);
        _cleared.clear();
        QHash<qint64, BPRow *> byId;
        for (const auto &r : _rows)
            byId.insert(r->id, r.get());
        for (const BPDraftRow &d : data.r)
            if (BPRow *r = byId.value(d.id))
                applyRowValues(*r, d.values);
    } else {
        _dropAllRowData();
        _rows.clear();
        m_byKey.clear();
        _selected.clear();
        for (const BPDraftRow &d : data.r) {
            auto row = std::make_unique<BPRow>();
            row->id = d.id >= 1 ? d.id : _newId();
            row->isNew = true;
            row->hasImage = d.hasImage;
            _usedIds.insert(row->id);
            m_byKey.insert(row->key, row.get());
            BPRow &r = *row;
            _rows.push_back(std::move(row));
            applyRowValues(r, d.values);
        }
        if (_rows.empty()) {
            auto row = _makeRow();
            m_byKey.insert(row->key, row.get());
            _rows.push_back(std::move(row));
        }
    }
    QMap<QString, QString> groups;
    for (const auto &[id, name] : data.g)
        groups.insert(id, name);
    BPPickers::restorePending(groups);
    _dateType = int(data.d);
    bool columns = false;
    if (withColumns && !data.c.isEmpty()) {
        _columns.clear();
        for (const BPColumn &c : _availableColumns())
            if (data.c.contains(c.key))
                _columns.append(c);
        columns = true;
    }
    _clearIssues();
    _editing.clear();
    _filling = false;
    _recountAll();
    if (columns)
        emit columnsChanged();
    markVisibleStale();
}

GridDraftKeeper *_ActivityBulkPersonState::keeper()
{
    if (!m_keeper) {
        m_keeper = new GridDraftKeeper(BPDraft::prefix(), this);
        m_keeper->setBuilder([this]() -> std::optional<QString> {
            const BPDraftData data = _draftData(false);
            if (data.r.isEmpty())
                return std::nullopt;
            return BPDraft::encode(data);
        });
        m_keeper->setAutoDraft(_autoDraft);
        // Edit mode neither reads, writes nor deletes a draft.
        m_keeper->setEnabled(!_isEdit());
        connect(m_keeper, &GridDraftKeeper::saved, this,
                [this](GridDraftKeeper::Result result, bool silent) { onKeeperSaved(int(result), silent); });
        // The application's state reaches the draft through the grid, which knows when there
        // is nothing to write yet.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            disconnect(app, &QGuiApplication::applicationStateChanged, m_keeper, nullptr);
            connect(app, &QGuiApplication::applicationStateChanged, this,
                    &_ActivityBulkPersonState::didChangeAppLifecycleState);
        }
        BPDraft::setKeeper(m_keeper);
    }
    return m_keeper;
}

void _ActivityBulkPersonState::setAutoDraft(bool on)
{
    _autoDraft = on;
    keeper()->setAutoDraft(on);
}

void _ActivityBulkPersonState::_scheduleDraft()
{
    if (_isEdit())
        return;
    keeper()->setAutoDraft(_autoDraft);
    keeper()->scheduleDraft();
}

bool _ActivityBulkPersonState::_saveDraft(bool silent)
{
    if (_isEdit())
        return false;
    keeper()->cancelPending();
    using R = GridDraftKeeper::Result;
    const BPDraftData data = _draftData(false);
    R r = R::Failed;
    if (data.r.isEmpty()) {
        BPDraft::remove();
        r = R::Deleted;
    } else if (BPDraft::save(data)) {
        r = R::Stored;
    } else {
        r = BPDraft::encode(data).size() > BPDraft::kMaxChars ? R::TooLarge : R::Failed;
    }
    if (!silent) {
        if (r == R::Deleted)
            emit notice(QStringLiteral("چیزی برای ذخیره وجود ندارد"));
        else if (r == R::Stored)
            emit notice(QStringLiteral("پیش‌نویس ذخیره شد"));
    }
    // A caller that leaves on a stored draft is told why it was not stored, silent or not.
    if (r == R::TooLarge)
        emit notice(bpDraftTooLarge());
    else if (r == R::Failed)
        emit notice(bpDraftNotWritten());
    return r == R::Stored;
}

void _ActivityBulkPersonState::onKeeperSaved(int result, bool silent)
{
    using R = GridDraftKeeper::Result;
    const auto r = R(result);
    if (!silent)
        return;
    // An automatic save that cannot keep the rows says so once, not at every change.
    if ((r == R::TooLarge || r == R::Failed) && !m_saveFailureShown) {
        m_saveFailureShown = true;
        emit notice(r == R::TooLarge ? bpDraftTooLarge() : bpDraftNotWritten());
    }
}

std::optional<BPDraftData> _ActivityBulkPersonState::_draftOffer()
{
    if (_isEdit())
        return std::nullopt;
    keeper();
    return BPDraft::load();
}
