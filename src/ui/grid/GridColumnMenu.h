#pragma once

#include "core/MyIcons.h"

#include <QPoint>
#include <QString>

#include <functional>

class QHeaderView;
class QMenu;
class QObject;
class QWidget;

// The column menu of a bulk grid: the column's title in bold and the line that tells which
// rows the tools work on, a divider, then the tools. It opens from a click or a right click on
// the column's header as a panel of its natural width hanging under the header cell; arrows and
// Enter choose, Esc closes, and an entry runs once the menu has closed.
namespace GridColumnMenu {

// A menu that deletes itself on closing, right to left, headed by the title and the scope.
QMenu *make(QWidget *parent, const QString &title, const QString &scope);
// One tool; its object name is the text, so that tests find it.
void addEntry(QMenu *menu, MyIcons::Kind icon, const QString &text, std::function<void()> run);
// The point under the header's section at its leading edge (its right edge, right to left).
QPoint anchorUnder(QHeaderView *header, int section);
// Shows the menu hanging from the point by its leading edge.
void popupAt(QMenu *menu, QPoint at);
void popupUnder(QMenu *menu, QHeaderView *header, int section);
// Header clicks and right clicks call open with the section.
void install(QHeaderView *header, QObject *context, std::function<void(int section)> open);

} // namespace GridColumnMenu
