#pragma once

#include "ui/PinCodeField.h"

#include <QWidget>

#include <functional>

class QPushButton;

// Asks for the program's entry password (four digits). A correct entry closes the screen and
// runs the success routine; a wrong one shakes the field, clears it and lets the user try
// again, without a limit or a delay.
class ActivityPassword : public QWidget
{
    Q_OBJECT
public:
    ActivityPassword(std::function<void()> onSuccess, bool cancelable, QWidget *parent = nullptr);

    // With a password set, opens the screen (cancelable) in front of `routine`; without one
    // runs the routine at once.
    static void requestPass(std::function<void()> routine);
    // Puts requestPass in the screen registry as "ActivityPassword.requestPass" for the screens
    // below the shell: the routine comes back as the opener's result handler
    // (ScreenHooks::withResult), called only after the right password.
    static void installRequestHook();

    PinCodeField *codeField() const { return m_code; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void checkEntry(const QString &text);
    void leave();

    std::function<void()> m_onSuccess;
    PinCodeField *m_code = nullptr;
    QPushButton *m_cancel = nullptr;
};
