/*
 * Checks page navigation by driving one stack of pages two ways: directly through the navigator,
 * and through the Common services that act on whichever navigator was last installed with setNavi.
 * Each test starts from a new window holding one page called "root", so the depths expected below
 * count from 1. Pages are opened with a callback that bumps a counter, then closed by key, call or
 * stack replacement, and the tests compare the counter, the depth and the page on top. Checks that
 * a page is gone come after drive::settle, since deletion need not be complete when the closing
 * call returns.
 */
#include "ui/MyNavi.h"
#include "screens/Settle.h"
#include "ui/CommonUi.h"
#include "ui/MyNaviPages.h"
#include "ui/MyPopup.h"

#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QtTest>

#include <memory>

// The screen services on the program's own root navigator, with no other host set.
class tst_NaviPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openActivityResumesOnce_data();
    void openActivityResumesOnce();
    void pageUnderAnotherClosesItself();
    void replaceStack();
    void rootPageStays();
    void escClosesASubPage();
    void servicesFollowTheRootView();

private:
    // Returns a page without a parent, so whoever it is handed to must take ownership. The object
    // name lets a test tell which page ended up on top.
    QWidget *page(const QString &name);

    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through Qt parenting, so it must not be deleted separately and dangles
    // once the window is reset.
    MyNavi *m_navi = nullptr;
};

QWidget *tst_NaviPages::page(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    return w;
}

void tst_NaviPages::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 400);
    m_navi = new MyNavi(m_window.get());
    m_navi->setGeometry(m_window->rect());
    m_navi->push(page(QStringLiteral("root")));
    // The Common calls in the tests reach m_navi only because of this line.
    MyNavi::setNavi(m_navi);
    m_window->show();
}

void tst_NaviPages::cleanup()
{
    // Takes the navigator and the pages still on it along, as they are children of the window.
    m_window.reset();
    drive::settle(3);
    // The factory is shared by the whole program, so the one set in replaceStack would otherwise
    // carry over into later tests.
    Common::setMainPageFactory({});
}

// Esc that reaches the navigator closes the top page, with the page's callback run as on its
// back button; a page that binds Esc itself keeps it, and the root page stays.
void tst_NaviPages::escClosesASubPage()
{
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QPointer<QWidget> sub = page(QStringLiteral("sub"));
    auto *field = new QLineEdit(sub);
    int popped = 0;
    m_navi->push(sub, [&](const QVariant &) { ++popped; });
    field->setFocus();
    // Sent to the field rather than to the navigator, so the test covers Esc pressed while a child
    // of the page is being edited.
    QTest::keyClick(field, Qt::Key_Escape);
    drive::settle(3);
    QVERIFY(!sub);
    QCOMPARE(popped, 1);
    QCOMPARE(m_navi->depth(), 1);

    QPointer<QWidget> asks = page(QStringLiteral("asks"));
    int asked = 0;
    auto *own = new QShortcut(QKeySequence(Qt::Key_Escape), asks);
    own->setContext(Qt::WidgetWithChildrenShortcut);
    connect(own, &QShortcut::activated, asks, [&] { ++asked; });
    m_navi->push(asks);
    QTest::keyClick(asks, Qt::Key_Escape);
    drive::settle(3);
    QCOMPARE(asked, 1);
    QVERIFY(asks);
    // Esc left this page open, so it is popped in code to get back to the root for the last check.
    m_navi->pop();
    drive::settle(3);

    QTest::keyClick(m_navi->top(), Qt::Key_Escape);
    drive::settle(3);
    QCOMPARE(m_navi->depth(), 1);
}

void tst_NaviPages::openActivityResumesOnce_data()
{
    // Three routes to the same result: whichever closes the page, its callback must run exactly
    // once.
    QTest::addColumn<QString>("how");
    QTest::newRow("closePage") << "close";
    QTest::newRow("navigator pop") << "pop";
    QTest::newRow("service pop") << "navigatorPop";
}

void tst_NaviPages::openActivityResumesOnce()
{
    QFETCH(QString, how);
    int resumed = 0;
    QPointer<QWidget> p = page(QStringLiteral("p"));
    Common::openActivity(p, [&] { ++resumed; });
    QCOMPARE(m_navi->top(), p.data());
    QCOMPARE(m_navi->depth(), 2);
    // The service and the navigator must agree on the size: root plus p makes 2.
    QCOMPARE(Common::navigator()->count(), 2);
    if (how == QLatin1String("close")) {
        Common::closePage(p);
        Common::closePage(p); // a second close changes nothing
    } else if (how == QLatin1String("pop")) {
        QVERIFY(m_navi->pop());
    } else {
        Common::navigator()->pop();
    }
    drive::settle(3);
    QVERIFY(!p);
    QCOMPARE(resumed, 1);
    QCOMPARE(m_navi->depth(), 1);
    QCOMPARE(m_navi->top()->objectName(), QStringLiteral("root"));
}

