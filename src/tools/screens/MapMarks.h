#pragma once

#include "core/GeoPoint.h"
#include "core/MyIcons.h"
#include "tools/screens/MapView.h"

#include <QColor>
#include <QList>

class QToolButton;
class QWidget;

// What both map screens draw over their maps.
namespace MapMarks {

// The two blue circles of a position: a light disc with a blue rim, a blue dot on top.
QList<CircleMarker> positionCircles(const GeoPoint &point);
// A round floating button, 56 pixels across.
QToolButton *floatingButton(MyIcons::Kind icon, const QColor &background, const QColor &iconColor,
                            const QString &tooltip, QWidget *parent);

} // namespace MapMarks
