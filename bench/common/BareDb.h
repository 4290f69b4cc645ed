#pragma once

// The baseline side of a benchmark: a second, plain connection to the account's file, with
// prepared statements cached by their text. It opens with the settings the program gives its
// own connection (write-ahead log, full sync, a 64 MiB page cache): with SQLite's default 2 MiB
// cache the bare side would read a large account from the file while ours reads from memory.
// Every statement is reset before a transaction starts or ends: one left mid-step holds an old
// snapshot, and then BEGIN IMMEDIATE fails at once and the rounds after the first read stale
// rows. A failing prepare or transaction stops the benchmark instead of timing nothing.

#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace bench {

class BareDb
{
public:
    explicit BareDb(const QString &path, bool readOnly = false)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                            nullptr)
            != SQLITE_OK)
            fail("open");
        sqlite3_busy_timeout(m_db, 20000);
        // One by one, as the program does: a read-only connection cannot switch the journal,
        // and that must not keep the cache setting from being applied.
        for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA cache_size=-65536"}) {
            if (sqlite3_exec(m_db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "bare setting failed: %s: %s\n", pragma, sqlite3_errmsg(m_db));
        }
    }
    ~BareDb()
    {
        for (auto &[sql, st] : m_cache)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    BareDb(const BareDb &) = delete;
    BareDb &operator=(const BareDb &) = delete;

    // The cached statement for the text, reset and with its bindings cleared.
    sqlite3_stmt *st(const char *sql)
    {
        auto it = m_cache.find(sql);
        if (it == m_cache.end()) {
            sqlite3_stmt *s = nullptr;
            if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
                fail("prepare");
            it = m_cache.emplace(sql, s).first;
        }
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }

    // BEGIN, COMMIT and other statements without rows.
    void exec(const char *sql)
    {
        for (auto &[text, s] : m_cache)
            sqlite3_reset(s);
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }

private:
    [[noreturn]] void fail(const char *what)
    {
        std::fprintf(stderr, "bare %s failed: %s\n", what, m_db ? sqlite3_errmsg(m_db) : "no connection");
        std::exit(1);
    }

    sqlite3 *m_db = nullptr;
    std::map<std::string, sqlite3_stmt *> m_cache;
};

// A stored number column as the plain baseline reads it.
inline double bareNumber(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? std::strtod(reinterpret_cast<const char *>(t), nullptr) : 0;
}

} // namespace bench
