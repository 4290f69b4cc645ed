#pragma once

#include <functional>

// What the program does before its window goes away after the user confirmed the exit. The
// database layer installs its close (commit, checkpoint, full synchronous writes, close) here.
namespace Shutdown {

// Runs the installed routine and returns when it has finished; nothing happens without one.
void dispose();
void setDisposeHandler(std::function<void()> handler);

} // namespace Shutdown
