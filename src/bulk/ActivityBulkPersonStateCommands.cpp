// The person grid's commands over a whole column (fill down, copy, paste, clear), and what the
// grid does when the program stops being active and when the screen goes away.

#include "bulk/ActivityBulkPersonState.h"

#include "bulk/BEImagePicker.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BPPickers.h"
#include "core/grid/BPText.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridTsv.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

QList<BPRow *> _ActivityBulkPersonState::_targetRows()
{
    if (_selected.isEmpty())
        return _visible();
    // A selection reaches rows that the search hides as well.
    QList<BPRow *> rows;
    for (const auto &r : _rows)
        if (_selected.contains(r->key))
            rows.append(r.get());
    return rows;
}

void _ActivityBulkPersonState::_fillDown(const BPColumn &column)
{
    const QList<BPRow *> rows = _targetRows();
    if (rows.isEmpty())
        return;
    const QString value = _effective(*rows.first(), column);
    if (value.trimmed().isEmpty())
        return;
    _beginDelta();
    for (BPRow *r : rows) {
        _set(*r, column, value);
        emit cellWritten(r, column.key);
    }
    _pushDelta();
    _recount();
    _scheduleDraft();
    emit notice(BPText::fillDownDone(column.title));
}

QString _ActivityBulkPersonState::_copyColumn(const BPColumn &column)
{
    QList<QStringList> lines;
    lines.append({column.title});
    for (BPRow *r : _targetRows()) {
        QString text;
        if (!_cleared.contains(_ck(*r, column))) {
            text = _typed(*r, column);
            if (text.trimmed().isEmpty())
                text = _current(*r, column);
        }
        lines.append({text});
    }
    return BATsv::build(lines);
}

int _ActivityBulkPersonState::_pasteColumn(const BPColumn &column, const QString &clipboard)
{
    // A column takes pasted lines in add mode only: stored persons are never overwritten so.
    if (_isEdit())
        return 0;
    if (clipboard.trimmed().isEmpty()) {
        emit notice(QStringLiteral("کلیپ‌بورد خالی است"));
        return -1;
    }
    // The clipboard is outside text: no more of it than a draft may hold, one cell per line,
    // and no line kept past the row limit (the rest is only counted).
    const QString text = clipboard.left(BPDraft::kMaxChars);
    const GridTsv::Table table = BATsv::parse(text, kMaxRows + 1, 1);
    QList<QStringList> lines = table.rows;
    qsizetype total = table.rowCount;
    if (lines.isEmpty())
        return 0;
    if (!lines.first().isEmpty() && lines.first().first().trimmed() == column.title) {
        lines.removeFirst();
        --total;
    }
    _beginDelta();
    _filling = true;
    _editing.clear();
    int written = 0;
    const int textColumn = column.isTextValue() && !_isEdit() ? _store.internColumn(column.key) : -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        while (rowCount() < i + 1 && rowCount() < kMaxRows) {
            auto row = _makeRow();
            m_byKey.insert(row->key, row.get());
            _rows.push_back(std::move(row));
        }
        if (rowCount() <= i)
            break;
        QString value = lines[i].isEmpty() ? QString() : lines[i].first().trimmed();
        if (column.maxLen > 0 && value.size() > column.maxLen)
            value.truncate(column.maxLen);
        BPRow &r = *row(int(i));
        if (textColumn >= 0 && r.isNew) {
            // A new row's text cell: never cleared, and in add mode only named rows count.
            _store.setTyped(_store.internRow(r.key), textColumn,
                            column.type == BPType::number ? BEThousandFormatter::pretty(value) : value);
        } else {
            _set(r, column, value);
        }
        ++written;
    }
    if (rowCount() < kMaxRows) {
        auto row = _makeRow();
        m_byKey.insert(row->key, row.get());
        _rows.push_back(std::move(row));
    }
    _filling = false;
    _pushDelta();
    // The cells' marks followed every write; the named rows follow the name column.
    if (column.key == _nameColumn.key)
        for (qsizetype i = 0; i < written; ++i)
            noteName(*row(int(i)));
    _recount();
    markVisibleStale();
    _scheduleDraft();
    QString done = BPText::colDone(written);
    if (total > written)
        done += BPText::importTruncated(int(total - written));
    emit notice(done);
    return written;
}

void _ActivityBulkPersonState::_clearColumn(const BPColumn &column)
{
    const QList<BPRow *> rows = _targetRows();
    _beginDelta();
    for (BPRow *r : rows) {
        _markClear(*r, column);
        emit cellWritten(r, column.key);
    }
    _pushDelta();
    _editing.clear();
    _recount();
    _scheduleDraft();
}

void _ActivityBulkPersonState::_dropAllRowData()
{
    // Row by row the per-cell sets would be walked once for every row.
    for (const auto &r : _rows)
        _store.dropRow(r->key);
    m_byKey.clear();
    _errors.clear();
    _warnings.clear();
    _cleared.clear();
    m_changed.clear();
    _errorRows.clear();
    _warnRows.clear();
    m_named.clear();
    m_imageChanged.clear();
    _recount();
}

void _ActivityBulkPersonState::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Before the first rows (the stored draft still being offered) there is nothing to write,
    // and writing nothing would delete the draft on offer.
    if (state == Qt::ApplicationActive || _isEdit() || !_autoDraft || m_disposed || _rows.empty())
        return;
    _saveDraft(true);
}

void _ActivityBulkPersonState::_discardNewImages()
{
    // A new row's picture waits in its staging file; the final name may belong to a stored
    // person whose id a restored row carries, so it is never touched here.
    for (const auto &r : _rows) {
        if (!r->isNew || !r->hasImage)
            continue;
        const QString path = _imgWorkAddress(*r);
        if (QFile::exists(path) && !BEImagePicker::deleteFile(path))
            qDebug().noquote() << QStringLiteral("bulk_person discard image : ") + path;
    }
}

void _ActivityBulkPersonState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Edits the draft timer had not written yet are written now, unless drafts were switched
    // off (the exit without saving).
    const bool pending = !_isEdit() && m_keeper && m_keeper->pending();
    if (m_keeper)
        m_keeper->cancelPending();
    if (m_revalidate)
        m_revalidate->stop();
    if (pending && _autoDraft)
        _saveDraft(true);
    if (m_keeper)
        m_keeper->setEnabled(false);
    _cleanStaging();
    BPPickers::clearPending();
}
