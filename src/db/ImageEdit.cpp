/*
 * Draws a State over a picture and answers geometric questions about its layers. render runs fixed
 * stages: adjusted changes the picture itself, composite paints the layers from first to last, and
 * ImageCrop::apply turns and cuts the result. geometry gives the bare path of a stroke; paintLayer
 * draws it and outline widens it for hit tests, erasing and censor clips, so all of them agree.
 * adjusted and composite need the same scale, or the layers no longer fit the picture.
 */
#include "db/ImageEdit.h"

#include "core/MyColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ImageEdit {

namespace {

QFont layerFont(const Layer &layer)
{
    QFont f(layer.family);
    f.setPixelSize(std::max(1, int(std::lround(layer.fontSize))));
    return f;
}

double textPadding(const Layer &layer)
{
    return layer.kind == Layer::Text ? layer.fontSize * 0.35 : layer.fontSize * 0.1;
}

QRectF textRect(const Layer &layer)
{
    const QFontMetricsF fm(layerFont(layer));
    // Empty text is measured as one space, so the layer keeps a height and can still be hit. The
    // huge rectangle below keeps long lines from being wrapped.
    const QString text = layer.text.isEmpty() ? QStringLiteral(" ") : layer.text;
    const QRectF r = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), int(Qt::AlignLeft | Qt::AlignTop), text);
    const double pad = textPadding(layer);
    // Centred on the origin, so that layerTransform turns and scales the text around its middle.
    return QRectF(-r.width() / 2 - pad, -r.height() / 2 - pad, r.width() + 2 * pad, r.height() + 2 * pad);
}

// Two strokes of an arrow's head at `tip`, pointing away from `from`.
void addArrowHead(QPainterPath &p, QPointF tip, QPointF from, double len)
{
    const double ang = std::atan2(tip.y() - from.y(), tip.x() - from.x());
    for (double side : {-1.0, 1.0}) {
        // Points back along the shaft (pi) and 0.5 radians, about 29 degrees, to either side of
        // it.
        const double t = ang + std::numbers::pi + side * 0.5;
        p.moveTo(tip);
        p.lineTo(tip + QPointF(std::cos(t) * len, std::sin(t) * len));
    }
}

// The point of a hand-drawn stroke that gives its direction at one end: the first one at least
// `len` from that end, so that the jitter of the last few points does not turn the head.
QPointF directionPoint(const QList<QPointF> &pts, bool atEnd, double len)
{
    const QPointF tip = atEnd ? pts.last() : pts.first();
    for (qsizetype k = 1; k < pts.size(); ++k) {
        const QPointF q = atEnd ? pts[pts.size() - 1 - k] : pts[k];
        if (QLineF(tip, q).length() >= len)
            return q;
    }
    // The whole stroke lies within `len` of the tip, so its other end has to serve.
    return atEnd ? pts.first() : pts.last();
}

// A closed shape in a box: a five-pointed star, a heart or an upward triangle.
QPainterPath customShape(Paint tool, const QRectF &r)
{
    QPainterPath p;
    const QPointF c = r.center();
    const double w = r.width(), h = r.height();
    if (tool == Paint::Custom1) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Outer points (1.0) and inner ones (0.4) alternate every 36 degrees, starting
            // straight up. Half width and half height apply separately, so the star stretches with
            // its box.
            const double k = (i % 2) ? 0.4 : 1.0;
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << QPointF(c.x() + w / 2 * k * std::cos(a), c.y() + h / 2 * k * std::sin(a));
        }
        star << star.first();
        p.addPolygon(star);
    } else if (tool == Paint::Custom2) {
        // The heart starts at the bottom tip, climbs the left side to the notch at 22 % of the
        // height and returns down the right with mirrored numbers, such as 0.12 and 0.88.
        const double x = r.left(), y = r.top();
        p.moveTo(x + w * 0.5, y + h);
        p.cubicTo(x + w * 0.1, y + h * 0.72, x - w * 0.02, y + h * 0.35, x + w * 0.12, y + h * 0.15);
        p.cubicTo(x + w * 0.26, y - h * 0.03, x + w * 0.45, y + h * 0.03, x + w * 0.5, y + h * 0.22);
        p.cubicTo(x + w * 0.55, y + h * 0.03, x + w * 0.74, y - h * 0.03, x + w * 0.88, y + h * 0.15);
        p.cubicTo(x + w * 1.02, y + h * 0.35, x + w * 0.9, y + h * 0.72, x + w * 0.5, y + h);
        p.closeSubpath();
    } else {
        p.addPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft(), QPointF(c.x(), r.top())}));
    }
    return p;
}

