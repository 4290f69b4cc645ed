#pragma once

#include "core/Markup.h"

#include <QRect>
#include <QString>

class QPainter;

// Draws a text with the program's inline markup into a rectangle, right to left on one line,
// vertically centred: for list rows drawn by a delegate, where a MyText per row would cost too
// much.
namespace MarkupPainter {

QString toHtml(const QString &text, const Markup::Style &base);
void paint(QPainter *painter, const QRect &rect, const QString &text, const Markup::Style &base);

} // namespace MarkupPainter
