/*
 * Shows one label as a graphics scene in which its elements can be selected, moved, turned,
 * resized, hidden and removed, without changing the layout itself. A new state enters through
 * setState, which fits the label to the window when its size changed and then brings one view per
 * element up to date. Gestures run the other way: a body or handle reports a step to its element
 * view, the canvas turns it into millimetres and a layout position, and a callback passes it to
 * the owner, whose next setState makes it visible. Elements share one drag flag on the canvas, so
 * dragStarted and dragFinished come in pairs around a gesture. Zoom lives only in the view's
 * transform and leaves the scene's coordinates alone.
 */
#include "labels/screens/LabelCanvas.h"

#include "core/Common.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextOption>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Text samples are laid out at this pixel size and scaled to theirs, so that any size is exact.
constexpr double labelCanvasRefPixels = 100;
// Screen pixels a press moves before it counts as a drag.
constexpr double labelCanvasDragSlop = 3;
// Zoom changes by this factor, not by an amount: two steps up from 1 give 1.25 and then 1.5625,
// and two steps down lead back to 1.
constexpr double labelCanvasZoomStep = 1.25;

// A single NaN or infinity in an element would spread through every position and transform
// computed from it, so such values are replaced before any arithmetic.
double labelCanvasFinite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// A margin that is not a finite number or is negative takes no room.
double labelCanvasMargin(double mm) { return std::isfinite(mm) && mm > 0 ? mm : 0; }

QColor labelCanvasAlpha(QColor c, double opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// A cosmetic pen keeps its width in device pixels, so the zoom and an element's own scale do not
// thicken the lines.
QPen labelCanvasPen(const QColor &c, double width)
{
    QPen pen(c, width);
    pen.setCosmetic(true);
    return pen;
}

// The bundled fonts are registered before the family is asked for by name. The size is the fixed
// reference size; paintBody scales the painter to reach the real one.
QFont labelCanvasFace(bool bold)
{
    AppFonts::registerBundled();
    QFont f(QStringLiteral("Noto Sans Arabic"));
    f.setPixelSize(int(labelCanvasRefPixels));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A QR code's mark: three finder squares and a scatter of modules on a 21-module grid.
void labelCanvasQrGlyph(QPainter &p, const QRectF &box)
{
    // The mark is the largest square that fits, centred in the box: a 10 by 6 box gets a square of
    // side 6 starting 2 from the left, with modules of 6 / 21, about 0.29.
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    const QRectF sq(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const double m = side / 21;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const auto module = [&](int col, int row, int n = 1) {
        p.drawRect(QRectF(sq.left() + col * m, sq.top() + row * m, n * m, n * m));
    };
    // The finder squares are 7 modules wide, so those on the far side start at 14 to end at 21.
    // Each path holds two nested rectangles, and the default odd-even fill leaves the inner 5 by 5
    // one blank; the 3 by 3 centre is then drawn into it.
    for (const QPoint c : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 14)}) {
        QPainterPath ring;
        ring.addRect(QRectF(sq.left() + c.x() * m, sq.top() + c.y() * m, 7 * m, 7 * m));
        ring.addRect(QRectF(sq.left() + (c.x() + 1) * m, sq.top() + (c.y() + 1) * m, 5 * m, 5 * m));
        p.drawPath(ring);
        module(c.x() + 2, c.y() + 2, 3);
    }
    for (int row = 0; row < 21; ++row)
        for (int col = 0; col < 21; ++col) {
            // Each corner zone is 8 modules wide, one more than the finder square, which keeps a
            // blank strip around it. Elsewhere plain arithmetic picks the dark modules, so the
            // picture is the same at every paint: row 9, column 0 gives 63, divisible by 3, and is
            // dark.
            const bool finder = (row < 8 && col < 8) || (row < 8 && col > 12) || (row > 12 && col < 8);
            if (!finder && ((row * 7 + col * 11 + row * col) % 3 == 0))
                module(col, row);
        }
    p.restore();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Grid and barcode sample

double _CanvasGridPainter::step() const { return std::max(5 * pixelsPerMm, 10.0); }

// Lines start one step in and stop before the far edge, so none falls on the label's border. At 4
// pixels per mm the step is 20, and a 200 by 120 label gets 9 vertical lines (20 to 180) and 5
// horizontal ones (20 to 100). Vertical lines run top to bottom and horizontal ones left to right,
// which paintBackground relies on when it shortens them.
QList<QLineF> _CanvasGridPainter::lines(const QSizeF &size) const
{
    // The step is 5 mm but at least 10 pixels, so a small scale cannot crowd the lines: 1.5 pixels
    // per mm would give 7.5 and gets 10. The minimum also keeps both loops from standing still at
    // a scale of 0.
    const double s = step();
    QList<QLineF> out;
    for (double x = s; x < size.width(); x += s)
        out << QLineF(QPointF(x, 0), QPointF(x, size.height()));
    for (double y = s; y < size.height(); y += s)
        out << QLineF(QPointF(0, y), QPointF(size.width(), y));
    return out;
}

void _CanvasGridPainter::paint(QPainter &p, const QSizeF &size) const
{
    p.setPen(labelCanvasPen(QColor(0, 0, 0, 0x12), 1));
    for (const QLineF &l : lines(size))
        p.drawLine(l);
}

// These are relative bar widths, not a coded value. Measuring and drawing both walk this one list,
// so the total used for centring matches what is drawn.
const QList<int> &_BarcodeSample::widths()
{
    static const QList<int> w = {1, 2, 1, 3, 2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 2, 1, 1, 3, 2, 1, 2, 3, 1};
    return w;
}

void _BarcodeSample::paint(QPainter &p, const QRectF &box)
{
    const double space = 0.35;
    // One width unit is 1/85 of the box and a bar is at least 0.7 wide. In a box 170 wide a unit
    // is 2, so the bars are 2, 4 or 6 wide; below 59.5 the single-unit bars stop shrinking.
    const auto barWidth = [&](int n) { return std::max(n * box.width() / 85, 0.7); };
    double total = 0;
    for (int n : widths())
        total += barWidth(n) + 2 * space;
    double x = box.center().x() - total / 2;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int n : widths()) {
        const double bw = barWidth(n);
        p.drawRect(QRectF(x + space, box.top(), bw, box.height()));
        x += bw + 2 * space;
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Handle

_ElementHandle::_ElementHandle(Icon i, const QString &tip, std::function<void()> tap,
                               std::function<void(QPointF)> panStart, std::function<void(QPointF, QPointF)> panUpdate,
                               std::function<void()> panEnd, QGraphicsItem *parent)
    : QGraphicsObject(parent), icon(i), tooltip(tip), onTap(std::move(tap)), onPanStart(std::move(panStart)),
      onPanUpdate(std::move(panUpdate)), onPanEnd(std::move(panEnd))
{
    // The handle keeps its size on screen at any zoom. For that it ignores the view's transform,
    // so its position has to be given in scene coordinates, as placeHandles does.
    setFlag(ItemIgnoresTransformations);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setToolTip(tooltip);
    setCursor(Qt::OpenHandCursor);
    // Element views use their place in the layout as their z value, so this keeps the handles
    // above all of them in any realistic layout.
    setZValue(1e6);
    m_grow = new QVariantAnimation(this);
    m_grow->setDuration(100);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setDiameter(v.toDouble()); });
}

void _ElementHandle::setDiameter(double d)
{
    // Only a repaint is needed here, not a geometry change, because the bounding square does not
    // depend on the diameter.
    if (d == m_diameter)
        return;
    m_diameter = d;
    update();
}

QColor _ElementHandle::fill() const
{
    // Dragging wins over hovering, since the pointer is usually over the handle during a drag. The
    // accent colour is asked for at each paint, so a repaint is enough to pick up a new theme.
    if (_dragging)
        return QColor(0xFF, 0x52, 0x52);
    if (_hovered)
        return labelCanvasAlpha(MyColors::color_attention(), 0.72);
    return MyColors::color_attention();
}

// The square is fixed and larger than the circle, which makes the handle easier to grab. It must
// hold the largest drawing: a diameter of 28 with the shadow's 2 extra pixels, moved down by 1,
// reaches 17 from the centre, within 22.
QRectF _ElementHandle::boundingRect() const { return QRectF(-22, -22, 44, 44); }

QPainterPath _ElementHandle::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void _ElementHandle::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    p->setRenderHint(QPainter::Antialiasing);
    const double r = m_diameter / 2;
    p->setPen(Qt::NoPen);
    // A small soft shadow under the circle.
    p->setBrush(QColor(0, 0, 0, 0x33 / 2));
    p->drawEllipse(QPointF(0, 1), r + 2, r + 2);
    p->setBrush(QColor(0, 0, 0, 0x33));
    p->drawEllipse(QPointF(0, 1), r + 1, r + 1);
    p->setBrush(fill());
    p->drawEllipse(QPointF(0, 0), r, r);
    const MyIcons::Kind kind = icon == Icon::Close         ? MyIcons::Kind::Close
                               : icon == Icon::RotateRight ? MyIcons::Kind::Rotate
                                                           : MyIcons::Kind::Expand;
    MyIcons::paint(kind, *p, QRectF(-7.5, -7.5, 15, 15), MyColors::text_always_black());
}

