#pragma once

#include <QByteArray>
#include <QString>

// The stand-in's map tiles: a 256-pixel PNG for every tile of the web map grid, a light square
// with its z/x/y drawn on it (in strokes, so no font is needed), served under
// "/tiles/{z}/{x}/{y}.png".
namespace StandInTiles {

inline const QString kPrefix = QStringLiteral("/tiles/");

// The PNG of the tile named by the path, or an empty array for any other path or a tile
// outside the grid.
QByteArray forPath(const QString &path);
QByteArray picture(int z, int x, int y);

} // namespace StandInTiles
