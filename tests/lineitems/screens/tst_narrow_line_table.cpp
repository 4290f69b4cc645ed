// The narrow line table and its entry row on the host at 700 wide: the layout by mode and
// lines, the entry row's choices, fees and buttons, the keyboard path, the taps and the drag,
// and the switch to the wide table and back.
#include "../LineFixture.h"
#include "LineDragCheck.h"
#include "screens/LineItemsHost.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/NarrowLineTable.h"
#include "lineitems/screens/WideLineTable.h"
#include "product/Product.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

// open() takes a new name on each call, so products added or prices changed by one test never show
// up in the next.
QString freshUser(const char *stem)
{
    static int n = 0;
    return QString::fromLatin1(stem) + QString::number(++n);
}

// Sends the characters straight to one widget as key events with key code 0 and the character as
// text, so Persian letters need no keyboard layout. The widget is fixed at the call, so a focus
// change halfway doesn't divert the rest. No time passes between the keys, which is what lets the
// bar code case count as typed fast.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Carries only id, type and a made-up name such as product1. Prices are left out, so a fee that
// appears after choosing it has been looked up by id.
AllStruct candidate(qint64 id, const QString &type = QStringLiteral("product"))
{
    AllStruct a;
    a.id = id;
    a.type = type;
    a.name = type + QString::number(id);
    return a;
}

// Denies everything first and then sets the listed rights, so a right that isn't named stays
// denied. The login remains an employee's until setLogAsMarketer(false) is called, which cleanup()
// does for tests that don't do it themselves.
void employee(std::initializer_list<std::pair<const char *, int>> rights)
{
    Login::setLogAsMarketer(true);
    Access::setAllPermitonsDeny();
    for (const auto &[right, value] : rights)
        Access::setValue(QString::fromLatin1(right), value);
}

} // namespace

// The account, window and page are members here, as the helpers below work on whichever page is
// open. open() builds them in that order and cleanup() takes them down in reverse, so the page
// never outlives the account whose data it reads.
class tst_NarrowLineTable : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // A borrowed pointer: the page is never deleted through it, and cleanup() sets it to null
    // before the window goes.
    LineItemsHost *page = nullptr;

    // Asks the view each time instead of keeping the pointer, as a resize over the limit changes
    // which table is in use. After such a resize, call it again.
    NarrowLineTable *table() const { return page->view()->narrowTable(); }
    ListMaker &maker() const { return page->maker(); }
    ListMakerState &state() const { return page->maker().state(); }
    // The field's editor as a line edit, needed for selecting text, the caret position and the
    // read-only flag.
    QLineEdit *line(MyEditText *f) const { return qobject_cast<QLineEdit *>(f->editor()); }

    // Fills the catalogue before the page opens, as the page reads its candidates on show. The
    // default width of 700 is the widest that still gives the narrow table; one pixel more gives
    // the wide one.
    void open(int mode, int width = 700)
    {
        acc = std::make_unique<TestAccount>(freshUser("nlt"));
        linetest::catalogue(acc->user);
        host = std::make_unique<ScreenHost>(QSize(width, 900));
        page = new LineItemsHost({.mode = mode, .buyer_id = 3, .seller_id = -1});
        Common::openActivity(page);
        drive::settle();
    }
    // Clicks the middle of a cell. The column is given by kind because its position depends on the
    // mode, and the row is the table's own, which skips removed lines and so can differ from the
    // index in maker().lines.
    void tap(int row, LineTableModel::Column kind)
    {
        QTableView *v = table()->tableView();
        const QRect r = v->visualRect(table()->model()->index(row, table()->model()->columnOf(kind)));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        drive::settle();
    }

