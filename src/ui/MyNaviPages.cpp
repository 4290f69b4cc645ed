/*
 * Forwards page operations to a MyNavi looked up at each call, deleting a page handed over for
 * showing when there is no navigator.
 */
#include "ui/MyNaviPages.h"

#include "ui/MyNavi.h"

MyNaviPages::MyNaviPages(MyNavi *navi) : m_bound(true), m_navi(navi) { }

// A bound object whose navigator has been destroyed gets null here; it does not fall back to the
// root one.
MyNavi *MyNaviPages::navi() const { return m_bound ? m_navi.data() : MyNavi::navi(); }

void MyNaviPages::push(QWidget *page)
{
    if (!page)
        return;
    if (MyNavi *n = navi())
        n->push(page);
    else
        page->deleteLater();
}

void MyNaviPages::pop()
{
    if (MyNavi *n = navi())
        n->pop();
}

void MyNaviPages::close(QWidget *page)
{
    if (MyNavi *n = navi())
        n->remove(page);
}

void MyNaviPages::replaceAll(QWidget *page)
{
    if (!page)
        return;
    if (MyNavi *n = navi())
        n->pushAndRemoveAll(page);
    else
        page->deleteLater();
}

QWidget *MyNaviPages::top() const
{
    MyNavi *n = navi();
    return n ? n->top() : nullptr;
}

int MyNaviPages::count() const
{
    MyNavi *n = navi();
    return n ? n->depth() : 0;
}
