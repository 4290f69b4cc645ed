#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>

// A stack of pages: only the top page is shown. The root navigator, made by the root view, is
// reached from anywhere through MyNavi::navi(); every screen and dialog is opened on it.
class MyNavi : public QStackedWidget
{
    Q_OBJECT
public:
    using PopCallback = std::function<void(const QVariant &result)>;

    explicit MyNavi(QWidget *parent = nullptr);
    ~MyNavi() override;

    // The root navigator; null before the root view exists and after it is gone.
    static MyNavi *navi();
    static void setNavi(MyNavi *navigator);

    // Shows the page above the current one. onPopped runs with the page's result after the
    // page has been taken off the stack.
    void push(QWidget *page, PopCallback onPopped = {});
    // Takes the top page off and deletes it; refused (false) for the last page.
    bool pop(const QVariant &result = {});
    // Takes that page off wherever it lies (a page under others may close itself); the top one
    // as pop() does. Refused (false) for the last page and for a page not on the stack.
    bool remove(QWidget *page, const QVariant &result = {});
    // Puts the page in place of the top one.
    void pushReplacement(QWidget *page);
    // Makes the page the only one on the stack.
    void pushAndRemoveAll(QWidget *page);

    QWidget *top() const;
    int depth() const { return count(); }

signals:
    void topChanged(QWidget *page);

protected:
    // Esc that no page took (a page whose leaving asks first binds its own) closes the top page
    // as its back button does; the last page stays.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showTop();
    void discard(QWidget *page);

    QHash<QWidget *, PopCallback> m_onPopped;
};
