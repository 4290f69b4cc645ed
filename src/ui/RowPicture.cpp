/*
 * Draws a picture file into a list row by way of the application's pixmap cache, reading the disk
 * only when the cache lacks that file at that size.
 */
#include "ui/RowPicture.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

bool RowPicture::paint(QPainter *p, const QRect &square, const QString &file, qreal radius)
{
    // Keyed by size as well: two lists may draw one file at different sizes.
    const QString key = file + u'#' + QString::number(square.width()) + u'x' + QString::number(square.height());
    QPixmap picture;
    // The cache is asked first, so a hit never checks the file. A missing or unreadable file
    // leaves the picture null and is tried again at the next paint.
    if (!QPixmapCache::find(key, &picture) && QFileInfo::exists(file) && picture.load(file)) {
        picture = picture.scaled(square.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmapCache::insert(key, picture);
    }
    if (picture.isNull())
        return false;
    // The clip must not outlast the picture, or the rest of the row would be cut to it.
    p->save();
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    p->setClipPath(clip);
    p->drawPixmap(square, picture);
    p->restore();
    return true;
}
