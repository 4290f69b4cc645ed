#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

// One of the bookkeeping icons that rise over the version page's background: the icon, its
// horizontal place as a fraction of the page's width, its size in pixels and its phase (where
// in the loop it starts).
struct AccountingIconData
{
    MyIcons::Kind icon;
    double x;
    int size;
    double phase;
};

// Where and how one icon is drawn at a moment of the loop.
struct AccountingIconPlace
{
    QPointF topLeft;
    double opacity = 0;
    double scale = 1;
    double turn = 0; // radians
    QColor color;
};

namespace AccountingIcons {

// The nine icons, in drawing order.
const QList<AccountingIconData> &all();

// The icon at loop position t (0 to 1) on a page of the given size: it rises from just below
// the bottom edge to just above the top, fading in and out, swaying, and turning from gold to
// white in the first 55 % of its way.
AccountingIconPlace place(const AccountingIconData &icon, double t, const QSizeF &page);

} // namespace AccountingIcons
