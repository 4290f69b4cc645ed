/*
 * Feeds keys, mouse events and clipboard texts to a live GridView and checks the model's entries,
 * the undo history, the selection and the geometry that result. Shown puts up a GridKitHost window
 * for a test and hands out its view, model, history and open editor. Input enters at the body
 * table or the cell editor and results are read at the other end, so a test covers the path
 * through view, delegate, model and history. Editors that close, animated widths and delayed
 * rechecks are awaited with QTRY macros. The thumb arithmetic and the column chooser are tested
 * without such a window.
 */
#include "screens/GridKitHost.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "core/grid/GridValidationMarks.h"
#include "ui/grid/GridCellDelegate.h"
#include "ui/grid/GridCellEditor.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridScrollBar.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

namespace {

// Columns of the demo: 0 name, 1 product_code, 2 sell_price, 3 buy_price, 4 qty, 5 online, 6 group.
struct Shown
{
    // Owns the window and all that the accessors below return. Their pointers are good only while
    // this object lives.
    std::unique_ptr<GridKitHost> host;
    explicit Shown(GridKitHost::Options o = {}, QSize size = QSize(1280, 900))
    {
        host = std::make_unique<GridKitHost>(o);
        host->resize(size);
        host->show();
        // Key events and focus changes behave as in use only in the active window.
        QApplication::setActiveWindow(host.get());
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // Keys are sent to the body table, so it gets the focus before a test begins.
        host->view()->body()->setFocus();
    }
    GridView *view() const { return host->view(); }
    QTableView *body() const { return host->view()->body(); }
    GridModel *model() const { return host->model(); }
    GridHistory *history() const { return host->history(); }
    // Looked up anew on each call, at the current cell. After Enter has moved on, the same call
    // gives the next cell's editor; with no editor open it gives null.
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(body()->indexWidget(body()->currentIndex())); }
};

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT
private slots:
    void enterSkipsHeadersLocksAndDashes();
    void enterAtTheLastOpenCellCloses();
    void enterAtTheLastOpenCellGoesOnBelow();
    void focusLossCommitsOneStep();
    void escapeRestoresAndRecordsNothing();
    void aTypedKeyReplacesTheText();
    void keysWithAndWithoutEditor_data();
    void keysWithAndWithoutEditor();
    void spaceTicks();
    void deleteTwice();
    void aBlockThroughTheClipboard();
    void aBigPasteIsOneStep();
    void collapseFollowsTheOffset_data();
    void collapseFollowsTheOffset();
    void rowAtOnlyOverTheNameColumn();
    void marksRecheckOnceAfterKeystrokes();
    void dragMakesABlockAndScrollsAtTheEdge();
    void theMenuKeyOpensTheCellMenu();
    void theChooserDrivesItsChoice();
    void aGridRebindsItsKeys();
    void scrollBarThumb_data();
    void scrollBarThumb();
    void scrollBarDragsRightToLeft();
    void partsScrollTogether();
    void theBulkStripFollowsTheCells();
};

void TestGridView::enterSkipsHeadersLocksAndDashes()
{
    Shown s;
    // The arguments are row and column, in this order.
    s.view()->setCurrentCell(4, 1);
    // Without an editor Enter opens one in the current cell. In an open editor it commits and
    // moves down.
    QTest::keyClick(s.body(), Qt::Key_Return);
    QVERIFY(s.view()->editing());
    QTest::keyClicks(s.editor(), QStringLiteral("A-4"));
    QTest::keyClick(s.editor(), Qt::Key_Return);
    // Rows 5-7 are variants (code locked), 8 a header: the next open code cell is row 9.
    QCOMPARE(s.model()->entry(4, 1), QStringLiteral("A-4"));
    // The step passes over rows 5 to 8 at once, and the editor is already open in row 9.
    QCOMPARE(s.view()->currentIndex().row(), 9);
    QVERIFY(s.view()->editing());
    QTest::keyClicks(s.editor(), QStringLiteral("B-9"));
    QTest::keyClick(s.editor(), Qt::Key_Return);
    QCOMPARE(s.model()->entry(9, 1), QStringLiteral("B-9"));
    // One step for each committed cell; opening an editor records nothing.
    QCOMPARE(s.history()->undoCount(), 2);
    QCOMPARE(s.history()->stack()->undoText(), QStringLiteral("ویرایش سلول"));
    // The group column is a dash on variants; qty is locked on row 12: Enter on row 11's qty goes to 13.
    s.view()->setCurrentCell(11, 4);
    QTest::keyClick(s.body(), Qt::Key_Return);
    QTest::keyClicks(s.editor(), QStringLiteral("7"));
    QTest::keyClick(s.editor(), Qt::Key_Return);
    QCOMPARE(s.view()->currentIndex().row(), 13);
}

