/*
 * Registers a callback with the sign-out layer that sets every right to 0.
 */
#include "account/AccountHooks.h"

#include "account/Access.h"
#include "core/SignOutHooks.h"

namespace AccountHooks {

void install()
{
    SignOutHooks::setForgetRights([] { Access::setAllPermitonsDeny(); });
}

} // namespace AccountHooks
