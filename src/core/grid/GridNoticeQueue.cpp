/*
 * Shows posted texts in turn; whether the single-shot timer is running decides if a new text shows
 * now or waits.
 */
#include "core/grid/GridNoticeQueue.h"

GridNoticeQueue::GridNoticeQueue(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kShowMs);
    connect(&m_timer, &QTimer::timeout, this, &GridNoticeQueue::next);
}

void GridNoticeQueue::post(const QString &text)
{
    if (text.isEmpty())
        return;
    if (m_timer.isActive()) {
        m_waiting.append(text);
        return;
    }
    m_current = text;
    m_timer.start();
    emit shown(text);
}

void GridNoticeQueue::next()
{
    // The timer has already stopped here, so the next post shows at once.
    if (m_waiting.isEmpty()) {
        m_current.clear();
        emit hidden();
        return;
    }
    m_current = m_waiting.takeFirst();
    m_timer.start();
    emit shown(m_current);
}
