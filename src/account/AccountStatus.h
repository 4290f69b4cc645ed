#pragma once

#include <QObject>

#include <functional>

// The signed-in account's status on its server ("getAccountStatus" on the sign-in script):
// for an employee its rights, for an account without a server the server to use, and whether
// the session is still valid. Run after every sign-in and every switch to an employee account,
// and by the screens that refresh the employee's rights when they open.
namespace AccountStatus {

enum class Outcome {
    Applied, // "ok": rights (employees) and a missing server taken from the reply
    SignedOut, // "session_expired" or "user_not_found": the account was signed out
    Refused, // the account cannot be signed out now (a synchronisation is running)
    Ignored, // no account, a failed request, a reply that is not usable, or another
             // account became current while the request ran
};

// `done` (optional) runs once with the outcome, unless `context` is destroyed first.
void refresh(QObject *context, std::function<void(Outcome)> done = {});

// The host the account's requests go to: its server, or the installation's default server.
QString accountHost();

} // namespace AccountStatus