void tst_NaviPages::pageUnderAnotherClosesItself()
{
    int resumedA = 0;
    int resumedB = 0;
    QPointer<QWidget> a = page(QStringLiteral("a"));
    QPointer<QWidget> b = page(QStringLiteral("b"));
    Common::openActivity(a, [&] { ++resumedA; });
    Common::openActivity(b, [&] { ++resumedB; });
    // Closes from the middle of root, a, b. Depth goes from 3 to 2, a's callback runs although a
    // was not on top, and b stays in view with its own callback not run.
    Common::closePage(a);
    drive::settle(3);
    QVERIFY(!a);
    QCOMPARE(resumedA, 1);
    QCOMPARE(resumedB, 0);
    QCOMPARE(m_navi->depth(), 2);
    QCOMPARE(m_navi->top(), b.data());
    QCOMPARE(m_navi->currentWidget(), b.data());
    // A page that is not on the stack is left alone.
    auto stray = std::make_unique<QWidget>();
    Common::closePage(stray.get());
    QCOMPARE(m_navi->depth(), 2);
}

void tst_NaviPages::replaceStack()
{
    int resumed = 0;
    // Must be set before closeAllOpenMainPage, which gets the new bottom page from it.
    Common::setMainPageFactory([this] { return page(QStringLiteral("main")); });
    Common::openActivity(page(QStringLiteral("x")), [&] { ++resumed; });
    Common::openActivity(page(QStringLiteral("y")));
    Common::closeAllOpenMainPage();
    drive::settle(3);
    QCOMPARE(m_navi->depth(), 1);
    QCOMPARE(m_navi->top()->objectName(), QStringLiteral("main"));
    QCOMPARE(m_navi->currentWidget(), m_navi->top());
    // Only x was opened with a callback, so removing root, x and y together gives 1.
    QCOMPARE(resumed, 1); // the pages taken away count as closed
}

void tst_NaviPages::rootPageStays()
{
    QWidget *root = m_navi->top();
    // Both ways of closing are tried on the last page, and neither may empty the stack.
    Common::closePage(root);
    Common::navigator()->pop();
    drive::settle(3);
    QCOMPARE(m_navi->depth(), 1);
    QCOMPARE(m_navi->top(), root);
    // closeNoPermission leaves the root page and tells the user.
    Common::closeNoPermission();
    QCOMPARE(m_navi->depth(), 1);
    QCOMPARE(MyPopup::openDialogs().size(), 1);
    QCOMPARE(MyPopup::topmost()->parentWidget(), m_window.get());
    // Closed here so that the dialog is not left open when the test ends.
    MyPopup::closeTopmost();
}

void tst_NaviPages::servicesFollowTheRootView()
{
    QCOMPARE(Common::hostWindow(), m_window.get());
    // A rebuilt root view: the services move to the new navigator.
    auto other = std::make_unique<QWidget>();
    auto *navi2 = new MyNavi(other.get());
    navi2->push(page(QStringLiteral("root2")));
    MyNavi::setNavi(navi2);
    Common::openActivity(page(QStringLiteral("p")));
    // The page went to navi2 (1 to 2) while m_navi kept its single root page.
    QCOMPARE(navi2->depth(), 2);
    QCOMPARE(m_navi->depth(), 1);
    QCOMPARE(Common::hostWindow(), other.get());
    // Bound to one navigator, the adapter stays with it.
    MyNaviPages bound(m_navi);
    // navi2 is still the installed navigator here, yet the push lands on m_navi and takes it from
    // 1 to 2.
    bound.push(page(QStringLiteral("q")));
    QCOMPARE(m_navi->depth(), 2);
    QCOMPARE(bound.top()->objectName(), QStringLiteral("q"));
    // Destroys navi2 with its window. The installed navigator then reads as null instead of
    // falling back to m_navi, although that one is still alive.
    other.reset();
    drive::settle(3);
    QVERIFY(!MyNavi::navi());
    QVERIFY(!Common::navigator());
    QPointer<QWidget> orphan = page(QStringLiteral("orphan"));
    Common::openActivity(orphan); // nowhere to open it: it is deleted, not leaked
    drive::settle(3);
    QVERIFY(!orphan);
    MyNavi::setNavi(m_navi);
}

QTEST_MAIN(tst_NaviPages)
#include "tst_navi_pages.moc"