void _ElementHandle::_setHovered(bool hovered)
{
    if (_hovered == hovered || !isVisible())
        return;
    _hovered = hovered;
    update();
}

void _ElementHandle::setDragging(bool dragging)
{
    if (_dragging == dragging)
        return;
    _dragging = dragging;
    setCursor(dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    // The animation starts from the diameter shown now, so a drag that ends during the growth
    // turns back without a jump: released at 26, the circle shrinks from 26 to 24.
    m_grow->stop();
    m_grow->setStartValue(m_diameter);
    m_grow->setEndValue(dragging ? 28.0 : 24.0);
    m_grow->start();
    update();
}

void _ElementHandle::_finishDrag()
{
    // The flag is read before it is cleared, so onPanEnd runs once for a drag even if a release
    // and a lost mouse grab both lead here. A hidden handle only drops the flag and skips the
    // cursor and the animation. The callback comes last, when the handle's own state is settled.
    const bool was = _dragging;
    if (was && isVisible())
        setDragging(false);
    else
        _dragging = false;
    if (was && onPanEnd)
        onPanEnd();
}

void _ElementHandle::setShown(bool shown)
{
    if (shown == isVisible())
        return;
    // A handle appears at rest, whatever state it was hidden in. Hiding it in mid-drag ends the
    // drag first, while it is still visible; the lost grab that setVisible then causes finds no
    // drag left to end.
    if (shown) {
        _hovered = false;
        _dragging = false;
        m_pressed = false;
        m_grow->stop();
        m_diameter = 24;
        setCursor(Qt::OpenHandCursor);
    } else if (_dragging) {
        _finishDrag();
    }
    setVisible(shown);
}

void _ElementHandle::hoverEnterEvent(QGraphicsSceneHoverEvent *) { _setHovered(true); }
void _ElementHandle::hoverLeaveEvent(QGraphicsSceneHoverEvent *) { _setHovered(false); }

void _ElementHandle::mousePressEvent(QGraphicsSceneMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_pressed = true;
    m_pressScreen = e->screenPos();
    e->accept();
}

void _ElementHandle::mouseMoveEvent(QGraphicsSceneMouseEvent *e)
{
    if (!m_pressed)
        return;
    if (!_dragging) {
        const QPointF moved = QPointF(e->screenPos()) - m_pressScreen;
        // The two distances are added, so 1 pixel right and 1 down (2) is still a tap, while 2
        // right and 1 down (3) starts a drag.
        if (std::abs(moved.x()) + std::abs(moved.y()) < labelCanvasDragSlop)
            return;
        setDragging(true);
        // The start is reported at the press point, not at the point where the slop was passed, so
        // a rotation measures its first angle from where the user took hold.
        if (onPanStart)
            onPanStart(m_pressScreen);
        // The first step carries the whole way from the press.
        const QPointF from = e->buttonDownScenePos(Qt::LeftButton);
        if (onPanUpdate)
            onPanUpdate(e->scenePos() - from, e->screenPos());
        return;
    }
    // Later steps carry only the movement since the previous event, in scene units. The owner adds
    // them up; nothing here keeps a total.
    if (onPanUpdate)
        onPanUpdate(e->scenePos() - e->lastScenePos(), e->screenPos());
}

void _ElementHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent *e)
{
    if (!m_pressed)
        return;
    // The press is cleared before any callback, so the loss of the mouse grab that follows a
    // release finds nothing to finish. A release that never became a drag counts as a tap.
    m_pressed = false;
    if (_dragging)
        _finishDrag();
    else if (e->button() == Qt::LeftButton && onTap)
        onTap();
}

