#pragma once

#include <functional>

// Connects the program's logic parts at start, before anything runs: the database close at
// exit and at sign-out, the current fiscal year and calendar sources of the database layer,
// the globals' readers, and what signing out does (screens are added by the shell's screens).
namespace AppWiring {

// showWelcome and showMain replace every page with the welcome or the main screen after a
// sign-out (the screens' half passes them; logic-only callers leave them empty).
void installLogic(std::function<void()> showWelcome = {}, std::function<void()> showMain = {});

} // namespace AppWiring
