#pragma once

#include "ui/PageNavigator.h"

class MyNavi;

// The screen services' page stack on the program's root navigator. It follows MyNavi::navi()
// at each call, so it stays right when the root view is rebuilt; with no root navigator every
// operation does nothing (a page handed to it is deleted, as nobody else owns it).
class MyNaviPages : public PageNavigator
{
public:
    MyNaviPages() = default;
    // Bound to one navigator instead of the root one.
    explicit MyNaviPages(MyNavi *navi);

    void push(QWidget *page) override;
    // The root page stays: popping or closing the last page is refused, as MyNavi refuses it.
    void pop() override;
    void close(QWidget *page) override;
    void replaceAll(QWidget *page) override;
    QWidget *top() const override;
    int count() const override;

private:
    MyNavi *navi() const;

    bool m_bound = false;
    QPointer<MyNavi> m_navi;
};
