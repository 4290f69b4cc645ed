#pragma once

#include "db/Sqlite.h"

#include <QString>

#include <functional>

// Opening and checking the account database, and the confirmation beep.
class LOAD_DB
{
public:
    // Opens this thread's connection for the user (default: the signed-in account) unless one
    // is open: creates the folder, resets the synchronisation dates when the file is new, sets
    // WAL, the 20,000 ms busy timeout and synchronous FULL. Throws DbError when the user name
    // is not a safe folder name, the folder or file cannot be opened, or the account's file
    // was found damaged in this run and is not repaired yet (DbError::Damaged).
    static void db(const QString &currentUserName = QString());

    // The check before the main screen: true only when "PRAGMA quick_check" finds the file
    // sound and no earlier full check found it damaged (damageNote). Otherwise the connection
    // is closed and, with openCheckDbActivity, the repair screen is opened. The whole check
    // runs behind the main screen (FullCheck) and on the repair screen.
    static bool isDbOk(bool openCheckDbActivity = true);

    // Damage found by a full check. From then on, in this run, no connection opens for the
    // account and no unit of work starts on it. The note is kept in the machine's preferences,
    // so a later start fails its check and goes to the repair screen rather than writing to
    // the file. clearDamage: the repair screen found the file sound, or made a new one.
    static void markDamaged(const QString &userName, const QString &problem);
    static void clearDamage(const QString &userName);
    static QString damageNote(const QString &userName);
    static bool isClosedAsDamaged(const QString &userName);
    // What the last failed check found, for the repair screen; "" when none failed.
    static QString lastProblem();
    // Opens the repair screen after the frame being drawn (when one is installed).
    static void openRepairScreen();

    // There is no separate picture database; kept for the synchronisation's call order.
    static void img_db() { }

    // One tone for success, two short ones for failure.
    static void playOkBeep(bool ok);

    // The account's database file, "" when the user name is not one safe path segment.
    static QString dbFilePath(const QString &userName);
    static QString dbDir(const QString &userName);
    // Letters, digits and "_" only: the name becomes a folder name.
    static bool isSafeUserName(const QString &userName);

    // The repair screen lives with the widgets; it installs itself here.
    static void setRepairScreenOpener(std::function<void()> opener);

    // Makes the signed-in account's folders, tables, indices and default rows, with the routine
    // the schema installs (DBHelper::createFoldersAndDB); without one, only opens the database.
    // Errors are thrown as DbError.
    static void prepareAccount();
    static void setAccountPreparer(std::function<void()> preparer);

    static constexpr int busyTimeoutMs = SqlConnection::kBusyTimeoutMs;
};
