#pragma once

// Registers the employee list and editor, the server messages (screen and check) and the
// referral screen with the screen registry.
namespace StaffScreens {

void install();

} // namespace StaffScreens
