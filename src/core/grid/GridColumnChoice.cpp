/*
 * Keeps the chosen column keys as an unordered set and takes the order from the catalogue each
 * time a list is built. Groups are worked out afresh from the current search and choice, and
 * toggling a group goes by that same list, so it acts on the matching columns. Toggling all and
 * building the result go through the whole catalogue and ignore the search.
 */
#include "core/grid/GridColumnChoice.h"

GridColumnChoice::GridColumnChoice(QList<GridColumn> catalogue, const QStringList &selected)
    : m_catalogue(std::move(catalogue))
{
    setSelection(selected);
}

void GridColumnChoice::setSelection(const QStringList &keys) { m_selected = QSet<QString>(keys.begin(), keys.end()); }

bool GridColumnChoice::matches(const GridColumn &column) const
{
    return m_search.isEmpty() || column.title.toLower().contains(m_search);
}

QList<GridColumnChoice::Group> GridColumnChoice::groups() const
{
    QList<Group> out;
    for (int i = 0; i < m_catalogue.size(); ++i) {
        const GridColumn &c = m_catalogue[i];
        if (!matches(c))
            continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const Group &g) { return g.title == c.group; });
        if (it == out.end()) {
            out.append(Group{c.group, {}, 0});
            // The append may move the list's storage, so the iterator is taken again.
            it = out.end() - 1;
        }
        it->columns.append(i);
        if (m_selected.contains(c.key))
            ++it->selected;
    }
    return out;
}

void GridColumnChoice::toggle(const QString &key)
{
    if (!m_selected.remove(key))
        m_selected.insert(key);
}

void GridColumnChoice::toggleGroup(const QString &title)
{
    for (const Group &g : groups()) {
        if (g.title != title)
            continue;
        // Settled before the loop changes the choice. With 2 of a group's 5 columns matching and 1
        // of them chosen, the first toggle adds the other and the next removes both.
        const bool all = g.allSelected();
        for (const int i : g.columns) {
            if (all)
                m_selected.remove(m_catalogue[i].key);
            else
                m_selected.insert(m_catalogue[i].key);
        }
    }
}

bool GridColumnChoice::allSelected() const
{
    for (const GridColumn &c : m_catalogue)
        if (!m_selected.contains(c.key))
            return false;
    // An empty catalogue counts as not all chosen.
    return !m_catalogue.isEmpty();
}

void GridColumnChoice::toggleAll()
{
    if (allSelected()) {
        // Clearing also drops chosen keys that the catalogue lacks.
        m_selected.clear();
        return;
    }
    for (const GridColumn &c : m_catalogue)
        m_selected.insert(c.key);
}

QStringList GridColumnChoice::result() const
{
    QStringList out;
    for (const GridColumn &c : m_catalogue)
        if (m_selected.contains(c.key))
            out.append(c.key);
    return out;
}
