#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

// The two pictures the share card draws beyond the program's icon set: a framed picture (the
// form choice and the card's placeholder) and a barcode.
namespace ShareGlyphs {

void picture(QPainter &painter, const QRectF &rect, const QColor &colour);
void barcode(QPainter &painter, const QRectF &rect, const QColor &colour);

enum class Kind { Picture, Barcode };
// Drawn at `ratio` pixels to the logical pixel, the screen's when 0 (the card is captured at 2).
QPixmap pixmap(Kind kind, int size, const QColor &colour, qreal ratio = 0);
QPixmap pixmap(MyIcons::Kind icon, int size, const QColor &colour, qreal ratio = 0);

} // namespace ShareGlyphs
