// The person grid's checks and its save, on the grid's rows: which rows a save takes, their
// findings, and the after-save state of both modes. The writing itself is BPSave's.

#include "bulk/ActivityBulkPersonState.h"

#include "bulk/BPCheck.h"
#include "core/G.h"
#include "core/grid/BPText.h"
#include "core/grid/GridHistory.h"

#include <QTimer>

namespace {

QString bpSavePictureWarning()
{
    return QStringLiteral(
        "⚠️ اطلاعات ثبت شد ولی نوشتن تصویر بعضی ردیف‌ها ناموفق بود.");
}

// A stored row with some values replaced.
BPStored bpSaveStored(const BPStored &stored, const QHash<QString, QString> &changes)
{
    QVariantMap map = stored.toMap();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        map.insert(it.key(), it.value());
    // The names table gives each key its position in values, so the size is read before the
    // append: the first key gets 0, the second 1. QVariantMap iterates in key order, so the
    // positions follow the sorted keys.
    auto names = std::make_shared<QHash<QString, int>>();
    QList<QVariant> values;
    values.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        names->insert(it.key(), int(values.size()));
        values.append(it.value());
    }
    return BPStored(names, values);
}

} // namespace

// When entering new persons, each filled row is taken. In edit mode a row is taken if its picture
// or at least one column changed; the picture is looked at first and the columns only until the
// first change. The pointers belong to _rows and are valid only while those rows stay in it.
QList<BPRow *> _ActivityBulkPersonState::_rowsToSave()
{
    QList<BPRow *> out;
    const QList<BPColumn> &columns = _allColumns();
    for (const auto &r : _rows) {
        if (!_isEdit()) {
            if (_isRowFilled(*r))
                out.append(r.get());
            continue;
        }
        bool changed = _imageChanged(*r);
        for (qsizetype i = 0; !changed && i < columns.size(); ++i)
            changed = _isChanged(*r, columns[i]);
        if (changed)
            out.append(r.get());
    }
    return out;
}

void _ActivityBulkPersonState::_clearIssues()
{
    _errors.clear();
    _warnings.clear();
    _errorRows.clear();
    _warnRows.clear();
}

// Copies the rows into plain BPCheck rows, has them checked, and replaces all earlier findings
// with the new ones. Returns the error texts alone; warnings are left in _warnings, where
// _warningTexts and _rowIssueText read them.
QStringList _ActivityBulkPersonState::_validate(const QList<BPRow *> &rows)
{
    _clearIssues();
    QHash<const BPRow *, int> numbers;
    // Numbers are positions in the whole grid, counted from 1, not in the rows being checked. If
    // only the second and fifth rows are saved, they are reported as 2 and 5.
    for (int i = 0; i < rowCount(); ++i)
        numbers.insert(row(i), i + 1);
    const QList<BPColumn> &columns = _allColumns();
    QList<BPCheck::Row> check;
    check.reserve(rows.size());
    for (const BPRow *r : rows) {
        BPCheck::Row c;
        c.key = r->key;
        c.number = numbers.value(r);
        // A new row passes 0 and not its drawn id, since that id belongs to no stored person yet.
        c.personId = r->isNew ? 0 : r->id;
        c.name = _effective(*r, _nameColumn);
        c.phone = _effectiveKey(*r, QStringLiteral("phone"));
        if (r->isNew)
            c.debt = _typedKey(*r, QStringLiteral("__debt"));
        for (const BPColumn &col : columns) {
            if (col.isVirtual() || col.maxLen <= 0)
                continue;
            const QString typed = _typed(*r, col).trimmed();
            // In a stored row, text equal to the current value is left out, so only a real change
            // is put to the length check.
            if (typed.isEmpty() || (!r->isNew && typed == _current(*r, col).trimmed()))
                continue;
            c.typed.append({col.key, col.title, col.maxLen, typed});
        }
        check.append(c);
    }
    const BPCheck::Findings f = BPCheck::validate(check);
    for (auto it = f.errors.cbegin(); it != f.errors.cend(); ++it)
        _errors.insert(it.key(), it.value());
    for (auto it = f.warnings.cbegin(); it != f.warnings.cend(); ++it)
        _warnings.insert(it.key(), it.value());
    _errorRows = f.errorRows;
    _warnRows = f.warnRows;
    emit issuesChanged();
    return f.errorList;
}

// Each text appears once, in the order of rows and then columns, even if many rows share the same
// warning.
QStringList _ActivityBulkPersonState::_warningTexts(const QList<BPRow *> &rows)
{
    QStringList out;
    for (const BPRow *r : rows)
        for (const BPColumn &c : _allColumns())
            if (const QString w = _warnings.value(_ck(*r, c)); !w.isEmpty() && !out.contains(w))
                out.append(w);
    return out;
}

QString _ActivityBulkPersonState::_rowIssueText(const BPRow &row)
{
    QStringList lines;
    // Errors are gathered before warnings, each in column order, so the most serious lines come
    // first.
    for (const QMap<QString, QString> *map : {&_errors, &_warnings})
        for (const BPColumn &c : _allColumns())
            if (const QString t = map->value(_ck(row, c)); !t.isEmpty())
                lines.append(t);
    return lines.join(QLatin1Char('\n'));
}

