#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Putting the account folders of a backup archive back, without any window. Each account is
// unpacked beside the folder of accounts into "restore/staging/<account>/" (same disk, never
// inside "user/") and checked there: every entry written whole, its CRC matched, its database
// sound. Only then is it swapped in by two renames, the old folder to "restore/old/<account>"
// and the staged one into "user/", each named in the journal "restore/journal" before it is
// done. After a crash, recover() finishes or undoes what the journal names, so every account is
// wholly old or wholly new.
namespace RestoreRun {

// Where an archive entry goes: its account and the path inside the account folder ("" for the
// account folder itself), with "/" between components and a component "DB" written "db".
struct EntryPath
{
    bool taken = false;
    bool folder = false;
    QString account;
    QString inner;
};

// Cleans an entry's name. An entry is taken only under "user/<account>/…" with a safe account
// name, no empty, "." or ".." component, no drive, no control character, no component that
// names a device (CON, NUL, COM1, LPT1 … also with an extension) or ends in a dot or a blank,
// and not a -wal, -shm or -journal file of a database.
EntryPath cleanEntryPath(const QString &name);

QString stagingRoot(const QString &appDir); // "<appDir>restore/staging/"
QString oldRoot(const QString &appDir); // "<appDir>restore/old/"
QString journalPath(const QString &appDir); // "<appDir>restore/journal"

// The largest archive that is restored, in declared bytes.
constexpr quint64 defaultCapBytes = quint64(64) << 30;

struct Plan
{
    QString appDir; // the program folder ("…/app/"), holding "user/"
    QString archive;
    quint64 capBytes = defaultCapBytes;
    qint64 freeBytes = -1; // the disk's free space; -1: ask the disk
    bool check = true; // the integrity check of every staged database
};

// An error of one entry, shown as the restore's per-entry dialog.
struct EntryError
{
    bool folder = false; // a folder that could not be made, else a file
    QString text; // what the system said
};

struct Failure
{
    QString account;
    QString reason; // for the log
};

struct StageResult
{
    bool ok = false; // false: nothing was staged (unreadable archive, over the cap)
    QString error; // why, for the user
    QStringList accounts; // the archive's accounts, in order of first appearance
    QStringList staged; // the accounts ready to be swapped in, in the same order
    QList<Failure> failed; // the accounts that will keep their old folder
    QList<EntryError> entryErrors;
    qint64 bytes = 0;
    double unpackMs = 0, checkMs = 0;
};

// Unpacks and checks every account of the archive into the staging folder (emptied first).
// Nothing under "user/" is touched. Runs on any thread.
StageResult stage(const Plan &plan);

// Swaps one staged account in (journal first); on failure the old folder stays in place.
bool swapIn(const QString &appDir, const QString &account, QString *error = nullptr);
// Puts the old folder of an account swapped in by this restore back (the new one goes to the
// staging folder).
bool swapBack(const QString &appDir, const QString &account, QString *error = nullptr);
// The end of a restore: the old folders, the staging folder and the journal removed.
void finish(const QString &appDir);

// The start-up step: finishes or undoes a journal left by a restore that was cut off and empties
// the staging folder. Never throws; true when there was anything to do.
bool recover(const QString &appDir);

// The whole restore for accounts not in use: stage, swap every staged account, finish. For
// tools and tests; the settings screen runs the steps itself around the open database.
StageResult restoreClosed(const Plan &plan);

} // namespace RestoreRun
