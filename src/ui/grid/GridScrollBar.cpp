/*
 * Draws a thumb for a QScrollBar it holds no copy of: range, page step and value are read from the
 * controller at each paint and mouse event, so the two cannot drift apart. The thumb geometry and
 * the drag arithmetic are static functions of plain numbers. A press on the thumb stores the start
 * point and offset, and each move turns the distance from there into a new offset.
 */
#include "ui/grid/GridScrollBar.h"

#include "core/MyColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    setObjectName(orientation == Qt::Vertical ? QStringLiteral("gridVBar") : QStringLiteral("gridHBar"));
    if (orientation == Qt::Vertical)
        setFixedWidth(kThickness);
    else
        setFixedHeight(kThickness);
}

void GridScrollBar::setController(QScrollBar *controller)
{
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (controller) {
        connect(controller, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(controller, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

// With offset 300, extent 900, viewport 300 and track 300 the length is 300 / 1200 * 300 = 75,
// which leaves 225 free and puts the thumb at 75.
GridScrollBar::Thumb GridScrollBar::thumbOf(double offset, double maxExtent, double viewport, double track)
{
    Thumb t;
    if (maxExtent <= 1 || track <= 0)
        return t;
    t.drawn = true;
    // The minimum is itself limited to the track, so that clamp never gets a lower bound above its
    // upper one; a track of 30 gives a thumb of 30 and nothing free.
    t.length = std::clamp(viewport / (maxExtent + viewport) * track, std::min<double>(kMinThumb, track), track);
    t.free = std::clamp(track - t.length, 0.0, track);
    t.position = t.free * std::clamp(offset, 0.0, maxExtent) / maxExtent;
    return t;
}

// With 225 free and an extent of 900, a drag of 25 is a step of 100: from 300 a vertical bar goes
// to 400, a horizontal one to 200. The result is not clamped here.
double GridScrollBar::dragOffset(Qt::Orientation orientation, double startOffset, double delta, double free,
                                 double maxExtent)
{
    if (free <= 0)
        return startOffset;
    // Right to left: dragging the horizontal thumb to the right goes back towards offset 0.
    const double step = delta / free * maxExtent;
    return orientation == Qt::Vertical ? startOffset + step : startOffset - step;
}

double GridScrollBar::track() const { return m_orientation == Qt::Vertical ? height() : width(); }

GridScrollBar::Thumb GridScrollBar::thumb() const
{
    if (!m_controller)
        return {};
    return thumbOf(m_controller->value() - m_controller->minimum(), m_controller->maximum() - m_controller->minimum(),
                   m_controller->pageStep(), track());
}

QRect GridScrollBar::thumbRect() const
{
    const Thumb t = thumb();
    if (!t.drawn)
        return {};
    if (m_orientation == Qt::Vertical)
        return QRectF(0, t.position, width(), t.length).toAlignedRect();
    return QRectF(width() - t.position - t.length, 0, t.length, height()).toAlignedRect();
}

QSize GridScrollBar::sizeHint() const
{
    return m_orientation == Qt::Vertical ? QSize(kThickness, 100) : QSize(100, kThickness);
}

void GridScrollBar::paintEvent(QPaintEvent *)
{
    const QRect thumbArea = thumbRect();
    if (thumbArea.isEmpty())
        return; // a content that fits shows no bar
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), MyColors::bg_light());
    QPainterPath path;
    path.addRoundedRect(QRectF(thumbArea).adjusted(2, 2, -2, -2), 10, 10);
    p.fillPath(path, MyColors::text_gray());
}

void GridScrollBar::mousePressEvent(QMouseEvent *event)
{
    const Thumb t = thumb();
    if (event->button() != Qt::LeftButton || !t.drawn || t.free <= 0
        || !thumbRect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragStart = event->position();
    m_dragStartOffset = m_controller->value();
    event->accept();
}

void GridScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !m_controller)
        return;
    const Thumb t = thumb();
    // Measured from the press, not from the last move, so rounding does not add up during a drag.
    const QPointF d = event->position() - m_dragStart;
    const double offset = dragOffset(m_orientation, m_dragStartOffset, m_orientation == Qt::Vertical ? d.y() : d.x(),
                                     t.free, m_controller->maximum() - m_controller->minimum());
    if (m_jump)
        m_jump(offset);
    else
        m_controller->setValue(int(std::lround(std::clamp(offset, 0.0, double(m_controller->maximum())))));
}

void GridScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}
