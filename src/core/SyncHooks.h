#pragma once

#include <QString>

class QObject;

#include <functional>
#include <memory>

// What the rest of the program needs of the server synchronisation before it exists: the
// process-wide "a run is active" flag (also raised by fiscal-year closing and deletion), the
// start of a run after a user write, and the per-account state that signing out clears.
// The synchronisation installs its real routines through the setters.
namespace Sync {

bool isRunning();
void setRunning(bool running);

// The running flag held by work that must not overlap a run (fiscal-year closing and
// deletion): raise() gives nothing while the flag is up, else raises it; the guard lowers it
// when destroyed, so it only ever lowers a flag that it raised itself.
class RunningGuard
{
public:
    static std::unique_ptr<RunningGuard> raise();
    ~RunningGuard();
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    RunningGuard() = default;
};

// Starts a run unless one is active; does nothing until the synchronisation installs itself.
void start();
void setStartHandler(std::function<void()> handler);

// Starts a run and calls `finish` when it ends, whether it succeeded or not. While a run is
// active, `finish` replaces the routine that run was to call. Until the synchronisation
// installs itself, `finish` is called at once.
void start(std::function<void()> finish);
void setStartWithFinishHandler(std::function<void(std::function<void()> finish)> handler);
// The same, telling `finish` whether the run brought new data. Until the synchronisation
// installs this form, the run of start(finish) is used and reports none.
void start(std::function<void(bool newData)> finish);
void setStartReportingHandler(std::function<void(std::function<void(bool newData)> finish)> handler);
// The same, with the screen that asked (start-up, a refresh): a first synchronisation shows its
// progress overlay and its failure dialog there. Until the synchronisation installs this form,
// start(finish) is used (start() without a finish).
void start(QObject *context, std::function<void(bool newData)> finish);
void setStartWithContextHandler(
    std::function<void(QObject *context, std::function<void(bool newData)> finish)> handler);

// The account's last synchronisation time (plain preference "<user>LastSync");
// neverSynchronised() when the account has none.
QString getLastSync();
inline QString neverSynchronised() { return QStringLiteral("2022-01-01 00:00:00"); }

// Empties the list of rows waiting to be sent.
void clearRowsForSend();
void setClearRowsForSendHandler(std::function<void()> handler);

// Forgets the account's synchronisation dates, so the next run is a full one.
void resetSyncDates();
void setResetSyncDatesHandler(std::function<void()> handler);

// Whether the last run ended in success (read after a run's finish). False until the
// synchronisation installs its answer.
bool lastRunSucceeded();
void setLastRunSucceededHandler(std::function<bool()> handler);

} // namespace Sync
