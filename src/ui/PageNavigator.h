#pragma once

#include <QObject>
#include <QPointer>
#include <QStackedWidget>

// The root page stack as the screen services need it. The main window's navigator provides
// these operations; StackedPageNavigator is a plain one over a QStackedWidget. A page that
// leaves the stack is deleted (later), which is how callers hear that it has closed.
class PageNavigator
{
public:
    virtual ~PageNavigator() = default;
    virtual void push(QWidget *page) = 0;
    virtual void pop() = 0; // closes the top page
    virtual void close(QWidget *page) = 0; // closes that page (and nothing else)
    virtual void replaceAll(QWidget *page) = 0; // the page becomes the only one
    virtual QWidget *top() const = 0;
    virtual int count() const = 0;
};

class StackedPageNavigator : public PageNavigator
{
public:
    explicit StackedPageNavigator(QStackedWidget *stack) : m_stack(stack) { }
    void push(QWidget *page) override;
    void pop() override;
    void close(QWidget *page) override;
    void replaceAll(QWidget *page) override;
    QWidget *top() const override;
    int count() const override;
    QStackedWidget *stack() const { return m_stack; }

private:
    QPointer<QStackedWidget> m_stack;
};
