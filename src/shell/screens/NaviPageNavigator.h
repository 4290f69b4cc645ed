#pragma once

#include "ui/PageNavigator.h"

#include <QPointer>

class MyNavi;

// The root navigator as the screen services (Common::openActivity, replaceStack …) use it.
class NaviPageNavigator : public PageNavigator
{
public:
    explicit NaviPageNavigator(MyNavi *navi) : m_navi(navi) {}

    void push(QWidget *page) override;
    void pop() override;
    void close(QWidget *page) override;
    void replaceAll(QWidget *page) override;
    QWidget *top() const override;
    int count() const override;

private:
    QPointer<MyNavi> m_navi;
};
