#pragma once

#include <QWidget>

#include <functional>

// Registers the account screens with the kit at start: the welcome screen as the page shown
// when no account is signed in, and the sign-in screen (and, when given, the sign-up screen)
// for the account popup and the welcome screen. The shell's own sign-in page is set by main.
namespace AccountScreens {

void install(std::function<QWidget *()> signUpScreen = {});

} // namespace AccountScreens
