/*
 * Paints marks on a transparent widget laid over a header's viewport. The constructor used decides
 * the mode: with m_collapsed set, painting draws the chevron and stops, otherwise it walks the
 * sections. Both constructors end in follow(), which ties the overlay to the viewport's size and
 * to section changes. Sort and collapse states are not stored but asked for at each paint, so code
 * that changes them must see to a repaint.
 */
#include "bulk/screens/BEHeaderMarks.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTableView>

BEHeaderMarks::BEHeaderMarks(QHeaderView *header, SortOf sortOf, KeyOf keyOf)
    : QWidget(header->viewport()), m_header(header), m_sortOf(std::move(sortOf)), m_keyOf(std::move(keyOf))
{
    setObjectName(QStringLiteral("headerMarks"));
    follow();
}

BEHeaderMarks::BEHeaderMarks(QHeaderView *corner, std::function<bool()> collapsed)
    : QWidget(corner->viewport()), m_header(corner), m_collapsed(std::move(collapsed))
{
    setObjectName(QStringLiteral("cornerMarks"));
    follow();
}

void BEHeaderMarks::follow()
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QWidget *viewport = m_header->viewport();
    // No layout manages this child of the viewport, so resizes are caught by the filter.
    viewport->installEventFilter(this);
    setGeometry(viewport->rect());
    // The header moves its sections without a paint of its own children: the marks follow.
    connect(m_header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    if (auto *table = qobject_cast<QTableView *>(m_header->parentWidget()))
        connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    raise();
    show();
}

bool BEHeaderMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (m_header && watched == m_header->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_header->viewport()->rect());
    // The event is passed on, never swallowed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Takes a logical index and gives an empty rect for one out of range. With a section at x 100, 80
// wide, in a header 30 high, the mark starts at (163, 8), or at (103, 8) right to left.
QRect BEHeaderMarks::moreRect(int section) const
{
    if (!m_header || section < 0 || section >= m_header->count())
        return {};
    const int x = m_header->sectionViewportPosition(section);
    const int w = m_header->sectionSize(section);
    // The far end of the section: its left edge, right to left.
    const int left = m_header->isRightToLeft() ? x + 3 : x + w - 3 - 14;
    return QRect(left, (m_header->height() - 14) / 2, 14, 14);
}

// Sits one mark's width further in than the dots: x 149 in that example, or 117 right to left.
QRect BEHeaderMarks::arrowRect(int section) const
{
    const QRect more = moreRect(section);
    if (more.isNull())
        return {};
    return m_header->isRightToLeft() ? more.translated(14, 0) : more.translated(-14, 0);
}

QRect BEHeaderMarks::chevronRect() const
{
    if (!m_header)
        return {};
    const int left = m_header->isRightToLeft() ? 4 : m_header->width() - 4 - 16;
    return QRect(left, (m_header->height() - 16) / 2, 16, 16);
}

void BEHeaderMarks::paintEvent(QPaintEvent *)
{
    if (!m_header)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_collapsed) {
        // A chevron towards where the column goes: left while collapsed, right otherwise.
        const QRectF r = chevronRect();
        const bool left = m_collapsed();
        QPainterPath path;
        // In the 16-wide box dx is 2.88 and the vertical inset 4, so the chevron is 5.76 wide and
        // 8 high.
        const qreal dx = r.width() * 0.18;
        if (left) {
            path.moveTo(r.center().x() + dx, r.top() + r.height() * 0.25);
            path.lineTo(r.center().x() - dx, r.center().y());
            path.lineTo(r.center().x() + dx, r.bottom() - r.height() * 0.25);
        } else {
            path.moveTo(r.center().x() - dx, r.top() + r.height() * 0.25);
            path.lineTo(r.center().x() + dx, r.center().y());
            path.lineTo(r.center().x() - dx, r.bottom() - r.height() * 0.25);
        }
        p.setPen(QPen(MyColors::text_gray(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        return;
    }
    // Read once per paint, so the sections are compared with one and the same state.
    const std::optional<Sort> sort = m_sortOf ? m_sortOf() : std::nullopt;
    for (int s = 0; s < m_header->count(); ++s) {
        const QRect more = moreRect(s);
        // Sections scrolled out of view are skipped before anything is drawn.
        if (!more.intersects(rect()))
            continue;
        MyIcons::paint(MyIcons::Kind::More, p, QRectF(more), MyColors::text_gray());
        // The match is by key, not by position, so the arrow stays with its column when sections
        // are reordered.
        if (sort && m_keyOf && m_keyOf(s) == sort->key)
            MyIcons::paint(sort->ascending ? MyIcons::Kind::ArrowUp : MyIcons::Kind::ArrowDown, p,
                           QRectF(arrowRect(s)).adjusted(1, 1, -1, -1), MyColors::color_attention());
    }
}
