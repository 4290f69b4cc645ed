#pragma once

#include "ui/PageNavigator.h"

#include <QSize>
#include <QWidget>

#include <memory>

// A shown window holding the root page stack, as the main window gives it to the screens
// (Common::openActivity pushes there). It starts with one empty page under the screens.
class ScreenHost
{
public:
    explicit ScreenHost(QSize size = {800, 600});
    ~ScreenHost();

    QWidget *window() const { return m_window.get(); }
    StackedPageNavigator *navigator() const { return m_nav.get(); }
    QWidget *top() const { return m_nav->top(); }
    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(m_nav->top());
    }

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<StackedPageNavigator> m_nav;
};
