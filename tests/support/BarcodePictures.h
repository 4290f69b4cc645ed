#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Pictures of printed barcodes for the scanner's tests, the gallery and the try-it program:
// a code drawn black on white in the middle of a frame, as a camera held over it sees it.
namespace BarcodePictures {

enum class Kind { Ean13, Code128, Qr };

// The code alone, `width` pixels wide, with its quiet zone; null when the text cannot be one.
QImage code(Kind kind, const QString &text, int width = 220);
// A frame of `frame` size, grey, with the code on a white label in its middle (or moved by
// `offset` from there).
QImage frame(Kind kind, const QString &text, QSize frame = {640, 480}, int width = 220, QPoint offset = {});
// A frame without any code.
QImage blank(QSize frame = {640, 480});

} // namespace BarcodePictures
