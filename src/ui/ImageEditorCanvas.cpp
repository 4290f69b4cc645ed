/*
 * Shows a rendered preview and lets the user select, move, turn, draw and erase layers on it with
 * the mouse. Pointer positions are mapped from widget pixels to picture coordinates, in which
 * strokes and layers are kept, so they don't depend on zoom or pan. Edits go into the canvas's own
 * copy of the state, which is emitted through committed() when a gesture is complete. The painting
 * shows only the preview, the stroke in progress and the selection frame; the layers themselves
 * change on screen when setPicture() brings a new preview.
 */
#include "ui/ImageEditorCanvas.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

using ImageEdit::Layer;
using ImageEdit::Paint;

namespace {
constexpr qreal kHandleRadius = 11;
constexpr qreal kMargin = 16;
constexpr double kMaxZoom = 8;

// These tools keep just the start and the current point of a drag; the other drawn tools collect
// the whole path.
bool twoPointShape(Paint t)
{
    return t == Paint::Arrow || t == Paint::Line || t == Paint::Rectangle || t == Paint::Circle || t == Paint::Dashed
           || t == Paint::DashDot || t == Paint::Hexagon || t == Paint::Custom1 || t == Paint::Custom2
           || t == Paint::Custom3;
}
} // namespace

void ImageEditorCanvas::setMessage(const QString &text)
{
    m_message = text;
    update();
}

ImageEditorCanvas::ImageEditorCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editorCanvas"));
    setMouseTracking(true);
    setMinimumSize(240, 200);
}

// The size for all geometry comes from fullShown, not from the preview, which is simply stretched
// into the picture's rectangle and may have another resolution.
void ImageEditorCanvas::setPicture(const QImage &preview, const QSizeF &fullShown, const QTransform &shownToPicture)
{
    m_preview = preview;
    m_fullShown = fullShown;
    m_shownToPicture = shownToPicture;
    update();
}

void ImageEditorCanvas::setState(const ImageEdit::State &state)
{
    m_state = state;
    // The selection is held by layer id, with 0 for none. If the new state lacks that layer, the
    // selection is dropped, so that the handle and frame don't refer to a missing one.
    if (m_selected && ImageEdit::indexOf(m_state, m_selected) < 0)
        select(0);
    update();
}

void ImageEditorCanvas::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // An unfinished polygon or drag is abandoned on a mode change, and a selection exists only in
    // the main mode.
    m_points.clear();
    m_drag = Drag::None;
    if (mode != Mode::Main)
        select(0);
    update();
}

void ImageEditorCanvas::setPaintSettings(const PaintSettings &settings)
{
    // Only a change of tool discards the collected points; after a new colour or width, an open
    // polygon goes on in the new style.
    if (settings.tool != m_paint.tool)
        m_points.clear();
    m_paint = settings;
    update();
}

void ImageEditorCanvas::select(int layerId)
{
    if (m_selected == layerId)
        return;
    m_selected = layerId;
    update();
    emit selectionChanged(layerId);
}

void ImageEditorCanvas::resetView()
{
    m_zoom = 1;
    m_pan = {};
    update();
}

QRectF ImageEditorCanvas::pictureRect() const
{
    if (m_fullShown.isEmpty())
        return {};
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // Zoom 1 means fitted into the margins: in an area of 800 by 600, a picture of 4000 by 2000
    // shows at 800 by 400, and at zoom 2 at 1600 by 800.
    const QSizeF s = m_fullShown.scaled(area.size(), Qt::KeepAspectRatio) * m_zoom;
    const QPointF c = area.center() + m_pan;
    return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
}

QTransform ImageEditorCanvas::widgetToPicture() const
{
    const QRectF pr = pictureRect();
    if (pr.isEmpty())
        return {};
    // QTransform products apply from left to right: first the picture's corner moves to the
    // origin, then pixels become shown units, and last those become picture coordinates.
    return QTransform::fromTranslate(-pr.x(), -pr.y())
           * QTransform::fromScale(m_fullShown.width() / pr.width(), m_fullShown.height() / pr.height())
           * m_shownToPicture;
}

