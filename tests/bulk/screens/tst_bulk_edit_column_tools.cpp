// The bulk editor's column menu from the grid's header: its entries per column, the code and
// formula dialogs driven by their keys, the sort, and the right behind the latest purchase.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "bulk/BECodes.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/BulkScreens.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridView.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

namespace {

// The rows go straight into the table, so the editor finds them as stored values, not as inputs.
// Callers choose the ids themselves and ignore the returned number.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// The column chooser is a top-level window, so it is looked for among those and not under the
// host. A hidden one is skipped, which keeps a chooser that was just confirmed from being taken
// for an open one. Null means none is showing.
GridColumnChooser *toolsChooser()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<GridColumnChooser *>(w); c && c->isVisible())
            return c;
    return nullptr;
}

} // namespace

// Drives the header menu as a user does: open() brings up a page with five fixed columns,
// clickHeader() opens a column's menu, run() triggers an entry by its text, and typed() reads the
// resulting input. Entries are found by their exact text, so a changed label fails the tests that
// use it.
class tst_BulkEditColumnTools : public QObject
{
    Q_OBJECT
    TempEnv env; // its own folders: no account of an earlier run is reused
    // One window serves the whole run, so pages and dialogs left open would reach the next test;
    // cleanup() closes them. The width matters too: clickHeader() finds a column only inside the
    // visible part of the header.
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    // Numbers the account names, so the first test gets bulk_edit_tools_1, the second
    // bulk_edit_tools_2, and no two tests share products.
    int m_accounts = 0;

