/*
 * Runs integrity checks of an account's database file on pool threads, either behind the program
 * or at once with progress. The background path goes from startIfDue() through dueFor() to
 * start(), which keeps a single shared record of the running check. Its watcher hands the result
 * back to the UI thread, where a pass is remembered, an unfinished check is only logged, and
 * damage marks the account, closes it and leads to the repair screen. stop() cancels that check
 * and waits for it. checkNow() is independent of the shared record and reports through its own
 * callbacks.
 */
#include "db/FullCheck.h"

#include "core/Hook.h"
#include "core/MyDate.h"
#include "core/ProgramLock.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <memory>

Q_LOGGING_CATEGORY(lcFullCheck, "kestrova.fullcheck")

namespace FullCheck {
namespace {

struct TimedFullCheck
{
    IntegrityCheck::Result result;
    double ms = 0;
};

// The check behind the program; only the UI thread touches this.
struct BackgroundFullCheck
{
    // Raised by start() and stop(). A finished signal carrying an older number belongs to a check
    // that was cancelled, and is ignored.
    quint64 generation = 0;
    QString user;
    QString day;
    // Shared with the worker through its options, so the flag outlives a reset here. Non-null also
    // means that a check is running.
    std::shared_ptr<std::atomic_bool> stop;
    QFuture<TimedFullCheck> future;
    QPointer<QFutureWatcher<TimedFullCheck>> watcher;
};

BackgroundFullCheck &backgroundFullCheck()
{
    static BackgroundFullCheck b;
    return b;
}

// The files whose full check passed in this run: an unclean exit asks for one check of each.
QSet<QString> &fullChecksPassedThisRun()
{
    static QSet<QString> set;
    // The static initialiser enrols the reset hook once, on the first call.
    static const bool enrolled = (Hooks::onReset([] { set.clear(); }), true);
    Q_UNUSED(enrolled);
    return set;
}

Hook<void(const IntegrityCheck::Result &, double)> g_fullCheckFinished;

// Waits for the write under way on the UI thread (a dialog's event loop inside a unit of work)
// to end, then closes the account's connection, waiting there for the other threads' units,
// and opens the repair screen. No new unit starts meanwhile: the account is marked damaged.
void closeDamagedWhenIdle(const QString &user, int attempt = 0)
{
    // 20 tries a second for 600 seconds gives 12000 tries, so after about ten minutes the
    // connection is closed even if the unit is still open.
    if (DB::inTransaction() && DB::openedForUserName() == user && attempt < 20 * 60 * 10) {
        QTimer::singleShot(50, QCoreApplication::instance(),
                           [user, attempt] { closeDamagedWhenIdle(user, attempt + 1); });
        return;
    }
    // Tested again because another account may have been opened during the wait; that one must
    // stay open.
    if (DB::isOpen() && DB::openedForUserName() == user)
        DB::dispose();
    LOAD_DB::openRepairScreen();
}

void backgroundFullCheckEnded(quint64 generation, const TimedFullCheck &timed)
{
    BackgroundFullCheck &b = backgroundFullCheck();
    if (generation != b.generation)
        return;
    // Copied because b refers to the shared record, which a later start() overwrites.
    const QString user = b.user;
    const QString day = b.day;
    // From here isRunning() is false, so the finished handler can already start another check.
    b.stop.reset();
    b.future = {};
    const IntegrityCheck::Result &r = timed.result;
    if (r.ok) {
        qCInfo(lcFullCheck).noquote() << "the full check of" << user << "passed in" << timed.ms << "ms";
        // Remembered by file path even if the account has been closed meanwhile. The day below is
        // stored only while this account is the open one, since the settings call names no user.
        fullChecksPassedThisRun().insert(LOAD_DB::dbFilePath(user));
        if (DB::isOpen() && DB::openedForUserName() == user) {
            try {
                // The machine's own record: never sent to the server.
                Settings::setString(dayKey(), day, false);
            } catch (const std::exception &e) {
                qCWarning(lcFullCheck) << "storing the day of the full check failed:" << e.what();
            }
        }
    } else if (r.stopped || r.timedOut) {
        // Says nothing about the file; the next start checks again.
        qCInfo(lcFullCheck).noquote() << "the full check of" << user
                                      << "did not finish:" << r.problems.join(QStringLiteral("; "));
    } else {
        const QString problem = r.problems.join(QLatin1Char('\n'));
        qCWarning(lcFullCheck).noquote() << "the full check of" << user << "found damage:" << problem;
        LOAD_DB::markDamaged(user, problem);
        closeDamagedWhenIdle(user);
    }
    // Called after a pass, an unfinished check or damage, but not after stop(), whose generation
    // change ends this function early.
    if (g_fullCheckFinished)
        g_fullCheckFinished(r, timed.ms);
}

} // namespace

QString dayKey() { return QStringLiteral("last_full_db_check"); }

QString today() { return MyDate::now().date().toString(Qt::ISODate); }

// An unclean exit outranks the day: even if today's check has passed, the answer is
// AfterUncleanExit. An empty last day differs from today's text and so counts as the day's first
// start.
Reason due(const QString &lastPassedDay, const QString &todayText, bool afterUncleanExit)
{
    if (afterUncleanExit)
        return Reason::AfterUncleanExit;
    if (lastPassedDay != todayText)
        return Reason::FirstStartOfDay;
    return Reason::NotDue;
}

Reason dueFor(const QString &userName)
{
    const bool unclean =
        ProgramLock::previousRunEndedUncleanly() && !fullChecksPassedThisRun().contains(LOAD_DB::dbFilePath(userName));
    // Stays empty when this account is not the open one, which makes the check due.
    QString last;
    if (DB::isOpen() && DB::openedForUserName() == userName)
        last = Settings::getString(dayKey());
    return due(last, today(), unclean);
}

bool startIfDue()
{
    if (!DB::isOpen())
        return false;
    const QString user = DB::openedForUserName();
    const Reason why = dueFor(user);
    if (why == Reason::NotDue)
        return false;
    qCInfo(lcFullCheck).noquote() << "full check of" << user
                                  << (why == Reason::AfterUncleanExit ? "after an unclean exit"
                                                                      : "at the day's first start");
    return start(user);
}

// Returns false without touching the shared record if a check is running or the account has no
// file.
bool start(const QString &userName)
{
    BackgroundFullCheck &b = backgroundFullCheck();
    const QString path = LOAD_DB::dbFilePath(userName);
    if (isRunning() || path.isEmpty() || !QFileInfo::exists(path))
        return false;
    b.generation += 1;
    b.user = userName;
    // Taken at the start, so a check that runs past midnight counts for the day it began.
    b.day = today();
    b.stop = std::make_shared<std::atomic_bool>(false);
    IntegrityCheck::Options o;
    o.threads = backgroundThreads;
    o.lowPriority = true;
    o.stop = b.stop;
    // The lambda holds copies of the path and options, so it needs nothing from the shared record
    // while it runs.
    b.future = QtConcurrent::run([path, o] {
        QElapsedTimer t;
        t.start();
        TimedFullCheck timed;
        timed.result = IntegrityCheck::split(path, o);
        timed.ms = double(t.nsecsElapsed()) / 1e6;
        return timed;
    });
    auto *watcher = new QFutureWatcher<TimedFullCheck>(QCoreApplication::instance());
    const quint64 generation = b.generation;
    QObject::connect(watcher, &QFutureWatcher<TimedFullCheck>::finished, watcher, [watcher, generation] {
        watcher->deleteLater();
        backgroundFullCheckEnded(generation, watcher->future().result());
    });
    // Set after connecting, so that even a check that ends at once is reported.
    watcher->setFuture(b.future);
    b.watcher = watcher;
    return true;
}

// Blocks the caller until the worker has returned. The generation changes first, so a finished
// signal already queued does nothing when it arrives later.
void stop()
{
    BackgroundFullCheck &b = backgroundFullCheck();
    if (!b.stop)
        return;
    b.generation += 1;
    *b.stop = true;
    b.future.waitForFinished();
    b.stop.reset();
    b.future = {};
    if (b.watcher)
        b.watcher->deleteLater();
}

// Stays true after the worker ends, until its result has been handled on the UI thread or stop()
// has returned.
bool isRunning() { return bool(backgroundFullCheck().stop); }

void setFinishedHandler(Finished handler) { g_fullCheckFinished = std::move(handler); }

void checkNow(const QString &userName, QObject *context, Progress progress, Done done)
{
    const QString path = LOAD_DB::dbFilePath(userName);
    // Carries the progress to the context's thread; it outlives every worker call to it.
    auto *relay = new QObject;
    relay->moveToThread(context->thread());
    QPointer<QObject> target(context);
    IntegrityCheck::Options o;
    o.onProgress = [relay, target, progress](qint64 doneWeight, qint64 total) {
        // 50 of 200 gives 25; a total of zero counts as complete, and the clamp keeps the value
        // within 0 to 100.
        const int percent = total > 0 ? int(std::clamp<qint64>(doneWeight * 100 / total, 0, 100)) : 100;
        QMetaObject::invokeMethod(
            relay,
            [target, progress, percent] {
                if (target && progress)
                    progress(percent);
            },
            Qt::QueuedConnection);
    };
    auto *watcher = new QFutureWatcher<IntegrityCheck::Result>(relay);
    QObject::connect(watcher, &QFutureWatcher<IntegrityCheck::Result>::finished, relay,
                     [relay, watcher, target, done, userName] {
                         // After the progress calls queued before it.
                         QMetaObject::invokeMethod(
                             relay,
                             [relay, watcher, target, done, userName] {
                                 const IntegrityCheck::Result r = watcher->future().result();
                                 // Also deletes the watcher, which is the relay's child.
                                 relay->deleteLater();
                                 // The damage mark is cleared even if the context is gone; only
                                 // the callback depends on it.
                                 if (r.ok)
                                     LOAD_DB::clearDamage(userName);
                                 if (target && done)
                                     done(r);
                             },
                             Qt::QueuedConnection);
                     });
    watcher->setFuture(QtConcurrent::run([path, o] {
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            IntegrityCheck::Result r;
            // A missing file passes, with nothing to check, while an empty path fails with a
            // problem text.
            r.ok = !path.isEmpty();
            if (!r.ok)
                r.problems << QStringLiteral("not a usable account name");
            return r;
        }
        return IntegrityCheck::split(path, o);
    }));
}

} // namespace FullCheck
