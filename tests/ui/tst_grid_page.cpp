/*
 * Drives a GridPage with clicks and key presses and checks what its buttons, strips, menus and
 * dialogs then show. Each test starts from a new MyNavi holding one plain widget; open pushes the
 * page above it, and cleanup takes the navigator down again. Callbacks and signals of the page
 * write into local counters and lists, which show whether an action ran and how often. Sizes that
 * change gradually are awaited with the QTRY macros, while states that must change at once are
 * checked directly.
 */
#include "core/grid/GridCellStore.h"
#include "core/grid/GridHistory.h"
#include "screens/ScreenDriver.h"
#include "ui/MyNavi.h"
#include "ui/grid/GridPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

// The page of a bulk grid: its app bar and its history buttons, the search strip, the body and
// its bars, leaving through the guard and the settings sheet.
class TestGridPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void historyButtonsFollowTheStacks();
    void badgeShowsTheCount();
    void searchClosedStartsEmpty();
    void escapeAndBackGoThroughTheGuard();
    void ctrlSSaves();
    void bodyOrColumnButton();
    void barsAppearAndGo();
    void settingsSheet();

private:
    // Made in init and deleted in cleanup, so no page or state passes from one test to the next.
    MyNavi *m_navi = nullptr;
    GridPage *open(GridPage::Options o = {});
};

void TestGridPage::init()
{
    m_navi = new MyNavi;
    // Registers the navigator globally. cleanup has to take it back before the object is deleted.
    MyNavi::setNavi(m_navi);
    // The widget at the bottom of the stack. A page that leaves has something to return to, and a
    // depth of 1 then means that only this is left.
    m_navi->push(new QWidget);
    m_navi->resize(900, 600);
    m_navi->show();
    // Focus and visibility checks need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_navi));
}

void TestGridPage::cleanup()
{
    drive::closeDialogs();
    // Cleared before the delete, so the global pointer does not refer to a destroyed navigator.
    MyNavi::setNavi(nullptr);
    delete m_navi;
    m_navi = nullptr;
}

// The returned page belongs to the navigator's stack. A test that makes the page leave must hold
// it in a QPointer, since it is destroyed then.
GridPage *TestGridPage::open(GridPage::Options o)
{
    auto *page = new GridPage(o);
    m_navi->push(page);
    drive::settle();
    return page;
}

void TestGridPage::historyButtonsFollowTheStacks()
{
    GridPage *page = open();
    GridCellStore store;
    GridHistory history(GridHistory::Mode::Diff);
    // Attached before the change below, so that the history can record what happens to the store.
    history.attach(&store);
    page->setHistory(&history);
    QVERIFY(!page->undoButton()->isEnabled());
    QVERIFY(!page->redoButton()->isEnabled());
    const int r = store.internRow(QStringLiteral("product1"));
    const int c = store.internColumn(QStringLiteral("name"));
    // The change is made inside the callback, and the history records it as one step under the
    // given label.
    history.history(QStringLiteral("ویرایش سلول"), [&] { store.setTyped(r, c, QStringLiteral("A")); });
    QVERIFY(page->undoButton()->isEnabled());
    QVERIFY(!page->redoButton()->isEnabled());
    QTest::mouseClick(page->undoButton(), Qt::LeftButton);
    // The cell had no typed value before the step, so undoing it gives an empty string rather than
    // an older text.
    QCOMPARE(store.typed(r, c), QString());
    QVERIFY(!page->undoButton()->isEnabled());
    QVERIFY(page->redoButton()->isEnabled());
    // The label given when the step was recorded comes back in the notice.
    QCOMPARE(page->lastNotice(), GridHistory::undoneNotice(QStringLiteral("ویرایش سلول")));
    QTest::mouseClick(page->redoButton(), Qt::LeftButton);
    QCOMPARE(store.typed(r, c), QStringLiteral("A"));
    QCOMPARE(page->undoButton()->toolTip(), QStringLiteral("بازگردانی"));
    QCOMPARE(page->redoButton()->toolTip(), QStringLiteral("تکرار"));
    // A disabled button draws its icon faint: the disabled pixmap is not the normal one.
    const QIcon icon = page->redoButton()->icon();
    QVERIFY(icon.pixmap(21, QIcon::Disabled).toImage() != icon.pixmap(21, QIcon::Normal).toImage());
}

