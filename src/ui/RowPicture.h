#pragma once

#include <QString>

class QPainter;
class QRect;

// The picture of a record drawn in a list row: the file scaled once to the row's frame and
// kept in the shared picture cache.
namespace RowPicture {

// Draws the file into the rectangle with rounded corners (a circle when `radius` is below 0);
// false, drawing nothing, when there is no readable file.
bool paint(QPainter *painter, const QString &file, const QRect &rect, qreal radius);

} // namespace RowPicture