bool _ElementHandle::sceneEvent(QEvent *e)
{
    // A handle hidden or taken away mid-drag ends its drag.
    if (e->type() == QEvent::UngrabMouse) {
        m_pressed = false;
        if (_dragging)
            _finishDrag();
    }
    return QGraphicsObject::sceneEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Body

_CanvasElementBody::_CanvasElementBody(_CanvasElement *owner) : QGraphicsItem(owner), m_owner(owner)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::SizeAllCursor);
    // The drawing is kept as a pixmap and reused while the element only moves. The price is that a
    // change of looks stays invisible until update is called on the body.
    setCacheMode(DeviceCoordinateCache);
}

void _CanvasElementBody::setBox(QSizeF box, QRectF drawnBox)
{
    // Qt must be told before the values change, because boundingRect is computed from them and the
    // old area has to be repainted.
    if (box != size || drawnBox != drawn)
        prepareGeometryChange();
    size = box;
    drawn = drawnBox;
}

// Covers both the upright box and the turned and scaled drawing, with 2 units to spare for the
// frame's pen; anything drawn outside would be cut off or left behind.
QRectF _CanvasElementBody::boundingRect() const { return drawn.united(QRectF(QPointF(), size)).adjusted(-2, -2, 2, 2); }

// The pointer is tested against the upright, unscaled box, while boundingRect is wider for the
// sake of painting.
QPainterPath _CanvasElementBody::shape() const
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(), size));
    return path;
}

void _CanvasElementBody::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const LabelTemplateElement &e = m_owner->element;
    const double k = labelCanvasFinite(e.scale, 1);
    const double angle = labelCanvasFinite(e.rotation, 0);
    // The turn and scale are applied to the painter, about the box's centre, and not to the item.
    // The order must match the transform in setElement that measures the drawn box; otherwise
    // parts of the drawing would fall outside boundingRect.
    p->translate(size.width() / 2, size.height() / 2);
    p->rotate(angle);
    p->scale(k, k);
    p->translate(-size.width() / 2, -size.height() / 2);
    m_owner->paintBody(*p);
}

void _CanvasElementBody::mousePressEvent(QGraphicsSceneMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressScreen = e->screenPos();
    e->accept();
}

void _CanvasElementBody::mouseMoveEvent(QGraphicsSceneMouseEvent *e)
{
    if (!m_pressed)
        return;
    // The step is taken in scene coordinates because the item itself moves under the pointer
    // during the drag, which would distort positions measured relative to it.
    QPointF delta = e->scenePos() - e->lastScenePos();
    if (!m_dragging) {
        const QPointF moved = QPointF(e->screenPos()) - m_pressScreen;
        if (std::abs(moved.x()) + std::abs(moved.y()) < labelCanvasDragSlop)
            return;
        m_dragging = true;
        // The order matters: the drag is opened first, then the tap callback selects the element,
        // and only then does the first move arrive. The selection thus falls inside the drag, and
        // the move applies to an element that is already selected.
        m_owner->dragStarted();
        if (m_owner->onTap)
            m_owner->onTap();
        // The first step covers the whole way from the press, so the pixels spent on passing the
        // slop are not lost and the element stays under the pointer.
        delta = e->scenePos() - e->buttonDownScenePos(Qt::LeftButton);
    }
    if (m_owner->onMove && (delta.x() != 0 || delta.y() != 0))
        m_owner->onMove(delta.x(), delta.y());
}

void _CanvasElementBody::mouseReleaseEvent(QGraphicsSceneMouseEvent *e)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_dragging)
        endDrag();
    else if (e->button() == Qt::LeftButton && m_owner->onTap)
        m_owner->onTap();
}

void _CanvasElementBody::endDrag()
{
    // Cleared before the canvas is told, so that the loss of the grab after a release does not end
    // the drag a second time.
    m_dragging = false;
    m_owner->dragFinished();
}

bool _CanvasElementBody::sceneEvent(QEvent *e)
{
    if (e->type() == QEvent::UngrabMouse) {
        m_pressed = false;
        if (m_dragging)
            endDrag();
    }
    return QGraphicsItem::sceneEvent(e);
}

void _CanvasElementBody::contextMenuEvent(QGraphicsSceneContextMenuEvent *e)
{
    if (m_owner->onContextMenu) {
        m_owner->onContextMenu(e->screenPos());
        e->accept();
    }
}

// ---------------------------------------------------------------------------------------------
// Element

_CanvasElement::_CanvasElement(_LabelCanvas *canvas) : m_canvas(canvas)
{
    // The element view is only a container: it paints nothing and takes no presses, so those in
    // the room around the box pass through to what lies below.
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
    _bodyKey = new _CanvasElementBody(this);
    _bodyKey->setPos(m_gx, m_gy);
    // The handles get no parent item; placeHandles puts them into the scene. The close handle has
    // no pan functions, so a press that turns into a drag neither hides the element nor opens a
    // drag on the canvas.
    m_handles[0] = new _ElementHandle(_ElementHandle::Icon::Close, QStringLiteral("مخفی کردن مورد"),
                                      [this] {
                                          if (onHide)
                                              onHide();
                                      },
                                      {}, {}, {});
    // A tap turns by a fixed 15 degrees, while a drag follows the pointer. The drag is opened
    // before the starting angle is taken, and the steps use the screen position because the angle
    // is measured on the screen.
    m_handles[1] = new _ElementHandle(
        _ElementHandle::Icon::RotateRight, QStringLiteral("چرخش"),
        [this] {
            if (onRotate)
                onRotate(15);
        },
        [this](QPointF start) {
            dragStarted();
            _startRotation(start);
        },
        [this](QPointF, QPointF screen) { _updateRotation(screen); }, [this] { dragFinished(); });
    m_handles[2] = new _ElementHandle(
        _ElementHandle::Icon::OpenInFull, QStringLiteral("تغییر ابعاد"),
        [this] {
            // The tap passes one scene unit each way, which the canvas divides by its scale: at 4
            // units per mm the box grows by 0.25 mm.
            if (onResize)
                onResize(1, 1);
        },
        [this](QPointF) { dragStarted(); },
        [this](QPointF delta, QPointF) {
            // The stored size is multiplied by the element's scale when drawn, so the step is
            // divided by it: at scale 2, a drag of 10 units adds 5 to the width. A scale of 0 is
            // skipped, as it cannot be divided by.
            const double k = labelCanvasFinite(element.scale, 1);
            if (onResize && k != 0)
                onResize(delta.x() / k, delta.y() / k);
        },
        [this] { dragFinished(); });
    for (_ElementHandle *h : m_handles)
        h->setVisible(false);
}

_CanvasElement::~_CanvasElement()
{
    // The handles are neither child items nor owned by a parent object, so the element has to
    // delete them itself, out of the scene first.
    for (_ElementHandle *h : m_handles) {
        if (h->scene())
            h->scene()->removeItem(h);
        delete h;
    }
}

