#pragma once

#include <functional>

// What signing out (Login::logOut) asks of the rights model, which lives above this layer:
// deny every right of the account signed out of, and of a next account that is an employee's
// until the server names them. The account subsystem installs it (AccountHooks::install).
namespace SignOutHooks {

void setForgetRights(std::function<void()> forget);
void forgetRights();

} // namespace SignOutHooks
