#pragma once

#include <QImage>
#include <QList>
#include <QString>

// QR codes of texts (links, payment texts), drawn black on white.
namespace QrImage {

// A square image about `size` pixels wide with no quiet zone of its own; a null image when
// the text is empty or too long for a QR code.
QImage make(const QString &text, int size);

// The code's modules with the generator's own error correction, row by row from the top,
// true for a dark one; `side` modules to a row, no quiet zone. Empty when `make` would give a
// null image. For drawing the code as vector squares, crisp at any size.
struct Modules
{
    int side = 0;
    QList<bool> dark;
    bool isEmpty() const { return side <= 0; }
};
Modules modules(const QString &text);

// The drawn form of a shared link: error correction level H, round modules and round finder
// eyes in black on white, exactly `size` pixels square, and `logo` (when given) in the middle
// at `logoSize` pixels over a white plate. Null when `make` would be.
QImage makeRounded(const QString &text, int size, const QImage &logo = {}, int logoSize = 0);

} // namespace QrImage
