// The bulk product entry's app bar, menu, search and options, its chosen cells with their
// dialogs and the number pad, driven on the page.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BADraft.h"
#include "bulk/BAText.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BulkScreens.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/grid/BEStyle.h"
#include "core/grid/BPText.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridView.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Takes null for "no dialog open". A null result also serves to prove that a dialog does not offer
// a button.
QPushButton *barButtonNamed(QWidget *in, const QString &name)
{
    return in ? in->findChild<QPushButton *>(name) : nullptr;
}

// Gives the first button whose whole text matches, for buttons the tests know only by their label;
// null when there is none.
QPushButton *barButtonWithText(QWidget *in, const QString &text)
{
    if (in)
        for (QPushButton *b : in->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
    return nullptr;
}

// The titles of the topmost sheet's rows in the order found, or an empty list with no popup open.
// It reads sourceText(), the same text that barTapRow matches.
QStringList barRows()
{
    QStringList out;
    if (MyPopupDialog *d = MyPopup::topmost())
        for (QWidget *r : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                out << t->sourceText();
    return out;
}

// Clicks the middle of the row with this title and reports whether there was one. It returns right
// after the click: the sheet may close and take its rows with it, so the rest of the list must not
// be touched.
bool barTapRow(const QString &title)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QWidget *r : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")); t && t->sourceText() == title) {
            QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
            ScreenHost::settle();
            return true;
        }
    return false;
}

} // namespace

