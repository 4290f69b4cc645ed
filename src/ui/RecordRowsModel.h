#pragma once

#include <QAbstractListModel>
#include <QList>

#include <utility>

// A list's rows held by its model, handed over whole (a list shares its rows, so no copy is
// made); the delegate paints each row from rowAt. Each model defines its own data.
template <class Row>
class RecordRowsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<Row> &rows() const { return m_rows; }
    const Row *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    // The index of a row without the base's calls of rowCount and columnCount: a view lays out
    // every row through it.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override
    {
        return row >= 0 && row < m_rows.size() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                                   : QModelIndex();
    }

protected:
    QList<Row> m_rows;
};
