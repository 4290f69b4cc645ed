/*
 * Paints a shadow, then the panel over it, then the border, and reserves the room for them through
 * the widget's contents margins, which a layout set on the card respects.
 */
#include "lists/screens/DashboardCard.h"

#include "core/G.h"
#include "core/MyColors.h"

#include <QPainter>
#include <QPainterPath>

DashboardCard::DashboardCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardCard"));
    // These margins must match the panel rectangle in paintEvent; the 2 extra at the bottom go to
    // the downward shadow.
    setContentsMargins(kShadow, kShadow, kShadow, kShadow + 2);
}

QColor DashboardCard::borderColor()
{
    return MyColors::withAlpha(MyColors::bg_gray(), G::selected_theme_id == 1 ? 0.28 : 0.22);
}

void DashboardCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow - 2);
    if (G::selected_theme_id != 1) {
        // A few widening, fading outlines below the panel make the shadow.
        for (int i = 1; i <= kShadow; ++i) {
            // At i = 4 the outline is 2 px wider on either side, 4 px lower and has radius 10. The
            // layers overlap, so the shadow is darkest next to the panel.
            QPainterPath s;
            s.addRoundedRect(panel.adjusted(-i * 0.5, 0, i * 0.5, i), 8 + i * 0.5, 8 + i * 0.5);
            p.fillPath(s, QColor(0, 0, 0, 10));
        }
    }
    QPainterPath path;
    // The half-pixel inset puts the 1 px border on whole pixels instead of blurring it over two.
    path.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, MyColors::bg_white());
    p.setPen(QPen(borderColor(), 1));
    p.drawPath(path);
}
