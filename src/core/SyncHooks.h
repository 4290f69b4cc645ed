#pragma once

#include <functional>

// What the rest of the program needs of the server synchronisation before it exists: the
// process-wide "a run is active" flag (also raised by fiscal-year closing and deletion), the
// start of a run after a user write, and the per-account state that signing out clears.
// The synchronisation installs its real routines through the setters.
namespace Sync {

bool isRunning();
void setRunning(bool running);

// Starts a run unless one is active; does nothing until the synchronisation installs itself.
void start();
void setStartHandler(std::function<void()> handler);

// Empties the list of rows waiting to be sent.
void clearRowsForSend();
void setClearRowsForSendHandler(std::function<void()> handler);

// Forgets the account's synchronisation dates, so the next run is a full one.
void resetSyncDates();
void setResetSyncDatesHandler(std::function<void()> handler);

} // namespace Sync
