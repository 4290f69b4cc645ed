/*
 * Draws a repeated picture by painting it once into a pixmap and copying that afterwards. draw
 * works out where the rectangle falls on the device's pixels, looks up the pixmap for that size,
 * ratio and pixel fraction, and on a miss lets `paint` fill a new one first.
 */
#include "ui/grid/GridLooks.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <cmath>

namespace {

// Room around a picture for a pen reaching over the rectangle's edge.
constexpr int kGridLooksPad = 2;
// Kept pictures beyond this are dropped all at once.
constexpr qsizetype kGridLooksMax = 256;

} // namespace

void GridLooks::draw(QPainter *p, const QRectF &rect, const QString &look,
                     const std::function<void(QPainter &, const QRectF &)> &paint)
{
    if (p->transform().type() > QTransform::TxTranslate || rect.isEmpty()) {
        paint(*p, rect);
        return;
    }
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Painted at the rectangle's own fraction of a device pixel.
    const QPointF at = p->transform().map(rect.topLeft()) * ratio;
    // At ratio 2 a left edge mapped to 10.25 gives 20.5: whole 20, part 0.5. A width of 16 needs
    // ceil((16 + 4) * 2 + 0.5) = 41 pixels and is painted from 0.25 + 2 = 2.25; the pixmap goes to
    // 20 / 2 - 2 = 8, which puts the edge at 10.25 again.
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    const QPointF part = at - whole;
    const QString key = look + u'|' + QString::number(rect.width()) + u'x' + QString::number(rect.height()) + u'|'
                        + QString::number(part.x()) + u',' + QString::number(part.y()) + u'|' + QString::number(ratio);
    auto it = m_pictures.constFind(key);
    if (it == m_pictures.constEnd()) {
        if (m_pictures.size() >= kGridLooksMax)
            m_pictures.clear();
        QPixmap pixmap(int(std::ceil((rect.width() + 2 * kGridLooksPad) * ratio + part.x())),
                       int(std::ceil((rect.height() + 2 * kGridLooksPad) * ratio + part.y())));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(painter, QRectF(part / ratio + QPointF(kGridLooksPad, kGridLooksPad), rect.size()));
        }
        it = m_pictures.insert(key, pixmap);
    }
    p->save();
    // `whole` already contains the painter's translation, which must not be applied a second time.
    p->resetTransform();
    p->drawPixmap(whole / ratio - QPointF(kGridLooksPad, kGridLooksPad), *it);
    p->restore();
}
