/*
 * Passes page operations on to the root navigator through a guarded pointer; once that navigator
 * is gone they do nothing, and the queries give null or 0.
 */
#include "shell/screens/NaviPageNavigator.h"

#include "shell/screens/MyNavi.h"

void NaviPageNavigator::push(QWidget *page)
{
    if (m_navi && page)
        m_navi->push(page);
}

void NaviPageNavigator::pop()
{
    if (m_navi)
        m_navi->pop();
}

void NaviPageNavigator::close(QWidget *page)
{
    if (!m_navi || !page || m_navi->indexOf(page) < 0)
        return;
    if (m_navi->top() == page) {
        m_navi->pop();
        return;
    }
    // The page is not on top, so a pop would remove the wrong one. deleteLater() lets a running
    // handler of this page return first.
    m_navi->removeWidget(page);
    page->hide();
    page->deleteLater();
}

void NaviPageNavigator::replaceAll(QWidget *page)
{
    if (m_navi && page)
        m_navi->pushAndRemoveAll(page);
}

QWidget *NaviPageNavigator::top() const { return m_navi ? m_navi->top() : nullptr; }
int NaviPageNavigator::count() const { return m_navi ? m_navi->depth() : 0; }
