/*
 * Turns encoded picture bytes or files into a QImage under a memory limit chosen by the source.
 * The public functions open a buffer or file and hand it to decode, which checks the header, picks
 * a target size and only then reads the pixels. Failures along the way come back as a null image,
 * so callers need only test isNull.
 */
#include "core/ImageDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace ImageDecode {

int allocationLimitMiB(Source source) { return source == Source::Network ? 64 : 256; }

namespace {

// The size to decode at so the picture covers `cover`; the full size when it is smaller.
QSize coveringSize(const QSize &full, const QSize &cover)
{
    if (!cover.isValid() || cover.isEmpty() || full.width() <= cover.width() || full.height() <= cover.height())
        return full;
    // The larger ratio wins so that both sides reach the cover: 4000 × 2000 for a cover of 500 ×
    // 500 gives max(0.125, 0.25) = 0.25, hence 1000 × 500.
    const double s = std::max(double(cover.width()) / full.width(), double(cover.height()) / full.height());
    if (s >= 1.0)
        return full;
    return QSize(std::max(1, int(std::ceil(full.width() * s))), std::max(1, int(std::ceil(full.height() * s))));
}

QImage decode(QIODevice *device, Source source, const QSize &cover)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const int limit = allocationLimitMiB(source);
    reader.setAllocationLimit(limit);
    if (!reader.canRead())
        return {};
    // Checked on the header alone: decoding at a smaller size must not let a huge claim past.
    const QSize full = reader.size();
    // A header that gives no size skips this check and the scaling; the reader's own allocation
    // limit still applies to the read.
    if (full.isValid()) {
        // Widened before multiplying, because the product can exceed an int. At four bytes a
        // pixel, 64 MiB admits exactly 4096 × 4096.
        const qint64 bytes = qint64(full.width()) * full.height() * 4;
        if (full.isEmpty() || bytes > qint64(limit) * 1024 * 1024)
            return {};
        const QSize target = coveringSize(full, cover);
        if (target != full)
            reader.setScaledSize(target);
    }
    QImage img = reader.read();
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return {};
    return img;
}

QImage decodeBytes(const QByteArray &bytes, Source source, const QSize &cover)
{
    if (bytes.isEmpty())
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return decode(&buffer, source, cover);
}

QImage decodeFile(const QString &path, Source source, const QSize &cover)
{
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0)
        return {};
    return decode(&f, source, cover);
}

} // namespace

QImage fromBytes(const QByteArray &bytes, Source source) { return decodeBytes(bytes, source, {}); }
QImage fromFile(const QString &path, Source source) { return decodeFile(path, source, {}); }
QImage fromBytesCovering(const QByteArray &bytes, Source source, const QSize &cover)
{
    return decodeBytes(bytes, source, cover);
}
QImage fromFileCovering(const QString &path, Source source, const QSize &cover)
{
    return decodeFile(path, source, cover);
}

// Costs a full decode, since the header alone does not prove that the pixels can be read.
bool isPicture(const QByteArray &bytes, Source source) { return !fromBytes(bytes, source).isNull(); }

} // namespace ImageDecode
