// The bulk person entry page, driven on screen: both modes, the rights, the read view of stored
// values and explicit clears, the editors and the group, date, location and long-text dialogs.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "bulk/BulkPersonPickers.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BADate.h"
#include "bulk/screens/BulkAddLongText.h"
#include "bulk/screens/BulkPersonGroupChooser.h"
#include "bulk/screens/BulkScreens.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "person/PersonGroup.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridView.h"

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Dereferences the lookup unchecked, so only keys of existing columns may be passed. The name
// column is taken from the state's _nameColumn in these tests.
BPColumn col(const QString &key) { return *BPColumns::byKey(key); }

// The caller's extra values come first, then id and name. Tests use this for stored values, which
// an edit page must show without counting them as changes.
qint64 addPerson(qint64 id, const QString &name, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("person_id"), id) << KeyValue(QStringLiteral("name"), name);
    return DB::insert(QStringLiteral("person"), extra, false, false);
}

// Writes the table row only; editedPage() and groupChooser() call getPersonGroupArray(true)
// afterwards so that the new groups are known before they are shown.
void addGroup(qint64 id, const QString &name, bool removed = false, const QString &emoji = QString())
{
    DB::insert(QStringLiteral("person_group"),
               {KeyValue(QStringLiteral("person_group_id"), id), KeyValue(QStringLiteral("name"), name),
                KeyValue(QStringLiteral("emoji"), emoji), KeyValue(QStringLiteral("remove"), removed ? 1 : 0)},
               false, false);
}

// The schema's own starting groups out of the way.
void clearGroups()
{
    // The delete goes straight to the table, past PersonGroup. The call after it is made for its
    // effect alone, as its result is dropped.
    DB::db().prepare(QStringLiteral("DELETE FROM person_group")).exec();
    PersonGroup::getPersonGroupArray(true);
}

// Finds the editor as the widget sitting on the current cell, so startEdit() has to come first.
// Gives null when no cell is current or its widget is not a line edit.
QLineEdit *openEditor(ActivityBulkPerson *page)
{
    QTableView *body = page->gridView()->body();
    const QModelIndex c = body->currentIndex();
    return c.isValid() ? qobject_cast<QLineEdit *>(body->indexWidget(c)) : nullptr;
}

// Gives -1 for a column that is not shown. Tests that need one beyond the default columns call
// _applyColumns() first.
int viewColumn(ActivityBulkPerson *page, const QString &key)
{
    return int(page->gridModel()->columnKeys().indexOf(key));
}

// Sends the cell a context menu event at its centre, which is the form a long press takes here.
// sendEvent() delivers it before returning, so the result can be read right away.
void longPress(ActivityBulkPerson *page, int viewRow, const QString &key)
{
    QTableView *body = page->gridView()->body();
    const QRect r = body->visualRect(page->gridModel()->index(viewRow, viewColumn(page, key)));
    QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), body->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(body->viewport(), &e);
}

// A failed QVERIFY2 in a helper returns from the helper only: the test is marked as failed, but
// its next lines still run.
void click(QWidget *in, const QString &objectName)
{
    auto *b = in->findChild<QAbstractButton *>(objectName);
    QVERIFY2(b, qPrintable(objectName));
    QTest::mouseClick(b, Qt::LeftButton);
    ScreenHost::settle();
}

// Lists the chips in the order of the dialog's children; the tests compare that order with the
// order of the groups.
QStringList chipTexts(QWidget *dialog)
{
    QStringList out;
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>(QStringLiteral("groupChip")))
        out << b->text();
    return out;
}

} // namespace

