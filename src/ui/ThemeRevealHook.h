#pragma once

#include <functional>

class QWidget;

// The theme change as the shell shows it (a circle growing from the control pressed), for
// screens below the shell: the shell installs the player at start. Without one the theme
// switches at once.
namespace ThemeRevealHook {

using Player = std::function<void(QWidget *origin, std::function<void()> switchTheme)>;

void install(Player player);
void play(QWidget *origin, std::function<void()> switchTheme);

} // namespace ThemeRevealHook
