/*
 * Paints a tiled map and turns mouse, wheel, touch and touchpad gestures into camera changes.
 * m_camera is the state they share: gesture code works out a new camera and gives it to setCamera,
 * which brings it into range, schedules a repaint and reports the change. Dragging, zooming and
 * turning keep a point of the earth fixed under a screen position. Painting reads the camera and
 * asks TileStore for tiles, and the store's signals bring the next repaint. A drag also leaves
 * timed samples, from which a timer-driven fling may start on release.
 */
#include "tools/screens/MapView.h"

#include "tools/MapController.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// The map is a light picture in both themes.
const QColor kBackground(0xf2, 0xef, 0xe9);
const QColor kGridFill(0xee, 0xec, 0xe8);
const QColor kGridLine(0xd6, 0xd2, 0xcb);
const QColor kNoticeText(0x45, 0x45, 0x45);
constexpr int kGridStep = 64;
constexpr double kFlingMinSpeed = 250; // px/s
constexpr double kFlingStopSpeed = 20;
constexpr double kFlingDecay = 4; // per second
// Serves twice: as the span of movement a fling's speed is measured over, and as the longest rest
// before release that still allows a fling.
constexpr qint64 kFlingWindowMs = 100;
constexpr double kDragZoomPixels = 120; // of vertical movement per zoom level
constexpr int kTapSlop = 4;

double clampZoom(double z) { return std::clamp(z, MapProjection::kMinZoom, MapProjection::kMaxZoom); }
double length(const QPointF &p) { return std::hypot(p.x(), p.y()); }
} // namespace

MapView::MapView(Options options, QWidget *parent)
    : QWidget(parent), m_opt(std::move(options)), m_controller(m_opt.controller)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Qt then does not clear the widget before painting, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    // The camera is set directly rather than through setCamera, so onPositionChanged is not called
    // during construction.
    m_camera.center = {
        std::clamp(m_opt.initialCenter.latitude, -MapProjection::kMaxLatitude, MapProjection::kMaxLatitude),
        MapProjection::wrapLongitude(m_opt.initialCenter.longitude)};
    m_camera.zoom = clampZoom(m_opt.initialZoom);
    m_camera.rotation = m_opt.initialRotation;
    m_clock.start();
    m_flingTimer.setInterval(16);
    connect(&m_flingTimer, &QTimer::timeout, this, &MapView::flingStep);
    TileStore &store = TileStore::shared();
    connect(&store, &TileStore::tileReady, this, qOverload<>(&QWidget::update));
    connect(&store, &TileStore::tileMissing, this, qOverload<>(&QWidget::update));
    // Both callbacks hold this, so the destructor has to detach them. m_controller is a QPointer
    // and turns null if the controller is destroyed first.
    if (m_controller)
        m_controller->attach([this](const GeoPoint &c, double z) { move(c, z, false); }, [this] { return m_camera; });
}

MapView::~MapView()
{
    if (m_controller)
        m_controller->detach();
}

void MapView::setCircles(const QList<CircleMarker> &circles)
{
    m_circles = circles;
    update();
}

void MapView::setCamera(const MapCamera &camera, bool hasGesture)
{
    MapCamera c = camera;
    c.zoom = clampZoom(c.zoom);
    c.center.latitude = std::clamp(c.center.latitude, -MapProjection::kMaxLatitude, MapProjection::kMaxLatitude);
    c.center.longitude = MapProjection::wrapLongitude(c.center.longitude);
    // Brings the angle into 0 to 360: 725 becomes 5, and -30 stays -30 here and becomes 330 below.
    c.rotation = std::fmod(c.rotation, 360.0);
    if (c.rotation < 0)
        c.rotation += 360.0;
    // An unchanged camera causes neither a repaint nor a report, so a listener that sets the same
    // camera again does not loop.
    if (c.center == m_camera.center && c.zoom == m_camera.zoom && c.rotation == m_camera.rotation)
        return;
    m_camera = c;
    update();
    if (m_opt.onPositionChanged)
        m_opt.onPositionChanged(m_camera, hasGesture);
}