QRectF _CanvasElement::boundingRect() const { return QRectF(0, 0, m_w + 2 * m_gx, m_h + 2 * m_gy); }

void _CanvasElement::setElement(const LabelTemplateElement &e, double s, double ox, double oy, bool isSelected)
{
    const double w = std::max(labelCanvasFinite(e.width, 0), 0.0) * s;
    const double h = std::max(labelCanvasFinite(e.height, 0), 0.0) * s;
    const double k = labelCanvasFinite(e.scale, 1);
    // Half the scaled diagonal is the farthest a corner gets from the centre at any angle. The
    // room around the box covers that plus 24: a 60 by 80 box at scale 1 has a half diagonal of
    // 50, so gx is 44 and gy is 34, and the item measures 148 by 148.
    const double f = std::sqrt(w * w + h * h) * std::abs(k) / 2;
    const double gx = std::max(f - w / 2 + 24, 24.0);
    const double gy = std::max(f - h / 2 + 24, 24.0);

    const bool geometry = w != m_w || h != m_h || gx != m_gx || gy != m_gy;
    // Position is deliberately not in this list: an element that only moves keeps its cached
    // drawing. Any other property that paintBody comes to use must be added here, or a change of
    // it would not show.
    const bool looks = geometry || e.field != element.field || e.rotation != element.rotation
                       || e.scale != element.scale || e.fontSize != element.fontSize || e.bold != element.bold
                       || e.text != element.text || e.alignment != element.alignment || isSelected != selected
                       || s != pixelsPerMm;
    if (geometry) {
        prepareGeometryChange();
        m_w = w;
        m_h = h;
        m_gx = gx;
        m_gy = gy;
    }
    // Stored only after the comparisons above, which need the previous element. The body's paint
    // and the handles read it from here.
    element = e;
    pixelsPerMm = s;
    originX = ox;
    originY = oy;
    selected = isSelected;
    if (looks) {
        // The drawn box: the unscaled box turned and scaled about its centre.
        QTransform t;
        t.translate(w / 2, h / 2);
        t.rotate(labelCanvasFinite(e.rotation, 0));
        t.scale(k, k);
        t.translate(-w / 2, -h / 2);
        _bodyKey->setBox(QSizeF(w, h), t.mapRect(QRectF(0, 0, w, h)));
        _bodyKey->setPos(gx, gy);
        _bodyKey->update();
    }
    // The room around the box is taken off so that the box itself, not the item's corner, lands on
    // the element's position. With x 10, scale 4, origin 8 and gx 44, the item goes to 4 and the
    // box to 48, which is 8 + 10 * 4.
    setPos(ox + labelCanvasFinite(e.x, 0) * s - gx, oy + labelCanvasFinite(e.y, 0) * s - gy);
    // Runs last because the corners depend on the size, the element and the item's position set
    // above.
    placeHandles();
}

// Turns the corner's offset from the centre by the element's angle and returns the top left of the
// handle's 44-unit square, in this item's coordinates. For a 60 by 80 box turned by 90 degrees,
// the bottom right offset (30, 40) becomes (-40, 30).
QPointF _CanvasElement::handlePosition(bool right, bool bottom) const
{
    const double k = labelCanvasFinite(element.scale, 1);
    const double theta = labelCanvasFinite(element.rotation, 0) * std::numbers::pi / 180;
    const double sx = (right ? 1 : -1) * m_w * k / 2;
    const double sy = (bottom ? 1 : -1) * m_h * k / 2;
    const QPointF c = centre();
    return c + QPointF(sx * std::cos(theta) - sy * std::sin(theta), sx * std::sin(theta) + sy * std::cos(theta))
           - QPointF(22, 22);
}

// Forces a redraw when nothing in the element changed but the colours did, a case setElement
// cannot notice.
void _CanvasElement::refresh()
{
    _bodyKey->update();
    for (_ElementHandle *h : m_handles)
        h->update();
}

void _CanvasElement::placeHandles()
{
    // Visibility is part of the test, so the caller must set it on the view before calling
    // setElement.
    const bool shown = selected && isVisible() && scene();
    // The corners are listed in the order of m_handles: close at the top left, rotate at the top
    // right, resize at the bottom right.
    const QPointF corners[3] = {handlePosition(false, false), handlePosition(true, false), handlePosition(true, true)};
    for (int i = 0; i < 3; ++i) {
        _ElementHandle *h = m_handles[i];
        // The handles cannot join the scene in the constructor, where the view has none yet; they
        // are added on the first call after the view got one.
        if (scene() && h->scene() != scene())
            scene()->addItem(h);
        // A handle's origin is its middle, so the 22 taken off by handlePosition is added back.
        // The point is mapped to the scene because the handle is not a child of this item.
        if (shown)
            h->setPos(mapToScene(corners[i] + QPointF(22, 22)));
        h->setShown(shown);
    }
}

void _CanvasElement::dragStarted() { m_canvas->beginDrag(); }
void _CanvasElement::dragFinished() { m_canvas->endDrag(); }

// A fixed title shows its own text and a price uses its text as the caption before a sample
// amount; the other text fields have a fixed sample. The two code fields return nothing, as
// paintBody draws them as pictures before it asks for text.
QString _CanvasElement::_sample(const LabelTemplateElement &e)
{
    switch (e.field) {
    case LabelField::fixedTitle:
        return e.text.isEmpty() ? QStringLiteral("عنوان ثابت") : e.text;
    case LabelField::productName:
        return QStringLiteral("نام نمونهٔ کالا");
    case LabelField::price:
        return (e.text.isEmpty() ? QStringLiteral("قیمت") : e.text) + QStringLiteral(": ")
               + Common::enToFa(QStringLiteral("125,000"));
    case LabelField::barcodeText:
        return QStringLiteral("1234567890123");
    case LabelField::date:
        return Common::enToFa(QStringLiteral("1405/06/10"));
    case LabelField::barcode:
    case LabelField::qr:
        break;
    }
    return QString();
}

// AlignAbsolute keeps left and right as physical sides even in right-to-left text. Any other
// value, including an empty one, is centred.
Qt::Alignment _CanvasElement::_alignment(const QString &alignment)
{
    if (alignment == u"right")
        return Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute;
    if (alignment == u"left")
        return Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute;
    return Qt::AlignCenter;
}

