#pragma once

// Registers the employee list and editor, the server messages (screen and check) and the
// referral screen with the screen registry.
#include <functional>

namespace StaffScreens {

void install();

// The employee list and the message screen bring the stale totals of returns and people up to
// date when they open; the program installs that work (those tables live above this folder).
void setStaleTotalsRefresh(std::function<void()> refresh);
void refreshStaleTotals();

} // namespace StaffScreens
