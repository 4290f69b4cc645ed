#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The one way a picture from outside the program becomes an image: server replies, network
// pictures, files the user picks or drops and the Base64 pictures of `setting` rows. The format
// is read from the content, never from a name; a picture whose header promises more pixels
// than its source's allocation limit is refused before anything is decoded, so a small file
// claiming 60,000 × 60,000 pixels costs nothing.
namespace ImageDecode {

enum class Source {
    Network, // server replies and network pictures: 64 MiB
    Local, // files the user picks or drops, pictures stored by the program: 256 MiB
};

int allocationLimitMiB(Source source);

// Decodes the whole picture; a null image when it is not a picture or is too large.
QImage fromBytes(const QByteArray &bytes, Source source);
QImage fromFile(const QString &path, Source source);

// Decodes straight at a size that covers `cover` (the picture's aspect kept), which is far
// cheaper than decoding at full size and scaling afterwards. Never enlarges.
QImage fromBytesCovering(const QByteArray &bytes, Source source, const QSize &cover);
QImage fromFileCovering(const QString &path, Source source, const QSize &cover);

// True when the bytes decode as a picture within the source's limit.
bool isPicture(const QByteArray &bytes, Source source);

} // namespace ImageDecode
