// The bulk editor's undo and redo on its screen, each checked against a full recount of the
// change flags: paste over blanks, typing undone with its editor open, the bulk bar left out, a
// hidden column, every action's label; and the frame around it: the counters, the badge,
// search, the no-sort entry, emptying all inputs and the variant mode's parts.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BELabels.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "ui/CommonUi.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridNoticeQueue.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QTableView>
#include <QUndoStack>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

namespace {

// Stores a row behind the editor's back; what is written here is the value that inputs are later
// compared with to decide whether they are changes.
qint64 bePut(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// The result follows the order of the keys, so a test can rely on the position of a column it
// asked for. A key that matches no column is left out without a message.
QList<BEColumn> beColumns(const QStringList &keys)
{
    QList<BEColumn> out;
    for (const QString &k : keys)
        for (const BEColumn &c : BEColumns::all())
            if (c.key == k)
                out << c;
    return out;
}

} // namespace

// Tests make inputs through the model, the keyboard or the page's own actions, step through the
// history, and compare entries, change count, badge and counters. flagsTrue() ties these together
// by recounting from the inputs. The pages share one window, while init() gives each test a new
// account.
class tst_BulkEditHistory : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    int m_accounts = 0;

    // Products 1 … n with sell prices 100, 200, …; product 50 advanced with variants 501, 502.
    void putProducts(int n)
    {
        // The price is 100 times the id, which the tests count on: product 3 stores 300, so
        // entering 300 there is no change. Keep n below 50, as that id is used next.
        for (int i = 1; i <= n; ++i)
            bePut("product", {{"product_id", i},
                              {"name", QStringLiteral("کالا %1").arg(i)},
                              {"sell_price", QString::number(i * 100)}});
        bePut("product", {{"product_id", 50}, {"name", "پیراهن"}, {"is_advanced_product", 1}});
        bePut("sku", {{"sku_id", 501}, {"product_id", 50}, {"name", "پیراهن قرمز"}, {"sell_price", "500"}});
        bePut("sku", {{"sku_id", 502}, {"product_id", 50}, {"name", "پیراهن آبی"}, {"sell_price", "600"}});
    }
    // Builds the page directly and fixes its columns, in the order given. The last two arguments
    // matter just to the variant mode test.
    ActivityBulkEdit *open(const QStringList &cols, const QStringList &keys, bool variantMode = false,
                           qint64 productId = 0)
    {
        auto *page = new ActivityBulkEdit(keys, variantMode, productId);
        // Must be set before the page is opened; otherwise the column chooser could come up at the
        // start and wait for an answer.
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        page->applyColumns(beColumns(cols));
        ScreenHost::settle();
        return page;
    }
    // Gives -1 for a hidden column, so ask for the index while the column is shown.
    static int col(ActivityBulkEdit *e, const QString &key) { return int(e->model()->columnKeys().indexOf(key)); }
    static int row(ActivityBulkEdit *e, const QString &key) { return int(e->model()->visibleRowKeys().indexOf(key)); }
    static QString entry(ActivityBulkEdit *e, const QString &cellKey)
    {
        // The marker keeps a cell without an entry apart from one holding empty or blank text, a
        // difference that undo has to restore.
        return e->state()._inputs.value(cellKey).value_or(QStringLiteral("<none>"));
    }
    // The flags as the step left them equal those a full recount makes.
    static bool flagsTrue(ActivityBulkEdit *e)
    {
        // The kept flags and count are copied first, because the recount overwrites them. After
        // this call the state holds the recounted flags, right or wrong before.
        QStringList kept = e->state()._changed.keys();
        const int count = e->state()._changeCount.value();
        e->state()._recountAll();
        QStringList fresh = e->state()._changed.keys();
        // The keys are sorted since just the set of flagged cells matters, not its order.
        std::sort(kept.begin(), kept.end());
        std::sort(fresh.begin(), fresh.end());
        // Checks both halves: the same cells are flagged, and the stored count equals their
        // number. A count that drifted alone is caught too.
        if (kept != fresh || count != fresh.size()) {
            qWarning() << "kept" << kept << count << "recounted" << fresh;
            return false;
        }
        return true;
    }
    // The open editor is the widget placed on the table's current cell. Null if that cell has
    // none, or has one that is not a line edit.
    QLineEdit *editor(ActivityBulkEdit *e)
    {
        QTableView *b = e->view()->body();
        return qobject_cast<QLineEdit *>(b->indexWidget(b->currentIndex()));
    }
    // With close set to false the editor stays open, as the undo tests need. An empty text sends
    // no keys, so the cell's old content stays as it was.
    void typeInto(ActivityBulkEdit *e, int r, int c, const QString &text, bool close = true)
    {
        // The window is made active and the table focused first, so that the editor can take the
        // keyboard focus when it opens.
        QApplication::setActiveWindow(host.window());
        e->view()->setCurrentCell(r, c);
        e->view()->body()->setFocus();
        e->view()->startEdit(r, c);
        QVERIFY(editor(e));
        editor(e)->selectAll();
        QTest::keyClicks(editor(e), text);
        if (close)
            QTest::keyClick(editor(e), Qt::Key_Return);
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_edit_history_%1").arg(++m_accounts));
        putProducts(12);
    }
    // The page is closed before its account goes, and dialogs before the page they may belong to.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        m_account.reset();
    }

    void pasteOverBlanksUndoneAndRedone()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"}, {"product1", "product2", "product3", "product4"});
        const int name = col(e, "name");
        const int sell = col(e, "sell_price");
        e->model()->setEntry(1, name, QStringLiteral("   ")); // blanks: kept, no change
        // A formula over the stored 300 is one change; the blanks in row 1 add none, so the count
        // is 1 before the paste.
        e->model()->setEntry(2, sell, QStringLiteral("+10%"));
        QCOMPARE(e->state()._changeCount.value(), 1);
        // The number of steps so far is noted, so the check below holds whether or not the direct
        // entries above were recorded.
        const int undos = e->history()->undoCount();
        // Three rows of two values starting at the name column make 6 written cells, taken as one
        // step.
        QCOMPARE(e->_applyPaste({{"الف", "5"}, {"ب", "6"}, {"ج", "300"}}, 0, name), 6);
        QCOMPARE(e->history()->undoCount(), undos + 1);
        // "ج" and 300 over product 3: the name changes, the price equals the stored one.
        QCOMPARE(e->state()._changeCount.value(), 5);
        QVERIFY(flagsTrue(e));
        QCOMPARE(e->saveBadge()->text(), QStringLiteral("5"));

        QVERIFY(e->history()->undoOnce());
        // Undo brings back the very text that was there, blanks included. Product 1 had no entry,
        // so its entry is removed and not left empty.
        QCOMPARE(entry(e, "product2|name"), QStringLiteral("   "));
        QCOMPARE(entry(e, "product3|sell_price"), QStringLiteral("+10%"));
        QCOMPARE(entry(e, "product1|name"), QStringLiteral("<none>"));
        QCOMPARE(e->state()._changeCount.value(), 1);
        QVERIFY(flagsTrue(e));
        QCOMPARE(e->saveBadge()->text(), QStringLiteral("1"));
        QCOMPARE(e->counters(), QStringLiteral("4 مورد  •  1 تغییر"));

        QVERIFY(e->history()->redoOnce());
        QCOMPARE(entry(e, "product2|name"), QStringLiteral("ب"));
        QCOMPARE(e->state()._changeCount.value(), 5);
        QVERIFY(flagsTrue(e));
    }

    // Random steps, undos and redos over a small grid: the flags each step carries always
    // equal a recount, also across a column hidden and shown again.
    void stepsKeepTheirFlags()
    {
        ActivityBulkEdit *e = open({"name", "sell_price", "buy_price"}, {"product1", "product2", "product3", "sku501"});
        // The fixed seed repeats the same run in a given build, so a failure at operation i can be
        // reached again.
        QRandomGenerator rnd(7);
        // The mix covers empty and blank text, a formula, plain numbers that equal some stored
        // prices and differ from others, and text that is no number.
        const QStringList texts = {"", "+10%", "100", "200", "-5", "  ", "\\", "x"};
        for (int i = 0; i < 300; ++i) {
            // Out of ten draws, 0 to 4 edit, 5 and 6 undo, 7 and 8 redo, and 9 changes the
            // columns.
            const int what = int(rnd.bounded(10));
            if (what < 5) {
                const int cells = 1 + int(rnd.bounded(4));
                // One step holds 1 to 4 writes, and the same cell may be drawn twice in it, so
                // undo must get back to the value before the first of them.
                e->history()->history(QStringLiteral("t"), [&] {
                    for (int k = 0; k < cells; ++k)
                        e->model()->setEntry(int(rnd.bounded(e->model()->rowCount())),
                                             int(rnd.bounded(e->model()->columnCount())),
                                             texts[int(rnd.bounded(texts.size()))]);
                });
            } else if (what < 7) {
                // The result is ignored here and for redo: the random order may ask when there is
                // nothing to step to.
                e->history()->undoOnce();
            } else if (what < 9) {
                e->history()->redoOnce();
            } else {
                // Hides or shows sell_price while the history holds steps that touched it. Those
                // steps carried flags for the other set of columns.
                e->applyColumns(beColumns(rnd.bounded(2) ? QStringList{"name", "buy_price"}
                                                         : QStringList{"name", "sell_price", "buy_price"}));
            }
            // Each check recounts, so a wrong flag is caught at the step that made it.
            QVERIFY2(flagsTrue(e), qPrintable(QStringLiteral("after operation %1").arg(i)));
        }
    }

    void typingUndoneWithItsEditorOpen()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"}, {"product1", "product2"});
        const int sell = col(e, "sell_price");
        typeInto(e, 0, sell, QStringLiteral("77"), false);
        QVERIFY(e->view()->editing());
        // The key goes to the line edit, which has an undo of its own. The page must take it
        // instead, closing the editor and undoing the typed text as one step.
        QTest::keyClick(editor(e), Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!e->view()->editing());
        QCOMPARE(e->model()->entry(0, sell), QString());
        // The typing was recorded and then undone: nothing is left to undo and one step waits for
        // redo.
        QCOMPARE(e->history()->undoCount(), 0);
        QCOMPARE(e->history()->redoCount(), 1);
        QCOMPARE(e->lastNotice(), BEText::undoDone(QStringLiteral("ویرایش سلول")));
        QCOMPARE(e->notices()->waiting(), 0); // told once
        QCOMPARE(e->counters(), QStringLiteral("2 مورد"));
        QVERIFY(!e->saveBadge()->isVisible());
        // An editor opened and closed unchanged records nothing and keeps the redo.
        typeInto(e, 1, sell, QString());
        QTRY_VERIFY(!e->view()->editing());
        QCOMPARE(e->history()->redoCount(), 1);
        e->view()->body()->setFocus();
        // The redo is sent to the table this time, with no editor open, and brings the 77 back.
        QTest::keyClick(e->view()->body(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(e->model()->entry(0, sell), QStringLiteral("77"));
        QCOMPARE(e->lastNotice(), BEText::redoDone(QStringLiteral("ویرایش سلول")));
        QVERIFY(flagsTrue(e));
        // The app bar's undo with an editor open does the same.
        typeInto(e, 1, sell, QStringLiteral("9"), false);
        e->undoButton()->click();
        QTRY_VERIFY(!e->view()->editing());
        // Just the text of the open editor is undone; the 77 redone before it stays.
        QCOMPARE(e->model()->entry(1, sell), QString());
        QCOMPARE(e->model()->entry(0, sell), QStringLiteral("77"));
    }

    void theBulkBarIsNeverRecorded()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"}, {"product1", "product2"});
        // The bulk bar's fields are looked up after selecting the rows; each is named after its
        // column, as in bulk_input_sell_price.
        QVERIFY(e->triggerMenuEntry(QStringLiteral("selall")));
        auto *bulk = e->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price"));
        QVERIFY(bulk);
        QTest::keyClicks(bulk, QStringLiteral("50"));
        QCOMPARE(e->history()->undoCount(), 0);
        // An ordinary step is undone and redone while the bar holds 50. Restoring the step's cells
        // must not put back or wipe the bar's text.
        e->history()->history(QStringLiteral("t"), [&] { e->model()->setEntry(0, 0, QStringLiteral("نو")); });
        QVERIFY(e->history()->undoOnce());
        QVERIFY(e->history()->redoOnce());
        QCOMPARE(bulk->text(), QStringLiteral("50"));
        // The bar's text sits in the same map as the cell inputs, under the row name __bulk__. It
        // is not counted, so the one change is the name.
        QCOMPARE(entry(e, "__bulk__|sell_price"), QStringLiteral("50"));
        QCOMPARE(e->state()._changeCount.value(), 1);
    }

    void aHiddenColumnCountsAgainWhenItReturns()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"}, {"product1", "product2"});
        e->history()->history(QStringLiteral("t"), [&] {
            e->model()->setEntry(0, col(e, "sell_price"), QStringLiteral("+10%"));
            e->model()->setEntry(1, col(e, "name"), QStringLiteral("نو"));
        });
        QCOMPARE(e->state()._changeCount.value(), 2);
        e->applyColumns(beColumns({"name"}));
        // Hiding sell_price takes its change out of the count, but the input itself is kept.
        QCOMPARE(e->state()._changeCount.value(), 1);
        QVERIFY(e->history()->undoOnce());
        // Undo reaches the hidden cell too. If it skipped that cell, the old input would come back
        // when the column is shown again.
        QCOMPARE(entry(e, "product1|sell_price"), QStringLiteral("<none>"));
        QCOMPARE(e->state()._changeCount.value(), 0);
        QVERIFY(e->history()->redoOnce());
        QCOMPARE(entry(e, "product1|sell_price"), QStringLiteral("+10%"));
        // Redo restores both inputs, yet just the name counts while the price is hidden.
        QCOMPARE(e->state()._changeCount.value(), 1);
        QVERIFY(flagsTrue(e));
        e->applyColumns(beColumns({"name", "sell_price"}));
        QCOMPARE(e->state()._changeCount.value(), 2);
        // The step was last redone with one change counted and is undone with two; the count must
        // still come to 0.
        QVERIFY(e->history()->undoOnce());
        QCOMPARE(e->state()._changeCount.value(), 0);
        QVERIFY(flagsTrue(e));
    }

    // The action number picks the case in the switch, and the step is the label expected for it.
    // The step is passed as int and cast back in the test.
    void eachActionNamesItsStep_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("step");
        QTest::newRow("typing") << 0 << int(BELabels::Step::typing);
        QTest::newRow("keypad") << 1 << int(BELabels::Step::numPad);
        QTest::newRow("switch") << 2 << int(BELabels::Step::toggle);
        QTest::newRow("paste") << 3 << int(BELabels::Step::paste);
        QTest::newRow("empty all") << 4 << int(BELabels::Step::clearAll);
        QTest::newRow("range inputs") << 5 << int(BELabels::Step::clearRange);
        QTest::newRow("fill down") << 6 << int(BELabels::Step::fillDown);
    }
    void eachActionNamesItsStep()
    {
        QFETCH(int, action);
        QFETCH(int, step);
        ActivityBulkEdit *e = open({"name", "sell_price", "is_online"}, {"product1", "product2"});
        const int sell = col(e, "sell_price");
        // Gives the emptying and fill-down cases something to work on. The history is cleared
        // after it, so the single step found later is the action's own.
        e->model()->setEntry(0, sell, QStringLiteral("5"));
        e->history()->clearHistory();
        switch (action) {
        case 0:
            typeInto(e, 1, sell, QStringLiteral("12"));
            break;
        case 1: {
            e->view()->setCurrentCell(1, sell);
            e->view()->body()->setFocus();
            QTest::keyClick(e->view()->body(), Qt::Key_F4);
            ScreenHost::settle();
            // F4 opens the keypad in a popup, so the digits are sent to that widget and not to the
            // table.
            QWidget *keys = MyPopup::topmost()->findChild<QWidget *>(QStringLiteral("bulkNumPad"));
            QVERIFY(keys);
            QTest::keyClicks(keys, QStringLiteral("9"));
            QTest::keyClick(keys, Qt::Key_Return);
            ScreenHost::settle();
            break;
        }
        case 2:
            QApplication::setActiveWindow(host.window());
            e->view()->setCurrentCell(1, col(e, "is_online"));
            e->view()->body()->setFocus();
            QTest::keyClick(e->view()->body(), Qt::Key_Space);
            break;
        case 3:
            e->_applyPaste({{"8"}}, 1, sell);
            break;
        case 4:
            e->_clearAllInputs();
            break;
        case 5:
            e->view()->setCurrentCell(0, sell);
            e->view()->clearSelectionInputs();
            break;
        case 6:
            e->syncVisible();
            // Calls the state's fill directly, so syncVisible() has to run first to bring it up to
            // date with the page. Index 1 is sell_price, the second column asked for.
            e->state()._fillDown(e->state()._cols[1]);
            break;
        }
        QCOMPARE(e->history()->undoCount(), 1);
        const QString label = BELabels::of(BELabels::Step(step));
        QCOMPARE(e->history()->stack()->undoText(), label);
        // Goes through the page and not straight to the history, because the notice it shows is
        // checked next.
        e->_undoOnce();
        QCOMPARE(e->lastNotice(), BEText::undoDone(label));
        QVERIFY(flagsTrue(e));
    }

    // The rows cover which parts of the line appear: the item count stays, while changes and
    // selection drop out at zero.
    void countersAndBadge_data()
    {
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << 3 << 2 << QStringLiteral("12 مورد  •  3 تغییر  •  2 انتخاب");
        QTest::newRow("no change, no selection") << 0 << 0 << QStringLiteral("12 مورد");
        QTest::newRow("selection only") << 0 << 1 << QStringLiteral("12 مورد  •  1 انتخاب");
        QTest::newRow("changes only") << 1 << 0 << QStringLiteral("12 مورد  •  1 تغییر");
        QTest::newRow("all selected") << 2 << 12 << QStringLiteral("12 مورد  •  2 تغییر  •  12 انتخاب");
    }
    void countersAndBadge()
    {
        QFETCH(int, changes);
        QFETCH(int, selected);
        QFETCH(QString, line);
        QStringList keys;
        for (int i = 1; i <= 12; ++i)
            keys << QStringLiteral("product%1").arg(i);
        ActivityBulkEdit *e = open({"name", "sell_price"}, keys);
        // Each change is a step in its own row, so the number of changes must not exceed the 12
        // products opened.
        for (int i = 0; i < changes; ++i)
            e->history()->history(QStringLiteral("t"),
                                  [&] { e->model()->setEntry(i, col(e, "sell_price"), QStringLiteral("+1")); });
        // Written straight into the state, which leaves the line in the app bar as it was. Hence
        // countersText() is compared for every row, but the shown counters() just when nothing or
        // everything is selected.
        for (int i = 0; i < selected; ++i)
            e->state()._selRows.insert(keys[i]);
        QCOMPARE(e->countersText(), line);
        if (selected == 12) { // the menu's select-all redraws the app bar's line
            e->state()._selRows.clear();
            QVERIFY(e->triggerMenuEntry(QStringLiteral("selall")));
        }
        if (selected == 0 || selected == 12)
            QCOMPARE(e->counters(), line);
        // Asks for visibility relative to the page, so the answer doesn't depend on whether the
        // window itself is on screen.
        QCOMPARE(e->saveBadge()->isVisibleTo(e), changes > 0);
        // With a single change one undo reaches zero, where the badge and the change part of the
        // line must both go.
        if (changes == 1) {
            QVERIFY(e->history()->undoOnce());
            QVERIFY(!e->saveBadge()->isVisibleTo(e));
            QVERIFY(!e->counters().contains(QStringLiteral("تغییر")));
        }
    }

    void searchClosedStartsEmpty()
    {
        ActivityBulkEdit *e = open({"name"}, {"product1", "product2", "product3"});
        e->searchButton()->click();
        QVERIFY(e->searchOpen());
        // Of the three loaded names just one contains this text. Closing the search must drop the
        // filter as well as the field's text.
        e->searchField()->setText(QStringLiteral("کالا 2"));
        QCOMPARE(e->model()->rowCount(), 1);
        e->searchButton()->click();
        QVERIFY(!e->searchOpen());
        QCOMPARE(e->model()->rowCount(), 3);
        e->searchButton()->click();
        QVERIFY(e->searchField()->text().isEmpty());
    }

    void noSortRestoresTheLoadOrder()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"}, {"product1", "product2", "product3"});
        const QStringList loaded = e->model()->visibleRowKeys();
        // Descending by price gives 300, 200, 100, the reverse of the load order, so a sort that
        // was not removed would show.
        e->sortBy(QStringLiteral("sell_price"), false);
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product3", "product2", "product1"}));
        QVERIFY(e->state()._sortKey.has_value());
        e->view()->setCurrentCell(0, 0);
        QVERIFY(e->triggerMenuEntry(QStringLiteral("sortnone")));
        QVERIFY(!e->state()._sortKey.has_value());
        QCOMPARE(e->model()->visibleRowKeys(), loaded);
        // Clearing the sort must not leave a block spanning several columns: the selection is
        // either gone or at most one column wide.
        QVERIFY(!e->view()->selectedBlock().isValid() || e->view()->selectedBlock().width() <= 1);
        // The menu reads settings, columns, select all, no sort.
        QStringList values;
        for (QAction *a : e->moreMenu()->actions())
            if (!a->data().toString().isEmpty())
                values << a->data().toString();
        QCOMPARE(values.mid(0, 4), QStringList({"settings", "cols", "selall", "sortnone"}));
    }

    void emptyAllThenOneUndo()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"}, {"product1", "product2"});
        // Three kinds of input are set up: a formula that counts as a change, blanks that don't,
        // and below a text in the bulk bar.
        e->model()->setEntry(0, col(e, "sell_price"), QStringLiteral("+10%"));
        e->model()->setEntry(1, col(e, "name"), QStringLiteral("   "));
        QVERIFY(e->triggerMenuEntry(QStringLiteral("selall")));
        QTest::keyClicks(e->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price")), QStringLiteral("5"));
        e->_clearAllInputs();
        QCOMPARE(e->state()._changeCount.value(), 0);
        // The blank entry is removed too, although it was not a change.
        QCOMPARE(entry(e, "product2|name"), QStringLiteral("<none>"));
        QCOMPARE(e->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price"))->text(), QString());
        e->_undoOnce();
        // One undo returns both cells, blanks included, and the count to 1. The bulk bar stays
        // empty, since its text is not part of the step.
        QCOMPARE(entry(e, "product1|sell_price"), QStringLiteral("+10%"));
        QCOMPARE(entry(e, "product2|name"), QStringLiteral("   "));
        QCOMPARE(e->state()._changeCount.value(), 1);
        QCOMPARE(e->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price"))->text(), QString());
        QCOMPARE(entry(e, "__bulk__|sell_price"), QStringLiteral("<none>"));
        QVERIFY(flagsTrue(e));
    }

    void theVariantModeAlone()
    {
        ActivityBulkEdit *e = open({"name"}, {"product1"});
        // Looks for the add button by its tooltip, on the given page alone, as both pages are in
        // the window by the end.
        const auto addAction = [](ActivityBulkEdit *p) {
            for (QToolButton *b : p->findChildren<QToolButton *>())
                if (b->toolTip() == QStringLiteral("افزودن تنوع جدید"))
                    return true;
            return false;
        };
        QVERIFY(!addAction(e));
        QCOMPARE(e->title(), QStringLiteral("ویرایش گروهی کالاها"));
        // The row keys come from product 50's variants, and the title ends with that product's
        // name. The first page stays open underneath until cleanup() closes it.
        e = open({"name"}, _ActivityBulkEditState::productSkuKeys(50), true, 50);
        QVERIFY(addAction(e));
        QCOMPARE(e->title(), QStringLiteral("مدیریت گروهی تنوع‌ها - پیراهن"));
    }
};

// As the test class is in this .cpp file, its moc output is included after this line; without it
// the slots would not be found.
QTEST_MAIN(tst_BulkEditHistory)
#include "tst_bulk_edit_history.moc"
