/*
 * Fills the widget's whole rectangle with its colour and no outline, leaving the corners outside
 * the radius unpainted.
 */
#include "ui/RoundPanel.h"

#include <QPainter>

RoundPanel::RoundPanel(const QColor &color, qreal radius, QWidget *parent)
    : QWidget(parent), m_color(color), m_radius(radius)
{ }

void RoundPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}