// The drawn geometry of a stroke, before its pen is applied.
QPainterPath geometry(const Layer &l)
{
    QPainterPath p;
    const QList<QPointF> &pts = l.points;
    if (pts.isEmpty())
        return p;
    // Box shapes use the first and last points as opposite corners; normalized() makes them work
    // whichever corner came first.
    const QPointF a = pts.first(), b = pts.last();
    switch (l.tool) {
    case Paint::Arrow:
        p.moveTo(a);
        p.lineTo(b);
        addArrowHead(p, b, a, std::max(l.width * 3.0, 10.0));
        break;
    case Paint::FreeArrowStart:
    case Paint::FreeArrowEnd:
    case Paint::FreeArrowBoth: {
        p.moveTo(a);
        // A single point gets a tiny line, so that the pen's round cap leaves a dot.
        if (pts.size() == 1)
            p.lineTo(a + QPointF(0.01, 0));
        for (qsizetype i = 1; i < pts.size(); ++i)
            p.lineTo(pts[i]);
        // Heads grow with the pen but stay visible on thin lines: width 4 gives 12, width 2 gives
        // 10.
        const double len = std::max(l.width * 3.0, 10.0);
        if (pts.size() > 1 && l.tool != Paint::FreeArrowEnd)
            addArrowHead(p, a, directionPoint(pts, false, len), len);
        if (pts.size() > 1 && l.tool != Paint::FreeArrowStart)
            addArrowHead(p, b, directionPoint(pts, true, len), len);
        break;
    }
    case Paint::Custom1:
    case Paint::Custom2:
    case Paint::Custom3:
        p.addPath(customShape(l.tool, QRectF(a, b).normalized()));
        break;
    case Paint::Line:
    case Paint::Dashed:
    case Paint::DashDot:
        p.moveTo(a);
        p.lineTo(b);
        break;
    case Paint::Rectangle:
        p.addRect(QRectF(a, b).normalized());
        break;
    case Paint::Circle:
        p.addEllipse(QRectF(a, b).normalized());
        break;
    case Paint::Hexagon: {
        const QRectF r = QRectF(a, b).normalized();
        QPolygonF hex;
        for (int k = 0; k < 6; ++k) {
            // The first corner points right, so the hexagon spans the full width of its box but
            // only about 87 % of its height (the sine of 60 degrees).
            const double t = k * std::numbers::pi / 3;
            hex << QPointF(r.center().x() + r.width() / 2 * std::cos(t), r.center().y() + r.height() / 2 * std::sin(t));
        }
        hex << hex.first();
        p.addPolygon(hex);
        break;
    }
    case Paint::Polygon: {
        QPolygonF poly(pts);
        if (pts.size() > 2)
            poly << pts.first();
        p.addPolygon(poly);
        break;
    }
    default: // free drawing and the censor strokes
        p.moveTo(a);
        if (pts.size() == 1)
            p.lineTo(a + QPointF(0.01, 0));
        for (int i = 1; i < pts.size(); ++i)
            p.lineTo(pts[i]);
        break;
    }
    return p;
}

bool closedShape(Paint tool)
{
    return tool == Paint::Rectangle || tool == Paint::Circle || tool == Paint::Hexagon || tool == Paint::Polygon
           || tool == Paint::Custom1 || tool == Paint::Custom2 || tool == Paint::Custom3;
}

QPainterPath outline(const Layer &l, double extra)
{
    const QPainterPath g = geometry(l);
    QPainterPathStroker stroker;
    // `extra` is added on both sides, hence twice: width 4 with extra 3 gives 10. No dash pattern
    // is set, so the gaps of dashed lines count as covered.
    stroker.setWidth(std::max(1.0, l.width + 2 * extra));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath s = stroker.createStroke(g);
    // Only a filled shape covers its inside; a point in the middle of an unfilled rectangle falls
    // through to the layers below.
    if (l.fill && closedShape(l.tool))
        s = s.united(g);
    return s;
}