// Keeps the present rotation; only the centre and the zoom change.
void MapView::move(const GeoPoint &center, double zoom, bool hasGesture)
{
    MapCamera c = m_camera;
    c.center = center;
    c.zoom = zoom;
    setCamera(c, hasGesture);
}

// --- painting ---------------------------------------------------------------------------

void MapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    paintTiles(p);
    paintCircles(p);
    if (!TileStore::shared().configured()) {
        const QString notice = QStringLiteral("نقشه تنظیم نشده است");
        QFont f = font();
        f.setPointSizeF(11);
        p.setFont(f);
        // The bounding rectangle need not begin at the origin, so only its size is used and the
        // box is centred separately.
        const QRect text = p.fontMetrics().boundingRect(notice).adjusted(-12, -6, 12, 6);
        QRect box(QPoint(0, 0), text.size());
        box.moveCenter(QPoint(width() / 2, height() / 4));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRoundedRect(box, 8, 8);
        p.setPen(kNoticeText);
        p.drawText(box, Qt::AlignCenter, notice);
    }
}

void MapView::paintGridCell(QPainter &p, const QRectF &cell) const
{
    p.fillRect(cell, kGridFill);
    QPen pen(kGridLine);
    // A cosmetic pen keeps its width on screen while the painter is scaled, so only the spacing of
    // the grid grows with the zoom.
    pen.setCosmetic(true);
    p.setPen(pen);
    for (int i = 0; i <= MapProjection::kTileSize; i += kGridStep) {
        p.drawLine(QPointF(cell.left() + i, cell.top()), QPointF(cell.left() + i, cell.bottom()));
        p.drawLine(QPointF(cell.left(), cell.top() + i), QPointF(cell.right(), cell.top() + i));
    }
}

void MapView::paintTiles(QPainter &p)
{
    using namespace MapProjection;
    TileStore &store = TileStore::shared();
    const bool configured = store.configured();
    // Tiles exist at whole levels, so the level at or below the zoom is taken and enlarged: zoom
    // 13.5 gives level 13 and scale 1.414, if kMaxTileZoom allows it. Beyond kMaxTileZoom the last
    // level is enlarged further. The tiny addition keeps a rounding error just under a whole zoom
    // from choosing the level below.
    const int tz = std::clamp(int(std::floor(m_camera.zoom + 1e-9)), 0, kMaxTileZoom);
    const double scale = std::exp2(m_camera.zoom - tz);
    const QPointF middle = project(m_camera.center, tz);
    const int n = 1 << tz;
    // Half the widget's diagonal, in pixels of level tz, so the square of cells covers the widget
    // at every rotation.
    const double reach = std::hypot(width(), height()) / 2.0 / scale;
    const int x0 = int(std::floor((middle.x() - reach) / kTileSize));
    const int x1 = int(std::floor((middle.x() + reach) / kTileSize));
    // Rows stop at the edges of the projection, while columns may run past them because the world
    // repeats sideways.
    const int y0 = std::max(0, int(std::floor((middle.y() - reach) / kTileSize)));
    const int y1 = std::min(n - 1, int(std::floor((middle.y() + reach) / kTileSize)));

    struct Cell
    {
        int x, y;
        double distance;
    };
    QList<Cell> cells;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            cells.append({x, y, length(QPointF((x + 0.5) * kTileSize, (y + 0.5) * kTileSize) - middle)});
    // The store serves the newest request first: the tiles nearest the middle are asked last.
    std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) { return a.distance > b.distance; });

    p.save();
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_camera.rotation);
    p.scale(scale, scale);
    // Transforms apply to points in reverse order: the centre goes to the origin, then comes
    // scaling, turning and the shift to the widget's middle. Cells can therefore be drawn in plain
    // pixel coordinates of level tz.
    p.translate(-middle);
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0 || m_camera.rotation != 0);
    QSet<TileKey> wanted;
    m_drawn = m_grid = 0;
    for (const Cell &c : cells) {
        const QRectF cell(c.x * kTileSize, c.y * kTileSize, kTileSize, kTileSize);
        // In C++ the remainder of a negative number is not positive, hence the second step: with n
        // = 8, column -1 gives -1, then 7. At low zooms several columns may share one key, which
        // the set holds once.
        const TileKey key{tz, ((c.x % n) + n) % n, c.y};
        const QImage img = configured ? store.tile(key) : QImage();
        wanted.insert(key);
        if (img.isNull()) {
            paintGridCell(p, cell);
            ++m_grid;
            // While it comes, a coarser tile at hand stands in for it, enlarged.
            if (configured && !store.isMissing(key))
                paintStandIn(p, store, key, cell);
        } else {
            // A hair wider, so no seam shows between tiles at fractional zooms.
            p.drawImage(cell.adjusted(0, 0, 0.5 / scale, 0.5 / scale), img);
            ++m_drawn;
        }
    }
    p.restore();
    // Called after the loop, when wanted holds the key of every cell in this paint; an earlier
    // call would leave out tiles still in view.
    if (configured)
        store.keepOnly(wanted);
}

