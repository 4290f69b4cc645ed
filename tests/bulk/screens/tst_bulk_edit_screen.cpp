// The bulk editor's screen on the grid kit: opening through its two names, the column
// selector, the cells it shows, Enter down a column past locks, and the rights check.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/BulkScreens.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridView.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

namespace {

// Drives the bulk editor as a user would: it is opened through its named hooks, the column
// selector is answered, and cells, keypad, settings, search and the back button are used while the
// grid's model, counters and history are checked. init makes a new account, fills it with three
// products and two variants and installs the screens; openWith then returns the page on top, and
// confirmDefaults has to follow before a test can use the default columns. Rows and columns are
// looked up by key, since their positions depend on what was opened and chosen.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Products 1 (sell 1000) and 2 (sell 30); advanced product 3 with variants 31 and 32.
void putRows()
{
    // The search test looks for this code in lower case and must not find it.
    put("product", {{"product_id", 1}, {"name", "چای"}, {"sell_price", "1000"}, {"product_code", "ABC"}});
    put("product", {{"product_id", 2}, {"name", "قند"}, {"sell_price", "30"}});
    put("product", {{"product_id", 3}, {"name", "پیراهن"}, {"is_advanced_product", 1}});
    // Only variant 31 has a code, so a search for S-31 matches just one of the two.
    put("sku",
        {{"sku_id", 31}, {"product_id", 3}, {"name", "پیراهن قرمز"}, {"sell_price", "500"}, {"sku_code", "S-31"}});
    put("sku", {{"sku_id", 32}, {"product_id", 3}, {"name", "پیراهن آبی"}, {"sell_price", "600"}});
}

// Looks through the columns on offer, not the ticked ones, so a column counts even when it is not
// selected.
bool offers(GridColumnChooser *c, const QString &key)
{
    for (const GridColumn &col : c->choice().catalogue())
        if (col.key == key)
            return true;
    return false;
}

// The selector is a window of its own, so it is searched for among the application's top-level
// widgets. The visibility check keeps a closed one that is not yet deleted from being taken for an
// open one. Null when none is showing.
GridColumnChooser *chooser()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<GridColumnChooser *>(w); c && c->isVisible())
            return c;
    return nullptr;
}

} // namespace

class tst_BulkEditScreen : public QObject
{
    Q_OBJECT
    TempEnv env; // its own folders: no account of an earlier run is reused
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    int m_accounts = 0;

