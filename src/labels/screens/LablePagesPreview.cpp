#include "labels/screens/LablePagesPreview.h"

#include "core/MyColors.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kLablePagesSide = 20; // the grey beside the pages
constexpr int kLablePagesGap = 12; // between pages, above the first and below the last

} // namespace

// The scrolled column: it paints only the part of it the view shows.
class LablePagesColumn : public QWidget
{
public:
    explicit LablePagesColumn(LablePagesPreview *owner) : QWidget(nullptr), m_owner(owner)
    {
        setObjectName(QStringLiteral("previewPages"));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        m_owner->paintColumn(p, event->rect());
    }

private:
    LablePagesPreview *m_owner;
};

LablePagesPreview::LablePagesPreview(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("lablePreview"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new LablePagesColumn(this);
    setWidget(m_column);
    verticalScrollBar()->setSingleStep(40);
}

LablePagesPreview::~LablePagesPreview() = default;

void LablePagesPreview::setDocument(const std::optional<QByteArray> &pdf, const QString &error)
{
    m_kept.clear();
    m_sizes.clear();
    m_draws = 0;
    m_error.clear();
    if (!pdf)
        m_error = error.isEmpty() ? QStringLiteral("لیبل ساخته نشد.") : error;
    else if (!pdf->isEmpty()) {
        QString why;
        if (m_pages.load(*pdf, &why)) {
            for (int i = 0; i < m_pages.pageCount(); ++i)
                m_sizes << m_pages.pageSize(i);
        } else
            m_error = why;
    }
    placePages();
    verticalScrollBar()->setValue(0);
    m_column->update();
}

void LablePagesPreview::placePages()
{
    m_placedWidth = viewport()->width();
    const int room = std::max(100, m_placedWidth - 2 * kLablePagesSide);
    m_rects.clear();
    int y = kLablePagesGap;
    for (const QSizeF &size : std::as_const(m_sizes)) {
        // A narrow label or roll keeps about its printed size instead of filling a wide window.
        const int w = std::max(1, std::min(room, int(size.width() * 1.6)));
        const int h = std::max(1, int(std::lround(w * size.height() / std::max(1.0, size.width()))));
        m_rects << QRect((m_placedWidth - w) / 2, y, w, h);
        y += h + kLablePagesGap;
    }
    m_column->resize(std::max(1, m_placedWidth), m_rects.isEmpty() ? std::max(1, viewport()->height()) : y);
}

QRect LablePagesPreview::pageRect(int page) const { return m_rects.value(page); }

QList<int> LablePagesPreview::keptPages() const
{
    QList<int> out;
    for (const auto &[page, image] : m_kept)
        out << page;
    return out;
}

qint64 LablePagesPreview::keptBytes() const
{
    qint64 bytes = 0;
    for (const auto &[page, image] : m_kept)
        bytes += image.sizeInBytes();
    return bytes;
}

void LablePagesPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (viewport()->width() == m_placedWidth)
        return;
    // The scroll bar showing or going changes the width again: the pages are placed once the
    // size has settled, and the pictures of the old width go.
    QTimer::singleShot(0, this, [this] {
        if (viewport()->width() == m_placedWidth)
            return;
        const double at = m_column->height() > 0 ? double(verticalScrollBar()->value()) / m_column->height() : 0;
        m_kept.clear();
        placePages();
        verticalScrollBar()->setValue(int(at * m_column->height()));
        m_column->update();
    });
}

const QImage &LablePagesPreview::picture(int page)
{
    for (qsizetype i = 0; i < m_kept.size(); ++i)
        if (m_kept[i].first == page) {
            if (i != m_kept.size() - 1)
                m_kept.move(i, m_kept.size() - 1);
            return m_kept.last().second;
        }
    const qreal ratio = devicePixelRatioF();
    const QSize shown = m_rects[page].size() * ratio;
    QImage image = m_pages.renderSize(page, shown);
    image.setDevicePixelRatio(ratio);
    ++m_draws;
    while (m_kept.size() >= std::max(keep, m_inView))
        m_kept.removeFirst();
    m_kept.append({page, std::move(image)});
    return m_kept.last().second;
}

void LablePagesPreview::paintColumn(QPainter &p, const QRect &area)
{
    p.fillRect(area, MyColors::bg_gray());
    if (!m_error.isEmpty()) {
        p.setPen(MyColors::text_black());
        p.drawText(QRect(kLablePagesSide, 0, std::max(1, m_column->width() - 2 * kLablePagesSide),
                         std::max(1, viewport()->height())),
                   Qt::AlignCenter | Qt::TextWordWrap, m_error);
        return;
    }
    // The pages are in order down the column: only those crossing the painted part are drawn.
    const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), area.top(),
                                        [](const QRect &r, int top) { return r.bottom() < top; });
    auto last = first;
    while (last != m_rects.cend() && last->top() <= area.bottom())
        ++last;
    // A view showing more pages than are kept (small labels in a tall window) keeps them all.
    m_inView = int(last - first) + 1;
    for (auto it = first; it != last; ++it) {
        const int page = int(it - m_rects.cbegin());
        const QImage &image = picture(page);
        p.fillRect(it->translated(2, 2), QColor(0, 0, 0, 40));
        if (image.isNull())
            p.fillRect(*it, Qt::white);
        else
            p.drawImage(it->topLeft(), image);
    }
}