void TestGridPage::badgeShowsTheCount()
{
    GridPage *page = open();
    page->setTitle(QStringLiteral("ویرایش گروهی کالاها"));
    page->setCounters(QStringLiteral("12 مورد  •  3 تغییر"));
    QCOMPARE(page->counters(), QStringLiteral("12 مورد  •  3 تغییر"));
    QVERIFY(!page->saveBadge()->isVisible());
    page->setSaveCount(3);
    QVERIFY(page->saveBadge()->isVisible());
    QCOMPARE(page->saveBadge()->text(), QStringLiteral("3"));
    // Its top-right corner over the icon's, not clipped by the button.
    const QRect button = page->saveButton()->geometry();
    const QRect badge = page->saveBadge()->geometry();
    QVERIFY(badge.right() > button.center().x());
    QVERIFY(badge.top() < button.center().y() - 10);
    // Both share a parent, so the two geometries compared above are in the same coordinates. It
    // also means that the badge is not a child of the button, which would cut it off at its edge.
    QCOMPARE(page->saveBadge()->parentWidget(), page->saveButton()->parentWidget());
    // A count of zero hides the badge instead of showing a 0.
    page->setSaveCount(0);
    QVERIFY(!page->saveBadge()->isVisible());
}

void TestGridPage::searchClosedStartsEmpty()
{
    GridPage *page = open({.title = QStringLiteral("t"),
                           .searchHint = QStringLiteral("جست‌وجو در نام، کد یا بارکد…")});
    // Collects each text the page reports, in order, so the last one is the filter a listener
    // would be using.
    QStringList seen;
    int closed = 0;
    connect(page, &GridPage::searchChanged, page, [&](const QString &t) { seen.append(t); });
    connect(page, &GridPage::searchClosed, page, [&] { ++closed; });
    QCOMPARE(page->searchButton()->toolTip(), QStringLiteral("جستجو"));
    QTest::mouseClick(page->searchButton(), Qt::LeftButton);
    QVERIFY(page->searchOpen());
    QCOMPARE(page->searchButton()->toolTip(), QStringLiteral("بستن جست‌وجو"));
    // The strip grows to its height over time, so the test waits for the final value.
    QTRY_COMPARE(page->searchStrip()->height(), GridPage::kSearchHeight);
    QTRY_VERIFY(page->searchField()->hasFocus());
    QCOMPARE(page->searchField()->placeholderText(),
             QStringLiteral("جست‌وجو در نام، کد یا بارکد…"));
    QTest::keyClicks(page->searchField(), QStringLiteral("ab"));
    QCOMPARE(seen.last(), QStringLiteral("ab"));
    QTest::mouseClick(page->searchButton(), Qt::LeftButton);
    QVERIFY(!page->searchOpen());
    QCOMPARE(closed, 1);
    // Closing reports an empty text too. A listener that filters by searchChanged therefore drops
    // its filter without handling searchClosed.
    QCOMPARE(seen.last(), QString());
    QTRY_VERIFY(!page->searchStrip()->isVisible());
    // Opened again from code: the field must not bring back the "ab" of the earlier search.
    page->setSearchOpen(true);
    QCOMPARE(page->searchField()->text(), QString());
}

void TestGridPage::escapeAndBackGoThroughTheGuard()
{
    // A QPointer turns null when the page is destroyed, which the test checks after leaving.
    QPointer<GridPage> page = open();
    int asked = 0;
    std::function<void()> leave;
    // The guard decides. It gets a function that does the leaving, and the page stays for as long
    // as nobody calls it. Here it is put aside and called later by the test.
    page->setLeaveGuard([&](std::function<void()> l) {
        ++asked;
        leave = std::move(l);
    });
    // An Esc on the app bar reaches the page: the guard is asked, the page stays.
    page->backButton()->setFocus();
    QTest::keyClick(page->backButton(), Qt::Key_Escape);
    drive::settle();
    QCOMPARE(asked, 1);
    QCOMPARE(m_navi->top(), page.data());
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QCOMPARE(asked, 2);
    QCOMPARE(m_navi->top(), page.data());
    // Calling the stored function stands for the user's consent: the page leaves the stack and is
    // destroyed.
    leave();
    drive::settle();
    QVERIFY(page.isNull());
    // A leave confirmed after the page has gone does nothing.
    leave();
    drive::settle();
    // Only the bottom widget is left, so the second call has not popped that as well.
    QCOMPARE(m_navi->depth(), 1);
}

void TestGridPage::ctrlSSaves()
{
    GridPage *page = open();
    int saves = 0;
    page->onSave = [&] { ++saves; };
    auto *body = new QLineEdit;
    page->setBody(body);
    // Without columns the body stays hidden, and a hidden field could not take the focus below.
    page->setHasColumns(true);
    body->setFocus();
    // The key goes to a line edit inside the body, not to the page, so the shortcut must work from
    // a focused child.
    QTest::keyClick(body, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saves, 1);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QCOMPARE(saves, 2);
    QCOMPARE(page->saveButton()->toolTip(), QStringLiteral("ثبت تغییرات"));
}

