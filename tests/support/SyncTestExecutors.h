#pragma once

#include <QString>

class JsonValue;

// Executors for the synchronisation tests until the program has its own: every table's rows
// are written as they come (the columns the table has, the local bookkeeping columns aside),
// marked in step; a row changed here and not sent yet is left alone, and a row whose stamp
// is already stored is skipped.
namespace SyncTestExecutors {

// Installs the writer for every synchronised table.
void installWriters();
// Writes the rows of one table's {"array": …} map on this thread's connection.
void writeRows(const QString &table, const JsonValue &map);

} // namespace SyncTestExecutors
