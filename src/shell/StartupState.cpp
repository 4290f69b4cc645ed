/*
 * Keeps the last check result in one lazily created object and emits its signal only when the
 * value changes.
 */
#include "shell/StartupState.h"

StartupState &StartupState::instance()
{
    static StartupState state;
    return state;
}

bool StartupState::lastDbCheckOk() { return instance().m_dbOk; }

void StartupState::setLastDbCheckOk(bool ok)
{
    StartupState &state = instance();
    if (state.m_dbOk == ok)
        return;
    state.m_dbOk = ok;
    emit state.lastDbCheckChanged(ok);
}
