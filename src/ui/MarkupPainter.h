#pragma once

#include "core/Markup.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Draws a text with the program's inline markup into a rectangle, right to left on one line,
// vertically centred: for list rows drawn by a delegate, where a MyText per row would cost too
// much.
namespace MarkupPainter {

// The letters' ink is centred in the rectangle's height and cut at its edges.
void paint(QPainter *painter, const QRect &rect, const QString &text, const Markup::Style &base);
// The least height of a rectangle for paint() in which no letter in `base` is cut.
int lineHeight(const Markup::Style &base);
// As a MyText shows it (its weights, digits as the display choice has them), right to left on
// one line aligned by `align` in `rect` and centred in its height, cut at its edges; the pieces
// take `font`'s family. For many lines drawn by one widget.
void paintLine(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const Markup::Style &base,
               Qt::Alignment align);
// The width paintLine's text takes on its one line.
int lineWidth(const QString &text, const QFont &font, const Markup::Style &base);

} // namespace MarkupPainter
