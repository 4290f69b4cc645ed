// The bulk product entry page, driven on screen: its rows and columns, the column chooser, the
// name column's width, typing in cells and the way out.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BACornerCell.h"
#include "bulk/screens/BAScroll.h"
#include "bulk/screens/BulkAddColumnSelector.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "account/Access.h"
#include "bulk/BADraft.h"
#include "core/Login.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridView.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace {

// Matches the whole text and returns the first hit, or null.
QPushButton *buttonWithText(QWidget *in, const QString &text)
{
    for (QPushButton *b : in->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Finds the editor through the body's current cell. Enter and Escape move or close it, so fetch it
// again after such keys; null means that no line edit is open there. Editors in the name column
// live in another table and are not found here.
QLineEdit *openEditor(ActivityBulkAdd *page)
{
    QTableView *body = page->gridView()->body();
    const QModelIndex c = body->currentIndex();
    return c.isValid() ? qobject_cast<QLineEdit *>(body->indexWidget(c)) : nullptr;
}

// Key presses of any letters (QTest's own key clicks know Latin ones only).
void typeText(QWidget *w, const QString &text)
{
    // One press and one release for each character, so that the editor reacts after every letter,
    // as with a real keyboard.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The rows of the list dialog on top, by title.
QStringList dialogRows()
{
    // Stays empty when no dialog is open, which lets a test check "no question asked" with the
    // same comparison.
    QStringList out;
    if (MyPopupDialog *d = MyPopup::topmost())
        for (QWidget *r : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                out << t->sourceText();
    return out;
}

// Gives -1 for a column that is not on show. The index follows the visible columns, so ask again
// after the columns change.
int viewColumn(ActivityBulkAdd *page, const QString &key) { return int(page->gridModel()->columnKeys().indexOf(key)); }

} // namespace

class tst_BulkAddScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(800, 600)};
    std::unique_ptr<TestAccount> m_account;

    ActivityBulkAdd *openPage()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        return host.top<ActivityBulkAdd>();
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_add_screen"));
        QVERIFY(host.open(800, 600));
        BulkScreens::install();
        BADraft::remove(); // the preferences outlive the accounts of this run
    }
    void cleanup()
    {
        // The page must be gone before the account it works on is taken down.
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    // Checks the blank page: five rows, four columns and a button that adds one more row.
    void opensWithFiveRowsAndDefaultColumns()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        QCOMPARE(page->state()->rowCount(), 5);
        QCOMPARE(page->gridModel()->rowCount(), 5);
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"bar_code", "buy_price", "sell_price", "__inventory"}));
        // The names are a table of their own beside the body; both must show the same number of
        // rows.
        QCOMPARE(page->gridView()->names()->model()->rowCount(), 5);
        QVERIFY(page->addRowButton()->isVisible());
        QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
        QCOMPARE(page->gridModel()->rowCount(), 6);
    }

    // Works on the chooser alone, without the page: its presets, its group toggles, the empty
    // choice, unknown keys and Escape.
    void chooser()
    {
        // The column catalogue is shared state, so it is set to one store and its caches are
        // dropped before the chooser reads it.
        BAColumns::setMultiStore(false);
        BAColumns::resetCaches();
        // An empty list of keys stands for the default columns, which is why four are selected
        // already.
        std::unique_ptr<GridColumnChooser> d(BulkAddColumnSelector::make(nullptr, {}));
        QCOMPARE(d->choice().selectedCount(), 4);
        QCOMPARE(d->result(), QStringList({"bar_code", "buy_price", "sell_price", "__inventory"}));
        QCOMPARE(d->width(), 460);
        QTest::mouseClick(buttonWithText(d.get(), QStringLiteral("واحدها")), Qt::LeftButton);
        // The preset replaces the selection: the four default keys are gone and just these six
        // remain.
        QCOMPARE(d->result(), QStringList({"unit", "unit_sub", "zarib", "qty", "buy_price_sub", "sell_price_sub"}));
        QVERIFY(d->confirmButton()->isEnabled());
        // A group's toggle fills it; on a full group it empties it.
        d->choice().toggleGroup(QStringLiteral("واحدها"));
        // The preset had left "sell_price_sub2" out, so the group was not full and the first
        // toggle filled it; the second one then finds it full and empties it.
        QVERIFY(d->result().contains("sell_price_sub2"));
        d->choice().toggleGroup(QStringLiteral("واحدها"));
        // The choice was changed behind the widgets' backs, so they have to be brought up to date
        // by hand.
        d->refresh();
        QVERIFY(d->choice().groups().size() > 3);
        QStringList left = d->result();
        QVERIFY(!left.contains("unit") && !left.contains("qty"));
        // Nothing chosen may be confirmed: the grid then shows its name column only.
        QTest::mouseClick(buttonWithText(d.get(), QStringLiteral("هیچ‌کدام")), Qt::LeftButton);
        QCOMPARE(d->choice().selectedCount(), 0);
        QVERIFY(d->confirmButton()->isEnabled());

        // A key the catalogue lacks is counted, never given back.
        std::unique_ptr<GridColumnChooser> u(BulkAddColumnSelector::make(nullptr, {"gone", "tax", "bar_code"}));
        // Counts "gone" as well, although the result below has just two keys. That result comes in
        // catalogue order, not in the order given.
        QCOMPARE(u->choice().selectedCount(), 3);
        QCOMPARE(u->result(), QStringList({"bar_code", "tax"}));
        // Esc is "انصراف".
        u->show();
        QTest::keyClick(u.get(), Qt::Key_Escape);
        // Escape closes the chooser but leaves its keys as they were, so whoever opened it must
        // look at the dialog code to learn that it was refused.
        QCOMPARE(u->result(), QStringList({"bar_code", "tax"}));
        QCOMPARE(u->isVisible(), false);
        QCOMPARE(u->result().size(), 2);
        // The chooser's own result() returns the keys and hides QDialog's, which has to be named
        // in full.
        QCOMPARE(u->QDialog::result(), int(QDialog::Rejected));
    }

    // The keys are handed over as "qty", "unit" and shown as "unit", "qty": the catalogue decides
    // the order.
    void chosenColumnsShow()
    {
        ActivityBulkAdd *page = openPage();
        page->_applyColumns(BulkAddColumnSelector::columnsOf({"qty", "unit"}));
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"unit", "qty"}));
        page->_applyColumns({});
        // Without columns the body is empty, yet its rows remain for the name column to show.
        QCOMPARE(page->gridModel()->columnCount(), 0);
        QCOMPARE(page->gridModel()->rowCount(), 5);
    }

    // Walks through the three widths: 260 on the wide window, 170 on the narrow one, and 74 once
    // collapsed, which on the narrow window happens when the body is scrolled sideways past 30.
    void nameColumnWidth()
    {
        QVERIFY(host.open(480, 600));
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        // All the catalogue's columns are shown so that the body has room to scroll sideways.
        QStringList every;
        for (const BAColumn &c : BAColumns::all())
            every << c.key;
        page->_applyColumns(BulkAddColumnSelector::columnsOf(every));
        ScreenHost::settle();
        QCOMPARE(page->nameColumnWidth(), 170);
        QScrollBar *h = page->gridView()->body()->horizontalScrollBar();
        // The positions used below go up to 61; a shorter range would clip them and spoil the
        // checks.
        QVERIFY(h->maximum() > 100);
        // 31 is the first position past the limit; 30, tried further down, still counts as open.
        h->setValue(31);
        QCOMPARE(page->nameColumnWidth(), 74);
        // The grid's reads of the position: the offset and the extents; none without a controller.
        const std::optional<BAScrollPos> at = BAScroll::pos(h);
        QVERIFY(at);
        // With 31 set on the bar, the read position must give back the same offset.
        QCOMPARE(at->pixels, 31.0);
        QCOMPARE(at->maxExtent, double(h->maximum()));
        QCOMPARE(at->viewport, double(page->gridView()->body()->viewport()->width()));
        QCOMPARE(BAScroll::offset(h), 31.0);
        // A missing bar gives no position at all, whereas the plain offset falls back to 0.
        QVERIFY(!BAScroll::pos(nullptr));
        QCOMPARE(BAScroll::offset(nullptr), 0.0);
        h->setValue(30);
        QCOMPARE(page->nameColumnWidth(), 170);
        // Made wide: 260, and scrolling no longer collapses it.
        host.window()->resize(800, 600);
        ScreenHost::settle();
        QCOMPARE(page->nameColumnWidth(), 260);
        // Past 30 on purpose: the position is kept while the window is made narrow again.
        h->setValue(60);
        QCOMPARE(page->nameColumnWidth(), 260);
        // Made narrow while past 30: collapsed only at the next sideways movement.
        host.window()->resize(480, 600);
        ScreenHost::settle();
        QCOMPARE(page->nameColumnWidth(), 170);
        // One step further is enough, but it must be a real change: a scroll bar reports nothing
        // when set to the value it already has.
        h->setValue(61);
        QCOMPARE(page->nameColumnWidth(), 74);
        // An automatic collapse opens again on a wide window; the user's choice stays.
        host.window()->resize(800, 600);
        ScreenHost::settle();
        QCOMPARE(page->nameColumnWidth(), 260);
        // Collapsed by the user on the wide window, where scrolling alone would not do it.
        page->gridView()->setCollapseByUser(true);
        host.window()->resize(480, 600);
        ScreenHost::settle();
        // At 0 an automatic collapse would open again on the narrow window; staying at 74 shows
        // that the user's choice outranks the position.
        h->setValue(0);
        QCOMPARE(page->nameColumnWidth(), 74);
    }

    // The corner cell: the bold title fades out while the column is collapsed and back when it
    // opens; the chevron turns with the state, and a click on the corner sets it.
    void cornerCell()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        // The corner is the header of the names table, and the painted cell is a child of that
        // header.
        QHeaderView *corner = page->gridView()->names()->horizontalHeader();
        auto *cell = corner->findChild<BACornerCell *>(QStringLiteral("baCorner"));
        QVERIFY(cell);
        QCOMPARE(cell->titleOpacity(), 1.0);
        // Takes a new picture of the header at each call and cuts out the chevron, its fractional
        // rectangle widened to whole pixels.
        const auto chevron = [&] {
            return corner->viewport()->grab().toImage().copy(cell->chevronRect().toAlignedRect());
        };
        // Which way the chevron points: its open side has the taller spread of ink.
        const auto pointsRight = [](const QImage &img) {
            // The top left pixel serves as background; whatever differs from it counts as ink.
            const QColor ground = img.pixelColor(0, 0);
            // First and last picture columns with ink; both stay at -1 when the picture is blank.
            int left = -1, right = -1;
            for (int x = 0; x < img.width(); ++x)
                for (int y = 0; y < img.height(); ++y)
                    if (img.pixelColor(x, y) != ground) {
                        if (left < 0)
                            left = x;
                        right = x;
                    }
            // Height of the ink in one picture column, from its topmost to its lowest pixel.
            const auto spread = [&](int x) {
                int top = img.height(), bottom = -1;
                for (int y = 0; y < img.height(); ++y)
                    if (img.pixelColor(x, y) != ground) {
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
                return bottom - top;
            };
            // A chevron like ">" starts with two ends far apart and finishes in a point. With ink
            // at 4 and 14 on the left and at 9 alone on the right, the spreads are 10 and 0, so it
            // points right. The test on left keeps a blank picture from being read at column -1.
            return left >= 0 && spread(left) > spread(right);
        };
        const QImage open = chevron();
        QVERIFY(pointsRight(open));
        QTest::mouseClick(corner->viewport(), Qt::LeftButton, {}, cell->chevronRect().center().toPoint());
        ScreenHost::settle();
        QVERIFY(page->gridView()->collapsed());
        // The title fades over time, so the end value is waited for.
        QTRY_COMPARE(cell->titleOpacity(), 0.0);
        QVERIFY(!pointsRight(chevron()));
        QTest::mouseClick(corner->viewport(), Qt::LeftButton, {}, cell->chevronRect().center().toPoint());
        ScreenHost::settle();
        QVERIFY(!page->gridView()->collapsed());
        QTRY_COMPARE(cell->titleOpacity(), 1.0);
        // After opening again the chevron must match the first picture pixel for pixel, so the
        // turn has ended exactly where it began.
        QCOMPARE(chevron(), open);
    }

    // An editor opened on a row brings it to a third of the view over 160 ms, unless it stands
    // within 4 of that place already.
    void editedRowToAThird()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        // With the opening five this makes 45 rows, so row 19 can reach its place without the
        // list's end getting in the way.
        page->state()->_addRows(40);
        ScreenHost::settle();
        QScrollBar *v = page->gridView()->body()->verticalScrollBar();
        const int third = page->gridView()->body()->viewport()->height() / 3;
        // The top of row 19 lies at 19 * 48 = 912; less a third of the view, that is the position
        // which puts the row a third of the way down. A view 480 high would give 912 - 160 = 752.
        const int target = 19 * 48 - third;
        // Were the range shorter, the bar would stop at its end and the wait below could not
        // succeed.
        QVERIFY(v->maximum() > target);
        const int buy = viewColumn(page, "buy_price");
        page->gridView()->startEdit(19, buy);
        QVERIFY(v->value() < target - 4); // moving, not jumped
        QTRY_COMPARE(v->value(), target);
        page->_stopEdit();
        ScreenHost::settle();
        // Three above and three below the target are both within the tolerance of 4, so the list
        // has to stay where it is put.
        for (const int at : {target - 3, target + 3}) {
            page->gridView()->setV(at);
            page->gridView()->startEdit(19, buy);
            // Longer than the 160 ms of the movement, so one started by mistake would show in the
            // position.
            QTest::qWait(200);
            QCOMPARE(v->value(), at);
            page->_stopEdit();
            ScreenHost::settle();
        }
        // The name column follows.
        QCOMPARE(page->gridView()->names()->verticalScrollBar()->value(), target + 3);
    }

    // Typing a buying price fills the selling price from the default margin, until the user has
    // had the selling price open.
    void typingRegroupsAndPricesBySell()
    {
        ActivityBulkAdd *page = openPage();
        // With 15 percent, 1,250,000 becomes 1,250,000 * 1.15 = 1,437,500, the selling price
        // expected below.
        page->state()->_defaults.margin = QStringLiteral("15");
        const int buy = viewColumn(page, "buy_price");
        page->gridView()->startEdit(0, buy);
        ScreenHost::settle();
        QLineEdit *editor = openEditor(page);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("1250000"));
        QCOMPARE(editor->text(), QStringLiteral("1,250,000"));
        BARow &row = *page->state()->row(0);
        // The state already holds the regrouped text while the editor is still open; nothing waits
        // for Enter.
        QCOMPARE(page->state()->_rawKey(row, "buy_price"), QStringLiteral("1,250,000"));
        QCOMPARE(page->state()->_rawKey(row, "sell_price"), QStringLiteral("1,437,500"));
        // Enter moves down the column; the value stays as typed.
        QTest::keyClick(editor, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(page->gridView()->body()->currentIndex().row(), 1);
        QCOMPARE(page->gridModel()->index(0, buy).data().toString(), QStringLiteral("1,250,000"));
        // Opening the sell price's editor makes the price the user's.
        page->gridView()->startEdit(0, viewColumn(page, "sell_price"));
        ScreenHost::settle();
        // Nothing is typed: opening the editor is enough to make the price the user's, and Escape
        // does not undo that.
        QTest::keyClick(openEditor(page), Qt::Key_Escape);
        ScreenHost::settle();
        page->state()->_set(row, *BAColumns::byKey("buy_price"), QStringLiteral("2000"));
        // A computed price would now be 2,300, so the old figure shows that the calculation leaves
        // this row alone.
        QCOMPARE(page->state()->_rawKey(row, "sell_price"), QStringLiteral("1,437,500"));
    }

    // Keystrokes reach the state at once, so Escape has to write the old text back instead of
    // merely dropping the editor.
    void escRestoresTheOpeningText()
    {
        ActivityBulkAdd *page = openPage();
        BARow &row = *page->state()->row(0);
        page->state()->_set(row, *BAColumns::byKey("bar_code"), QStringLiteral("111"));
        page->gridView()->startEdit(0, viewColumn(page, "bar_code"));
        ScreenHost::settle();
        QLineEdit *editor = openEditor(page);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("222"));
        // The editor opened with the cell's text and typing went on behind it, unlike a key typed
        // on a closed cell, which replaces the text.
        QCOMPARE(page->state()->_rawKey(row, "bar_code"), QStringLiteral("111222"));
        QTest::keyClick(editor, Qt::Key_Escape);
        ScreenHost::settle();
        // Back to what stood there when the editor opened, not to an empty cell.
        QCOMPARE(page->state()->_rawKey(row, "bar_code"), QStringLiteral("111"));
        QVERIFY(!page->gridView()->editing());
    }

    void enterInTheLastRow_data()
    {
        QTest::addColumn<bool>("autoAdd");
        QTest::addRow("adds a row and goes on") << true;
        QTest::addRow("stays without the option") << false;
    }
    void enterInTheLastRow()
    {
        QFETCH(bool, autoAdd);
        ActivityBulkAdd *page = openPage();
        page->state()->_autoAddRow = autoAdd;
        const int bar = viewColumn(page, "bar_code");
        // Index 4 is the last of the five opening rows.
        page->gridView()->startEdit(4, bar);
        ScreenHost::settle();
        QTest::keyClicks(openEditor(page), QStringLiteral("9"));
        QTest::keyClick(openEditor(page), Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(page->state()->rowCount(), autoAdd ? 6 : 5);
        // With the option on, the editor carries on in the new row; with it off, Enter closes the
        // editor and the row count stays at five.
        QCOMPARE(page->gridView()->editing(), autoAdd);
        if (autoAdd)
            QCOMPARE(page->gridView()->body()->currentIndex().row(), 5);
    }

    // The name column is a separate table, so its editor is sought there, at column 0, and not
    // through openEditor().
    void nameColumnTypes()
    {
        ActivityBulkAdd *page = openPage();
        page->startNameEdit(0);
        ScreenHost::settle();
        auto *editor = qobject_cast<QLineEdit *>(
            page->gridView()->names()->indexWidget(page->gridView()->names()->model()->index(0, 0)));
        QVERIFY(editor);
        typeText(editor, QStringLiteral("چای"));
        // The row counts as filled as soon as letters arrive, before Enter is pressed.
        QCOMPARE(page->state()->filledCount(), 1);
        QTest::keyClick(editor, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(page->state()->_rawKey(*page->state()->row(0), "name"), QStringLiteral("چای"));
        // Enter has opened the name editor of the next row.
        QVERIFY(page->gridView()->names()->indexWidget(page->gridView()->names()->model()->index(1, 0)));
    }

    void rightClickEmptiesACell()
    {
        ActivityBulkAdd *page = openPage();
        BARow &row = *page->state()->row(1);
        page->state()->_set(row, *BAColumns::byKey("buy_price"), QStringLiteral("500"));
        QTableView *body = page->gridView()->body();
        const QRect r = body->visualRect(page->gridModel()->index(1, viewColumn(page, "buy_price")));
        // A context menu event needs both the viewport position and the global one; QTest's clicks
        // do not create it.
        QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), body->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(body->viewport(), &e);
        QCOMPARE(page->state()->_rawKey(row, "buy_price"), QString());
    }

    void leaving_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addRow("empty rows close at once") << false;
        QTest::addRow("a filled row asks") << true;
    }
    // Escape on the grid without an editor means leaving the page, and one filled cell decides
    // whether that needs a question.
    void leaving()
    {
        QFETCH(bool, filled);
        ActivityBulkAdd *page = openPage();
        // Becomes null when the page is deleted, so the test can ask whether it closed without
        // touching a dead pointer.
        QPointer<ActivityBulkAdd> alive(page);
        if (filled)
            page->state()->_set(*page->state()->row(2), page->state()->_nameColumn, QStringLiteral("قند"));
        QTableView *body = page->gridView()->body();
        // Focus and a current cell put the key press where a user's would land.
        body->setFocus();
        body->setCurrentIndex(page->gridModel()->index(0, 0));
        QTest::keyClick(body, Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(bool(alive), filled);
        // On a blank page no dialog is open, and dialogRows() returns an empty list.
        QCOMPARE(dialogRows(),
                 filled ? QStringList({"ذخیره پیش‌نویس و خروج", "خروج بدون ذخیره", "بازگشت"})
                        : QStringList());
        if (filled) {
            // Going back closes the sheet and must leave the page alive.
            QVERIFY(ScreenHost::tapDialogRow(QStringLiteral("بازگشت")));
            QVERIFY(alive);
        }
    }

    // A row says what is chosen, whether writing the draft fails, whether the page then stays open
    // and whether a draft is left. Only the failing write keeps the page, so the entered rows are
    // not lost.
    void exitSheet_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("diskFails");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("draftLeft");
        QTest::addRow("keep a draft") << "ذخیره پیش‌نویس و خروج" << false << false << true;
        QTest::addRow("keeping fails") << "ذخیره پیش‌نویس و خروج" << true << true << false;
        QTest::addRow("leave without") << "خروج بدون ذخیره" << false << false << false;
    }
    void exitSheet()
    {
        QFETCH(QString, choice);
        QFETCH(bool, diskFails);
        QFETCH(bool, stays);
        QFETCH(bool, draftLeft);
        ActivityBulkAdd *page = openPage();
        QPointer<ActivityBulkAdd> alive(page);
        // The page may outlive this function: the store is its own.
        auto stored = std::make_shared<QString>();
        // Replaces the draft's writer and reader with a string in memory; a writer that returns
        // false plays the failing disk and stores nothing.
        page->state()->keeper()->setStore(
            [stored, diskFails](const QString &, const QString &v) {
                if (diskFails)
                    return false;
                *stored = v;
                return true;
            },
            [stored](const QString &) { return *stored; });
        page->state()->_set(*page->state()->row(0), page->state()->_nameColumn, QStringLiteral("قند"));
        // The entered name has a delayed save waiting, which the choice in the sheet has to deal
        // with.
        QVERIFY(page->state()->keeper()->pending());
        page->_back();
        ScreenHost::settle();
        QVERIFY(ScreenHost::tapDialogRow(choice));
        // Checked before the wait, so it tells what the choice itself did to the page.
        QCOMPARE(bool(alive), stays);
        QTest::qWait(1700); // a save that was pending never comes
        QCOMPARE(!stored->isEmpty(), draftLeft);
    }

    // A saved draft is offered before any rows are made; accepting it brings back its rows and its
    // columns.
    void draftOffered()
    {
        BADraftData d;
        d.t = QDateTime::currentMSecsSinceEpoch();
        // Given in the wrong order on purpose: the grid shows "bar_code" before "tax", as the
        // catalogue has them.
        d.c = {"tax", "bar_code"};
        BADraftRow r;
        r.id = 123456;
        r.values = {{"name", "چای"}, {"bar_code", "626"}};
        d.r = {r};
        // The draft must be stored before the page opens, as the offer is made at opening.
        QVERIFY(BADraft::save(d));
        ActivityBulkAdd *page = openPage();
        QVERIFY(ScreenHost::dialogText().startsWith(QStringLiteral("1 ردیف ثبت‌نشده از تاریخ ")));
        // While the question is open the page has no rows, not even the usual five blank ones.
        QCOMPARE(page->state()->rowCount(), 0);
        ScreenHost::pressYes();
        // Just the draft's single row; no blank ones are added to it.
        QCOMPARE(page->state()->rowCount(), 1);
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"bar_code", "tax"}));
        QCOMPARE(page->state()->_rawKey(*page->state()->row(0), "bar_code"), QStringLiteral("626"));
        QCOMPARE(page->state()->filledCount(), 1);
    }

    // Closing the offer without an answer neither restores the draft nor deletes it. It goes only
    // later, once the page has been used.
    void draftOfferDismissed()
    {
        BADraftData d;
        BADraftRow r;
        r.id = 99;
        r.values = {{"name", "چای"}};
        d.r = {r};
        QVERIFY(BADraft::save(d));
        ActivityBulkAdd *page = openPage();
        QVERIFY(MyPopup::topmost());
        ScreenHost::closeDialogs();
        QCOMPARE(page->state()->rowCount(), 0);
        // Still stored right after the dismissal, so the offer could be made again.
        QVERIFY(BADraft::load());
        QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
        QCOMPARE(page->state()->rowCount(), 1);
        // The added row starts the page's delayed save, and with nothing filled in that removes
        // the old draft; the wait allows for the delay.
        QTRY_VERIFY_WITH_TIMEOUT(!BADraft::load(), 4000);
    }

    // A cell emptied by a right click comes back with Ctrl+Z and goes again with Ctrl+Y, but only
    // while the grid has the keys and no editor is open.
    void undoThroughKeys()
    {
        ActivityBulkAdd *page = openPage();
        BARow &row = *page->state()->row(1);
        page->state()->_set(row, *BAColumns::byKey("buy_price"), QStringLiteral("500"));
        QTableView *body = page->gridView()->body();
        const QModelIndex cell = page->gridModel()->index(1, viewColumn(page, "buy_price"));
        const QRect r = body->visualRect(cell);
        QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), body->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(body->viewport(), &e);
        QCOMPARE(page->state()->_rawKey(*page->state()->row(1), "buy_price"), QString());
        // Ctrl+Z with an editor open belongs to the editor.
        page->gridView()->startEdit(0, viewColumn(page, "bar_code"));
        ScreenHost::settle();
        QTest::keyClick(openEditor(page), Qt::Key_Z, Qt::ControlModifier);
        ScreenHost::settle();
        // Still empty: the key went to the editor, and the page's own undo did not run.
        QCOMPARE(page->state()->_rawKey(*page->state()->row(1), "buy_price"), QString());
        QTest::keyClick(openEditor(page), Qt::Key_Escape);
        ScreenHost::settle();
        // With the editor closed, the grid's body takes the focus, so the same key now reaches the
        // page.
        body->setFocus();
        QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(page->state()->_rawKey(*page->state()->row(1), "buy_price"), QStringLiteral("500"));
        QTest::keyClick(body, Qt::Key_Y, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(page->state()->_rawKey(*page->state()->row(1), "buy_price"), QString());
    }

    // Of these two columns a row may carry one value: a "zarib" of 12 locks its "qty", and a click
    // there gives the reason instead of an editor.
    void lockedCellSaysWhy()
    {
        ActivityBulkAdd *page = openPage();
        // Neither column is among the default ones, so both are brought on show first.
        page->_applyColumns(BulkAddColumnSelector::columnsOf({"zarib", "qty"}));
        page->state()->_set(*page->state()->row(0), *BAColumns::byKey("zarib"), QStringLiteral("12"));
        QTableView *body = page->gridView()->body();
        const QModelIndex qty = page->gridModel()->index(0, viewColumn(page, "qty"));
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, body->visualRect(qty).center());
        ScreenHost::settle();
        QVERIFY(!page->gridView()->editing());
        QCOMPARE(QToolTip::text(), QStringLiteral("فقط یکی از «ضریب واحد فرعی» و «تعداد در کارتن» را وارد کنید."));
        // The tooltip belongs to the whole application and would otherwise still be up for the
        // next test.
        QToolTip::hideText();
    }

    // Without the right to add products the page still opens, but with a notice in place of the
    // grid.
    void deniedEmployee()
    {
        // Set before the page opens; both rights are then taken away so that neither lets the
        // employee in.
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("add_product", 0);
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("noPermission")));
        // The grid is not even built, so code that runs on this page must expect a null view.
        QVERIFY(!page->gridView());
        QPointer<ActivityBulkAdd> alive(page);
        // Sent to the page itself, there being no grid to take the key; it must close without a
        // question.
        QTest::keyClick(page, Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!alive);
        // The kind of login applies to the whole process, so it is put back for the tests that
        // follow.
        Login::setLogAsMarketer(false);
    }

    // Over a name the drop is meant for that row; over the other cells it is meant for the page as
    // a whole. The two states exclude each other.
    void filesDraggedOver()
    {
        ActivityBulkAdd *page = openPage();
        QTableView *names = page->gridView()->names();
        const QRect nameCell = names->visualRect(names->model()->index(2, 0));
        // The hover check takes a point in page coordinates, while the cell's rectangle is in
        // those of its viewport, hence the mapping.
        const QPoint overName = names->viewport()->mapTo(page, nameCell.center());
        page->_hover(overName);
        // The row is remembered by its key, and the view marks it by its index.
        QCOMPARE(page->dragRowKey(), page->state()->row(2)->key());
        QVERIFY(!page->dragOver());
        QCOMPARE(page->gridView()->dropRow(), 2);
        QTableView *body = page->gridView()->body();
        const QRect cell = body->visualRect(page->gridModel()->index(2, 0));
        page->_hover(body->viewport()->mapTo(page, cell.center()));
        // Moving on to the body must also clear the row remembered before, or both targets would
        // be marked at once.
        QVERIFY(page->dragOver());
        QVERIFY(page->dragRowKey().isEmpty());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("bulkAddDropTint"))->isVisible());
    }

    void typedKeysOnlyWithoutAnEditor()
    {
        ActivityBulkAdd *page = openPage();
        QTableView *body = page->gridView()->body();
        body->setFocus();
        // The current cell decides where the typed key goes.
        body->setCurrentIndex(page->gridModel()->index(0, viewColumn(page, "bar_code")));
        // A typed key opens the editor and replaces the text with it.
        page->state()->_set(*page->state()->row(0), *BAColumns::byKey("bar_code"), QStringLiteral("abc"));
        QTest::keyClick(body, Qt::Key_7);
        ScreenHost::settle();
        QVERIFY(page->gridView()->editing());
        // The "abc" is gone, not extended: the first key starts the cell's text afresh.
        QCOMPARE(page->state()->_rawKey(*page->state()->row(0), "bar_code"), QStringLiteral("7"));
    }
};

QTEST_MAIN(tst_BulkAddScreen)
#include "tst_bulk_add_screen.moc"
