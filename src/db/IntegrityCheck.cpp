#include "db/IntegrityCheck.h"

#include "core/platform/Platform.h"
#include "db/LOAD_DB.h"
#include "db/Sqlite.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString kSound = QStringLiteral("ok");

bool answersOk(const IntegrityCheck::Part &p) { return p.ran && p.error.isEmpty() && p.rows == QStringList{kSound}; }

// The rows of a failing check, at most as many as will be reported (the check itself stops at
// 100), so a badly damaged file does not fill memory with them.
QStringList readRows(SqlStatement &st, QString &error, int &code)
{
    QStringList rows;
    try {
        while (st.step())
            if (rows.size() <= IntegrityCheck::maxProblems)
                rows << st.text(0);
    } catch (const DbError &e) {
        error = QString::fromUtf8(e.what());
        code = e.primaryCode();
    }
    return rows;
}

// Identifier quoting for the row estimate: the names come from the file's own schema, and a
// quoted name is taken as a name whatever it holds.
QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The quick check first, then every ordinary table, the costliest first. A table's check looks
// every row up in each of its indices, so its cost goes with rows × (1 + indices); the largest
// rowid is a cheap stand-in for the row count.
QList<IntegrityCheck::Part> planParts(SqlConnection &conn)
{
    QHash<QString, int> indices;
    {
        SqlStatement st = conn.prepareOnce(
            QStringLiteral("SELECT lower(tbl_name), count(*) FROM sqlite_schema WHERE type = 'index' GROUP BY 1"));
        while (st.step())
            indices.insert(st.text(0), int(st.int64(1)));
    }
    QList<IntegrityCheck::Part> tables;
    {
        // Virtual tables have no b-tree of their own: the whole check passes over them too.
        SqlStatement st = conn.prepareOnce(
            QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                           "AND coalesce(sql, '') NOT LIKE 'CREATE VIRTUAL TABLE%' ORDER BY rootpage"));
        while (st.step()) {
            IntegrityCheck::Part p;
            p.table = st.text(0);
            tables << p;
        }
    }
    for (IntegrityCheck::Part &p : tables) {
        qint64 rows = 0;
        try {
            SqlStatement st = conn.prepareOnce(QStringLiteral("SELECT max(rowid) FROM ") + quotedName(p.table));
            if (st.step())
                rows = std::max<qint64>(0, st.int64(0));
        } catch (const DbError &) {
            // Without rowid, or damaged: its own check will say so.
        }
        p.weight = (rows + 1) * (1 + indices.value(p.table.toLower()));
    }
    qint64 rows = 0;
    for (const IntegrityCheck::Part &p : tables)
        rows += p.weight / (1 + indices.value(p.table.toLower()));
    std::stable_sort(tables.begin(), tables.end(),
                     [](const IntegrityCheck::Part &a, const IntegrityCheck::Part &b) { return a.weight > b.weight; });
    // The quick check reads every page once: about one unit for each row.
    QList<IntegrityCheck::Part> parts{IntegrityCheck::Part{}};
    parts.first().weight = rows;
    parts += tables;
    return parts;
}

// Shared by the waiting thread and the workers; the workers hold it too, so a worker that is
// still inside one long step when the time-out ends the wait can finish on its own.
struct Shared
{
    QString path;
    int timeoutMs = 0;
    bool lowPriority = false;
    std::shared_ptr<std::atomic_bool> outsideStop;
    std::function<void(qint64, qint64)> onProgress;
    qint64 totalWeight = 0;
    QElapsedTimer clock;
    std::atomic_int next{0};
    std::atomic_bool stop{false};
    std::atomic_bool timedOut{false};
    std::atomic_bool stopped{false};
    std::atomic<qint64> doneWeight{0};

    std::mutex lock; // guards what follows
    std::condition_variable finished;
    QList<IntegrityCheck::Part> parts;
    QStringList openErrors;
    int running = 0;
};

int progress(void *data)
{
    auto *s = static_cast<Shared *>(data);
    if (s->clock.elapsed() >= s->timeoutMs) {
        s->timedOut = true;
        s->stop = true;
    }
    if (s->outsideStop && *s->outsideStop) {
        s->stopped = true;
        s->stop = true;
    }
    return s->stop ? 1 : 0;
}

void prepareConnection(SqlConnection &conn, Shared &s)
{
    sqlite3_busy_timeout(conn.handle(), LOAD_DB::busyTimeoutMs);
    sqlite3_progress_handler(conn.handle(), 4000, &progress, &s);
}

// Takes parts until none is left or one has failed.
void work(Shared &s, SqlConnection &conn)
{
    const QString quick = QStringLiteral("PRAGMA quick_check");
    const QString tableCheck = QStringLiteral("SELECT * FROM pragma_integrity_check(?1)");
    while (!s.stop) {
        const int i = s.next++;
        QString table;
        {
            std::lock_guard<std::mutex> g(s.lock);
            if (i >= s.parts.size())
                return;
            table = s.parts[i].table;
        }
        IntegrityCheck::Part done;
        QElapsedTimer t;
        t.start();
        int code = SQLITE_OK;
        try {
            SqlStatement st = conn.prepareOnce(table.isEmpty() ? quick : tableCheck);
            if (!table.isEmpty())
                st.bind(1, table);
            done.rows = readRows(st, done.error, code);
        } catch (const DbError &e) {
            done.error = QString::fromUtf8(e.what());
            code = e.primaryCode();
        }
        done.ms = double(t.nsecsElapsed()) / 1e6;
        // Stopped because another part failed (or from outside): this one has nothing to say.
        done.ran = !(code == SQLITE_INTERRUPT && !s.timedOut);
        if (done.ran && !answersOk(done))
            s.stop = true;
        qint64 weight = 0;
        {
            std::lock_guard<std::mutex> g(s.lock);
            IntegrityCheck::Part &p = s.parts[i];
            p.rows = done.rows;
            p.error = done.error;
            p.ms = done.ms;
            p.ran = done.ran;
            weight = p.weight;
        }
        if (done.ran && s.onProgress)
            s.onProgress(s.doneWeight += weight, s.totalWeight);
    }
}

