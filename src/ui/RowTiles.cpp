/*
 * Paints a part of a row from a cached tile when a plain copy can stand in for painting, and
 * directly otherwise. The painter's state is tested first; then the tile is looked up by name,
 * painted on a miss and copied to the rectangle's corner.
 */
#include "ui/RowTiles.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTransform>

#include <cmath>

namespace RowTiles {

void paint(QPainter *p, const QRect &rect, const QColor &under, const QString &key,
           const std::function<void(QPainter &painter, const QRect &at)> &draw)
{
    const QTransform &t = p->deviceTransform();
    // A shift of 12 pixels passes, one of 12.5 does not: its antialiased edges would fall
    // differently inside the pixels.
    const bool wholeShift =
        t.type() <= QTransform::TxTranslate && std::floor(t.dx()) == t.dx() && std::floor(t.dy()) == t.dy();
    const qreal ratio = p->device() ? p->device()->devicePixelRatio() : 1.0;
    if (!wholeShift || under.alpha() != 255 || rect.isEmpty() || ratio != std::floor(ratio)
        || p->compositionMode() != QPainter::CompositionMode_SourceOver || p->opacity() != 1.0) {
        // Moving the origin gives the callback the same rectangle at (0, 0) as on a tile.
        p->save();
        p->translate(rect.topLeft());
        draw(*p, QRect(QPoint(0, 0), rect.size()));
        p->restore();
        return;
    }
    const QString name = QStringLiteral("RowTiles|%1|%2x%3|%4|%5|%6")
                             .arg(key)
                             .arg(rect.width())
                             .arg(rect.height())
                             .arg(under.rgba(), 0, 16)
                             .arg(ratio)
                             .arg(int(p->renderHints()));
    QPixmap tile;
    if (!QPixmapCache::find(name, &tile)) {
        // The pixmap is sized in device pixels, 48 by 48 for a part of 24 at ratio 2; setting the
        // ratio lets the callback keep drawing in logical units.
        tile = QPixmap(rect.size() * ratio);
        tile.setDevicePixelRatio(ratio);
        tile.fill(under);
        QPainter tp(&tile);
        tp.setRenderHints(p->renderHints());
        tp.setFont(p->font());
        draw(tp, QRect(QPoint(0, 0), rect.size()));
        tp.end();
        QPixmapCache::insert(name, tile);
    }
    p->drawPixmap(rect.topLeft(), tile);
}

} // namespace RowTiles
