/*
 * Presents the rows of a GridModel as a one-column table whose cells come from the Source
 * callbacks. It stores no rows itself: the count is read from the grid model, and that model's
 * signals are passed on so that views follow each reset or insertion. A lookup goes from shown row
 * to grid row, then to the callback.
 */
#include "core/grid/GridNameEntryModel.h"

#include "core/grid/GridModel.h"

GridNameEntryModel::GridNameEntryModel(GridModel *grid, Source source, QObject *parent)
    : QAbstractTableModel(parent), m_grid(grid), m_source(std::move(source))
{
    connect(grid, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(grid, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(grid, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(grid, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    // The grid's columns mean nothing here, so a change in rows 3 to 5 of its column 7 is told as
    // rows 3 to 5 of column 0.
    connect(grid, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        emit dataChanged(index(tl.row(), 0), index(br.row(), 0));
    });
}

int GridNameEntryModel::gridRowAt(int viewRow) const
{
    const int r = m_grid->gridRow(viewRow);
    // With 4 source rows, grid row 4 gives -1, so data() never asks the callbacks past their end.
    return r >= 0 && r < m_source.rowCount() ? r : -1;
}

int GridNameEntryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid->rowCount(); }

int GridNameEntryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 1; }

QVariant GridNameEntryModel::data(const QModelIndex &index, int role) const
{
    const int r = index.isValid() ? gridRowAt(index.row()) : -1;
    if (r < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == GridModel::EntryRole)
        return m_source.name(r);
    if (role == GridModel::RowKeyRole)
        return m_source.rowKey(r);
    return {};
}

Qt::ItemFlags GridNameEntryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant GridNameEntryModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_source.title();
    return {};
}
