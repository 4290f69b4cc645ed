/*
 * Draws test barcodes by letting ZXing encode the text into a matrix of modules and painting each
 * dark module as a black rectangle. code() makes the bare picture, and frame() sets it on a white
 * label over the grey of blank(). A text that the format cannot encode gives a null image, which
 * frame() turns into a frame without a code.
 */
#include "BarcodePictures.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>

#include <exception>

namespace BarcodePictures {

QImage code(Kind kind, const QString &text, int width)
{
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode;
    if (kind == Kind::Ean13)
        format = ZXing::BarcodeFormat::EAN13;
    else if (kind == Kind::Code128)
        format = ZXing::BarcodeFormat::Code128;
    ZXing::BitMatrix m;
    try {
        ZXing::MultiFormatWriter writer(format);
        writer.setMargin(kind == Kind::Qr ? 2 : 10);
        if (kind == Kind::Qr)
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        m = writer.encode(text.toStdWString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    if (m.width() <= 0)
        return {};
    const int modules = m.width();
    // Modules get a whole number of pixels so that the bars stay even; the width is therefore a
    // target. With 29 modules and a width of 220 the scale is 7 and the picture 203 pixels wide.
    const int scale = std::max(1, width / modules);
    const int rows = kind == Kind::Qr ? m.height() : 1;
    const int barHeight = kind == Kind::Qr ? rows * scale : std::max(60, width / 2);
    QImage img(modules * scale, barHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < modules; ++x)
            if (m.get(x, kind == Kind::Qr ? y : 0))
                p.fillRect(x * scale, kind == Kind::Qr ? y * scale : 0, scale, kind == Kind::Qr ? scale : barHeight,
                           Qt::black);
    p.end();
    return img;
}

QImage frame(Kind kind, const QString &text, QSize size, int width, QPoint offset)
{
    QImage out = blank(size);
    const QImage c = code(kind, text, width);
    if (c.isNull())
        return out;
    QPainter p(&out);
    const QRect at(QPoint((size.width() - c.width()) / 2, (size.height() - c.height()) / 2) + offset, c.size());
    p.fillRect(at.adjusted(-12, -12, 12, 12), Qt::white);
    p.drawImage(at.topLeft(), c);
    return out;
}

QImage blank(QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(QColor(0x8a, 0x84, 0x7c));
    return out;
}

} // namespace BarcodePictures
