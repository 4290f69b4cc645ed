#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

// Plain pages the shell shows where a part of the program is not there yet.
namespace ShellPages {

// A page with a title bar (back arrow closes it) and a line saying the part is not available.
QWidget *placeholder(const QString &title);
// The rest of such a page's column below its bar: the line saying the part is not available,
// in the middle.
void addNotAvailableLine(QVBoxLayout *column, QWidget *page);
// The welcome page until the sign-in screens register theirs: the product name and a line.
QWidget *welcomePlaceholder();

} // namespace ShellPages
