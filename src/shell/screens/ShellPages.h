#pragma once

#include <QString>

#include <functional>

class QWidget;

// Plain pages the shell shows where a part of the program is not there yet.
namespace ShellPages {

// A page with a title bar (back arrow closes it) and a line saying the part is not available.
QWidget *placeholder(const QString &title);
// The welcome page until the sign-in screens register theirs: the product name and a line.
QWidget *welcomePlaceholder();

} // namespace ShellPages
