/*
 * Turns a resource name into a scaled pixmap, trying a raster picture first and then an SVG of the
 * same name. Names that yield neither go into one process-wide list until it is cleared.
 */
#include "ui/AssetPicture.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtGlobal>

namespace {
QStringList g_missing;

QString resourcePath(QString asset)
{
    if (asset.startsWith(QLatin1String(":/")))
        return asset;
    return QStringLiteral(":/") + asset;
}

QPixmap drawn(const QString &svgPath, int width, int height)
{
    QSvgRenderer r(svgPath);
    if (!r.isValid())
        return {};
    QSizeF size = r.defaultSize();
    if (size.isEmpty())
        size = QSizeF(1, 1);
    // A positive width decides and the height follows the drawing's shape; otherwise the height
    // decides. A 200 by 100 drawing at width 50 becomes 50 by 25, and neither side drops below 1.
    const QSize out = width > 0 ? QSize(width, qMax(1, qRound(width * size.height() / size.width())))
                                : QSize(qMax(1, qRound(height * size.width() / size.height())), height);
    QPixmap pm(out);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    r.render(&p);
    return pm;
}

QPixmap load(const QString &asset, int width, int height)
{
    const QString path = resourcePath(asset);
    const QPixmap pm(path);
    if (!pm.isNull())
        return width > 0 ? pm.scaledToWidth(width, Qt::SmoothTransformation)
                         : pm.scaledToHeight(height, Qt::SmoothTransformation);
    QString svg = path;
    // "a.png" and plain "a" both lead to "a.svg".
    if (svg.endsWith(QLatin1String(".png")))
        svg.chop(4);
    if (!svg.endsWith(QLatin1String(".svg")))
        svg += QLatin1String(".svg");
    QPixmap out = drawn(svg, width, height);
    if (out.isNull()) {
        qWarning("Missing picture %s", qPrintable(asset));
        // The warning repeats with each failed request, but the list holds a name once.
        if (!g_missing.contains(asset))
            g_missing << asset;
    }
    return out;
}
} // namespace

namespace AssetPicture {

QPixmap toHeight(const QString &asset, int height) { return load(asset, 0, height); }
QPixmap toWidth(const QString &asset, int width) { return load(asset, width, 0); }

QStringList missing() { return g_missing; }
void clearMissing() { g_missing.clear(); }

} // namespace AssetPicture
