#pragma once

#include <QColor>
#include <QToolButton>

class QVariantAnimation;

// The sun / moon switch of a bar. When the glyph it shows changes, the new one turns by half a
// turn and grows into place in 360 ms while the one it leaves turns back and shrinks away: the
// sun between a full and a half turn, the moon between a half and a full turn.
class ThemeIconButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int turnMs = 360;

    // `turnIn`: the glyph arrives turning (the other one leaving), as after a change.
    ThemeIconButton(bool moon, bool turnIn, QWidget *parent = nullptr);

    bool moon() const { return m_moon; }
    // Shows the moon or the sun; a change turns the glyphs unless `animate` is off.
    void setMoon(bool moon, bool animate = true);
    void setGlyphColor(const QColor &color);

    // 0 when the turn starts, 1 when the glyph stands in place.
    double progress() const { return m_progress; }
    // The shown glyph's turn (in whole turns) and scale now.
    double turns() const { return turnsOf(m_moon, m_progress); }
    double glyphScale() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static double turnsOf(bool moon, double in) { return moon ? 0.5 + 0.5 * in : 1.0 - 0.5 * in; }
    void startTurn();
    void paintGlyph(QPainter &p, bool moon, double in) const;

    bool m_moon;
    double m_progress = 1.0;
    QColor m_color;
    QVariantAnimation *m_turn = nullptr;
};
