#pragma once

#include "pdf/PdfBlocks.h"

#include <QByteArray>
#include <QSizeF>

class QPagedPaintDevice;

namespace pdf {

// Blocks flowed over pages of one size: laid out first, painted second, so every page's
// footer knows the page count. A block moves whole to the next page when it does not fit the
// rest of the current one; tables break between rows and note boxes between lines. Each page
// is white, clipped to the sheet, and gets its header, its footer and, over the content, its overlay.
class Document
{
public:
    using PagePainter = std::function<void(QPainter &, const QRectF &content, int page, int pageCount)>;

    // Height 0: one page as tall as the content.
    QSizeF pageSize;
    // The same margin on all four sides, unless `margins` gives each its own.
    double margin = 0;
    std::optional<QMarginsF> margins;
    QList<BlockPtr> blocks;
    PagePainter header;
    PagePainter footer;
    PagePainter overlay;
    // Room kept free at the top of every page for the header, and at the bottom for the footer.
    double headerHeight = 0;
    double footerHeight = 0;

    // Lays the blocks out and paints them on the device (its page size is set here). False,
    // with the reason, when a block cannot be placed on a page.
    bool write(QPagedPaintDevice &device, QString *error = nullptr);
    // The document as PDF bytes (fonts embedded); nothing, with the reason, on failure.
    std::optional<QByteArray> toPdf(const QString &title, QString *error = nullptr);

    int pageCount() const { return m_pageCount; }
    QMarginsF pageMargins() const { return margins.value_or(QMarginsF(margin, margin, margin, margin)); }

private:
    int m_pageCount = 0;
};

} // namespace pdf
