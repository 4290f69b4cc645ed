#pragma once

// The tools' screens and controls that other parts of the program open: the keypad
// calculator of every amount field.
namespace ToolsScreens {

void install();

} // namespace ToolsScreens
