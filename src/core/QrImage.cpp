/*
 * Encodes text as a QR matrix and delivers it as sharp squares, as a plain list of modules, or as
 * rounded shapes with an optional logo. All three go through qrModules, which turns an encoding
 * failure into an empty matrix, so each caller checks the width and returns its own empty result.
 * Scaling is left to the drawing code: whole pixels in make, fractions in makeRounded.
 */
#include "core/QrImage.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QPainterPath>

#include <exception>

namespace QrImage {

namespace {

// One pixel per module; an empty matrix when the text cannot be a QR code. Level -1 leaves the
// writer's own choice.
ZXing::BitMatrix qrModules(const QString &text, int eccLevel)
{
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(0);
        if (eccLevel >= 0)
            writer.setEccLevel(eccLevel);
        // Width and height 0: one pixel per module, scaled by the caller.
        matrix = writer.encode(text.toStdWString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    if (matrix.width() <= 0 || matrix.height() != matrix.width())
        return {};
    return matrix;
}

} // namespace

QImage make(const QString &text, int size)
{
    if (text.isEmpty() || size <= 0)
        return {};
    const ZXing::BitMatrix matrix = qrModules(text, -1);
    const int modules = matrix.width();
    if (modules <= 0)
        return {};
    // Rounding down keeps every module the same whole number of pixels, so the image may miss the
    // asked size: 29 modules at size 100 give scale 3 and 87 pixels, and at size 20 give scale 1
    // and 29 pixels.
    const int scale = std::max(1, size / modules);
    QImage img(modules * scale, modules * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (matrix.get(x, y))
                p.fillRect(x * scale, y * scale, scale, scale, Qt::black);
    p.end();
    return img;
}

Modules modules(const QString &text)
{
    Modules out;
    if (text.isEmpty())
        return out;
    const ZXing::BitMatrix matrix = qrModules(text, -1);
    const int side = matrix.width();
    if (side <= 0)
        return out;
    out.side = side;
    // Filled row by row, so module (x, y) is at index y * side + x.
    out.dark.reserve(qsizetype(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out.dark << matrix.get(x, y);
    return out;
}

QImage makeRounded(const QString &text, int size, const QImage &logo, int logoSize)
{
    if (text.isEmpty() || size <= 0)
        return {};
    // The writer's levels run 0 … 8; 8 is the highest, H, so that the logo may cover the middle.
    const ZXing::BitMatrix matrix = qrModules(text, 8);
    const int modules = matrix.width();
    if (modules <= 0)
        return {};
    // Fractional, so that the modules fill the image exactly: 29 modules at size 100 are about
    // 3.45 pixels each, and antialiasing smooths the edges.
    const qreal m = qreal(size) / modules;
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The 7 by 7 corners are left out of the dots because they are drawn whole below. The bottom
    // right corner has no eye, so its modules stay dots.
    const auto inEye = [modules](int x, int y) {
        const bool left = x < 7, top = y < 7, right = x >= modules - 7, bottom = y >= modules - 7;
        return (left && top) || (right && top) || (left && bottom);
    };
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (!inEye(x, y) && matrix.get(x, y))
                p.drawEllipse(QRectF(x * m, y * m, m, m));
    // Each finder eye: a rounded ring of seven modules around a rounded three-module centre.
    for (const QPointF &corner : {QPointF(0, 0), QPointF((modules - 7) * m, 0), QPointF(0, (modules - 7) * m)}) {
        // The path's default odd-even fill leaves the inner rectangle as a hole, which makes the
        // white gap between ring and centre.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(corner, QSizeF(7 * m, 7 * m)), 2.2 * m, 2.2 * m);
        ring.addRoundedRect(QRectF(corner + QPointF(m, m), QSizeF(5 * m, 5 * m)), 1.6 * m, 1.6 * m);
        p.drawPath(ring);
        p.drawRoundedRect(QRectF(corner + QPointF(2 * m, 2 * m), QSizeF(3 * m, 3 * m)), 1.0 * m, 1.0 * m);
    }
    if (!logo.isNull() && logoSize > 0) {
        // The plate reaches half a module beyond the logo box on each side, which keeps nearby
        // dots off the logo.
        const QRectF box((size - logoSize) / 2.0, (size - logoSize) / 2.0, logoSize, logoSize);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box.adjusted(-m / 2, -m / 2, m / 2, m / 2), m, m);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The logo keeps its proportions and is centred in the box: 200 by 100 at logoSize 60
        // becomes 60 by 30, drawn 15 pixels below the top of the box.
        const QImage fit = logo.scaled(logoSize, logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPointF(box.x() + (logoSize - fit.width()) / 2.0, box.y() + (logoSize - fit.height()) / 2.0), fit);
    }
    p.end();
    return img;
}

} // namespace QrImage
