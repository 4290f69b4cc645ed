/*
 * Maps text cell keys such as "sku5|sell_price" to the cell store's row and column ids and back,
 * so that the flags themselves are kept as packed integers. Which columns are chosen is held
 * separately, and replacing that list leaves the flags as they are.
 */
#include "bulk/BEChangedCells.h"

bool BEChangedCells::ids(const QString &cellKey, bool make, int *row, int *col) const
{
    // Both halves must be non-empty: no bar gives -1, a leading bar gives 0, and both are refused.
    const qsizetype bar = cellKey.indexOf(u'|');
    if (bar <= 0 || bar == cellKey.size() - 1)
        return false;
    const QString rowKey = cellKey.left(bar);
    const QString columnKey = cellKey.mid(bar + 1);
    // Interning is for insert alone; a look-up or removal of an unknown key must not add ids to
    // the store.
    if (make) {
        *row = m_store->internRow(rowKey);
        *col = m_store->internColumn(columnKey);
    } else {
        *row = m_store->findRow(rowKey);
        *col = m_store->findColumn(columnKey);
    }
    return *row >= 0 && *col >= 0;
}

bool BEChangedCells::contains(const QString &cellKey) const
{
    int row = -1, col = -1;
    return ids(cellKey, false, &row, &col) && contains(row, col);
}

void BEChangedCells::insert(const QString &cellKey)
{
    int row = -1, col = -1;
    if (ids(cellKey, true, &row, &col))
        m_set.insert(pack(row, col));
}

void BEChangedCells::remove(const QString &cellKey)
{
    int row = -1, col = -1;
    if (ids(cellKey, false, &row, &col))
        m_set.remove(pack(row, col));
}

bool BEChangedCells::set(int row, int col, bool on)
{
    const quint64 k = pack(row, col);
    if (on) {
        const qsizetype before = m_set.size();
        m_set.insert(k);
        return m_set.size() != before;
    }
    return m_set.remove(k);
}

QStringList BEChangedCells::keys() const
{
    QStringList out;
    out.reserve(m_set.size());
    for (const quint64 k : m_set)
        out << m_store->cellKey(int(k >> 32), int(quint32(k)));
    return out;
}

void BEChangedCells::setChosen(const QList<int> &columns)
{
    m_chosen.clear();
    for (const int c : columns) {
        if (c < 0)
            continue;
        // Grows to the highest id: {3, 1} gives four entries with 1 and 3 true. Ids past the end
        // count as not chosen.
        if (size_t(c) >= m_chosen.size())
            m_chosen.resize(size_t(c) + 1, false);
        m_chosen[size_t(c)] = true;
    }
}
