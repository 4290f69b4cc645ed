#pragma once

#include "db/Sqlite.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

// The same columns of many rows of one table written by business id ("<table>_id") through one
// prepared UPDATE, inside the caller's unit of work. Each row gets the stamps DB::update gives
// it, with one clock for all rows; finish() records the written rows' picture fetch times in
// one go and asks for one synchronisation run. Without finish() the rows keep their old picture
// times: call it before the unit commits.
class RowUpdate
{
public:
    RowUpdate(const QString &table, const QStringList &columns, bool byUser);
    // The values in the order of the columns; an absent one writes the column's default.
    void run(qint64 id, std::initializer_list<QVariant> values);
    void run(qint64 id, const QList<QVariant> &values);
    void finish();

    // Records the last fetch time of many row pictures at once.
    static void setImageFetchTimesHandler(std::function<void(const QStringList &imageNames, qint64 ms)> handler);

private:
    static void requestSync();

    QString m_table;
    QList<QVariant> m_defaults; // what an absent value of each column is written as
    QList<QVariant> m_stamps; // bound after the columns
    SqlStatement m_st;
    bool m_byUser = false;
    qint64 m_clock = 0;
    QList<qint64> m_ids;
};