    // Opens the page through the named hook, which also brings up the column chooser. Null stands
    // for a page or chooser that did not come, so a caller checks the result before using it.
    ActivityBulkEdit *open(const QStringList &keys)
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.open"), {{QStringLiteral("keys"), keys}});
        ScreenHost::settle();
        auto *e = host.top<ActivityBulkEdit>();
        if (!e)
            return nullptr;
        // The chooser may come up late: this looks for it up to 100 times, 20 ms apart, about two
        // seconds, and stops as soon as it is visible.
        for (int i = 0; i < 100 && !toolsChooser(); ++i)
            QTest::qWait(20);
        if (!toolsChooser())
            return nullptr;
        // Confirming accepts whatever the chooser offers. The columns are then replaced by a fixed
        // list, so the tests don't depend on that offer.
        toolsChooser()->confirmButton()->click();
        ScreenHost::settle();
        QList<BEColumn> cols;
        // The keys must name columns the page knows, because the result of columnOf() is
        // dereferenced at once.
        for (const QString &k : {"name", "product_code", "bar_code", "buy_price", "sell_price"})
            cols << *e->columnOf(k);
        e->applyColumns(cols);
        ScreenHost::settle();
        return e;
    }
    // The index among the shown columns, which is also the header's section number. A column that
    // is not shown gives -1.
    int col(ActivityBulkEdit *e, const QString &key) { return int(e->model()->columnKeys().indexOf(key)); }
    // A click (or a right click) on the column's header cell; the menu it opens.
    QMenu *clickHeader(ActivityBulkEdit *e, const QString &key, Qt::MouseButton button = Qt::LeftButton)
    {
        QHeaderView *h = e->view()->body()->horizontalHeader();
        const int section = col(e, key);
        // Steps across the header 4 pixels at a time until a point falls in the wanted section. If
        // the column lies outside the visible width, nothing is clicked.
        for (int x = 0; x < h->viewport()->width(); x += 4)
            if (h->logicalIndexAt(x) == section) {
                // The scan hits the section at most 3 pixels past its left edge, so adding 6 lands
                // clear of the border, where a header may take the press as the start of a resize.
                const QPoint p(x + 6, h->height() / 2);
                if (button == Qt::RightButton) {
                    // Sending mouse events to a widget does not by itself produce a context menu
                    // event, so it is sent directly, with both the local and the global position.
                    QContextMenuEvent ev(QContextMenuEvent::Mouse, p, h->viewport()->mapToGlobal(p));
                    QApplication::sendEvent(h->viewport(), &ev);
                } else {
                    QTest::mouseClick(h->viewport(), button, {}, p);
                }
                // Without this the following scan points in the same section would click it again.
                break;
            }
        ScreenHost::settle();
        // The menu is found by object name under the page. Close one menu and settle before
        // opening the next, or the old one may be the one found.
        return e->findChild<QMenu *>(QStringLiteral("beColumnMenu"));
    }
    // A failed check here marks the test as failed but returns from this helper alone; the test's
    // next lines still run.
    void run(QMenu *menu, const QString &text)
    {
        QAction *a = ScreenHost::menuEntry(menu, text);
        QVERIFY2(a, qPrintable(text));
        // trigger() runs the action without a click, so the menu stays open until it is closed
        // here. Settling afterwards gives a dialog time to come up before the caller asks for the
        // topmost popup.
        a->trigger();
        menu->close();
        ScreenHost::settle();
    }
    // Inputs are kept under "row|column", for example "product1|bar_code". A missing entry and an
    // empty one both read as an empty string here.
    QString typed(ActivityBulkEdit *e, const QString &rowKey, const QString &column)
    {
        return e->state()._inputs.value(rowKey + u'|' + column).value_or(QString());
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_edit_tools_%1").arg(++m_accounts));
        // The gaps matter: products 1 and 3 have no barcode, product 3 has no sell price. No test
        // opens product 9, but its barcode is stored and so counts as taken.
        put("product", {{"product_id", 1}, {"name", "چای"}, {"buy_price", "1000"}, {"sell_price", "1200"}});
        put("product", {{"product_id", 2}, {"name", "قند"}, {"buy_price", "30"}, {"bar_code", "2000000000015"}});
        put("product", {{"product_id", 3}, {"name", "نمک"}, {"buy_price", "500"}});
        put("product", {{"product_id", 9}, {"name", "دیگر"}, {"bar_code", "2000000000022"}});
        BulkScreens::install();
    }
    // Runs after a failed test too. Dialogs, chooser and menus go first, then the pages, and the
    // account last, since the pages work on its data.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        if (auto *c = toolsChooser())
            c->reject();
        for (QMenu *m : host.window()->findChildren<QMenu *>())
            m->close();
        ScreenHost::settle();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        // The marketer login is global state set by latestPurchaseNeedsTheRight(); left on, it
        // would limit the tests that follow.
        Login::setLogAsMarketer(false);
        m_account.reset();
    }

    void entriesFollowTheColumn()
    {
        ActivityBulkEdit *e = open({"product1", "product2", "product3"});
        QVERIFY(e);
        QMenu *m = clickHeader(e, "sell_price");
        QVERIFY(m);
        QCOMPARE(m->actions().first()->text(), QStringLiteral("قیمت فروش"));
        QCOMPARE(m->actions().at(1)->text(),
                 QStringLiteral("برای همه ردیف‌ها اعمال می‌شود"));
        QCOMPARE(ScreenHost::menuEntries(m),
                 QStringList({"کپی کل ستون برای انتقال به اکسل", "کپی نام کالا + این ستون",
                              "چسباندن در این ستون، از ردیف اول", "انتخاب همه این ستون",
                              "به‌روزرسانی به آخرین قیمت فروش",
                              "مرتب‌سازی صعودی", "مرتب‌سازی نزولی",
                              "کپی مقدار ردیف اول در ردیف‌های پایین‌تر",
                              "محاسبه از قیمت خرید", "اعمال فرمول برای ستون (+10٪ یا -500)", "خالی کردن مقدار ستون",
                              "پاک‌کردن ورودی‌های این ستون"}));
        m->close();
        ScreenHost::settle();
        // The selection is written straight into the state. The menu picks it up when it opens,
        // and its second line changes from all rows to the 2 selected.
        e->state()._selRows = {"product1", "product3"};
        m = clickHeader(e, "bar_code", Qt::RightButton);
        QVERIFY(m);
        QCOMPARE(m->actions().at(1)->text(), QStringLiteral("فقط برای 2 مورد انتخاب‌شده"));
        // Skips the four copy, paste and select entries checked above. What remains has no
        // latest-price entry and offers the barcode generator.
        QCOMPARE(ScreenHost::menuEntries(m).mid(4),
                 QStringList({"مرتب‌سازی صعودی", "مرتب‌سازی نزولی",
                              "کپی مقدار ردیف اول در ردیف‌های پایین‌تر",
                              "تولید خودکار بارکد", "خالی کردن مقدار ستون",
                              "پاک‌کردن ورودی‌های این ستون"}));
        m->close();
        ScreenHost::settle();
        m = clickHeader(e, "product_code");
        QVERIFY(ScreenHost::menuEntries(m).contains(QStringLiteral("تولید خودکار کد")));
        QVERIFY(!ScreenHost::menuEntries(m).contains(QStringLiteral("تولید خودکار بارکد")));
        m->close();
    }

    // The barcode dialog: the suggestion follows the prefix, Enter confirms, the empty cells
    // of the selected rows are filled past the stored codes, and one undo takes them back.
    void barcodesFromTheDialog()
    {
        ActivityBulkEdit *e = open({"product1", "product2", "product3"});
        QVERIFY(e);
        e->state()._selRows = {"product1", "product2", "product3"};
        run(clickHeader(e, "bar_code"), QStringLiteral("تولید خودکار بارکد"));
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        auto *prefix = d->findChild<QLineEdit *>(QStringLiteral("beCodeGenPrefix"));
        QVERIFY(prefix);
        QCOMPARE(prefix->text(), QStringLiteral("200"));
        QVERIFY(d->findChild<QLineEdit *>(QStringLiteral("start_200")));
        // Numbers 1 and 2 under prefix 200 belong to products 2 and 9, so 3 is the first free one.
        // Product 9 is not on the page, so the suggestion must come from the stored codes.
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("start_200"))->text(), QStringLiteral("3"));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("beCodeGenSample"))->text(),
                 QStringLiteral("نمونه:  ") + BECodes::ean13(200, 3));
        // A new prefix puts its own suggestion in the start field.
        prefix->selectAll();
        QTest::keyClicks(prefix, QStringLiteral("5"));
        // The start field's name carries the prefix, so it is looked up again after each change of
        // prefix. No stored code begins this way, hence the suggestion 1.
        QLineEdit *start = d->findChild<QLineEdit *>(QStringLiteral("start_5"));
        QVERIFY(start);
        QCOMPARE(start->text(), QStringLiteral("1"));
        prefix->selectAll();
        QTest::keyClicks(prefix, QStringLiteral("200"));
        start = d->findChild<QLineEdit *>(QStringLiteral("start_200"));
        QCOMPARE(start->text(), QStringLiteral("3"));
        // Tab goes to the start field; a start of 1 runs into the stored codes.
        QTest::keyClick(prefix, Qt::Key_Tab);
        start->selectAll();
        QTest::keyClicks(start, QStringLiteral("1"));
        // A closed dialog may already be deleted; the guarded pointer then turns null, and either
        // that or a dismissed dialog counts as closed.
        QPointer<MyPopupDialog> open(d);
        QTest::keyClick(start, Qt::Key_Return);
        ScreenHost::settle();
        QVERIFY(!open || open->isDismissed());
        // From 1, the stored numbers 1 and 2 are passed over: product 1 gets 3 and product 3 gets
        // 4. Product 2 keeps its code and uses up no number.
        QCOMPARE(typed(e, "product1", "bar_code"), BECodes::ean13(200, 3));
        QCOMPARE(typed(e, "product2", "bar_code"), QString()); // it has one
        QCOMPARE(typed(e, "product3", "bar_code"), BECodes::ean13(200, 4));
        QCOMPARE(e->model()->index(0, col(e, "bar_code")).data().toString(), BECodes::ean13(200, 3));
        // Both filled cells belong to one step, so a single undo takes the change count from 2 to
        // 0.
        QCOMPARE(e->history()->undoCount(), 1);
        QCOMPARE(e->history()->stack()->text(0), QStringLiteral("تولید بارکد"));
        QCOMPARE(e->state()._changeCount.value(), 2);
        QVERIFY(e->history()->undoOnce());
        QCOMPARE(typed(e, "product1", "bar_code"), QString());
        QCOMPARE(e->state()._changeCount.value(), 0);

        // Esc cancels.
        run(clickHeader(e, "bar_code"), QStringLiteral("تولید خودکار بارکد"));
        open = MyPopup::topmost();
        QVERIFY(open);
        QTest::keyClick(open->findChild<QLineEdit *>(QStringLiteral("beCodeGenPrefix")), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!open || open->isDismissed());
        QCOMPARE(e->history()->undoCount(), 0);
    }

    // The code dialog remembers its prefix for the next time.
    void codesRememberThePrefix()
    {
        ActivityBulkEdit *e = open({"product1", "product2"});
        QVERIFY(e);
        run(clickHeader(e, "product_code"), QStringLiteral("تولید خودکار کد"));
        MyPopupDialog *d = MyPopup::topmost();
        auto *prefix = d->findChild<QLineEdit *>(QStringLiteral("beCodeGenPrefix"));
        // The field starts empty; KLA is just a placeholder. The typed lower case is kept, as the
        // sample shows.
        QCOMPARE(prefix->text(), QString());
        QCOMPARE(prefix->placeholderText(), QStringLiteral("KLA"));
        QTest::keyClicks(prefix, QStringLiteral("kla"));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("beCodeGenSample"))->text(), QStringLiteral("نمونه:  kla1"));
        QTest::keyClick(prefix, Qt::Key_Enter);
        ScreenHost::settle();
        // With no selection the codes go to both open rows, counting on from 1.
        QCOMPARE(typed(e, "product1", "product_code"), QStringLiteral("kla1"));
        QCOMPARE(typed(e, "product2", "product_code"), QStringLiteral("kla2"));
        run(clickHeader(e, "product_code"), QStringLiteral("تولید خودکار کد"));
        d = MyPopup::topmost();
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("beCodeGenPrefix"))->text(), QStringLiteral("kla"));
        ScreenHost::closeDialogs();
    }

    void formulaAndPriceFromBuy()
    {
        ActivityBulkEdit *e = open({"product1", "product3"});
        QVERIFY(e);
        run(clickHeader(e, "sell_price"), QStringLiteral("اعمال فرمول برای ستون (+10٪ یا -500)"));
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("beFormulaField"));
        QCOMPARE(field->text(), QStringLiteral("+10%"));
        QTest::keyClick(field, Qt::Key_Return);
        ScreenHost::settle();
        // The field already holds +10%, so Return is enough: the stored 1200 becomes 1320, shown
        // with a group separator.
        QCOMPARE(e->model()->index(0, col(e, "sell_price")).data().toString(), QStringLiteral("1,320"));
        QCOMPARE(e->history()->stack()->text(0), QStringLiteral("اعمال فرمول"));

        run(clickHeader(e, "sell_price"), QStringLiteral("محاسبه از قیمت خرید"));
        field = MyPopup::topmost()->findChild<QLineEdit *>(QStringLiteral("beFormulaField"));
        QCOMPARE(field->text(), QStringLiteral("10"));
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("20"));
        QTest::keyClick(field, Qt::Key_Return);
        ScreenHost::settle();
        // The base is the buy price, not the 1,320 pending from the formula: 1000 plus 20% is
        // 1200, and 500 plus 20% is 600.
        QCOMPARE(typed(e, "product1", "sell_price"), QStringLiteral("1200"));
        QCOMPARE(typed(e, "product3", "sell_price"), QStringLiteral("600"));
        QCOMPARE(e->history()->undoCount(), 2);
        QCOMPARE(e->lastNotice(), QStringLiteral("برای 2 سلول اعمال شد"));
    }

    void sortFromTheMenu()
    {
        ActivityBulkEdit *e = open({"product1", "product2", "product3"});
        QVERIFY(e);
        run(clickHeader(e, "buy_price"), QStringLiteral("مرتب‌سازی صعودی"));
        // The order is by number: 30, 500, 1000. Compared as text, 1000 would come first.
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product2", "product3", "product1"}));
        run(clickHeader(e, "buy_price"), QStringLiteral("مرتب‌سازی نزولی"));
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product1", "product3", "product2"}));
        QCOMPARE(e->history()->undoCount(), 0);
        // Fill down follows the order on screen.
        run(clickHeader(e, "buy_price"),
            QStringLiteral("کپی مقدار ردیف اول در ردیف‌های پایین‌تر"));
        // After the descending sort product 1 leads, so its stored 1000 is copied down, written
        // with the separator. The sorts before it added no undo step.
        QCOMPARE(typed(e, "product2", "buy_price"), QStringLiteral("1,000"));
    }

    void copyPasteAndSelectTheColumn()
    {
        ActivityBulkEdit *e = open({"product1", "product2"});
        QVERIFY(e);
        run(clickHeader(e, "buy_price"), QStringLiteral("کپی نام کالا + این ستون"));
        // Copying with the name adds a header line; the plain column copy below has none. Both end
        // their lines with CRLF and keep the digits ungrouped.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("نام کالا\tقیمت خرید\r\nچای\t1000\r\nقند\t30\r\n"));
        run(clickHeader(e, "buy_price"), QStringLiteral("کپی کل ستون برای انتقال به اکسل"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1000\r\n30\r\n"));
        QApplication::clipboard()->setText(QStringLiteral("70\n80\n"));
        run(clickHeader(e, "sell_price"), QStringLiteral("چسباندن در این ستون، از ردیف اول"));
        // Two values are a block: the editor's paste asks first, with its preview.
        QTRY_VERIFY(MyPopup::topmost());
        QPushButton *apply = nullptr;
        for (QPushButton *b : MyPopup::topmost()->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("اعمال کن"))
                apply = b;
        QVERIFY(apply);
        apply->click();
        ScreenHost::settle();
        QCOMPARE(typed(e, "product1", "sell_price"), QStringLiteral("70"));
        QCOMPARE(typed(e, "product2", "sell_price"), QStringLiteral("80"));
        QCOMPARE(e->history()->undoCount(), 1);
        run(clickHeader(e, "sell_price"), QStringLiteral("انتخاب همه این ستون"));
        const int sell = col(e, "sell_price");
        // The rectangle counts in cells: x is the column, y the first row, then one column wide
        // and two rows high.
        QCOMPARE(e->view()->selectedBlock(), QRect(sell, 0, 1, 2));
    }

    void latestPurchaseNeedsTheRight()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("edit_product", 2);
        Access::setValue("view_buy_price", 0);
        ActivityBulkEdit *e = open({"product1"});
        QVERIFY(e);
        QMenu *m = clickHeader(e, "buy_price");
        QVERIFY(!ScreenHost::menuEntries(m).contains(
            QStringLiteral("به‌روزرسانی به آخرین قیمت خرید")));
        m->close();
        ScreenHost::settle();
        // The right changes while the page is open and the entry is there at the next click, so it
        // is read when the menu opens, not when the page does.
        Access::setValue("view_buy_price", 2);
        m = clickHeader(e, "buy_price");
        QVERIFY(ScreenHost::menuEntries(m).contains(
            QStringLiteral("به‌روزرسانی به آخرین قیمت خرید")));
        m->close();
    }
};

// The class is declared in a .cpp file, so the moc include that follows is needed for its slots to
// be found and linked.
QTEST_MAIN(tst_BulkEditColumnTools)
#include "tst_bulk_edit_column_tools.moc"
