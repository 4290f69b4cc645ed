/*
 * Collects pen, finger and mouse movements as strokes and draws them on a painter or into a PNG. A
 * pointer has to start a stroke before its moves count, and finishing ends the input but leaves
 * the stroke in the drawing. Painting works in logical pixels, and the PNG reuses it under a
 * scaled painter.
 */
#include "printing/SignatureDrawing.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

double SignatureDrawing::_strokeWidth(Pointer kind, double pressure)
{
    // Pressure 0 gives 2.5, 0.5 gives 4.25 and 1 gives 6; the clamp holds values outside that
    // range.
    if (kind == Pointer::Stylus)
        return std::clamp(pressure * 3.5 + 2.5, 2.5, 6.0);
    return 4.0;
}

bool SignatureDrawing::_startStroke(int pointerId, Pointer kind, const QPointF &pos, double pressure, bool primaryOnly)
{
    if (kind == Pointer::Mouse && !primaryOnly)
        return false;
    auto stroke = std::make_shared<_SignatureStroke>();
    stroke->width = _strokeWidth(kind, pressure);
    stroke->points << pos;
    // The same stroke object goes into both containers, so points added through the pointer's
    // entry appear in the drawing.
    m_active.insert(pointerId, stroke);
    m_strokes << stroke;
    ++m_changes;
    return true;
}

void SignatureDrawing::_continueStroke(int pointerId, const QPointF &pos)
{
    const auto it = m_active.constFind(pointerId);
    // Moves of a pointer with no stroke, such as a hovering mouse, change nothing.
    if (it == m_active.constEnd())
        return;
    (*it)->points << pos;
    ++m_changes;
}

void SignatureDrawing::_finishStroke(int pointerId)
{
    if (m_active.remove(pointerId) > 0)
        ++m_changes;
}

void SignatureDrawing::_clear()
{
    // Pointers still held down lose their stroke too; otherwise they would go on adding points to
    // one no longer drawn.
    m_active.clear();
    m_strokes.clear();
    ++m_changes;
}

void SignatureDrawing::paint(QPainter &p) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (const auto &s : m_strokes) {
        if (s->points.isEmpty())
            continue;
        QPen pen(Qt::black, s->width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        if (s->points.size() == 1) {
            // A circle of radius w/2 stroked w wide: a solid dot 2w across.
            p.setBrush(Qt::black);
            p.drawEllipse(s->points.first(), s->width / 2, s->width / 2);
            // Without this reset, later paths would be filled as shapes.
            p.setBrush(Qt::NoBrush);
            continue;
        }
        QPainterPath path(s->points.first());
        for (int i = 1; i < s->points.size(); ++i)
            path.lineTo(s->points[i]);
        p.drawPath(path);
    }
    p.restore();
}

std::optional<QByteArray> SignatureDrawing::toPng(const QSizeF &size, double pixelRatio) const
{
    // 100 by 50 at ratio 3 gives 300 by 150 pixels.
    const QSize pixels(int(std::lround(size.width() * pixelRatio)), int(std::lround(size.height() * pixelRatio)));
    if (pixels.isEmpty())
        return std::nullopt;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is encoded.
        QPainter p(&image);
        p.scale(pixelRatio, pixelRatio);
        paint(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}
