/*
 * Reads a PDF held in memory and draws its pages as opaque pictures. A successful load has to come
 * first; until then the page count is 0 and drawing gives null pictures. A resolution is turned
 * into a pixel width, the width into a full size by the page's proportions, and the last step
 * draws at that size.
 */
#include "printing/PdfPages.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>

#include <cmath>

struct PdfPages::Data
{
    QPdfDocument doc;
    QBuffer buffer;
    QByteArray bytes;
};

PdfPages::PdfPages() : d(std::make_unique<Data>()) { }

PdfPages::~PdfPages() = default;

bool PdfPages::load(const QByteArray &pdf, QString *error)
{
    // The document reads through the buffer, so it is closed before the buffer and bytes change.
    d->doc.close();
    d->buffer.close();
    // Bytes without a PDF header (within its first kilobyte, as readers allow) are no document;
    // they never reach the PDF reader, whose failed loads keep what they allocated.
    if (!pdf.left(1024).contains("%PDF-")) {
        d->bytes.clear();
        if (error)
            *error = QStringLiteral("سند PDF خوانده نشد.");
        return false;
    }
    d->bytes = pdf;
    // QBuffer keeps a pointer to the array, so it gets the member copy, which outlives this call.
    d->buffer.setBuffer(&d->bytes);
    d->buffer.open(QIODevice::ReadOnly);
    d->doc.load(&d->buffer);
    if (d->doc.status() != QPdfDocument::Status::Ready || d->doc.pageCount() < 1) {
        if (error)
            *error = QStringLiteral("سند PDF خوانده نشد.");
        return false;
    }
    return true;
}

int PdfPages::pageCount() const { return d->doc.status() == QPdfDocument::Status::Ready ? d->doc.pageCount() : 0; }

QSizeF PdfPages::pageSize(int page) const { return d->doc.pagePointSize(page); }

QImage PdfPages::render(int page, double dpi) const
{
    const QSizeF points = pageSize(page);
    // A point is 1/72 inch: 595 points at 300 dpi give 2479 pixels.
    return renderWidth(page, int(std::lround(points.width() * dpi / 72.0)));
}

QImage PdfPages::renderWidth(int page, int width) const
{
    const QSizeF points = pageSize(page);
    // Also keeps the division below from a zero width.
    if (points.isEmpty() || width < 1)
        return {};
    return renderSize(page, QSize(width, std::max(1, int(std::lround(points.height() * width / points.width())))));
}

QImage PdfPages::renderSize(int page, const QSize &size) const
{
    if (page < 0 || page >= pageCount() || size.isEmpty())
        return {};
    const QImage drawn = d->doc.render(page, size);
    if (drawn.isNull())
        return {};
    // The picture has no alpha, so unpainted parts of the page show the white fill.
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, drawn);
    p.end();
    return out;
}
