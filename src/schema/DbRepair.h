#pragma once

#include <QString>

#include <functional>

// The last resort of the repair screen: the signed-in account's database folder is replaced by
// a fresh database with every table, index and default row (a first full synchronisation then
// fills it from the server).
//
// Nothing is deleted half: the connection is closed first (waiting for the workers' units of
// work), the whole folder is moved aside with one rename, the fresh database is made, and only
// then is the moved folder removed. A refused or failed step leaves the old database in place.
namespace DbRepair {

enum class Outcome {
    Deleted,
    NotAdmin, // only an administrator may delete the database
    SyncRunning, // a synchronisation run (or a fiscal-year closing) is active
    Failed, // see Result::error; the old database is where it was
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    QString error; // for Failed: what went wrong
};

Result deleteDatabase();

// The one rename that moves the folder aside (tests make it fail). Returns "" on success, else
// the system's error text.
using Rename = std::function<QString(const QString &from, const QString &to)>;
void setRename(Rename rename);

} // namespace DbRepair
