#pragma once

#include "core/Markup.h"

#include <QFont>
#include <QRect>
#include <QList>
#include <QString>
#include <QTextLayout>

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

// The width paintLine's text takes on its one line.
qreal naturalWidth(const QString &text, const QFont &font, const Markup::Style &base);
// The lines paintLines lays the text out on in `width`: 1 when it fits on one line.
int lineCount(const QString &text, const QFont &font, const Markup::Style &base, int width);
// As paintLine, for a text too wide for one line: wrapped between its words (a grouped number
// wider than the line breaking after one of its group separators), line under line from the
// rectangle's top, each centred in a band `lineHeight` high; cut at the rectangle's edges.
void paintLines(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const Markup::Style &base,
                Qt::Alignment align, int lineHeight);

// Puts a zero-width space at each of the places in the text (Formater::digitGroupBreaks) and
// moves the styled ranges along with the characters.
void addBreaks(QString &text, QList<QTextLayout::FormatRange> &formats, const QList<int> &at);

} // namespace MarkupPainter
