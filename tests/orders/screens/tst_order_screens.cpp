// The order list, start screen, view and sheet driven through their widgets on a signed-in
// account, and an order finalised as a sale through the invoice editor and its save.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/TextController.h"
#include "orders/OrderContact.h"
#include "orders/screens/ActivityAddOrEditOrder.h"
#include "orders/screens/ActivityOrderList.h"
#include "orders/screens/ActivityCatalogProductsList.h"
#include "orders/screens/ActivityViewOrder.h"
#include "orders/screens/OrderCatalogScreens.h"
#include "orders/screens/OrderScreens.h"
#include "records/Inventory.h"
#include "records/ListStruct.h"
#include "records/Order.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/SalesScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QtTest>

using namespace drive;

namespace {

// Stores an order owned by the signed-in user unless extra names another insert_by_user, which is
// how the rights tests get an order belonging to someone else. The id comes back so that the call
// can stand inside a constructor's arguments, as in listNeedsTheRight().
qint64 order(qint64 id, const QString &title, KeyValues extra = {})
{
    // The fixture's own values first: the first of two equal keys is the one written.
    KeyValues v = extra;
    v.append({{Order::ID, id},
              {Order::TITLE, title},
              {Order::DATE_TIME, QStringLiteral("1403/08/03 - 10:00:00")},
              {QStringLiteral("insert_by_user"), Login::getLoginUserName()}});
    DB::insert(Order::TABLE, v, false, false);
    return id;
}

// Sends a real mouse click to the middle of the widget, so widgets that are not buttons, such as
// table lines and sheet rows, can be driven too. The widget must not be null.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

// Reads the ids from the list's state and not from the drawn rows. Their order is kept, so a
// comparison checks the sorting along with the filtering.
QList<qint64> shownIds(const ActivityOrderList *list)
{
    QList<qint64> out;
    for (const OrderEntry &e : list->state().arrayToShow())
        out << e.id;
    return out;
}

// Returns false when no sheet is up or no row has the title. True means that the row was found and
// clicked, not that its action was allowed: a refused removal also gives true. It returns straight
// after the click, because the action may close the sheet and with it the rows being looped over.
bool tapSheet(const QString &title)
{
    QWidget *sheet = MyBottomSheet::shown();
    if (!sheet)
        return false;
    for (QWidget *r : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
        auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
        if (t && t->sourceText() == title) {
            click(r);
            return true;
        }
    }
    return false;
}

// The labels of the view's information table, in order.
QStringList tableTitles(QWidget *page)
{
    QStringList out;
    for (MyTableLine *l : page->findChildren<MyTableLine *>())
        out << l->row().title;
    return out;
}

// Gives null when no line has the title, and click() uses its widget at once, so a line that
// depends on the order's data, such as the phone number, is checked with tableTitles() first.
MyTableLine *tableLine(QWidget *page, const QString &title)
{
    for (MyTableLine *l : page->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return l;
    return nullptr;
}

} // namespace

// Drives the order screens on a new account and window for each test. Screens they lead to are
// replaced by recorders: a test triggers the opening, reads the name and arguments from opened,
// then plays the user's answer with ScreenHooks::giveResult() or the closing with catalogueClosed.
// Tests that need the real next screen install it over the recorder.
class tst_OrderScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;
    // Every screen opened through the registry that the test stands in for: its name and arguments.
    QList<QPair<QString, ScreenHooks::Args>> opened;
    std::function<void()> catalogueClosed;
    // Addresses the contact code wanted to open, in order; the launcher set in init() collects
    // them here, so no call or message leaves the test.
    QStringList launched;

