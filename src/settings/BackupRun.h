#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The work of one backup, without any window: a consistent copy of each account database, the
// archive written beside its target as "<name>.kvx.part", read back and checked, and only then
// renamed into place. It runs on a worker thread with connections of its own; the program's
// connection stays open and keeps working meanwhile.
namespace BackupRun {

struct Plan
{
    QString accountsRoot; // the folder of accounts ("…/app/user/")
    QString userOrAll; // one account's user name, or "all"
    QString target; // the archive's final path
    // Accounts whose database was found damaged: copied byte for byte as found, never opened.
    QStringList damagedAccounts;
    // Where the private copies of the databases are made; removed when the run ends.
    QString stagingParent;
    // The integrity check of each copied database before the archive is put in place.
    bool check = true;
    // How far the run is, 0 … 100, called on the run's thread as it goes.
    std::function<void(int percent)> onProgress;
};

struct Result
{
    bool ok = false;
    QString error; // why it failed, for the user
    QStringList entries;
    qint64 bytes = 0; // file bytes stored
    // Where the time went, in milliseconds.
    double copyMs = 0, archiveMs = 0, verifyMs = 0, checkMs = 0;
};

// Runs the whole backup. On failure nothing is left under the target's name that was not there
// before (an earlier file there is replaced only by the final rename) and no part file stays.
Result run(const Plan &plan);

// "<target>.part": where the archive is written until it has been checked.
QString partPathOf(const QString &target);

// Removes what runs that were killed left behind: "*.kvx.part" files in `targetFolder` and the
// staging folders in `stagingParent`.
void removeStrays(const QString &targetFolder, const QString &stagingParent);

// A consistent copy of the database at `source` into `dest` through SQLite's online backup:
// one read transaction sees every committed unit of work (also those still in the -wal) and no
// part of an unfinished one. The source is opened read-only and never written; the copy is a
// database in rollback-journal mode, compacted when much of it is free pages.
bool copyDatabase(const QString &source, const QString &dest, QString *error = nullptr);

} // namespace BackupRun