void _CanvasElement::paintBody(QPainter &p) const
{
    const QRectF box(0, 0, m_w, m_h);
    if (selected) {
        p.setPen(labelCanvasPen(MyColors::color_attention(), 1.5));
        p.setBrush(labelCanvasAlpha(MyColors::color_attention(), 0.12));
    } else {
        p.setPen(labelCanvasPen(Qt::transparent, 0.5));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRect(box);
    const QRectF inner = box.adjusted(2, 0, -2, 0);
    // A box too narrow for the 2-unit insets, or without height, keeps its frame and gets no
    // content, which also keeps the divisions further down meaningful.
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    switch (element.field) {
    case LabelField::barcode:
        _BarcodeSample::paint(p, inner);
        return;
    case LabelField::qr:
        labelCanvasQrGlyph(p, inner);
        return;
    default:
        break;
    }
    const QString text = _sample(element);
    auto *self = const_cast<_CanvasElement *>(this);
    const QFont face = labelCanvasFace(element.bold);
    // Measuring text is costly compared with drawing it scaled, so the size is kept until the text
    // or the face changes. Font size and zoom are not part of the test, because the measure is
    // taken at the reference size.
    if (text != m_text || face != m_font) {
        self->m_text = text;
        self->m_font = face;
        const QFontMetricsF fm(face);
        self->m_textSize = QSizeF(fm.horizontalAdvance(text), fm.height());
    }
    // Size 9 at 4 pixels per mm gives 9 * 4 * 1.7 = 61.2 pixels, so grow is 0.612 of the reference
    // size. The clamp turns a negative size into 0, which draws no text.
    const double px = std::clamp(labelCanvasFinite(element.fontSize, 9), 0.0, 1000.0) * pixelsPerMm * 1.7;
    const double grow = px / labelCanvasRefPixels;
    // Guards the divisions below against a text without width and a size of 0.
    if (grow <= 0 || m_textSize.isEmpty())
        return;
    // Shrunk to fit the box, never enlarged.
    const double fit =
        std::min({1.0, inner.width() / (m_textSize.width() * grow), inner.height() / (m_textSize.height() * grow)});
    // Say the text measures 400 by 140 at the reference size and grow is 0.612: it would take
    // about 245 by 86. In a 200 by 60 box the height is the tighter limit, fit is about 0.70, and
    // the text comes out 60 high.
    const double factor = grow * fit;
    const QSizeF drawn = m_textSize * factor;
    const Qt::Alignment a = _alignment(element.alignment);
    double x = inner.center().x() - drawn.width() / 2;
    if (a & Qt::AlignRight)
        x = inner.right() - drawn.width();
    else if (a & Qt::AlignLeft)
        x = inner.left();
    const double y = inner.center().y() - drawn.height() / 2;
    p.save();
    p.translate(x, y);
    p.scale(factor, factor);
    p.setFont(face);
    p.setPen(Qt::black);
    // The rectangle is exactly the measured text, so the centring here shifts nothing; the
    // element's alignment is already in x. Wrapping is off so that a rounding difference cannot
    // break the line.
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::RightToLeft);
    p.drawText(QRectF(QPointF(), m_textSize), text, option);
    p.restore();
}

// Gives the angle, in radians, from the element's centre to a point on the screen. The centre goes
// through the view's transform, so zoom and scrolling are accounted for, and it stays put while
// the element turns about it. There is no angle when the body is hidden or outside a scene.
std::optional<double> _CanvasElement::_angleAt(QPointF globalPoint) const
{
    if (!_bodyKey || !_bodyKey->scene() || !_bodyKey->isVisible() || m_canvas->viewport() == nullptr)
        return std::nullopt;
    const QPointF centreScene = _bodyKey->mapToScene(QPointF(m_w / 2, m_h / 2));
    const QPointF centreGlobal =
        QPointF(m_canvas->viewport()->mapToGlobal(QPoint(0, 0))) + m_canvas->viewportTransform().map(centreScene);
    return std::atan2(globalPoint.y() - centreGlobal.y(), globalPoint.x() - centreGlobal.x());
}

void _CanvasElement::_startRotation(QPointF globalPoint) { _lastAngle = _angleAt(globalPoint); }

void _CanvasElement::_updateRotation(QPointF globalPoint)
{
    const std::optional<double> a = _angleAt(globalPoint);
    if (!a || !_lastAngle)
        return;
    double d = *a - *_lastAngle;
    // The angle jumps where atan2 wraps round. Moving from 170 to -170 degrees gives a difference
    // of -340, which becomes the 20 degrees really travelled; without this the element would spin
    // almost a full turn back.
    if (d > std::numbers::pi)
        d -= 2 * std::numbers::pi;
    if (d < -std::numbers::pi)
        d += 2 * std::numbers::pi;
    // Remembered before the callback, so each step is measured from the previous one and the steps
    // add up to the whole turn.
    _lastAngle = a;
    if (onRotate)
        onRotate(d * 180 / std::numbers::pi);
}

// ---------------------------------------------------------------------------------------------
// Canvas

_LabelCanvas::_LabelCanvas(QWidget *parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Qt's own anchoring is off because setZoom scrolls to hold the anchor point itself; both
    // together would shift the view twice.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scene's coordinates are millimetres times the fitted scale, whatever the direction.
    setLayoutDirection(Qt::LeftToRight);
    // With few items that move often, keeping a spatial index up to date would cost more than it
    // saves.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_frame = m_scene->addRect(QRectF());
    // The frame marks the area inside the margins. It takes no presses, so a click inside it
    // counts as one on the empty label and clears the selection; its z value puts it below the
    // elements, which start at 0.
    m_frame->setAcceptedMouseButtons(Qt::NoButton);
    m_frame->setZValue(-1);
    // Gives the canvas a valid scale and background from the default paper, before the first
    // setState.
    relayout();
}

_LabelCanvas::~_LabelCanvas()
{
    // The element views delete their handles; the scene deletes the rest.
    for (_CanvasElement *v : std::as_const(m_views)) {
        m_scene->removeItem(v);
        delete v;
    }
}

// A size of zero, below zero or not finite counts as 1 mm, which keeps fitScale from dividing by
// zero.
double _LabelCanvas::usableMm(double mm) { return std::isfinite(mm) && mm > 0 ? mm : 1; }

// The 24 taken off is the 12-unit border that relayout leaves on each side of the label. A space
// of 624 by 324 and a 50 by 30 mm label give 600 / 50 = 12 and 300 / 30 = 10, and the smaller, 10,
// makes both directions fit. A tiny window counts as 100 pixels.
double _LabelCanvas::fitScale(QSizeF space, double lableWidth, double lableHeight)
{
    const double aw = std::max(space.width() - 24, 100.0);
    const double ah = std::max(space.height() - 24, 100.0);
    return std::min(aw / usableMm(lableWidth), ah / usableMm(lableHeight));
}