    void record(const QString &name)
    {
        ScreenHooks::set(name, [this, name](const ScreenHooks::Args &args, std::function<void()> onClose) {
            opened.append({name, args});
            if (name == QLatin1String("ActivityCatalogProductsList"))
                catalogueClosed = onClose;
        });
    }

private slots:
    void init()
    {
        // Being static, the counter runs on from test to test, so the accounts are named
        // order_screens_1, order_screens_2 and so on, and no two tests share one.
        static int round = 0;
        acc = std::make_unique<TestAccount>(QStringLiteral("order_screens_%1").arg(++round));
        host = std::make_unique<ScreenHost>(QSize(800, 700));
        OrderScreens::install();
        // The recorders are set after OrderScreens::install(), because the registration made last
        // for a name is the one in force.
        for (const char *name : {"ActivityCatalogProductsList", "ActivitySelect", "ActivitySelectProduct",
                                 "ActivityViewProduct_normal", "ActivityAddOrEditBuySell"})
            record(QString::fromLatin1(name));
        opened.clear();
        catalogueClosed = {};
        launched.clear();
        OrderContact::setLauncher([this](const QString &a) { launched << a; });
    }
    // The sheet and dialogs are closed while their window still exists, then the host goes before
    // the account its screens were opened on. The marketer flag is global and is put back for the
    // next test.
    void cleanup()
    {
        MyBottomSheet::closeShown();
        closeDialogs();
        host.reset();
        acc.reset();
        Login::setLogAsMarketer(false);
    }

