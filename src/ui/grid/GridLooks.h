#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

// Small pictures a grid draws on many rows alike (a check box, a picture's frame), painted once
// per look, size, pixel ratio and fraction of a pixel into a pixmap and copied from then on: the
// copy matches the picture painted in place to the pixel.
class GridLooks
{
public:
    // Paints `paint` into `rect` through the kept pixmap of `look` (a text naming everything the
    // picture depends on: its kind and colours). A painter that scales or turns paints in place.
    void draw(QPainter *p, const QRectF &rect, const QString &look,
              const std::function<void(QPainter &, const QRectF &)> &paint);
    void clear() { m_pictures.clear(); }
    qsizetype size() const { return m_pictures.size(); }

private:
    QHash<QString, QPixmap> m_pictures;
};
