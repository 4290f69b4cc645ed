#pragma once

#include <QAbstractListModel>

// A list model over rows a screen's state keeps and its delegate reads directly: the screen
// tells it when the rows were replaced (`reset`) or when what they show changed (`changed`).
class ViewRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void changed()
    {
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1));
    }
};