// This area's top left is the origin of all element positions. Margins that use up the label still
// leave 1 mm. At scale 10, a 50 mm wide label with margins of 2 left and 3 right gives a left edge
// of 20 and a width of 450.
QRectF _LabelCanvas::contentRect() const
{
    const double lw = usableMm(m_paper.lableWidth), lh = usableMm(m_paper.lableHeight);
    const double l = labelCanvasMargin(m_paper.lableLeft), r = labelCanvasMargin(m_paper.lableRight);
    const double t = labelCanvasMargin(m_paper.lableTop), b = labelCanvasMargin(m_paper.lableBottom);
    return QRectF(l * m_s, t * m_s, std::max(lw - l - r, 1.0) * m_s, std::max(lh - t - b, 1.0) * m_s);
}

void _LabelCanvas::setState(const MyPaper &paper, const LabelTemplateLayout &layout, std::optional<int> selectedIndex)
{
    // Only the label's size affects the scale and the background. Margins, border, elements and
    // selection are handled by applyState, which relayout also ends with.
    const bool sizeChanged = paper.lableWidth != m_paper.lableWidth || paper.lableHeight != m_paper.lableHeight;
    m_paper = paper;
    m_layout = layout;
    m_selected = selectedIndex;
    if (sizeChanged)
        relayout();
    else
        applyState();
}

void _LabelCanvas::relayout()
{
    const double lw = usableMm(m_paper.lableWidth), lh = usableMm(m_paper.lableHeight);
    // The scale comes first: the label size, the scene rectangle, the grid and all element
    // positions are derived from it.
    m_s = fitScale(viewport()->size(), lw, lh);
    m_labelSize = QSizeF(lw * m_s, lh * m_s);
    m_scene->setSceneRect(QRectF(QPointF(-12, -12), m_labelSize + QSizeF(24, 24)));
    const _CanvasGridPainter grid{m_s};
    if (grid.shouldRepaint(m_grid) || m_backgroundSize != m_labelSize || !m_backgroundBuilt) {
        m_grid = grid;
        rebuildBackground();
    }
    applyState();
}

void _LabelCanvas::rebuildBackground()
{
    ++m_gridPaints;
    m_backgroundSize = m_labelSize;
    m_gridLines = m_grid.lines(m_labelSize);
    m_backgroundBuilt = true;
    // Only the list of lines is made here. Dropping the kept image makes the next drawBackground
    // paint it anew.
    m_keptBackground = QImage();
    m_scene->update();
}

void _LabelCanvas::paintBackground(QPainter &p, const QRectF &exposed) const
{
    // Each shape is drawn as an outline, as the label's kept picture used to replay it: the
    // same pixels.
    const auto shape = [&p](const QPainterPath &path) { p.drawPath(path); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF label(QPointF(), m_labelSize);
    // Inside the label (a pixel and more from its edge) the white paper covers the shadow and
    // the edge lies beyond: only the paper and the grid lines there are drawn.
    const bool inner = label.adjusted(2, 2, -2, -2).contains(exposed);
    p.setPen(Qt::NoPen);
    if (!inner) {
        // A soft shadow, 3 pixels down, blurred over 8.
        for (int i = 8; i >= 1; --i) {
            // The rings lie over one another, so the shadow darkens towards the label. Their alpha
            // runs from 1 for the outermost, where 34 * 1 / 36 would round down to nothing, to 7
            // for the innermost.
            p.setBrush(QColor(0, 0, 0, std::max(1, 0x22 * (9 - i) / 36)));
            QPainterPath ring;
            ring.addRoundedRect(label.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), i / 2.0,
                                i / 2.0);
            shape(ring);
        }
    }
    p.setBrush(Qt::white);
    QPainterPath paper;
    paper.addRect(label);
    shape(paper);
    p.setPen(labelCanvasPen(QColor(0, 0, 0, 0x12), 1));
    // A line leaves the pixels more than a pixel beside it as they are: only the lines through
    // the exposed area are drawn, each only as far as it reaches two pixels beyond that area
    // (the lines run straight across or down, so the pixels they cover there stay the same).
    const QRectF near = exposed.adjusted(-2, -2, 2, 2);
    for (const QLineF &l : m_gridLines) {
        QPointF ends[2] = {l.p1(), l.p2()};
        if (l.x1() == l.x2()) {
            if (l.x1() < near.left() || l.x1() > near.right())
                continue;
            ends[0].setY(std::max(ends[0].y(), near.top()));
            ends[1].setY(std::min(ends[1].y(), near.bottom()));
        } else {
            if (l.y1() < near.top() || l.y1() > near.bottom())
                continue;
            ends[0].setX(std::max(ends[0].x(), near.left()));
            ends[1].setX(std::min(ends[1].x(), near.right()));
        }
        p.drawPolyline(ends, 2);
    }
    if (!inner) {
        // The edge is drawn after the grid so that the lines do not show over it.
        p.setBrush(Qt::NoBrush);
        p.setPen(labelCanvasPen(QColor(0, 0, 0, 0x55), 0.7));
        shape(paper);
    }
    p.restore();
}

// Looked up at the moment of use, since an element's place can change between two states. A view
// that is hidden or has left the layout gives -1.
int _LabelCanvas::positionOf(const _CanvasElement *view) const
{
    const qsizetype i = m_byPosition.indexOf(const_cast<_CanvasElement *>(view));
    return i < 0 ? -1 : int(i);
}

_CanvasElement *_LabelCanvas::elementView(int position) const
{
    return position >= 0 && position < m_byPosition.size() ? m_byPosition[position] : nullptr;
}

int _LabelCanvas::visibleCount() const
{
    int n = 0;
    for (const _CanvasElement *v : m_byPosition)
        n += v != nullptr;
    return n;
}

