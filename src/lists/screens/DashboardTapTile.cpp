/*
 * Runs the stored action on a left-button release or a direct call to tap(); an empty action does
 * nothing.
 */
#include "lists/screens/DashboardTapTile.h"

#include <QMouseEvent>

DashboardTapTile::DashboardTapTile(const QString &title, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_title(title), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void DashboardTapTile::tap()
{
    if (m_onTap)
        m_onTap();
}

void DashboardTapTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the tile before releasing cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}