// The effect strength of the censor strokes, in the opened picture's pixels.
double censorStrength(const QSizeF &picture) { return std::max(picture.width(), picture.height()) / 60.0; }

} // namespace

bool fillable(Paint tool) { return closedShape(tool); }

bool isCensor(Paint tool) { return tool == Paint::Pixelate || tool == Paint::Blur; }

QTransform layerTransform(const Layer &layer)
{
    // A point passes through these calls from the last to the first: scaled and mirrored, then
    // turned, then moved. The mirror therefore flips the layer's own x axis, whatever its angle.
    QTransform t;
    t.translate(layer.pos.x(), layer.pos.y());
    t.rotate(layer.angle);
    t.scale(layer.mirror ? -layer.scale : layer.scale, layer.scale);
    return t;
}

QPainterPath localShape(const Layer &layer)
{
    if (layer.kind == Layer::Stroke)
        return outline(layer, 0);
    QPainterPath p;
    p.addRect(textRect(layer));
    return p;
}

QRectF localBounds(const Layer &layer) { return localShape(layer).boundingRect(); }

QPainterPath shape(const Layer &layer) { return layerTransform(layer).map(localShape(layer)); }

Layer makeStroke(Paint tool, const QList<QPointF> &points, const QColor &color, double width, double opacity, bool fill)
{
    Layer l;
    l.kind = Layer::Stroke;
    l.tool = tool;
    l.color = color;
    l.width = width;
    l.opacity = opacity;
    l.fill = fill && fillable(tool);
    if (points.isEmpty())
        return l;
    double x0 = points.first().x(), x1 = x0, y0 = points.first().y(), y1 = y0;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    // Points are stored relative to this centre: (10, 20) and (30, 60) give pos (20, 40) with
    // points (-10, -20) and (10, 20).
    l.pos = QPointF((x0 + x1) / 2, (y0 + y1) / 2);
    for (const QPointF &p : points)
        l.points.append(p - l.pos);
    return l;
}

int layerAt(const State &state, const QPointF &point, double slack)
{
    for (int i = int(state.layers.size()) - 1; i >= 0; --i) {
        const Layer &l = state.layers[i];
        // The slack is in picture pixels, but the outline is built before the layer's scaling, so
        // it is divided by the scale: 6 at scale 2 is 3 locally. Text and emoji ignore the slack.
        const QPainterPath area =
            l.kind == Layer::Stroke ? layerTransform(l).map(outline(l, slack / std::max(l.scale, 1e-6))) : shape(l);
        if (area.contains(point))
            return i;
    }
    return -1;
}

int indexOf(const State &state, int id)
{
    for (int i = 0; i < state.layers.size(); ++i)
        if (state.layers[i].id == id)
            return i;
    return -1;
}

State erase(const State &state, const QPainterPath &area)
{
    State s = state;
    // A touched stroke goes as a whole, censor strokes included. Only the copy changes, so the
    // caller's state can stay in a history.
    s.layers.removeIf([&](const Layer &l) { return l.kind == Layer::Stroke && shape(l).intersects(area); });
    return s;
}

