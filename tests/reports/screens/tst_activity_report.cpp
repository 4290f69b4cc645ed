// The transaction report screen driven by its widgets on a fixed day (1403/01/10): the period
// segments and the range row, the kind boxes, the cells of attached invoices and passed-on
// cheques, the summaries, the registry's arguments, the rows' documents and sheets, the order
// flipped from the header, stopping a gathering, and the view without the report right.
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "TempEnv.h"
#include "TestAccount.h"

#include "account/Access.h"
#include "core/ExportHelper.h"
#include "settings/screens/ExportDialog.h"
#include "settings/screens/ExportFlow.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/Markup.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "reports/EntityReportTexts.h"
#include "reports/screens/ActivityReport.h"
#include "reports/screens/ReportsScreens.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/SegmentedControl.h"
#include "ui/Waiting.h"

#include <QAbstractButton>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QtTest>

using namespace EntityReport;

namespace {

// The tests give the keys themselves, so they can compare shown ids with fixed numbers.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// One time of day for all rows, so their order follows from the date alone.
QString at(const QString &date) { return date + QStringLiteral(" - 10:00:00"); }

// Writes to account 2. The table name also yields the key column, so "withdrawal" as the last
// argument makes a withdrawal with withdrawal_id.
void deposit(qint64 id, const QString &date, double price, const QString &table = QStringLiteral("deposit"))
{
    put(table, {{table + QStringLiteral("_id"), id},
                {QStringLiteral("fund_acc_id"), qint64(2)},
                {QStringLiteral("price"), price},
                {QStringLiteral("date_time"), at(date)}});
}

// A document with one line worth its amount: the person's recount (which sums the lines
// again) leaves it as it is.
void document(const QString &table, qint64 id, qint64 buyer, qint64 seller, double amount, const QString &date)
{
    put(table, {{table + QStringLiteral("_id"), id},
                {QStringLiteral("buyer_id"), buyer},
                {QStringLiteral("seller_id"), seller},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("date_time"), at(date)}});
    // The line refers to its document by the document's own key column, such as buy_sell_id. One
    // unit at a fee equal to the amount makes the recounted sum the same as the stored one.
    put(QStringLiteral("in_out"), {{table + QStringLiteral("_id"), id},
                                   {QStringLiteral("output"), 1.0},
                                   {QStringLiteral("price"), amount},
                                   {QStringLiteral("fee"), amount},
                                   {QStringLiteral("date_time"), at(date)}});
}

// Finds a kind box by its visible label and returns null when there is none. The labels used in
// the tests are those of the entity that is open.
MyCheckBox *box(ActivityReport *s, const QString &label)
{
    for (MyCheckBox *b : s->checkBoxes())
        if (b->options().text == label)
            return b;
    return nullptr;
}

} // namespace

// Each test starts from init(), which sets up a new account, the fixed day and an empty host, then
// fills the tables and opens the report through the screen registry. Rows must be written before
// open(), or be followed by a new gathering, because the screen shows what its last gathering
// found. Gathering runs in the background, so checks come after waitFor().
class tst_ActivityReport : public QObject
{
    Q_OBJECT
    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // Calls to the screens replaced by fake(), in the order they came, with their arguments.
    QList<QPair<QString, ScreenHooks::Args>> opened;

