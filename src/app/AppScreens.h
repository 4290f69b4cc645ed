#pragma once

class MainWindow;

// Every screen of the program registered in one place: the shell's pages, the sign-in pages,
// the screen registry's openers and the main screen's tabs. The program and the gallery of
// screens install the same set.
namespace AppScreens {

void install(MainWindow *window);

} // namespace AppScreens