// Setup goes straight through the state, while the behaviour under test is driven by clicks, keys
// and menu entries. Each test gets its own account, window and empty draft from init.
class tst_BulkAddBar : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1000, 700)};
    std::unique_ptr<TestAccount> m_account;

    // Null when the top screen is not this page, which the tests that check it report as a
    // failure.
    ActivityBulkAdd *openPage()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        return host.top<ActivityBulkAdd>();
    }
    // Looks the column up without a check, so the key must be one that BAColumns knows.
    static BAColumn col(const char *key) { return *BAColumns::byKey(QLatin1String(key)); }
    // Writes through the state's _set without recording an undo step, so a test's setup never
    // mixes with the step it wants to take back.
    static void name(ActivityBulkAdd *page, int row, const QString &text)
    {
        _ActivityBulkAddState *s = page->state();
        s->_set(*s->row(row), s->_nameColumn, text);
    }
    // Reads the stored text, which may differ from what was passed to _set: a price set as "1500"
    // reads "1,500".
    static QString raw(ActivityBulkAdd *page, int row, const char *key)
    {
        return page->state()->_raw(*page->state()->row(row), col(key));
    }
    // Answers the confirmation on top with "بله". The question must already be open, so callers
    // settle first.
    static void yes()
    {
        QPushButton *b = barButtonWithText(MyPopup::topmost(), QStringLiteral("بله"));
        QVERIFY(b);
        b->click();
        ScreenHost::settle();
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_add_bar"));
        QVERIFY(host.open(1000, 700));
        BulkScreens::install();
        // A draft left by the test before could otherwise be offered on opening; the counts below
        // start from five empty rows.
        BADraft::remove();
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
        // Takes back the fixed day that the date tests set. The clock and the column settings
        // below are not part of the account, so releasing it does not reset them.
        MyDate::setClock({});
        // storeCells adds a store and turns this on; the tests after it must start with it off.
        BAColumns::setMultiStore(false);
        BAColumns::resetCaches();
    }

    void countsAndBadge()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        QCOMPARE(page->title(), QStringLiteral("ثبت گروهی کالا"));
        // A new page has five empty rows. With nothing ready to save, the badge is hidden rather
        // than showing 0.
        QCOMPARE(page->counters(), BPText::bulkSelectedCount(5));
        QVERIFY(!page->saveBadge()->isVisible());
        s->_addRows(7);
        for (int i = 0; i < 3; ++i)
            name(page, i, QStringLiteral("کالا ") + QString::number(i));
        // The selection holds row keys, not positions. Writing the set directly tells the page
        // nothing, so markVisibleStale() has to follow before the counters are read.
        s->_selected = {s->row(4)->key(), s->row(9)->key()};
        s->markVisibleStale();
        // 5 + 7 rows make 12, three of them named and so ready. Rows 4 and 9 are selected but
        // empty, so the two counts cannot be confused.
        const QString line = BPText::bulkSelectedCount(12) + BAText::appBarReady(3) + BAText::appBarSelected(2);
        QCOMPARE(page->counters(), line.trimmed());
        QVERIFY(page->saveBadge()->isVisible());
        QCOMPARE(page->saveBadge()->text(), QStringLiteral("3"));
        // The tips name the keys.
        QCOMPARE(page->saveButton()->toolTip(), QStringLiteral("ثبت کالاها (Ctrl+S)"));
        QCOMPARE(page->undoButton()->toolTip(), QStringLiteral("بازگردانی (Ctrl+Z)"));
        QCOMPARE(page->redoButton()->toolTip(), QStringLiteral("تکرار (Ctrl+Y)"));
        // Undo and redo follow their stacks.
        QVERIFY(!page->undoButton()->isEnabled());
        // A step without any change is enough to switch the button on; undoing it then fills the
        // redo stack.
        s->_pushUndo();
        QVERIFY(page->undoButton()->isEnabled());
        QVERIFY(!page->redoButton()->isEnabled());
        page->undoButton()->click();
        QVERIFY(page->redoButton()->isEnabled());
    }

    void menuOrder()
    {
        ActivityBulkAdd *page = openPage();
        QStringList keys, texts;
        // Each action carries its key as data, and triggerMenuEntry takes the same keys, so the
        // order can be checked without the texts.
        for (QAction *a : page->moreMenu()->actions()) {
            keys << a->data().toString();
            texts << a->text();
        }
        QCOMPARE(keys, QStringList({"cols", "defaults", "paste", "file", "sample", "images", "rows", "advanced",
                                    "draft", "draftdel", "selall", "clear", "settings", "help"}));
        QCOMPARE(texts.first(), QStringLiteral("انتخاب ستون‌ها"));
        QCOMPARE(texts.last(), QStringLiteral("راهنما"));
        QVERIFY(page->triggerMenuEntry(QStringLiteral("help")));
        ScreenHost::settle();
        // Counts the bullets to be sure that all six help lines reached the dialog.
        QCOMPARE(ScreenHost::dialogText().count(QStringLiteral("• ")), 6);
        QVERIFY(ScreenHost::dialogText().contains(
            QStringLiteral("به‌صورت پیش‌نویس نگهداری می‌شوند.")));
    }

    void selectAllBothWays()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        // From an empty selection the entry selects all five rows.
        QVERIFY(page->triggerMenuEntry(QStringLiteral("selall")));
        QCOMPARE(s->_selected.size(), 5);
        QVERIFY(page->counters().endsWith(BAText::appBarSelected(5)));
        // With one row missing, the entry completes the selection instead of clearing it; only a
        // full selection is cleared, as the next call shows.
        s->_selected.remove(s->row(2)->key());
        QVERIFY(page->triggerMenuEntry(QStringLiteral("selall")));
        QCOMPARE(s->_selected.size(), 5);
        QVERIFY(page->triggerMenuEntry(QStringLiteral("selall")));
        QVERIFY(s->_selected.isEmpty());
        QCOMPARE(page->counters(), BPText::bulkSelectedCount(5));
    }

    void clearThenUndo()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        // Makes 8 rows, so that row 6 exists and the undo below has more than the starting five to
        // bring back.
        s->_addRows(3);
        name(page, 0, QStringLiteral("چای"));
        name(page, 6, QStringLiteral("قند"));
        s->_set(*s->row(6), col("bar_code"), QStringLiteral("6260"));
        // Row 1 gets a date but no name. It is not counted as filled, yet the undo must bring its
        // date back too: filledCount() ends at 2, for rows 0 and 6.
        s->_set(*s->row(1), col("__expire"), QStringLiteral("1403/05/01"));
        s->_selected.insert(s->row(0)->key());
        // Clearing puts new rows with new ids in place; the undo must return the old row itself,
        // not a copy under another id.
        const qint64 firstId = s->row(0)->id;
        QVERIFY(page->triggerMenuEntry(QStringLiteral("clear")));
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("آیا مطمئن هستید؟")));
        yes();
        // Clearing goes back to the five rows of a new page, not to eight empty ones, and drops
        // the selection with them.
        QCOMPARE(s->rowCount(), 5);
        QCOMPARE(s->filledCount(), 0);
        QVERIFY(s->_selected.isEmpty());
        QVERIFY(!s->anyRowFilled());
        QVERIFY(s->row(0)->id != firstId);
        QCOMPARE(page->gridModel()->rowCount(), 5);
        page->undoButton()->click();
        ScreenHost::settle();
        QCOMPARE(s->rowCount(), 8);
        QCOMPARE(s->row(0)->id, firstId);
        QCOMPARE(s->_raw(*s->row(0), s->_nameColumn), QStringLiteral("چای"));
        QCOMPARE(raw(page, 6, "bar_code"), QStringLiteral("6260"));
        QCOMPARE(raw(page, 1, "__expire"), QStringLiteral("1403/05/01"));
        QCOMPARE(s->filledCount(), 2);
    }

    void draftDeleteKeepsRows()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        name(page, 0, QStringLiteral("چای"));
        // Saves at once, with no settle needed before the draft can be loaded.
        QVERIFY(page->triggerMenuEntry(QStringLiteral("draft")));
        QVERIFY(BADraft::load());
        QVERIFY(page->triggerMenuEntry(QStringLiteral("draftdel")));
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("از نو آغاز شود")));
        yes();
        QVERIFY(!BADraft::load());
        // Only the stored draft is gone; the rows on the page stay as typed.
        QCOMPARE(s->rowCount(), 5);
        QCOMPARE(s->_raw(*s->row(0), s->_nameColumn), QStringLiteral("چای"));
        // No automatic save already on its way writes it back.
        QTest::qWait(1800);
        QVERIFY(!BADraft::load());
    }

    void search()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        // Code and barcode are shown as columns here, as the search looks in both besides the
        // name.
        page->_applyColumns({col("product_code"), col("bar_code")});
        name(page, 0, QStringLiteral("چای"));
        s->_set(*s->row(0), col("product_code"), QStringLiteral("A12"));
        name(page, 1, QStringLiteral("قند"));
        s->_set(*s->row(1), col("product_code"), QStringLiteral("B۱۲"));
        name(page, 2, QStringLiteral("نبات"));
        s->_set(*s->row(2), col("bar_code"), QStringLiteral("7712"));
        // Ctrl+F opens the strip with the focus in its field.
        page->gridView()->body()->setFocus();
        QTest::keyClick(page->gridView()->body(), Qt::Key_F, Qt::ControlModifier);
        ScreenHost::settle();
        QVERIFY(page->searchOpen());
        // Polled, since the focus may arrive only after the strip has opened.
        QTRY_VERIFY(page->searchField()->hasFocus());
        QCOMPARE(page->searchField()->placeholderText(),
                 QStringLiteral("جست‌وجو در نام، کد یا بارکد…"));
        // The search text's Persian digits are matched as 12, which finds A12 by its code and 7712
        // by its barcode. The cells are not converted in the same way.
        page->searchField()->setText(QStringLiteral("۱۲"));
        ScreenHost::settle();
        QCOMPARE(page->gridModel()->rowCount(), 2); // A12 and 7712; B۱۲ was typed in Persian digits
        QCOMPARE(page->gridModel()->gridRow(0), 0);
        // gridRow() leads from a shown row back to its row in the state: with row 1 filtered out,
        // the second shown row is row 2.
        QCOMPARE(page->gridModel()->gridRow(1), 2);
        page->searchField()->setText(QStringLiteral("قند"));
        // No settle in between: the filter applies as soon as the text changes.
        QCOMPARE(page->gridModel()->rowCount(), 1);
        QCOMPARE(page->gridModel()->gridRow(0), 1);
        // Esc in the field closes the search and shows every row again; the page stays.
        QTest::keyClick(page->searchField(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!page->searchOpen());
        QCOMPARE(s->search(), QString());
        QCOMPARE(page->gridModel()->rowCount(), 5);
        // Esc is used up by the field; it must not go on to close the page.
        QCOMPARE(host.top<ActivityBulkAdd>(), page);
        QVERIFY(!MyPopup::topmost());
        // The toggle opens it again, empty.
        page->searchButton()->click();
        QVERIFY(page->searchOpen());
        QVERIFY(page->searchField()->text().isEmpty());
        QCOMPARE(page->searchButton()->toolTip(), QStringLiteral("بستن جست‌وجو"));
    }

    void addRowsUpToTheLimit()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        QVERIFY(page->triggerMenuEntry(QStringLiteral("rows")));
        ScreenHost::settle();
        QCOMPARE(barRows(), QStringList({"افزودن 1 ردیف", "افزودن 5 ردیف", "افزودن 10 ردیف", "افزودن 50 ردیف"}));
        QVERIFY(barTapRow(QStringLiteral("افزودن 5 ردیف")));
        QCOMPARE(s->rowCount(), 10);
        // Brings the count from 10 to 4990, ten below the limit.
        s->_addRows(4990 - 10);
        QCOMPARE(s->rowCount(), 4990);
        page->_askAddRows();
        ScreenHost::settle();
        QVERIFY(barTapRow(QStringLiteral("افزودن 50 ردیف")));
        // Asked for 50 with room for 10, the page adds the ten that fit instead of refusing them
        // all.
        QCOMPARE(s->rowCount(), 5000);
        // Created only now, so that the one notice counted comes from the attempt made at the full
        // limit.
        QSignalSpy notices(s, &_ActivityBulkAddState::notice);
        page->_askAddRows();
        ScreenHost::settle();
        QVERIFY(barTapRow(QStringLiteral("افزودن 1 ردیف")));
        QCOMPARE(s->rowCount(), 5000);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(),
                 QStringLiteral("تعداد ردیف‌ها به سقف مجاز رسیده است."));
    }

    void optionsSheet()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        MyPopupDialog *d = page->_openSettings();
        ScreenHost::settle();
        QVERIFY(d);
        // The switches are addressed by position below, so their titles are checked first to pin
        // the order.
        QList<QAbstractButton *> switches;
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>(QStringLiteral("gridSettingSwitch")))
            switches << b;
        QCOMPARE(switches.size(), 4);
        QStringList titles;
        for (QAbstractButton *b : switches)
            titles << b->accessibleName();
        QCOMPARE(
            titles,
            QStringList({"افزودن خودکار ردیف جدید", "ماشین‌حساب برای فیلدهای عددی",
                         "جمع‌کردن ستون نام کالا", "ذخیره خودکار پیش‌نویس"}));
        // The starting values matter: every switch is clicked once, so each option must then read
        // the opposite of what is checked here.
        QCOMPARE(switches[0]->isChecked(), true);
        QCOMPARE(switches[1]->isChecked(), false);
        QCOMPARE(switches[2]->isChecked(), false);
        QCOMPARE(switches[3]->isChecked(), true);
        for (QAbstractButton *b : switches)
            b->click();
        QVERIFY(!s->_autoAddRow);
        QVERIFY(s->_numPad);
        // Collapsing by the switch is also marked as the user's own choice, and the next line
        // checks that it reaches the grid and not only the state.
        QVERIFY(s->_nameCollapsed && s->_collapseByUser);
        QVERIFY(page->gridView()->collapsed());
        QVERIFY(!s->_autoDraft);
        // A panel of its natural width under the menu's button, not over the whole window.
        const QRect panel(d->panel()->mapTo(host.window(), QPoint(0, 0)), d->panel()->size());
        const QRect more(page->moreButton()->mapTo(host.window(), QPoint(0, 0)), page->moreButton()->size());
        QVERIFY(panel.width() < host.window()->width() / 2);
        QVERIFY(panel.top() >= more.bottom());
        // Either edge may line up with the button, within 12 pixels, so the check holds for both
        // layout directions.
        QVERIFY(qAbs(panel.left() - more.left()) < 12 || qAbs(panel.right() - more.right()) < 12);
        QTest::keyClick(d, Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        // The options last as long as the page.
        ScreenHost::closeDialogs();
        // Opening the window again builds a new page, whose options must be back at their defaults
        // instead of keeping what was switched above.
        host.close();
        QVERIFY(host.open(1000, 700));
        BulkScreens::install();
        page = openPage();
        ScreenHost::closeDialogs();
        QVERIFY(page->state()->_autoAddRow && !page->state()->_numPad && page->state()->_autoDraft);
    }

    void dateDialog()
    {
        // Pins today to 19 April 2024, which is 1403/01/31 in the Persian calendar; the expected
        // dates below are counted from it.
        MyDate::setClock([] { return QDateTime(QDate(2024, 4, 19), QTime(10, 0)); });
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        s->_defaults.dateType = 0;
        const BAColumn expire = col("__expire");
        name(page, 0, QStringLiteral("شیر"));
        // An empty cell opens on today; "تایید" stores it.
        page->_openPicker(s->row(0), expire);
        ScreenHost::settle();
        MyPopupDialog *d = MyPopup::topmost();
        // The field's object name contains the date it holds, so finding the widget is the check
        // of that date.
        QVERIFY(d && d->findChild<QWidget *>(QStringLiteral("ba_date_1403/01/31_0")));
        QVERIFY(barButtonNamed(d, QStringLiteral("dateForAll")));
        // The dialog names the row it works on by the product's name.
        QCOMPARE(d->findChild<MyText *>(QStringLiteral("dialogSubtitle"))->sourceText(), QStringLiteral("شیر"));
        // Return does the same as the "تایید" button.
        QTest::keyClick(d, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(raw(page, 0, "__expire"), QStringLiteral("1403/01/31"));
        // A chip counts from today, and the field shows it.
        page->_openPicker(s->row(1), expire);
        ScreenHost::settle();
        d = MyPopup::topmost();
        barButtonWithText(d, QStringLiteral("6 ماه دیگر"))->click();
        // Six months on from 1403/01/31 is month 7, which has only 30 days, so the day drops from
        // 31 to 30. The chip only fills the field; the cell is written on confirming.
        QVERIFY(d->findChild<QWidget *>(QStringLiteral("ba_date_1403/07/30_0")));
        barButtonWithText(d, QStringLiteral("تایید"))->click();
        ScreenHost::settle();
        QCOMPARE(raw(page, 1, "__expire"), QStringLiteral("1403/07/30"));
        // "بدون تاریخ" stores nothing.
        page->_openPicker(s->row(1), expire);
        ScreenHost::settle();
        barButtonNamed(MyPopup::topmost(), QStringLiteral("dateNone"))->click();
        ScreenHost::settle();
        QVERIFY(raw(page, 1, "__expire").isEmpty());
        // A cell holding no date ("13" from an import) opens empty, and "تایید" clears it.
        s->_set(*s->row(2), expire, QStringLiteral("13"));
        page->_openPicker(s->row(2), expire);
        ScreenHost::settle();
        // With no date to show, the date part of the object name is empty, instead of falling back
        // to today as an empty cell does.
        QVERIFY(MyPopup::topmost()->findChild<QWidget *>(QStringLiteral("ba_date__0")));
        barButtonWithText(MyPopup::topmost(), QStringLiteral("تایید"))->click();
        ScreenHost::settle();
        QVERIFY(raw(page, 2, "__expire").isEmpty());
        // Esc cancels: nothing changes.
        page->_openPicker(s->row(0), expire);
        ScreenHost::settle();
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(raw(page, 0, "__expire"), QStringLiteral("1403/01/31"));
    }

    void dateForAllRows()
    {
        MyDate::setClock([] { return QDateTime(QDate(2024, 4, 19), QTime(10, 0)); });
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        page->_applyColumns({col("__expire"), col("product_code")});
        // A variant under an advanced product, and a row the search hides.
        BARow &product = *s->row(0);
        // Set before _makeSkuRow, which builds the variant from this product.
        product.advanced = true;
        product.variables = QStringLiteral("#1#");
        s->appendRow(s->_makeSkuRow(product));
        name(page, 0, QStringLiteral("پیراهن"));
        name(page, 1, QStringLiteral("چای"));
        page->searchButton()->click();
        page->searchField()->setText(QStringLiteral("چای"));
        ScreenHost::settle();
        // Only row 1 is left in view, so the product and its variant are both hidden when the date
        // is applied.
        QCOMPARE(page->gridModel()->rowCount(), 1);
        page->_openPicker(s->row(1), col("__expire"));
        ScreenHost::settle();
        barButtonNamed(MyPopup::topmost(), QStringLiteral("dateForAll"))->click();
        ScreenHost::settle();
        // Goes over the state's rows, not the shown ones: hidden rows and the variant must have
        // the date too.
        for (int i = 0; i < s->rowCount(); ++i)
            QCOMPARE(raw(page, i, "__expire"), QStringLiteral("1403/01/31"));
        // The variant was appended, so it is the last row; this makes sure that the loop above
        // really covered one.
        QVERIFY(s->row(s->rowCount() - 1)->isSku);
        // A single undo must empty every row, so the fill counts as one step however many rows it
        // touched.
        s->_undoOnce();
        for (int i = 0; i < s->rowCount(); ++i)
            QVERIFY(raw(page, i, "__expire").isEmpty());
        // The field emptied and "برای همه ردیف‌ها": the column empties in every row.
        s->_setForAllRows(col("__expire"), QStringLiteral("1403/02/01"));
        page->_openPicker(s->row(1), col("__expire"));
        ScreenHost::settle();
        // The field's clear button is found by its tip. Emptying the field first is what makes the
        // next button spread an empty value.
        for (QToolButton *b : MyPopup::topmost()->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("پاک کردن"))
                QTest::mouseClick(b, Qt::LeftButton);
        barButtonNamed(MyPopup::topmost(), QStringLiteral("dateForAll"))->click();
        ScreenHost::settle();
        for (int i = 0; i < s->rowCount(); ++i)
            QVERIFY(raw(page, i, "__expire").isEmpty());
        // The selection bar's dialog offers no "برای همه ردیف‌ها".
        page->_openPicker(&s->_bulkRow, col("__expire"), true);
        ScreenHost::settle();
        QVERIFY(!barButtonNamed(MyPopup::topmost(), QStringLiteral("dateForAll")));
    }

    void pickers()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        // "بدون گروه" leaves the group cell empty.
        s->_set(*s->row(0), col("main_group"), QStringLiteral("5|6"));
        page->_openPicker(s->row(0), col("main_group"));
        ScreenHost::settle();
        barButtonWithText(MyPopup::topmost(), QStringLiteral("بدون گروه"))->click();
        ScreenHost::settle();
        QVERIFY(raw(page, 0, "main_group").isEmpty());
        // The store keeps a picked mark beside the text, found by row and column index; it must be
        // cleared together with the text.
        QVERIFY(!s->store()->picked(s->store()->findRow(s->row(0)->key()), s->store()->findColumn("main_group")));
        s->_undoOnce();
        QCOMPARE(raw(page, 0, "main_group"), QStringLiteral("5|6"));
        // The attributes of a variant whose product has none chosen, and always in the
        // selection bar: the message, and nothing changes.
        BARow &product = *s->row(1);
        // The product is advanced but has no attributes chosen yet, which is the case the message
        // is for.
        product.advanced = true;
        s->appendRow(s->_makeSkuRow(product, QStringLiteral("[]")));
        // Fetched after the append, as the variant is now the last row.
        BARow *sku = s->row(s->rowCount() - 1);
        page->_openPicker(sku, col("attributes"));
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("ابتدا برای کالای اصلی ویژگی انتخاب کنید.")));
        ScreenHost::closeDialogs();
        // The product now has attributes, so a message that still appears can only come from the
        // dialog being opened for the selection bar.
        product.variables = QStringLiteral("#1#");
        page->_openPicker(&s->_bulkRow, col("attributes"), true);
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("ابتدا برای کالای اصلی ویژگی انتخاب کنید.")));
        ScreenHost::closeDialogs();
        // A right click empties a chosen cell, as one step.
        s->_set(*s->row(2), col("tags"), QStringLiteral("#3#"));
        // Compared before and after, as the tick changes whenever a step is recorded; the value
        // itself does not matter.
        const int steps = s->_historyTick();
        page->_clearPicked(s->row(2), col("tags"));
        QVERIFY(raw(page, 2, "tags").isEmpty());
        QVERIFY(s->_historyTick() != steps);
    }

    void storeCells()
    {
        // Added before the page opens, so that the page already finds more than one store and
        // multiStore() is on.
        const qint64 branch =
            DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار شعبه")}}, false, false);
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        QVERIFY(BAColumns::multiStore());
        // Leaves the store as the only column, so it is column 0 of the grid's model below.
        page->_applyColumns({col("__store")});
        // The chooser's answer: one step and the store's id.
        ScreenHooks::set(QStringLiteral("Store.selectPopup"),
                         [branch](const ScreenHooks::Args &args, auto) { ScreenHooks::giveResult(args, branch); });
        page->_openPicker(s->row(0), col("__store"));
        ScreenHost::settle();
        QCOMPARE(raw(page, 0, "__store"), QString::number(branch));
        // The cell stores the id, while its display text is the store's title.
        const QModelIndex cell = page->gridModel()->index(0, 0);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("انبار شعبه"));
        // Removed afterwards: the title in grey, yet the cell is filled.
        DB::db().exec(QStringLiteral("UPDATE store SET remove = 1 WHERE store_id = %1").arg(branch));
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QString());
        QCOMPARE(cell.data(GridModel::FillRole).value<QColor>(), BEStyle::fieldChanged());
        QVERIFY(s->_isRowFilled(*s->row(0)));
    }

    void numberPad()
    {
        ActivityBulkAdd *page = openPage();
        _ActivityBulkAddState *s = page->state();
        const BAColumn buy = col("buy_price");
        name(page, 0, QStringLiteral("چای"));
        s->_set(*s->row(0), buy, QStringLiteral("1500"));
        // Setting a price groups its digits: "1500" is stored as "1,500".
        QCOMPARE(raw(page, 0, "buy_price"), QStringLiteral("1,500"));
        // Opens the pad on the same cell each time, without going through a click.
        const auto pad = [&] {
            MyPopupDialog *d = page->_openNumPad(s->row(0), buy);
            ScreenHost::settle();
            return d;
        };
        // Presses one key by its label and stops there; a label that is missing fails the test
        // instead of being passed over.
        const auto key = [](MyPopupDialog *d, const QString &label) {
            for (QToolButton *b : d->findChildren<QToolButton *>(QStringLiteral("numPadKey")))
                if (b->text() == label) {
                    b->click();
                    return;
                }
            QFAIL(qPrintable(label));
        };
        // The pad's sign in the cell opens it, whatever the option.
        QVERIFY(!s->_numPad);
        QTableView *body = page->gridView()->body();
        // visualRect is in the viewport's coordinates, which is why the clicks go to the viewport
        // and not to the table itself.
        const QRect cell =
            body->visualRect(page->gridModel()->index(0, page->gridModel()->columnKeys().indexOf("buy_price")));
        // 18 pixels in from the cell's left edge lies on the pad's sign; the cell's centre, used
        // next, does not.
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 18, cell.center().y()));
        ScreenHost::settle();
        QVERIFY(MyPopup::topmost() && MyPopup::topmost()->findChild<QWidget *>(QStringLiteral("bulkNumPad")));
        // The same click must not start typing in the cell underneath the pad.
        QVERIFY(!page->gridView()->editing());
        ScreenHost::closeDialogs();
        // Elsewhere on the cell a click types, unless the pad's option is on.
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, cell.center());
        ScreenHost::settle();
        QVERIFY(page->gridView()->editing());
        QVERIFY(!MyPopup::topmost());
        // Ends the typing before the option is switched, so the next click meets a cell that is
        // not being edited.
        page->_stopEdit();
        ScreenHost::settle();
        // The same click on the cell's centre now opens the pad, so only the option makes the
        // difference.
        s->_numPad = true;
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, cell.center());
        ScreenHost::settle();
        QVERIFY(MyPopup::topmost() && MyPopup::topmost()->findChild<QWidget *>(QStringLiteral("bulkNumPad")));
        QVERIFY(!page->gridView()->editing());
        ScreenHost::closeDialogs();
        // Switched off again; from here on the pad is opened directly.
        s->_numPad = false;
        MyPopupDialog *d = pad();
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("numPadValue"))->text(), QStringLiteral("1,500"));
        // The value before is read exactly from the grouped text.
        key(d, QStringLiteral("+"));
        QVERIFY(d->findChild<QLabel *>(QStringLiteral("numPadPrevious"))->text().contains(QStringLiteral("1,500")));
        // C drops the waiting sum along with the number, so the result is 2,500 and not 1,500 +
        // 2,500 = 4,000.
        key(d, QStringLiteral("C"));
        // The keys are labelled with Persian digits, but the cell receives Latin ones, grouped.
        for (const QString &k : {"۲", "۵", "۰", "۰"})
            key(d, k);
        d->findChild<QPushButton *>(QStringLiteral("numPadConfirm"))->click();
        ScreenHost::settle();
        QCOMPARE(raw(page, 0, "buy_price"), QStringLiteral("2,500"));
        // One step for the pad's answer.
        s->_undoOnce();
        QCOMPARE(raw(page, 0, "buy_price"), QStringLiteral("1,500"));
        d = pad();
        key(d, QStringLiteral("C"));
        // After C there is nothing for the plus to add to, so it stays as a sign in front of the
        // number and the cell stores "+500" unreckoned.
        key(d, QStringLiteral("+"));
        for (const QString &k : {"۵", "۰", "۰"})
            key(d, k);
        d->findChild<QPushButton *>(QStringLiteral("numPadConfirm"))->click();
        ScreenHost::settle();
        QCOMPARE(raw(page, 0, "buy_price"), QStringLiteral("+500"));
        d = pad();
        // The empty button clears the cell and needs no confirming.
        d->findChild<QPushButton *>(QStringLiteral("numPadEmpty"))->click();
        ScreenHost::settle();
        QVERIFY(raw(page, 0, "buy_price").isEmpty());
        // In the selection bar the subtitle counts the selected rows.
        s->_selected = {s->row(0)->key(), s->row(1)->key()};
        d = page->_openNumPad(&s->_bulkRow, buy, true);
        ScreenHost::settle();
        bool subtitle = false;
        // The subtitle is looked for by its text among all the labels, and one match is enough.
        for (QLabel *l : d->findChildren<QLabel *>())
            subtitle = subtitle || l->text() == BAText::bulkApplyOn(2);
        QVERIFY(subtitle);
    }
};

QTEST_MAIN(tst_BulkAddBar)
#include "tst_bulk_add_bar.moc"