// Looks up to four levels higher, nearest first, and draws the part of the first cached tile that
// covers this cell. For x 5, y 3 one level up, the parent is x 2, y 1 and the source is its right
// lower quarter, since 5 - 4 = 1 and 3 - 2 = 1. If nothing is cached, the grid painted before
// stays visible.
void MapView::paintStandIn(QPainter &p, TileStore &store, const TileKey &key, const QRectF &cell) const
{
    constexpr int kLevelsUp = 4;
    for (int up = 1; up <= kLevelsUp && up <= key.z; ++up) {
        const TileKey parent{key.z - up, key.x >> up, key.y >> up};
        const QImage img = store.cached(parent);
        if (img.isNull())
            continue;
        const int part = MapProjection::kTileSize >> up;
        const QRect source((key.x - (parent.x << up)) * part, (key.y - (parent.y << up)) * part, part, part);
        p.drawImage(cell, img, source);
        return;
    }
}

void MapView::paintCircles(QPainter &p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const CircleMarker &c : m_circles) {
        // The tile transform has been restored by now, so positions and radii are in widget pixels
        // and circles keep their size at every zoom.
        const QPointF at = m_camera.toScreen(c.center, size());
        if (c.borderWidth > 0)
            p.setPen(QPen(c.borderColor, c.borderWidth));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(c.fill);
        p.drawEllipse(at, c.radius, c.radius);
    }
    p.restore();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be hidden and shown again, even before the timer fires; the two flags keep
    // onMapReady to one call.
    if (m_ready || m_readyScheduled)
        return;
    m_readyScheduled = true;
    // After the first layout, when the map has its size.
    QTimer::singleShot(0, this, [this] {
        m_ready = true;
        if (m_opt.onMapReady)
            m_opt.onMapReady();
    });
}

// --- gestures ----------------------------------------------------------------------------

void MapView::zoomAbout(double zoom, const QPointF &pos, bool hasGesture)
{
    const GeoPoint anchor = m_camera.fromScreen(pos, size());
    MapCamera c = m_camera;
    // Clamped before keeping works out the centre. If only setCamera limited the zoom, the centre
    // would belong to another zoom and the map would slide at the limits.
    c.zoom = clampZoom(zoom);
    setCamera(c.keeping(anchor, pos, size()), hasGesture);
}

void MapView::turnAbout(double rotation, const QPointF &pos)
{
    const GeoPoint anchor = m_camera.fromScreen(pos, size());
    MapCamera c = m_camera;
    c.rotation = rotation;
    setCamera(c.keeping(anchor, pos, size()), true);
}

