/*
 * Draws two line glyphs, a framed landscape and a barcode, either straight onto a caller's painter
 * or into a transparent pixmap. Both shapes go through onGrid, which maps a 24 by 24 grid onto the
 * target rectangle and sets the pen, so their coordinates hold at any size. The pixmap overloads
 * share drawn, which sizes the image in device pixels and lets the drawing code work in logical
 * ones.
 */
#include "product/share/screens/ShareGlyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace ShareGlyphs {

namespace {

// Both are drawn on a 24-unit grid, stroked as the program's icons are.
void onGrid(QPainter &p, const QRectF &rect, const QColor &colour, const std::function<void(QPainter &)> &draw)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Moving before scaling keeps the corner in the caller's units. The pen is scaled too: in a
    // 48-pixel square its 2 units come out 4 pixels wide.
    p.translate(rect.topLeft());
    p.scale(rect.width() / 24.0, rect.height() / 24.0);
    QPen pen(colour, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p);
    p.restore();
}

} // namespace

void picture(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    onGrid(painter, rect, colour, [](QPainter &p) {
        // A framed landscape: a sun over two hills.
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
        p.drawEllipse(QPointF(15.5, 9), 1.8, 1.8);
        const QPointF hills[] = {{3.5, 17}, {8.5, 11.5}, {13, 16}, {15.5, 13.5}, {20.5, 18}};
        p.drawPolyline(hills, 5);
    });
}

void barcode(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    onGrid(painter, rect, colour, [colour](QPainter &p) {
        // Bars of several widths between four corner brackets.
        const QPointF corners[4][3] = {{{3, 8}, {3, 4}, {7, 4}},
                                       {{17, 4}, {21, 4}, {21, 8}},
                                       {{21, 16}, {21, 20}, {17, 20}},
                                       {{7, 20}, {3, 20}, {3, 16}}};
        for (const auto &c : corners)
            p.drawPolyline(c, 3);
        // The bars are filled without an outline: the 2-unit pen would add a unit on each side and
        // close the 1.5-unit gap between the first two.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const QRectF &bar :
             {QRectF(6.5, 7.5, 1.5, 9), QRectF(9.5, 7.5, 3, 9), QRectF(14, 7.5, 1.5, 9), QRectF(16.5, 7.5, 1, 9)})
            p.drawRect(bar);
    });
}

namespace {

QPixmap drawn(int size, qreal ratio, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    if (ratio <= 0)
        ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // A size of 40 at ratio 2 gives 80 by 80 pixels, still painted as 40 by 40.
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    draw(p, QRectF(0, 0, size, size));
    return out;
}

} // namespace

QPixmap pixmap(Kind kind, int size, const QColor &colour, qreal ratio)
{
    return drawn(size, ratio, [kind, colour](QPainter &p, const QRectF &r) {
        if (kind == Kind::Picture)
            picture(p, r, colour);
        else
            barcode(p, r, colour);
    });
}

QPixmap pixmap(MyIcons::Kind icon, int size, const QColor &colour, qreal ratio)
{
    return drawn(size, ratio, [icon, colour](QPainter &p, const QRectF &r) { MyIcons::paint(icon, p, r, colour); });
}

} // namespace ShareGlyphs