void runWorker(const std::shared_ptr<Shared> &s, std::unique_ptr<SqlConnection> conn)
{
    if (s->lowPriority)
        Platform::lowerThreadPriority();
    try {
        if (!conn) {
            conn = std::make_unique<SqlConnection>(s->path, SqlConnection::Access::ReadOnly);
            prepareConnection(*conn, *s);
        }
        work(*s, *conn);
    } catch (const DbError &e) {
        s->stop = true;
        std::lock_guard<std::mutex> g(s->lock);
        s->openErrors << QString::fromUtf8(e.what());
    }
    conn.reset();
    std::lock_guard<std::mutex> g(s->lock);
    --s->running;
    s->finished.notify_all();
}

// One check pragma on the caller's connection.
IntegrityCheck::Result checkOnConnection(SqlConnection &connection, const QString &pragma)
{
    IntegrityCheck::Result r;
    r.threads = 1;
    try {
        SqlStatement st = connection.prepareOnce(pragma);
        QString error;
        int code = SQLITE_OK;
        const QStringList rows = readRows(st, error, code);
        if (!error.isEmpty())
            r.problems << error;
        else if (rows == QStringList{kSound})
            r.ok = true;
        else
            r.problems = rows.mid(0, IntegrityCheck::maxProblems);
    } catch (const DbError &e) {
        r.problems << QString::fromUtf8(e.what());
    }
    return r;
}

IntegrityCheck::Result failure(const QString &why)
{
    IntegrityCheck::Result r;
    r.problems << why;
    return r;
}

} // namespace

int IntegrityCheck::defaultThreads() { return std::max(2, QThread::idealThreadCount()); }

IntegrityCheck::Result IntegrityCheck::whole(SqlConnection &connection)
{
    return checkOnConnection(connection, QStringLiteral("PRAGMA integrity_check"));
}

IntegrityCheck::Result IntegrityCheck::run(SqlConnection &connection)
{
    const char *file = connection.handle() ? sqlite3_db_filename(connection.handle(), "main") : nullptr;
    if (!file || !*file || connection.inSqliteTransaction())
        return whole(connection);
    return split(QString::fromUtf8(file));
}

IntegrityCheck::Result IntegrityCheck::quick(SqlConnection &connection)
{
    return checkOnConnection(connection, QStringLiteral("PRAGMA quick_check"));
}

IntegrityCheck::Result IntegrityCheck::split(const QString &path, int threads, int timeoutMs)
{
    Options o;
    o.threads = threads;
    o.timeoutMs = timeoutMs;
    return split(path, o);
}

IntegrityCheck::Result IntegrityCheck::split(const QString &path, const Options &options)
{
    const int threads = options.threads;
    const int timeoutMs = options.timeoutMs;
    auto s = std::make_shared<Shared>();
    s->path = path;
    s->timeoutMs = timeoutMs;
    s->lowPriority = options.lowPriority;
    s->outsideStop = options.stop;
    s->onProgress = options.onProgress;
    s->clock.start();

    // The planning connection becomes the first worker's.
    std::unique_ptr<SqlConnection> first;
    QList<Part> plan;
    try {
        first = std::make_unique<SqlConnection>(path, SqlConnection::Access::ReadOnly);
        prepareConnection(*first, *s);
        plan = planParts(*first);
    } catch (const DbError &e) {
        return failure(QString::fromUtf8(e.what()));
    }

    const int n = int(std::min<qsizetype>(threads > 0 ? threads : defaultThreads(), plan.size()));
    for (const Part &p : plan)
        s->totalWeight += p.weight;
    std::unique_lock<std::mutex> g(s->lock);
    s->parts = plan;
    s->running = n;
    for (int k = 0; k < n; ++k)
        std::thread(runWorker, s, k == 0 ? std::move(first) : nullptr).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!s->finished.wait_until(g, deadline, [&] { return s->running == 0; })) {
        s->timedOut = true;
        s->stop = true;
        // Most parts stop at their next step; one still inside a long step finishes alone.
        s->finished.wait_for(g, std::chrono::seconds(1), [&] { return s->running == 0; });
    }

    Result r;
    r.threads = n;
    r.stopped = s->stopped;
    r.timedOut = s->timedOut;
    r.problems = s->openErrors;
    if (s->stopped)
        r.problems << QStringLiteral("the check was stopped");
    if (s->timedOut)
        r.problems << QStringLiteral("the check took longer than %1 s").arg(timeoutMs / 1000.0);
    bool allOk = true;
    for (const Part &p : s->parts) {
        if (!p.ran) {
            allOk = false;
            continue;
        }
        if (answersOk(p))
            continue;
        allOk = false;
        const QString where = p.table.isEmpty() ? QStringLiteral("quick_check") : p.table;
        if (!p.error.isEmpty())
            r.problems << where + QStringLiteral(": ") + p.error;
        for (const QString &row : p.rows)
            if (row != kSound)
                r.problems << row;
        if (p.rows.isEmpty() && p.error.isEmpty())
            r.problems << where + QStringLiteral(": no answer");
    }
    r.ok = allOk && r.problems.isEmpty();
    r.problems = r.problems.mid(0, maxProblems);
    r.parts = s->parts;
    return r;
}