void MapView::dragTo(const QPointF &pos)
{
    setCamera(m_camera.keeping(m_dragAnchor, pos, size()), true);
    m_lastPos = pos;
    const qint64 now = m_clock.elapsed();
    m_samples.append({pos, now});
    // Old samples are dropped so that the speed reflects the end of the drag. With samples at 0,
    // 40, 90 and 130 ms the first one goes, as 130 exceeds 100. Two always stay, which startFling
    // needs.
    while (m_samples.size() > 2 && now - m_samples.first().ms > kFlingWindowMs)
        m_samples.removeFirst();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A fling still running would go on moving the map against the new drag.
    stopFling();
    m_dragging = m_opt.drag;
    m_dragAnchor = m_camera.fromScreen(event->position(), size());
    m_lastPos = event->position();
    m_samples = {{event->position(), m_clock.elapsed()}};
    if (m_dragging)
        setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_doubleDown) {
        const double dy = event->position().y() - m_doublePos.y();
        // Once the pointer has moved more than 4 pixels, m_doubleMoved keeps the zoom drag going
        // even when it returns to its start. The zoom is counted from m_doubleZoom, so 60 pixels
        // down always means half a level above the start.
        if (m_opt.doubleTapDragZoom && (m_doubleMoved || std::abs(dy) > kTapSlop)) {
            m_doubleMoved = true;
            // Down zooms in, up zooms out, about the place of the second press.
            zoomAbout(m_doubleZoom + dy / kDragZoomPixels, m_doublePos, true);
        }
        return;
    }
    if (m_dragging)
        dragTo(event->position());
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setCursor(Qt::OpenHandCursor);
    if (m_doubleDown) {
        m_doubleDown = false;
        // A double press without movement zooms in one level on release; after a zoom drag nothing
        // more is added.
        if (!m_doubleMoved && m_opt.doubleTapZoom)
            zoomAbout(m_camera.zoom + 1, m_doublePos, true);
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        if (m_opt.fling)
            startFling();
    }
}

// Qt sends this event in place of the second press. It only records the start; mouseMoveEvent and
// mouseReleaseEvent then decide between a drag zoom and a plain double click.
void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    stopFling();
    m_dragging = false;
    if (!m_opt.doubleTapZoom && !m_opt.doubleTapDragZoom)
        return;
    m_doubleDown = true;
    m_doubleMoved = false;
    m_doublePos = event->position();
    m_doubleZoom = m_camera.zoom;
}

void MapView::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // Shift turns the wheel's steps sideways on some systems.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Accepted even when nothing happens, so a scrolling parent does not move along with the map.
    event->accept();
    if (delta == 0)
        return;
    stopFling();
    if (event->modifiers() & Qt::ShiftModifier) {
        if (m_opt.rotate)
            turnAbout(m_camera.rotation + (delta > 0 ? kWheelTurnDegrees : -kWheelTurnDegrees),
                      QPointF(width() / 2.0, height() / 2.0));
        return;
    }
    // A usual wheel notch reports 120 and gives half a level; finer devices report less and zoom
    // in proportion, for example 60 gives a quarter.
    if (m_opt.scrollWheelZoom)
        zoomAbout(m_camera.zoom + delta / 120.0 * kWheelZoomStep, event->position(), true);
}

void MapView::startFling()
{
    if (m_samples.size() < 2)
        return;
    const Sample a = m_samples.first(), b = m_samples.last();
    // A pointer that rested before it was let go throws nothing.
    if (m_clock.elapsed() - b.ms > kFlingWindowMs || b.ms <= a.ms)
        return;
    // Average speed over the kept samples: 50 pixels in 100 ms gives 500 pixels per second, enough
    // for a fling. The check above also rules out a division by zero.
    m_velocity = (b.pos - a.pos) * (1000.0 / double(b.ms - a.ms));
    if (length(m_velocity) < kFlingMinSpeed)
        return;
    m_flingLast = m_clock.elapsed();
    m_flingTimer.start();
}

void MapView::flingStep()
{
    const qint64 now = m_clock.elapsed();
    // Uses the time really passed rather than the timer's interval, so late ticks do not slow the
    // movement.
    const double dt = std::max<qint64>(1, now - m_flingLast) / 1000.0;
    m_flingLast = now;
    const QPointF middle(width() / 2.0, height() / 2.0);
    MapCamera c = m_camera;
    // The picture moves with the velocity, so the new centre is the point lying the opposite way
    // from the middle.
    c.center = m_camera.fromScreen(middle - m_velocity * dt, size());
    setCamera(c, true);
    // Exponential decay gives the same loss of speed however the time is divided into steps. From
    // 1000 pixels per second it takes about one second to fall below the stopping speed of 20.
    m_velocity *= std::exp(-kFlingDecay * dt);
    if (length(m_velocity) < kFlingStopSpeed)
        stopFling();
}

