/*
 * Lays every block out at the width between the margins, flows the resulting slices down over
 * pages, then paints page by page. The height of an open-ended page and the page count both come
 * from the finished flow, so nothing is painted before it ends. Slices paint through closures, and
 * a table's closures point back at the table, so the blocks must stay alive and keep this layout
 * until painting is over. toPdf runs the same pass on a PDF writer that fills a byte array.
 */
#include "pdf/PdfDocument.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace pdf {

namespace {

struct Placed
{
    Slice slice;
    double y = 0;
};

} // namespace

bool Document::write(QPagedPaintDevice &device, QString *error)
{
    const QMarginsF m = pageMargins();
    const double contentWidth = pageSize.width() - m.left() - m.right();
    if (contentWidth <= 1) {
        if (error)
            *error = QStringLiteral("The page is narrower than its margins.");
        return false;
    }
    Context c{&device};
    QList<Slice> all;
    for (const BlockPtr &b : blocks) {
        b->layout(c, contentWidth);
        all << b->slices();
    }

    // An open height becomes the sum of the slices and all that surrounds them: slices of 100 and
    // 50 with margins of 10 and a header of 20 give 190, which leaves a room of exactly 150.
    double pageHeight = pageSize.height();
    if (pageHeight <= 0) {
        double total = 0;
        for (const Slice &s : all)
            total += s.height;
        pageHeight = total + m.top() + m.bottom() + headerHeight + footerHeight;
    }
    const double top = m.top() + headerHeight, bottom = pageHeight - m.bottom() - footerHeight;
    const double room = bottom - top;

    QList<QList<Placed>> pages(1);
    double y = top;
    const void *lastGroup = nullptr;
    for (const Slice &s : all) {
        if (s.height > room + 0.01) {
            if (error)
                *error = QStringLiteral("A part of the page is taller than a whole page.");
            return false;
        }
        // The 0.01 absorbs rounding in the added heights, which could otherwise push a last slice
        // that fits exactly to a new page. A page still empty is never broken, so no blank page
        // appears.
        if (y + s.height > bottom + 0.01 && y > top) {
            pages.append(QList<Placed>{});
            y = top;
            if (s.repeatAbove && s.group && s.group == lastGroup) {
                pages.last() << Placed{*s.repeatAbove, y};
                y += s.repeatAbove->height;
            }
        }
        pages.last() << Placed{s, y};
        y += s.height;
        lastGroup = s.group;
    }
    m_pageCount = int(pages.size());

    device.setPageLayout(
        QPageLayout(QPageSize(pageSize.width() > 0 ? QSizeF(pageSize.width(), pageHeight) : pageSize, QPageSize::Point),
                    QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&device)) {
        if (error)
            *error = QStringLiteral("The document cannot be written.");
        return false;
    }
    const double scale = device.logicalDpiX() / 72.0;
    const QRectF sheet(0, 0, pageSize.width(), pageHeight);
    const QRectF content(m.left(), m.top(), contentWidth, pageHeight - m.top() - m.bottom());
    p.setLayoutDirection(Qt::RightToLeft);
    for (int page = 0; page < m_pageCount; ++page) {
        if (page > 0)
            device.newPage();
        p.resetTransform();
        p.scale(scale, scale);
        p.setClipRect(sheet);
        p.fillRect(sheet, Qt::white);
        QHash<const void *, QPair<QRectF, std::function<void(QPainter &, const QRectF &)>>> frames;
        for (const Placed &placed : pages[page]) {
            placed.slice.paint(p, QPointF(m.left(), placed.y), contentWidth);
            if (placed.slice.frame) {
                const QRectF r(m.left(), placed.y, contentWidth, placed.slice.height);
                // Slices of one group on a page share an entry, so the frame runs once over their
                // united rectangle. A table relies on this: its frame draws the grid and empties
                // its list of painted rows.
                auto &f = frames[placed.slice.group];
                f.first = f.first.isNull() ? r : f.first.united(r);
                f.second = placed.slice.frame;
            }
        }
        for (const auto &f : std::as_const(frames))
            f.second(p, f.first);
        if (header)
            header(p, content, page + 1, m_pageCount);
        if (footer)
            footer(p, content, page + 1, m_pageCount);
        if (overlay)
            overlay(p, content, page + 1, m_pageCount);
    }
    p.end();
    return true;
}

std::optional<QByteArray> Document::toPdf(const QString &title, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dots an inch one device unit is one point, so the scale in write is 1.
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kestrova"));
        if (!write(writer, error))
            return std::nullopt;
    }
    return bytes;
}

} // namespace pdf
