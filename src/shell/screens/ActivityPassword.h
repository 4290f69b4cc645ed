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

    PinCodeField *codeField() const { return m_code; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void checkEntry(const QString &text);
    void leave();

    std::function<void()> m_onSuccess;
    PinCodeField *m_code = nullptr;
    QPushButton *m_cancel = nullptr;
};
