#pragma once

#include <QAbstractListModel>

// A list's rows read straight from the screen or state that holds them (it outlives the model
// and is not owned), so a long list costs only the rows on screen. Each source defines its own
// rowCount and data; reset() tells the views that the shown rows changed.
template <class Source>
class SourceRowModel : public QAbstractListModel
{
public:
    explicit SourceRowModel(const Source *source, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_source(source)
    { }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    const Source *source() const { return m_source; }

private:
    const Source *m_source;
};
