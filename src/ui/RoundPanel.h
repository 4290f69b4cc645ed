#pragma once

#include <QColor>
#include <QWidget>

// A panel painted as a rounded rectangle of one colour. Painted rather than styled: a style
// sheet on an ancestor re-polishes the kit's texts inside and drops the colours set on them.
class RoundPanel : public QWidget
{
public:
    RoundPanel(const QColor &color, qreal radius, QWidget *parent = nullptr);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color;
    qreal m_radius;
};
