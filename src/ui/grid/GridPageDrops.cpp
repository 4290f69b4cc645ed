/*
 * Takes drags that carry URLs once a hover callback is set; entering checks the payload and moving
 * does not, because Qt sends moves only to a widget that accepted the enter.
 */
#include "ui/grid/GridPage.h"

#include <QDragEnterEvent>
#include <QMimeData>

void GridPage::setFileDrags(std::function<void(const QPoint &)> hover, std::function<void()> leave)
{
    m_dragHover = std::move(hover);
    m_dragLeave = std::move(leave);
}

void GridPage::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_dragHover || !event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    m_dragHover(event->position().toPoint());
}

void GridPage::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_dragHover)
        return;
    event->acceptProposedAction();
    m_dragHover(event->position().toPoint());
}

void GridPage::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_dragLeave)
        m_dragLeave();
}
