#include "screens/ScreenHost.h"

#include "ui/CommonUi.h"

#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

ScreenHost::ScreenHost(QSize size) : m_window(std::make_unique<QWidget>())
{
    m_window->resize(size);
    auto *l = new QVBoxLayout(m_window.get());
    l->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QStackedWidget;
    l->addWidget(stack);
    m_nav = std::make_unique<StackedPageNavigator>(stack);
    Common::setHost(m_window.get(), m_nav.get());
    m_nav->push(new QWidget);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("screen host: the window was not exposed");
}

ScreenHost::~ScreenHost()
{
    Common::setHost(nullptr, nullptr);
    m_window.reset();
    m_nav.reset();
}
