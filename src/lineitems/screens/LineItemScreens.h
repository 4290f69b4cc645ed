#pragma once

// Installs the line editor's popups for the frame and the tables to open.
namespace LineItemScreens {
void install();
}
