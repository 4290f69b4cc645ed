#pragma once

#include <QRect>
#include <QString>

class QPainter;

// The picture of a row drawn by a list's delegate: the file scaled to cover the square once and
// kept in the shared picture cache, drawn with rounded corners.
namespace RowPicture {

// False (nothing drawn) when the file is missing or unreadable: the row draws its icon.
bool paint(QPainter *painter, const QRect &square, const QString &file, qreal radius);

} // namespace RowPicture
