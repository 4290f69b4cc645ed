// The defaults of the bulk product entry's new rows: the dialog's result applied to the grid.
#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAText.h"

#include <QPointer>
#include <QSet>

#include <vector>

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
        // the one cell whose typing writes another), so each row's signature is taken over
        // them: their texts, kept before the filling and compared after it.
        const QList<DefaultCell> cells = _defaultCells();
        std::vector<QString> before(size_t(cells.size()));
        const auto text = [this](int storeRow, const DefaultCell &cell) {
            return cell.column.isTextValue() ? _store.typed(storeRow, cell.col)
                                             : _store.picked(storeRow, cell.col).value_or(QString());
        };
        for (const auto &r : _rows) {
            const int storeRow = _store.internRow(r->key());
            for (qsizetype i = 0; i < cells.size(); ++i)
                before[size_t(i)] = text(storeRow, cells[i]);
            if (!_fillDefaults(*r, cells, storeRow))
                continue;
            for (qsizetype i = 0; i < cells.size(); ++i)
                if (text(storeRow, cells[i]) != before[size_t(i)]) {
                    ++changed;
                    break;
                }
        }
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
