#pragma once

#include "core/grid/GridCellStore.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The bulk editor's changed cells: the cells whose entry would change the stored value. Kept
// by the cell store's row and column ids, so that an undo or redo of 50,000 cells sets their
// flags with integer lookups; the text cell keys ("sku5|sell_price") are read and made only
// where a caller uses them. It also knows which of the store's columns are chosen, as the last
// recount set them: flags are kept only for those.
class BEChangedCells
{
public:
    explicit BEChangedCells(GridCellStore *store) : m_store(store) { }

    bool contains(const QString &cellKey) const;
    void insert(const QString &cellKey);
    void remove(const QString &cellKey);

    bool contains(int row, int col) const { return m_set.contains(pack(row, col)); }
    // True when the flag changed.
    bool set(int row, int col, bool on);

    bool isEmpty() const { return m_set.isEmpty(); }
    qsizetype size() const { return m_set.size(); }
    void clear() { m_set.clear(); }
    // Room for more flags ahead of a run of writes.
    void reserve(qsizetype more) { m_set.reserve(m_set.size() + more); }
    // The cell keys, in no order.
    QStringList keys() const;

    // The store's columns that are chosen now.
    void setChosen(const QList<int> &columns);
    bool isChosen(int col) const { return col >= 0 && size_t(col) < m_chosen.size() && m_chosen[size_t(col)]; }

private:
    static quint64 pack(int row, int col) { return (quint64(quint32(row)) << 32) | quint64(quint32(col)); }
    bool ids(const QString &cellKey, bool make, int *row, int *col) const;

    GridCellStore *m_store;
    QSet<quint64> m_set;
    std::vector<bool> m_chosen;
};
