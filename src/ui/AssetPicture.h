#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// The program's bundled pictures, named by their path under the resources
// ("assets/images/no_permission.png"). A picture we only have as a drawing (.svg) is drawn
// from it at the size asked, so a screen names the picture once whatever form it is kept in.
namespace AssetPicture {

// Scaled, keeping its shape, to the given height (or width); null when the picture is missing.
QPixmap toHeight(const QString &asset, int height);
QPixmap toWidth(const QString &asset, int width);

// Every name asked for that found no picture, since the last clear: a screen that names a
// picture we do not bundle shows a blank where it should be, so the gallery checks this.
QStringList missing();
void clearMissing();

} // namespace AssetPicture
