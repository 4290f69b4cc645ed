#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

// The pages of a PDF document as pictures, one at a time, each drawn on white at a chosen
// resolution (the preview, the JPEG pages and the thermal printer's raster).
class PdfPages
{
public:
    PdfPages();
    ~PdfPages();
    PdfPages(const PdfPages &) = delete;
    PdfPages &operator=(const PdfPages &) = delete;

    // False, with the reason, when the bytes are no readable PDF.
    bool load(const QByteArray &pdf, QString *error = nullptr);
    int pageCount() const;
    // The page's size in points.
    QSizeF pageSize(int page) const;
    // Page `page` (from 0) at `dpi` dots per inch, opaque; a null picture when it cannot be drawn.
    QImage render(int page, double dpi) const;
    // The same page drawn `width` pixels wide.
    QImage renderWidth(int page, int width) const;
    // The page drawn into a picture of exactly that size (a sheet's own size, which the PDF
    // keeps only to the whole point).
    QImage renderSize(int page, const QSize &size) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
