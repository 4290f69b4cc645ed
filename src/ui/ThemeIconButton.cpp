/*
 * Draws a sun or moon glyph over a tool button's own panel and turns one into the other when the
 * state changes. The animation only moves m_progress from 0 to 1 and asks for repaints. Painting
 * derives both glyphs from that number and m_moon, which already names the arriving glyph while
 * the turn runs.
 */
#include "ui/ThemeIconButton.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVariantAnimation>

ThemeIconButton::ThemeIconButton(bool moon, bool turnIn, QWidget *parent)
    : QToolButton(parent), m_moon(moon), m_color(MyColors::text_always_white())
{
    setFixedSize(36, 36);
    setIconSize(QSize(20, 20));
    if (turnIn)
        startTurn();
}

void ThemeIconButton::setMoon(bool moon, bool animate)
{
    if (moon == m_moon)
        return;
    m_moon = moon;
    if (animate) {
        startTurn();
    } else {
        // A turn still running would write its next value over the 1.0 set below.
        if (m_turn)
            m_turn->stop();
        m_progress = 1.0;
        update();
    }
}

void ThemeIconButton::setGlyphColor(const QColor &color)
{
    m_color = color;
    update();
}

void ThemeIconButton::startTurn()
{
    if (!m_turn) {
        m_turn = new QVariantAnimation(this);
        m_turn->setObjectName(QStringLiteral("themeIconAnimation"));
        m_turn->setDuration(turnMs);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(1.0);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toDouble();
            update();
        });
    }
    // A change in mid-turn starts over from the glyph now leaving.
    m_turn->stop();
    m_progress = 0.0;
    m_turn->start();
    update();
}

void ThemeIconButton::paintEvent(QPaintEvent *)
{
    // The button's own panel (hover, press) without an icon, then the glyphs.
    QStylePainter sp(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.icon = QIcon();
    option.text.clear();
    sp.drawComplexControl(QStyle::CC_ToolButton, option);
    sp.setRenderHint(QPainter::Antialiasing);
    // Both glyphs share one angle: at progress 0.25 an arriving moon stands at 0.5 + 0.125 turns
    // and a quarter of its size, the leaving sun at 1 - 0.375, also 225 degrees, and three
    // quarters.
    if (m_progress < 1.0)
        paintGlyph(sp, !m_moon, 1.0 - m_progress);
    paintGlyph(sp, m_moon, m_progress);
}

void ThemeIconButton::paintGlyph(QPainter &p, bool moon, double in) const
{
    if (in <= 0.0)
        return;
    p.save();
    // With the origin at the centre, turning and scaling keep the glyph in place.
    p.translate(QRectF(rect()).center());
    p.rotate(turnsOf(moon, in) * 360.0);
    p.scale(in, in);
    const QSizeF box = iconSize();
    MyIcons::paint(moon ? MyIcons::Kind::Moon : MyIcons::Kind::Sun, p,
                   QRectF(QPointF(-box.width() / 2, -box.height() / 2), box), m_color);
    p.restore();
}
