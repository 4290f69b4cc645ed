// The bulk editor's name cells without their widgets: the second line and the row selection.
#include "bulk/ActivityBulkEditState.h"

// The text is cached by row key, an empty one too, so a row whose data changes keeps its old
// second line until _clearValueCaches runs.
QString _ActivityBulkEditState::_subTitle(const BERow &row)
{
    const QString key = row.key();
    const auto it = _subTitleCache.constFind(key);
    if (it != _subTitleCache.constEnd())
        return *it;
    QString s;
    if (row.isHeader) {
        s = QStringLiteral("کالای اصلی");
    } else if (row.isSku) {
        const QString attributes = row.data.text(QStringLiteral("attributes"));
        // Blank attributes, or ones whose summary holds no names, leave s empty, and the variant's
        // sku_code is shown instead.
        s = attributes.trimmed().isEmpty() ? QString() : _sum(BEType::attributes, attributes);
        if (s.isEmpty())
            s = row.data.text(QStringLiteral("sku_code"));
    } else {
        s = row.data.text(QStringLiteral("product_code"));
    }
    _subTitleCache.insert(key, s);
    return s;
}

bool _ActivityBulkEditState::_allSelected() const
{
    // An empty selection does not count as all, so a grid holding nothing but headers gives false.
    return !_selRows.isEmpty() && _selRows.size() == qsizetype(_editableCount);
}

void _ActivityBulkEditState::_toggleSelectAll()
{
    // Read before the clear below, which would make the answer false each time.
    const bool every = _allSelected();
    _selRows.clear();
    if (every)
        return;
    for (const auto &row : _rows)
        if (!row->isHeader)
            _selRows.insert(row->key());
}

void _ActivityBulkEditState::_setRowSelected(const BERow &row, bool selected)
{
    if (row.isHeader)
        return;
    if (selected)
        _selRows.insert(row.key());
    else
        _selRows.remove(row.key());
}
