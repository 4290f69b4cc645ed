// The bulk person page's frame and commands, driven on screen: the table's keys, the column
// commands over a search and a selection, undo and redo, the app bar's counters, leaving with the
// exit list and the drafts written on the way out, the scroll bar and the row under dragged files.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BPDraft.h"
#include "bulk/BPSave.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BulkScreens.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "core/grid/BPText.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridScrollBar.h"
#include "ui/grid/GridView.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// The key must be one that BPColumns lists, because the lookup's result is dereferenced at once.
BPColumn frameCol(const QString &key) { return *BPColumns::byKey(key); }

// Writes four plain bytes instead of a real picture: the tests that use it look at whether a file
// exists, or compare its bytes, and never decode it. The file is flushed and closed when the
// function returns, so the page can delete or read it straight after.
void frameWrite(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}

} // namespace

// Every test drives the page in two ways: through real events sent to the window or table, and
// through the page's state object for what would be slow to click. The window and the account are
// members that init and cleanup renew around each data row, so no row or history step passes from
// one test to the next. The draft outlives its page, which is why it is removed separately.
class tst_BulkPersonFrame : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Constructed after env and destroyed before it, as members go in reverse order.
    ScreenHost host{QSize(1000, 700)};
    std::unique_ptr<TestAccount> m_account;

    // Opens the page by its hook name, as the rest of the program would, and lets the events
    // settle before looking for it. The result is null when no such page is on top, so callers
    // check it before use.
    ActivityBulkPerson *openAdd()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"));
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    // The ids have to be packed one by one into a QVariantList, since the hook takes its arguments
    // as a variant map. The persons must already be in the database when this is called.
    ActivityBulkPerson *openEdit(const QList<qint64> &ids)
    {
        QVariantList list;
        for (qint64 id : ids)
            list << id;
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.edit"), {{QStringLiteral("ids"), list}});
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    // Writes a cell through _set, which adds no history step of its own: after one _pushUndo and a
    // set, the keys test still counts one step. Tests that need the pending draft of a real edit
    // call _setFromEditor instead.
    static void set(_ActivityBulkPersonState *s, int row, const char *key, const QString &text)
    {
        s->_set(*s->row(row), frameCol(QString::fromLatin1(key)), text);
    }
    static QString typed(_ActivityBulkPersonState *s, int row, const char *key)
    {
        return s->_typed(*s->row(row), frameCol(QString::fromLatin1(key)));
    }

private slots:
    // The draft is removed before any page opens. With a stored draft the add page would start
    // with a question and no rows, and tests that address row 0 right away would have nothing to
    // write to.
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_person_frame"));
        QVERIFY(host.open(1000, 700));
        BulkScreens::install();
        BPDraft::remove();
    }
    // Runs in the reverse order of init: dialogs go before the window that carries them, and the
    // account goes last, when no page is left to use it.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    // Each row starts from one pushed step and an empty redo side. Counts of 0 and 1 therefore
    // mean that the key undid the step, while 1 and 0 mean that the history was left alone.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("undo"); // undo steps left (one was pushed)
        QTest::addColumn<int>("redo");
        QTest::addRow("ctrl+z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false << false << false << true << 0
                                << 1;
        // Shift does not turn the key into a redo here: the expected counts are those of a plain
        // undo.
        QTest::addRow("ctrl+shift+z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << false
                                      << false << false << true << 0 << 1;
        QTest::addRow("meta+z") << int(Qt::Key_Z) << int(Qt::MetaModifier) << false << false << false << true << 0 << 1;
        // The key is taken although there is nothing to redo, so handled is true while both counts
        // stay as they were.
        QTest::addRow("ctrl+y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << false << false << false << true << 1
                                << 0;
        QTest::addRow("ctrl+s") << int(Qt::Key_S) << int(Qt::ControlModifier) << false << false << false << true << 1
                                << 0;
        QTest::addRow("meta+s") << int(Qt::Key_S) << int(Qt::MetaModifier) << false << false << false << true << 1 << 0;
        // An auto-repeated press is not handled, so holding Ctrl+Z down takes back a single step.
        QTest::addRow("repeat") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false << true << false << false << 1
                                << 0;
        QTest::addRow("key up") << int(Qt::Key_Z) << int(Qt::ControlModifier) << true << false << false << false << 1
                                << 0;
        // With a cell open the page declines the key, which leaves it to the text field's own
        // undo.
        QTest::addRow("editor open z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false << false << true << false
                                       << 1 << 0;
        QTest::addRow("editor open s") << int(Qt::Key_S) << int(Qt::ControlModifier) << false << false << true << false
                                       << 1 << 0;
        QTest::addRow("alt+s") << int(Qt::Key_S) << int(Qt::AltModifier) << false << false << false << false << 1 << 0;
        QTest::addRow("plain z") << int(Qt::Key_Z) << 0 << false << false << false << false << 1 << 0;
    }
    // Hands the event directly to the page's key handler, so its return value can be checked. The
    // route through the table's focus is the subject of keysOnTheTable.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, release);
        QFETCH(bool, repeat);
        QFETCH(bool, editing);
        QFETCH(bool, handled);
        QFETCH(int, undo);
        QFETCH(int, redo);
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        // The step is pushed before the name is typed, because a step is a snapshot of the grid as
        // it was before the change.
        s->_pushUndo();
        set(s, 0, "name", QStringLiteral("آرش"));
        // An open cell is recorded as the row's key, a bar and the column's key. Setting it by
        // hand imitates an open editor without creating one. It names row 1 while the edit was in
        // row 0, so the refusal cannot depend on the cell that was changed.
        if (editing)
            s->_editing = s->row(1)->key + QStringLiteral("|phone");
        // The event carries no text, so the handler has to recognise the shortcut by key code and
        // modifiers.
        QKeyEvent e(release ? QEvent::KeyRelease : QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), QString(),
                    repeat);
        QCOMPARE(page->_onKey(&e), handled);
        QCOMPARE(s->history()->undoCount(), undo);
        QCOMPARE(s->history()->redoCount(), redo);
        s->_editing.clear();
    }

    // The same keys reach the table as the user presses them, ahead of the page's shortcuts;
    // Ctrl+V in edit mode only says why nothing is imported.
    void keysOnTheTable()
    {
        // The person has to be stored before the page opens, as edit mode loads its rows by id.
        DB::insert(QStringLiteral("person"),
                   {KeyValue(QStringLiteral("person_id"), 901), KeyValue(QStringLiteral("name"), QStringLiteral("یک"))},
                   false, false);
        ActivityBulkPerson *page = openEdit({901});
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        QTableView *body = page->gridView()->body();
        body->setFocus();
        s->_pushUndo();
        s->_set(*s->row(0), frameCol("phone"), QStringLiteral("0912"));
        // Sent to the table and not to the page, since the table has the focus and would otherwise
        // see the key first.
        QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s->history()->undoCount(), 0);
        QCOMPARE(s->history()->redoCount(), 1);
        QCOMPARE(page->lastNotice(), QStringLiteral("بازگردانی"));
        QTest::keyClick(body, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(s->history()->undoCount(), 1);
        QCOMPARE(page->lastNotice(), QStringLiteral("تکرار"));
        QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(page->lastNotice(),
                 QStringLiteral(
                     "ورود از اکسل فقط در حالت ثبت اشخاص جدید کار می‌کند."));
        // Ctrl+F opens the search strip with the focus in it; Esc there closes it and keeps
        // the page.
        QTest::keyClick(body, Qt::Key_F, Qt::ControlModifier);
        ScreenHost::settle();
        QVERIFY(page->searchOpen());
        QVERIFY(page->searchField()->hasFocus());
        QTest::keyClicks(page->searchField(), QStringLiteral("zz"));
        // No person matches "zz", so the model shows nothing while the state still holds its row.
        // Closing the strip must drop the filter as well, which is why the count is back at 1
        // below.
        QCOMPARE(page->gridModel()->rowCount(), 0);
        QTest::keyClick(page->searchField(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!page->searchOpen());
        QCOMPARE(host.top<ActivityBulkPerson>(), page);
        QCOMPARE(page->gridModel()->rowCount(), 1);
        QVERIFY(page->searchButton()->toolTip().startsWith(QStringLiteral("جستجو")));
    }

    // Fill down copies the first target row's value to the other target rows. The targets are the
    // selected rows if there are any, else the rows the search leaves. Phones start as 0910 to
    // 0913. Under the search rows 0 and 2 match, so row 2 becomes 0910. With rows 1 and 3
    // selected, row 3 becomes 0911 and row 0 is untouched.
    void fillDown()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        const QStringList names{QStringLiteral("آرش"), QStringLiteral("بهرام"), QStringLiteral("آرمان"),
                                QStringLiteral("کاوه")};
        for (int i = 0; i < names.size(); ++i) {
            set(s, i, "name", names[i]);
            set(s, i, "phone", QStringLiteral("091") + QString::number(i));
        }
        page->setSearchOpen(true);
        page->searchField()->setText(QStringLiteral("آر"));
        // The matches are rows 0 and 2; the fifth, empty row of a fresh page is not among them.
        QCOMPARE(s->_targetRows().size(), 2);
        // The search's rows only.
        page->_fillDown(frameCol("phone"));
        QCOMPARE(typed(s, 2, "phone"), QStringLiteral("0910"));
        QCOMPARE(typed(s, 1, "phone"), QStringLiteral("0911"));
        QCOMPARE(page->lastNotice(), BPText::fillDownDone(QStringLiteral("تلفن")));
        // A selection the search hides: both its rows.
        s->_selected = {s->row(1)->key, s->row(3)->key};
        // The search is still on and shows neither of the selected rows, so this fails if the
        // targets are taken from what is visible.
        page->_fillDown(frameCol("phone"));
        QCOMPARE(typed(s, 3, "phone"), QStringLiteral("0911"));
        QCOMPARE(typed(s, 0, "phone"), QStringLiteral("0910"));
        // A blank first value changes nothing and says nothing.
        const int steps = s->history()->undoCount();
        // No address was typed, so the first target value is blank. Nothing may be pushed to the
        // history either, or the user would have an undo step that does nothing.
        page->_fillDown(frameCol("address"));
        QCOMPARE(s->history()->undoCount(), steps);
        QCOMPARE(page->lastNotice(), BPText::fillDownDone(QStringLiteral("تلفن")));
        QVERIFY(typed(s, 3, "address").isEmpty());
        // Clear: the target rows only, no message.
        page->_clearColumn(frameCol("phone"));
        QVERIFY(typed(s, 1, "phone").isEmpty());
        QVERIFY(typed(s, 3, "phone").isEmpty());
        QCOMPARE(typed(s, 0, "phone"), QStringLiteral("0910"));
        // The clear counts as exactly one step, however many cells it empties.
        QCOMPARE(s->history()->undoCount(), steps + 1);
    }

    // The copied text is one line per target row under the column's title, joined by CR LF with no
    // line break at the end. An empty cell still gives its line, so that the values stay level
    // with their rows when pasted into a sheet.
    void copyColumn()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        set(s, 0, "phone", QStringLiteral("0910"));
        set(s, 1, "phone", QStringLiteral("0911"));
        set(s, 2, "phone", QStringLiteral("09\t12"));
        // After the long press row 1 copies as a blank line, although 0911 was typed there.
        page->_longPress(*s->row(1), frameCol("phone"));
        s->_selected = {s->row(0)->key, s->row(1)->key, s->row(2)->key};
        page->_copyColumn(frameCol("phone"));
        // The third phone holds a tab, which a spreadsheet would read as the start of a new cell,
        // so that value is put in quotes. The plain values are not.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("تلفن\r\n0910\r\n\r\n\"09\t12\""));
        QCOMPARE(page->lastNotice(), QStringLiteral("کپی شد"));
    }

    // Follows one paste through its whole life: refused for an empty clipboard, written, undone,
    // redone, undone again and then cut off from redo by another command.
    void pasteColumn()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        set(s, 0, "name", QStringLiteral("قبلی"));
        set(s, 1, "phone", QStringLiteral("0999"));
        QClipboard *cb = QGuiApplication::clipboard();
        // Spaces alone count as an empty clipboard.
        cb->setText(QStringLiteral("   "));
        page->_pasteColumn(frameCol("phone"));
        QCOMPARE(page->lastNotice(), QStringLiteral("کلیپ‌بورد خالی است"));
        // The title line is dropped; a blank middle line empties its row's cell; a value longer
        // than the column takes is cut; one empty row follows the lines.
        cb->setText(QStringLiteral("تلفن\n 0911 \n\n") + QString(80, QLatin1Char('9'))
                    + QStringLiteral("\n1\n2\n3\n4"));
        // The seven lines after the title go to rows 0 to 6: 0911 without its spaces, a blank, 80
        // nines, then 1, 2, 3 and 4. The page had five rows, so two are added for values and one
        // more stays empty, which makes eight.
        page->_pasteColumn(frameCol("phone"));
        QCOMPARE(typed(s, 0, "phone"), QStringLiteral("0911"));
        // Row 1 held 0999 before the paste, so a blank line overwrites instead of being skipped.
        QVERIFY(typed(s, 1, "phone").isEmpty());
        QCOMPARE(typed(s, 2, "phone").size(), 60);
        QCOMPARE(typed(s, 6, "phone"), QStringLiteral("4"));
        QCOMPARE(s->rowCount(), 8);
        QVERIFY(!s->_isRowFilled(*s->row(7)));
        // The blank line counts as a pasted row, hence seven and not six.
        QCOMPARE(page->lastNotice(), BPText::colDone(7));
        // The table's model is checked next to the state, because rows added to the state alone
        // would not show on screen.
        QCOMPARE(page->gridModel()->rowCount(), 8);
        // Undone: the rows it added are gone and the earlier texts are back; redone: again.
        page->state()->_undoOnce();
        QCOMPARE(s->rowCount(), 5);
        QCOMPARE(typed(s, 1, "phone"), QStringLiteral("0999"));
        QCOMPARE(typed(s, 0, "name"), QStringLiteral("قبلی"));
        QCOMPARE(page->gridModel()->rowCount(), 5);
        page->state()->_redoOnce();
        QCOMPARE(s->rowCount(), 8);
        QCOMPARE(typed(s, 6, "phone"), QStringLiteral("4"));
        // A new step after an undo leaves nothing to redo.
        page->state()->_undoOnce();
        QCOMPARE(s->history()->redoCount(), 1);
        // The name column is used because its first cell holds text. A fill from a blank first
        // cell pushes no step, and then the redo side would survive.
        page->_fillDown(frameCol("name"));
        QCOMPARE(s->history()->redoCount(), 0);
        QVERIFY(!page->redoButton()->isEnabled());
        QVERIFY(page->undoButton()->isEnabled());
    }

    // 6000 lines go into a grid that stops at kMaxRows. The first 5000 are written to rows 0 to
    // 4999, and the remaining 1000 are reported in the notice instead of being dropped silently.
    void pasteRowLimit()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        QStringList lines;
        for (int i = 0; i < 6000; ++i)
            lines << QString::number(i);
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        page->_pasteColumn(frameCol("phone"));
        // The usual empty row after the pasted lines is left out here, as it would exceed the
        // limit.
        QCOMPARE(s->rowCount(), _ActivityBulkPersonState::kMaxRows);
        QCOMPARE(typed(s, 4999, "phone"), QStringLiteral("4999"));
        QCOMPARE(page->lastNotice(), BPText::colDone(5000) + BPText::importTruncated(1000));
        // Full: another paste writes the first rows again and adds none.
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        page->_pasteColumn(frameCol("phone"));
        QCOMPARE(s->rowCount(), _ActivityBulkPersonState::kMaxRows);
    }

    // The history keeps fewer steps as the grid grows, since every step is a snapshot of the whole
    // grid. The 800 and 801 rows stand on the two sides of one boundary, where the number kept
    // falls from 10 to 3.
    void undoLimit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kept");
        QTest::addRow("300 rows") << 300 << 25;
        QTest::addRow("800 rows") << 800 << 10;
        QTest::addRow("801 rows") << 801 << 3;
    }
    void undoLimit()
    {
        QFETCH(int, rows);
        QFETCH(int, kept);
        // The state works without a page, so initState has to be called by hand. It starts with no
        // rows here, unlike the five of an opened page, which makes the row count after _addRows
        // exact; one extra row would turn 800 into the 801 case.
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(rows);
        // Thirty pushes exceed the largest number kept, 25, so each data row reaches its limit.
        for (int i = 0; i < 30; ++i)
            s._pushUndo();
        QCOMPARE(s.history()->undoCount(), kept);
        // A snapshot that cannot be read changes nothing.
        s._set(*s.row(0), frameCol("name"), QStringLiteral("x"));
        // The first text is not JSON, while the second parses but is not a snapshot. Both must be
        // turned down before any row is replaced, otherwise a failed undo would lose the user's
        // grid.
        QVERIFY(!s._restore(QStringLiteral("{not json")));
        QVERIFY(!s._restore(QStringLiteral("[1,2]")));
        QCOMPARE(s.rowCount(), rows);
        QCOMPARE(s._typed(*s.row(0), frameCol("name")), QStringLiteral("x"));
    }

    void appBarAndLeaving()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("ثبت گروهی اشخاص"));
        _ActivityBulkPersonState *s = page->state();
        QCOMPARE(page->countLine()->text(), BPText::appBarCount(5));
        QVERIFY(!page->undoButton()->isEnabled());
        // Only a phone: nothing counts, so back closes at once, and the draft the timer had
        // not written yet is written on the way out.
        s->_setFromEditor(*s->row(0), frameCol("phone"), QStringLiteral("0912"));
        // An edit from the cell editor only schedules the draft. This proves that it is still
        // unwritten, so the draft found after leaving must come from the way out.
        QVERIFY(s->keeper()->pending());
        // The QPointer turns null when the page is deleted, which tells a closed page from one
        // that merely lies under a dialog.
        QPointer<ActivityBulkPerson> alive(page);
        page->_back();
        ScreenHost::settle();
        QVERIFY(!alive);
        std::optional<BPDraftData> draft = BPDraft::load();
        QVERIFY(draft);
        // Of the five rows only the one with a phone is stored; empty rows do not go into the
        // draft.
        QCOMPARE(draft->r.size(), 1);

        // The draft just written would be offered by the next page, which would then open without
        // rows.
        BPDraft::remove();
        page = openAdd();
        QVERIFY(page);
        s = page->state();
        // Waits for the rows instead of assuming them, as the next lines dereference rows 0 to 2.
        QTRY_VERIFY(s->rowCount() > 0);
        s->_setFromEditor(*s->row(0), frameCol("name"), QStringLiteral("آرش"));
        s->_setFromEditor(*s->row(1), frameCol("name"), QStringLiteral("بهرام"));
        // Three rows are selected but two have names, so the ready and selected counters must show
        // different numbers. The selection is set directly, so the rows and the app bar have to be
        // refreshed by hand afterwards.
        s->_selected = {s->row(0)->key, s->row(1)->key, s->row(2)->key};
        page->refreshRows();
        page->_appBar();
        QCOMPARE(page->countLine()->text(),
                 BPText::appBarCount(5) + BPText::appBarReady(2) + BPText::appBarSelected(3));
        QCOMPARE(page->saveBadge()->text(), QStringLiteral("2"));
        QVERIFY(page->saveBadge()->isVisible());
        // Deactivating the window writes the draft without a word.
        const QString before = page->lastNotice();
        page->didChangeAppLifecycleState(Qt::ApplicationInactive);
        draft = BPDraft::load();
        QVERIFY(draft);
        // The third selected row is empty and is left out: being selected does not make a row
        // worth keeping.
        QCOMPARE(draft->r.size(), 2);
        QCOMPARE(page->lastNotice(), before);
        // Two new rows with pictures, one carrying the id of a stored person: leaving without
        // saving deletes both staging files and the draft, and the stored person's picture stays.
        const QString dir = G::imgDir();
        // Giving the new row the id of a stored picture sets the trap: the staging file and the
        // final file share the id and differ only in their address. A cleanup that deletes by the
        // final address would take the stored person's picture.
        s->row(0)->id = 4242;
        s->row(0)->hasImage = true;
        s->row(1)->hasImage = true;
        const QString stored = BPSave::imgAddress(dir, 4242);
        const QString work0 = BPSave::imgWorkAddress(dir, 4242);
        const QString work1 = BPSave::imgWorkAddress(dir, s->row(1)->id);
        frameWrite(stored);
        frameWrite(work0);
        frameWrite(work1);
        alive = page;
        page->_back();
        ScreenHost::settle();
        // The named rows would be lost, so going back asks first and the page must still be there
        // behind the list.
        QVERIFY(alive);
        QVERIFY(ScreenHost::tapDialogRow(QStringLiteral("خروج بدون ذخیره")));
        QVERIFY(!alive);
        QVERIFY(!QFile::exists(work0));
        QVERIFY(!QFile::exists(work1));
        QVERIFY(QFile::exists(stored));
        QVERIFY(!BPDraft::load());
    }

    // A stored draft on offer is not replaced by the empty grid behind the question when the
    // window goes inactive.
    void offeredDraftSurvivesDeactivation()
    {
        // The draft is built by hand, so the page finds it on opening exactly as one left by an
        // earlier run.
        BPDraftData data;
        BPDraftRow row;
        row.id = 77;
        row.values.append({QStringLiteral("name"), QStringLiteral("آرش")});
        data.r.append(row);
        QVERIFY(BPDraft::save(data));
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        // The grid stays empty until the offer is answered. Writing a draft from it now would
        // replace the stored rows with nothing.
        QCOMPARE(page->state()->rowCount(), 0);
        QVERIFY(MyPopup::topmost());
        page->didChangeAppLifecycleState(Qt::ApplicationInactive);
        QVERIFY(BPDraft::load());
    }

    // Goes through the exit list three times: returning to the page, a draft that cannot be
    // written, and a draft that can. The page may close only in the last case, since the rows
    // exist nowhere else until the draft is stored.
    void exitListKeepsDraft()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        s->_setFromEditor(*s->row(0), frameCol("name"), QStringLiteral("آرش"));
        QPointer<ActivityBulkPerson> alive(page);
        page->_back();
        ScreenHost::settle();
        QVERIFY(ScreenHost::tapDialogRow(QStringLiteral("بازگشت")));
        QVERIFY(alive);
        QVERIFY(!MyPopup::topmost());
        // A draft too large to keep: the page stays with its rows and says why.
        s->_set(*s->row(1), frameCol("info"), QString(BPDraft::kMaxChars, QLatin1Char('x')));
        // The info text alone has kMaxChars characters, so the draft around it, with its keys and
        // the named row, is bound to be over the limit.
        page->_back();
        ScreenHost::settle();
        QVERIFY(ScreenHost::tapDialogRow(QStringLiteral("ذخیره پیش‌نویس و خروج")));
        QVERIFY(alive);
        QVERIFY(page->lastNotice().contains(QStringLiteral("زیاد است")));
        // The refused draft leaves nothing behind, not even a shortened one.
        QVERIFY(!BPDraft::load());
        // Emptying the long cell brings the draft under the limit and leaves row 1 empty, which is
        // why one row is stored below.
        s->_markClear(*s->row(1), frameCol("info"));
        page->_back();
        ScreenHost::settle();
        QVERIFY(ScreenHost::tapDialogRow(QStringLiteral("ذخیره پیش‌نویس و خروج")));
        QVERIFY(!alive);
        const std::optional<BPDraftData> draft = BPDraft::load();
        QVERIFY(draft);
        QCOMPARE(draft->r.size(), 1);
    }

    // Closing the window with a named row asks first and keeps the window; Shift with the wheel
    // scrolls the table sideways.
    void windowCloseAndWheel()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        s->_setFromEditor(*s->row(0), frameCol("name"), QStringLiteral("آرش"));
        // A close event starts out accepted, so finding it not accepted shows that it was refused.
        QCloseEvent close;
        QApplication::sendEvent(host.window(), &close);
        ScreenHost::settle();
        QVERIFY(!close.isAccepted());
        QVERIFY(host.window()->isVisible());
        QVERIFY(ScreenHost::tapDialogRow(QStringLiteral("بازگشت")));
        QCOMPARE(host.top<ActivityBulkPerson>(), page);

        QStringList keys;
        for (const BPColumn &c : BPColumns::all())
            keys << c.key;
        // Shows every column so that the table is wider than its viewport. Otherwise the scroll
        // bar's maximum is 0 and the wheel has nothing to move.
        page->_applyColumns(keys);
        ScreenHost::settle();
        QScrollBar *h = page->gridView()->body()->horizontalScrollBar();
        QVERIFY(h->maximum() > 0);
        QWidget *viewport = page->gridView()->body()->viewport();
        const QPointF at = viewport->rect().center();
        // The angle of -120 is one notch downwards on the vertical axis. With Shift held, the
        // table must turn it into a move to the right.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(h->value() > 0);
        QCOMPARE(page->gridView()->body()->verticalScrollBar()->value(), 0);
    }

    // Edit mode differs in its frame: there is no button for adding rows, the counter speaks of
    // changes, and leaving asks a yes or no question instead of showing the exit list.
    void editModeFrame()
    {
        DB::insert(QStringLiteral("person"),
                   {KeyValue(QStringLiteral("person_id"), 911), KeyValue(QStringLiteral("name"), QStringLiteral("یک"))},
                   false, false);
        ActivityBulkPerson *page = openEdit({911});
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("ویرایش گروهی اشخاص"));
        QVERIFY(!page->addRowButton());
        _ActivityBulkPersonState *s = page->state();
        s->_setFromEditor(*s->row(0), frameCol("phone"), QStringLiteral("0912"));
        QCOMPARE(page->countLine()->text(), BPText::appBarCount(1) + BPText::appBarChanges(1));
        // A new picture waits in its staging file; closing without saving deletes it and leaves
        // the person's picture as it was.
        const QString dir = G::imgDir();
        const QString stored = BPSave::imgAddress(dir, 911);
        frameWrite(stored);
        // The picture's bytes, its mark in _imageStaged and the staging file are all set up by the
        // test, which gives the page the state of a picture that waits to be saved.
        s->_setPicture(*s->row(0), QByteArray("new"));
        s->_imageStaged.insert(s->row(0)->key);
        const QString work = BPSave::imgWorkAddress(dir, 911);
        frameWrite(work);
        page->_back();
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("خارج شویم؟")));
        ScreenHost::pressYes();
        QVERIFY(!host.top<ActivityBulkPerson>());
        QVERIFY(!QFile::exists(work));
        QFile f(stored);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old bytes prove that the new picture never reached the person's own file.
        QCOMPARE(f.readAll(), QByteArray("jpeg"));
    }

    void scrollBarAndRowAt_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("drawn");
        QTest::addRow("rows that fit") << 5 << false;
        QTest::addRow("a long grid") << 5000 << true;
    }
    // Positions are checked in three coordinate systems: visualRect answers in a view's viewport,
    // while _rowAt and _hover take points on the page, so every point goes through mapTo first.
    void scrollBarAndRowAt()
    {
        QFETCH(int, rows);
        QFETCH(bool, drawn);
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        // Adds only what is missing: none for 5 rows, 4995 for 5000.
        s->_addRows(rows - s->rowCount());
        ScreenHost::settle();
        const GridScrollBar::Thumb thumb = page->gridView()->verticalBar()->thumb();
        QCOMPARE(thumb.drawn, drawn);
        if (drawn) {
            // With 5000 rows a thumb in true proportion would be a few pixels long, too small to
            // grab, so a minimum length applies.
            QVERIFY(thumb.length >= GridScrollBar::kMinThumb);
            page->_setV(1e9);
            QCOMPARE(page->gridView()->body()->verticalScrollBar()->value(),
                     page->gridView()->body()->verticalScrollBar()->maximum());
            // Besides checking the lower clamp, this brings the grid back to the top, where the
            // third row is visible and has a rectangle to aim at.
            page->_setV(-5);
            QCOMPARE(page->gridView()->body()->verticalScrollBar()->value(), 0);
        }
        // The third row under the name column; any other column finds none.
        QTableView *names = page->gridView()->names();
        const QRect third = names->visualRect(names->model()->index(2, 0));
        const QPoint inPage = names->viewport()->mapTo(page, third.center());
        QCOMPARE(page->_rowAt(inPage), s->row(2));
        QTableView *body = page->gridView()->body();
        const QRect cell = body->visualRect(page->gridModel()->index(2, 0));
        QVERIFY(!page->_rowAt(body->viewport()->mapTo(page, cell.center())));
        // Off the name column the hover marks the page as a whole; over a name it marks that row.
        // The two marks exclude each other, so moving onto the row has to clear _dragOver.
        page->_hover(body->viewport()->mapTo(page, cell.center()));
        QVERIFY(s->_dragOver);
        page->_hover(inPage);
        QCOMPARE(s->_dragRowKey, s->row(2)->key);
        QVERIFY(!s->_dragOver);
        // Every column shown: the sideways jump is clamped as well.
        QStringList keys;
        for (const BPColumn &c : s->_availableColumns())
            keys << c.key;
        page->_applyColumns(keys);
        ScreenHost::settle();
        QScrollBar *h = body->horizontalScrollBar();
        // Without room to scroll both clamps would come out as 0 and prove nothing.
        QVERIFY(h->maximum() > 0);
        page->_setH(1e9);
        QCOMPARE(h->value(), h->maximum());
        page->_setH(-5);
        QCOMPARE(h->value(), 0);
    }
};

QTEST_MAIN(tst_BulkPersonFrame)
#include "tst_bulk_person_frame.moc"