void paintLayer(QPainter &p, const Layer &l)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The true combines this with the painter's own transform; replacing it would lose the scale
    // that composite has set.
    p.setTransform(layerTransform(l), true);
    if (l.kind == Layer::Stroke) {
        p.setOpacity(p.opacity() * std::clamp(l.opacity, 0.0, 1.0));
        QPen pen(l.color, l.width,
                 l.tool == Paint::Dashed    ? Qt::DashLine
                 : l.tool == Paint::DashDot ? Qt::DashDotLine
                                            : Qt::SolidLine,
                 Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(l.fill && fillable(l.tool) ? QBrush(l.color) : Qt::NoBrush);
        p.drawPath(geometry(l));
    } else {
        const QRectF box = textRect(l);
        const bool dark = MyColors::isColorDark(l.color);
        QColor ink = l.color;
        if (l.kind == Layer::Text && l.background != TextBackground::None) {
            const QColor fillColour = l.background == TextBackground::Filled ? l.color : QColor(0, 0, 0, 130);
            // Text on a box of its own colour would vanish, so it turns white or black; on the
            // translucent box it keeps its colour.
            if (l.background == TextBackground::Filled)
                ink = dark ? QColor(Qt::white) : QColor(Qt::black);
            p.setPen(Qt::NoPen);
            p.setBrush(fillColour);
            p.drawRoundedRect(box, l.fontSize * 0.25, l.fontSize * 0.25);
        }
        p.setFont(layerFont(l));
        p.setPen(ink);
        QTextOption opt(l.align | Qt::AlignVCenter);
        opt.setTextDirection(Qt::RightToLeft);
        opt.setWrapMode(QTextOption::NoWrap);
        const double pad = textPadding(l);
        p.drawText(box.adjusted(pad, pad, -pad, -pad), l.text, opt);
    }
    p.restore();
}

QImage adjusted(const QImage &picture, const State &state, double scale)
{
    QImage img = ImageTune::tune(picture, state.tune, scale);
    if (state.filter > 0)
        img = ImageTune::filter(img, state.filter);
    // The radius counts pixels of the opened picture, so a half-size copy gets half the radius and
    // looks alike.
    if (state.blur > 0)
        img = ImageTune::gaussianBlur(img, state.blur * scale);
    return img;
}

QImage composite(const QImage &adjustedPicture, const State &state, double scale)
{
    if (state.layers.isEmpty())
        return adjustedPicture;
    QImage canvas = adjustedPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSizeF opened = QSizeF(canvas.size()) / std::max(scale, 1e-9);
    QPainter p(&canvas);
    p.scale(scale, scale);
    for (const Layer &l : state.layers) {
        if (l.kind == Layer::Stroke && isCensor(l.tool)) {
            // A censor stroke alters what is drawn so far, lower layers included, while later
            // layers stay sharp above it. Painting ends first, so that the canvas can be read as
            // an image.
            p.end();
            const double strength = censorStrength(opened) * scale;
            const QImage effect = l.tool == Paint::Pixelate
                                      ? ImageTune::pixelate(canvas, std::max(2, int(std::lround(strength))))
                                      : ImageTune::gaussianBlur(canvas, std::max(1.0, strength));
            // begin() resets the painter, so the hint and, further down, the scale are set again.
            // Until then it works in canvas pixels, which is why the clip path is scaled by hand
            // and the effect is drawn at (0, 0).
            p.begin(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipPath(QTransform::fromScale(scale, scale).map(shape(l)));
            p.drawImage(0, 0, effect);
            p.setClipping(false);
            p.scale(scale, scale);
            continue;
        }
        paintLayer(p, l);
    }
    p.end();
    return canvas;
}

QImage render(const QImage &picture, const State &state)
{
    return ImageCrop::apply(composite(adjusted(picture, state), state), state.crop);
}

QSize shownSize(const QSize &picture, const ImageCrop::Edit &edit)
{
    return ImageCrop::cropPixels(ImageCrop::shownSize(picture, edit), edit).size();
}

QTransform shownToPicture(const QSize &picture, const ImageCrop::Edit &edit)
{
    // Builds the way from the opened picture to the finished one, each product adding a later
    // step, and inverts it at the end. The steps must match ImageCrop::oriented and cropPixels, or
    // points land beside the place where they are seen.
    QTransform t;
    QSizeF size = picture;
    if (edit.mirrored)
        t = t * QTransform(-1, 0, 0, 1, size.width(), 0);
    for (int k = 0; k < ((edit.quarterTurns % 4) + 4) % 4; ++k) {
        // One clockwise turn maps (x, y) to (height - y, x): in 400 × 300 the corner (0, 0) goes
        // to (300, 0). The sides then swap, because the next turn starts from a 300 × 400 picture.
        t = t * QTransform(0, 1, -1, 0, size.height(), 0);
        size.transpose();
    }
    const QRect px = ImageCrop::cropPixels(ImageCrop::shownSize(picture, edit), edit);
    t = t * QTransform::fromTranslate(-px.x(), -px.y());
    return t.inverted();
}

} // namespace ImageEdit
