#include "ui/RowPicture.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace RowPicture {

bool paint(QPainter *painter, const QString &file, const QRect &rect, qreal radius)
{
    QPixmap picture;
    if (!QPixmapCache::find(file, &picture) && QFileInfo::exists(file) && picture.load(file)) {
        picture = picture.scaled(rect.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmapCache::insert(file, picture);
    }
    if (picture.isNull())
        return false;
    QPainterPath clip;
    if (radius < 0)
        clip.addEllipse(rect);
    else
        clip.addRoundedRect(rect, radius, radius);
    painter->save();
    painter->setClipPath(clip);
    painter->drawPixmap(rect, picture);
    painter->restore();
    return true;
}

} // namespace RowPicture
