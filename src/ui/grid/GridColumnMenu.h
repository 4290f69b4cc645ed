#pragma once

#include "core/MyIcons.h"

#include <QPoint>
#include <QString>

#include <functional>

class QHeaderView;
class QMenu;
class QObject;
class QWidget;

// The column and row menus of the bulk grids: the title in bold (a column's title, a row's
// number) and the line that tells which rows the tools work on, a divider, then the tools. A
// column menu opens from a click or a right click on the column's header (GridView::setHeaderMenu)
// as a panel of its natural width hanging under the header cell; arrows and Enter choose, Esc
// closes, and an entry runs once the menu has closed.
namespace GridColumnMenu {

// A menu that deletes itself on closing, right to left, headed by the title and the scope (no
// scope line for an empty one).
QMenu *make(QWidget *parent, const QString &title, const QString &scope = QString());
// One tool; its object name is the text, so that tests find it.
void addEntry(QMenu *menu, MyIcons::Kind icon, const QString &text, std::function<void()> run);
// The point under the header's section at its leading edge (its right edge, right to left).
QPoint anchorUnder(QHeaderView *header, int section);
// Shows the menu hanging from the point by its leading edge; from the centre of the menu's
// parent for a null point.
void popupAt(QMenu *menu, QPoint at);
void popupUnder(QMenu *menu, QHeaderView *header, int section);
// Header clicks and right clicks call open with the section.
void install(QHeaderView *header, QObject *context, std::function<void(int section)> open);

} // namespace GridColumnMenu
