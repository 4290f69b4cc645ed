/*
 * Keeps the ticked row keys in a set and mirrors them in flags indexed by store id; assignment
 * clears both, then inserts key by key.
 */
#include "bulk/BESelectedRows.h"

#include <algorithm>

BESelectedRows &BESelectedRows::operator=(const QSet<QString> &keys)
{
    clear();
    for (const QString &key : keys)
        insert(key);
    return *this;
}

BESelectedRows &BESelectedRows::operator=(std::initializer_list<QString> keys)
{
    clear();
    for (const QString &key : keys)
        insert(key);
    return *this;
}

void BESelectedRows::insert(const QString &rowKey)
{
    m_keys.insert(rowKey);
    // A ticked row gets its store id now, so a walk finds its flag without the key.
    const size_t id = size_t(m_store->internRow(rowKey));
    // Doubling keeps repeated ticks cheap: with 10 flags, id 10 grows them to 20, id 50 to 51.
    if (id >= m_flags.size())
        m_flags.resize(std::max(id + 1, m_flags.size() * 2));
    m_flags[id] = true;
}

void BESelectedRows::remove(const QString &rowKey)
{
    if (!m_keys.remove(rowKey))
        return;
    const int id = m_store->findRow(rowKey);
    if (id >= 0 && size_t(id) < m_flags.size())
        m_flags[size_t(id)] = false;
}

void BESelectedRows::clear()
{
    m_keys.clear();
    // isSelected() reads ids past the end as unticked.
    m_flags.clear();
}
