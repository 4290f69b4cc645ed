#pragma once

class ActivityLogin;
class MobileSignIn;

// The sign-in screen's "ورود با شمارهٔ موبایل": the mobile dialog, the code dialog and the
// account chooser around the requests of MobileSignIn.
namespace LoginByMobile {

// Opens the mobile dialog over the sign-in screen.
void start(ActivityLogin *login);
// The screen's sign-in by mobile code (made on first use, shares the screen's sign-in host).
MobileSignIn *of(ActivityLogin *login);

} // namespace LoginByMobile