// Matches the new layout to the existing views and reuses them, so a view survives a setState that
// arrives in the middle of its own drag. Views are made, kept, hidden or dropped here and nowhere
// else while the canvas lives.
void _LabelCanvas::applyState()
{
    const QRectF content = contentRect();
    const bool framed = m_paper.border;
    const QPen framePen =
        framed ? labelCanvasPen(labelCanvasAlpha(Qt::black, 0.87), 1.4) : labelCanvasPen(QColor(0, 0, 0, 0x55), 0.7);
    if (m_frame->rect() != content)
        m_frame->setRect(content);
    if (m_frame->pen() != framePen)
        m_frame->setPen(framePen);

    // The bodies keep their drawing in a cache: after a change of theme the selected frame's
    // colour must be drawn again.
    const QColor accent = MyColors::color_attention();
    const bool themeChanged = accent != m_accent;
    m_accent = accent;

    QHash<QPair<QString, int>, _CanvasElement *> kept;
    QHash<QString, int> ranks;
    // This list has one entry per layout element, so its indexes are layout positions; a hidden
    // element holds its place with a null.
    m_byPosition.clear();
    const QList<LabelTemplateElement> &elements = m_layout.elements;
    for (int i = 0; i < elements.size(); ++i) {
        const LabelTemplateElement &e = elements[i];
        const QString key = LabelFieldInfo::key(e.field);
        // A view is identified by its field and its rank among the elements of that field, so two
        // fixed titles get ranks 0 and 1. If the first is removed, the second takes over its view,
        // and setElement brings that up to date.
        const QPair<QString, int> id(key, ranks[key]++);
        // Taking the view out of m_views leaves there, after the loop, exactly those whose element
        // is gone.
        _CanvasElement *view = m_views.take(id);
        if (!view && !e.visible) {
            m_byPosition.append(nullptr);
            continue;
        }
        if (!view) {
            view = new _CanvasElement(this);
            m_scene->addItem(view);
            view->onTap = [this, view] {
                if (onSelect)
                    onSelect(positionOf(view));
            };
            // The step is in scene units, which already exclude the zoom, so dividing by the
            // fitted scale gives millimetres: 40 units at scale 10 are 4 mm.
            view->onMove = [this, view](double dx, double dy) {
                if (onMove)
                    onMove(positionOf(view), dx / m_s, dy / m_s);
            };
            view->onHide = [this, view] {
                if (onHide)
                    onHide(positionOf(view));
            };
            view->onRotate = [this, view](double degrees) {
                if (onRotate)
                    onRotate(positionOf(view), degrees);
            };
            view->onResize = [this, view](double dw, double dh) {
                if (onResize)
                    onResize(positionOf(view), dw / m_s, dh / m_s);
            };
            view->onContextMenu = [this, view](QPoint at) { showElementMenu(view, at); };
        }
        kept.insert(id, view);
        view->setZValue(i);
        // Must come before setElement, whose placing of the handles asks whether the view is
        // visible.
        view->setVisible(e.visible);
        view->setElement(e, m_s, content.left(), content.top(), e.visible && m_selected == i);
        if (themeChanged)
            view->refresh();
        m_byPosition.append(e.visible ? view : nullptr);
    }
    // Views of elements that left the layout; one may be in the middle of its own event.
    for (_CanvasElement *gone : std::as_const(m_views)) {
        // Taken out at once, so the view is neither painted nor given events while it waits for
        // deletion. Its handles are scene items of their own and do not leave with it.
        m_scene->removeItem(gone);
        for (int c = 0; c < 3; ++c)
            if (gone->handle(c)->scene())
                m_scene->removeItem(gone->handle(c));
        // Left to the canvas until the event loop deletes it.
        gone->setParent(this);
        gone->deleteLater();
    }
    m_views = kept;
}

void _LabelCanvas::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    const QPoint centre = viewport()->rect().center();
    relayout();
    setZoom(m_zoom, centre);
}

void _LabelCanvas::drawBackground(QPainter *p, const QRectF &rect)
{
    // Painting on the window's image, the background of the whole viewport (the view's colour,
    // the label's shadow, paper, grid and edge) is kept in an image of the same format, drawn
    // with the very transform of the window's painter, and copied where a paint needs it: a
    // drag step then draws only its items over it. Its pixels are opaque, so the copy leaves
    // exactly what drawing them there would. Anywhere else (a screen scaled up, a very large
    // window) it is drawn.
    const QColor backdrop = MyColors::bg_light();
    QPaintDevice *target = p->paintEngine() ? p->paintEngine()->paintDevice() : nullptr;
    const QImage *image = target && target->devType() == QInternal::Image ? static_cast<QImage *>(target) : nullptr;
    const QTransform device = p->deviceTransform();
    // The device transform includes where the viewport lies in the window's image and the world
    // transform does not, so the difference of their origins is that position.
    const QPoint offset = device.map(QPointF()).toPoint() - p->worldTransform().map(QPointF()).toPoint();
    const QRect area(offset, viewport()->size());
    // The kept image is used only where a plain copy gives the same pixels: an unscaled, opaque
    // target, a transform that does no more than move and scale, and a viewport wholly inside the
    // image. The limit of 16 million pixels bounds the memory it takes.
    if (_drawBackgroundStraight || !image || image->devicePixelRatio() != 1 || backdrop.alpha() != 255
        || device.type() > QTransform::TxScale || !image->rect().contains(area)
        || qint64(image->width()) * image->height() > 16'000'000) {
        p->fillRect(rect, backdrop);
        paintBackground(*p, rect);
        return;
    }
    // The transform holds zoom and scrolling, so either of them makes a new image, as do a resize
    // and a change of theme. Dragging an element changes none of these.
    if (m_keptBackground.isNull() || m_keptArea != area || m_keptBackground.format() != image->format()
        || m_keptBackground.size() != image->size() || m_keptTransform != device || m_keptBackdrop != backdrop) {
        // The image is as large as the window's, so every shape lands on the same coordinates
        // and is cut at the same edges as there; only the viewport's part of it is drawn.
        m_keptBackground = QImage(image->size(), image->format());
        m_keptArea = area;
        m_keptTransform = device;
        m_keptBackdrop = backdrop;
        m_keptBackground.fill(backdrop);
        // Cut to the viewport as a paint of the whole viewport is (the painter's lines are cut
        // at the bounds of that area before they are drawn).
        m_keptBackground.paintEngine()->setSystemClip(QRegion(area));
        QPainter kp(&m_keptBackground);
        kp.setRenderHints(p->renderHints());
        kp.setTransform(device);
        paintBackground(kp, device.inverted().mapRect(QRectF(area)));
    }
    // Rounded outwards, so pixels only partly covered by the exposed area are copied too, then
    // limited to the viewport's part of the image.
    const QRect shown = device.mapRect(rect).toAlignedRect().intersected(area);
    p->save();
    p->resetTransform();
    // The source is in the image's coordinates, but with its transform reset the painter still
    // starts at the viewport's corner, so the target is moved back by the offset.
    p->drawImage(shown.topLeft() - offset, m_keptBackground, shown);
    p->restore();
}

void _LabelCanvas::paintEvent(QPaintEvent *e)
{
    ++m_paints;
    QGraphicsView::paintEvent(e);
}

