#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

// The still parts of a list row (an icon in its circle, the "more" dots): painted once on a
// picture of their own over the card's colour and copied at each paint of a row after that. A
// list repaints a screenful of rows at every keystroke of its search, and rasterising the same
// antialiased glyphs again for every row costs more than the rest of the row.
//
// The picture is painted with the same calls at the same place inside a pixel as on the row
// (the painter only moved by whole pixels), on the card's opaque colour that lies under the
// part on the row: the copy shows the very pixels the direct paint would. Where that cannot
// hold (a painter turned or scaled, a card colour that is not opaque) the part is painted
// directly.
namespace RowTiles {

// Paints at `rect` what `draw` paints into a rectangle of rect's size at (0, 0), over `under`.
// `key` names what `draw` paints (with its colours); the picture is kept per key, size, card
// colour and pixel ratio.
void paint(QPainter *p, const QRect &rect, const QColor &under, const QString &key,
           const std::function<void(QPainter &painter, const QRect &at)> &draw);

} // namespace RowTiles
