#include "SyncHooks.h"

#include <atomic>

namespace {
std::atomic_bool g_running{false};
std::function<void()> g_start;
std::function<void()> g_clearRows;
std::function<void()> g_resetDates;
} // namespace

namespace Sync {

bool isRunning() { return g_running.load(); }
void setRunning(bool running) { g_running.store(running); }

void start()
{
    if (g_start)
        g_start();
}
void setStartHandler(std::function<void()> handler) { g_start = std::move(handler); }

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

} // namespace Sync
