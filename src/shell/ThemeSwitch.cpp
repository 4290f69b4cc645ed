/*
 * Flips and stores the theme id, and measures the circle of the theme reveal.
 */
#include "shell/ThemeSwitch.h"

#include "core/G.h"
#include "core/MyPreferences.h"

#include <QLineF>

#include <algorithm>

namespace ThemeSwitch {

int toggle()
{
    const int next = G::selected_theme_id == 0 ? 1 : 0;
    MyPreferences::getPrefrences().setInt(QStringLiteral("selected_theme"), next);
    G::selected_theme_id = next;
    return next;
}

int storedThemeId() { return MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0); }

double maxRadius(const QPointF &c, const QSizeF &a)
{
    const double w = a.width();
    const double h = a.height();
    // The farthest point of a rectangle is a corner, so four distances suffice. Centre (10, 0) in
    // 40 x 30 gives 10, 30, about 31.6 and about 42.4; the last is the radius.
    return std::max({QLineF(c, QPointF(0, 0)).length(), QLineF(c, QPointF(w, 0)).length(),
                     QLineF(c, QPointF(0, h)).length(), QLineF(c, QPointF(w, h)).length()});
}

} // namespace ThemeSwitch
