#pragma once

// What the account subsystem plugs into the layers below it: signing out denies every right.
// Installed once at start from AppWiring (and by tests that sign out).
namespace AccountHooks {

void install();

} // namespace AccountHooks