    // Goes through the hook by name, so the page is made the way the rest of the program asks for
    // it. Null when no editor ends up on top, which the rights test relies on.
    ActivityBulkEdit *openWith(const QStringList &keys)
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.open"), {{QStringLiteral("keys"), keys}});
        ScreenHost::settle();
        return host.top<ActivityBulkEdit>();
    }
    // Confirms the selector with the defaults (name, buy and sell price).
    void confirmDefaults()
    {
        // Waits for the selector instead of expecting it at once, because openWith may return
        // before it is showing.
        QTRY_VERIFY(chooser());
        chooser()->confirmButton()->click();
        ScreenHost::settle();
    }
    // The editor is the widget sitting on the body's current cell, or null when there is none.
    // Enter moves the current cell, so this has to be called again after each Enter and the old
    // pointer not reused.
    QLineEdit *editor(ActivityBulkEdit *e)
    {
        QTableView *b = e->view()->body();
        return qobject_cast<QLineEdit *>(b->indexWidget(b->currentIndex()));
    }
    // The position among the columns now shown, or -1 for a column that was not chosen.
    int col(ActivityBulkEdit *e, const QString &key) { return int(e->model()->columnKeys().indexOf(key)); }
    // The position among the visible rows, so it changes with a search; -1 for a row that is
    // filtered out or not loaded.
    int row(ActivityBulkEdit *e, const QString &rowKey) { return int(e->model()->visibleRowKeys().indexOf(rowKey)); }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_edit_screen_%1").arg(++m_accounts));
        putRows();
        BulkScreens::install();
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        // A selector still open belongs to a page that is about to be closed, so it is dismissed
        // first and the events it causes are handled before closePages runs.
        if (auto *c = chooser())
            c->reject();
        ScreenHost::settle();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        ScreenHost::settle();
        // The login flag is not part of the account object, so the rights test would leave it set
        // for the next test. Resetting it here also works when that test fails halfway.
        Login::setLogAsMarketer(false);
        m_account.reset();
    }

    void opensWithTheSelector()
    {
        ActivityBulkEdit *e = openWith({"product1", "product2", "sku31", "sku32"});
        QVERIFY(e);
        QTRY_VERIFY(chooser());
        // The defaults are ticked; a products and variants editor offers both kinds' columns.
        QCOMPARE(chooser()->result(), QStringList({"name", "buy_price", "sell_price"}));
        chooser()->confirmButton()->click();
        ScreenHost::settle();
        QCOMPARE(e->model()->columnKeys(), QStringList({"name", "buy_price", "sell_price"}));
        QVERIFY(e->hasColumns());
        // The variants come under a header row of their product, which was not picked.
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product1", "product2", "product3", "sku31", "sku32"}));
        // Five rows are shown but four items are counted: the header of product 3 is not one of
        // the picked rows.
        QCOMPARE(e->counters(), QStringLiteral("4 مورد"));
        QCOMPARE(e->title(), QStringLiteral("ویرایش گروهی کالاها"));
    }

    void theFirstSelectorCancelledLeaves()
    {
        // A QPointer turns null when the page is deleted, which is how the test sees that the
        // editor was left.
        QPointer<ActivityBulkEdit> e = openWith({"product1"});
        QTRY_VERIFY(chooser());
        chooser()->reject();
        ScreenHost::settle();
        QTRY_VERIFY(e.isNull());
        // A later one cancelled keeps the columns.
        e = openWith({"product1"});
        confirmDefaults();
        // Asks again on a page that already has its columns, so cancelling has something to fall
        // back on.
        e->_askColumns();
        QTRY_VERIFY(chooser());
        chooser()->reject();
        ScreenHost::settle();
        QVERIFY(!e.isNull());
        QCOMPARE(e->model()->columnKeys().size(), 3);
    }

    // Three openings in turn: the variants of one product, only products, and only variants. Each
    // selector is cancelled before the next opening, which also closes its page, so every case
    // starts from a new editor.
    void variantModeOffersVariantColumns()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.openForProductSkus"), {{"product_id", 3}});
        ScreenHost::settle();
        auto *e = host.top<ActivityBulkEdit>();
        QVERIFY(e);
        QCOMPARE(e->title(), QStringLiteral("مدیریت گروهی تنوع‌ها - پیراهن"));
        QTRY_VERIFY(chooser());
        QVERIFY(offers(chooser(), QStringLiteral("sku_code")));
        QVERIFY(offers(chooser(), QStringLiteral("attributes")));
        // Only products: no variant-only columns.
        chooser()->reject();
        ScreenHost::settle();
        e = openWith({"product1"});
        QTRY_VERIFY(chooser());
        QVERIFY(!offers(chooser(), QStringLiteral("sku_code")));
        QVERIFY(offers(chooser(), QStringLiteral("product_code")));
        // Only variants: no product-only columns.
        chooser()->reject();
        ScreenHost::settle();
        e = openWith({"sku31", "sku32"});
        QTRY_VERIFY(chooser());
        QVERIFY(!offers(chooser(), QStringLiteral("product_code")));
        QVERIFY(offers(chooser(), QStringLiteral("sku_code")));
    }

    // An entry is a text worked out against the stored value, and the cell shows the outcome: +10%
    // on 1000 gives 1,100.
    void cellsShowTheirNewValues()
    {
        ActivityBulkEdit *e = openWith({"product1", "product2", "sku31"});
        confirmDefaults();
        const int sell = col(e, "sell_price");
        const int p1 = row(e, "product1");
        const int p2 = row(e, "product2");
        QCOMPARE(e->model()->index(p1, sell).data().toString(), QStringLiteral("1,000"));
        e->model()->setEntry(p1, sell, QStringLiteral("+10%"));
        QCOMPARE(e->model()->index(p1, sell).data().toString(), QStringLiteral("1,100"));
        QCOMPARE(e->model()->index(p1, sell).data(GridModel::TextColorRole).value<QColor>(), MyColors::sell_color());
        // 30 minus 50 is -20; a negative price is shown in red instead of the sell colour.
        e->model()->setEntry(p2, sell, QStringLiteral("-50"));
        QCOMPARE(e->model()->index(p2, sell).data().toString(), QStringLiteral("-20"));
        QCOMPARE(e->model()->index(p2, sell).data(GridModel::TextColorRole).value<QColor>(), MyColors::red());
        QCOMPARE(e->counters(), QStringLiteral("3 مورد  •  2 تغییر"));
        // A text that is no number leaves the stored 30 on show without a colour, and it is not
        // counted, so the counter falls from 2 changes to 1.
        e->model()->setEntry(p2, sell, QStringLiteral("12abc"));
        QCOMPARE(e->model()->index(p2, sell).data().toString(), QStringLiteral("30"));
        QVERIFY(!e->model()->index(p2, sell).data(GridModel::TextColorRole).value<QColor>().isValid());
        QCOMPARE(e->counters(), QStringLiteral("3 مورد  •  1 تغییر"));
        const int name = col(e, "name");
        // A single backslash is the entry for emptying a text; the cell then shows a word for
        // empty instead of a blank.
        e->model()->setEntry(p2, name, QStringLiteral("\\"));
        QCOMPARE(e->model()->index(p2, name).data().toString(), QStringLiteral("( خالی )"));
        // An empty stored price hints 0.
        QCOMPARE(e->model()->index(p1, col(e, "buy_price")).data(GridModel::HintRole).toString(), QStringLiteral("0"));
    }

    // F4 opens the keypad for the current cell, so the cell is chosen and the body focused before
    // the key is sent.
    void theKeypadWritesOneStep()
    {
        ActivityBulkEdit *e = openWith({"product1"});
        confirmDefaults();
        const int sell = col(e, "sell_price");
        e->view()->setCurrentCell(0, sell);
        e->view()->body()->setFocus();
        QTest::keyClick(e->view()->body(), Qt::Key_F4);
        ScreenHost::settle();
        MyPopupDialog *pad = MyPopup::topmost();
        QVERIFY(pad);
        QWidget *keys = pad->findChild<QWidget *>(QStringLiteral("bulkNumPad"));
        QVERIFY(keys);
        QTest::keyClicks(keys, QStringLiteral("+10%"));
        QTest::keyClick(keys, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(e->model()->entry(0, sell), QStringLiteral("+10%"));
        QCOMPARE(e->model()->index(0, sell).data().toString(), QStringLiteral("1,100"));
        // Four characters were typed but the history holds one step, since the entry is written
        // once, on Enter.
        QCOMPARE(e->history()->undoCount(), 1);
        QCOMPARE(e->history()->stack()->text(0), QStringLiteral("ورود عدد"));
        // Dismissed, nothing changes and nothing is recorded.
        QTest::keyClick(e->view()->body(), Qt::Key_F4);
        ScreenHost::settle();
        QTest::keyClick(MyPopup::topmost()->findChild<QWidget *>(QStringLiteral("bulkNumPad")), Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(e->history()->undoCount(), 1);
        // The keypad had the focus, so the window and the grid's body get it back before Ctrl+Z is
        // sent to the body.
        QApplication::setActiveWindow(host.window());
        e->view()->body()->setFocus();
        QTest::keyClick(e->view()->body(), Qt::Key_Z, Qt::ControlModifier);
        // One undo takes back the whole +10% and not just its last character.
        QCOMPARE(e->model()->entry(0, sell), QString());
        QCOMPARE(e->counters(), QStringLiteral("1 مورد"));
    }

    // Two entries in different rows and columns are emptied together, so the undo below shows
    // whether the clearing was recorded as a single step.
    void settingsEmptyAllInOneStep()
    {
        ActivityBulkEdit *e = openWith({"product1", "product2"});
        confirmDefaults();
        const int sell = col(e, "sell_price");
        e->model()->setEntry(0, sell, QStringLiteral("+10%"));
        e->model()->setEntry(1, col(e, "name"), QStringLiteral("نبات"));
        QCOMPARE(e->state()._changeCount.value(), 2);
        QVERIFY(e->triggerMenuEntry(QStringLiteral("settings")));
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("تنظیمات صفحه"));
        // The old-value switch makes the rows taller.
        const auto switches = MyPopup::topmost()->findChildren<QAbstractButton *>(QStringLiteral("gridSettingSwitch"));
        QCOMPARE(switches.size(), 2);
        // The first of the two switches is the one for old values; the test depends on that order.
        switches[0]->click();
        QVERIFY(e->showOld());
        QCOMPARE(e->view()->body()->verticalHeader()->defaultSectionSize(), 68);
        ScreenHost::closeDialogs();
        e->_clearAllInputs();
        QCOMPARE(e->state()._changeCount.value(), 0);
        QCOMPARE(e->model()->entry(0, sell), QString());
        // The newest step is at undoCount() - 1, which holds whatever was recorded before it.
        QCOMPARE(e->history()->stack()->text(e->history()->undoCount() - 1), QStringLiteral("خالی کردن همه"));
        // A single undo brings back both entries and the change count with them.
        e->view()->undo();
        QCOMPARE(e->model()->entry(0, sell), QStringLiteral("+10%"));
        QCOMPARE(e->model()->entry(1, col(e, "name")), QStringLiteral("نبات"));
        QCOMPARE(e->state()._changeCount.value(), 2);
        QCOMPARE(e->counters(), QStringLiteral("2 مورد  •  2 تغییر"));
    }

    void locksAndDashes()
    {
        ActivityBulkEdit *e = openWith({"product1", "sku31"});
        QTRY_VERIFY(chooser());
        chooser()->choice().setSelection({"name", "main_group", "sku_code", "sell_price"});
        chooser()->confirmButton()->click();
        ScreenHost::settle();
        // sku_code was selected after main_group but stands before it: the grid keeps the columns'
        // own order, not the order they were picked in.
        QCOMPARE(e->model()->columnKeys(), QStringList({"name", "sku_code", "main_group", "sell_price"}));
        const int v = row(e, "sku31");
        const int p = row(e, "product1");
        // A variant-only column is a dash on a product row; an inherited field is locked on a variant.
        QVERIFY(e->model()->cellState(p, col(e, "sku_code")).dash);
        QCOMPARE(
            e->model()->cellState(v, col(e, "main_group")).lockReason,
            QStringLiteral(
                "این فیلد از کالای اصلی به ارث می‌رسد و در تنوع قابل ویرایش نیست."));
    }

    // The keys put the advanced product between the two plain ones, so the way down from product1
    // has to cross a locked cell to reach product2.
    void enterGoesDownPastLocks()
    {
        ActivityBulkEdit *e = openWith({"product1", "product3", "product2"});
        confirmDefaults();
        // The advanced product 3 keeps its buy price for its variants: Enter skips it.
        const int buy = col(e, "buy_price");
        e->view()->setCurrentCell(row(e, "product1"), buy);
        e->view()->body()->setFocus();
        // The first Enter, on the grid itself, only opens the editor. The next one, inside the
        // editor, takes the 5 and moves on to product2 with an editor open there.
        QTest::keyClick(e->view()->body(), Qt::Key_Return);
        QVERIFY(e->view()->editing());
        QTest::keyClicks(editor(e), QStringLiteral("5"));
        QTest::keyClick(editor(e), Qt::Key_Return);
        QCOMPARE(e->view()->currentIndex().row(), row(e, "product2"));
        QVERIFY(e->view()->editing());
        // The last one closes the editor and gives the grid the focus.
        QTest::keyClick(editor(e), Qt::Key_Return);
        QTRY_VERIFY(!e->view()->editing());
        // Nothing was typed for product2, so passing through its editor leaves one change, the 5
        // on product1.
        QCOMPARE(e->counters(), QStringLiteral("3 مورد  •  1 تغییر"));
        // Leaving now asks; "بازگشت" keeps every input.
        QPointer<ActivityBulkEdit> page = e;
        QTest::mouseClick(e->backButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(
            ScreenHost::dialogText(),
            QStringLiteral(
                "تغییرات ثبت‌نشده از بین می‌روند. می‌خواهید خارج شوید؟"));
        QVERIFY(drive::answer(QStringLiteral("بازگشت")));
        QVERIFY(!page.isNull());
        // Turning back from the question must leave the page and its one changed cell as they
        // were.
        QCOMPARE(e->state()._changed.size(), 1);
        // Escape leads to the same question as the back button; this time it is answered with
        // leaving, and the page goes.
        QTest::keyClick(e->backButton(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(drive::answer(QStringLiteral("خارج شو")));
        QTRY_VERIFY(page.isNull());
    }

    // Nothing here answers a dialog, so if the editor did ask, the page would stay open and the
    // last check would time out.
    void leavingWithoutChangesAsksNothing()
    {
        QPointer<ActivityBulkEdit> e = openWith({"product1"});
        confirmDefaults();
        // A text equal to the stored one is no change.
        e->model()->setEntry(0, col(e, "name"), QStringLiteral(" چای "));
        QTest::mouseClick(e->backButton(), Qt::LeftButton);
        ScreenHost::settle();
        QTRY_VERIFY(e.isNull());
    }

    void searchKeepsGroupsWhole()
    {
        ActivityBulkEdit *e = openWith({"product1", "product2", "sku31", "sku32"});
        confirmDefaults();
        e->setSearchOpen(true);
        e->searchField()->setText(QStringLiteral("S-31"));
        // Only sku31 matches, yet its header and the sibling sku32 stay with it, while the plain
        // products 1 and 2 go.
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product3", "sku31", "sku32"}));
        e->searchField()->setText(QStringLiteral("abc"));
        QVERIFY(e->model()->visibleRowKeys().isEmpty()); // case-sensitive: "ABC" is not found
        e->setSearchOpen(false);
        // Closing the search drops its filter, so all five rows are back although "abc" matched
        // none.
        QCOMPARE(e->model()->visibleRowKeys().size(), 5);
    }

    // Both rights are set to 0 for a marketer login. Neither of the two hook names may then leave
    // an editor on top, and the first is also checked for the message shown in its place.
    void anEmployeeWithoutTheRightGetsNothing()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("edit_product", 0);
        QVERIFY(!openWith({"product1"}));
        QVERIFY(MyPopup::topmost());
        ScreenHost::closeDialogs();
        // The second name opens by product id and not by keys, so its refusal is checked
        // separately.
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.openForProductSkus"), {{"product_id", 3}});
        ScreenHost::settle();
        QVERIFY(!host.top<ActivityBulkEdit>());
    }
};

// Makes this file a test program of its own, with its own main and QApplication.
QTEST_MAIN(tst_BulkEditScreen)
#include "tst_bulk_edit_screen.moc"
