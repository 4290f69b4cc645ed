// The wide line table on its host at 1280 wide, driven by real keys and taps: a cashier's
// keyboard and scanner path, the search and its drop-down, the cells, buttons, row menu,
// row-number dialog, unit and header taps, and dragging.
#include "../LineFixture.h"
#include "LineDragCheck.h"
#include "screens/LineItemsHost.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "TempEnv.h"

#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "core/platform/Platform.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/WideLineTable.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// The counter is static, so each call in a run gives a new name: "wlt1", then "wlt2". Each open()
// therefore works on an account of its own, and lines or preferences saved by one test don't show
// up in the next.
QString freshUser(const char *stem)
{
    static int n = 0;
    return QString::fromLatin1(stem) + QString::number(++n);
}

// Empty when no notice is showing or it holds no MyText, so a comparison against an expected
// message fails cleanly instead of reading through a null pointer.
QString snackText()
{
    QWidget *bar = Common::currentSnackBar();
    const MyText *t = bar ? bar->findChild<MyText *>() : nullptr;
    return t ? t->sourceText() : QString();
}

// Real key events for any text (QTest's key clicks take Latin letters only).
void typeText(QWidget *w, const QString &text)
{
    // One press and release per UTF-16 unit. sendEvent delivers before it returns, so a whole word
    // is in the field when typeText comes back and the search delay has hardly begun.
    for (const QChar c : text) {
        // The key code is 0 and only the text is set. A line edit inserts the event's text, so
        // Persian letters and digits arrive just as Latin ones do.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The row menu's entry 1 edit, 2 view, 3 remove.
QWidget *menuEntry(MyPopupDialog *menu, int value)
{
    // A widget without the property reads as 0, so ask for 1 to 3 only; 0 would match the first
    // unmarked child.
    for (QWidget *w : menu->findChildren<QWidget *>())
        if (w->property("rowMenu").toInt() == value)
            return w;
    return nullptr;
}

// Null when the focus is nowhere or on something other than a line edit. The search field is a
// line edit too, so tests that expect a cell editor also check that the result differs from
// search().
QLineEdit *focusedEdit() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

// Only the id and type are filled in; whatever else AllStruct holds stays at its defaults. Pass
// "service" for a service id such as 81.
AllStruct candidate(qint64 id, const QString &type = QStringLiteral("product"))
{
    AllStruct a;
    a.id = id;
    a.type = type;
    return a;
}

// What the line popups were asked to open.
struct PopupLog
{
    // One string per request: the popup's name, a space, then key and id run together, with "
    // line" added when the request carries a line, as in "loadServiceInPopup 81 line".
    QStringList opened;
};

// Replaces the handlers of all five popup kinds, so a tap records its request instead of opening
// the real popup. Each handler shares ownership of the log, which therefore outlives the calling
// test for as long as a handler is installed.
std::shared_ptr<PopupLog> watchPopups()
{
    auto log = std::make_shared<PopupLog>();
    using P = ListMakerState::Popup;
    for (P kind : {P::Product, P::ReturnProduct, P::Service, P::InvoiceCost, P::FreeRow})
        ListMakerState::setPopup(kind, [log, kind](const ListMakerState::PopupRequest &r) {
            // The + operators bind tighter than <<, so each request appends one joined string, and
            // the size of the list is the number of popups asked for.
            log->opened << ListMakerState::popupName(kind) + QLatin1Char(' ') + r.key + QString::number(r.id)
                               + (r.line ? QStringLiteral(" line") : QString());
        });
    return log;
}

} // namespace

// Every test calls open() first and cleanup() takes the screen down again, so tests share no
// lines. The expected sums rest on the catalogue's prices: product 1 at 100, product 2 at 200,
// product 3 at 1800 or 160 in its sub-unit, and sku 41 at 41.
class tst_WideLineTable : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared before host, so that even without cleanup() the account is destroyed after the
    // screen that works on it.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // Set by open() and null outside a test, so the accessors below may be used only after open().
    // The tests never delete it; cleanup() just drops the pointer before the host goes.
    LineItemsHost *page = nullptr;

    WideLineTable *table() const { return page->view()->wideTable(); }
    ListMaker &maker() const { return page->maker(); }
    QTableView *grid() const { return table()->tableView(); }
    // The inner line edit of the search field. Keys must go to this widget, and it is the one that
    // holds the focus, so focus checks compare against it rather than against searchField().
    QLineEdit *search() const { return qobject_cast<QLineEdit *>(table()->searchField()->editor()); }

    // The order matters: the account must exist before the catalogue is filled for its user, and
    // the host before the page is opened on it. Mode 2 has the discount column; modes 4 and 5
    // leave it out.
    void open(int mode)
    {
        acc = std::make_unique<TestAccount>(freshUser("wlt"));
        linetest::catalogue(acc->user);
        host = std::make_unique<ScreenHost>(QSize(1280, 900));
        page = new LineItemsHost({.mode = mode, .buyer_id = 3, .seller_id = -1});
        Common::openActivity(page);
        drive::settle();
        // The focus may arrive a few event loop turns after the page opens, hence the waiting
        // compare. The cast is there because QCOMPARE wants both sides to have the same type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));
    }

    // In viewport coordinates, which is why clicks go to grid()->viewport() and not to the grid.
    // The mode must have the column: columnOf gives -1 for one it leaves out.
    QRect cellRect(int row, LineTableModel::Column kind) const
    {
        return grid()->visualRect(table()->model()->index(row, table()->model()->columnOf(kind)));
    }
    // Clicks the middle of the cell unless a point is given. The item cell needs one for its menu
    // button, which sits at the left edge while the rest of the cell opens the item.
    void tap(int row, LineTableModel::Column kind, std::optional<QPoint> at = std::nullopt)
    {
        const QRect r = cellRect(row, kind);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at.value_or(r.center()));
        drive::settle();
    }
    // Chooses products directly through LineEntry, so the search field and its drop-down play no
    // part. Lines come in the order given, each with count 1, and the table is settled once after
    // the last.
    void addLines(std::initializer_list<qint64> products)
    {
        for (qint64 id : products)
            LineEntry::chooseCandidate(maker().state(), candidate(id));
        drive::settle();
    }