class tst_BulkPersonScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so the window is destroyed while the environment still exists.
    ScreenHost host{QSize(1000, 700)};
    std::unique_ptr<TestAccount> m_account;

    ActivityBulkPerson *openAdd()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"));
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    // The ids are wrapped as variants for the hook. editModeOpens() relies on their order becoming
    // the row order.
    ActivityBulkPerson *openEdit(const QList<qint64> &ids)
    {
        QVariantList list;
        for (qint64 id : ids)
            list << id;
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.edit"), {{QStringLiteral("ids"), list}});
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    // One loaded person with a phone, two groups and an address, and one without a phone.
    ActivityBulkPerson *editedPage()
    {
        // The starting groups go first, so 11 and 12 are the only ones the chooser can offer. The
        // group list is fetched again before the page opens, because the page turns ids into
        // names.
        clearGroups();
        addGroup(11, QStringLiteral("مشتری"));
        addGroup(12, QStringLiteral("همکار"));
        PersonGroup::getPersonGroupArray(true);
        // The address has two lines on purpose: the cell shows the first one and the number of
        // further lines. Person 502 has none of these values and serves as the row with nothing to
        // clear.
        addPerson(501, QStringLiteral("علی رضایی"),
                  {KeyValue(QStringLiteral("phone"), QStringLiteral("09121234567")),
                   KeyValue(QStringLiteral("person_group"), QStringLiteral("#11#12#")),
                   KeyValue(QStringLiteral("address"), QStringLiteral("تهران\nخیابان آزادی")),
                   KeyValue(QStringLiteral("birthday"), QStringLiteral("1370/05/12"))});
        addPerson(502, QStringLiteral("مینا"));
        return openEdit({501, 502});
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_person_screen"));
        QVERIFY(host.open(1000, 700));
        BulkScreens::install();
    }
    // rights() switches the marketer login on, and a failed check would leave that test early.
    // Switching it off here keeps it from reaching the next test.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
        Login::setLogAsMarketer(false);
    }

    // Add mode starts with five empty rows and three columns; the name is not among them because
    // it has a table of its own beside the body.
    void addModeOpens()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        QVERIFY(!page->state()->_isEdit());
        QCOMPARE(page->state()->rowCount(), 5);
        QCOMPARE(page->gridModel()->rowCount(), 5);
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"person_group", "phone", "address"}));
        // The names table has its own model, whose row count has to match that of the grid.
        QCOMPARE(page->gridView()->names()->model()->rowCount(), 5);
        QVERIFY(page->addRowButton() && page->addRowButton()->isVisible());
        QCOMPARE(page->addRowButton()->toolTip(), QStringLiteral("ردیف جدید"));
        QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
        QCOMPARE(page->gridModel()->rowCount(), 6);
        // Nothing named: back closes at once.
        QPointer<ActivityBulkPerson> alive(page);
        // The QPointer turns null when the page is deleted, so the check shows that the page is
        // really gone and not just hidden. An extra empty row is no reason to ask before leaving.
        page->_back();
        ScreenHost::settle();
        QVERIFY(!alive);
    }

    // The ids are passed out of order to show that the rows keep the order asked for and are not
    // sorted.
    void editModeOpens()
    {
        addPerson(601, QStringLiteral("اول"));
        addPerson(602, QStringLiteral("دوم"));
        addPerson(603, QStringLiteral("سوم"));
        ActivityBulkPerson *page = openEdit({603, 601, 602});
        QVERIFY(page);
        QVERIFY(page->state()->_isEdit());
        QCOMPARE(page->state()->rowCount(), 3);
        QCOMPARE(page->state()->row(0)->id, qint64(603));
        QCOMPARE(page->state()->row(2)->id, qint64(602));
        QVERIFY(!page->addRowButton());
        // Loaded values do not count as filled; in edit mode this number counts changes, and the
        // count line shows the same 0.
        QCOMPARE(page->state()->filledCount(), 0);
        QVERIFY(page->countLine()->text().contains(QStringLiteral("0 تغییر")));
        // The stored names show faded in the name column.
        const auto look = page->_look(*page->state()->row(0), page->state()->_nameColumn);
        QCOMPARE(look.text, QStringLiteral("سوم"));
        QCOMPARE(look.color, MyColors::text_gray());
        // A change keeps the page on back, with the question.
        page->state()->_setFromEditor(*page->state()->row(1), col("phone"), "0935");
        QVERIFY(page->countLine()->text().contains(QStringLiteral("1 تغییر")));
        page->_back();
        ScreenHost::settle();
        // With a change pending, _back() only asks; the page leaves after the yes.
        QVERIFY(host.top<ActivityBulkPerson>() == page);
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("از صفحه خارج")));
        ScreenHost::pressYes();
        ScreenHost::settle();
        QVERIFY(host.top<ActivityBulkPerson>() == nullptr);
    }

    // An edit right of 1 opens only the user's own persons, 2 opens all and 0 opens none. An add
    // right of 0 denies both modes, even with the full edit right. leftOut is compared only in the
    // cases that show rows.
    void rights_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("addRight");
        QTest::addColumn<int>("editRight");
        QTest::addColumn<int>("rows"); // -1: the no-permission view
        QTest::addColumn<int>("leftOut");
        QTest::addRow("own persons only") << true << 2 << 1 << 2 << 1;
        QTest::addRow("no edit right") << true << 2 << 0 << -1 << 3;
        QTest::addRow("edit: no add right") << true << 0 << 2 << -1 << 0;
        QTest::addRow("add: no add right") << false << 0 << 2 << -1 << 0;
        QTest::addRow("edit: every right") << true << 2 << 2 << 3 << 0;
    }
    // Persons 701 and 703 belong to the test's user, 702 to somebody else. The rights have to be
    // set before the page opens, since they decide whether a grid is built at all.
    void rights()
    {
        QFETCH(bool, edit);
        QFETCH(int, addRight);
        QFETCH(int, editRight);
        QFETCH(int, rows);
        QFETCH(int, leftOut);
        const QString me = m_account->user;
        addPerson(701, QStringLiteral("من ۱"), {KeyValue(QStringLiteral("insert_by_user"), me)});
        addPerson(702, QStringLiteral("دیگری"), {KeyValue(QStringLiteral("insert_by_user"), QStringLiteral("boss"))});
        addPerson(703, QStringLiteral("من ۲"), {KeyValue(QStringLiteral("insert_by_user"), me)});
        // The rights are tried as a marketer login that is not an admin.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("admin"), 0);
        Access::setValue(QStringLiteral("add_person"), addRight);
        Access::setValue(QStringLiteral("edit_person"), editRight);
        ActivityBulkPerson *page = edit ? openEdit({701, 702, 703}) : openAdd();
        QVERIFY(page);
        if (rows < 0) {
            QVERIFY(page->denied());
            QVERIFY(page->findChild<QWidget *>(QStringLiteral("noPermission")));
            // The denied page has no grid, so tests must not touch gridView() there. Esc still has
            // to close it.
            QVERIFY(!page->gridView());
            QPointer<ActivityBulkPerson> alive(page);
            QTest::keyClick(page, Qt::Key_Escape);
            ScreenHost::settle();
            QVERIFY(!alive);
        } else {
            QCOMPARE(page->state()->rowCount(), rows);
            QCOMPARE(page->leftOut(), leftOut);
            // With 702 left out, the second of the two remaining rows is 703.
            if (leftOut == 1)
                QCOMPARE(page->state()->row(1)->id, qint64(703));
        }
        // Takes the three values back by passing an empty optional.
        for (const char *r : {"admin", "add_person", "edit_person"})
            Access::setValue(QString::fromLatin1(r), std::nullopt);
    }

    // The read view of an edited person's cells and of a new row, as the user long-presses,
    // types and picks.
    void readViewAndClears()
    {
        // The steps build on one another: the count of changes goes from 0 to 1 for the phone, to
        // 2 with the groups and to 3 with the address. A cell can be untouched, changed or
        // explicitly cleared, and the page must keep these three apart.
        ActivityBulkPerson *page = editedPage();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        // The postal code is not among the default columns, and viewColumn() would give -1 for it.
        page->_applyColumns({"person_group", "phone", "address", "postal_code"});
        BPRow &ali = *s->row(0);
        const QColor grey = MyColors::text_gray();
        // Untouched: the stored phone faded on the grey tile.
        auto look = page->_look(ali, col("phone"));
        QCOMPARE(look.text, QStringLiteral("09121234567"));
        QCOMPARE(look.color, grey);
        QVERIFY(!look.bold && !look.changed);
        // The stored text #11#12# is shown as the names of its groups, joined by a comma.
        QCOMPARE(page->_look(ali, col("person_group")).text, QStringLiteral("مشتری ، همکار"));
        // The address has one line after the first, hence the 1.
        QCOMPARE(page->_look(ali, col("address")).text, QStringLiteral("تهران ⏎ 1"));
        QCOMPARE(page->_look(ali, col("postal_code")).text, QStringLiteral("کد پستی")); // the title
        // Its editor opens empty with the phone as hint, right-aligned and left to right.
        page->gridView()->startEdit(0, viewColumn(page, "phone"));
        ScreenHost::settle();
        QLineEdit *editor = openEditor(page);
        QVERIFY(editor);
        // The stored phone is only a hint, so what the user types replaces it and is not appended
        // to it. Leaving with Esc changes nothing.
        QCOMPARE(editor->text(), QString());
        QCOMPARE(editor->placeholderText(), QStringLiteral("09121234567"));
        QCOMPARE(editor->layoutDirection(), Qt::LeftToRight);
        QVERIFY(editor->alignment() & Qt::AlignRight);
        QCOMPARE(editor->maxLength(), 60);
        QCOMPARE(editor->objectName(), QStringLiteral("bulk_person_editor"));
        QTest::keyClick(editor, Qt::Key_Escape);
        ScreenHost::settle();
        // Long press: "—" in red on the highlighted tile; the save empties the phone.
        longPress(page, 0, "phone");
        look = page->_look(ali, col("phone"));
        QCOMPARE(look.text, QStringLiteral("—"));
        QCOMPARE(look.color, MyColors::red());
        QVERIFY(look.changed);
        // The typed text is empty both for an untouched cell and for a cleared one. The mark in
        // _cleared makes the difference: without it the stored phone stays, with it the value to
        // save is empty.
        QCOMPARE(s->_effective(ali, col("phone")), QString());
        QCOMPARE(s->filledCount(), 1);
        // Typing a new phone replaces the mark and the saved value.
        page->gridView()->startEdit(0, viewColumn(page, "phone"));
        ScreenHost::settle();
        QTest::keyClicks(openEditor(page), "0935");
        // Tab commits the text. Only then does the typed value replace the mark.
        QTest::keyClick(openEditor(page), Qt::Key_Tab);
        ScreenHost::settle();
        look = page->_look(ali, col("phone"));
        QCOMPARE(look.text, QStringLiteral("0935"));
        QVERIFY(look.bold);
        QCOMPARE(s->_effective(ali, col("phone")), QStringLiteral("0935"));
        // Marks are kept under a key made from row and column, so clearing one cell does not
        // affect its neighbours.
        QVERIFY(!s->_cleared.contains(_ActivityBulkPersonState::_ck(ali, col("phone"))));
        // A long press on a stored empty value empties it, with no mark.
        longPress(page, 0, "postal_code");
        // Nothing is stored for the postal code, so there is nothing to clear; a mark would count
        // as a change that changes nothing.
        QVERIFY(!s->_cleared.contains(_ActivityBulkPersonState::_ck(ali, col("postal_code"))));
        QCOMPARE(page->_look(ali, col("postal_code")).text, QStringLiteral("کد پستی"));
        // "حذف همه" in the group chooser on the two stored groups: "—" and an empty saved value.
        page->_openPicker(ali, col("person_group"));
        ScreenHost::settle();
        QVERIFY(page->lastDialog());
        QCOMPARE(chipTexts(page->lastDialog()), QStringList({"مشتری", "همکار"}));
        click(page->lastDialog(), QStringLiteral("dialogClear"));
        look = page->_look(ali, col("person_group"));
        QCOMPARE(look.text, QStringLiteral("—"));
        QCOMPARE(look.color, MyColors::red());
        QCOMPARE(s->_effective(ali, col("person_group")), QString());
        // The phone and the groups. The long press on the postal code did not add to it.
        QCOMPARE(s->filledCount(), 2);
        // The multi-line dialog starts from the stored address; an empty answer clears it.
        page->_openPicker(ali, col("address"));
        ScreenHost::settle();
        auto *field = page->lastDialog()->findChild<QPlainTextEdit *>(QStringLiteral("longTextField"));
        QVERIFY(field);
        QCOMPARE(field->toPlainText(), QStringLiteral("تهران\nخیابان آزادی"));
        QCOMPARE(page->lastDialog()->findChild<MyText *>(QStringLiteral("dialogSubtitle"))->sourceText(),
                 QStringLiteral("علی رضایی"));
        // Three blanks count as an empty answer, and with a stored address this means an explicit
        // clear.
        field->setPlainText(QStringLiteral("   "));
        click(page->lastDialog(), QStringLiteral("dialogConfirm"));
        QCOMPARE(page->_look(ali, col("address")).text, QStringLiteral("—"));
        QCOMPARE(s->filledCount(), 3);
    }

    // The third argument true asks for the selection bar's view. The bar's values go to many rows,
    // so it shows column titles and no single person's stored value.
    void selectionBarShowsNoStoredValue()
    {
        ActivityBulkPerson *page = editedPage();
        _ActivityBulkPersonState *s = page->state();
        const BPRow &bulk = s->_bulkRow;
        QCOMPARE(page->_hint(bulk, col("phone"), true), QStringLiteral("تلفن"));
        // A loaded person's stored value stays out of the selection bar's view and hint.
        QCOMPARE(page->_hint(*s->row(0), col("phone"), true), QStringLiteral("تلفن"));
        QCOMPARE(page->_look(*s->row(0), col("phone"), true).text, QStringLiteral("تلفن"));
        // Even a clear mark stays out of the bar's view, while the normal view of the same cell
        // shows it.
        s->_markClear(*s->row(0), col("phone"));
        QCOMPARE(page->_look(*s->row(0), col("phone"), true).text, QStringLiteral("تلفن"));
        QCOMPARE(page->_look(*s->row(0), col("phone")).text, QStringLiteral("—"));
    }

    // A new row has no stored value, so clearing a cell only empties the typed text. A long press
    // and the chooser's clear button must both bring the column title back and leave _cleared
    // empty.
    void newRowsNeverMark()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        BPRow &r = *s->row(0);
        s->_set(r, col("phone"), "0912");
        longPress(page, 0, "phone");
        QVERIFY(s->_cleared.isEmpty());
        QCOMPARE(page->_look(r, col("phone")).text, QStringLiteral("تلفن"));
        page->_openPicker(r, col("person_group"));
        ScreenHost::settle();
        click(page->lastDialog(), QStringLiteral("dialogClear"));
        QCOMPARE(page->_look(r, col("person_group")).text, QStringLiteral("گروه‌ها"));
        QVERIFY(s->_cleared.isEmpty());
    }

    // Covers the plain digits shown while typing, the length limit of the postal code and the
    // grouping applied when the grid sets a number itself.
    void numberEditor()
    {
        ActivityBulkPerson *page = openAdd();
        page->_applyColumns({"postal_code", "__debt"});
        page->gridView()->startEdit(0, viewColumn(page, "__debt"));
        ScreenHost::settle();
        QLineEdit *editor = openEditor(page);
        QVERIFY(editor);
        QTest::keyClicks(editor, "1234567");
        QCOMPARE(editor->text(), QStringLiteral("1234567")); // no separators while typing
        QCOMPARE(editor->alignment(), Qt::AlignCenter);
        QCOMPARE(editor->placeholderText(), QStringLiteral("بدهی / طلب قبلی"));
        QTest::keyClick(editor, Qt::Key_Tab);
        ScreenHost::settle();
        page->gridView()->startEdit(0, viewColumn(page, "postal_code"));
        ScreenHost::settle();
        editor = openEditor(page);
        QTest::keyClicks(editor, QStringLiteral("1234567890123456789012345"));
        // 25 digits are typed, and the field stops at 20.
        QCOMPARE(editor->text().size(), 20);
        QTest::keyClick(editor, Qt::Key_Tab);
        ScreenHost::settle();
        // Set by the grid (paste, import), a number is regrouped.
        page->state()->_set(*page->state()->row(1), col("__debt"), "2500000");
        // 2500000 set through _set() reads back as 2,500,000, whereas the editor above kept its
        // digits without separators.
        QCOMPARE(page->state()->_typed(*page->state()->row(1), col("__debt")), QStringLiteral("2,500,000"));
    }

    // Pending groups have a name but no row in the table yet. summary() has to name both kinds.
    void groupNames()
    {
        addGroup(21, QStringLiteral(" فروشنده "));
        addGroup(22, QStringLiteral("قدیمی"), true);
        BPPickers::clearPending();
        // Only the first entry is kept, with its name trimmed: the ids 0 and -4 are not positive,
        // and the name of 90002 is blank.
        BPPickers::restorePending({{"90001", QStringLiteral(" تازه ")},
                                   {"0", QStringLiteral("صفر")},
                                   {"90002", QStringLiteral("  ")},
                                   {"-4", QStringLiteral("منفی")}});
        QCOMPARE(BPPickers::pending().size(), 1);
        QCOMPARE(BPPickers::pendingName(90001), QStringLiteral("تازه"));
        // An entry already pending stays as it is.
        BPPickers::restorePending({{"90001", QStringLiteral("دیگر")}});
        QCOMPARE(BPPickers::pendingName(90001), QStringLiteral("تازه"));
        // The stored name is trimmed, the removed group 22 is still named, 90001 comes from the
        // pending ones, and 404 is unknown and left out without a gap.
        QCOMPARE(BPPickers::summary("#21#22#90001#404#"), QStringLiteral("فروشنده ، قدیمی ، تازه"));
        QCOMPARE(BPPickers::summary(""), QString());
        QCOMPARE(BPPickers::_nameOf(404), QString());
        BPPickers::clearPending();
        // The id stays in the text, but with the pending name gone it adds nothing to the summary.
        QCOMPARE(BPPickers::summary("#90001#"), QString());
    }

    // Covers what the chooser shows and what it answers: the order of the ids is kept, a removed
    // group survives, and cancelling differs from choosing nothing.
    void groupChooser()
    {
        clearGroups();
        addGroup(31, QStringLiteral("مشتری"), false, QStringLiteral("⭐"));
        addGroup(32, QStringLiteral("همکار"));
        addGroup(33, QStringLiteral("قدیمی"), true);
        PersonGroup::getPersonGroupArray(true);
        BPPickers::clearPending();
        BPPickers::restorePending({{"90005", QStringLiteral("وارداتی")}});
        // The answers go to a holder that outlives a dialog still open when the case ends.
        struct Answers
        {
            std::optional<QString> last;
            int count = 0;
        };
        // The callback holds its own share of the holder, so it can still be called after this
        // function has returned.
        auto got = std::make_shared<Answers>();
        const auto take = [got](const std::optional<QString> &v) {
            got->last = v;
            ++got->count;
        };
        MyPopupDialog *d = BPPickers::pickGroups(host.window(), "#33#32#", take);
        ScreenHost::settle();
        // The emoji goes before the name, the pending group comes last, and the removed group 33
        // gets no chip.
        QCOMPARE(chipTexts(d), QStringList({"⭐ مشتری", "همکار", "وارداتی"}));
        QVERIFY(d->findChild<QWidget *>(QStringLiteral("pendingNote")));
        // Group 33 counts although it has no chip, so the user still sees that two groups are set.
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("groupCount"))->text(), QStringLiteral("2 گروه"));
        // Untouched, the same ids in the same order, the removed one included.
        click(d, QStringLiteral("dialogConfirm"));
        QCOMPARE(got->last, std::optional<QString>(QStringLiteral("#33#32#")));
        // Chips switched on go to the end.
        d = BPPickers::pickGroups(host.window(), "#32#", take);
        ScreenHost::settle();
        // Starting from #32#, one click switches 32 off and the other switches 90005 on. One group
        // is left, and the answer is #90005#.
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>(QStringLiteral("groupChip")))
            if (b->text() == QStringLiteral("وارداتی") || b->text() == QStringLiteral("همکار"))
                QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("groupCount"))->text(), QStringLiteral("1 گروه"));
        // Return on the dialog has to act like its confirm button.
        QTest::keyClick(d, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(got->last, std::optional<QString>(QStringLiteral("#90005#")));
        // Cancel answers none, once.
        got->count = 0;
        d = BPPickers::pickGroups(host.window(), "", take);
        ScreenHost::settle();
        click(d, QStringLiteral("dialogCancel"));
        // A cancel must call back exactly once, with an empty optional. An empty text would mean
        // that all groups were taken off.
        QCOMPARE(got->count, 1);
        QVERIFY(!got->last);
        BPPickers::clearPending();
    }

    // With neither stored nor pending groups, the dialog shows a message in place of the chips and
    // has no note about pending ones.
    void noGroups()
    {
        BPPickers::clearPending();
        clearGroups();
        MyPopupDialog *d = BPPickers::pickGroups(host.window(), "", {});
        ScreenHost::settle();
        QVERIFY(chipTexts(d).isEmpty());
        auto *none = d->findChild<MyText *>(QStringLiteral("noGroups"));
        QVERIFY(none);
        QCOMPARE(none->sourceText(), QStringLiteral("هیچ گروهی تعریف نشده است."));
        QVERIFY(!d->findChild<QWidget *>(QStringLiteral("pendingNote")));
        ScreenHost::closeDialogs();
    }

    // Seven decimals are kept and the rest is cut. Rounding would turn 35.68923456789 into
    // 35.6892346, not 35.6892345. A whole number keeps one decimal, and a negative one is cut
    // towards zero.
    void cutNum_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("cut, not rounded") << 35.68923456789 << "35.6892345";
        QTest::addRow("short") << 51.38912 << "51.38912";
        QTest::addRow("whole") << 35.0 << "35.0";
        QTest::addRow("negative") << -0.123456789 << "-0.1234567";
    }
    void cutNum()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ActivityBulkPerson::_cutNum(value), text);
    }

    // Follows one cell through five openings of the map: empty, with a stored point, with two
    // kinds of unreadable text, and with a map that gives no point. The arguments of each opening
    // are collected in seen.
    void location()
    {
        ActivityBulkPerson *page = openAdd();
        page->_applyColumns({"location"});
        auto seen = std::make_shared<QList<ScreenHooks::Args>>();
        auto point = std::make_shared<QVariant>(QPointF(35.68923456789, 51.38912));
        // The map screen as a stand-in: it takes its arguments and answers its point at once.
        ScreenHooks::set(QStringLiteral("LocationPickerWidget"),
                         [seen, point](const ScreenHooks::Args &args, std::function<void()>) {
                             seen->append(args);
                             // The answer is given inside the call, so the cell is already filled
                             // when _openPicker() returns. The point is read at that moment, which
                             // lets the test change the answer later.
                             ScreenHooks::giveResult(args, *point);
                         });
        _ActivityBulkPersonState *s = page->state();
        BPRow &r = *s->row(0);
        page->_openPicker(r, col("location"));
        // Latitude and longitude are each cut to seven decimals and joined by a comma and a blank,
        // the form the next opening has to read.
        QCOMPARE(s->_typed(r, col("location")), QStringLiteral("35.6892345, 51.38912"));
        QCOMPARE(seen->size(), 1);
        QVERIFY(!seen->at(0).contains("latitude")); // the map's own centre
        QCOMPARE(seen->at(0).value("confirm_text").toString(), QStringLiteral("تایید موقعیت"));
        // The next time the map opens at the stored point.
        page->_openPicker(r, col("location"));
        // The map gets the cut value back, not the full number it had answered with.
        QCOMPARE(seen->at(1).value("latitude").toDouble(), 35.6892345);
        QCOMPARE(seen->at(1).value("longitude").toDouble(), 51.38912);
        // An unreadable text opens the default centre; a text without ", " too.
        s->_set(r, col("location"), "abc, xyz");
        page->_openPicker(r, col("location"));
        // This text splits into two parts that are no numbers, so 0.0 is passed. The text without
        // a separator below passes no latitude at all.
        QCOMPARE(seen->at(2).value("latitude").toDouble(), 0.0);
        s->_set(r, col("location"), "nowhere");
        page->_openPicker(r, col("location"));
        QVERIFY(!seen->at(3).contains("latitude"));
        // A map that gives no point changes nothing.
        *point = QVariant();
        s->_set(r, col("location"), "1.5, 2.5");
        // Has to be announced before the message comes; if it never came, Qt Test would fail the
        // test. Debug output is switched on for the same reason, as a disabled category would
        // print nothing.
        QTest::ignoreMessage(QtDebugMsg, "bulk_person location : no point in the answer");
        QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, true);
        page->_openPicker(r, col("location"));
        QCOMPARE(s->_typed(r, col("location")), QStringLiteral("1.5, 2.5"));
        ScreenHooks::reset();
        BulkScreens::install();
    }

    // The button for all rows writes one answer to every row. An empty answer may mark only rows
    // that have a stored date, and a real date must remove such marks again.
    void birthdayForAllRows()
    {
        ActivityBulkPerson *page = editedPage();
        _ActivityBulkPersonState *s = page->state();
        // Set before the dialog opens. The same 1 is passed to addMonths() below, where it selects
        // the gregorian calendar, so the expected date is written like the one from the dialog.
        s->_dateType = 1;
        page->_applyColumns({"birthday"});
        BPRow &ali = *s->row(0);
        // Types a new name over the stored one; the dialog's subtitle must show the new name.
        s->_setFromEditor(ali, s->_nameColumn, QStringLiteral("علی‌رضا"));
        // No date for every row: the stored birthday is marked cleared, the empty one is not.
        page->_openPicker(ali, col("birthday"));
        ScreenHost::settle();
        MyPopupDialog *d = page->lastDialog();
        QVERIFY(d);
        QCOMPARE(d->findChild<MyText *>(QStringLiteral("dialogSubtitle"))->sourceText(),
                 QStringLiteral("علی‌رضا"));
        QVERIFY(d->findChild<QWidget *>(QStringLiteral("ba_date_1370/05/12_1")));
        // Emptied with its clear button, then "برای همه ردیف‌ها".
        for (QToolButton *b : d->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("پاک کردن"))
                QTest::mouseClick(b, Qt::LeftButton);
        click(d, QStringLiteral("dateForAll"));
        // Person 501 has a stored birthday, so emptying it needs a mark. Person 502 has none and
        // stays unmarked.
        QVERIFY(s->_cleared.contains(_ActivityBulkPersonState::_ck(ali, col("birthday"))));
        QVERIFY(!s->_cleared.contains(_ActivityBulkPersonState::_ck(*s->row(1), col("birthday"))));
        // A date for every row fills each and takes the marks away.
        page->_openPicker(*s->row(1), col("birthday"));
        ScreenHost::settle();
        d = page->lastDialog();
        for (QPushButton *b : d->findChildren<QPushButton *>(QStringLiteral("dateChip")))
            if (b->text() == QStringLiteral("امروز"))
                QTest::mouseClick(b, Qt::LeftButton);
        click(d, QStringLiteral("dateForAll"));
        // Zero months with no start date given yields today, the date behind the chip clicked
        // above.
        const QString today = BADate::addMonths(1, 0);
        QCOMPARE(s->_typed(ali, col("birthday")), today);
        QCOMPARE(s->_typed(*s->row(1), col("birthday")), today);
        // The mark on the first row has to go, or the row would hold a new date and a clear at
        // once.
        QVERIFY(s->_cleared.isEmpty());
        // In the selection bar the dialog offers no "برای همه ردیف‌ها".
        page->_openPicker(s->_bulkRow, col("birthday"), true);
        ScreenHost::settle();
        QVERIFY(!page->lastDialog()->findChild<QWidget *>(QStringLiteral("dateForAll")));
        // Answers the dialog with no date, which also ends the last dialog of the test.
        click(page->lastDialog(), QStringLiteral("dateNone"));
    }

    // Calendar 0 is the jalali one, 1 the gregorian. The day is kept where the target month has it
    // and otherwise lowered to that month's last day: six months after 1403/01/31 is 1403/07/30.
    // Leap years matter in both calendars: month 12 ends on 29 in 1402 and on 30 in 1403.
    void addMonths_data()
    {
        QTest::addColumn<int>("calendar");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addRow("jalali 31 of month 1, +1") << 0 << 1 << "1403/01/31"
                                                  << "1403/02/31";
        QTest::addRow("jalali 31 of month 1, +6") << 0 << 6 << "1403/01/31"
                                                  << "1403/07/30";
        QTest::addRow("jalali month 12 of a common year") << 0 << 1 << "1402/11/30"
                                                          << "1402/12/29";
        QTest::addRow("jalali month 12 of a leap year") << 0 << 1 << "1403/11/30"
                                                        << "1403/12/30";
        QTest::addRow("jalali into the next year") << 0 << 1 << "1402/12/05"
                                                   << "1403/01/05";
        QTest::addRow("gregorian february") << 1 << 1 << "2023/01/31"
                                            << "2023/02/28";
        QTest::addRow("gregorian leap february") << 1 << 1 << "2024/01/31"
                                                 << "2024/02/29";
    }
    void addMonths()
    {
        QFETCH(int, calendar);
        QFETCH(int, months);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QStringList p = from.split('/');
        // The start date is passed as three numbers, while the result is a text with zero-padded
        // month and day.
        QCOMPARE(BADate::addMonths(calendar, months, p[0].toInt(), p[1].toInt(), p[2].toInt()), to);
    }

    // The line is the first one with content, trimmed, followed by the number of further lines
    // with content. In "a\n\nb\nc" these are b and c, so the count is 2 and the blank line is not
    // counted. With no further line the count is left out.
    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::addRow("several lines") << "a\n\nb\nc"
                                       << "a ⏎ 2";
        QTest::addRow("one line and a break") << "a\n"
                                              << "a";
        QTest::addRow("blank lines only") << "\n  \n"
                                          << "";
        QTest::addRow("inner blanks kept") << "  a  b "
                                           << "a  b";
        QTest::addRow("empty") << ""
                               << "";
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(BulkAddLongText::oneLine(text), line);
    }

    // Checks the length limit, the two keys that end the dialog and the answer each of them gives.
    void longTextDialog()
    {
        auto answer = std::make_shared<std::optional<QString>>();
        // The text has 9 characters with its blanks, and the limit is 5. The limit stops typing
        // but must not cut what was already there.
        MyPopupDialog *d = BulkAddLongText::show(host.window(), QStringLiteral("  خط یک  "), 5, QString(),
                                                 QStringLiteral("آدرس"), [answer](const auto &v) { *answer = v; });
        ScreenHost::settle();
        auto *field = d->findChild<QPlainTextEdit *>(QStringLiteral("longTextField"));
        QVERIFY(field);
        QVERIFY(!d->findChild<QWidget *>(QStringLiteral("dialogSubtitle")));
        // Longer than the limit as given: it stays, and nothing more is typed.
        QTest::keyClicks(field, "xyz");
        QCOMPARE(field->toPlainText(), QStringLiteral("  خط یک  "));
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        ScreenHost::settle();
        // Ctrl+Return confirms, and the dialog hands the text over with its outer blanks.
        QCOMPARE(*answer, std::optional<QString>(QStringLiteral("  خط یک  ")));
        d = BulkAddLongText::show(host.window(), QStringLiteral("x"), 0, QString(), QStringLiteral("آدرس"),
                                  [answer](const auto &v) { *answer = v; });
        ScreenHost::settle();
        QTest::keyClick(d, Qt::Key_Escape);
        ScreenHost::settle();
        // Esc has to call back with an empty optional. It overwrites the first dialog's answer,
        // which would still be here if the callback had not run.
        QVERIFY(!*answer);
    }
};

QTEST_MAIN(tst_BulkPersonScreen)
#include "tst_bulk_person_screen.moc"
