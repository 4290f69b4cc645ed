/*
 * Paints a push button by hand: a rounded fill, darker while pressed, with glyph and caption
 * centred as one group. The size hint and the painting use the same constants and font metrics, so
 * they must change together.
 */
#include "ui/FilledButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kGlyph = 18, kGap = 6, kPadX = 12, kPadY = 8;
}

FilledButton::FilledButton(const QString &text, MyIcons::Kind glyph, const QColor &fill, const QColor &textColor,
                           QWidget *parent)
    : QPushButton(text, parent), m_glyph(glyph), m_fill(fill), m_text(textColor)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FilledButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const QSize textSize = fm.size(0, text());
    // A caption of 60 by 16 gives 60 + 18 + 6 + 24 = 108 wide and 18 + 16 = 34 high.
    return {textSize.width() + kGlyph + kGap + 2 * kPadX, std::max(textSize.height(), kGlyph) + 2 * kPadY};
}

QSize FilledButton::minimumSizeHint() const { return sizeHint(); }

void FilledButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_fill;
    if (isDown())
        fill = fill.darker(115);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(shape, fill);

    const QFontMetrics fm(font());
    const QSize textSize = fm.size(0, text());
    const int total = kGlyph + kGap + textSize.width();
    // In a button 200 wide, that caption makes a group of 84 starting at 58; right to left, the
    // text spans 58 to 118 and the glyph starts at 124. A narrow button still keeps the left
    // padding.
    const int left = std::max(kPadX, (width() - total) / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left: the glyph on the right, the caption to its left.
    const int glyphX = rtl ? left + total - kGlyph : left;
    const int textX = rtl ? left : left + kGlyph + kGap;
    MyIcons::paint(m_glyph, p, QRectF(glyphX, (height() - kGlyph) / 2.0, kGlyph, kGlyph), m_text);
    p.setPen(m_text);
    p.drawText(QRect(textX, 0, std::min(textSize.width(), width() - textX), height()),
               Qt::AlignVCenter | Qt::AlignHCenter | Qt::AlignAbsolute, text());
}