    // Follows a new order from the start page to the catalogue: defaults, the pickers and their
    // effect on each other, the arguments passed on, and the moment the caller is told to reload.
    void startScreenOptionsAndNextStep()
    {
        // The clock is fixed so that the date can be compared to the second: 24 October 2024 at
        // 09:30:15 is 1403/08/03 - 09:30:15 in the Persian calendar, the value expected in
        // date_time below.
        MyDate::setClock([] { return QDateTime(QDate(2024, 10, 24), QTime(9, 30, 15)); });
        const qint64 cat = DB::insert(QStringLiteral("catalog"), {{"title", QStringLiteral("میوه")}}, false, false);
        bool reloaded = false;
        auto *page = new ActivityAddOrEditOrder(0, 0, [&reloaded] { reloaded = true; });
        Common::openActivity(page);
        settle();
        QVERIFY(!page->showsNoAccess());
        QVERIFY(page->lockBox()->value());
        QVERIFY(page->allProductsBox()->value());
        QVERIFY(page->stockBox() && page->buyPriceBox()); // the owner sees both
        QCOMPARE(page->dateField()->text(), MyDate::currentDateTime());
        QVERIFY(!page->productsButton()->isVisibleTo(page));
        QVERIFY(keepShot(host->window(), QStringLiteral("order_start_new"), 0));

        // Products picked, then a catalogue: the picker's answers, each clearing the other.
        click(page->allProductsBox());
        QVERIFY(page->productsButton()->isVisibleTo(page));
        page->pickProducts();
        QCOMPARE(opened.last().first, QStringLiteral("ActivitySelectProduct"));
        QVERIFY(opened.last().second.value("multi").toBool());
        // Two ids answer the picker, so the button counts 2. The ids are texts with a product or
        // sku prefix, not plain numbers.
        ScreenHooks::giveResult(opened.last().second, QStringList{"product1", "product2"});
        QCOMPARE(page->productsButton()->text(), QStringLiteral("انتخاب کالا (2)"));
        QVERIFY(page->catalogClear()->isHidden());
        page->pickCatalog();
        QCOMPARE(opened.last().second.value("kind").toString(), QStringLiteral("catalog"));
        // Choosing a catalogue drops the two products: the count falls to 0, and the next product
        // picker must open with an empty selection.
        ScreenHooks::giveResult(opened.last().second, cat);
        QCOMPARE(page->productsButton()->text(), QStringLiteral("انتخاب کالا (0)"));
        QCOMPARE(page->catalogButton()->text(), QStringLiteral("انتخاب کاتالوگ : میوه"));
        QVERIFY(!page->catalogClear()->isHidden());
        page->pickProducts();
        QCOMPARE(opened.last().second.value("selected_ids").toStringList(), QStringList());
        // The other direction: picking a product sets the catalogue id back to 0 and hides its
        // clear button.
        ScreenHooks::giveResult(opened.last().second, QStringList{"sku4"});
        QCOMPARE(page->state().catalogId(), qint64(0));
        QVERIFY(page->catalogClear()->isHidden());

        const qint64 buyer = DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("رضا")}}, false, false);
        page->pickBuyer();
        QCOMPARE(opened.last().second.value("kind").toString(), QStringLiteral("person"));
        ScreenHooks::giveResult(opened.last().second, buyer);
        QCOMPARE(page->buyerField()->text(), QStringLiteral("رضا"));
        page->titleController()->setText(QStringLiteral("سفارش ۱"));
        // The lock starts on, so this one click makes lock_page false in the arguments.
        click(page->lockBox());

        page->nextButton()->click();
        settle();
        // The start page is gone and the catalogue got the ten arguments as typed.
        QVERIFY(host->top<ActivityAddOrEditOrder>() == nullptr);
        QCOMPARE(opened.last().first, QStringLiteral("ActivityCatalogProductsList"));
        const ScreenHooks::Args a = opened.last().second;
        QCOMPARE(a.size(), 10);
        QCOMPARE(a.value("buyer_id").toLongLong(), buyer);
        QCOMPARE(a.value("selected_products").toStringList(), QStringList{"sku4"});
        QCOMPARE(a.value("title").toString(), QStringLiteral("سفارش ۱"));
        QCOMPARE(a.value("date_time").toString(), QStringLiteral("1403/08/03 - 09:30:15"));
        QCOMPARE(a.value("lock_page").toBool(), false);
        // Going on to the catalogue is not yet a reason to reload. The callback given to the start
        // page travels with the opening and runs when the catalogue closes.
        QVERIFY(!reloaded);
        QVERIFY(catalogueClosed);
        catalogueClosed();
        QVERIFY(reloaded);
    }

    // Without a stand-in, the next step reaches the order-taking catalogue itself.
    void nextStepOpensTheCatalogue()
    {
        // This replaces the recorder that init() registered under the same name, so the button
        // opens the real page.
        OrderCatalogScreens::install();
        DB::insert(QStringLiteral("product"), {{"name", QStringLiteral("چای")}, {"sell_price", 1000.0}}, false, false);
        auto *page = new ActivityAddOrEditOrder(0, 0);
        Common::openActivity(page);
        settle();
        // The stock box starts off for a new order, so a single click is what turns
        // showInventory() on in the catalogue.
        click(page->stockBox());
        page->nextButton()->click();
        settle();
        auto *catalogue = host->top<ActivityCatalogProductsList>();
        QVERIFY(catalogue);
        QVERIFY(catalogue->showInventory());
        QVERIFY(!host->top<ActivityAddOrEditOrder>());
    }

    // An employee with add_order may start a new order, but edit_order at 1 covers just his own,
    // so order 1 of someone_else is refused. The stock and buy price boxes are missing even though
    // both view rights stand at 1.
    void startScreenRights()
    {
        order(1, QStringLiteral("another's"), {{"insert_by_user", "someone_else"}});
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("add_order"), 2);
        Access::setValue(QStringLiteral("edit_order"), 1);
        Access::setValue(QStringLiteral("view_inventory"), 1);
        Access::setValue(QStringLiteral("view_buy_price"), 1);
        auto *fresh = new ActivityAddOrEditOrder(0, 0);
        Common::openActivity(fresh);
        settle();
        QVERIFY(!fresh->showsNoAccess());
        QVERIFY(!fresh->stockBox() && !fresh->buyPriceBox());
        auto *other = new ActivityAddOrEditOrder(1, 0);
        Common::openActivity(other);
        settle();
        QVERIFY(other->showsNoAccess());
    }

    void listSegmentsSearchAndRange()
    {
        // Today is 1403/08/03, the default date of order(). The last month then runs from
        // 1403/07/04 to 1403/08/03, thirty days with both ends counted, and order 2 of 1403/07/01
        // falls outside it.
        MyDate::setClock([] { return QDateTime(QDate(2024, 10, 24), QTime(12, 0)); });
        const qint64 sara = DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("سارا")}}, false, false);
        order(1, QStringLiteral("کفش"), {{Order::PERSON_ID, QString::number(sara)}});
        order(2, QStringLiteral("کلاه"), {{Order::DATE_TIME, QStringLiteral("1403/07/01 - 10:00:00")}});
        order(3, QStringLiteral("حذف شده"), {{"remove", 1}});
        auto *list = new ActivityOrderList;
        Common::openActivity(list);
        settle();
        // Order 2 comes first although its date is the earlier one, and the removed order 3 is
        // left out.
        QCOMPARE(shownIds(list), (QList<qint64>{2, 1}));
        QVERIFY(keepShot(host->window(), QStringLiteral("order_list"), 0));

        // The name stands in the person record and not in the order's title, so this finds order 1
        // through its buyer.
        list->appBar()->setText(QStringLiteral("سارا"));
        settle();
        QCOMPARE(shownIds(list), (QList<qint64>{1}));
        // A segment with text in the field: every order in range.
        list->segments()->button(OrderListState::LastMonth)->click();
        settle();
        QCOMPARE(shownIds(list), (QList<qint64>{1}));
        QVERIFY(!list->rangeLabel()->isHidden());
        QCOMPARE(list->rangeLabel()->sourceText(), QStringLiteral("1403/07/04 تا 1403/08/03"));
        // The search text is still in the field and matches order 1 alone, yet both orders return:
        // picking a segment sets the text aside.
        list->segments()->button(OrderListState::All)->click();
        settle();
        QCOMPARE(shownIds(list), (QList<qint64>{2, 1}));
        QVERIFY(list->rangeLabel()->isHidden());

        // The user's own range: a from without a to is refused, and every order shows.
        list->segments()->button(OrderListState::Range)->click();
        settle();
        QVERIFY(!list->rangeFields()->isHidden());
        list->fromField()->setText(QStringLiteral("1403/08/01"));
        settle();
        QCOMPARE(dialogText(), OrderListState::refusalText());
        QCOMPARE(dialogTitle(), QStringLiteral("توجه"));
        closeDialogs();
        QCOMPARE(shownIds(list), (QList<qint64>{2, 1}));
        // The second date completes the range, and no refusal comes up this time. Order 1 of
        // 1403/08/03 lies between 1403/08/01 and 1403/08/05, order 2 does not.
        list->toField()->setText(QStringLiteral("1403/08/05"));
        settle();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(shownIds(list), (QList<qint64>{1}));
    }

    void listRowsSheetAndRefresh()
    {
        order(1, QStringLiteral("اول"));
        auto *list = new ActivityOrderList;
        Common::openActivity(list);
        settle();
        // The synchronisation stands in: its run brings an order from the server.
        Sync::setStartReportingHandler([](std::function<void(bool)> finish) {
            DB::insert(Order::TABLE,
                       {{Order::ID, qint64(9)},
                        {Order::TITLE, QStringLiteral("از سرور")},
                        {"send_to_server", 1},
                        {Order::MOBILE, "09120000000"},
                        {Order::NOTE, QStringLiteral("یادداشت")},
                        {Order::ADDRESS, QStringLiteral("تهران")},
                        {"insert_by_user", "server"}},
                       false, false);
            finish(true);
        });
        list->refresh();
        settle();
        QCOMPARE(shownIds(list), (QList<qint64>{9, 1}));

        // A tap opens the view; the menu button the sheet.
        QListView *view = list->view();
        // Row 0 is order 9, the newest id. The rectangle serves both clicks, as opening and
        // closing the view leaves the rows where they are.
        const QRect r = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        settle();
        auto *shown = host->top<ActivityViewOrder>();
        QVERIFY(shown);
        QCOMPARE(shown->orderId(), qint64(9));
        Common::closePage(shown);
        settle();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, r.center());
        settle();
        QVERIFY(MyBottomSheet::shown());
        QVERIFY(keepShot(host->window(), QStringLiteral("order_sheet"), 0));

        // The server's order belongs to another user: an employee with his own orders only is
        // refused, and the sheet stays.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("edit_order"), 1);
        QVERIFY(tapSheet(QStringLiteral("حذف")));
        QVERIFY(MyBottomSheet::shown());
        QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        closeDialogs();
        Login::setLogAsMarketer(false);
        QVERIFY(tapSheet(QStringLiteral("حذف")));
        QVERIFY(!MyBottomSheet::shown());
        // The dialog's title is the removal wording followed by the order's own title, which here
        // means "from the server".
        QCOMPARE(dialogTitle(), QStringLiteral("حذف سفارش از سرور"));
        QVERIFY(answer(QStringLiteral("بله")));
        QCOMPARE(shownIds(list), (QList<qint64>{1}));
        // Removal marks the row and does not delete it: the order leaves the list but stays in the
        // table with remove = 1.
        QCOMPARE(testdb::count(Order::TABLE, "orderr_id = 9 AND remove = 1"), qint64(1));

        // Finalising from the sheet opens the sale editor with the order and its buyer.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        settle();
        QVERIFY(tapSheet(QStringLiteral("نهایی کردن سفارش")));
        QCOMPARE(opened.last().first, QStringLiteral("ActivityAddOrEditBuySell"));
        QCOMPARE(opened.last().second.value("order_id").toLongLong(), qint64(1));
    }

    // With view_order at 0 both the list and the view refuse. The order is entered under the
    // signed-in user's name, so owning it does not help.
    void listNeedsTheRight()
    {
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_order"), 0);
        auto *list = new ActivityOrderList;
        Common::openActivity(list);
        settle();
        QVERIFY(list->showsNoAccess());
        auto *view = new ActivityViewOrder(order(1, QStringLiteral("x")));
        Common::openActivity(view);
        settle();
        QVERIFY(view->showsNoAccess());
    }

    // Compares an order without a phone number or address with one that has both, then tries the
    // contact choices and the removal from the view.
    void viewContactAddressAndRemove()
    {
        order(1, QStringLiteral("محلی"));
        // The number carries a space, a semicolon, letters and an equals sign on purpose: what
        // reaches the launcher must be 0912345 alone, since the rest would change the meaning of a
        // tel or sms address.
        order(2, QStringLiteral("آنلاین"),
              {{Order::MOBILE, "0912 345;x=y"}, {Order::ADDRESS, QStringLiteral("خیابان آزادی")}});
        auto *local = new ActivityViewOrder(1);
        Common::openActivity(local);
        settle();
        QCOMPARE(tableTitles(local),
                 (QStringList{"عنوان سفارش", "خریدار", "آدرس", "یادداشت", "اطلاعات بیشتر", "زمان"}));
        // An empty address copies nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        click(tableLine(local, QStringLiteral("آدرس")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!Common::currentSnackBar());
        Common::closePage(local);
        settle();

        auto *online = new ActivityViewOrder(2);
        Common::openActivity(online);
        settle();
        QVERIFY(tableTitles(online).contains(QStringLiteral("شماره تماس")));
        QVERIFY(keepShot(host->window(), QStringLiteral("order_view"), 0));
        click(tableLine(online, QStringLiteral("آدرس")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("خیابان آزادی"));
        QVERIFY(Common::currentSnackBar());
        click(tableLine(online, QStringLiteral("شماره تماس")));
        QVERIFY(tapRow(QStringLiteral("تماس")));
        QCOMPARE(launched, QStringList{"tel://0912345"});
        QVERIFY(!MyPopup::topmost());
        // Choosing the call closed the popup, so the phone line is clicked again to reach the
        // message choice.
        click(tableLine(online, QStringLiteral("شماره تماس")));
        QVERIFY(tapRow(QStringLiteral("پیامک")));
        QCOMPARE(launched.last(), QStringLiteral("sms:0912345&body="));

        // Removing asks first; leaving the question keeps the order and the view.
        online->findChild<QPushButton *>(QStringLiteral("removeOrder"))->click();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("حذف سفارش آنلاین"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف سفارش مطمئن هستید؟"));
        // Closing the question without an answer counts as no: both orders remain and the view is
        // still on top.
        closeDialogs();
        QCOMPARE(testdb::count(Order::TABLE, "remove = 0"), qint64(2));
        QCOMPARE(host->top<ActivityViewOrder>(), online);
        online->findChild<QPushButton *>(QStringLiteral("removeOrder"))->click();
        settle();
        QVERIFY(answer(QStringLiteral("بله")));
        QVERIFY(!host->top<ActivityViewOrder>());
        // The removed order can still be loaded by its id, with its title intact.
        QCOMPARE(Order::getInstance(2).TITLE, QStringLiteral("آنلاین"));
        QCOMPARE(testdb::count(Order::TABLE, "orderr_id = 2 AND remove = 1"), qint64(1));
    }

    // view_order at 2 lets the employee open another user's order, but edit_order at 1 does not
    // let him remove it. The refusal leaves the order unmarked and the view open.
    void viewRemoveNeedsTheEditRight()
    {
        order(1, QStringLiteral("دیگری"), {{"insert_by_user", "someone_else"}});
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_order"), 2);
        Access::setValue(QStringLiteral("edit_order"), 1);
        auto *view = new ActivityViewOrder(1);
        Common::openActivity(view);
        settle();
        // Called directly and not through the button, so the check is proved to sit in the removal
        // itself.
        view->remove();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        closeDialogs();
        QCOMPARE(testdb::count(Order::TABLE, "remove = 0"), qint64(1));
        QCOMPARE(host->top<ActivityViewOrder>(), view);
    }

    // The order becomes a sale at its own fees and counts, however the product is priced later,
    // and stays as it was, to be finalised again.
    void finalisedAsASaleExactlyAsOrdered()
    {
        // Puts the real sale editor in place of the recorder from init(), since this test needs
        // the invoice to be saved.
        SalesScreens::install();
        const qint64 buyer = DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("خریدار")}}, true);
        const qint64 tea =
            DB::insert(QStringLiteral("product"),
                       {{"name", QStringLiteral("چای")}, {"sell_price", 1000.0}, {"sell_price2", 1200.0}}, true);
        DB::insert(QStringLiteral("in_out"),
                   {{"product_id", tea}, {"store_id", qint64(1)}, {"input", 100.0}, {"price", 800.0}}, true);
        Inventory::updateNormalProduct(tea);
        // The order holds 3 units at 1200, the product's second price at the time, so the sale has
        // to come to 3 x 1200 = 3600.
        ListStruct line;
        line.product_id = tea;
        line.count = 3;
        line.fee = 1200;
        line.selectedPriceColumName = QStringLiteral("sell_price2");
        line.store_id = 1;
        const QString content = ListStruct::encode(QList<ListStruct>{line});
        order(5, QStringLiteral("چای"), {{Order::PERSON_ID, QString::number(buyer)}, {Order::CONTENT, content}});
        // Both prices rise after the order is stored. An editor that looked the price up again
        // would reach 3 x 6000 = 18000 or 3 x 5000 = 15000, and the amount check would catch it.
        DB::update(QStringLiteral("product"), {{"sell_price", 5000.0}, {"sell_price2", 6000.0}}, {{"product_id", tea}},
                   true);

        // The second pass shows that finalising does not use the order up: it gives another sale
        // with the same figures, so buy_sell holds as many rows as rounds done.
        for (int round = 1; round <= 2; ++round) {
            auto *view = new ActivityViewOrder(5);
            Common::openActivity(view);
            settle();
            view->findChild<QPushButton *>(QStringLiteral("finaliseOrder"))->click();
            settle();
            // The view closes first; the editor is the sale editor on the order.
            QVERIFY(!host->top<ActivityViewOrder>());
            auto *editor = host->top<ActivityAddOrEditBuySell>();
            QVERIFY(editor);
            QCOMPARE(editor->state().widget.buyer_id, buyer);
            QCOMPARE(editor->state().widget.seller_id, qint64(-1));
            // The id is read before saving, because the editor may be gone afterwards and the
            // checks below look the rows up by it.
            const qint64 sale = editor->state().invoiceId();
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            settle();
            closeDialogs();
            QCOMPARE(testdb::count("buy_sell", QStringLiteral("buy_sell_id = %1").arg(sale)), qint64(1));
            const QVariantMap header = testdb::row("buy_sell", QStringLiteral("buy_sell_id = %1").arg(sale));
            QCOMPARE(header.value("buyer_id").toLongLong(), buyer);
            QCOMPARE(header.value("amount").toDouble(), 3600.0);
            // The goods leave as output at the ordered fee. The opening 100 units are a separate
            // in_out row without this sale's id, so they do not match.
            const QVariantMap moved = testdb::row("in_out", QStringLiteral("buy_sell_id = %1").arg(sale));
            QCOMPARE(moved.value("price").toDouble(), 1200.0);
            QCOMPARE(moved.value("output").toDouble(), 3.0);
            QCOMPARE(testdb::count("buy_sell"), qint64(round));
            // Closing and opening the window drops whatever the save left on the page stack, so
            // the second round starts like the first.
            host->close();
            host->open(800, 700);
        }
        // The stored lines must be the same text as before, with fee 1200, and the order must not
        // be marked as removed.
        QCOMPARE(Order::getInstance(5).CONTENT, content);
        QCOMPARE(testdb::count(Order::TABLE, "orderr_id = 5 AND remove = 0"), qint64(1));
    }
};

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each. The
// class is defined in a source file, so the moc output has to be included after it.
QTEST_MAIN(tst_OrderScreens)
#include "tst_order_screens.moc"
