/*
 * Holds the one installed player; play hands the switch over to it and returns, so the player must
 * call switchTheme itself.
 */
#include "ui/ThemeRevealHook.h"

#include "core/Hook.h"

namespace {
Hook<void(QWidget *, std::function<void()>)> g_player;
}

void ThemeRevealHook::install(Player player) { g_player = std::move(player); }

void ThemeRevealHook::play(QWidget *origin, std::function<void()> switchTheme)
{
    if (g_player) {
        g_player(origin, std::move(switchTheme));
        return;
    }
    if (switchTheme)
        switchTheme();
}
