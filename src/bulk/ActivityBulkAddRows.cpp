// The row actions of the bulk product entry's row menu: deleting, clearing, inserting a row
// below and duplicating a product row.
#include "bulk/ActivityBulkAddState.h"

#include <algorithm>

namespace {

QString baRowsLimitNotice()
{
    return QStringLiteral("تعداد ردیف‌ها به سقف مجاز رسیده است.");
}

} // namespace

// Deletes a product together with its variants, but a variant alone. Cell data, selection and name
// marks go while the rows still exist, because they are found by key and pointer.
void _ActivityBulkAddState::_deleteRow(BARow &row)
{
    _pushUndo();
    QList<const BARow *> gone;
    if (!row.isSku)
        for (BARow *sku : _skusOf(row))
            gone.append(sku);
    gone.append(&row);
    for (const BARow *r : gone) {
        _dropRowData(*r);
        _selected.remove(r->key());
        m_named.remove(r);
    }
    std::erase_if(_rows, [&gone](const std::unique_ptr<BARow> &r) { return gone.contains(r.get()); });
    m_byKey.clear();
    // The grid is not left empty: removing the last row puts one blank row with the defaults in
    // its place.
    if (_rows.empty()) {
        auto fresh = _makeRow(true);
        _usedIds.insert(fresh->id);
        noteName(*fresh);
        _rows.push_back(std::move(fresh));
    }
    _editing.clear();
    markVisibleStale();
    _recount();
    _scheduleDraft();
}

// Empties the cells but keeps the row and its id. Blank cells are skipped, so they set off no
// typing reaction.
void _ActivityBulkAddState::_clearRow(BARow &row)
{
    _pushUndo();
    for (const BAColumn &c : _allColumns())
        if (!_raw(row, c).isEmpty())
            _set(row, c, QString());
    const QString prefix = row.key() + QLatin1Char('|');
    for (QMap<QString, QString> *map : {&_errors, &_warnings})
        for (auto it = map->begin(); it != map->end();)
            it = it.key().startsWith(prefix) ? map->erase(it) : std::next(it);
    _editing.clear();
    emit rowsChanged();
    _recount();
    _scheduleDraft();
}

void _ActivityBulkAddState::_insertBelow(BARow &row)
{
    if (rowCount() >= kMaxRows) {
        emit notice(baRowsLimitNotice());
        return;
    }
    _pushUndo();
    auto fresh = _makeRow(true);
    _usedIds.insert(fresh->id);
    // The plain pointer stays good after the move, since the vector takes over the same object.
    BARow *made = fresh.get();
    _rows.insert(_rows.begin() + (indexOf(&row) + 1), std::move(fresh));
    m_byKey.clear();
    noteName(*made);
    markVisibleStale();
    _scheduleDraft();
}

// Variants are refused and a product's own variants are not copied. The new row starts without
// defaults, so a cell blank in the source stays blank in the copy.
void _ActivityBulkAddState::_duplicateRow(BARow &row)
{
    if (row.isSku)
        return;
    if (rowCount() >= kMaxRows) {
        emit notice(baRowsLimitNotice());
        return;
    }
    _pushUndo();
    auto copy = _makeRow(false);
    _usedIds.insert(copy->id);
    BARow *made = copy.get();
    // The copy goes in first so that its cells are written through the typing reaction of a
    // row of the grid (the automatic sell price among them).
    _rows.insert(_rows.begin() + (indexOf(&row) + 1), std::move(copy));
    m_byKey.clear();
    for (const BAColumn &c : _allColumns()) {
        // Codes identify one product, so the copy starts without them instead of repeating them on
        // the page.
        if (c.key == QLatin1String("product_code") || c.key == QLatin1String("bar_code"))
            continue;
        if (!appliesTo(*made, c))
            continue;
        const QString text = _raw(row, c);
        if (!text.trimmed().isEmpty())
            _set(*made, c, text);
    }
    noteName(*made);
    markVisibleStale();
    _recount();
    _scheduleDraft();
}