double ImageEditorCanvas::pictureUnitsPerPixel() const
{
    const QRectF pr = pictureRect();
    // A picture 4000 wide shown at 800 gives 5 units per pixel, so a 6 pixel pen draws 30 units
    // wide. Without a picture, 1 avoids a division by zero.
    return pr.isEmpty() ? 1.0 : m_fullShown.width() / pr.width();
}

QPointF ImageEditorCanvas::handlePos() const
{
    const int i = ImageEdit::indexOf(m_state, m_selected);
    if (i < 0)
        return {};
    const Layer &l = m_state.layers[i];
    // The corner is taken in the layer's own coordinates and then transformed, so the handle turns
    // and grows with the layer. With no selection the result is the origin, so callers test for
    // one first.
    return pictureToWidget().map(ImageEdit::layerTransform(l).map(ImageEdit::localBounds(l).bottomRight()));
}

Layer ImageEditorCanvas::liveStroke() const
{
    return ImageEdit::makeStroke(m_paint.tool, m_points, m_paint.color, m_paint.width * pictureUnitsPerPixel(),
                                 m_paint.opacity, m_paint.fill);
}

void ImageEditorCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x12, 0x16, 0x1f));
    if (m_preview.isNull()) {
        p.setPen(MyColors::text_always_white());
        p.setFont(AppFonts::font(13));
        p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pr = pictureRect();
    p.drawImage(pr, m_preview);

    const QTransform toWidget = pictureToWidget();
    if (!m_points.isEmpty()) {
        p.save();
        p.setTransform(toWidget);
        const Layer live = liveStroke();
        // A censor stroke in progress appears as a pale veil over its shape instead of going
        // through paintLayer().
        if (ImageEdit::isCensor(live.tool))
            p.fillPath(ImageEdit::shape(live), QColor(255, 255, 255, 70));
        else
            ImageEdit::paintLayer(p, live);
        p.restore();
        // The corner dots are drawn after the transform is restored, which keeps them 4 pixels in
        // radius at any zoom.
        if (m_paint.tool == Paint::Polygon) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            for (const QPointF &pt : std::as_const(m_points))
                p.drawEllipse(toWidget.map(pt), 4, 4);
        }
    }
    const int i = ImageEdit::indexOf(m_state, m_selected);
    if (i >= 0 && m_mode == Mode::Main) {
        const Layer &l = m_state.layers[i];
        // The bounds are mapped as a polygon because a turned layer's frame is no longer an
        // upright rectangle.
        const QPolygonF frame = toWidget.map(ImageEdit::layerTransform(l).map(QPolygonF(ImageEdit::localBounds(l))));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 120), 3));
        p.drawPolygon(frame);
        p.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
        p.drawPolygon(frame);
        const QPointF h = handlePos();
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(MyColors::color_primary());
        p.drawEllipse(h, kHandleRadius, kHandleRadius);
        MyIcons::paint(MyIcons::Kind::Rotate, p, QRectF(h.x() - 7, h.y() - 7, 14, 14), Qt::white);
    }
}

void ImageEditorCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_preview.isNull())
        return;
    const QPointF pos = event->position();
    const QPointF at = widgetToPicture().map(pos);
    m_pressWidget = m_lastWidget = pos;
    m_changed = false;
    m_drag = Drag::None;
    if (m_mode == Mode::Main) {
        // The handle is tested before the layers, as it can lie outside its own layer or over
        // another. It reacts within 11 + 4 = 15 pixels.
        if (m_selected && QLineF(pos, handlePos()).length() <= kHandleRadius + 4) {
            m_drag = Drag::Turn;
        } else {
            const int i = ImageEdit::layerAt(m_state, at, 8 * pictureUnitsPerPixel());
            select(i >= 0 ? m_state.layers[i].id : 0);
            // A press on an empty spot clears the selection and pans, but only when zoomed in.
            m_drag = i >= 0 ? Drag::Move : (m_zoom > 1 ? Drag::Pan : Drag::None);
        }
        const int i = ImageEdit::indexOf(m_state, m_selected);
        // Moving and turning are computed from this copy taken at the press, so rounding doesn't
        // build up from one mouse move to the next.
        if (i >= 0)
            m_pressLayer = m_state.layers[i];
        return;
    }
    if (m_mode != Mode::Paint) {
        m_drag = m_zoom > 1 ? Drag::Pan : Drag::None;
        return;
    }
    switch (m_paint.tool) {
    case Paint::MoveZoom:
        m_drag = Drag::Pan;
        break;
    case Paint::Polygon:
        // A click within 12 pixels of the first corner closes the polygon once it has three;
        // otherwise it adds a corner. No drag is set, so moves add nothing.
        if (m_points.size() >= 3 && QLineF(pictureToWidget().map(m_points.first()), pos).length() < 12) {
            finishPolygon();
        } else {
            m_points.append(at);
            update();
        }
        break;
    case Paint::Eraser:
        m_drag = Drag::Erase;
        m_points = {at};
        break;
    default:
        m_drag = Drag::Draw;
        m_points = {at};
        update();
        break;
    }
}

void ImageEditorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // Mouse tracking delivers moves without a pressed button too; these only update the cursor and
    // tooltip.
    if (m_drag == Drag::None) {
        const bool onHandle =
            m_mode == Mode::Main && m_selected && QLineF(pos, handlePos()).length() <= kHandleRadius + 4;
        setToolTip(onHandle ? QStringLiteral("چرخش و تغییر اندازه") : QString());
        setCursor(onHandle
                      ? Qt::SizeFDiagCursor
                      : (m_mode == Mode::Paint && m_paint.tool != Paint::MoveZoom ? Qt::CrossCursor : Qt::ArrowCursor));
        return;
    }
    const QTransform toPicture = widgetToPicture();
    const QPointF at = toPicture.map(pos);
    switch (m_drag) {
    case Drag::Pan:
        // Panning is in widget pixels and adds up the steps since the last move, unlike moving a
        // layer, which uses the whole way from the press.
        m_pan += pos - m_lastWidget;
        break;
    case Drag::Move: {
        const int i = ImageEdit::indexOf(m_state, m_selected);
        if (i >= 0) {
            m_state.layers[i].pos = m_pressLayer.pos + (at - toPicture.map(m_pressWidget));
            m_changed = true;
        }
        break;
    }
    case Drag::Turn: {
        const int i = ImageEdit::indexOf(m_state, m_selected);
        if (i < 0)
            break;
        const QPointF c = m_pressLayer.pos;
        const QPointF v0 = toPicture.map(m_pressWidget) - c, v1 = at - c;
        const double l0 = std::hypot(v0.x(), v0.y()), l1 = std::hypot(v1.x(), v1.y());
        // Too close to the layer's position there is no usable direction, and l0 is a divisor
        // below.
        if (l0 < 1e-6 || l1 < 1e-6)
            break;
        Layer &l = m_state.layers[i];
        // Pulling the handle from (100, 0) to (0, 200) relative to the layer's position adds 90
        // degrees and doubles the scale. The angle may jump by a full turn where atan2 wraps,
        // which looks the same.
        l.angle =
            m_pressLayer.angle + (std::atan2(v1.y(), v1.x()) - std::atan2(v0.y(), v0.x())) * 180 / std::numbers::pi;
        l.scale = std::clamp(m_pressLayer.scale * l1 / l0, 0.02, 100.0);
        m_changed = true;
        break;
    }
    case Drag::Draw:
        if (twoPointShape(m_paint.tool))
            m_points = {m_points.first(), at};
        else
            m_points.append(at);
        break;
    case Drag::Erase:
        m_points.append(at);
        break;
    case Drag::None:
        break;
    }
    m_lastWidget = pos;
    update();
}

void ImageEditorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    // A plain click on a layer or its handle leaves m_changed false and commits nothing.
    if ((drag == Drag::Move || drag == Drag::Turn) && m_changed) {
        emit committed(m_state);
        return;
    }
    if (drag == Drag::Draw) {
        const QList<QPointF> pts = m_points;
        m_points.clear();
        // A two-point shape without extent is dropped, while a freehand tool may commit a single
        // point.
        if (twoPointShape(m_paint.tool) && (pts.size() < 2 || QLineF(pts.first(), pts.last()).length() < 1e-6)) {
            update();
            return;
        }
        Layer l = ImageEdit::makeStroke(m_paint.tool, pts, m_paint.color, m_paint.width * pictureUnitsPerPixel(),
                                        m_paint.opacity, m_paint.fill);
        // Censor strokes cover at least 24 screen pixels: at 5 units per pixel that is 120 units,
        // whatever the pen width.
        if (ImageEdit::isCensor(l.tool))
            l.width = std::max(l.width, 24 * pictureUnitsPerPixel());
        // Taking the id from the state's own counter keeps ids distinct, which selection by id
        // depends on.
        l.id = m_state.nextId++;
        m_state.layers.append(l);
        emit committed(m_state);
        return;
    }
    if (drag == Drag::Erase) {
        QPainterPath path(m_points.first());
        for (const QPointF &pt : std::as_const(m_points))
            path.lineTo(pt);
        // A mere tap gets a tiny segment so the stroker has a line to widen; the round caps turn
        // it into a dot.
        if (m_points.size() == 1)
            path.lineTo(m_points.first() + QPointF(0.01, 0));
        m_points.clear();
        QPainterPathStroker stroker;
        // The eraser is twice the pen width but at least 16 pixels: a pen of 5 erases 16 wide, a
        // pen of 12 erases 24.
        stroker.setWidth(std::max(16.0, m_paint.width * 2) * pictureUnitsPerPixel());
        stroker.setCapStyle(Qt::RoundCap);
        const ImageEdit::State s = ImageEdit::erase(m_state, stroker.createStroke(path));
        update();
        // An equal layer count is taken as nothing erased, and then no state is emitted.
        if (s.layers.size() != m_state.layers.size()) {
            m_state = s;
            emit committed(m_state);
        }
    }
}

void ImageEditorCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_mode == Mode::Paint && m_paint.tool == Paint::Polygon) {
        // Qt sends the second press of a double click as this event instead of a press, so the
        // last corner is added only once. In other cases the base class passes it on as an
        // ordinary press.
        finishPolygon();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void ImageEditorCanvas::finishPolygon()
{
    const QList<QPointF> pts = m_points;
    m_points.clear();
    update();
    // Fewer than three corners make no area; the points are already cleared, so such a start is
    // lost.
    if (pts.size() < 3)
        return;
    Layer l = ImageEdit::makeStroke(Paint::Polygon, pts, m_paint.color, m_paint.width * pictureUnitsPerPixel(),
                                    m_paint.opacity, m_paint.fill);
    l.id = m_state.nextId++;
    m_state.layers.append(l);
    emit committed(m_state);
}

void ImageEditorCanvas::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const double z = std::clamp(m_zoom * std::pow(1.2, steps), 1.0, kMaxZoom);
    // Keep the point under the pointer in place.
    const QPointF c = QRectF(rect()).center() + m_pan;
    const QPointF d = event->position() - c;
    // With the pointer 100 pixels right of the centre and a zoom step of 1.2, the pan changes by
    // 100 - 120 = -20, and the point, now 120 from the centre, stays under the pointer. This
    // relies on equal margins in pictureRect(), which share the widget's centre.
    m_pan += d - d * (z / m_zoom);
    m_zoom = z;
    // Back at the fitted size the pan is cleared, so the picture is centred again.
    if (m_zoom <= 1.0001)
        m_pan = {};
    update();
    event->accept();
}