void _ActivityBulkPersonState::_scheduleRevalidate()
{
    // Only once a check has marked something; then the rows to save, half a second after the
    // last edit.
    if (_errors.isEmpty() && _warnings.isEmpty())
        return;
    if (!m_revalidate) {
        m_revalidate = new QTimer(this);
        m_revalidate->setSingleShot(true);
        m_revalidate->setInterval(500);
        // The rows are gathered when the timer fires and not when it is set, so rows added,
        // removed or changed in between are taken into account.
        connect(m_revalidate, &QTimer::timeout, this, [this] { _validate(_rowsToSave()); });
    }
    // Starting a running timer begins its wait again: edits at 0 and 300 ms lead to one check at
    // 800 ms.
    m_revalidate->start();
}

bool _ActivityBulkPersonState::revalidatePending() const { return m_revalidate && m_revalidate->isActive(); }

// Decides what a save would do, without writing. The cases are tried in order: a save under way,
// no rows to save, errors, then warnings or ready. For the last two, the plan also carries the
// confirmation text. _saving is not raised here; that is done by _writeAll.
_ActivityBulkPersonState::SavePlan _ActivityBulkPersonState::_prepareSave()
{
    SavePlan plan;
    if (_saving) {
        plan.kind = SavePlan::Busy;
        plan.texts = {QStringLiteral("ثبت درحال انجام است ...")};
        return plan;
    }
    _editing.clear();
    plan.rows = _rowsToSave();
    if (plan.rows.isEmpty()) {
        plan.kind = SavePlan::Nothing;
        plan.texts = {_isEdit() ? QStringLiteral("هیچ تغییری وجود ندارد")
                                : QStringLiteral("هیچ ردیف کاملی برای ثبت وجود ندارد")};
        return plan;
    }
    const QStringList errors = _validate(plan.rows);
    if (!errors.isEmpty()) {
        plan.kind = SavePlan::Errors;
        plan.texts = errors;
        return plan;
    }
    plan.confirm = BPSave::confirmText(_saveJob(plan.rows));
    plan.texts = _warningTexts(plan.rows);
    plan.kind = plan.texts.isEmpty() ? SavePlan::Ready : SavePlan::Warnings;
    return plan;
}

QString _ActivityBulkPersonState::_imgWorkAddress(const BPRow &row) const
{
    return BPSave::imgWorkAddress(G::imgDir(), row.id);
}

// _imageStaged holds row keys while the cleaning takes ids, so the keys are translated through the
// rows in the grid. A row already removed from _rows would be missed, which is why writeRows calls
// this before it erases the saved rows.
void _ActivityBulkPersonState::_cleanStaging()
{
    if (_imageStaged.isEmpty())
        return;
    QList<qint64> ids;
    for (const auto &r : _rows)
        if (_imageStaged.contains(r->key))
            ids.append(r->id);
    BPSave::cleanStaging(G::imgDir(), ids);
    _imageStaged.clear();
}

// Copies all that the write needs into a Job, so BPSave works on values and not on the grid's
// rows. job.rows keeps the order of rows, and writeRows depends on that to copy results back by
// index. newId captures this, so a job must not outlive the state.
BPSave::Job _ActivityBulkPersonState::_saveJob(const QList<BPRow *> &rows)
{
    BPSave::Job job;
    job.edit = _isEdit();
    job.imgDir = G::imgDir();
    job.newId = [this] { return _newId(); };
    const QList<BPColumn> &columns = _allColumns();
    for (const BPColumn &c : columns) {
        job.columns.append(c.key);
        if (c.type == BPType::number)
            job.numberColumns.insert(c.key);
        job.maxLen.insert(c.key, c.maxLen);
        job.titles.insert(c.key, c.title);
    }
    job.rows.reserve(rows.size());
    for (const BPRow *r : rows) {
        BPSave::Row s;
        s.key = r->key;
        s.id = r->id;
        s.isNew = r->isNew;
        for (const BPColumn &c : columns) {
            if (!r->isNew)
                s.stored.insert(c.key, r->stored.text(c.key));
            if (const QString t = _typed(*r, c); !t.isEmpty())
                s.typed.insert(c.key, t);
            // An emptied cell has no typed text, so without this set it would look the same as an
            // untouched one.
            if (_cleared.contains(_ck(*r, c)))
                s.cleared.insert(c.key);
        }
        s.hasImage = r->hasImage;
        s.image = r->image;
        s.imageVersion = r->imageVersion;
        s.imageRemoved = _imageRemoved.contains(r->key);
        job.rows.append(s);
    }
    return job;
}

