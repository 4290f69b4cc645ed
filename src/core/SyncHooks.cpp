/*
 * Holds the process-wide running flag and the replaceable routines through which a synchronisation
 * is started and its state cleared. The start forms fall back from the richest to the plainest:
 * context, then reporting finish, then plain finish, which calls finish itself when no handler is
 * installed. None of the start functions here reads or raises the flag; that happens through
 * setRunning and RunningGuard.
 */
#include "SyncHooks.h"
#include "core/Hook.h"

#include "core/Login.h"
#include "core/MyPreferences.h"

#include <atomic>

namespace {
std::atomic_bool g_running{false};
Hook<void()> g_start;
Hook<void(std::function<void()>)> g_startWithFinish;
Hook<void(std::function<void(bool)>)> g_startReporting;
Hook<void(QObject *, std::function<void(bool)>)> g_startWithContext;
Hook<void()> g_clearRows;
Hook<void()> g_resetDates;
Hook<bool()> g_lastRunSucceeded;
} // namespace

namespace Sync {

bool isRunning() { return g_running.load(); }
void setRunning(bool running) { g_running.store(running); }

std::unique_ptr<RunningGuard> RunningGuard::raise()
{
    bool expected = false;
    // Test and raise are one atomic step: of two threads raising at once, one gets the guard and
    // the other gets nullptr.
    if (!g_running.compare_exchange_strong(expected, true))
        return nullptr;
    return std::unique_ptr<RunningGuard>(new RunningGuard);
}

RunningGuard::~RunningGuard() { g_running.store(false); }

void start()
{
    if (g_start)
        g_start();
}
void setStartHandler(std::function<void()> handler) { g_start = std::move(handler); }

void start(std::function<void()> finish)
{
    if (g_startWithFinish) {
        g_startWithFinish(std::move(finish));
        return;
    }
    if (finish)
        finish();
}
void setStartWithFinishHandler(std::function<void(std::function<void()> finish)> handler)
{
    g_startWithFinish = std::move(handler);
}

void start(std::function<void(bool newData)> finish)
{
    if (g_startReporting) {
        g_startReporting(std::move(finish));
        return;
    }
    // The explicit std::function<void()> selects the plain-finish overload. That form carries no
    // result, so finish is told false, also when it is called at once.
    start(std::function<void()>([finish = std::move(finish)] {
        if (finish)
            finish(false);
    }));
}
void setStartReportingHandler(std::function<void(std::function<void(bool newData)> finish)> handler)
{
    g_startReporting = std::move(handler);
}

void start(QObject *context, std::function<void(bool newData)> finish)
{
    if (g_startWithContext) {
        g_startWithContext(context, std::move(finish));
        return;
    }
    // Without a finish the request goes to g_start, not down the chain of finish handlers.
    if (finish)
        start(std::move(finish));
    else
        start();
}
void setStartWithContextHandler(std::function<void(QObject *context, std::function<void(bool newData)> finish)> handler)
{
    g_startWithContext = std::move(handler);
}

QString getLastSync()
{
    // Tested first, so neither the user name nor the stored date is read before the preferences
    // are loaded.
    if (!MyPreferences::isLoaded())
        return neverSynchronised();
    return MyPreferences::getPrefrences()
        .getString(Login::getLoginUserName() + QStringLiteral("LastSync"))
        .value_or(neverSynchronised());
}

void clearRowsForSend()
{
    if (g_clearRows)
        g_clearRows();
}
void setClearRowsForSendHandler(std::function<void()> handler) { g_clearRows = std::move(handler); }

void resetSyncDates()
{
    if (g_resetDates)
        g_resetDates();
}
void setResetSyncDatesHandler(std::function<void()> handler) { g_resetDates = std::move(handler); }

bool lastRunSucceeded() { return g_lastRunSucceeded ? g_lastRunSucceeded() : false; }
void setLastRunSucceededHandler(std::function<bool()> handler) { g_lastRunSucceeded = std::move(handler); }

} // namespace Sync
