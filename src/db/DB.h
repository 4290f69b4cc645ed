#pragma once

#include "db/DbError.h"
#include "db/KeyValue.h"
#include "db/Sqlite.h"

#include <QString>

#include <functional>
#include <memory>

// The account database as this thread sees it. Every thread has its own connection, user
// name and unit-of-work depth: a worker opens its own connection (LOAD_DB::db) and never
// touches the UI thread's.
//
// Units of work: begin() … commit() / rollback(). Only the outermost commit() ends the
// transaction (started with BEGIN IMMEDIATE, so a write never fails half-way on a stale
// snapshot); inner units are savepoints. When an inner unit rolls back, the outer unit can
// no longer commit: its commit() rolls everything back and throws DbError::InnerUnitFailed.
class DB
{
public:
    // This thread's connection. On the UI thread a closed database is opened for the signed-in
    // account; elsewhere, and when that fails, DbError::NotOpen is thrown.
    static SqlConnection &db();
    static bool isOpen();
    // The user name the connection was opened for; "" when closed.
    static QString openedForUserName();

    static void begin();
    static void commit();
    static void rollback();
    // True between the outermost begin() and its commit() or rollback().
    static bool inTransaction();
    static int unitDepth();

    // Ends the connection at shutdown or account change: waits (up to the busy timeout) for
    // other threads' units of work, rolls back a unit still open on this thread (never
    // commits half-done work), checkpoints the log, closes. Never throws.
    static void dispose();
    // A worker's end: rolls back an open unit and closes without the checkpoint.
    static void closeConnection();
    // Prepares a worker thread for database work: its own preference store (without touching
    // the backup) and its own connection to the user's database.
    static void loadIsolateStufs(const QString &userName);

    // Row writes. Table and column names must be in the registered column lists (else
    // DbError::UnknownName); values are always bound. Errors are thrown to the caller.
    static qint64 generateRandomNumber(const QString &table);
    // Inserts one row; the pairs it adds (id, times, year, user or synchronisation columns)
    // are appended to `values`. Returns the business id (the key on the draft tables).
    static qint64 insert(const QString &table, KeyValues &values, bool byUser, bool startSync = true);
    static qint64 insert(const QString &table, KeyValues &&values, bool byUser, bool startSync = true)
    {
        return insert(table, values, byUser, startSync);
    }
    static void update(const QString &table, const KeyValues &values, const KeyValues &conditions, bool byUser);
    // Soft delete: the rows stay, marked `remove` = 1.
    static void softDelete(const QString &table, const KeyValues &conditions, bool byUser, bool startSync = true);

    static bool isDraftTable(const QString &table);
    static bool isYearlyTable(const QString &table);

    // Seams, installed once at start (and by tests).
    // A draw from 0 … 4,292,999,999; the default is the system's random generator.
    static void setRandomSource(std::function<quint64()> source);
    // The current fiscal year id, stamped into the yearly tables.
    static void setCurrentYearSource(std::function<qint64()> source);
    static qint64 currentYear();
    // The signed-in user name stamped into the user columns.
    static void setUserNameSource(std::function<QString()> source);
    // Milliseconds since the epoch.
    static void setClock(std::function<qint64()> clock);
    // That clock's now, as the row writers stamp it.
    static qint64 clockNow();
    // Records the last fetch time of a row picture ("<table>_<id>") after a user update.
    static void setImageFetchTimeHandler(std::function<void(const QString &imageName, qint64 ms)> handler);

    static constexpr quint64 idRange = 4292999999ULL + 1; // draws are 0 … idRange-1, then +1000
    static constexpr qint64 idOffset = 1000;

private:
    friend class LOAD_DB;
    static void attach(std::unique_ptr<SqlConnection> connection, const QString &userName);
    static void requestSync(bool byUser, bool startSync);
    static qint64 drawId(const QString &table, const QString &idColumn);
};

// A unit of work that rolls back unless committed.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();

private:
    quint64 m_generation;
    int m_depth;
    bool m_done = false;
};