void TestGridPage::bodyOrColumnButton()
{
    GridPage *page = open();
    int asks = 0;
    page->onChooseColumns = [&] { ++asks; };
    auto *body = new QWidget;
    page->setBody(body);
    // A body has been set, yet the button stands in its place until the page is told that it has
    // columns.
    QVERIFY(page->chooseColumnsButton()->isVisible());
    QVERIFY(!body->isVisible());
    QCOMPARE(page->chooseColumnsButton()->text(), QStringLiteral("انتخاب ستون‌ها"));
    QTest::mouseClick(page->chooseColumnsButton(), Qt::LeftButton);
    QCOMPARE(asks, 1);
    page->setHasColumns(true);
    QVERIFY(body->isVisible());
    QVERIFY(!page->chooseColumnsButton()->isVisible());
    // The more menu runs its entries.
    int settings = 0;
    page->addMenuEntry(QStringLiteral("settings"), QStringLiteral("تنظیمات صفحه"), MyIcons::Kind::Tune,
                       [&] { ++settings; });
    QCOMPARE(page->moreMenu()->actions().size(), 1);
    page->moreMenu()->actions().first()->trigger();
    QVERIFY(page->triggerMenuEntry(QStringLiteral("settings")));
    // An unknown key is answered with false and runs nothing.
    QVERIFY(!page->triggerMenuEntry(QStringLiteral("nothing")));
    // One run through the menu's action and one through the key.
    QCOMPARE(settings, 2);
}

void TestGridPage::barsAppearAndGo()
{
    GridPage *page = open();
    auto *bar = new QLabel(QStringLiteral("bar"));
    bar->setFixedHeight(50);
    page->addBar(bar);
    // A bar that was added stays hidden until it is asked for.
    QVERIFY(!bar->isVisible());
    page->setBarShown(bar, true);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->height() < 50); // growing
    QTRY_COMPARE(bar->height(), 50);
    page->setBarShown(bar, false);
    // The bar shrinks before it is hidden, so its disappearance has to be awaited.
    QTRY_VERIFY(!bar->isVisible());
}

void TestGridPage::settingsSheet()
{
    GridPage *page = open();
    bool showOld = false;
    int cleared = 0;
    MyPopupDialog *d = page->openSettings(
        QStringLiteral("تنظیمات صفحه"),
        {{.title = QStringLiteral("نمایش مقدار قبلی زیر هر فیلد"),
          .subtitle = QStringLiteral("فقط برای سلول‌هایی که تغییر کرده‌اند"),
          .value = [&] { return showOld; },
          .setValue = [&](bool on) { showOld = on; }},
         {.title = QStringLiteral("خالی کردن همه فیلدها"), .icon = MyIcons::Kind::Delete, .action = [&] {
              ++cleared;
          }}});
    drive::settle();
    QCOMPARE(drive::dialogTitle(), QStringLiteral("تنظیمات صفحه"));
    auto *sw = d->findChild<QAbstractButton *>(QStringLiteral("gridSettingSwitch"));
    QVERIFY(sw);
    sw->setFocus();
    // Pressed twice, so that setValue is seen to receive both true and false.
    QTest::keyClick(sw, Qt::Key_Space);
    QVERIFY(showOld);
    QTest::keyClick(sw, Qt::Key_Space);
    QVERIFY(!showOld);
    // A row closes the sheet before its work runs.
    QPointer<MyPopupDialog> sheet = d;
    QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("gridSettingRow")), Qt::LeftButton);
    drive::settle();
    QCOMPARE(cleared, 1);
    // The sheet may already be destroyed or only dismissed at this point; either counts as closed.
    QTRY_VERIFY(sheet.isNull() || sheet->isDismissed());
    // Esc closes it.
    QPointer<MyPopupDialog> again = page->openSettings(QStringLiteral("تنظیمات صفحه"), {});
    drive::settle();
    QTest::keyClick(again.data(), Qt::Key_Escape);
    drive::settle();
    QTRY_VERIFY(again.isNull() || again->isDismissed());
    // Esc closed only the sheet. Had it gone on to the page, the page would have left the stack.
    QCOMPARE(m_navi->top(), page);
}

QTEST_MAIN(TestGridPage)
#include "tst_grid_page.moc"