// Raises _saving before the overlay is shown, so a second call during the wait is answered as
// busy. The rows are kept as keys and found again after the delay; those removed meanwhile are
// skipped. As this is the timer's context, neither the write nor the answer runs if the state is
// destroyed first.
void _ActivityBulkPersonState::_writeAll(const QList<BPRow *> &rows, std::function<void()> showWait,
                                         std::function<void(const SaveOutcome &)> answer)
{
    if (_saving) {
        SaveOutcome busy;
        busy.busy = true;
        if (answer)
            answer(busy);
        return;
    }
    _saving = true;
    if (showWait)
        showWait();
    QStringList keys;
    for (const BPRow *r : rows)
        keys.append(r->key);
    // A moment for the overlay to be painted; the unit itself runs without returning here.
    QTimer::singleShot(60, this, [this, keys, answer = std::move(answer)] {
        QList<BPRow *> found;
        for (const QString &key : keys)
            if (BPRow *r = rowByKey(key))
                found.append(r);
        const SaveOutcome out = writeRows(found);
        if (answer)
            answer(out);
    });
}

// The same write without overlay or delay, giving its outcome as the return value.
_ActivityBulkPersonState::SaveOutcome _ActivityBulkPersonState::_writeAll(const QList<BPRow *> &rows)
{
    if (_saving) {
        SaveOutcome busy;
        busy.busy = true;
        return busy;
    }
    _saving = true;
    return writeRows(rows);
}

// Expects _saving to be raised by the caller and lowers it on both the failed and the successful
// path. After a failure the typed values, the undo history and the rows stay, so the save can be
// tried again.
_ActivityBulkPersonState::SaveOutcome _ActivityBulkPersonState::writeRows(const QList<BPRow *> &rows)
{
    SaveOutcome out;
    BPSave::Job job = _saveJob(rows);
    out.result = BPSave::writeAll(job);
    // Ids the clash check changed keep their new values, whatever the outcome.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        BPRow *r = rows[i];
        const BPSave::Row &s = job.rows[i];
        // m_pictures is keyed by id, so the entry must move along: if id 70 became 71, the picture
        // held under 70 is found under 71 afterwards.
        if (r->id != s.id) {
            if (m_pictures.contains(r->id))
                m_pictures.insert(s.id, m_pictures.take(r->id));
            r->id = s.id;
        }
        r->hasImage = s.hasImage;
        r->imageVersion = s.imageVersion;
    }
    if (!out.result.ok) {
        _saving = false;
        return out;
    }
    _imageRemoved.clear();
    _cleanStaging();
    _saving = false;

    const int done = out.result.done;
    const QList<BPColumn> &columns = _allColumns();
    // In edit mode the rows stay and what was typed becomes their stored value, so they no longer
    // count as changed. A cleared cell is stored as empty, and being cleared takes precedence over
    // typed text.
    if (_isEdit()) {
        _filling = true;
        for (BPRow *r : rows) {
            QHash<QString, QString> changes;
            for (const BPColumn &c : columns) {
                if (_cleared.contains(_ck(*r, c)))
                    changes.insert(c.key, QString());
                else if (const QString t = _typed(*r, c).trimmed(); !t.isEmpty())
                    changes.insert(c.key, t);
            }
            if (!changes.isEmpty())
                r->stored = bpSaveStored(r->stored, changes);
        }
        for (const auto &r : _rows) {
            _store.dropRow(r->key);
            // The picture bytes are let go only if the pictures were written; after a picture
            // failure they stay in the rows. The version goes up because the row's image has
            // changed.
            if (!out.result.pictureFailed && !r->image.isEmpty()) {
                r->image.clear();
                ++r->imageVersion;
            }
        }
        _cleared.clear();
        _clearIssues();
        _editing.clear();
        // Undo steps from before the save would bring back values that no longer fit what is
        // stored.
        history()->clearHistory();
        _filling = false;
        _recountAll();
        markVisibleStale();
        out.text = BPText::savedEditDesc(done);
    } else {
        const QSet<const BPRow *> saved(rows.cbegin(), rows.cend());
        // The row's data, selection and picture are dropped while the row still exists, since its
        // key and id are needed for that.
        for (BPRow *r : rows) {
            _dropRowData(*r);
            _selected.remove(r->key);
            m_pictures.remove(r->id);
        }
        // Compares addresses only. After this the pointers in rows and saved point to destroyed
        // rows and must not be followed.
        _rows.erase(
            std::remove_if(_rows.begin(), _rows.end(), [&saved](const auto &r) { return saved.contains(r.get()); }),
            _rows.end());
        m_byKey.clear();
        _clearIssues();
        _editing.clear();
        history()->clearHistory();
        // A grid emptied by the save starts again with five blank rows; if unsaved rows remain,
        // none are added.
        if (_rows.empty())
            for (int i = 0; i < 5; ++i)
                _rows.push_back(_makeRow());
        _recountAll();
        markVisibleStale();
        // The stored draft holds the saved rows: it goes, or holds only the rows still filled;
        // when those cannot be stored it goes as well.
        if (!anyRowFilled())
            BPDraft::remove();
        else if (!BPDraft::save(_draftData(false)))
            BPDraft::remove();
        out.text = BPText::savedDesc(done);
        if (out.result.fixed > 0)
            out.text += BPText::savedIdFixed(out.result.fixed);
    }
    // The save itself succeeded, so this is added to the success text of either mode.
    if (out.result.pictureFailed)
        out.text += QLatin1Char('\n') + bpSavePictureWarning();
    return out;
}
