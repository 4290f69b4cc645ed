/*
 * Drives the invoice view, its action sheet, its lines table and its online link against a real
 * test database, and checks both what is shown and what is stored. Before each test or data row,
 * init makes a new account, a window, the screen registry entries and one customer; the tests then
 * insert invoices for that customer, open them by screen name and read the widgets back by title
 * or object name. Opened links are collected in a list instead of reaching a browser, and the link
 * test talks to a local server. Login, access and network settings are process-wide, so cleanup
 * puts them back.
 */
#include "NetTestEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Connectivity.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "sales/screens/ActivityViewBuySell.h"
#include "sales/screens/BuyListView.h"
#include "sales/screens/InvoiceViewScreens.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"
#include "ui/SegmentedControl.h"
#include "ui/Waiting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace testdb;
using drive::answer;
using drive::closeDialogs;
using drive::dialogText;
using drive::dialogTitle;
using drive::settle;
using Role = StandInServer::Role;

namespace {

// Compares the whole title, markup included, so a short title does not match a longer one that
// begins with it. Null means there is no such row, and several tests use that to prove a row
// absent.
MyTableLine *line(QWidget *root, const QString &title)
{
    for (MyTableLine *l : root->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return l;
    return nullptr;
}

// A missing row and a row without a value both give an empty string, so a comparison with an
// expected text fails instead of reading through null.
QString valueOf(const MyTableLine *l) { return l && l->row().value ? *l->row().value : QString(); }

// The texts of the rows of the topmost list dialog.
QStringList dialogRows()
{
    QStringList out;
    // Without an open dialog the list is empty. A message such as "nothing found" is a row too and
    // counts as one.
    if (MyPopupDialog *d = MyPopup::topmost())
        for (QWidget *r : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                out << t->sourceText();
    return out;
}

} // namespace

// The invoice view, its action sheet and its online link, driven headless through the registry.
class TestInvoiceView : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Grows over the whole run and is never reset, so each data row of a test also gets an account
    // name of its own.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // What the opener installed in init was asked to open, in order; emptied before each test.
    QList<QUrl> urls;

    // The other party of the invoices, inserted anew by init because each test has its own
    // account.
    qint64 customer = 0;

    // An invoice of one line of 1000 with the given payments ("600") and cheques ("400:3",
    // amount and state).
    qint64 invoice(bool sale, const QStringList &payments = {}, const QStringList &cheques = {}, KeyValues extra = {})
    {
        // The own side is stored as -1: a sale has the customer as buyer and -1 as seller, a
        // purchase the reverse. Payments and cheques follow the same direction, from buyer to
        // seller, and the quantity goes to output for a sale and to input for a purchase.
        KeyValues v{{"buyer_id", sale ? customer : qint64(-1)},
                    {"seller_id", sale ? qint64(-1) : customer},
                    {"date_time", "1405/09/24 - 10:30:00"}};
        // Further columns of the invoice row, such as a discount or a shipping status, are added
        // to the usual ones.
        v << extra;
        const qint64 id = DB::insert(Buy_Sell::TABLE, v, true);
        DB::insert("in_out",
                   {{"buy_sell_id", id},
                    {"name", "کالا"},
                    {sale ? "output" : "input", "1"},
                    {"fee", "1000"},
                    {"price", "1000"},
                    {"invoice_row_id", qint64(1)}},
                   true);
        for (const QString &p : payments)
            DB::insert("pay_recive",
                       {{"buy_sell_id", id},
                        {"payer_id", sale ? customer : qint64(-1)},
                        {"receiver_id", sale ? qint64(-1) : customer},
                        {"amount", p},
                        {"fund_acc_id", qint64(1)}},
                       true);
        // "400:3" is split at the colon into the amount "400", kept as text, and the state 3,
        // stored in is_passed.
        for (const QString &c : cheques)
            DB::insert("cheque",
                       {{"buy_sell_id", id},
                        {"payer_id", sale ? customer : qint64(-1)},
                        {"receiver_id", sale ? qint64(-1) : customer},
                        {"amount", c.section(u':', 0, 0)},
                        {"is_passed", c.section(u':', 1, 1).toLongLong()}},
                       true);
        return id;
    }
    // Goes through the registry as the rest of the program would. The page is looked up after
    // settling, and the result is null when the top page is of another type.
    ActivityViewBuySell *open(qint64 id)
    {
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{Buy_Sell::ID, id}});
        settle();
        return host->top<ActivityViewBuySell>();
    }
    void openSheet(qint64 id)
    {
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell.openBottomSheet"), {{Buy_Sell::ID, id}});
        settle();
    }
    // Joins the texts inside the box with spaces; a view without the box gives an empty string.
    static QString remainingShown(QWidget *view)
    {
        auto *box = view->findChild<QWidget *>(QStringLiteral("remaining"));
        QStringList parts;
        if (box)
            for (MyText *t : box->findChildren<MyText *>())
                parts << t->sourceText();
        return parts.join(u' ');
    }

