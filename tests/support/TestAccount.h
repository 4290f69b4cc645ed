#pragma once

// A signed-in account on the real schema, for one test function: the account is signed in,
// its folders and database are made through the schema (every table of the registry, indices,
// default rows), the user name, clock and year are scripted and synchronisation starts are
// counted. On exit the database is closed, the registry emptied and every hook of the program
// put back to its default (Hooks::resetAll), so no test leaks its wiring into the next.
//
// The folders live under the TempEnv that the test object holds (the preference store is per
// process); give each test function its own user name for a fresh database.

#include "TempEnv.h"
#include "db/DB.h"

#include <QStringList>
#include <QVariantMap>

#include <atomic>

class TestAccount
{
public:
    enum class Create { Schema, Nothing };
    static constexpr qint64 clock = 1700000000123;

    explicit TestAccount(const QString &userName, Create create = Create::Schema, qint64 year = 0);
    ~TestAccount();
    TestAccount(const TestAccount &) = delete;
    TestAccount &operator=(const TestAccount &) = delete;

    const QString user;
    const qint64 year;
    int syncStarts() const { return m_syncStarts; }
    void resetSyncStarts() { m_syncStarts = 0; }
    QString dbPath() const;

private:
    std::atomic_int m_syncStarts{0};
};

// Small readers for assertions (SQL text written by the test itself).
namespace testdb {

qint64 count(const QString &table, const QString &where = QStringLiteral("1"));
// One row as column name -> stored value, typed as SQLite holds it; the first by `id`.
QVariantMap row(const QString &table, const QString &where);
QStringList column(const QString &sql);

} // namespace testdb
