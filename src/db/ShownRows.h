#pragma once

#include <QList>

#include <utility>

// The rows a list shows of the ones it loaded: their places in the loaded list, in the shown
// order, and, for a caller that asks for the rows themselves, a copy of them made once per
// change of places. The loaded rows stay with the owner, which hands them to every call.
template <typename T>
class ShownRows
{
public:
    // Shows the loaded rows at `at`, in that order.
    void show(QList<qsizetype> at)
    {
        m_at = std::move(at);
        m_copied = false;
        m_rows.clear();
    }
    // Shows every loaded row in its order; the copy is the loaded list itself.
    void showAll(const QList<T> &all)
    {
        m_at.resize(all.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            m_at[i] = i;
        m_rows = all;
        m_copied = true;
    }
    const QList<qsizetype> &at() const { return m_at; }
    qsizetype size() const { return m_at.size(); }
    bool isEmpty() const { return m_at.isEmpty(); }
    const T &row(const QList<T> &all, qsizetype i) const { return all.at(m_at.at(i)); }
    const QList<T> &rows(const QList<T> &all) const
    {
        if (!m_copied) {
            m_rows.clear();
            m_rows.reserve(m_at.size());
            for (const qsizetype at : m_at)
                m_rows.append(all.at(at));
            m_copied = true;
        }
        return m_rows;
    }

private:
    QList<qsizetype> m_at;
    mutable QList<T> m_rows;
    mutable bool m_copied = false;
};
