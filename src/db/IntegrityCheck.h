#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class SqlConnection;

// "PRAGMA integrity_check" of a database file, whole on one connection or split over threads
// with the same verdict. On a few years of data the whole check takes seconds on one core,
// nearly all of it in checking every index against its table. The split form runs each
// table's own check (its b-tree, its indices against it, its constraints) on a worker's
// read-only connection, largest tables first, beside one "PRAGMA quick_check" that covers
// what a table's own check leaves out: the free list and pages used twice or never.
class IntegrityCheck
{
public:
    struct Part
    {
        QString table; // "" for the quick check
        qint64 weight = 0; // estimated cost: rows × (1 + indices)
        double ms = 0; // time it ran
        bool ran = false; // false when it was not started or was stopped by another part's failure
        QStringList rows; // its answer (the first few rows)
        QString error; // its error, "" when it ran to the end
    };

    struct Result
    {
        bool ok = false;
        // Why it failed: the first rows that were not the single "ok", or the error.
        QStringList problems;
        // The parts of a split check, in the order they were started.
        QList<Part> parts;
        int threads = 0;
        // Not finished: stopped from outside, or out of time. Says nothing about the file.
        bool stopped = false;
        bool timedOut = false;
    };

    struct Options
    {
        int threads = 0; // 0: one per core, at least two
        int timeoutMs = defaultTimeoutMs;
        // The workers run at the lowest priority (the check behind a working program).
        bool lowPriority = false;
        // Set from any thread to stop the check at its next step.
        std::shared_ptr<std::atomic_bool> stop;
        // Called on a worker thread after each part: the estimated cost done and in all.
        std::function<void(qint64 done, qint64 total)> onProgress;
    };

    // The split check when the connection's database is a file without a transaction open on
    // this connection (other connections would not see its writes), the whole check otherwise.
    static Result run(SqlConnection &connection);

    // The whole check on one connection.
    static Result whole(SqlConnection &connection);

    // The check of the file split over `threads` worker connections (0: one per core, at least
    // two). Sound only when every part answers the single row "ok" before `timeoutMs`; any other
    // row, an error or the time-out is a failure. The first failure stops the other parts.
    static Result split(const QString &path, int threads = 0, int timeoutMs = defaultTimeoutMs);
    static Result split(const QString &path, const Options &options);

    // "PRAGMA quick_check" on the connection: damaged pages, b-tree structure, the free list and
    // NOT NULL, in a fraction of the whole check's time; indices are not compared with their
    // tables. Sound only for the single row "ok".
    static Result quick(SqlConnection &connection);

    static int defaultThreads();

    // Generous: a sound file must never fail on a slow disk; a hung check must end.
    static constexpr int defaultTimeoutMs = 300000;
    static constexpr int maxProblems = 5;
};
