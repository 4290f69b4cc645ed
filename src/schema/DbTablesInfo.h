#pragma once

#include <QList>
#include <QString>

// How many records of each kind the account's database holds, over every fiscal year, and how
// many rows of the synchronised tables have not reached the server yet (deleted rows
// included). A live record is one with `remove` = 0; the person id -1 is the shop.
namespace DbTablesInfo {

struct Count
{
    QString label;
    qint64 value = 0;
};

// The 22 counts in the order the statistics screen shows them. Each table is read in one
// pass for all of its counts and its unsent rows. Errors are thrown (DbError).
QList<Count> load();

} // namespace DbTablesInfo
