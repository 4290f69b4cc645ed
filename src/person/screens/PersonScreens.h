#pragma once

#include <QWidget>

#include <functional>

// Registers the person screens and the picker's person kinds.
namespace PersonScreens {
void install();
// The main screen's persons tab.
QWidget *personsTab(std::function<void()> refresh, bool birthdays);
} // namespace PersonScreens
