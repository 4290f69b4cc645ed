// The defaults of the bulk product entry's new rows: the dialog's result applied to the grid.
#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAText.h"

#include <QPointer>
#include <QSet>

void _ActivityBulkAddState::_openDefaults()
{
    if (!_defaultsDialog)
        return;
    QPointer<_ActivityBulkAddState> self(this);
    _defaultsDialog(_defaults, [self](const std::optional<BADefaultsResult> &result) {
        if (!self || !result || !self->_shown())
            return;
        self->_applyDefaultsResult(*result);
    });
}

int _ActivityBulkAddState::_applyDefaultsResult(const BADefaultsResult &result)
{
    _defaults = result.defaults;
    int changed = 0;
    if (result.applyToRows) {
        // Only the cells that have a default can change here (no default writes a buy price,
        // the one cell whose typing writes another), and a default goes only into a cell that
        // is blank, with a text that is not: a row's signature over those cells changes exactly
        // when a default was written into it.
        // Each written cell reacts as typed, but the draft is scheduled once, below.
        const QList<DefaultCell> cells = _defaultCells();
        m_draftDeferred = true;
        for (const auto &r : _rows)
            if (_fillDefaults(*r, cells, _store.internRow(r->key())))
                ++changed;
        m_draftDeferred = false;
    }
    // Every column that now has a default is shown, and the shown ones follow the catalogue.
    QSet<QString> shown;
    for (const BAColumn &c : _columns)
        shown.insert(c.key);
    QList<BAColumn> columns;
    for (const BAColumn &c : BAColumns::all())
        if (shown.contains(c.key) || !_defaults.valueFor(c.key).trimmed().isEmpty())
            columns.append(c);
    bool same = columns.size() == _columns.size();
    for (qsizetype i = 0; same && i < columns.size(); ++i)
        same = columns[i].key == _columns[i].key;
    if (!same) {
        _columns = columns;
        emit columnsChanged();
    }
    markVisibleStale();
    _recount();
    _scheduleDraft();
    if (changed > 0)
        emit notice(BAText::defaultsApplied(changed));
    return changed;
}

QString _ActivityBulkAddState::_rowSignature(const BARow &row)
{
    // The row is looked up once; its cells are read by their column ids.
    QString out;
    const int r = _store.findRow(row.key());
    for (const BAColumn &column : _allColumns()) {
        if (r >= 0) {
            const int c = _store.findColumn(column.key);
            if (c >= 0)
                out += column.isTextValue() ? _store.typed(r, c) : _store.picked(r, c).value_or(QString());
        }
        out += QLatin1Char('|');
    }
    return out;
}
