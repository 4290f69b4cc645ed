#pragma once

#include <QString>

// The checks of the start-up password dialog, in the order the user meets them.
struct IntroPasswordCheck
{
    bool ok = false;
    QString message; // the refusal, or the success text when ok
    bool clearRequest = false; // "request_intro_pass" is to be set to "0"
};

namespace IntroPassword {
IntroPasswordCheck check(const QString &current, const QString &oldField, const QString &newField,
                         const QString &repeatField);
// Runs the checks and, when they pass, writes the preferences.
IntroPasswordCheck save(const QString &oldField, const QString &newField, const QString &repeatField);
QString current();
} // namespace IntroPassword
