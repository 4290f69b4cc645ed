#pragma once

#include <QAbstractTableModel>

#include <functional>

class GridModel;

// The frozen name column of a grid whose names are typed: one editable name per row the grid
// model shows, following its rows (resets, rows added at the end, changed cells). The names are
// written live by the grid's own editor, so setData takes nothing.
class GridNameEntryModel : public QAbstractTableModel
{
public:
    // Where the names come from, by the grid's row.
    struct Source
    {
        std::function<int()> rowCount;
        std::function<QString(int gridRow)> name; // as entered
        std::function<QString(int gridRow)> rowKey;
        std::function<QString()> title; // the column's header
    };

    GridNameEntryModel(GridModel *grid, Source source, QObject *parent = nullptr);

    // The grid's row behind a shown row, or -1.
    int gridRowAt(int viewRow) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &, const QVariant &, int) override { return false; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    GridModel *m_grid;
    Source m_source;
};
