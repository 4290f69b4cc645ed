#pragma once

#include "core/Login.h"

// Making a saved account the signed-in one (the side menu's list and the dashboard).
namespace AccountSwitch {

enum class Result { Switched, RefusedWhileSyncing, Failed };

// Refused while a synchronisation run is active: the run would go on writing the rows of the
// account being left into the next one. Otherwise empties the rows waiting to be sent, forgets
// the left account's chosen fiscal year, closes its database, forgets the cached currency,
// stores the account (its server, or the default one when it has none), denies every employee
// right for an employee account and asks the server for its rights, and prepares and opens the account's database. A
// failure of that last step is logged and answered Failed; the account is current all the same.
Result startLogin(const Account &account);

// Whether adding another account may start now (not during a synchronisation run).
bool mayAddAccount();

} // namespace AccountSwitch
