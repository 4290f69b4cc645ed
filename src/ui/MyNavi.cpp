/*
 * Keeps pages in a QStackedWidget whose last widget is the top page, and a shared pointer to the
 * root navigator. Pushing and popping change the stack and then call showTop, which switches page,
 * moves the focus and emits topChanged. Callbacks wait in m_onPopped under their page and run at
 * most once, after the page has left the stack.
 */
#include "ui/MyNavi.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
QPointer<MyNavi> &rootNavi()
{
    // The QPointer turns null by itself when the navigator is destroyed.
    static QPointer<MyNavi> navi;
    return navi;
}
} // namespace

MyNavi::MyNavi(QWidget *parent) : QStackedWidget(parent) { }

MyNavi::~MyNavi()
{
    // Another navigator may have become the root by now; that one must stay.
    if (rootNavi() == this)
        rootNavi() = nullptr;
}

MyNavi *MyNavi::navi() { return rootNavi(); }

void MyNavi::setNavi(MyNavi *navigator) { rootNavi() = navigator; }

void MyNavi::push(QWidget *page, PopCallback onPopped)
{
    if (!page)
        return;
    if (onPopped)
        m_onPopped.insert(page, std::move(onPopped));
    addWidget(page);
    showTop();
}

bool MyNavi::pop(const QVariant &result)
{
    if (count() <= 1)
        return false;
    QWidget *page = top();
    // Taken out before the page goes, and run only once the new top is shown, so the callback can
    // push a further page.
    const PopCallback callback = m_onPopped.take(page);
    discard(page);
    showTop();
    if (callback)
        callback(result);
    return true;
}

bool MyNavi::remove(QWidget *page, const QVariant &result)
{
    if (!page || indexOf(page) < 0 || count() <= 1)
        return false;
    if (page == top())
        return pop(result);
    const PopCallback callback = m_onPopped.take(page);
    discard(page);
    if (callback)
        callback(result);
    return true;
}

void MyNavi::pushReplacement(QWidget *page)
{
    if (!page)
        return;
    // Read before addWidget, which makes the new page the top.
    QWidget *old = top();
    addWidget(page);
    showTop();
    if (old) {
        // A replaced page's callback is dropped without being run.
        m_onPopped.remove(old);
        discard(old);
    }
}

void MyNavi::pushAndRemoveAll(QWidget *page)
{
    if (!page)
        return;
    addWidget(page);
    showTop();
    // The new page was added at the end, so index 0 is an old page until one is left.
    while (count() > 1) {
        QWidget *old = widget(0);
        m_onPopped.remove(old);
        discard(old);
    }
}

void MyNavi::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && count() > 1) {
        event->accept();
        pop();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}

QWidget *MyNavi::top() const { return count() ? widget(count() - 1) : nullptr; }

void MyNavi::showTop()
{
    QWidget *page = top();
    if (!page)
        return;
    setCurrentWidget(page);
    // The page's own shortcuts (save, print, leave) need the focus inside it.
    if (!page->isAncestorOf(QApplication::focusWidget())) {
        if (QWidget *first = page->focusWidget())
            first->setFocus();
        else
            page->setFocus();
    }
    emit topChanged(page);
}

void MyNavi::discard(QWidget *page)
{
    // removeWidget does not delete the page. The deletion is deferred so that a page can close
    // itself from its own handler.
    removeWidget(page);
    page->hide();
    page->deleteLater();
}
