#pragma once

#include "core/grid/GridConfig.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The working choice of a grid's column chooser: a set of column keys over the grid's catalogue,
// grouped by the columns' group titles and narrowed by a search of their titles. Every list
// follows the catalogue's order, and so does the result, whatever the order of ticking.
class GridColumnChoice
{
public:
    struct Group
    {
        QString title;
        QList<int> columns; // catalogue indexes of the columns that match the search
        int selected = 0; // how many of those are chosen
        bool allSelected() const { return !columns.isEmpty() && selected == columns.size(); }
    };

    GridColumnChoice(QList<GridColumn> catalogue, const QStringList &selected);

    const QList<GridColumn> &catalogue() const { return m_catalogue; }
    void setSearch(const QString &text) { m_search = text.trimmed().toLower(); }
    QString search() const { return m_search; }
    bool matches(const GridColumn &column) const;

    // The groups in the order of their first column, each with its matching columns; groups
    // without a match are left out.
    QList<Group> groups() const;

    bool isSelected(const QString &key) const { return m_selected.contains(key); }
    // Every chosen key, hidden by the search or not.
    int selectedCount() const { return int(m_selected.size()); }
    void toggle(const QString &key);
    // Adds the group's matching columns, or removes them when all are chosen; columns hidden by
    // the search are not touched.
    void toggleGroup(const QString &title);
    bool allSelected() const;
    // Every catalogue column, whatever the search; or none when all are chosen.
    void toggleAll();
    void setSelection(const QStringList &keys);

    bool canConfirm() const { return !m_selected.isEmpty(); }
    // The chosen catalogue columns in catalogue order; keys the catalogue lacks are dropped.
    QStringList result() const;

private:
    QList<GridColumn> m_catalogue;
    QSet<QString> m_selected;
    QString m_search;
};
