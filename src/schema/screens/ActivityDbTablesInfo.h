#pragma once

#include "schema/DbTablesInfo.h"

#include <QWidget>

class QScrollArea;

// "آمار دیتابیس": how many records of each kind the account holds, over every fiscal year, and
// how many rows wait to be sent to the server. Read-only; pulling the page down counts again.
class ActivityDbTablesInfo : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityDbTablesInfo(QWidget *parent = nullptr);

    // Counts everything anew and rebuilds the table.
    void load();
    const QList<DbTablesInfo::Count> &counts() const { return m_counts; }

private:
    void build();

    QList<DbTablesInfo::Count> m_counts;
    QScrollArea *m_scroll = nullptr;
};
