#pragma once

#include <QImage>
#include <QString>

// QR codes of texts (links, payment texts), drawn black on white.
namespace QrImage {

// A square image about `size` pixels wide with no quiet zone of its own; a null image when
// the text is empty or too long for a QR code.
QImage make(const QString &text, int size);

} // namespace QrImage