private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // it must cope with a dialog left open or a screen half used.
    void cleanup()
    {
        // Dialogs go first, while the page and host they were opened over still exist; then the
        // host, and the account last.
        drive::closeDialogs();
        page = nullptr;
        host.reset();
        acc.reset();
        // The login flag is static and would outlive the account, so it is put back for the next
        // test.
        Login::setLogAsMarketer(false);
    }

    // Follows one sale from the keyboard alone. The lines at the end are product 1 twice, sku 41
    // once and service 81 three times at 250, so the total is 200 + 41 + 750 = 991.
    void cashierWithoutMouse()
    {
        open(2);
        // A scanner burst and Enter well within the delay: added, no suggestion search.
        typeText(search(), QStringLiteral("1111"));
        QTest::keyClick(search(), Qt::Key_Return);
        drive::settle();
        QCOMPARE(maker().lines.size(), qsizetype(1));
        QCOMPARE(maker().lines.first()->count, 1.0);
        QCOMPARE(snackText(), QStringLiteral("کالای سیب به لیست اضافه شد."));
        // Enter came before the delay ran out, so the pending search must be dropped and not
        // merely hidden: it neither ran nor is still waiting.
        QCOMPARE(table()->searchesRun(), 0);
        QVERIFY(!table()->searchPending());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));
        // An emptied field that keeps the focus lets the next scan start at once; leftover digits
        // would run into the next barcode.
        QVERIFY(search()->text().isEmpty());
        // Again, and in Persian digits.
        typeText(search(), QStringLiteral("1111"));
        QTest::keyClick(search(), Qt::Key_Return);
        drive::settle();
        // A repeated barcode raises the count of the line already there instead of adding a second
        // one.
        QCOMPARE(maker().lines.first()->count, 2.0);
        QCOMPARE(snackText(),
                 QStringLiteral("کالای سیب به ") + Formater::formater(2) + QStringLiteral(" افزایش یافت."));
        typeText(search(), QStringLiteral("۴۱۴۱"));
        QTest::keyClick(search(), Qt::Key_Return);
        drive::settle();
        QCOMPARE(maker().lines.size(), qsizetype(2));
        // This barcode belongs to a sku and not to a plain product, so it makes a line of its own
        // that carries the sku's id.
        QCOMPARE(maker().lines.last()->sku_id, qint64(41));
        QCOMPARE(table()->searchesRun(), 0);

        // A name, the delay, Enter: the best suggestion, its count cell selected.
        typeText(search(), QStringLiteral("نصب"));
        QTRY_VERIFY(table()->dropDown()->isVisible());
        // Three letters but one search: each key starts the delay afresh, and only the last one
        // lets it run out.
        QCOMPARE(table()->searchesRun(), 1);
        // The first suggestion is highlighted without an arrow key, which is what lets Enter alone
        // choose it.
        QCOMPARE(table()->highlighted(), 0);
        QTest::keyClick(search(), Qt::Key_Return);
        QTRY_VERIFY(focusedEdit() && focusedEdit() != search());
        // Held as a shared line, so the edits made in the cells below can be read from it at the
        // end.
        const auto service = maker().lines.last();
        QCOMPARE(service->service_id, qint64(81));
        // The old count is selected, so typing 3 replaces it. Without the selection the cell would
        // hold both digits and the count would be 13 or 31.
        QCOMPARE(focusedEdit()->selectedText(), QStringLiteral("1"));
        QCOMPARE(grid()->currentIndex().column(), table()->model()->columnOf(LineTableModel::Count));
        // Count, Enter, fee, Enter, Enter: back in the search field.
        typeText(focusedEdit(), QStringLiteral("3"));
        QTest::keyClick(focusedEdit(), Qt::Key_Return);
        QCOMPARE(grid()->currentIndex().column(), table()->model()->columnOf(LineTableModel::Fee));
        QCOMPARE(focusedEdit()->selectedText(), focusedEdit()->text());
        typeText(focusedEdit(), QStringLiteral("250"));
        QTest::keyClick(focusedEdit(), Qt::Key_Return);
        QCOMPARE(grid()->currentIndex().column(), table()->model()->columnOf(LineTableModel::Off));
        // Discount is the last stop for Enter; left untouched it changes nothing and hands the
        // focus back to the search.
        QTest::keyClick(focusedEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));
        QCOMPARE(service->count, 3.0);
        QCOMPARE(service->fee, 250.0);
        QCOMPARE(page->totalText()->sourceText(),
                 QStringLiteral("جمع فاکتور: ") + Formater::formater(2 * 100 + 41 + 750));
    }

    // Both return modes run through the same test, as each has to leave the discount column out.
    void returnFeeEnterReachesSearch_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("return to a supplier") << 4;
        QTest::newRow("return from a customer") << 5;
    }
    // With no discount column the fee is the last cell Enter visits, so it must go straight to the
    // search and not look for a column that isn't there.
    void returnFeeEnterReachesSearch()
    {
        QFETCH(int, mode);
        open(mode);
        addLines({1});
        // One fewer than the 11 columns of mode 2. The header check below also catches a discount
        // column shown under some other kind.
        QCOMPARE(table()->model()->columnCount(), 10);
        QCOMPARE(table()->model()->columnOf(LineTableModel::Off), -1);
        for (int c = 0; c < table()->model()->columnCount(); ++c)
            QVERIFY(!table()->model()->headerData(c, Qt::Horizontal).toString().startsWith(QStringLiteral("تخفیف")));
        table()->editCell(0, LineTableModel::Fee);
        QVERIFY(focusedEdit());
        QTest::keyClick(focusedEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));
    }

    // The cell shows a formatted figure, which can hold fewer decimals than the fee itself. Enter
    // on an untouched cell must therefore not write the shown text back, or 1234.5678 would lose
    // its last digits.
    void untouchedFeeKeepsExactFee()
    {
        open(2);
        addLines({1});
        const auto line = maker().lines.first();
        line->fee = 1234.5678;
        // The fee was set on the line directly, so its edit texts have to be loaded again;
        // otherwise the cell would open with the old figure.
        ListMaker::loadControllers(*line);
        table()->editCell(0, LineTableModel::Fee);
        QTest::keyClick(focusedEdit(), Qt::Key_Return);
        QCOMPARE(line->fee, 1234.5678);
        // Down to the first reference price, Enter: that price.
        table()->editCell(0, LineTableModel::Fee);
        QTest::keyClick(focusedEdit(), Qt::Key_Down);
        QTest::keyClick(focusedEdit(), Qt::Key_Return);
        // Product 1's catalogue price. It is far from 1234.5678, so the check can't pass by
        // leaving the fee alone.
        QCOMPARE(line->fee, 100.0);
    }

    // Product 1 is already on the list when the search begins, so the first part shows what
    // choosing it again does.
    void searchSuggestions()
    {
        open(2);
        addLines({1});
        // The same product chosen twice gives two lines.
        typeText(search(), QStringLiteral("سیب"));
        QTRY_VERIFY(table()->dropDown()->isVisible());
        QCOMPARE(table()->suggestions().first().id, qint64(1));
        QTest::keyClick(search(), Qt::Key_Return);
        // Unlike a repeated barcode, which raises the count, choosing from the drop-down adds a
        // line with count 1 and the next row number.
        QTRY_COMPARE(maker().lines.size(), qsizetype(2));
        QCOMPARE(maker().lines.at(1)->count, 1.0);
        QCOMPARE(maker().lines.at(1)->invoice_row_id, qint64(2));
        // A key cancels the pending search; Down moves the highlight; the more button adds nothing.
        auto log = watchPopups();
        // Choosing a suggestion moved the focus into the new line's count cell, so it has to be
        // brought back before typing.
        search()->setFocus();
        typeText(search(), QStringLiteral("ن"));
        QVERIFY(table()->searchPending());
        QTest::keyClick(search(), Qt::Key_Backspace);
        // Backspace emptied the field, so there is nothing left to look for and no search may stay
        // pending.
        QVERIFY(!table()->searchPending());
        typeText(search(), QStringLiteral("نا"));
        QTRY_VERIFY(table()->dropDown()->isVisible());
        QTest::keyClick(search(), Qt::Key_Down);
        // The highlight starts at 0, so one Down gives 1; this needs at least two suggestions for
        // the typed letters.
        QCOMPARE(table()->highlighted(), 1);
        QListView *drop = table()->dropDown();
        const QRect first = drop->visualRect(drop->model()->index(0, 0));
        // The button lies at the row's left edge, so the click goes 8 pixels in. Elsewhere on the
        // row it could choose the product; here the line count stays at 2 and one popup request is
        // logged.
        QTest::mouseClick(drop->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 8, first.center().y()));
        drive::settle();
        QCOMPARE(maker().lines.size(), qsizetype(2));
        QCOMPARE(log->opened.size(), 1);
        // Blanks: nothing added, the focus stays.
        table()->searchField()->setText(QStringLiteral("   "));
        QTest::keyClick(search(), Qt::Key_Return);
        QCOMPARE(maker().lines.size(), qsizetype(2));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));
    }

    void barcodeChooserAndMessage()
    {
        open(2);
        // Three products share a barcode, so a scan can't decide between them and has to ask.
        for (qint64 id : {1, 2, 3})
            DB::db().exec(QStringLiteral("UPDATE product SET bar_code = '5555' WHERE product_id = %1").arg(id));
        // The barcodes were changed in the database behind the open screen, so the state must load
        // its items again before the scan can find them.
        maker().state().loadArray();
        typeText(search(), QStringLiteral("5555"));
        QTest::keyClick(search(), Qt::Key_Return);
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("بارکد 5555"));
        QVERIFY(drive::tapRow(QStringLiteral("نان")));
        // Only the product picked in the chooser is added, not every match.
        QCOMPARE(maker().lines.size(), qsizetype(1));
        QCOMPARE(maker().lines.first()->product_id, qint64(2));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));

        // Preference keys begin with the login name, so these two settings hold for this test's
        // account only. With both on, a barcode that isn't found shows a dialog and beeps twice.
        MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("barcodeScanFailed"), QStringLiteral("1"));
        MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("playBeepForBarcode"), QStringLiteral("1"));
        int beeps = 0;
        // The handler refers to a local counter, so it must be taken out again before this
        // function returns.
        Platform::setBeepHandler([&] { ++beeps; });
        typeText(search(), QStringLiteral("۹۹۹"));
        QTest::keyClick(search(), Qt::Key_Return);
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطای بارکد"));
        // Typed in Persian digits but reported as 999: the scan is turned into Latin digits before
        // the lookup and the message.
        QCOMPARE(drive::dialogText(), QStringLiteral("بارکد <bold>999<//bold> یافت نشد."));
        // Waits, because the second beep may come after the dialog is already up.
        QTRY_COMPARE(beeps, 2);
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        Platform::setBeepHandler({});
    }

    void noticeTapAndDoubleTapCopy()
    {
        open(2);
        typeText(search(), QStringLiteral("1111"));
        QTest::keyClick(search(), Qt::Key_Return);
        drive::settle();
        QCOMPARE(snackText(), QStringLiteral("کالای سیب به لیست اضافه شد."));
        // Away in a cell, then a tap on the notice's text: the search has the focus again.
        table()->editCell(0, LineTableModel::Fee);
        // Makes sure the focus really left the search; otherwise the check after the tap would
        // prove nothing.
        QVERIFY(focusedEdit() && focusedEdit() != search());
        auto *text = Common::currentSnackBar()->findChild<QWidget *>(QStringLiteral("snackText"));
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        drive::settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));

        // A double tap on a read-only cell copies its text, as shown, and says so; on a
        // number cell it copies nothing.
        LineEntry::chooseCandidate(maker().state(), candidate(3));
        // Set on the line and not through its cell, so the edit texts are reloaded and the table
        // refreshed before anything is read from it.
        maker().lines.last()->count = 1250;
        ListMaker::loadControllers(*maker().lines.last());
        maker().refresh();
        drive::settle();
        LineTableModel *m = table()->model();
        // Clears the clipboard first, so text left by an earlier copy can't pass for a new one. An
        // empty result means the double tap copied nothing.
        const auto copied = [&](int row, LineTableModel::Column kind) {
            QGuiApplication::clipboard()->clear();
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(row, kind).center());
            drive::settle();
            return QGuiApplication::clipboard()->text();
        };
        QCOMPARE(copied(1, LineTableModel::Sum), Formater::formater(1250 * 1800));
        QCOMPARE(snackText(), QStringLiteral("متن مورد نظر کپی شد."));
        // The totals row can be copied too: product 1 with count 1 and product 3 with 1250 give
        // 1251.
        QCOMPARE(copied(m->totalsRow(), LineTableModel::Count), Formater::formater(1251));
        QCOMPARE(copied(m->totalsRow(), LineTableModel::RowId), QStringLiteral("*"));
        drive::closeDialogs();
        QCOMPARE(copied(1, LineTableModel::Count), QString());
    }

    void emptyTableAndTotals()
    {
        open(2);
        LineTableModel *m = table()->model();
        // With no lines the table still has two rows, the entry row and the totals row.
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->columnCount(), 11);
        const QModelIndex name = m->index(m->totalsRow(), m->columnOf(LineTableModel::Name));
        QCOMPARE(name.data().toString(), QStringLiteral("مجموع"));
        QCOMPARE(m->index(m->totalsRow(), 0).data().toString(), QStringLiteral("*"));
        for (auto kind : {LineTableModel::Count, LineTableModel::Off, LineTableModel::Sum})
            QCOMPARE(m->index(m->totalsRow(), m->columnOf(kind)).data().toString(), Formater::formater(0));
        // Typing into the entry row's cells changes nothing; a tap on "مجموع" nothing either.
        grid()->setCurrentIndex(m->index(m->entryRow(), m->columnOf(LineTableModel::Count)));
        // Making an entry-row cell current opens an editor although no line stands behind it, so
        // typing there must not create or change one.
        QVERIFY(focusedEdit());
        typeText(focusedEdit(), QStringLiteral("5"));
        QVERIFY(maker().lines.isEmpty());
        tap(m->totalsRow(), LineTableModel::Name);
        // On a line's row this cell opens the item popup; the totals row has no item to open.
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(m->rowCount(), 2);
    }

    // The steps build on each other: the count of 12 reached by typing is used for the discount
    // total, and the removal then starts from that state.
    void cellsButtonsAndRemoval()
    {
        open(2);
        addLines({1, 2, 3});
        LineTableModel *m = table()->model();
        // Kept as a shared line so that it can still be examined after it has left the table.
        const auto apple = maker().lines.at(0);
        // Minus: 1 stays 1; plus: 2; Arrow Down on release.
        tap(0, LineTableModel::Minus);
        QCOMPARE(apple->count, 1.0);
        tap(0, LineTableModel::Plus);
        QCOMPARE(apple->count, 2.0);
        table()->editCell(0, LineTableModel::Count);
        QTest::keyRelease(focusedEdit(), Qt::Key_Down);
        QCOMPARE(apple->count, 1.0);
        // The arrow stops at 1 just as the minus button does, so a second release leaves the count
        // alone.
        QTest::keyRelease(focusedEdit(), Qt::Key_Down);
        QCOMPARE(apple->count, 1.0);
        apple->count = 0.5;
        ListMaker::loadControllers(*apple);
        QTest::keyRelease(focusedEdit(), Qt::Key_Up);
        // Up adds a whole 1 to whatever is there, so 0.5 becomes 1.5 and isn't rounded to a whole
        // number.
        QCOMPARE(apple->count, 1.5);
        QCOMPARE(focusedEdit()->text(), Formater::formater(1.5));
        // "1,2" typed keeps its text and cursor while the sum follows.
        focusedEdit()->selectAll();
        typeText(focusedEdit(), QStringLiteral("1,2"));
        QCOMPARE(focusedEdit()->text(), QStringLiteral("1,2"));
        QCOMPARE(focusedEdit()->cursorPosition(), 3);
        // The comma is read as digit grouping and not as a decimal sign: "1,2" counts as 12, and
        // 12 at 100 makes the sum 1200. Rewriting the text while typing would move the cursor, so
        // it stays as typed.
        QCOMPARE(apple->count, 12.0);
        QCOMPARE(m->index(0, m->columnOf(LineTableModel::Sum)).data().toString(), Formater::formater(1200));
        // A typed discount over a percent.
        apple->off_percent = 10;
        table()->editCell(0, LineTableModel::Off);
        typeText(focusedEdit(), QStringLiteral("2"));
        QCOMPARE(apple->off, 2.0);
        // Amount and percent exclude each other; typing an amount clears the percent. The amount
        // is per unit, so 2 on a count of 12 adds 24 to the total discount.
        QCOMPARE(apple->off_percent, 0.0);
        QCOMPARE(m->index(m->totalsRow(), m->columnOf(LineTableModel::Off)).data().toString(), Formater::formater(24));

        // Removal asks; "خیر" keeps, "بله" removes, renumbers and updates the totals.
        tap(0, LineTableModel::Remove);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای حذف ردیف مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("خیر")));
        QCOMPARE(m->lineCount(), 3);
        tap(0, LineTableModel::Remove);
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QVERIFY(apple->is_remove);
        QCOMPARE(m->lineCount(), 2);
        QCOMPARE(m->index(0, 0).data().toString(), Formater::formater_int(1));
        // A removed line stays in maker().lines, marked is_remove, and only leaves the table. So
        // index 1 here is product 2, now row 1, while the model's row 0 shows it.
        QCOMPARE(maker().lines.at(1)->invoice_row_id, qint64(1));
        QCOMPARE(m->index(m->totalsRow(), m->columnOf(LineTableModel::Sum)).data().toString(),
                 Formater::formater(200 + 1800));
        QCOMPARE(page->totalText()->sourceText(), QStringLiteral("جمع فاکتور: ") + Formater::formater(2000));
    }

    // A typed figure is shown grouped like its neighbours; the editor keeps what was typed.
    void typedFiguresShownGrouped()
    {
        open(2);
        addLines({1});
        LineTableModel *m = table()->model();
        table()->editCell(0, LineTableModel::Off);
        typeText(focusedEdit(), QStringLiteral("30000"));
        // Moving to another cell leaves the discount editor, so the typed 30000 is now shown by
        // the model and not by the editor.
        table()->editCell(0, LineTableModel::Count);
        focusedEdit()->selectAll();
        typeText(focusedEdit(), QStringLiteral("2.5"));
        drive::settle();
        const QModelIndex off = m->index(0, m->columnOf(LineTableModel::Off));
        QCOMPARE(off.data().toString(), Formater::formater(30000));
        // Two roles hold two texts: the display role gives the grouped figure, the edit role the
        // text exactly as typed, so going back into the cell changes nothing.
        QCOMPARE(off.data(Qt::EditRole).toString(), QStringLiteral("30000"));
        const QModelIndex count = m->index(0, m->columnOf(LineTableModel::Count));
        // At least one decimal is kept even when the style asks for none, so 2.5 isn't shown as a
        // whole number. A style with two decimals would show two.
        QCOMPARE(count.data().toString(), Formater::format(2.5, {std::max(1, Formater::currentStyle().decimals),
                                                                 Formater::currentStyle().persianDigits}));
        QCOMPARE(count.data(Qt::EditRole).toString(), QStringLiteral("2.5"));
    }

    // The first tap selects the whole figure so that typing replaces it; a further tap in the same
    // cell is for correcting part of it.
    void firstAndSecondTaps()
    {
        open(2);
        addLines({1});
        tap(0, LineTableModel::Fee);
        QVERIFY(focusedEdit());
        QCOMPARE(focusedEdit()->selectedText(), focusedEdit()->text());
        // A second tap places the cursor.
        QTest::mouseClick(focusedEdit(), Qt::LeftButton, {}, QPoint(2, focusedEdit()->height() / 2));
        QVERIFY(focusedEdit()->selectedText().isEmpty());
        // Another cell, then back: selected again.
        tap(0, LineTableModel::Count);
        tap(0, LineTableModel::Fee);
        QCOMPARE(focusedEdit()->selectedText(), focusedEdit()->text());
    }

    // The test has three lines, so 1 to 3 are valid. 0 and 4 lie just outside on either side, and
    // "ab" is no number at all.
    void rowNumberDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("too large") << "4" << true;
        QTest::newRow("letters") << "ab" << true;
        QTest::newRow("the last to 1") << "1" << false;
    }
    // Always starts from the third row, so an accepted 1 moves product 3 to the top.
    void rowNumberDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        open(2);
        addLines({1, 2, 3});
        tap(2, LineTableModel::RowId);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("شماره ردیف"));
        // Kept to show later that a refused value leaves this very dialog open, not a new one in
        // its place.
        MyPopupDialog *d = MyPopup::topmost();
        auto *field = d->findChild<MyEditText *>(QStringLiteral("rowIdField"));
        QCOMPARE(field->text(), QStringLiteral("3"));
        field->setText(typed);
        QVERIFY(drive::answer(QStringLiteral("ذخیره")));
        if (refused) {
            QCOMPARE(MyPopup::topmost(), d);
            QCOMPARE(snackText(), QStringLiteral("مقدار باید بین ۱ تا ۳ باشد."));
            QCOMPARE(maker().lines.last()->product_id, qint64(3));
            // Enter closes it and changes nothing.
            QTest::keyClick(field->editor(), Qt::Key_Return);
            drive::settle();
            QVERIFY(!MyPopup::topmost());
            QCOMPARE(maker().lines.last()->product_id, qint64(3));
        } else {
            QVERIFY(!MyPopup::topmost());
            // The order is checked in the maker's lines and again in the model, since the table
            // must follow the move without an extra refresh from the test.
            QCOMPARE(maker().lines.first()->product_id, qint64(3));
            QCOMPARE(table()->model()->index(0, table()->model()->columnOf(LineTableModel::Name)).data().toString(),
                     QStringLiteral("شیر"));
        }
    }

    // Builds one row of each kind: 0 is product 1, 1 is product 3, 2 is service 81 and 3 is a free
    // row with only a name.
    void itemCellMenuUnitAndHeaders()
    {
        open(2);
        auto log = watchPopups();
        addLines({1, 3});
        LineEntry::chooseCandidate(maker().state(), candidate(81, QStringLiteral("service")));
        auto free = std::make_shared<ListStruct>();
        free->name = QStringLiteral("ردیف آزاد");
        maker().lines.append(free);
        // The free row was appended by hand, so it has to be numbered and the table refreshed, or
        // the taps on row 3 would find no such line.
        maker().state().checkRowIds();
        maker().refresh();
        drive::settle();
        // The item cell opens the popup by kind.
        tap(0, LineTableModel::Name);
        tap(2, LineTableModel::Name);
        tap(3, LineTableModel::Name);
        QCOMPARE(log->opened, (QStringList{"loadProductInPopup product10 line", "loadServiceInPopup 81 line",
                                           "loadYehoiInPopup 0 line"}));
        // The row menu: the view entry off for a free row.
        const QRect r = cellRect(3, LineTableModel::Name);
        // Six pixels from the left edge hits the menu button; the middle of the same cell would
        // open the item popup instead.
        tap(3, LineTableModel::Name, QPoint(r.left() + 6, r.center().y()));
        MyPopupDialog *menu = MyPopup::topmost();
        QVERIFY(menu);
        QVERIFY(!menuEntry(menu, 2)->isEnabled());
        QVERIFY(drive::tapRow(QStringLiteral("حذف")));
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای حذف ردیف مطمئن هستید؟"));
        drive::closeDialogs();
        // The same spot in row 0: the distance from row 3's top to its centre is added to row 0's
        // top.
        tap(0, LineTableModel::Name,
            QPoint(cellRect(0, LineTableModel::Name).left() + 6,
                   r.center().y() - r.top() + cellRect(0, LineTableModel::Name).top()));
        QVERIFY(menuEntry(MyPopup::topmost(), 2)->isEnabled());
        drive::closeDialogs();
        // Unit taps: nothing on a service or a product without a factor; the factor switches.
        tap(2, LineTableModel::Unit);
        tap(0, LineTableModel::Unit);
        QVERIFY(!maker().lines.at(0)->isSub);
        tap(1, LineTableModel::Unit);
        QVERIFY(maker().lines.at(1)->isSub);
        // The price follows the unit: 1800 in the main unit, 160 in the sub-unit. The header sort
        // below then works with 160.
        QCOMPARE(maker().lines.at(1)->fee, 160.0);
        QCOMPARE(table()->model()->index(1, table()->model()->columnOf(LineTableModel::Unit)).data().toString(),
                 QStringLiteral("عدد"));
        // The fee header asks before sorting.
        QHeaderView *header = grid()->horizontalHeader();
        const int fee = table()->model()->columnOf(LineTableModel::Fee);
        // The header has its own viewport, so the point is built from the section's position there
        // plus half its width.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(fee) + header->sectionSize(fee) / 2, header->height() / 2));
        drive::settle();
        QVERIFY(MyPopup::topmost());
        QVERIFY(drive::answer(QStringLiteral("بله")));
        // Highest fee first: the milk in its sub-unit (160), the apple (100), then the service and the free row.
        QCOMPARE(table()->model()->lineAt(0)->product_id, qint64(3));
        QCOMPARE(table()->model()->lineAt(1)->product_id, qint64(1));
        // Sorting also renumbers, so the line now on top has row number 1.
        QCOMPARE(table()->model()->lineAt(0)->invoice_row_id, qint64(1));
    }

    void dragging()
    {
        open(2);
        addLines({1, 2, 3});
        // A removed, then C dragged onto B: C, B numbered 1, 2.
        LineEntry::removeLine(maker(), maker().lines.at(0));
        maker().refresh();
        drive::settle();
        QCOMPARE(table()->model()->lineCount(), 2);
        // Both points are taken before the drag, from the resting layout. Row 1 is C and row 0 is
        // B.
        const QPoint c = cellRect(1, LineTableModel::RowId).center();
        const QPoint b = cellRect(0, LineTableModel::RowId).center();
        // While dragged: C faded, B tinted, C's name at the pointer.
        linedrag::liftAndHover(grid(), table()->rowDrag(), 1, 0, table()->model()->columnOf(LineTableModel::RowId),
                               table()->model()->columnOf(LineTableModel::Info));
        // A check that fails inside the helper only returns from the helper, so the test has to
        // stop here by itself.
        if (QTest::currentTestFailed())
            return;
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, b);
        drive::settle();
        // The release lands on a row-number cell, where a tap would open the row-number dialog;
        // ending a drag must not count as one.
        QVERIFY(!MyPopup::topmost());
        QVERIFY(!table()->rowDrag()->dragging());
        QVERIFY(!table()->rowDrag()->label()->isVisible());
        QCOMPARE(table()->model()->lineAt(0)->product_id, qint64(3));
        QCOMPARE(table()->model()->lineAt(0)->invoice_row_id, qint64(1));
        QCOMPARE(table()->model()->lineAt(1)->product_id, qint64(2));
        QCOMPARE(table()->model()->lineAt(1)->invoice_row_id, qint64(2));
        // A short press is a tap, not a drag.
        QTest::mousePress(grid()->viewport(), Qt::LeftButton, {}, c);
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, b);
        drive::settle();
        QCOMPARE(table()->model()->lineAt(0)->product_id, qint64(3));
    }

    // A refresh tells the view about the rows whose shown values changed and the totals, and
    // about no other row; what it shows is the lines' new values.
    void refreshAnnouncesChangedRows()
    {
        open(2);
        addLines({1, 2, 3});
        LineTableModel *m = table()->model();
        // Created after the lines were added, so signals from the setup aren't counted.
        QSignalSpy spy(m, &QAbstractItemModel::dataChanged);
        // Spreads each signal's range into single rows, so one signal for rows 0 to 2 and three
        // separate ones give the same set. The spy is emptied afterwards, so each call covers only
        // what happened since the last.
        const auto announced = [&] {
            QSet<int> rows;
            for (const QList<QVariant> &args : std::as_const(spy))
                for (int r = args.at(0).toModelIndex().row(); r <= args.at(1).toModelIndex().row(); ++r)
                    rows.insert(r);
            spy.clear();
            return rows;
        };
        const auto shown = [&](int row, LineTableModel::Column kind) {
            return m->index(row, m->columnOf(kind)).data().toString();
        };

        // A count changed as a popup saves it.
        maker().lines.at(1)->count = 4;
        // Without this the line's edit texts would still hold the old count, which the cell could
        // go on showing.
        ListMaker::loadControllers(*maker().lines.at(1));
        maker().refresh();
        QCOMPARE(announced(), (QSet<int>{1, m->totalsRow()}));
        QCOMPARE(shown(1, LineTableModel::Count), Formater::formater(4));
        // A unit, a name and a description each count.
        maker().lines.at(0)->name = QStringLiteral("نام تازه");
        maker().refresh();
        QCOMPARE(announced(), (QSet<int>{0, m->totalsRow()}));
        maker().lines.at(2)->invoice_info = QStringLiteral("شرح");
        maker().refresh();
        QCOMPARE(announced(), (QSet<int>{2, m->totalsRow()}));
        // Nothing changed: the totals only.
        maker().refresh();
        // The totals row is announced on every refresh, changed or not, which is why it is in all
        // the sets here.
        QCOMPARE(announced(), (QSet<int>{m->totalsRow()}));
        // The document's tax changes every sum.
        maker().haveTax = !maker().haveTax;
        maker().refresh();
        QCOMPARE(announced(), (QSet<int>{0, 1, 2, m->totalsRow()}));
        // A removal renumbers the rows after it.
        LineEntry::removeLine(maker(), maker().lines.at(0));
        maker().refresh();
        QCOMPARE(m->lineCount(), 2);
        // The old rows 1 and 2 are now 0 and 1. Their items are the same, but their numbers
        // changed, so both are announced.
        QCOMPARE(announced(), (QSet<int>{0, 1, m->totalsRow()}));
        QCOMPARE(shown(0, LineTableModel::RowId), Formater::formater_int(1));
        QCOMPARE(shown(1, LineTableModel::RowId), Formater::formater_int(2));
        // An added line: the rows before it keep their numbers and values.
        addLines({1});
        // The new row 2 isn't among the changed rows either: dataChanged is for rows that were
        // already there.
        QCOMPARE(announced(), (QSet<int>{m->totalsRow()}));
        QCOMPARE(shown(2, LineTableModel::RowId), Formater::formater_int(3));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests, with the _data slots
// feeding rows to their namesakes. The .moc include after it is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(tst_WideLineTable)
#include "tst_wide_line_table.moc"
