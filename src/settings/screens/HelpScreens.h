#pragma once

// Registers the help screens under their names: the questions, the videos, the contact screen
// and the API screen.
namespace HelpScreens {
void install();
}