private slots:
    // The openers go first, because they hold references to a test's local list, which is already
    // gone when this runs. The window is destroyed before the account, and the employee login is
    // put back so that the next test starts with full rights.
    void cleanup()
    {
        // Openers a test installed hold its locals.
        using P = ListMakerState::Popup;
        for (P kind : {P::Product, P::ReturnProduct, P::Service, P::InvoiceCost, P::FreeRow})
            ListMakerState::setPopup(kind, {});
        drive::closeDialogs();
        page = nullptr;
        host.reset();
        acc.reset();
        Login::setLogAsMarketer(false);
    }

    void layoutByModeAndLines_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("bold");
        QTest::newRow("purchase") << 1 << "خریداری کردید";
        QTest::newRow("sale or pre-invoice") << 2 << "فروختید";
        QTest::newRow("return to a supplier") << 4 << "برگشت داده‌اید";
        QTest::newRow("return from a customer") << 5 << "برگشت داده شده‌اند";
    }
    void layoutByModeAndLines()
    {
        QFETCH(int, mode);
        QFETCH(QString, bold);
        open(mode);
        QVERIFY(table());
        // No line at all: the guidance, no table; the entry row's search has the focus.
        QVERIFY(table()->guidance()->isVisible());
        QVERIFY(
            table()->guidance()->sourceText().contains(QStringLiteral("<bold>") + bold + QStringLiteral("<//bold>")));
        QVERIFY(table()->guidance()->sourceText().endsWith(
            QStringLiteral("برای ادامه یکی از گزینه‌های زیر را انتخاب کنید.")));
        QVERIFY(!table()->tableView()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), table()->searchField()->editor());
        // Only removed lines: the header and zero totals.
        LineEntry::chooseCandidate(state(), candidate(1));
        // The line is removed in the data only, so the refresh that follows is needed before the
        // table shows it.
        LineEntry::removeLine(maker(), maker().lines.first());
        maker().refresh();
        drive::settle();
        // Whether the guidance shows depends on the maker having lines at all, removed ones
        // included, and not on the number of rows listed. So the table appears here with no line
        // in it.
        QVERIFY(!table()->guidance()->isVisible());
        QVERIFY(table()->tableView()->isVisible());
        LineTableModel *m = table()->model();
        QCOMPARE(m->lineCount(), 0);
        // The two return modes have one column fewer than purchase and sale.
        QCOMPARE(m->columnCount(), mode >= 4 ? 7 : 8);
        QCOMPARE(m->index(m->totalsRow(), m->columnOf(LineTableModel::Sum)).data().toString(), Formater::formater(0));
    }

    // The discount cell of a line is for one unit, while the totals row is for the whole count. 10
    // percent of 5000 is 500 in the row; three units give 1500 in the totals, and 15000 less 1500
    // leaves the sum of 13500.
    void discountPerUnit()
    {
        open(2);
        LineEntry::chooseCandidate(state(), candidate(1));
        const auto l = maker().lines.first();
        // The fields are written past the entry row, so nothing recalculates until refresh() is
        // called below.
        l->fee = 5000;
        l->count = 3;
        l->off_percent = 10;
        maker().refresh();
        drive::settle();
        LineTableModel *m = table()->model();
        QCOMPARE(m->index(0, m->columnOf(LineTableModel::Off)).data().toString(), Formater::formater(500));
        QCOMPARE(m->index(m->totalsRow(), m->columnOf(LineTableModel::Off)).data().toString(),
                 Formater::formater(1500));
        QCOMPARE(m->index(m->totalsRow(), m->columnOf(LineTableModel::Sum)).data().toString(),
                 Formater::formater(13500));
    }

    void keyboardAddsOneLine()
    {
        open(2);
        QTRY_COMPARE(QApplication::focusWidget(), table()->searchField()->editor());
        typeText(QApplication::focusWidget(), QStringLiteral("سیب"));
        QVERIFY(table()->dropDown()->isVisible());
        // Enter takes the highlighted suggestion and moves the focus on within the key event
        // itself, so the next checks need no settling.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), table()->countField()->editor());
        QCOMPARE(state().mobile_fee_controller->text(), Formater::formater(100));
        // Once an item is chosen its name is locked, so the text can't drift from the chosen item.
        // Adding the line empties and unlocks the field again, as checked further down.
        QVERIFY(line(table()->searchField())->isReadOnly());
        // The count starts as 1. Selecting it lets the typed 3 replace it; with the caret behind
        // it the text would become 13.
        line(table()->countField())->selectAll();
        typeText(QApplication::focusWidget(), QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), table()->feeField()->editor());
        // The same for the fee: the suggested 100 is selected so that 90 replaces it.
        line(table()->feeField())->selectAll();
        typeText(QApplication::focusWidget(), QStringLiteral("90"));
        // Enter in the fee field is the last step: it adds the line, clears the entry row and
        // sends the focus back to the search for the next item.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        drive::settle();
        QCOMPARE(maker().lines.size(), qsizetype(1));
        QCOMPARE(maker().lines.first()->count, 3.0);
        QCOMPARE(maker().lines.first()->fee, 90.0);
        QTRY_COMPARE(QApplication::focusWidget(), table()->searchField()->editor());
        QVERIFY(state().mobile_name_controller->text().isEmpty());
        QVERIFY(!line(table()->searchField())->isReadOnly());
        // A bar code typed fast and Enter choose the product whose code it is.
        typeText(QApplication::focusWidget(), QStringLiteral("1111"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(state().mobile_selected_item->id, qint64(1));
        // The same product twice: two lines, n+1 and n+2; empty count and fee give 0.
        LineEntry::finalizeAddToList(state());
        LineEntry::chooseMobile(state(), candidate(1));
        // Choosing filled in the count and the fee, so both are emptied by hand to reach the case
        // of blank numbers.
        state().mobile_count_controller->clear();
        state().mobile_fee_controller->clear();
        LineEntry::finalizeAddToList(state());
        // One line came from the keyboard, one from the bar code and one from the last choice.
        // Repeating a product makes a new line and doesn't raise the count of the old one, and the
        // row ids run on as 2 and 3.
        QCOMPARE(maker().lines.size(), qsizetype(3));
        QCOMPARE(maker().lines.at(1)->invoice_row_id, qint64(2));
        QCOMPARE(maker().lines.at(2)->invoice_row_id, qint64(3));
        QCOMPARE(maker().lines.at(2)->count, 0.0);
        QCOMPARE(maker().lines.at(2)->fee, 0.0);
    }

    // The fee column is the exact text shown, with digit grouping. Product 1 is offered at 100 in
    // a sale and at 60 in modes 1 and 4; without the right to see buying prices the field stays
    // empty, for a variant as for a product.
    void entryRowChoices_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<QString>("fee");
        QTest::newRow("service") << 2 << "service" << qint64(81) << false << "50,000";
        QTest::newRow("sale product") << 2 << "product" << qint64(1) << false << "100";
        QTest::newRow("purchase product") << 1 << "product" << qint64(1) << false << "60";
        QTest::newRow("return product") << 4 << "product" << qint64(1) << false << "60";
        QTest::newRow("denied product") << 1 << "product" << qint64(1) << true << "";
        QTest::newRow("denied variant") << 1 << "sku" << qint64(41) << true << "";
    }
    void entryRowChoices()
    {
        QFETCH(int, mode);
        QFETCH(QString, type);
        QFETCH(qint64, id);
        QFETCH(bool, denied);
        open(mode);
        // The price changes after the page has read its candidates, and the expected 50,000 still
        // appears, so the fee is looked up at the moment of choosing.
        DB::db().exec(QStringLiteral("UPDATE service SET price = '50000' WHERE service_id = 81"));
        // Only the buying price is withheld. Editing is granted, so the empty fee can't come from
        // a missing edit right.
        if (denied)
            employee({{"view_buy_price", 0}, {"edit_product", 2}});
        table()->choose(candidate(id, type));
        QTEST(state().mobile_fee_controller->text(), "fee");
        QCOMPARE(state().mobile_count_controller->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), table()->countField()->editor());
        // The caret stands at the end of the preset 1.
        QCOMPARE(line(table()->countField())->cursorPosition(), 1);
        QVERIFY(!table()->priceButton()->isVisible());
        // Buy-price modes offer no price choices.
        state().mobile_fee_controller->setText(QStringLiteral("5"));
        QCOMPARE(table()->feeChoices().isEmpty(), state().isBuyPrice);
        if (denied) {
            LineEntry::finalizeAddToList(state());
            // A 5 was typed just above, yet the line gets fee 0: a person who may not see the
            // buying price can't set it through the entry row either.
            QCOMPARE(maker().lines.last()->fee, 0.0);
        }
    }

    void manySuggestionsAndTheMoreButton()
    {
        open(2);
        // 299 names starting with the word, then the name that is the word itself.
        for (int i = 1; i <= 299; ++i)
            linetest::put(QStringLiteral("product"),
                          {{QStringLiteral("product_id"), qint64(1000 + i)},
                           {QStringLiteral("name"), QStringLiteral("پیچ ") + QString::number(i)},
                           {QStringLiteral("insert_by_user"), acc->user}});
        linetest::put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1300)},
                                                  {QStringLiteral("name"), QStringLiteral("پیچ")},
                                                  {QStringLiteral("insert_by_user"), acc->user}});
        // The products were written straight to storage, so the candidates must be read again
        // before the search can find them.
        state().loadArray();
        typeText(line(table()->searchField()), QStringLiteral("پیچ"));
        QListView *drop = table()->dropDown();
        QVERIFY(drop->isVisible());
        // Every match listed, the best first, equal ones in list order.
        QCOMPARE(table()->suggestions().size(), qsizetype(300));
        // Product 1300 was stored last but its name is the typed word itself, so it comes first.
        // The others only start with the word and keep their order, which puts 1001 at place 1 and
        // 1299 at place 299.
        QCOMPARE(table()->suggestions().at(0).id, qint64(1300));
        QCOMPARE(table()->suggestions().at(1).id, qint64(1001));
        QCOMPARE(table()->suggestions().at(299).id, qint64(1299));
        QCOMPARE(drop->currentIndex().row(), 0);
        // The tiles are laid out as the list is scrolled: the first ones at once, at the end
        // every match, the last the worst.
        const int first = drop->model()->rowCount();
        QVERIFY(first >= 6 && first < 300);
        // Scrolling to the end makes the list add more tiles, so it takes several rounds. The
        // limit of 20 keeps a list that stops growing from hanging the test; the count check after
        // the loop then fails instead.
        for (int i = 0; i < 20 && drop->model()->rowCount() < 300; ++i) {
            drop->scrollToBottom();
            drive::settle();
        }
        QCOMPARE(drop->model()->rowCount(), 300);
        QCOMPARE(drop->model()->index(299, 0).data().toString(), table()->suggestions().at(299).name);
        drop->scrollToBottom();
        drive::settle();
        // The last row must lie inside the visible area, not merely exist in the model.
        QVERIFY(drop->viewport()->rect().intersects(drop->visualRect(drop->model()->index(299, 0))));
        // Back to the top, as the click below needs the second tile inside the viewport.
        drop->scrollToTop();
        drive::settle();

        // The more button: the item's popup for a new line, the search emptied, nothing added.
        QStringList opened;
        using P = ListMakerState::Popup;
        for (P kind : {P::Product, P::Service, P::InvoiceCost})
            ListMakerState::setPopup(kind, [&opened, kind](const ListMakerState::PopupRequest &r) {
                // Writes down the popup's name and the key, or the id when there is no key. A
                // request that carries an existing line would add " line", so the plain text
                // expected below also proves that the popup is for a new line.
                opened << ListMakerState::popupName(kind) + QLatin1Char(' ')
                              + (r.key.isEmpty() ? QString::number(r.id) : r.key)
                              + (r.line ? QStringLiteral(" line") : QString());
            });
        const QRect second = drop->visualRect(drop->model()->index(1, 0));
        // Hits the button's own rectangle inside the tile, since a click elsewhere on the tile
        // isn't what is tested here. The second tile is the one at place 1, hence product1001.
        QTest::mouseClick(drop->viewport(), Qt::LeftButton, {}, LineSuggestionModel::moreButton(second).center());
        drive::settle();
        QCOMPARE(opened, QStringList{QStringLiteral("loadProductInPopup product1001")});
        QVERIFY(maker().lines.isEmpty());
        QVERIFY(line(table()->searchField())->text().isEmpty());
        QVERIFY(!state().mobile_selected_item);
        QVERIFY(!drop->isVisible());
        // A service's more button opens the service popup.
        typeText(line(table()->searchField()), QStringLiteral("نصب"));
        QCOMPARE(table()->suggestions().at(0).id, qint64(81));
        QTest::mouseClick(drop->viewport(), Qt::LeftButton, {},
                          LineSuggestionModel::moreButton(drop->visualRect(drop->model()->index(0, 0))).center());
        drive::settle();
        QCOMPARE(opened.last(), QStringLiteral("loadServiceInPopup 81"));
        QVERIFY(maker().lines.isEmpty());

        // Down past the tiles laid out so far highlights the next match, and Enter chooses it.
        state().mobile_name_controller->clear();
        typeText(line(table()->searchField()), QStringLiteral("پیچ"));
        // Typing again starts from a short list, so the number of tiles is taken anew.
        const int listed = drop->model()->rowCount();
        QVERIFY(listed < 300);
        // The highlight starts on row 0, so as many presses as there are tiles end one past the
        // last of them. With 30 tiles, rows 0 to 29, the 30th press reaches row 30, which has to
        // be laid out first.
        for (int i = 0; i < listed; ++i)
            QTest::keyClick(line(table()->searchField()), Qt::Key_Down);
        QCOMPARE(drop->currentIndex().row(), listed);
        QVERIFY(drop->viewport()->rect().intersects(drop->visualRect(drop->currentIndex())));
        QTest::keyClick(line(table()->searchField()), Qt::Key_Return);
        // suggestions() holds all the matches whatever the number of tiles, so the row can be used
        // as an index into it.
        QCOMPARE(state().mobile_selected_item->id, table()->suggestions().at(listed).id);
    }

    void priceUpdateButton()
    {
        open(2);
        // Sets a known stored price, so the button's visibility depends only on how the typed fee
        // differs from 10000.
        DB::db().exec(QStringLiteral("UPDATE product SET sell_price = '10000' WHERE product_id = 1"));
        table()->choose(candidate(1));
        QVERIFY(!table()->priceButton()->isVisible());
        state().mobile_fee_controller->setText(QStringLiteral("12,000"));
        QVERIFY(table()->priceButton()->isVisible());
        table()->priceButton()->click();
        drive::settle();
        // The click stores the typed fee as a number without its grouping comma. Stored and typed
        // price are then equal, so the button hides again.
        QCOMPARE(Product::getPrice(1, QStringLiteral("sell_price")), 12000.0);
        QVERIFY(!table()->priceButton()->isVisible());
        // The same amount without the comma: the two are compared as numbers, not as text.
        state().mobile_fee_controller->setText(QStringLiteral("12000"));
        QVERIFY(!table()->priceButton()->isVisible());
        // An employee who may not edit the product never sees it.
        employee({{"edit_product", 0}, {"view_buy_price", 2}, {"view_product", 2}});
        table()->choose(candidate(1));
        state().mobile_fee_controller->setText(QStringLiteral("13,000"));
        QVERIFY(!table()->priceButton()->isVisible());
        // Full rights again, so that in the loop below only the kind of item can keep the button
        // hidden.
        Login::setLogAsMarketer(false);
        // A variant, a service or an invoice cost never shows it.
        for (const AllStruct &c : {candidate(41, QStringLiteral("sku")), candidate(81, QStringLiteral("service")),
                                   candidate(91, QStringLiteral("invoice_cost"))}) {
            table()->choose(c);
            state().mobile_fee_controller->setText(QStringLiteral("7"));
            QVERIFY(!table()->priceButton()->isVisible());
        }
        // A service's choices: no second price.
        table()->choose(candidate(81, QStringLiteral("service")));
        state().mobile_fee_controller->setText(QStringLiteral("7"));
        QStringList labels;
        for (const auto &c : table()->feeChoices())
            labels << c.label;
        QCOMPARE(labels, (QStringList{"قیمت جدید", "قیمت اول", "آخرین فروش", "آخرین فروش به شخص"}));
        // "افزودن به لیست" with nothing chosen only clears.
        LineEntry::clearMobileEntry(state());
        typeText(table()->searchField()->editor(), QStringLiteral("zz"));
        QVERIFY(table()->addButton()->isVisible());
        // Counted just before the click, so the check holds whatever lines the steps above left
        // behind.
        const qsizetype before = maker().lines.size();
        table()->addButton()->click();
        drive::settle();
        QCOMPARE(maker().lines.size(), before);
        QVERIFY(state().mobile_name_controller->text().isEmpty());
    }

    // Three lines are set up in a customer return: product 1, product 3 and a service. The taps go
    // from cell to header, and the drag comes last because it changes the order the earlier taps
    // rely on.
    void taps()
    {
        open(5);
        QStringList opened;
        using P = ListMakerState::Popup;
        for (P kind : {P::Product, P::ReturnProduct, P::Service})
            ListMakerState::setPopup(kind, [&opened, kind](const ListMakerState::PopupRequest &) {
                opened << ListMakerState::popupName(kind);
            });
        LineEntry::chooseCandidate(state(), candidate(1));
        LineEntry::chooseCandidate(state(), candidate(3));
        LineEntry::chooseCandidate(state(), candidate(81, QStringLiteral("service")));
        drive::settle();
        tap(0, LineTableModel::Name);
        QCOMPARE(opened, QStringList{"loadProductInPopup_only_back_product"});
        // Unit: nothing on a service or a product without a factor; the factor switches.
        tap(2, LineTableModel::Unit);
        // Neither this tap nor the one before may change anything; product 1 has no factor.
        // Product 3 has one, so the tap after them switches its line to the other unit.
        tap(0, LineTableModel::Unit);
        QVERIFY(!maker().lines.at(0)->isSub);
        tap(1, LineTableModel::Unit);
        QVERIFY(maker().lines.at(1)->isSub);
        // The fee cell opens the fee popup; the fee header asks before sorting.
        tap(0, LineTableModel::Fee);
        QVERIFY(MyPopup::topmost());
        drive::closeDialogs();
        QHeaderView *header = table()->tableView()->horizontalHeader();
        const int fee = table()->model()->columnOf(LineTableModel::Fee);
        // Aims at the middle of the fee section in the header's own coordinates, as the section's
        // place depends on the columns before it.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(fee) + header->sectionSize(fee) / 2, header->height() / 2));
        drive::settle();
        QVERIFY(MyPopup::topmost());
        drive::closeDialogs();
        // A removed, C dragged onto B.
        LineEntry::removeLine(maker(), maker().lines.at(0));
        maker().refresh();
        drive::settle();
        QTableView *v = table()->tableView();
        // With product 1 gone, row 0 is product 3 and row 1 the service. The point is taken before
        // the drag starts, so the release lands where B stood.
        const QPoint b = v->visualRect(table()->model()->index(0, 0)).center();
        // While dragged: the service's row faded, B's marked, the service's name at the pointer.
        linedrag::liftAndHover(v, table()->rowDrag(), 1, 0, 0, table()->model()->columnOf(LineTableModel::Info));
        // A failed check inside the helper only leaves the helper. Without this test the release
        // would go on with a drag that was never properly started.
        if (QTest::currentTestFailed())
            return;
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, b);
        drive::settle();
        QVERIFY(!table()->rowDrag()->label()->isVisible());
        QCOMPARE(table()->model()->lineAt(0)->service_id, qint64(81));
        // The row numbers follow the new order: the service that moved to the top becomes number
        // 1.
        QCOMPARE(table()->model()->lineAt(0)->invoice_row_id, qint64(1));
        QCOMPARE(table()->model()->lineAt(1)->product_id, qint64(3));
    }

    // Starts on the wide side at 701 and crosses the limit three times. The line, the picked
    // products and the item waiting in the entry row are kept in the maker and its state, not in
    // the tables, so replacing a table loses none of them.
    void resizingKeepsEverything()
    {
        open(2, 701);
        QVERIFY(page->view()->wideTable());
        LineEntry::chooseCandidate(state(), candidate(1));
        state().selected_products = {QStringLiteral("product3")};
        host->window()->resize(700, 900);
        drive::settle();
        QVERIFY(table());
        table()->choose(candidate(3));
        host->window()->resize(701, 900);
        drive::settle();
        QVERIFY(page->view()->wideTable());
        host->window()->resize(700, 900);
        drive::settle();
        QCOMPARE(maker().lines.size(), qsizetype(1));
        // The item chosen before the two resizes is still waiting in the entry row, and the count
        // of one line above shows that it wasn't added on the way.
        QCOMPARE(state().mobile_selected_item->id, qint64(3));
        QCOMPARE(state().selected_products, QStringList{"product3"});
        QCOMPARE(table()->model()->lineCount(), 1);
    }
};

QTEST_MAIN(tst_NarrowLineTable)
#include "tst_narrow_line_table.moc"
