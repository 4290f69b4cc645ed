#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// An entry grid's list of columns, built on first use and then kept with its index by key.
// reset() has both built again on the next use (once a setting changes which columns there are).
template <class Column>
class BulkColumnCache
{
public:
    using Build = QList<Column> (*)();

    constexpr explicit BulkColumnCache(Build build) : m_build(build) { }

    const QList<Column> &all()
    {
        if (!m_all)
            m_all = m_build();
        return *m_all;
    }

    std::optional<Column> byKey(const QString &key)
    {
        if (!m_byKey) {
            QHash<QString, int> map;
            const QList<Column> &cols = all();
            for (int i = 0; i < cols.size(); ++i)
                map.insert(cols[i].key, i);
            m_byKey = map;
        }
        const auto it = m_byKey->constFind(key);
        if (it == m_byKey->cend())
            return std::nullopt;
        return all()[*it];
    }

    void reset()
    {
        m_all.reset();
        m_byKey.reset();
    }

private:
    Build m_build;
    std::optional<QList<Column>> m_all;
    std::optional<QHash<QString, int>> m_byKey;
};
