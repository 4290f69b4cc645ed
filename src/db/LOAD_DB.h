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
    // is not a safe folder name or the folder or file cannot be opened.
    static void db(const QString &currentUserName = QString());

    // True only when the integrity check (IntegrityCheck::run: the whole "PRAGMA integrity_check"
    // split over threads) finds the file sound. Otherwise the connection is closed and, with
    // openCheckDbActivity, the repair screen is opened.
    static bool isDbOk(bool openCheckDbActivity = true);

    // There is no separate picture database; kept for the synchronisation's call order.
    static void img_db() {}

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
