#include "MyIcons.h"

#include <QIconEngine>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

namespace {

constexpr double kGrid = 24.0;
constexpr double kStroke = 2.2;

class PathIconEngine final : public QIconEngine
{
public:
    PathIconEngine(MyIcons::Kind kind, QColor color, int size)
        : m_kind(kind), m_color(color), m_size(size)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4f);
        MyIcons::paint(m_kind, *painter, rect, c);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        return QPixmap::fromImage(img);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(m_size, m_size)};
    }

    QIconEngine *clone() const override { return new PathIconEngine(m_kind, m_color, m_size); }

    QString key() const override { return QStringLiteral("kestrova-path"); }

private:
    MyIcons::Kind m_kind;
    QColor m_color;
    int m_size;
};

QPen strokePen(const QColor &color)
{
    QPen pen(color, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawOne(QPainterPath &path, double x, double top)
{
    path.moveTo(x - 2.5, top + 2);
    path.lineTo(x, top);
    path.lineTo(x, top + 7);
}

void drawNine(QPainterPath &path, double x, double top)
{
    // A loop on top and a stem that bends back at the foot.
    path.addEllipse(QPointF(x, top + 2.3), 2.3, 2.3);
    path.moveTo(x + 2.3, top + 2.3);
    path.lineTo(x + 2.3, top + 5);
    path.quadTo(x + 2.3, top + 7, x - 1.8, top + 7);
}

QPainterPath sortPath(bool ascending)
{
    QPainterPath p;
    const double x = 7.5;
    if (ascending) {
        drawOne(p, x, 3);
        drawNine(p, x, 14);
    } else {
        drawNine(p, x, 3);
        drawOne(p, x, 14);
    }
    p.moveTo(17.5, 4);
    p.lineTo(17.5, 20);
    p.moveTo(14, 16.5);
    p.lineTo(17.5, 20);
    p.lineTo(21, 16.5);
    return p;
}

QPainterPath mandeHesabPath()
{
    QPainterPath p;
    const QRectF circle(3, 3, 18, 18);
    // Qt angles run counter-clockwise from three o'clock: the solid arc leaves out the upper
    // left quarter (90°..180°), which gets three short strokes instead.
    p.arcMoveTo(circle, 180);
    p.arcTo(circle, 180, 270);
    for (double start : {98.0, 123.0, 148.0}) {
        p.arcMoveTo(circle, start);
        p.arcTo(circle, start, 14);
    }
    p.moveTo(9, 9);
    p.lineTo(15, 15);
    p.moveTo(15, 9);
    p.lineTo(9, 15);
    return p;
}

QPainterPath tasviyePath()
{
    QPainterPath circle;
    circle.addEllipse(QPointF(12, 12), 10, 10);
    QPainterPath check;
    check.moveTo(7.5, 12.3);
    check.lineTo(10.5, 15.3);
    check.lineTo(16.8, 9);
    QPainterPathStroker stroker;
    stroker.setWidth(2.4);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return circle.subtracted(stroker.createStroke(check));
}

} // namespace

int MyIcons::defaultSize(Kind kind) { return kind == Kind::MandeHesab ? 14 : 16; }

void MyIcons::paint(Kind kind, QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / kGrid, rect.height() / kGrid);
    switch (kind) {
    case Kind::Tasviye:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(tasviyePath());
        break;
    case Kind::MandeHesab:
        painter.setPen(strokePen(color));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mandeHesabPath());
        break;
    case Kind::Sort19:
    case Kind::Sort91:
        painter.setPen(strokePen(color));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(sortPath(kind == Kind::Sort19));
        break;
    }
    painter.restore();
}

QIcon MyIcons::mande_hesab(const QColor &color)
{
    return QIcon(new PathIconEngine(Kind::MandeHesab, color, defaultSize(Kind::MandeHesab)));
}

QIcon MyIcons::tasviye(const QColor &color, int size)
{
    return QIcon(new PathIconEngine(Kind::Tasviye, color, size));
}

QIcon MyIcons::sort19(const QColor &color)
{
    return QIcon(new PathIconEngine(Kind::Sort19, color, defaultSize(Kind::Sort19)));
}

QIcon MyIcons::sort91(const QColor &color)
{
    return QIcon(new PathIconEngine(Kind::Sort91, color, defaultSize(Kind::Sort91)));
}
