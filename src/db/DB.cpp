// The per-thread connection of DB and its units of work (nested savepoints, rollback of a
// whole unit, waiting for other threads' units before closing).
#include "DB.h"
#include "db/RowUpdate.h"
#include "db/SyncBatch.h"

#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/FullCheck.h"
#include "db/KeptStatements.h"
#include "db/LOAD_DB.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QtDebug>

#include <atomic>

namespace {

struct ThreadDb
{
    std::unique_ptr<SqlConnection> conn;
    QString user;
    int depth = 0;
    bool doomed = false; // an inner unit rolled back
    bool pendingSync = false; // a user write inside the unit asks for a run after commit
    int lostUnits = 0; // units rolled back by closing; their commit must not pass silently
    quint64 generation = 0; // counts outermost units

    ~ThreadDb();
};

// Units of work open on all threads, so closing one connection can wait for the others.
QMutex g_unitsMutex;
QWaitCondition g_unitsDone;
int g_openUnits = 0;

void unitOpened()
{
    QMutexLocker lock(&g_unitsMutex);
    ++g_openUnits;
}

void unitClosed()
{
    QMutexLocker lock(&g_unitsMutex);
    --g_openUnits;
    g_unitsDone.wakeAll();
}

// A thread that ends with an open unit: its connection closes, SQLite rolls the unit back.
ThreadDb::~ThreadDb()
{
    if (depth > 0)
        unitClosed();
}

thread_local ThreadDb t_db;

bool onUiThread()
{
    auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QString savepointName(int depth) { return QStringLiteral("kestrova_unit_") + QString::number(depth); }

void rollbackWholeTransaction(ThreadDb &t)
{
    if (t.conn && t.conn->inSqliteTransaction()) {
        try {
            t.conn->prepare(QStringLiteral("ROLLBACK")).exec();
        } catch (const DbError &e) {
            qWarning() << "rollback failed:" << e.what();
        }
    }
    if (t.depth > 0)
        unitClosed();
    t.depth = 0;
    t.doomed = false;
    t.pendingSync = false;
}

} // namespace

// --- connection ----------------------------------------------------------------------------

SqlConnection &DB::db()
{
    if (!t_db.conn && onUiThread()) {
        try {
            LOAD_DB::db();
        } catch (const DbError &e) {
            qWarning() << "opening the database failed:" << e.what();
        }
    }
    if (!t_db.conn)
        throw DbError(DbError::NotOpen, QStringLiteral("no database is open on this thread"));
    return *t_db.conn;
}

bool DB::isOpen() { return t_db.conn != nullptr; }
QString DB::openedForUserName() { return t_db.user; }

void DB::attach(std::unique_ptr<SqlConnection> connection, const QString &userName)
{
    KeptStatements::drop();
    t_db.conn = std::move(connection);
    t_db.user = userName;
    t_db.depth = 0;
    t_db.doomed = false;
    t_db.pendingSync = false;
}

void DB::dispose()
{
    // The check behind the program reads the account's file on connections of its own: they
    // close with this one (the file may be replaced or removed next).
    if (onUiThread())
        FullCheck::stop();
    ThreadDb &t = t_db;
    t.user.clear();
    if (!t.conn) {
        t.depth = 0;
        return;
    }
    if (t.depth > 0) {
        qWarning() << "closing the database rolls back an unfinished unit of work";
        t.lostUnits += t.depth;
        rollbackWholeTransaction(t);
    }
    {
        // A checkpoint cannot truncate the log while another connection writes.
        QMutexLocker lock(&g_unitsMutex);
        QDeadlineTimer deadline(LOAD_DB::busyTimeoutMs);
        while (g_openUnits > 0 && !deadline.hasExpired())
            g_unitsDone.wait(&g_unitsMutex, deadline);
    }
    for (const char *pragma : {"PRAGMA wal_checkpoint(TRUNCATE)", "PRAGMA synchronous=FULL"}) {
        try {
            t.conn->prepareOnce(QString::fromLatin1(pragma)).exec();
        } catch (const DbError &e) {
            qWarning() << "closing the database:" << e.what();
        }
    }
    KeptStatements::drop();
    t.conn->close();
    t.conn.reset();
    t.depth = 0;
}

void DB::closeConnection()
{
    ThreadDb &t = t_db;
    t.user.clear();
    if (t.depth > 0) {
        t.lostUnits += t.depth;
        rollbackWholeTransaction(t);
    }
    KeptStatements::drop();
    if (t.conn)
        t.conn->close();
    t.conn.reset();
}

void DB::loadIsolateStufs(const QString &userName)
{
    if (!MyPreferences::isLoaded())
        MyPreferences::loadPref(false);
    if (isOpen() && openedForUserName() != userName)
        closeConnection();
    LOAD_DB::db(userName);
}

// --- units of work -------------------------------------------------------------------------

void DB::begin()
{
    ThreadDb &t = t_db;
    SqlConnection &c = db();
    if (t.depth == 0) {
        // Found damaged while this connection was open: nothing more is written to it.
        if (LOAD_DB::isClosedAsDamaged(t.user))
            throw DbError(DbError::Damaged,
                          QStringLiteral("the database was found damaged; nothing more is written to it"));
        c.prepare(QStringLiteral("BEGIN IMMEDIATE")).exec();
        t.depth = 1;
        t.doomed = false;
        t.pendingSync = false;
        ++t.generation;
        unitOpened();
        return;
    }
    c.savepoint(savepointName(t.depth));
    ++t.depth;
}

void DB::commit()
{
    ThreadDb &t = t_db;
    if (t.depth == 0) {
        if (t.lostUnits > 0) {
            --t.lostUnits;
            throw DbError(DbError::UnitLost,
                          QStringLiteral("the unit of work was rolled back when the database closed"));
        }
        return;
    }
    if (t.depth > 1) {
        t.conn->release(savepointName(t.depth - 1));
        --t.depth;
        return;
    }
    if (t.doomed) {
        rollbackWholeTransaction(t);
        throw DbError(DbError::InnerUnitFailed, QStringLiteral("an inner unit of work failed; nothing was committed"));
    }
    // A failed COMMIT leaves the unit open; the caller's rollback ends it.
    t.conn->prepare(QStringLiteral("COMMIT")).exec();
    t.depth = 0;
    unitClosed();
    const bool sync = t.pendingSync;
    t.pendingSync = false;
    if (sync)
        requestSync(true, true);
}

void DB::rollback()
{
    ThreadDb &t = t_db;
    if (t.depth == 0) {
        if (t.lostUnits > 0)
            --t.lostUnits;
        return;
    }
    if (t.depth > 1) {
        const QString sp = savepointName(t.depth - 1);
        --t.depth;
        t.doomed = true;
        try {
            t.conn->rollbackTo(sp);
            t.conn->release(sp);
        } catch (const DbError &e) {
            // The outer unit is doomed anyway; its end rolls everything back.
            qWarning() << "rolling back an inner unit:" << e.what();
        }
        return;
    }
    rollbackWholeTransaction(t);
}

bool DB::inTransaction() { return t_db.depth > 0; }
int DB::unitDepth() { return t_db.depth; }

Transaction::Transaction()
{
    DB::begin();
    m_generation = t_db.generation;
    m_depth = t_db.depth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (const DbError &e) {
        qWarning() << "rolling back a unit of work:" << e.what();
    }
}

void Transaction::commit()
{
    m_done = true;
    if (t_db.generation != m_generation || t_db.depth < m_depth) {
        if (t_db.lostUnits > 0)
            --t_db.lostUnits;
        throw DbError(DbError::UnitLost, QStringLiteral("the unit of work was rolled back when the database closed"));
    }
    // Inner units left open by a failing callee are rolled back, which dooms this one.
    while (t_db.depth > m_depth)
        DB::rollback();
    try {
        DB::commit();
    } catch (...) {
        if (t_db.generation == m_generation && t_db.depth >= m_depth)
            while (t_db.depth >= m_depth && t_db.depth > 0)
                DB::rollback();
        throw;
    }
}

void Transaction::rollback()
{
    m_done = true;
    if (t_db.generation != m_generation || t_db.depth < m_depth) {
        if (t_db.lostUnits > 0)
            --t_db.lostUnits;
        return;
    }
    while (t_db.depth >= m_depth && t_db.depth > 0)
        DB::rollback();
}

// --- synchronisation after writes --------------------------------------------------------

namespace {
thread_local int t_syncBatches = 0;
thread_local bool t_batchWantsSync = false;

void syncAfterUserWrite()
{
    if (t_syncBatches > 0 && t_db.depth == 0) {
        t_batchWantsSync = true;
        return;
    }
    if (t_db.depth > 0) {
        // Nothing of an unfinished unit may be sent; the outermost commit starts the run.
        t_db.pendingSync = true;
        return;
    }
    if (onUiThread()) {
        Sync::start();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { Sync::start(); }, Qt::QueuedConnection);
}
} // namespace

SyncBatch::SyncBatch() { ++t_syncBatches; }

SyncBatch::~SyncBatch()
{
    if (--t_syncBatches > 0 || !t_batchWantsSync)
        return;
    t_batchWantsSync = false;
    if (onUiThread())
        Sync::start();
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { Sync::start(); }, Qt::QueuedConnection);
}

void DB::requestSync(bool byUser, bool startSync)
{
    if (byUser && startSync)
        syncAfterUserWrite();
}

void RowUpdate::requestSync() { syncAfterUserWrite(); }
