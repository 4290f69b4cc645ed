#pragma once

#include "reports/ReportDetailStruct.h"

#include <QList>
#include <QWidget>

class QAbstractListModel;
class QListView;

// The result list: the records behind a report total or a stock alert, one tile per row of
// arrayAll in its order, under the report's title. A tap opens the row's own view; the list
// shows the same rows again when that view closes (they are made anew only by the next run).
class ReportDetails : public QWidget
{
    Q_OBJECT
public:
    // The rows the screen shows, filled by the report routines before it opens.
    static inline QList<ReportDetailStruct> arrayAll;

    explicit ReportDetails(QWidget *parent = nullptr);

    QListView *view() const { return m_view; }
    void openRow(int row);
    static constexpr int rowHeight = 76;
    static constexpr int freeSpaceBelow = 120;

private:
    QAbstractListModel *m_model = nullptr;
    QListView *m_view = nullptr;
};