void _LabelCanvas::setZoom(double zoom, std::optional<QPoint> anchor)
{
    zoom = std::clamp(labelCanvasFinite(zoom, 1), 1.0, maxZoom);
    const QPoint at = anchor.value_or(viewport()->rect().center());
    // The scene point under the anchor is read before the transform changes, then scrolled back
    // there. Going from zoom 1 to 2, a point seen at pixel 100 lands at 200 and the bar moves on
    // by 100. The bars stop at their ends, so near the label's edge the point can still shift.
    const QPointF fixed = mapToScene(at);
    m_zoom = zoom;
    setTransform(QTransform::fromScale(zoom, zoom));
    const QPoint now = mapFromScene(fixed);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (now.x() - at.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + (now.y() - at.y()));
}

QPoint _LabelCanvas::viewPointOf(QPointF labelPoint) const { return mapFromScene(labelPoint); }

void _LabelCanvas::beginDrag()
{
    // Bodies and handles of all elements report here, so the flag keeps the signals in pairs even
    // if a start or an end is reported twice.
    if (m_inDrag)
        return;
    m_inDrag = true;
    emit dragStarted();
}

void _LabelCanvas::endDrag()
{
    if (!m_inDrag)
        return;
    m_inDrag = false;
    emit dragFinished();
}

void _LabelCanvas::mousePressEvent(QMouseEvent *e)
{
    // The base class goes first because it hands the press to an item; only afterwards does the
    // absence of a mouse grabber show that nothing took it.
    QGraphicsView::mousePressEvent(e);
    // A press on the empty label (or beside it) clears the selection.
    if (e->button() == Qt::LeftButton && !m_scene->mouseGrabberItem() && m_selected && onSelect)
        onSelect(std::nullopt);
}

void _LabelCanvas::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units, and fractions count: 60 units zoom by the square root of
        // 1.25, about 1.12. The event is accepted even without a vertical part, so holding Ctrl
        // does not scroll.
        const double notches = e->angleDelta().y() / 120.0;
        if (notches != 0)
            setZoom(m_zoom * std::pow(labelCanvasZoomStep, notches), e->position().toPoint());
        e->accept();
        return;
    }
    QGraphicsView::wheelEvent(e);
}

bool _LabelCanvas::selectNeighbour(bool next)
{
    QList<int> shown;
    for (int i = 0; i < m_byPosition.size(); ++i)
        if (m_byPosition[i])
            shown.append(i);
    if (shown.isEmpty() || !onSelect)
        return false;
    // With positions 0, 2 and 3 shown and 2 selected, next goes to 3 and a further step returns
    // false. With no selection, or a hidden one, Tab starts at the first shown element and
    // Shift+Tab at the last.
    const qsizetype at = m_selected ? shown.indexOf(*m_selected) : -1;
    qsizetype to;
    if (at < 0)
        to = next ? 0 : shown.size() - 1;
    else
        to = next ? at + 1 : at - 1;
    // Past the last (or before the first) the focus moves on, so Tab never traps it here.
    if (to < 0 || to >= shown.size())
        return false;
    onSelect(shown[to]);
    return true;
}

bool _LabelCanvas::focusNextPrevChild(bool next)
{
    if (hasFocus() && selectNeighbour(next))
        return true;
    return QGraphicsView::focusNextPrevChild(next);
}

void _LabelCanvas::keyPressEvent(QKeyEvent *e)
{
    Qt::KeyboardModifiers mods = e->modifiers();
    mods.setFlag(Qt::KeypadModifier, false);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const int key = e->key();
    // The plus sign shares its key with the equals sign on many keyboards, so Ctrl with that key
    // zooms in without Shift as well.
    if (ctrl && (key == Qt::Key_Equal || key == Qt::Key_Plus)) {
        setZoom(m_zoom * labelCanvasZoomStep);
        return;
    }
    if (ctrl && key == Qt::Key_Minus) {
        setZoom(m_zoom / labelCanvasZoomStep);
        return;
    }
    if (ctrl && key == Qt::Key_0) {
        setZoom(1);
        return;
    }
    // A selected element that is hidden counts as no selection, so the keys cannot remove, move or
    // resize something that is not on show.
    const std::optional<int> sel = m_selected && elementView(*m_selected) ? m_selected : std::nullopt;
    if (key == Qt::Key_Escape && sel && onSelect) {
        onSelect(std::nullopt);
        return;
    }
    if (key == Qt::Key_Delete && sel && onRemove) {
        onRemove(*sel);
        return;
    }
    if (sel && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        // Steps are in millimetres and go to the owner without conversion: 0.5, or 5 with Shift.
        // Ctrl turns the arrows into resizing, where Right and Down enlarge, and Shift then has no
        // effect.
        const double step = mods.testFlag(Qt::ShiftModifier) && !ctrl ? 5 : 0.5;
        const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        if (ctrl) {
            if (onResize)
                onResize(*sel, dx, dy);
        } else if (onMove) {
            onMove(*sel, dx, dy);
        }
        // Arrows are used up while something is selected, even if no callback is set; without a
        // selection they reach the base class, which scrolls the view.
        return;
    }
    QGraphicsView::keyPressEvent(e);
}

void _LabelCanvas::showElementMenu(_CanvasElement *view, QPoint screenPos)
{
    const int position = positionOf(view);
    if (position < 0)
        return;
    // The element is selected before the menu opens, so the selection shows which one the menu
    // acts on.
    if (onSelect && m_selected != position)
        onSelect(position);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("labelCanvasMenu"));
    // The element's place is looked up when an action runs: the layout may have changed while
    // the menu was open, and an element that left it or was hidden gets nothing.
    const QPointer<_CanvasElement> target(view);
    // Gives -1 once the view is deleted, hidden or out of the layout, and each action below checks
    // for that.
    const auto at = [this, target] { return target ? positionOf(target) : -1; };
    menu->addAction(QStringLiteral("مخفی کردن مورد"), this, [this, at] {
        if (const int i = at(); i >= 0 && onHide)
            onHide(i);
    });
    menu->addAction(QStringLiteral("چرخش"), this, [this, at] {
        if (const int i = at(); i >= 0 && onRotate)
            onRotate(i, 15);
    });
    menu->addAction(QStringLiteral("حذف مورد"), this, [this, at] {
        if (const int i = at(); i >= 0 && onRemove)
            onRemove(i);
    });
    // popup returns at once, so the actions hold copies of what they need rather than references
    // to this method's variables, and the menu deletes itself when it closes.
    menu->popup(screenPos);
}
