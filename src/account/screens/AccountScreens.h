#pragma once

#include <QWidget>

#include <functional>

// Registers the account screens with the kit at start: the welcome screen as the page shown
// when no account is signed in, the sign-in screen with its sign-in by mobile code, and the
// sign-up screen (the account editor unless another is given) for the account popup and the
// welcome screen. The shell's own sign-in page and the side menu's account page are set by main.
namespace AccountScreens {

void install(std::function<QWidget *()> signUpScreen = {});

} // namespace AccountScreens
