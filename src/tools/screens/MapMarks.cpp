/*
 * Describes the circles that mark a position and makes a styled button; neither function keeps
 * state, and the caller places the button.
 */
#include "tools/screens/MapMarks.h"

#include <QToolButton>

namespace MapMarks {

namespace {
const QColor kBlue(0x21, 0x96, 0xf3);
} // namespace

QList<CircleMarker> positionCircles(const GeoPoint &point)
{
    QColor light = kBlue;
    light.setAlphaF(0.2f);
    // The order matters: MapView paints the list from first to last, so the dot has to come
    // second.
    return {CircleMarker{point, 10, light, 2, kBlue}, CircleMarker{point, 4, kBlue, 1, Qt::white}};
}

QToolButton *floatingButton(MyIcons::Kind icon, const QColor &background, const QColor &iconColor,
                            const QString &tooltip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setFixedSize(56, 56);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(MyIcons::icon(icon, iconColor, 24));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tooltip);
    // The radius of 28 is half the button's side, which makes it a circle.
    b->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:28px;}"
                                    "QToolButton:hover{background:%2;}")
                         .arg(background.name(), background.darker(108).name()));
    return b;
}

} // namespace MapMarks
