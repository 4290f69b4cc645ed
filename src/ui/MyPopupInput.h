#pragma once

#include <QString>
#include <functional>

class QWidget;
class MyPopupDialog;

// The dialogs that ask the user for one thing. None of them waits for the answer: each opens
// its dialog over the window and returns it.
namespace MyPopup {

MyPopupDialog *enter_recived_code(std::function<void(const QString &code)> action);
// Accepts only an 11-character number beginning with "09"; anything else runs `refused` and
// the dialog stays open.
MyPopupDialog *enter_mobile(std::function<void(const QString &mobile)> action, std::function<void()> refused);
MyPopupDialog *login();
MyPopupDialog *enter_password_popup();

// The sign-in and sign-up screens that login() opens; the account screens register them.
void setLoginScreens(std::function<QWidget *()> signIn, std::function<QWidget *()> signUp);

} // namespace MyPopup
