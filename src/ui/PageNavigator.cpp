/*
 * Runs a page stack over a QStackedWidget whose last index is the top page; once that widget has
 * gone, the operations do nothing and the queries give null or 0.
 */
#include "ui/PageNavigator.h"

void StackedPageNavigator::push(QWidget *page)
{
    if (!m_stack || !page)
        return;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    page->setFocus();
}

void StackedPageNavigator::pop()
{
    if (QWidget *t = top())
        close(t);
}

void StackedPageNavigator::close(QWidget *page)
{
    if (!m_stack || !page || m_stack->indexOf(page) < 0)
        return;
    m_stack->removeWidget(page);
    page->hide();
    // removeWidget leaves the page alive, so it is deleted here, and later, because the call may
    // come from one of the page's own handlers.
    page->deleteLater();
    if (m_stack->count() > 0)
        m_stack->setCurrentIndex(m_stack->count() - 1);
}

void StackedPageNavigator::replaceAll(QWidget *page)
{
    if (!m_stack)
        return;
    while (m_stack->count() > 0) {
        QWidget *w = m_stack->widget(0);
        m_stack->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    push(page);
}

QWidget *StackedPageNavigator::top() const
{
    return (m_stack && m_stack->count() > 0) ? m_stack->widget(m_stack->count() - 1) : nullptr;
}

int StackedPageNavigator::count() const { return m_stack ? m_stack->count() : 0; }
