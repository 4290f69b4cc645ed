#include "core/QrImage.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>

#include <exception>

namespace QrImage {

QImage make(const QString &text, int size)
{
    if (text.isEmpty() || size <= 0)
        return {};
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(0);
        // Width and height 0: one pixel per module, scaled below without blurring.
        matrix = writer.encode(text.toStdWString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    const int modules = matrix.width();
    if (modules <= 0 || matrix.height() != modules)
        return {};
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

} // namespace QrImage
