// The side menu's foot: the update button's check with its overlay, and the version line that
// closes the menu before the version page opens.
#include "TestAccount.h"

#include "core/ScreenHooks.h"
#include "shell/screens/AppDrawer.h"
#include "shell/screens/VersionChangesPage.h"
#include "ui/CommonUi.h"
#include "ui/MyNavi.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// Every test gets its own account and its own navigator with a blank page at the bottom, so a menu
// screen pushed by a test always has something beneath it.
class TestDrawerUpdate : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestAccount> acc;
    // MyNavi::setNavi is handed the bare pointer, while ownership stays here.
    std::unique_ptr<MyNavi> navi;
    int serial = 0;

    // A screen on the root stack holding a menu, as the main screen's tabs do.
    AppDrawer *openDrawer(QWidget **holder)
    {
        // The drawer is a child of the screen, so deleting the screen deletes the menu too. Both
        // pointers go back to the caller, one through holder.
        auto *screen = new QWidget;
        auto *drawer = new AppDrawer([] {}, screen);
        drawer->resize(320, 600);
        navi->push(screen);
        drawer->show();
        *holder = screen;
        return drawer;
    }

private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("drawer_update_%1").arg(++serial));
        navi = std::make_unique<MyNavi>();
        navi->resize(800, 600);
        MyNavi::setNavi(navi.get());
        navi->push(new QWidget);
        navi->show();
        QVERIFY(QTest::qWaitForWindowExposed(navi.get()));
    }
    void cleanup()
    {
        // The wait overlay is shared between tests, so one left up by a failed check has to go
        // before the next test starts.
        Common::dismissWait();
        // Cleared before the navigator is destroyed, or the global pointer would be left dangling.
        MyNavi::setNavi(nullptr);
        navi.reset();
        acc.reset();
    }

    void updateButtonWaitsForTheCheck()
    {
        ScreenHooks::Args given;
        std::function<void()> answer;
        int calls = 0;
        // Stands in for the real check. It keeps the arguments and the closing callback but does
        // not call it, so the check stays pending and the overlay can be examined.
        ScreenHooks::set(QStringLiteral("Updater.checkUpdate"),
                         [&](const ScreenHooks::Args &args, std::function<void()> onClose) {
                             ++calls;
                             given = args;
                             answer = std::move(onClose);
                         });
        QWidget *screen = nullptr;
        AppDrawer *drawer = openDrawer(&screen);
        auto *button = drawer->findChild<QToolButton *>(QStringLiteral("updateButton"));
        QVERIFY(button);
        auto *line = drawer->findChild<QPushButton *>(QStringLiteral("versionLine"));
        QVERIFY(line);
        // At the line's left edge, 10 pixels in.
        const QPoint at = button->mapTo(drawer, QPoint(0, 0));
        QCOMPARE(at.x(), 10);

        button->click();
        QCOMPARE(calls, 1);
        QCOMPARE(given.value(QStringLiteral("force_show_result")), QVariant(true));
        QVERIFY(Waiting::_shared().isShown());
        auto *text = Waiting::_shared().overlay()->findChild<QLabel *>(QStringLiteral("waitText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("درحال بررسی بروزرسانی جدید..."));
        QVERIFY(answer);
        // Ends the pending check. The overlay may take a few event loop turns to go, hence the
        // retrying check.
        answer();
        QTRY_VERIFY(!Waiting::_shared().isShown());
    }

    void versionLineOpensThePageAfterTheMenuClosed()
    {
        QWidget *screen = nullptr;
        AppDrawer *drawer = openDrawer(&screen);
        bool closeAsked = false;
        // Plays the part of the screen around the menu. deleteLater leaves the drawer alive until
        // the event loop runs, so it is not destroyed inside its own signal.
        connect(drawer, &AppDrawer::closeRequested, drawer, [&closeAsked, drawer] {
            closeAsked = true;
            drawer->hide();
            drawer->deleteLater();
        });
        // Turns null by itself once the drawer is destroyed, which makes the deletion observable
        // without touching a dead pointer.
        QPointer<AppDrawer> guard(drawer);
        drawer->findChild<QPushButton *>(QStringLiteral("versionLine"))->click();
        QVERIFY(closeAsked);
        // Not at once: the menu goes first.
        QVERIFY(!qobject_cast<VersionChangesPage *>(navi->top()));
        QTRY_VERIFY(qobject_cast<VersionChangesPage *>(navi->top()));
        QTRY_VERIFY(!guard);
        QCOMPARE(navi->top()->objectName(), QStringLiteral("/version-changes"));
    }

    void versionLineOpensNothingOnceTheMenuIsGone()
    {
        QWidget *screen = nullptr;
        AppDrawer *drawer = openDrawer(&screen);
        // Read while the menu's screen is still on the stack. Deleting that screen takes one page
        // off, so a depth of 2 must end at 1; an opened version page would bring it back up.
        const int depth = navi->depth();
        drawer->findChild<QPushButton *>(QStringLiteral("versionLine"))->click();
        // The screen that held the menu, and the menu with it, go before the next frame.
        delete screen;
        // Lets an opening still pending from the click fire, if it outlived the menu.
        QTest::qWait(50);
        QVERIFY(!qobject_cast<VersionChangesPage *>(navi->top()));
        QCOMPARE(navi->depth(), depth - 1);
    }
};

// Supplies main() with the application object that widgets need.
QTEST_MAIN(TestDrawerUpdate)
#include "tst_drawer_update.moc"