    // Goes through the registry as the program does. The result is null when the registry did not
    // put a report on top, which registryArguments() relies on.
    ActivityReport *open(const ScreenHooks::Args &args)
    {
        ScreenHooks::open(QStringLiteral("ActivityReport"), args);
        ActivityReport *s = host->top<ActivityReport>();
        if (s)
            waitFor(s);
        return s;
    }
    // Until the gathering has ended, and the one a person's recount may start after it.
    static void waitFor(ActivityReport *s)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!s->busy(), 10000);
        // A recount starts its gathering a little after the first has ended, and busy() is false
        // in between. The pause gives it time to begin, so that the second wait can catch it.
        QTest::qWait(120);
        QTRY_VERIFY_WITH_TIMEOUT(!s->busy(), 10000);
        drive::settle();
    }
    void fake(const QString &name)
    {
        ScreenHooks::set(name, [this, name](const ScreenHooks::Args &args, std::function<void()>) {
            opened.append({name, args});
        });
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("activity_report_%1").arg(++serial));
        // The Jalali day 1403/01/10 at noon; the captions and the periods are counted back from
        // it.
        const QDateTime today(MyDate::jalali().dateFromParts(1403, 1, 10), QTime(12, 0));
        MyDate::setClock([today] { return today; });
        // Sort order and attachment are kept preferences. Some tests change them, so both go back
        // to their defaults before a screen reads them.
        MyPreferences::getPrefrences().remove(QLatin1String(sortPreference));
        MyPreferences::getPrefrences().remove(QLatin1String(mergePreference));
        host = std::make_unique<ScreenHost>(QSize(900, 800));
        // Registers the report under its name; without this open() would find no handler. It is
        // repeated for each test because cleanup() clears the hooks.
        ReportsScreens::install();
        opened.clear();
    }
    void cleanup()
    {
        drive::closeDialogs();
        // The screen goes first and its pending events are run, before the clock, the hooks and
        // the account it works with are taken away.
        host.reset();
        drive::settle();
        // Undoes what withoutTheRight() sets. Being here and not in that test, it also runs when a
        // check there fails.
        Login::setLogAsMarketer(false);
        Access::setValue(QStringLiteral("view_report_part"), std::nullopt);
        MyDate::setClock({});
        ScreenHooks::reset();
        acc.reset();
    }

    void periods_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("caption");
        // An id of 0 is the opening row, which carries the balance from before the period. "All"
        // has nothing before it, hence no such row and no caption.
        QTest::addColumn<QList<qint64>>("rows");
        QTest::newRow("all") << 0 << "" << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("today") << 1 << "1403/01/10 تا 1403/01/10" << QList<qint64>{0, 4};
        // Seven days with today included: the 4th to the 10th.
        QTest::newRow("last week") << 2 << "1403/01/04 تا 1403/01/10" << QList<qint64>{0, 3, 4};
        // The same day one month back, 12/10 of the year before. It counts as inside, while the
        // deposit of 12/09 goes into the opening row.
        QTest::newRow("last month, over the year end") << 3 << "1402/12/10 تا 1403/01/10" << QList<qint64>{0, 2, 3, 4};
    }
    void periods()
    {
        QFETCH(int, segment);
        QFETCH(QString, caption);
        QFETCH(QList<qint64>, rows);
        // The dates sit on the edges: one day before the month, the first day of the month, the
        // first day of the week, and today. A limit wrong by one day changes the rows.
        deposit(1, QStringLiteral("1402/12/09"), 10);
        deposit(2, QStringLiteral("1402/12/10"), 20);
        deposit(3, QStringLiteral("1403/01/04"), 30);
        deposit(4, QStringLiteral("1403/01/10"), 40);
        ActivityReport *s = open({{QStringLiteral("fund_acc_id"), qint64(2)}});
        QVERIFY(s);
        // The click starts a new gathering, also for a segment that only narrows the dates.
        s->segments()->button(segment)->click();
        waitFor(s);
        QCOMPARE(s->caption(), caption);
        QList<qint64> ids;
        for (const Struct &r : s->state().shownRows)
            ids << r.id;
        QCOMPARE(ids, rows);
        QVERIFY(!s->rangeShown());
    }

    void rangeUntilCompute()
    {
        deposit(1, QStringLiteral("1403/01/02"), 10);
        deposit(2, QStringLiteral("1403/01/05"), 20);
        ActivityReport *s = open({{QStringLiteral("fund_acc_id"), qint64(2)}});
        // The last segment shows the date fields and clears the list, but waits for the compute
        // button before it gathers.
        s->segments()->button(4)->click();
        drive::settle();
        QVERIFY(s->rangeShown());
        QVERIFY(s->showsEmpty());
        // Remembered so that the refused range can be shown to start no gathering.
        const int before = s->gatherings();
        // The start is later than the end, which must bring the warning and leave the report
        // alone.
        s->fromField()->setText(QStringLiteral("1403/01/06"));
        s->toField()->setText(QStringLiteral("1403/01/03"));
        s->computeButton()->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(),
                 QStringLiteral(
                     "تاریخ شروع نمی‌تواند از تاریخ پایان بزرگتر باشد."));
        drive::closeDialogs();
        QCOMPARE(s->gatherings(), before);
        s->fromField()->setText(QStringLiteral("1403/01/03"));
        s->toField()->setText(QStringLiteral("1403/01/09"));
        s->computeButton()->click();
        waitFor(s);
        QCOMPARE(s->state().shownRows.size(), 2); // the opening row and the deposit of the 5th
        // The 10 comes from the deposit of 1403/01/02, one day before the range starts.
        QCOMPARE(s->state().shownRows.first().fundBalance, 10.0);
        QCOMPARE(s->caption(), QStringLiteral("1403/01/03 تا 1403/01/10"));
        s->segments()->button(0)->click();
        waitFor(s);
        // Two rows again, but different ones: both deposits, and no opening row because nothing is
        // cut off.
        QCOMPARE(s->state().shownRows.size(), 2);
        QVERIFY(s->caption().isEmpty());
    }

    // With attachment on: the purchase with what was paid for it; a cheque passed on to the
    // person; "همه" stays ticked while the others are unticked.
    void personCellsAndBoxes()
    {
        // Has to be set before the screen is opened, as it decides whether payments are shown
        // inside their invoice or as rows of their own.
        MyPreferences::getPrefrences().setBool(QLatin1String(mergePreference), true);
        put(QStringLiteral("person"),
            {{QStringLiteral("person_id"), qint64(5)}, {QStringLiteral("name"), QStringLiteral("رضا")}});
        // The shop is the buyer and the person the seller, so it shows as a purchase.
        document(QStringLiteral("buy_sell"), 11, -1, 5, 500, QStringLiteral("1403/01/02"));
        put(QStringLiteral("pay_recive"), {{QStringLiteral("pay_recive_id"), qint64(21)},
                                           {QStringLiteral("payer_id"), qint64(-1)},
                                           {QStringLiteral("receiver_id"), qint64(5)},
                                           {QStringLiteral("amount"), 200.0},
                                           {QStringLiteral("buy_sell_id"), qint64(11)},
                                           {QStringLiteral("date_time"), at(QStringLiteral("1403/01/03"))}});
        // Person 8 gave this cheque to the shop, which passed it on to person 5. For person 5 it
        // therefore counts as a cheque paid by the shop.
        put(QStringLiteral("cheque"), {{QStringLiteral("cheque_id"), qint64(31)},
                                       {QStringLiteral("payer_id"), qint64(8)},
                                       {QStringLiteral("receiver_id"), qint64(-1)},
                                       {QStringLiteral("transfer_to_id"), qint64(5)},
                                       {QStringLiteral("amount"), 70.0},
                                       {QStringLiteral("is_passed"), qint64(0)},
                                       {QStringLiteral("due_date"), QStringLiteral("1403/02/01")},
                                       {QStringLiteral("cheque_number"), QStringLiteral("9")},
                                       {QStringLiteral("date_time"), at(QStringLiteral("1403/01/04"))}});
        ActivityReport *s = open({{QStringLiteral("person_id"), qint64(5)}});
        QCOMPARE(s->getTitle(), QStringLiteral("معاملات رضا"));
        // Three records but two rows: the payment of 200 names invoice 11 and moves into that
        // row's text.
        QCOMPARE(s->state().shownRows.size(), 2);
        const QStringList purchase = s->rowCells(0);
        QCOMPARE(purchase.at(0), QStringLiteral("خرید"));
        QVERIFY2(purchase.at(1).contains(QStringLiteral("500")), qPrintable(purchase.at(1)));
        QVERIFY(purchase.at(4).startsWith(QStringLiteral("پرداخت:\n")));
        QVERIFY(purchase.at(4).contains(QStringLiteral("200")));
        const QStringList cheque = s->rowCells(1);
        QCOMPARE(cheque.at(0), QStringLiteral("چک پرداختی"));
        // The cell holds markup, so it is stripped before the exact text is compared.
        QCOMPARE(Markup::stripTags(cheque.at(4)), QStringLiteral("سررسید: 1403/02/01\n (واگذار شده)\nشماره چک: 9"));
        QVERIFY(cheque.at(3).startsWith(QStringLiteral("1403/01/04\n10:00:00\n")));

        const QStringList labels{"فروش", "خرید", "دریافت", "پرداخت", "برگشت از فروش", "برگشت از خرید"};
        for (const QString &l : labels) {
            MyCheckBox *b = box(s, l);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Unticking single boxes does not untick this one, even when none of them is left on.
        QVERIFY(box(s, QStringLiteral("همه"))->value());
        QVERIFY(s->state().shownRows.isEmpty());
        QVERIFY(s->showsEmpty());
        // The payment box brings back the cheque that was passed on. The payment of 200 stays
        // away, as it belongs to the purchase, which is still hidden.
        QTest::mouseClick(box(s, QStringLiteral("پرداخت")), Qt::LeftButton);
        QCOMPARE(s->state().shownRows.size(), 1);
        QCOMPARE(s->state().shownRows.first().id, qint64(31));
        // "همه" sets all of them.
        QTest::mouseClick(box(s, QStringLiteral("همه")), Qt::LeftButton);
        // This box was still ticked, so the first click turned everything off and this second one
        // turns everything on.
        QTest::mouseClick(box(s, QStringLiteral("همه")), Qt::LeftButton);
        QCOMPARE(s->state().shownRows.size(), 2);
        for (const QString &l : labels)
            QVERIFY(box(s, l)->value());
    }

    // Deposits and withdrawals are added up apart: 100 + 50 = 150 in, 30 out, with no net figure.
    void accountSummary()
    {
        deposit(1, QStringLiteral("1403/01/02"), 100);
        deposit(2, QStringLiteral("1403/01/03"), 50);
        deposit(3, QStringLiteral("1403/01/04"), 30, QStringLiteral("withdrawal"));
        ActivityReport *s = open({{QStringLiteral("fund_acc_id"), qint64(2)}});
        s->showSummury();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خلاصه : "));
        QCOMPARE(Markup::stripTags(drive::dialogText()), QStringLiteral("کل واریز : 150\nکل برداشت : 30\n"));
        // The text before stripping must carry the total in the bold form that the formatter
        // gives.
        QVERIFY(drive::dialogText().contains(Formater::formaterBold(150)));
    }

    // A product: unticking the inputs keeps the opening row; the summary counts sub units in
    // main units.
    void productSummary()
    {
        // One main unit holds 12 sub units, which is what the summary divides by.
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1)}, {QStringLiteral("zarib"), 12.0}});
        // Six sub units out, worth 6 / 12 = 0.5 main units.
        put(QStringLiteral("in_out"), {{QStringLiteral("in_out_id"), qint64(7)},
                                       {QStringLiteral("product_id"), qint64(1)},
                                       {QStringLiteral("output"), 6.0},
                                       {QStringLiteral("is_sub"), qint64(1)},
                                       {QStringLiteral("date_time"), at(QStringLiteral("1403/01/09"))}});
        put(QStringLiteral("in_out"), {{QStringLiteral("in_out_id"), qint64(8)},
                                       {QStringLiteral("product_id"), qint64(1)},
                                       {QStringLiteral("input"), 2.0},
                                       {QStringLiteral("date_time"), at(QStringLiteral("1403/01/10"))}});
        ActivityReport *p = open({{QStringLiteral("product_id"), qint64(1)}});
        p->segments()->button(2)->click();
        waitFor(p);
        QTest::mouseClick(box(p, QStringLiteral("ورودی")), Qt::LeftButton);
        // The row of input 2 is hidden; the opening row and the output remain.
        QCOMPARE(p->state().shownRows.size(), 2);
        QCOMPARE(p->state().shownRows.first().kind, kindStockOpening);
        p->showSummury();
        drive::settle();
        // The summary follows the visible rows: the hidden input counts as 0, not 2.
        QCOMPARE(Markup::stripTags(p->lastSummary()), QStringLiteral("کل ورودی : 0\nکل خروجی : 0.5\n"));
    }

    // Each key alone decides which kind of report opens. A variant opens the product's report and
    // an employee the person's, told apart only by the input.
    void registryArguments_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("entity");
        QTest::newRow("product") << "product_id" << QVariant(qint64(1)) << int(Entity::Product);
        QTest::newRow("variant") << "sku_id" << QVariant(qint64(2)) << int(Entity::Product);
        QTest::newRow("person") << "person_id" << QVariant(qint64(3)) << int(Entity::Person);
        QTest::newRow("employee") << "insert_by_user" << QVariant(QStringLiteral("sara")) << int(Entity::Person);
        QTest::newRow("service") << "service_id" << QVariant(qint64(4)) << int(Entity::Service);
        QTest::newRow("store") << "store_id" << QVariant(qint64(5)) << int(Entity::Store);
        QTest::newRow("account") << "fund_acc_id" << QVariant(qint64(6)) << int(Entity::Account);
        // An id of 0 chooses nothing, so no report is made and the call goes on to the fallback;
        // -1 marks that here.
        QTest::newRow("nothing") << "product_id" << QVariant(qint64(0)) << -1;
    }
    void registryArguments()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, entity);
        QString fallback;
        // Takes the call when the registry declines it. It refers to a local variable, and
        // cleanup() removes it through the hooks' reset.
        ScreenHooks::setFallback(
            [&](const QString &name, const ScreenHooks::Args &, std::function<void()>) { fallback = name; });
        ScreenHooks::Args args{{key, value}};
        // The zero is added beside the key under test and must be ignored. The service row is
        // spared, as it would lose its own value.
        if (key != QLatin1String("service_id"))
            args.insert(QStringLiteral("service_id"), qint64(0)); // as the variant's view passes it
        ActivityReport *s = open(args);
        if (entity < 0) {
            QVERIFY(!s);
            QCOMPARE(fallback, QStringLiteral("ActivityReport"));
            return;
        }
        QVERIFY(s);
        QCOMPARE(int(s->state().entity), entity);
        QCOMPARE(isEmployee(s->state().input), key == QLatin1String("insert_by_user"));
    }

    // A tap opens the document, the more button, a secondary click and the menu key its sheet, whose answer
    // gathers again; the opening row opens nothing. The header's time column flips the order.
    void documentsAndOrder()
    {
        // A sale of 300 and a return of 30, both inside the last week, so the opening row comes
        // before them.
        document(QStringLiteral("buy_sell"), 11, 5, -1, 300, QStringLiteral("1403/01/08"));
        document(QStringLiteral("back_buy_sell"), 12, 5, -1, 30, QStringLiteral("1403/01/09"));
        fake(QStringLiteral("ActivityViewBuySell"));
        fake(QStringLiteral("ActivityViewBuySell.openBottomSheet"));
        fake(QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet"));
        ActivityReport *s = open({{QStringLiteral("person_id"), qint64(5)}});
        s->segments()->button(2)->click();
        waitFor(s);
        QCOMPARE(s->state().shownRows.size(), 3);
        QListView *table = s->table();
        // Gives a point in the list's viewport: the middle of the row for a tap, or 12 pixels from
        // its left edge for the more button.
        const auto rowPoint = [table](int row, bool more) {
            const QRect r = table->visualRect(table->model()->index(row, 0));
            return more ? QPoint(r.left() + 12, r.center().y()) : r.center();
        };
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowPoint(0, false)); // the opening row
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowPoint(1, false));
        // Two clicks but one call: the click on the opening row opened nothing.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].first, QStringLiteral("ActivityViewBuySell"));
        QCOMPARE(opened[0].second.value(QStringLiteral("buy_sell_id")).toLongLong(), qint64(11));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowPoint(1, true));
        QTest::mouseClick(table->viewport(), Qt::RightButton, {}, rowPoint(2, false));
        // The more button and the secondary click added one sheet each, for the sale and for the
        // return.
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[1].first, QStringLiteral("ActivityViewBuySell.openBottomSheet"));
        QCOMPARE(opened[2].first, QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet"));
        QCOMPARE(opened[2].second.value(QStringLiteral("back_buy_sell_id")).toLongLong(), qint64(12));
        // The menu key opens the current row's sheet, as a long press or a right click does.
        table->setCurrentIndex(table->model()->index(1, 0));
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4), table->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(table, &key);
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[3].first, QStringLiteral("ActivityViewBuySell.openBottomSheet"));
        opened.removeLast();
        const int before = s->gatherings();
        // Answers as the sheet would, using the arguments it was opened with; the report must then
        // gather again.
        ScreenHooks::giveResult(opened[2].second, QStringLiteral("deleted"));
        waitFor(s);
        QVERIFY(s->gatherings() > before);

        // The arrow in the time column shows the direction: down with the oldest row first, up
        // after the flip.
        QVERIFY(s->headerCells().at(3).endsWith(QStringLiteral("↓")));
        QCOMPARE(s->state().shownRows.first().kind, kindPersonOpening);
        s->flipOrder();
        waitFor(s);
        QVERIFY(s->headerCells().at(3).endsWith(QStringLiteral("↑")));
        QCOMPARE(s->state().shownRows.last().kind, kindPersonOpening);
        // With the newest on top, the first row holds the final balance: 300 - 30 = 270.
        QCOMPARE(s->state().shownRows.first().balance, 270.0);
    }

    // A gathering stopped keeps the rows shown before.
    void cancelKeepsRows()
    {
        deposit(1, QStringLiteral("1403/01/02"), 10);
        ActivityReport *s = open({{QStringLiteral("fund_acc_id"), qint64(2)}});
        QCOMPARE(s->state().shownRows.size(), 1);
        // Written after the screen has gathered, so it can appear only through a new gathering.
        deposit(2, QStringLiteral("1403/01/03"), 20);
        s->readReport();
        QVERIFY(s->busy());
        s->cancelRun();
        QVERIFY(!s->busy());
        // Long enough for a late result of the stopped run to arrive; it must be dropped.
        QTest::qWait(300);
        drive::settle();
        QCOMPARE(s->state().shownRows.size(), 1);
        // A stopped run must not block the next one, which now finds both deposits.
        s->readReport();
        waitFor(s);
        QCOMPARE(s->state().shownRows.size(), 2);
    }

    // "دریافت گزارش" hands the shown table and its summary rows to the export hook; without a
    // dialog, or stopped, nothing opens.
    void exportButton()
    {
        deposit(1, QStringLiteral("1403/01/02"), 100);
        ActivityReport *s = open({{QStringLiteral("fund_acc_id"), qint64(2)}});
        QList<ExcelRow> rows;
        QString title;
        ExportHelper::SummaryRows summary;
        int dialogs = 0;
        // Replaces the program's dialog with a recorder of what it is given. The lambda refers to
        // local variables, so the hook is replaced again before the test ends.
        ExportHelper::setDialog(
            [&](const QList<ExcelRow> &r, const QString &, const QString &t, const ExportHelper::SummaryRows &sum) {
                ++dialogs;
                rows = r;
                title = t;
                summary = sum;
            });
        QTest::mouseClick(s->exportButton(), Qt::LeftButton);
        // The table is built in the background, so the dialog comes some time after the click.
        QTRY_COMPARE(dialogs, 1);
        QCOMPARE(title, s->getTitle());
        // The header row and one deposit.
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.first().texts().contains(QStringLiteral("علت")));
        QCOMPARE(summary.size(), 2);

        s->generateArray();
        // Presses the cancel button on the shared waiting overlay, which is up while the table is
        // being built.
        Waiting::_shared().overlay()->findChild<QPushButton *>(QStringLiteral("waitCancel"))->click();
        QTest::qWait(300);
        drive::settle();
        // Still the one call from before: the stopped run opened nothing.
        QCOMPARE(dialogs, 1);

        // Without a dialog (never so in the program) nothing opens.
        ExportHelper::setDialog({});
        s->generateArray();
        QTRY_VERIFY(!Waiting::_shared().isShown());
        QTest::qWait(300);
        drive::settle();
        QVERIFY(drive::dialogText().isEmpty());
        drive::closeDialogs();

        // With the program's dialog it opens over the report with the same table.
        ExportHelper::installDialog();
        s->generateArray();
        QTRY_VERIFY(ExportDialog::current());
        QCOMPARE(ExportDialog::current()->rows().size(), 2);
        QCOMPARE(ExportDialog::current()->columns().first().name, QStringLiteral("تصویر"));
        drive::closeDialogs();
        // The hook is shared by the whole program and cleanup() does not touch it, so it is
        // emptied here.
        ExportHelper::setDialog({});
    }

    // A list longer than the screen scrolls on past its last row: at the end the floating
    // button covers none of it, and the last row is wholly in view.
    void lastRowClearOfTheButton()
    {
        // The days run from 1403/01/01 to 1403/01/09, as i % 9 + 1 stays between 1 and 9. That is
        // more rows than the host's 800 pixels can show.
        for (int i = 1; i <= 40; ++i)
            deposit(i, QStringLiteral("1403/01/0%1").arg(i % 9 + 1), 10 * i);
        ActivityReport *s = open({{QStringLiteral("fund_acc_id"), qint64(2)}});
        QCOMPARE(s->state().shownRows.size(), 40);
        QListView *list = s->table();
        QVERIFY(list->isVisible());
        // Makes sure the list really has to scroll; otherwise the checks below would pass without
        // testing anything.
        QVERIFY(list->viewport()->height() < 40 * ActivityReport::rowHeight);
        list->scrollToBottom();
        drive::settle();
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        const QRect inView = list->visualRect(last);
        // Scrolled to the end, the last row must lie fully inside the viewport, not cut off at its
        // lower edge.
        QVERIFY(list->viewport()->rect().contains(inView));
        // The row's rectangle is relative to the viewport and has to be mapped to the screen
        // before it can be compared with the button's.
        const QRect onScreen(list->viewport()->mapTo(s, inView.topLeft()), inView.size());
        const QRect button = s->exportButton()->geometry();
        QVERIFY2(!onScreen.intersects(button), qPrintable(QStringLiteral("row %1,%2 %3x%4 under the button at %5,%6")
                                                              .arg(onScreen.x())
                                                              .arg(onScreen.y())
                                                              .arg(onScreen.width())
                                                              .arg(onScreen.height())
                                                              .arg(button.x())
                                                              .arg(button.y())));
        // A short list keeps its place: nothing to scroll.
        DB::db().exec(QStringLiteral("DELETE FROM deposit WHERE deposit_id > 2"));
        // The rows were deleted by plain SQL, so the screen is told to gather again.
        s->readReport();
        waitFor(s);
        QCOMPARE(s->state().shownRows.size(), 2);
        // The room left for the button below the last row must not make a list scroll that already
        // fits.
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    }

    void withoutTheRight()
    {
        // The report right is set to 0 for a marketer login; both settings are in place before the
        // screen is built.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_report_part"), 0);
        // Built directly and not through open(), as there is no gathering to wait for.
        ActivityReport s(Input{.fundAccId = 2});
        QVERIFY(s.showsNoPermission());
        // The table and the export button are not merely hidden: neither exists, so the accessors
        // return null.
        QVERIFY(!s.table());
        QVERIFY(!s.exportButton());
    }
};

// The screen is made of widgets, so this test needs a full QApplication.
QTEST_MAIN(tst_ActivityReport)
#include "tst_activity_report.moc"