void TestGridView::enterAtTheLastOpenCellCloses()
{
    // With eight rows the last code cell that can be edited is row 4, since rows 5 to 7 are locked
    // variants.
    Shown s(GridKitHost::Options{.rows = 8});
    s.view()->setCurrentCell(4, 1);
    QTest::keyClick(s.body(), Qt::Key_Return);
    QTest::keyClicks(s.editor(), QStringLiteral("x"));
    QTest::keyClick(s.editor(), Qt::Key_Return);
    QTRY_VERIFY(!s.view()->editing());
    // With no open cell below, the current cell stays where it is.
    QCOMPARE(s.view()->currentIndex().row(), 4);
    QCOMPARE(s.model()->entry(4, 1), QStringLiteral("x"));
    // The grid's keys work again at once.
    QTest::keyClick(s.body(), Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z acts only if the focus is back in the table. Left in the closing editor, it would not
    // reach the grid's history.
    QCOMPARE(s.model()->entry(4, 1), QString());
}

void TestGridView::enterAtTheLastOpenCellGoesOnBelow()
{
    Shown s(GridKitHost::Options{.rows = 8});
    // Shared, because the callback stored in the delegate lives on until the host is destroyed,
    // which happens after this function's later locals are gone.
    auto calls = std::make_shared<QList<QPoint>>();
    // QPoint takes x first, so the column comes before the row. The expected value (1, 4) below is
    // column 1, row 4.
    s.view()->delegate()->continueBelow = [calls](int row, int col) { calls->append(QPoint(col, row)); };
    // Searching from row -1 finds the first open cell of the column, since the search starts below
    // the given row.
    const int first = s.model()->nextOpenRow(-1, 1);
    // It has to lie above row 4, or the next part would not have an open cell to move down to.
    QVERIFY(first >= 0 && first < 4);
    // Enter above the last open cell moves down as ever; Shift+Enter at the last goes up.
    s.view()->setCurrentCell(first, 1);
    QTest::keyClick(s.body(), Qt::Key_Return);
    QTest::keyClick(s.editor(), Qt::Key_Return);
    s.view()->setCurrentCell(4, 1);
    QTest::keyClick(s.body(), Qt::Key_Return);
    QTest::keyClick(s.editor(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(calls->isEmpty());
    // Enter at the last one commits, closes, and then asks the grid to go on below.
    s.view()->setCurrentCell(4, 1);
    QTest::keyClick(s.body(), Qt::Key_Return);
    QTest::keyClicks(s.editor(), QStringLiteral("y"));
    QTest::keyClick(s.editor(), Qt::Key_Return);
    // Exactly one call, made for the last open cell; the two moves before it added none.
    QCOMPARE(*calls, QList<QPoint>({QPoint(1, 4)}));
    QCOMPARE(s.model()->entry(4, 1), QStringLiteral("y"));
    QTRY_VERIFY(!s.view()->editing());

    // Going on below after the frame: the next open cell down, nothing past the last row.
    s.view()->editBelowLater(first, 1);
    // The editor must not open within the call, only once events have been processed.
    QVERIFY(!s.view()->editing());
    QTRY_VERIFY(s.view()->editing());
    QCOMPARE(s.view()->currentIndex().row(), s.model()->nextOpenRow(first, 1));
    s.view()->closeEditors();
    QTRY_VERIFY(!s.view()->editing());
    // From the last row there is nothing below to open.
    s.view()->editBelowLater(s.model()->rowCount() - 1, 1);
    // A delayed opening would happen during this wait. Checking at once would pass even if one
    // were still to come.
    QTest::qWait(20);
    QVERIFY(!s.view()->editing());
}

void TestGridView::focusLossCommitsOneStep()
{
    Shown s;
    // A second window that can take the focus away from the grid.
    QLineEdit other;
    other.show();
    s.view()->setCurrentCell(3, 0);
    // F2 opens the editor without typing anything into it.
    QTest::keyClick(s.body(), Qt::Key_F2);
    QVERIFY(s.editor());
    s.editor()->insert(QStringLiteral("نان")); // QTest types Latin keys only
    QApplication::setActiveWindow(&other);
    other.setFocus();
    // The text is committed by the loss of focus alone, with no Enter or Tab.
    QTRY_COMPARE(s.model()->entry(3, 0), QStringLiteral("نان"));
    QTRY_VERIFY(!s.view()->editing());
    // Losing the focus and closing the editor both follow from one act, and must not record the
    // text twice.
    QCOMPARE(s.history()->undoCount(), 1);
}

void TestGridView::escapeRestoresAndRecordsNothing()
{
    Shown s;
    s.view()->setCurrentCell(1, 0);
    // Read before editing, so the test does not depend on the demo's text for this cell.
    const QString before = s.model()->entry(1, 0);
    QTest::keyClick(s.body(), Qt::Key_F2);
    s.editor()->insert(QStringLiteral(" و شیر"));
    QTest::keyClick(s.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!s.view()->editing());
    QCOMPARE(s.model()->entry(1, 0), before);
    // A cancelled edit leaves no step that a later Ctrl+Z would appear to waste.
    QCOMPARE(s.history()->undoCount(), 0);
}

void TestGridView::aTypedKeyReplacesTheText()
{
    Shown s;
    s.view()->setCurrentCell(1, 2); // holds 125000
    // The key opens the editor and is also its first character, in place of the old number.
    QTest::keyClick(s.body(), Qt::Key_9);
    QVERIFY(s.editor());
    QCOMPARE(s.editor()->text(), QStringLiteral("9"));
    QTest::keyClicks(s.editor(), QStringLiteral("9999"));
    // The editor groups the digits for reading, so five nines show a comma.
    QCOMPARE(s.editor()->text(), QStringLiteral("99,999"));
    QTest::keyClick(s.editor(), Qt::Key_Tab);
    // The comma is only part of the display: the model gets the bare digits.
    QTRY_COMPARE(s.model()->entry(1, 2), QStringLiteral("99999"));
    QVERIFY(!s.view()->editing());
    // Tab commits and moves one column on, from 2 to 3, without opening an editor there.
    QCOMPARE(s.view()->currentIndex().column(), 3);
}

void TestGridView::keysWithAndWithoutEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    // Both key combinations for redo go through the same test, so neither can stop working
    // unnoticed.
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void TestGridView::keysWithAndWithoutEditor()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    Shown s;
    s.view()->setCurrentCell(2, 0);
    QTest::keyClick(s.body(), Qt::Key_F2);
    QTest::keyClicks(s.editor(), QStringLiteral("abc"));
    // In the editor Ctrl+Z is the editor's own: the grid records and undoes nothing.
    QTest::keyClick(s.editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.history()->undoCount(), 0);
    // The first edit is thrown away, so that the one committed next is the only step in the
    // history.
    QTest::keyClick(s.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!s.view()->editing());
    s.view()->setCurrentCell(2, 0);
    QTest::keyClick(s.body(), Qt::Key_F2);
    QTest::keyClicks(s.editor(), QStringLiteral("abc"));
    // Tab commits and gives the keys back to the grid, where Ctrl+Z then means the grid's undo.
    QTest::keyClick(s.editor(), Qt::Key_Tab);
    QTRY_COMPARE(s.model()->entry(2, 0), QStringLiteral("abc"));
    QTest::keyClick(s.body(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.model()->entry(2, 0), QString());
    QCOMPARE(s.host->lastNotice(), QStringLiteral("بازگردانی شد: ویرایش سلول"));
    // The same step returns, and the notice names it by its label.
    QTest::keyClick(s.body(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(s.model()->entry(2, 0), QStringLiteral("abc"));
    QCOMPARE(s.host->lastNotice(), QStringLiteral("تکرار شد: ویرایش سلول"));
    QTest::keyClick(s.body(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    // The single step has been redone already, so another press finds nothing and says so.
    QCOMPARE(s.host->lastNotice(), QStringLiteral("چیزی برای تکرار نیست"));
}

void TestGridView::spaceTicks()
{
    Shown s;
    s.view()->setCurrentCell(2, 5);
    QTest::keyClick(s.body(), Qt::Key_Space);
    QCOMPARE(s.model()->entry(2, 5), QStringLiteral("1"));
    QTest::keyClick(s.body(), Qt::Key_Space);
    // Unticking enters a "0" rather than clearing the cell: an explicit no differs from no entry.
    QCOMPARE(s.model()->entry(2, 5), QStringLiteral("0"));
    // Each press of Space is a step of its own.
    QCOMPARE(s.history()->undoCount(), 2);
    QCOMPARE(s.history()->stack()->undoText(), QStringLiteral("تغییر وضعیت تیک"));
}

void TestGridView::deleteTwice()
{
    Shown s;
    s.view()->setCurrentCell(1, 0);
    QTest::keyClick(s.body(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(s.body(), Qt::Key_Down, Qt::ShiftModifier);
    // The table runs from right to left, so Left leads to higher columns. Three presses extend the
    // block from column 0 to column 3.
    QTest::keyClick(s.body(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(s.body(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(s.body(), Qt::Key_Left, Qt::ShiftModifier);
    // The rectangle holds columns as x and rows as y: columns 0 to 3 and rows 1 to 3.
    QCOMPARE(s.view()->selectedBlock(), QRect(QPoint(0, 1), QPoint(3, 3)));
    QTest::keyClick(s.body(), Qt::Key_Delete);
    QCOMPARE(s.model()->entry(1, 0), QString());
    QCOMPARE(s.model()->entry(2, 3), QString());
    QCOMPARE(s.model()->entry(2, 6), QStringLiteral("3")); // outside the block
    // Twelve cells were cleared in one step.
    QCOMPARE(s.history()->undoCount(), 1);
    QCOMPARE(s.history()->stack()->undoText(), QStringLiteral("پاک‌کردن محدوده"));
    // Nothing entered is left: the second Delete asks to empty the stored values.
    QTest::keyClick(s.body(), Qt::Key_Delete);
    QCOMPARE(s.history()->undoCount(), 2);
    QCOMPARE(s.history()->stack()->undoText(), QStringLiteral("خالی کردن محدوده"));
    // The C++ literal is a single backslash. It is an entry that asks for the stored value to be
    // emptied, whereas an empty string means that nothing was entered.
    QCOMPARE(s.model()->entry(1, 0), QStringLiteral("\\"));
    QCOMPARE(s.model()->entry(2, 2), QStringLiteral("\\"));
    QCOMPARE(s.host->lastNotice(),
             QStringLiteral("مقادیر محدوده انتخاب‌شده خالی می‌شوند"));
    // The two deletes are two steps, so it takes two undos to bring back the numbers.
    s.history()->undoOnce();
    s.history()->undoOnce();
    QCOMPARE(s.model()->entry(1, 2), QStringLiteral("125000"));
}

void TestGridView::aBlockThroughTheClipboard()
{
    Shown s;
    s.view()->setCurrentCell(1, 0);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(s.body(), Qt::Key_Down, Qt::ShiftModifier);
    // Two steps down and three to the left from the first cell give the block of 3 rows by 4
    // columns that the notice names.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(s.body(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(s.body(), Qt::Key_C, Qt::ControlModifier);
    // The clipboard text is parsed back into rows and cells, so the test does not depend on how
    // the separators are written.
    const QList<QStringList> copied = BETsv::parse(QApplication::clipboard()->text());
    QCOMPARE(copied.size(), 3);
    QCOMPARE(copied[0].size(), 4);
    QCOMPARE(copied[0][0], QStringLiteral("چای سبز ۱۰۰ گرمی"));
    QCOMPARE(s.host->lastNotice(), QStringLiteral("3 ردیف × 4 ستون کپی شد. در اکسل، Ctrl+V را بزنید."));
    // Only the top corner is set. The pasted block takes its size from the clipboard.
    s.view()->setCurrentCell(9, 0);
    QTest::keyClick(s.body(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(s.model()->entry(9, 0), QStringLiteral("چای سبز ۱۰۰ گرمی"));
    QCOMPARE(s.model()->entry(9, 2), QStringLiteral("125000"));
    // Row 10, column 3 comes from row 2, column 3 of the source: the block keeps its shape around
    // the new corner.
    QCOMPARE(s.model()->entry(10, 3), QStringLiteral("-500"));
    // The whole paste is one step, so the one Ctrl+Z below takes back all of its cells.
    QCOMPARE(s.history()->undoCount(), 1);
    QCOMPARE(s.history()->stack()->undoText(), QStringLiteral("چسباندن"));
    QTest::keyClick(s.body(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.model()->entry(9, 0), QString());
}

void TestGridView::aBigPasteIsOneStep()
{
    Shown s(GridKitHost::Options{.rows = 1200, .columns = 12});
    QList<QStringList> rows;
    for (int r = 0; r < 1000; ++r) {
        QStringList line;
        // Each cell gets a different number, from 0 to 9999: row 12, column 3 holds 123.
        for (int c = 0; c < 10; ++c)
            line.append(QString::number(r * 10 + c));
        rows.append(line);
    }
    QApplication::clipboard()->setText(BATsv::build(rows));
    // The store already holds the demo's own entries, so the test compares against this count and
    // not against zero.
    const qsizetype before = s.host->store().size();
    s.view()->setCurrentCell(1, 0);
    QTest::keyClick(s.body(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(s.history()->undoCount(), 1);
    // Of the 10,000 cells on the clipboard some meet headers, locked cells and dashes and are left
    // out. The test asks only for more than half; the notice below reports what was skipped.
    QVERIFY(s.host->store().size() > before + 5000);
    QVERIFY(s.host->lastNotice().contains(QStringLiteral("نادیده گرفته شد")));
    QTest::keyClick(s.body(), Qt::Key_Z, Qt::ControlModifier);
    // The undo has to remove the new entries from the store, not merely blank them, or the count
    // would stay higher.
    QCOMPARE(s.host->store().size(), before);
}

void TestGridView::collapseFollowsTheOffset_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<int>("expandedWidth");
    // This row and the next pin the limit in a narrow window: an offset of 28 pixels leaves the
    // names expanded, 29 collapses them.
    QTest::newRow("narrow 28") << 499 << 28 << false << 150;
    QTest::newRow("narrow 29") << 499 << 29 << true << 150;
    // A wide grid never collapses by itself.
    QTest::newRow("wide 29") << 1280 << 29 << false << 240;
    QTest::newRow("wide 300") << 1280 << 300 << false << 240;
}

void TestGridView::collapseFollowsTheOffset()
{
    QFETCH(int, width);
    QFETCH(int, offset);
    QFETCH(bool, collapsed);
    QFETCH(int, expandedWidth);
    Shown s(GridKitHost::Options{.rows = 40, .columns = 20}, QSize(width, 700));
    // A scroll bar clamps its value. Without this much room the offset of 300 below would not be
    // reached, and the test would pass for the wrong reason.
    QVERIFY(s.body()->horizontalScrollBar()->maximum() > 300);
    s.body()->horizontalScrollBar()->setValue(offset);
    // The state switches at once; only the width follows gradually.
    QCOMPARE(s.view()->collapsed(), collapsed);
    // The width moves there over 240 ms.
    QTRY_COMPARE(s.view()->names()->width(), collapsed ? 74 : expandedWidth);
    // Back to the start expands again.
    s.body()->horizontalScrollBar()->setValue(0);
    QVERIFY(!s.view()->collapsed());
    // Set by the user, it stays whatever the offset.
    s.view()->setCollapseByUser(false);
    s.body()->horizontalScrollBar()->setValue(300);
    QVERIFY(!s.view()->collapsed());
    // The other way round: collapsed by the user at offset 0, where the grid by itself would be
    // expanded.
    s.view()->setCollapseByUser(true);
    s.body()->horizontalScrollBar()->setValue(0);
    QVERIFY(s.view()->collapsed());
    QTRY_COMPARE(s.view()->names()->width(), 74);
}

void TestGridView::rowAtOnlyOverTheNameColumn()
{
    Shown s;
    QTableView *names = s.view()->names();
    // Rows are 48 pixels high, so y 58 lies ten pixels into the second row. The point is mapped to
    // the view, because rowAt takes the view's coordinates.
    const QPoint inNames = names->viewport()->mapTo(s.view(), QPoint(20, 48 + 10)); // the second row
    QCOMPARE(s.view()->rowAt(inNames), 1);
    // The same height over the cells: the row exists there as well, but only the name column may
    // answer with it.
    const QPoint inBody = s.body()->viewport()->mapTo(s.view(), QPoint(20, 48 + 10));
    QCOMPARE(s.view()->rowAt(inBody), -1);
}

void TestGridView::marksRecheckOnceAfterKeystrokes()
{
    Shown s;
    // The demo starts with a known error, which shows that the marks have been computed once
    // before the counting begins. The key joins row and column with a bar.
    QVERIFY(s.host->marks()->hasError(QStringLiteral("product2|buy_price")));
    const int before = s.host->rechecks();
    // Three cells typed one after another, each opened by its typed key and left with Tab.
    s.view()->setCurrentCell(3, 2);
    // The cells are columns 2, 3 and 4 of row 3, since each Tab moves one column on.
    for (const Qt::Key k : {Qt::Key_5, Qt::Key_6, Qt::Key_7}) {
        QTest::keyClick(s.body(), k);
        QTest::keyClick(s.editor(), Qt::Key_Tab);
    }
    QCOMPARE(s.model()->entry(3, 4), QStringLiteral("7"));
    // The recheck waits until the typing has come to rest, so three commits lead to one more run
    // and not three.
    QTRY_COMPARE_WITH_TIMEOUT(s.host->rechecks(), before + 1, 10000);
    // Time for a surplus recheck to show itself before the count is compared again.
    QTest::qWait(50);
    QCOMPARE(s.host->rechecks(), before + 1);
}

void TestGridView::dragMakesABlockAndScrollsAtTheEdge()
{
    Shown s(GridKitHost::Options{.rows = 400});
    QWidget *vp = s.body()->viewport();
    // The rectangle comes from the table, so the test needs no column widths or row heights of its
    // own.
    const QRect first = s.body()->visualRect(s.model()->index(1, 0));
    QTest::mousePress(vp, Qt::LeftButton, {}, first.center());
    const QRect third = s.body()->visualRect(s.model()->index(3, 2));
    // No button changes in a move, but the left one is listed as held. That is what makes the
    // event part of a drag.
    QMouseEvent move(QEvent::MouseMove, third.center(), vp->mapToGlobal(third.center()), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // From row 1, column 0 to row 3, column 2, with columns as x.
    QCOMPARE(s.view()->selectedBlock(), QRect(QPoint(0, 1), QPoint(2, 3)));
    // The third row is far enough from the edges that the drag must not start any scrolling.
    QVERIFY(!s.view()->autoScrolling());
    // 20 px inside the bottom edge: the rows scroll on by themselves and the block grows.
    const QPoint nearBottom(third.center().x(), vp->height() - 20);
    QMouseEvent down(QEvent::MouseMove, nearBottom, vp->mapToGlobal(nearBottom), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &down);
    QVERIFY(s.view()->autoScrolling());
    // No further mouse event is sent here: the scrolling has to go on by itself while the pointer
    // rests near the edge.
    QTRY_VERIFY(s.body()->verticalScrollBar()->value() >= 40);
    QVERIFY(s.view()->selectedBlock().bottom() > 15);
    // Above the top edge it scrolls back up and stops at the first row.
    const QPoint above(third.center().x(), -10);
    QMouseEvent up(QEvent::MouseMove, above, vp->mapToGlobal(above), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &up);
    // Scrolling back takes as long as the distance covered, hence the generous limit.
    QTRY_VERIFY_WITH_TIMEOUT(!s.view()->autoScrolling(), 20000);
    QCOMPARE(s.body()->verticalScrollBar()->value(), 0);
    // The drag began in row 1, so the block has turned about its starting cell and now reaches up
    // to row 0.
    QCOMPARE(s.view()->selectedBlock().top(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, above);
    QVERIFY(!s.view()->autoScrolling());
}

void TestGridView::theMenuKeyOpensTheCellMenu()
{
    Shown s;
    s.view()->setCurrentCell(2, 1);
    // A menu asked for by keyboard has no meaningful position. The point (0, 0) given here must
    // not decide the cell; the current cell does.
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0), s.body()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(s.body(), &e);
    QMenu *menu = s.view()->findChild<QMenu *>();
    QVERIFY(menu);
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts.append(a->text());
    // The first entry names the row and the column, so it also proves that the menu was built for
    // row 2, column 1.
    QCOMPARE(texts,
             (QStringList{"کالای 2  •  کد کالا", "کپی",
                          "چسباندن از این سلول به ردیف‌های پایین‌تر",
                          "انتخاب همه این ستون", "خالی کردن مقدار", "پاک‌کردن ورودی", "لغو انتخاب"}));
    // Found by its text rather than by position, so a separator or a new entry does not shift the
    // test to another action.
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("انتخاب همه این ستون"))
            a->trigger();
    // The whole of column 1, headers and locked rows included.
    QCOMPARE(s.view()->selectedBlock(), QRect(QPoint(1, 0), QPoint(1, s.model()->rowCount() - 1)));
    // An open popup would hold on to the mouse and keyboard.
    menu->close();
}

void TestGridView::theChooserDrivesItsChoice()
{
    // "unknown" is deliberately not a column of the catalogue.
    GridColumnChooser chooser(GridKitHost::demoCatalogue(), {"qty", "name", "unknown"}, {});
    chooser.show();
    QCOMPARE(chooser.findChild<QLabel *>(QStringLiteral("chooserBadge"))->text(),
             QStringLiteral("3 ستون انتخاب\u200Cشده"));
    {
        // Over a window narrower than 360 pixels: the number alone.
        QWidget phone;
        // The chooser takes its layout from the width of the parent it is given, not from its own.
        phone.resize(340, 640);
        GridColumnChooser narrow(GridKitHost::demoCatalogue(), {"qty", "name"}, {}, &phone);
        narrow.show();
        QCOMPARE(narrow.findChild<QLabel *>(QStringLiteral("chooserBadge"))->text(), QStringLiteral("2"));
    }
    chooser.searchField()->setText(QStringLiteral("قیمت"));
    // Only the price group is left, with its two columns.
    QTRY_COMPARE(chooser.findChildren<QWidget *>(QStringLiteral("chooserGroup")).size(), 1);
    // Ticks both price columns at once. The earlier choices are hidden by the search but must be
    // kept.
    chooser.findChild<QPushButton *>(QStringLiteral("chooserGroupToggle"))->click();
    // The result has its own order, not that of the choices passed in, where qty came before name.
    // The unknown name is gone.
    QCOMPARE(chooser.result(), (QStringList{"name", "sell_price", "buy_price", "qty"}));
    chooser.allButton()->click();
    QCOMPARE(chooser.result().size(), 20);
    // With everything chosen, the same button clears the choice.
    chooser.allButton()->click();
    // An empty choice cannot be confirmed.
    QVERIFY(!chooser.confirmButton()->isEnabled());
}

void TestGridView::aGridRebindsItsKeys()
{
    // The entry grids' table: Ctrl+V opens their import, Ctrl+S saves; the block paste is off.
    Shown s(GridKitHost::Options{.blockSelection = false});
    int wizard = 0, saves = 0;
    // The grid's own paste is switched off before Ctrl+V is bound again, so that one action alone
    // answers the key.
    s.view()->keyAction(QStringLiteral("paste"))->setEnabled(false);
    s.view()->addKey({QKeySequence::Paste}, [&] { ++wizard; });
    s.view()->addKey({QKeySequence(Qt::CTRL | Qt::Key_S)}, [&] { ++saves; });
    // With text on the clipboard a block paste that was still active would write into the cell,
    // which the check of the empty entry would reveal.
    QApplication::clipboard()->setText(QStringLiteral("x\ty"));
    s.view()->setCurrentCell(2, 0);
    QTest::keyClick(s.body(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(s.body(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(wizard, 1);
    QCOMPARE(saves, 1);
    QCOMPARE(s.model()->entry(2, 0), QString());
    // Not while an editor is open: there the keys are the editor's.
    QTest::keyClick(s.body(), Qt::Key_F2);
    QTest::keyClick(s.editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saves, 1);
}

void TestGridView::scrollBarThumb_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("maxExtent");
    QTest::addColumn<double>("viewport");
    QTest::addColumn<double>("track");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("position");
    // An extent of a single pixel still counts as fitting, so no thumb is drawn.
    QTest::newRow("fits") << 0.0 << 1.0 << 500.0 << 500.0 << false << 0.0 << 0.0;
    QTest::newRow("no track") << 0.0 << 800.0 << 500.0 << 0.0 << false << 0.0 << 0.0;
    // 500 of 1000 pixels are visible, so the thumb takes half of the 400 pixel track.
    QTest::newRow("half") << 0.0 << 500.0 << 500.0 << 400.0 << true << 200.0 << 0.0;
    // At the full offset the thumb has used up its free way: 400 less its own 200.
    QTest::newRow("half at the end") << 500.0 << 500.0 << 500.0 << 400.0 << true << 200.0 << 200.0;
    // An offset of 900 is treated as the greatest one, 500, so the thumb stays inside the track.
    QTest::newRow("past the end") << 900.0 << 500.0 << 500.0 << 400.0 << true << 200.0 << 200.0;
    // 30,000 rows: the thumb keeps its smallest length.
    QTest::newRow("smallest") << 720000.0 << 1440000.0 << 800.0 << 800.0 << true << 46.0 << 377.0;
    // The smallest length gives way to the track: a thumb of 46 would not fit into 30.
    QTest::newRow("track under 46") << 0.0 << 5000.0 << 30.0 << 30.0 << true << 30.0 << 0.0;
}

void TestGridView::scrollBarThumb()
{
    QFETCH(double, offset);
    QFETCH(double, maxExtent);
    QFETCH(double, viewport);
    QFETCH(double, track);
    QFETCH(bool, drawn);
    QFETCH(double, length);
    QFETCH(double, position);
    const GridScrollBar::Thumb t = GridScrollBar::thumbOf(offset, maxExtent, viewport, track);
    QCOMPARE(t.drawn, drawn);
    // A thumb that is not drawn has no length or position worth comparing.
    if (!drawn)
        return;
    QCOMPARE(t.length, length);
    QCOMPARE(t.position, position);
}

void TestGridView::scrollBarDragsRightToLeft()
{
    Shown s(GridKitHost::Options{.rows = 400, .columns = 20});
    GridScrollBar *h = s.view()->horizontalBar();
    GridScrollBar *v = s.view()->verticalBar();
    QCOMPARE(h->height(), 14);
    QCOMPARE(v->width(), 14);
    QVERIFY(!h->thumbRect().isEmpty());
    // At offset 0 the horizontal thumb stands at the right end; the vertical one at the top.
    QCOMPARE(h->thumbRect().right(), h->width() - 1);
    QCOMPARE(v->thumbRect().top(), 0);
    // Dragging the thumb to the left scrolls sideways into the table; to the right comes back.
    const QPoint grip = h->thumbRect().center();
    QTest::mousePress(h, Qt::LeftButton, {}, grip);
    QTest::mouseMove(h, grip - QPoint(60, 0));
    const int moved = s.body()->horizontalScrollBar()->value();
    QVERIFY(moved > 0);
    // Far beyond the end of the track, to show that the offset stops at 0 and does not turn
    // negative.
    QTest::mouseMove(h, grip + QPoint(400, 0));
    QTest::mouseRelease(h, Qt::LeftButton, {}, grip + QPoint(400, 0));
    QCOMPARE(s.body()->horizontalScrollBar()->value(), 0); // clamped
    QVERIFY(h->thumbRect().right() == h->width() - 1);
    // Dragging the vertical thumb down to the bottom reaches the last rows.
    const QPoint vGrip = v->thumbRect().center();
    QTest::mousePress(v, Qt::LeftButton, {}, vGrip);
    // A full bar height below the grip, so the pointer ends beyond the track whatever the thumb's
    // length.
    QTest::mouseMove(v, vGrip + QPoint(0, v->height()));
    QTest::mouseRelease(v, Qt::LeftButton, {}, vGrip + QPoint(0, v->height()));
    QCOMPARE(s.body()->verticalScrollBar()->value(), s.body()->verticalScrollBar()->maximum());
    QCOMPARE(v->thumbRect().bottom(), v->height() - 1);
    // A press beside the thumb does nothing: the bar is moved only by dragging.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(7, 2));
    QCOMPARE(s.body()->verticalScrollBar()->value(), s.body()->verticalScrollBar()->maximum());
}

void TestGridView::partsScrollTogether()
{
    Shown s(GridKitHost::Options{.rows = 400, .columns = 20});
    QScrollBar *body = s.body()->verticalScrollBar();
    QScrollBar *names = s.view()->names()->verticalScrollBar();
    body->setValue(480);
    // Both bars count in the same unit, so their values can be compared directly.
    QCOMPARE(names->value(), 480);
    // A wheel over the name column moves the cells as well.
    names->setValue(960);
    QCOMPARE(body->value(), 960);
    // setV limits its argument at both ends, so a caller may pass an offset that has not been
    // checked.
    s.view()->setV(-50);
    QCOMPARE(body->value(), 0);
    QCOMPARE(names->value(), 0);
    s.view()->setV(1e9);
    QCOMPARE(body->value(), body->maximum());
    // The names reach the same end as the cells. If they had less room to scroll, the rows would
    // drift apart at the bottom.
    QCOMPARE(names->value(), body->value());
    s.view()->setH(1e9);
    QCOMPARE(s.body()->horizontalScrollBar()->value(), s.body()->horizontalScrollBar()->maximum());
}

void TestGridView::theBulkStripFollowsTheCells()
{
    Shown s(GridKitHost::Options{.rows = 40, .columns = 20});
    GridBulkStrip *strip = s.view()->bulkStrip();
    QVERIFY(!strip->isVisible());
    QList<QWidget *> inputs;
    QList<int> widths;
    // One input for each column, in the model's order and with the width the table gives that
    // column.
    for (int c = 0; c < s.model()->columnCount(); ++c) {
        inputs.append(new QLineEdit);
        widths.append(s.body()->columnWidth(c));
    }
    strip->setInputs(inputs, widths);
    strip->setShown(true);
    // The strip unfolds to its full height, so the positions are compared only after that.
    QTRY_COMPARE(strip->height(), GridBulkStrip::kHeight);
    // Compares the left edges of an input and of the first row's cell. They sit in different
    // widgets, so both are mapped to the view first.
    const auto aligned = [&](int col) {
        const QRect cell = s.body()->visualRect(s.model()->index(0, col));
        const QPoint cellLeft = s.body()->viewport()->mapTo(s.view(), cell.topLeft());
        const QPoint inputLeft = inputs[col]->mapTo(s.view(), QPoint(0, 0));
        return cellLeft.x() == inputLeft.x();
    };
    QVERIFY(aligned(0));
    QVERIFY(aligned(3));
    // After scrolling sideways the inputs have to move by the same distance as the cells.
    s.body()->horizontalScrollBar()->setValue(350);
    QVERIFY(aligned(3));
    QVERIFY(aligned(6));
    // The head keeps the name column's width as it collapses and expands.
    s.view()->setCollapseByUser(true);
    QTRY_COMPARE(s.view()->names()->width(), 74);
    // The head has a width of its own, and it has to arrive at the same 74 pixels, or the inputs
    // would no longer stand over their columns.
    QTRY_COMPARE(strip->findChild<QWidget *>(QStringLiteral("gridBulkHead"))->width(), 74);
    strip->setShown(false);
    QTRY_VERIFY(!strip->isVisible());
}

QTEST_MAIN(TestGridView)
#include "tst_grid_view.moc"
