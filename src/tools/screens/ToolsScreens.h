#pragma once

// The tools' screens and controls that other parts of the program open: the keypad
// calculator of every amount field, number to words, and the map location picker and display.
namespace ToolsScreens {

void install();

} // namespace ToolsScreens
