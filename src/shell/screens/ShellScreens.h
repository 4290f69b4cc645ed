#pragma once

#include <functional>

class QWidget;
class MainWindow;

// The screen half of the start-up wiring: page factories of the screen services, the screens
// the start-up sequence and signing out open, and the splash's start routine.
namespace ShellScreens {

// Everything above; `window` becomes the host of the screen services.
void install(MainWindow *window);

// Replaces the splash with the next screen: the start-up password screen (no cancel) when it
// is asked for and set, else the main screen on its first tab; the sign-in screen when the
// account was signed out meanwhile.
void startNextActivity();

// The sign-in screen opened when nobody is signed in any more; registered by the sign-in part
// (until then the welcome page stands in).
void setLoginPageFactory(std::function<QWidget *()> make);

} // namespace ShellScreens
