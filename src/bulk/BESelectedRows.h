#pragma once

#include "core/grid/GridCellStore.h"

#include <QSet>
#include <QString>

#include <initializer_list>
#include <vector>

// The rows ticked in the bulk editor, by row key, with a flag per cell-store row beside them:
// a walk over many rows (the bulk bar's apply) asks the flag by the row's store id instead of
// hashing each row's key. Every change goes through here, so the keys and the flags agree.
class BESelectedRows
{
public:
    explicit BESelectedRows(GridCellStore *store) : m_store(store) { }
    BESelectedRows(const BESelectedRows &) = delete;

    BESelectedRows &operator=(const QSet<QString> &keys);
    BESelectedRows &operator=(std::initializer_list<QString> keys);

    void insert(const QString &rowKey);
    void remove(const QString &rowKey);
    void clear();

    bool contains(const QString &rowKey) const { return m_keys.contains(rowKey); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype size() const { return m_keys.size(); }
    const QSet<QString> &keys() const { return m_keys; }
    bool operator==(const QSet<QString> &keys) const { return m_keys == keys; }

    // The row with this cell-store id is ticked.
    bool isSelected(int storeRow) const
    {
        return storeRow >= 0 && size_t(storeRow) < m_flags.size() && m_flags[size_t(storeRow)];
    }

private:
    GridCellStore *m_store;
    QSet<QString> m_keys;
    std::vector<bool> m_flags; // by cell-store row id
};