void MapView::stopFling() { m_flingTimer.stop(); }

bool MapView::touch(QEvent *event)
{
    auto *te = static_cast<QTouchEvent *>(event);
    QList<QPointF> down;
    for (const QEventPoint &pt : te->points())
        if (pt.state() != QEventPoint::Released)
            down << pt.position();
    // A cancelled touch counts as every finger lifted, so the code below ends the gesture, without
    // a fling.
    if (event->type() == QEvent::TouchCancel)
        down.clear();

    if (down.size() >= 2) {
        const QPointF a = down.at(0), b = down.at(1);
        const QPointF centroid = (a + b) / 2;
        const double distance = length(b - a);
        const double angle = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI;
        // The first event with two fingers only records the start; later ones are measured against
        // it.
        if (!m_pinching) {
            stopFling();
            m_dragging = false;
            m_pinching = true;
            m_pinchCamera = m_camera;
            m_pinchAnchor = m_camera.fromScreen(centroid, size());
            m_pinchStartCentroid = centroid;
            m_pinchStartDistance = distance;
            m_pinchStartAngle = angle;
            return true;
        }
        // Each step begins from the camera at the pinch's start, so rounding errors do not add up.
        // Doubling the finger distance adds one zoom level, as log2(2) = 1. An angle jumping from
        // 179 to -179 gives -358, which setCamera turns into the same rotation as +2.
        MapCamera c = m_pinchCamera;
        if (m_opt.pinchZoom && m_pinchStartDistance > 0 && distance > 0)
            c.zoom = clampZoom(m_pinchCamera.zoom + std::log2(distance / m_pinchStartDistance));
        if (m_opt.rotate)
            c.rotation = m_pinchCamera.rotation + (angle - m_pinchStartAngle);
        setCamera(c.keeping(m_pinchAnchor, m_opt.pinchMove ? centroid : m_pinchStartCentroid, size()), true);
        return true;
    }

    if (down.size() == 1) {
        const QPointF pos = down.first();
        if (m_pinching || event->type() == QEvent::TouchBegin) {
            // One finger left on the glass drags on from where it is.
            m_pinching = false;
            stopFling();
            m_dragging = m_opt.drag;
            // A fresh anchor and fresh samples keep the map from jumping to the remaining finger
            // and keep the pinch out of the fling's speed.
            m_dragAnchor = m_camera.fromScreen(pos, size());
            m_samples = {{pos, m_clock.elapsed()}};
            return true;
        }
        if (m_dragging)
            dragTo(pos);
        return true;
    }

    // Every finger lifted.
    const bool wasPinching = m_pinching;
    m_pinching = false;
    if (m_dragging) {
        m_dragging = false;
        if (m_opt.fling && !wasPinching && event->type() != QEvent::TouchCancel)
            startFling();
    }
    return true;
}

bool MapView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // An unaccepted touch begin gets no further touch events, and Qt may send mouse events in
        // its place, so touches end here and do not reach the base class.
        event->accept();
        return touch(event);
    case QEvent::NativeGesture: {
        auto *g = static_cast<QNativeGestureEvent *>(event);
        switch (g->gestureType()) {
        case Qt::ZoomNativeGesture:
            // The value is a relative change of scale: 0.1 adds log2(1.1), about 0.14 of a level.
            // The test keeps the logarithm's argument above zero.
            if (m_opt.pinchZoom && 1.0 + g->value() > 0)
                zoomAbout(m_camera.zoom + std::log2(1.0 + g->value()), g->position(), true);
            return true;
        case Qt::RotateNativeGesture:
            if (m_opt.rotate)
                turnAbout(m_camera.rotation + g->value(), g->position());
            return true;
        case Qt::SmartZoomNativeGesture:
            if (m_opt.doubleTapZoom)
                zoomAbout(m_camera.zoom + 1, g->position(), true);
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}
