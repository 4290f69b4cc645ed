#pragma once

#include "core/GeoPoint.h"

#include <QPoint>
#include <QPointF>
#include <QSizeF>

// Web Mercator (EPSG:3857) on the standard web map tile grid: at zoom z the world is
// 256 · 2^z pixels square, tile (0, 0) at the top left (longitude −180, latitude +85.05…).
namespace MapProjection {

constexpr int kTileSize = 256;
constexpr double kMaxLatitude = 85.05112877980659;
constexpr double kMinZoom = 0;
constexpr double kMaxZoom = 20;
// Tiles are asked for up to this zoom; above it these are enlarged.
constexpr int kMaxTileZoom = 19;

double worldSize(double zoom);
// The point's position in world pixels at the zoom (latitude held within the projection).
QPointF project(const GeoPoint &point, double zoom);
GeoPoint unproject(const QPointF &pixel, double zoom);
// The tile that holds the point at the whole zoom z.
QPoint tileOf(const GeoPoint &point, int z);
// Longitude brought into [−180, 180).
double wrapLongitude(double longitude);

} // namespace MapProjection

// Where a map looks: the point at the middle of the view, the zoom and the turn of the map in
// degrees (clockwise, 0: north up).
struct MapCamera
{
    GeoPoint center;
    double zoom = 0;
    double rotation = 0;

    // The view's pixel that shows the point, and back, for a view of this size.
    QPointF toScreen(const GeoPoint &point, const QSizeF &view) const;
    GeoPoint fromScreen(const QPointF &screen, const QSizeF &view) const;
    // The camera moved so that the view's pixel `screen` shows `point` (the zoom and the turn
    // kept): what zooming or turning about the pointer needs.
    MapCamera keeping(const GeoPoint &point, const QPointF &screen, const QSizeF &view) const;
};