private slots:
    // QtTest calls this before each data row as well. The account comes first because the customer
    // is inserted into its database, and the screens are registered before a test opens one by
    // name.
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("invoice_view_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        InvoiceViewScreens::install();
        Person::installLinks();
        customer = DB::insert("person", {{"name", "مشتری"}}, true);
        urls.clear();
        // Returning true reports the address as opened, so no browser is started.
        Common::setUrlOpener([this](const QUrl &u) {
            urls << u;
            return true;
        });
    }
    // Runs after a failed test too, so whatever that test left open or switched is undone here.
    // Sheet and dialogs are closed while their window still exists, the event loop then gets a
    // turn to finish deletions, and the account goes last because pages may use it until then.
    void cleanup()
    {
        MyBottomSheet::closeShown();
        closeDialogs();
        host.reset();
        settle();
        // The opener captures this object and the network provider may be the offline one, so
        // neither may stay installed for the next test.
        Common::setUrlOpener({});
        Common::setNetworkStatusProvider({});
        Login::setLogAsMarketer(false);
        // nullopt takes the right's value away rather than setting it to 0, which would deny
        // access.
        for (const char *r : {"view_sell", "view_buy", "edit_sell", "edit_buy", "admin"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        acc.reset();
    }

    // The line is worth 1000 in each case. The last column is the number of rows in the details
    // dialog, one for each payment and each cheque.
    void remaining_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QStringList>("cheques");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("details");
        // 1000 less 600 paid and a cheque of 400 in state 1 leaves 0, which is shown as a text
        // without an amount.
        QTest::newRow("settled by payments and cheques")
            << true << QStringList{"600"} << QStringList{"400:1"} << 0.0 << "تسویه شده" << 2;
        QTest::newRow("overpaid") << true << QStringList{"1200"} << QStringList{} << -200.0
                                  << "مانده از این فروش: " + Formater::formaterBold(-200) + " تومان" << 1;
        // The cheque in state 3 does not lower the remainder, so 1000 - 600 = 400 is still open,
        // yet the cheque is listed and makes the second detail row.
        QTest::newRow("a not-passed cheque") << true << QStringList{"600"} << QStringList{"400:3"} << 400.0
                                             << "مانده از این فروش: " + Formater::formaterBold(400) + " تومان" << 2;
        // 1000 - 250.5 = 749.5, with the wording for a purchase in place of a sale.
        QTest::newRow("purchase") << false << QStringList{"250.5"} << QStringList{} << 749.5
                                  << "مانده از این خرید: " + Formater::formaterBold(749.5) + " تومان" << 1;
    }
    void remaining()
    {
        QFETCH(bool, sale);
        QFETCH(QStringList, payments);
        QFETCH(QStringList, cheques);
        const qint64 id = invoice(sale, payments, cheques);
        // The invoice was inserted without an amount, so the 1000 read back after this call can
        // only come from its line.
        ActivityViewBuySell *view = open(id);
        QVERIFY(view);
        // Opening recomputes the stored totals.
        QCOMPARE(Buy_Sell::getInstance(id).amount, 1000.0);
        QTEST(view->state().remaining, "remaining");
        QTEST(remainingShown(view), "shown");
        // Every payment and cheque is in the details, the not-passed one too.
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("invoiceSummary")));
        // The row with the sum is itself what opens the details. It is titled as money received
        // for a sale and as money paid for a purchase.
        QTest::mouseClick(line(view, sale ? QStringLiteral("جمع دریافتی‌ها")
                                          : QStringLiteral("جمع پرداختی‌ها")),
                          Qt::LeftButton);
        settle();
        QCOMPARE(dialogTitle(), sale ? QStringLiteral("جزئیات دریافت‌ها")
                                     : QStringLiteral("جزئیات پرداخت‌ها"));
        QTEST(int(dialogRows().size()), "details");
    }

    // The details are opened here without the view. An empty result still puts one row in the
    // dialog, so the list is compared with that text and not with an empty list.
    void nothingPaidShowsNoDetails()
    {
        ActivityViewBuySell::showPaymentDetails(invoice(true));
        settle();
        QCOMPARE(dialogRows(), QStringList{QStringLiteral("موردی یافت نشد.")});
    }

    void saleAndPurchaseParts()
    {
        const qint64 purchase = invoice(false);
        ActivityViewBuySell *view = open(purchase);
        // A purchase has no shipping choice, no tracking code and no profit. The profit is checked
        // twice because a calculation that had already ended would not be pending either.
        QVERIFY(!view->findChild<SegmentedControl *>());
        QVERIFY(!line(view, QStringLiteral("کد پیگیری مرسوله")));
        QVERIFY(!view->profitPending());
        QVERIFY(!line(view, QStringLiteral("سود فروش")));
        openSheet(purchase);
        QCOMPARE(ScreenHost::sheetTitles(),
                 (QStringList{"چاپ فاکتور", "دریافتی جدید", "چک جدید", "ویرایش", "ارسال پیام", "حذف"}));
        // The first sheet has to go before the next opens, as the titles are read from the sheet
        // on screen.
        MyBottomSheet::closeShown();
        settle();
        // A sale has the six rows of a purchase and four more: the SMS panel, the online link, the
        // warehouse slip and the postal label. The order of the rows is compared too.
        openSheet(invoice(true));
        QCOMPARE(ScreenHost::sheetTitles(),
                 (QStringList{"ارسال پیامک (سامانه پیامکی)", "لینک آنلاین فاکتور", "چاپ فاکتور", "حواله انبار",
                              "چاپ برچسب پستی", "دریافتی جدید", "چک جدید", "ویرایش", "ارسال پیام", "حذف"}));
    }

    void missingInvoiceSheet()
    {
        // Ids start above 0, so this names no invoice: a snack bar must say so and no sheet may
        // open.
        openSheet(0);
        QVERIFY(!MyBottomSheet::shown());
        auto *snack = Common::currentSnackBar();
        QVERIFY(snack);
        bool found = false;
        for (MyText *t : snack->findChildren<MyText *>())
            found = found || t->sourceText() == QStringLiteral("سند فروش یافت نشد.");
        // The message is looked for in both kinds of text widget, so the test does not depend on
        // which one the snack bar uses.
        for (QLabel *t : snack->findChildren<QLabel *>())
            found = found || t->text() == QStringLiteral("سند فروش یافت نشد.");
        QVERIFY(found);
    }

    // A discount is either an amount or a percentage, and the title tells which. Without a
    // discount the amount row is shown with 0.
    void discountRows_data()
    {
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::newRow("none") << "0"
                              << "0"
                              << "تخفیف کلی" << Formater::formaterBold(0) + " تومان";
        QTest::newRow("amount") << "150"
                                << ""
                                << "تخفیف کلی" << Formater::formaterBold(150) + " تومان";
        // 10 percent of the 1000 line is 100, so the row shows the rate in bold and the amount in
        // brackets.
        QTest::newRow("percentage") << ""
                                    << "10"
                                    << "تخفیف"
                                    << Formater::formaterBold(10) + " درصد  (" + Formater::formater(100) + " تومان) ";
    }
    void discountRows()
    {
        QFETCH(QString, off);
        QFETCH(QString, percent);
        QFETCH(QString, title);
        ActivityViewBuySell *view = open(invoice(true, {}, {}, {{"off", off}, {"off_percent", percent}}));
        const MyTableLine *l = line(view, title);
        QVERIFY(l);
        QTEST(valueOf(l), "value");
        // The other title must be missing, so the two kinds are never shown together. This relies
        // on line() comparing whole titles, because one title is the beginning of the other.
        QVERIFY(!line(view, title == QStringLiteral("تخفیف") ? QStringLiteral("تخفیف کلی") : QStringLiteral("تخفیف")));
    }

    void shippingStatus()
    {
        // Status 5 belongs to none of the segments, so the control starts with nothing chosen,
        // which it reports as -1.
        const qint64 id = invoice(true, {}, {}, {{"send_status", qint64(5)}});
        ActivityViewBuySell *view = open(id);
        auto *segments = view->findChild<SegmentedControl *>(QStringLiteral("sendStatus"));
        QVERIFY(segments);
        QCOMPARE(segments->chosen(), -1);
        // Inserting and opening may have started a sync already; from here on only the click is
        // counted.
        acc->resetSyncStarts();
        // The segment at index 2 stores status 7, so the stored value is not the index of the
        // button.
        segments->button(2)->click();
        settle();
        QCOMPARE(Buy_Sell::getInstance(id).send_status, qint64(7));
        QCOMPARE(row("buy_sell", QStringLiteral("buy_sell_id = %1").arg(id)).value("update_by_user").toString(),
                 acc->user);
        QVERIFY(acc->syncStarts() > 0);
        // Looked up again because the change may have rebuilt the control, and the old pointer
        // would then dangle.
        QCOMPARE(view->findChild<SegmentedControl *>(QStringLiteral("sendStatus"))->chosen(), 2);
    }

    // Each row starts from the stored code "OLD". Spaces alone are trimmed to an empty code, which
    // clears it, while cancelling leaves it as it was.
    void trackingCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed") << "  TRK-1 " << true << "TRK-1";
        QTest::newRow("spaces only") << "   " << true << "";
        QTest::newRow("cancelled") << "TRK-9" << false << "OLD";
    }
    void trackingCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(QString, stored);
        const qint64 id = invoice(true, {}, {}, {{"tracking_code", "OLD"}});
        ActivityViewBuySell *view = open(id);
        // True when the row holds a button in place of the code. The page is fetched on each call,
        // so it also works after a save has redrawn it.
        const auto editShown = [this] {
            const MyTableLine *l = line(host->top(), QStringLiteral("کد پیگیری مرسوله"));
            return l && qobject_cast<QToolButton *>(l->row().valueWidget);
        };
        QVERIFY(!editShown());
        view->editTrackingCodePopup();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("ویرایش کد پیگیری مرسوله"));
        auto *edit = MyPopup::topmost()->findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->clear();
        // 70 characters are typed and 64 stay, which is the longest code the field takes.
        QTest::keyClicks(edit, QString(70, u'7'));
        QCOMPARE(edit->text().size(), 64);
        edit->clear();
        QTest::keyClicks(edit, typed);
        settle();
        QVERIFY(answer(save ? QStringLiteral("ذخیره") : QStringLiteral("لغو")));
        QCOMPARE(Buy_Sell::getInstance(id).tracking_code, stored);
        // The button comes back only when the stored code is empty, as in the row with spaces
        // only.
        QCOMPARE(editShown(), stored.isEmpty());
    }

    void profit_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::newRow("owner") << false;
        QTest::newRow("employee") << true;
    }
    void profit()
    {
        QFETCH(bool, employee);
        // Bought at 1000, sold at 600: a loss of 400.
        const qint64 product = DB::insert("product", {{"name", "کالا"}, {"unit", "عدد"}}, true);
        // This line belongs to no invoice: it brings one piece into the store and gives the
        // product its cost of 1000.
        DB::insert(
            "in_out",
            {{"product_id", product}, {"store_id", qint64(1)}, {"input", "1"}, {"fee", "1000"}, {"price", "1000"}},
            true);
        const qint64 id = DB::insert(Buy_Sell::TABLE, {{"buyer_id", customer}, {"seller_id", qint64(-1)}}, true);
        DB::insert("in_out",
                   {{"buy_sell_id", id},
                    {"product_id", product},
                    {"store_id", qint64(1)},
                    {"output", "1"},
                    {"fee", "600"},
                    {"price", "600"},
                    {"invoice_row_id", qint64(1)}},
                   true);
        Login::setLogAsMarketer(employee);
        // Right 2 lets the employee open the sale. With 0 the page would be denied, and the test
        // would no longer show that the profit alone is hidden.
        Access::setValue("view_sell", 2);
        ActivityViewBuySell *view = open(id);
        QVERIFY(view && !view->isDenied());
        // For an employee no calculation is started at all, so there is nothing to wait for.
        if (employee) {
            QVERIFY(!view->profitPending());
            QVERIFY(!line(view, QStringLiteral("ضرر فروش")) && !line(view, QStringLiteral("سود فروش")));
            return;
        }
        // The profit arrives after the page is shown. The page is asked for on each try and once
        // more afterwards, since the one first returned may have been replaced.
        QTRY_VERIFY_WITH_TIMEOUT(!host->top<ActivityViewBuySell>()->profitPending(), 10000);
        settle();
        view = host->top<ActivityViewBuySell>();
        // 600 - 1000 = -400. The row shows it without the sign, because the title already says
        // loss and the red markup sets it apart.
        QCOMPARE(view->state().profit->toDouble(), -400.0);
        const MyTableLine *loss = line(view, QStringLiteral("<red>ضرر فروش<//red>"));
        QVERIFY(loss);
        QCOMPARE(valueOf(loss),
                 QStringLiteral("<red>") + Formater::formaterBold(400) + QStringLiteral("<//red> تومان"));
    }

    // A sale stored with more digits than a double holds, or paid by such a payment or cheque:
    // its profit, its payment and cheque sums and what remains keep every digit.
    void longTotals_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QStringList>("cheques");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("chequeSum");
        QTest::addColumn<QString>("remaining");
        // The price has 23 digits, while a double keeps about 16. Taking off the cost of 1000
        // gives the profit, and taking off the payment of 1000 gives the same number as the
        // remainder; through a double the last digits would be wrong.
        QTest::newRow("long price") << "99999999999999999999999" << QStringList{"1000"} << QStringList{}
                                    << "99,999,999,999,999,999,998,999"
                                    << "1,000"
                                    << "0"
                                    << "99,999,999,999,999,999,998,999";
        // The payments add up to 10^23 + 1 and the cheques, in states 1 and 2, to 10^23 + 3. 1500
        // less both is -(2 * 10^23 - 1496), the remainder written here. The profit stays 1500 -
        // 1000 = 500.
        QTest::newRow("long payment and cheque") << "1500" << QStringList{"99999999999999999999999", "2"}
                                                 << QStringList{"99999999999999999999998:1", "5:2"} << "500"
                                                 << "100,000,000,000,000,000,000,001"
                                                 << "100,000,000,000,000,000,000,003"
                                                 << "-199,999,999,999,999,999,998,504";
        // Ordinary amounts must come out the same way: 1500.5 - 1000 = 500.5 profit and 1500.5 -
        // 250.5 - 100 = 1,150 remaining, without a trailing fraction.
        QTest::newRow("short ones") << "1500.5" << QStringList{"250.5"} << QStringList{"100:1"} << "500.5"
                                    << "250.5"
                                    << "100"
                                    << "1,150";
    }
    void longTotals()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, payments);
        QFETCH(QStringList, cheques);
        // The expected amounts stay text from the data row to the comparison, so the test itself
        // rounds nothing.
        const auto money = [](const QString &shown) -> QString { return Test::bold(shown) + u' ' + G::currency(); };
        // Bought at 1000; sold at the price.
        const qint64 product = DB::insert("product", {{"name", "کالا"}, {"unit", "عدد"}}, true);
        DB::insert(
            "in_out",
            {{"product_id", product}, {"store_id", qint64(1)}, {"input", "1"}, {"fee", "1000"}, {"price", "1000"}},
            true);
        const qint64 id = DB::insert(Buy_Sell::TABLE, {{"buyer_id", customer}, {"seller_id", qint64(-1)}}, true);
        DB::insert("in_out",
                   {{"buy_sell_id", id},
                    {"product_id", product},
                    {"store_id", qint64(1)},
                    {"output", "1"},
                    {"fee", price},
                    {"price", price},
                    {"invoice_row_id", qint64(1)}},
                   true);
        // Amounts are handed over as text here and for the cheques; a double would lose the digits
        // before they reached the database.
        for (const QString &p : payments)
            DB::insert("pay_recive",
                       {{"buy_sell_id", id},
                        {"payer_id", customer},
                        {"receiver_id", qint64(-1)},
                        {"amount", p},
                        {"fund_acc_id", qint64(1)}},
                       true);
        for (const QString &c : cheques)
            DB::insert("cheque",
                       {{"buy_sell_id", id},
                        {"payer_id", customer},
                        {"receiver_id", qint64(-1)},
                        {"amount", c.section(u':', 0, 0)},
                        {"is_passed", c.section(u':', 1, 1).toLongLong()}},
                       true);
        ActivityViewBuySell *view = open(id);
        QVERIFY(view && !view->isDenied());
        QTRY_VERIFY_WITH_TIMEOUT(!host->top<ActivityViewBuySell>()->profitPending(), 10000);
        settle();
        view = host->top<ActivityViewBuySell>();
        QFETCH(QString, profit);
        QFETCH(QString, paid);
        QFETCH(QString, chequeSum);
        QFETCH(QString, remaining);
        QCOMPARE(valueOf(line(view, QStringLiteral("سود فروش"))), money(profit));
        QCOMPARE(valueOf(line(view, QStringLiteral("جمع دریافتی‌ها"))), money(paid));
        QCOMPARE(valueOf(line(view, QStringLiteral("جمع چک‌ها"))), money(chequeSum));
        QCOMPARE(remainingShown(view), QStringLiteral("مانده از این فروش: ") + money(remaining));
    }

    void removalAndRights()
    {
        const qint64 id = invoice(true, {"300"});
        // An employee without the right to see sales, or seeing only their own.
        Login::setLogAsMarketer(true);
        // Right 0 refuses any sale, so it is tried while the invoice is still the account's own.
        // Right 1 refuses only the sales of others, so the invoice is given another author first.
        for (int right : {0, 1}) {
            Access::setValue("view_sell", right);
            if (right == 1)
                DB::db().exec(
                    QStringLiteral("UPDATE buy_sell SET insert_by_user = 'another' WHERE buy_sell_id = %1").arg(id));
            QVERIFY(open(id)->isDenied());
            // The refused page is closed so that the next open is judged on a page of its own.
            Common::closePage(host->top());
            settle();
        }
        // Removal asks for the edit right first.
        Access::setValue("view_sell", 2);
        Access::setValue("edit_sell", 0);
        openSheet(id);
        // The row can be tapped without the edit right, but the invoice must still be there
        // afterwards.
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف")));
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id)), 1);
        MyBottomSheet::closeShown();
        closeDialogs();

        Access::setValue("edit_sell", 2);
        ActivityViewBuySell *view = open(id);
        // Becomes null when the page is destroyed, which tells at the end that the removal also
        // closed the view.
        QPointer<ActivityViewBuySell> guard(view);
        QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("moreButton")), Qt::LeftButton);
        settle();
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف")));
        QCOMPARE(dialogTitle(), QStringLiteral("حذف فروش"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("بله")));
        // Removal sets a flag and keeps the row, so the counts ask for rows with remove = 0. The
        // payment of 300 must go together with its invoice.
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id)), 0);
        QCOMPARE(count("pay_recive", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id)), 0);
        // Retried because the page is deleted later, from the event loop.
        QTRY_VERIFY(!guard);
    }

    void sheetAnswersTheLists()
    {
        const qint64 id = invoice(true);
        QStringList results;
        // The sheet is opened the way a list does it, with a callback for the outcome. Comparing
        // the whole list proves that "deleted" is reported once and nothing else is.
        ScreenHooks::open(
            QStringLiteral("ActivityViewBuySell.openBottomSheet"),
            ScreenHooks::withResult({{Buy_Sell::ID, id}}, [&](const QVariant &r) { results << r.toString(); }));
        settle();
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف")));
        QVERIFY(answer(QStringLiteral("بله")));
        QCOMPARE(results, QStringList{QStringLiteral("deleted")});
    }

    void linesTable()
    {
        // No live line: the empty text and no print button.
        const qint64 empty = DB::insert(Buy_Sell::TABLE, {{"buyer_id", customer}, {"seller_id", qint64(-1)}}, true);
        // Either the invoice id or the return id is given and the other is 0. The pointer owns the
        // widget although it has a parent: deleting a child first takes it out of its parent, so
        // it is not deleted twice.
        std::unique_ptr<QWidget> none(BuyListView::getBuyListAsView(empty, 0, host->window()));
        QCOMPARE(none->objectName(), QStringLiteral("buyListEmpty"));
        QVERIFY(!none->findChild<QWidget *>(QStringLiteral("buyListPrint")));
        // An invoice with tax has the discount and tax columns; a return neither.
        const qint64 taxed = invoice(true, {}, {}, {{"have_tax", qint64(1)}});
        std::unique_ptr<QWidget> table(BuyListView::getBuyListAsView(taxed, 0, host->window()));
        QVERIFY(table->findChild<QWidget *>(QStringLiteral("buyListPrint")));
        // Cell names end in the column, counted from 0, so cell_0_7 without cell_0_8 means eight
        // columns.
        QVERIFY(table->findChild<QWidget *>(QStringLiteral("cell_0_7")));
        QVERIFY(!table->findChild<QWidget *>(QStringLiteral("cell_0_8")));
        const qint64 back = DB::insert("back_buy_sell", {{"buyer_id", customer}, {"seller_id", qint64(-1)}}, true);
        DB::insert("in_out",
                   {{"back_buy_sell_id", back},
                    {"name", "کالا"},
                    {"input", "1"},
                    {"fee", "1000"},
                    {"tax", "9"},
                    {"invoice_row_id", qint64(1)}},
                   true);
        std::unique_ptr<QWidget> returned(BuyListView::getBuyListAsView(0, back, host->window()));
        // Six columns, although the line has a tax of 9: the two missing are the discount and the
        // tax.
        QVERIFY(returned->findChild<QWidget *>(QStringLiteral("cell_0_5")));
        QVERIFY(!returned->findChild<QWidget *>(QStringLiteral("cell_0_6")));
    }

    void invoiceLink()
    {
        NetTestEnv net;
        QVERIFY2(net.ok(), qPrintable(net.error()));
        installConnectionErrorPresenter();
        StandInServer::AccountState a;
        // The same name and password go to the server's account and to the login below, so the
        // first request is accepted.
        a.userName = acc->user;
        a.password = QStringLiteral("secret-pw-84");
        net.server().addAccount(a);
        Login::setLoginUserName(acc->user);
        Login::setServer(net.server().host(Role::Account));
        Login::setLoginPassword(a.password);
        // A message handler is a plain function pointer and its lambda can capture nothing, so the
        // list is static. It outlives the test and is cleared before use.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { logged << m; });
        const qint64 id = invoice(true);
        const QString action = QStringLiteral("add_invoice_online");
        // One whole round: open the sheet, tap the link row and wait until the overlay is gone. By
        // then the sheet has to be closed and a dialog, if there is one, is on screen.
        const auto ask = [&] {
            openSheet(id);
            QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("لینک آنلاین فاکتور")));
            QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 15000);
            settle();
            QVERIFY(!MyBottomSheet::shown());
        };

        ask();
        // The expected address is made of the server's host, the user name and the invoice id, in
        // that order.
        const QString link =
            QStringLiteral("https://%1/i/%2/%3").arg(net.server().host(Role::Account), acc->user).arg(id);
        QCOMPARE(dialogTitle(), QStringLiteral("لینک فاکتور"));
        QCOMPARE(dialogText(), QStringLiteral("لینک : \n") + link);
        QVERIFY(answer(QStringLiteral("مشاهده")));
        QTRY_COMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toString(), link);
        // A single request may have gone out, carrying the invoice id and the login as form
        // fields.
        const auto req = net.server().requests(Role::Account, action);
        QCOMPARE(req.size(), 1);
        QCOMPARE(req.first().http.path, QStringLiteral("/app/zolvani/invoice.php"));
        QCOMPARE(req.first().http.field(QStringLiteral("buy_sell_id")), QString::number(id));
        QCOMPARE(req.first().http.field(QStringLiteral("username")), acc->user);
        QCOMPARE(req.first().http.field(QStringLiteral("password")), a.password);
        closeDialogs();

        // Refused.
        Login::setLoginPassword(QStringLiteral("wrong"));
        ask();
        QCOMPARE(dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(dialogText(), QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."));
        closeDialogs();
        // The right password is put back for the rounds that follow.
        Login::setLoginPassword(a.password);

        // A body that is no https address: shown and copied, never opened.
        net.server().script(Role::Account, action, 0, StandInServer::Reply::text("http://elsewhere.example/x"));
        ask();
        QCOMPARE(dialogText(), QStringLiteral("لینک : \nhttp://elsewhere.example/x"));
        QVERIFY(answer(QStringLiteral("مشاهده")));
        // Leaves time for a late call of the opener; the count then still stands at 1, from the
        // first link.
        QTest::qWait(20);
        QCOMPARE(urls.size(), 1);
        closeDialogs();
        net.server().script(Role::Account, action, 0, StandInServer::Reply::text("http://elsewhere.example/x"));
        ask();
        QVERIFY(answer(QStringLiteral("کپی")));
        // Only the address is copied, without the label that precedes it in the dialog.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://elsewhere.example/x"));
        closeDialogs();

        // 500: the error with its code; a time-out: nothing.
        net.server().script(Role::Account, action, 0, StandInServer::Reply::text("x", 500));
        ask();
        QCOMPARE(dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(dialogText(), QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید. .Code: 500"));
        closeDialogs();
        net.server().script(Role::Account, action, 0, StandInServer::Reply::stall(5000));
        // The reply is held back for 5 seconds, well within the 15 that ask waits for the overlay
        // to go.
        ask();
        QVERIFY(!MyPopup::topmost());

        // No network: the message, and the overlay gone.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        ask();
        QCOMPARE(dialogText(), QStringLiteral("اتصال به اینترنت یافت نشد."));
        closeDialogs();
        // The former handler returns before the log is searched, so the list no longer grows while
        // it is read and a failure is reported as usual. None of the messages collected over all
        // the rounds may contain the password.
        qInstallMessageHandler(previous);
        for (const QString &m : std::as_const(logged))
            QVERIFY2(!m.contains(a.password), qPrintable(m));
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestInvoiceView)
#include "tst_invoice_view.moc"
