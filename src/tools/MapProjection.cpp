/*
 * Converts between coordinates, world pixels and view pixels. The camera methods work on pixel
 * offsets from the centre, turned by the rotation on the way to the screen and turned back on the
 * way from it.
 */
#include "tools/MapProjection.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace MapProjection {

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

QPointF project(const GeoPoint &point, double zoom)
{
    const double size = worldSize(zoom);
    // The clamp keeps the logarithm below finite, as the projection runs to infinity at the poles.
    const double lat = std::clamp(point.latitude, -kMaxLatitude, kMaxLatitude) * M_PI / 180.0;
    const double x = (point.longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * size;
    return {x, y};
}

GeoPoint unproject(const QPointF &pixel, double zoom)
{
    const double size = worldSize(zoom);
    // Longitude is not wrapped, so a pixel beyond the world's edge gives a value outside ±180.
    const double lon = pixel.x() / size * 360.0 - 180.0;
    const double n = M_PI * (1.0 - 2.0 * pixel.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / M_PI;
    return {std::clamp(lat, -kMaxLatitude, kMaxLatitude), lon};
}

QPoint tileOf(const GeoPoint &point, int z)
{
    const QPointF p = project(point, z);
    // Longitude 180 falls on the far edge: at z = 1 it projects to 512, tile 2, which is held to
    // 1.
    const int last = (1 << z) - 1;
    return {std::clamp(int(std::floor(p.x() / kTileSize)), 0, last),
            std::clamp(int(std::floor(p.y() / kTileSize)), 0, last)};
}

double wrapLongitude(double longitude)
{
    // fmod keeps the sign: −190 gives −10, then 350, and finally 170.
    double l = std::fmod(longitude + 180.0, 360.0);
    if (l < 0)
        l += 360.0;
    return l - 180.0;
}

} // namespace MapProjection

namespace {
QTransform turn(double degrees)
{
    QTransform t;
    t.rotate(degrees);
    return t;
}
} // namespace

QPointF MapCamera::toScreen(const GeoPoint &point, const QSizeF &view) const
{
    const QPointF offset = MapProjection::project(point, zoom) - MapProjection::project(center, zoom);
    return turn(rotation).map(offset) + QPointF(view.width() / 2, view.height() / 2);
}

GeoPoint MapCamera::fromScreen(const QPointF &screen, const QSizeF &view) const
{
    const QPointF offset = turn(-rotation).map(screen - QPointF(view.width() / 2, view.height() / 2));
    return MapProjection::unproject(MapProjection::project(center, zoom) + offset, zoom);
}

MapCamera MapCamera::keeping(const GeoPoint &point, const QPointF &screen, const QSizeF &view) const
{
    const QPointF offset = turn(-rotation).map(screen - QPointF(view.width() / 2, view.height() / 2));
    MapCamera c = *this;
    c.center = MapProjection::unproject(MapProjection::project(point, zoom) - offset, zoom);
    return c;
}
