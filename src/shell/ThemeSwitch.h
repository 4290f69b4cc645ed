#pragma once

#include <QPointF>
#include <QSizeF>

// The light/dark choice of the side menu's theme button: 0 light, 1 dark, kept in
// G::selected_theme_id and the plain integer preference "selected_theme".
namespace ThemeSwitch {

// 0 becomes 1, anything else 0; stored in both places. Returns the new id.
int toggle();
// The stored id (0 when absent).
int storedThemeId();

// The radius the reveal circle needs to uncover the whole area from `centre`: the distance
// to the farthest corner.
double maxRadius(const QPointF &centre, const QSizeF &area);

} // namespace ThemeSwitch
