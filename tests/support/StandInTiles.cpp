#include "StandInTiles.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace StandInTiles {

namespace {

// Seven segments a…g of a digit in a 10 × 18 box.
void drawDigit(QPainter &p, QPointF at, int digit)
{
    static const unsigned char segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    const double w = 10, h = 18, m = h / 2;
    const QLineF lines[7] = {{0, 0, w, 0}, {w, 0, w, m}, {w, m, w, h}, {0, h, w, h},
                             {0, m, 0, h}, {0, 0, 0, m}, {0, m, w, m}};
    for (int s = 0; s < 7; ++s)
        if (segments[digit] & (1 << s))
            p.drawLine(lines[s].translated(at));
}

void drawText(QPainter &p, QPointF at, const QString &text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            drawDigit(p, at, c.digitValue());
        else if (c == QLatin1Char('/'))
            p.drawLine(QLineF(at.x() + 8, at.y(), at.x() + 2, at.y() + 18));
        at.rx() += 16;
    }
}

} // namespace

QByteArray picture(int z, int x, int y)
{
    QImage img(256, 256, QImage::Format_RGB32);
    // A colour per column and row, so neighbouring tiles are told apart at a glance.
    img.fill(QColor::fromHsv((x * 37 + y * 71) % 360, 28, 250));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1));
        p.drawRect(QRectF(0.5, 0.5, 255, 255));
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5, Qt::SolidLine, Qt::RoundCap));
        const QString label = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
        const double width = label.size() * 16 - 6;
        drawText(p, QPointF((256 - width) / 2, 119), label);
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

QByteArray forPath(const QString &path)
{
    static const QRegularExpression re(QStringLiteral("^/tiles/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    const auto m = re.match(path);
    if (!m.hasMatch())
        return {};
    const int z = m.captured(1).toInt(), x = m.captured(2).toInt(), y = m.captured(3).toInt();
    if (z > 30 || x >= (1 << z) || y >= (1 << z))
        return {};
    return picture(z, x, y);
}

} // namespace StandInTiles
