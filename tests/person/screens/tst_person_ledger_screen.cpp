/*
 * Drives the ledger screen of one person against five fixed documents and checks periods, cards,
 * kind filter, search, export, opening of documents, layout and access rights. Before each test a
 * fresh account is made, the clock is frozen, the documents are inserted and a host window is
 * created; the test then opens the screen by name and works its buttons and fields. The ids kept
 * while inserting are what the export and opening tests compare with. Clock, export dialog, rights
 * and theme outlive a single test, so they are put back after each one.
 */
#include "../PersonDocs.h"
#include "screens/Settle.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/ExportHelper.h"
#include "settings/screens/ExportDialog.h"
#include "settings/screens/ExportFlow.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "person/Person.h"
#include "person/screens/ActivityPersonLedgerReport.h"
#include "person/screens/PersonScreens.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace testdb;
using namespace persontest;

namespace {

using drive::settle;

// Empty text stands both for no open popup and for a popup without a description, so a test that
// expects a refusal compares with the full message.
QString dialogText()
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return {};
    auto *desc = d->findChild<MyText *>(QStringLiteral("popupDesc"));
    return desc ? desc->sourceText() : QString();
}

// Appends date_time to the given columns, so a dated document is written as one expression, for
// example payment(ali, -1, "300", at("1403/07/01 - 11:00:00")).
KeyValues at(const char *dateTime, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("date_time"), QString::fromUtf8(dateTime));
    return extra;
}

// Reads the visible entries, that is, after period, kinds and search have been applied. Ten
// characters are the date part: "1403/06/27 - 09:00:00" gives "1403/06/27".
QStringList dates(const ActivityPersonLedgerReport &s)
{
    QStringList out;
    for (const PersonLedgerEntry &e : s.ledger().visibleEntries())
        out << e.dateTime.left(10);
    return out;
}

// The four cards come in a fixed order: balance before the period, debit in it, credit in it,
// balance at its end. With the whole year chosen these are 0, 1500, 550 and 950.
QStringList cards(const ActivityPersonLedgerReport &s)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out << s.cardValue(i)->text();
    return out;
}

QString f(double x) { return Formater::formater(x); }
QString owes(double x) { return f(x) + QStringLiteral(" بدهکار"); }

} // namespace

// Members are destroyed in reverse order of declaration, so the host with its screens goes before
// the account, and the environment goes last. Keep that order when adding members.
class TestPersonLedgerScreen : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts up before every test and every data row, so account names never repeat within a run:
    // ledger_screen_1, ledger_screen_2 and so on.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    qint64 ali = 0;
    qint64 saleId = 0, paymentId = 0, chequeId = 0, returnId = 0;

    // Opens through the registered name, as the program's own screens would, so the registration
    // done in init is tested too. The document rows must be inserted before this call, because the
    // screen shows what it read on opening until it is refreshed.
    ActivityPersonLedgerReport *open(qint64 person)
    {
        ScreenHooks::open(QStringLiteral("ActivityPersonLedgerReport"), {{Person::ID, person}});
        settle();
        return host->top<ActivityPersonLedgerReport>();
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("ledger_screen_%1").arg(++serial));
        // Today is 1403/07/03: the last week runs back over the end of the sixth month (31 days).
        const QDateTime today(MyDate::jalali().dateFromParts(1403, 7, 3), QTime(12, 0));
        // The lambda keeps its own copy of the date, so the clock stays valid after init returns.
        // The fixed day makes every quick period reproducible.
        MyDate::setClock([today] { return today; });
        ali = person(QStringLiteral("علی رضایی"));
        // One day before the last week begins, so in that period this sale counts only in the
        // opening balance.
        invoice(ali, -1, "1000", at("1403/06/27 - 09:00:00", {{"info", "قبل از هفته"}}));
        saleId = invoice(ali, -1, "500", at("1403/06/28 - 10:00:00", {{"invoice_number", "41"}}));
        paymentId = payment(ali, -1, "300", at("1403/07/01 - 11:00:00", {{"info", "نقد"}}));
        // Inserted directly because the cheque helper sets neither a date nor a number, and the
        // search test looks for this number.
        chequeId = DB::insert(QStringLiteral("cheque"),
                              at("1403/07/03 - 08:00:00", {{"payer_id", ali},
                                                           {"receiver_id", -1},
                                                           {"amount", "200"},
                                                           {"is_passed", 1},
                                                           {"cheque_number", "A-7788"}}),
                              false);
        // Two days after the frozen today: the whole-year view shows it, while every quick period
        // that ends today leaves it out.
        returnId = giveBack(ali, -1, "50", at("1403/07/05 - 08:00:00"));

        host = std::make_unique<ScreenHost>(QSize(1000, 900));
        ScreenFallback::install();
        PersonScreens::install();
    }
    void cleanup()
    {
        // Popups are closed one at a time, with the event loop settled after each, before the
        // window under them is destroyed.
        while (MyPopup::closeTopmost())
            settle();
        host.reset();
        settle();
        // The export test installs a handler that refers to its own local variables, so it must
        // not survive the test.
        ExportHelper::setDialog({});
        Login::setLogAsMarketer(false);
        Access::setValue(QStringLiteral("view_report_part"), std::nullopt);
        G::selected_theme_id = 0;
        MyDate::setClock({});
        acc.reset();
    }

    void opensByNameWithTheWholeYear()
    {
        ActivityPersonLedgerReport *s = open(ali);
        QVERIFY(s);
        QCOMPARE(s->personId, ali);
        QVERIFY(!s->showsNoPermission());
        QCOMPARE(dates(*s), (QStringList{"1403/06/27", "1403/06/28", "1403/07/01", "1403/07/03", "1403/07/05"}));
        QCOMPARE(s->model()->rowCount(), 5);
        QVERIFY(s->caption()->text().startsWith(QStringLiteral("5 سند در گزارش")));
        // Two sales of 1000 and 500 make 1500 of debit; payment 300, cheque 200 and return 50 make
        // 550 of credit; 1500 - 550 leaves 950 owed. Nothing lies before the whole period, so the
        // opening card reads as settled.
        QCOMPARE(cards(*s), (QStringList{f(0) + " تسویه", f(1500), f(550), owes(950)}));
        QVERIFY(!s->datesShown());
        QVERIFY(s->segment(0)->isChecked());
    }

    void lastWeekCrossesTheMonthEndAndStaysUnderTheCustomChoice()
    {
        ActivityPersonLedgerReport *s = open(ali);
        s->segment(2)->click();
        QCOMPARE(s->quickPeriod(), 2);
        // Seven days counted with today: 3, 2 and 1 of month seven, then 31, 30, 29 and 28 of
        // month six. Taking month six as 30 days long would start the week on the 27th and let the
        // first sale in.
        QCOMPARE(dates(*s), (QStringList{"1403/06/28", "1403/07/01", "1403/07/03"}));
        // Period bounds are integers built as year * 10000 + month * 100 + day, so 1403/06/28
        // becomes 14030628 and bounds compare in date order.
        QCOMPARE(s->ledger().periodFrom, 14030628);
        QCOMPARE(s->ledger().periodTo, 14030703);
        // Before the week: the first sale; at its end: everything but the later return.
        QCOMPARE(cards(*s), (QStringList{owes(1000), f(500), f(500), owes(1000)}));
        QVERIFY(!s->datesShown());

        // Choosing the custom period does not reset the range: the fields are filled with the
        // dates of the last quick period and the lines stay as they were until new dates are
        // applied.
        s->segment(4)->click();
        QVERIFY(s->datesShown());
        QCOMPARE(s->fromField()->text(), QStringLiteral("1403/06/28"));
        QCOMPARE(s->toField()->text(), QStringLiteral("1403/07/03"));
        QCOMPARE(dates(*s), (QStringList{"1403/06/28", "1403/07/01", "1403/07/03"}));
        QCOMPARE(s->_periodTitle(), QStringLiteral("1403/06/28 تا 1403/07/03"));

        s->segment(1)->click(); // today
        QCOMPARE(dates(*s), (QStringList{"1403/07/03"}));
        s->segment(3)->click(); // thirty days
        // Thirty days counted with today: three in month seven and 27 in month six, whose 31 days
        // make the 5th the first one. The later return falls outside, which leaves four documents.
        QCOMPARE(s->fromField()->text(), QStringLiteral("1403/06/05"));
        QCOMPARE(dates(*s).size(), 4);
        s->segment(0)->click();
        QCOMPARE(dates(*s).size(), 5);
        QVERIFY(s->fromField()->text().isEmpty());
        QCOMPARE(s->_periodTitle(), QStringLiteral("از ابتدای دوره"));
    }

    void customPeriodRefusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Each row is refused with a message: either field empty gives the same text, and a start
        // after the end has its own. An equal start and end is not covered here.
        QTest::newRow("no start") << QString() << "1403/07/03"
                                  << "ابتدا تاریخ شروع و پایان را انتخاب کنید.";
        QTest::newRow("no end") << "1403/07/01" << QString() << "ابتدا تاریخ شروع و پایان را انتخاب کنید.";
        QTest::newRow("end first")
            << "1403/07/03"
            << "1403/07/01"
            << "تاریخ شروع نمی‌تواند از تاریخ پایان بزرگتر باشد.";
    }
    void customPeriodRefusalsChangeNothing()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        ActivityPersonLedgerReport *s = open(ali);
        s->segment(2)->click();
        s->segment(4)->click();
        // The state is taken after the custom choice and before the bad dates, so the comparisons
        // below show that a refused period leaves lines, cards and the stored start untouched.
        const QStringList before = dates(*s);
        const QStringList cardsBefore = cards(*s);
        s->fromField()->setText(from);
        s->toField()->setText(to);
        s->applyButton()->click();
        settle();
        QCOMPARE(dialogText(), message);
        QCOMPARE(dates(*s), before);
        QCOMPARE(cards(*s), cardsBefore);
        QCOMPARE(s->ledger().periodFrom, 14030628);

        // The popup must be gone before the valid dates are applied, otherwise the check that no
        // popup is open would find the old refusal.
        MyPopup::closeTopmost();
        settle();
        s->fromField()->setText(QStringLiteral("1403/07/01"));
        s->toField()->setText(QStringLiteral("1403/07/05"));
        s->applyButton()->click();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(dates(*s), (QStringList{"1403/07/01", "1403/07/03", "1403/07/05"}));
    }

    void kindsChangeOnlyTheVisibleLines()
    {
        ActivityPersonLedgerReport *s = open(ali);
        s->segment(2)->click();
        const QStringList all = cards(*s);
        // Index -1 is the box for all kinds; clicking it while ticked unticks every kind and
        // leaves the table empty.
        QTest::mouseClick(s->typeBox(-1)->box(), Qt::LeftButton);
        QVERIFY(s->showsEmptyView());
        QVERIFY(!s->typeBox(0)->value());
        // Only the two turnover cards follow the kind filter. The opening and closing balances
        // keep counting every document, so hiding lines never changes what the person owes.
        QCOMPARE(cards(*s), (QStringList{all.at(0), f(0), f(0), all.at(3)}));
        QVERIFY(s->caption()->text().startsWith(u'0'));

        QTest::mouseClick(s->typeBox(int(LedgerEntryType::chequeReceipt))->box(), Qt::LeftButton);
        QVERIFY(!s->showsEmptyView());
        QCOMPARE(dates(*s), (QStringList{"1403/07/03"}));
        // The cheque is the one visible line, so the credit card shows its 200 alone and debit
        // stays 0.
        QCOMPARE(cards(*s), (QStringList{all.at(0), f(0), f(200), all.at(3)}));
        QVERIFY(!s->typeBox(-1)->value());
        // Ticking the rest one by one ticks "همه" again.
        for (LedgerEntryType t : LedgerEntryTypes::all())
            if (t != LedgerEntryType::chequeReceipt)
                s->setTypeChecked(LedgerEntryTypes::index(t), true);
        QVERIFY(s->typeBox(-1)->value());
        QCOMPARE(cards(*s), all);
    }

    void searchWaitsForTheLastKeyAndTheClearButtonDoesNot()
    {
        ActivityPersonLedgerReport *s = open(ali);
        QVERIFY(s->clearButton()->isHidden());
        s->searchField()->insert(QStringLiteral("نق")); // typed: every key changes the text
        QVERIFY(!s->clearButton()->isHidden());
        QVERIFY(s->searchPending());
        // The filter has not run yet, so all five lines are still there although the pending flag
        // is set.
        QCOMPARE(s->model()->rowCount(), 5); // not yet
        QTest::qWait(150);
        s->searchField()->insert(QStringLiteral("د"));
        // Each key restarts the delay. Had the first key's timer kept running, the table could
        // already be filtered by now; the rows must still be five.
        QTest::qWait(150); // 300 ms after the first key, 150 after the last
        QCOMPARE(s->model()->rowCount(), 5);
        // Polled up to a second, so the test does not depend on the exact delay. Only the payment
        // has this word in its info text.
        QTRY_VERIFY_WITH_TIMEOUT(!s->searchPending(), 1000);
        QCOMPARE(dates(*s), (QStringList{"1403/07/01"}));

        QTest::keyClicks(s->searchField(), QStringLiteral("x"));
        QVERIFY(s->searchPending());
        // Clearing cancels the pending search and refreshes at once, which is why the row count is
        // compared without waiting.
        s->clearButton()->click();
        QVERIFY(!s->searchPending());
        QCOMPARE(s->model()->rowCount(), 5);
        QVERIFY(s->searchField()->text().isEmpty());
        QVERIFY(s->clearButton()->isHidden());

        // The number and the kind's label are searched too.
        QTest::keyClicks(s->searchField(), QStringLiteral("A-7788")); // no random id holds it
        QTRY_VERIFY_WITH_TIMEOUT(!s->searchPending(), 1000);
        QCOMPARE(dates(*s), (QStringList{"1403/07/03"}));
    }

    void exportRows_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("periodTitle");
        // The whole period gives the heading and five documents, 6 rows. The last week gives the
        // heading, a row for the opening balance and three documents, 5 rows.
        QTest::newRow("all") << 0 << 6 << "از ابتدای دوره";
        QTest::newRow("last week") << 2 << 5 << "1403/06/28 تا 1403/07/03";
    }
    void exportRows()
    {
        QFETCH(int, period);
        QFETCH(int, rows);
        QFETCH(QString, periodTitle);
        QList<ExcelRow> got;
        QString fileName, title;
        ExportHelper::SummaryRows summary;
        ExportHelper::setDialog(
            [&](const QList<ExcelRow> &r, const QString &f, const QString &t, const ExportHelper::SummaryRows &s) {
                got = r;
                fileName = f;
                title = t;
                summary = s;
            });
        ActivityPersonLedgerReport *s = open(ali);
        s->segment(period)->click();
        // A search typed just now counts although its timer has not fired.
        QTest::keyClicks(s->searchField(), QStringLiteral("1403"));
        s->exportButton()->click();
        settle();
        // Every document's date contains the typed 1403, so applying the pending search keeps all
        // lines and the expected counts hold.
        QCOMPARE(got.size(), rows);
        QCOMPARE(got.first().cells.first().text, QStringLiteral("تاریخ"));
        QCOMPARE(got.first().cells.size(), 8); // no picture column
        QCOMPARE(got.first().imageTable, QString());
        // With a limited period the opening balance takes row 1, so the first document moves to
        // row 2. In the whole period there is no such row and documents start at row 1.
        const ExcelRow &first = got.at(period ? 2 : 1);
        if (period) {
            QCOMPARE(got.at(1).texts(),
                     (QStringList{"تا: 1403/06/28", "مانده اول دوره", "", "", "", "", f(1000), "بدهکار"}));
            QCOMPARE(first.imageTable, QStringLiteral("buy_sell"));
            QCOMPARE(first.imageId, saleId);
        }
        // Each document row carries its table and id, from which its pictures can be found. The
        // last one is the cheque for the week and the return for the whole period.
        QCOMPARE(got.last().imageTable, period ? QStringLiteral("cheque") : QStringLiteral("back_buy_sell"));
        QCOMPARE(got.last().imageId, period ? chequeId : returnId);
        // Spaces of the person's name become underscores in the file name, while the title keeps
        // them.
        QVERIFY(fileName.startsWith(QStringLiteral("گزارش_معین_علی_رضایی_")));
        QCOMPARE(title, QStringLiteral("گزارش معین علی رضایی"));
        QCOMPARE(summary.size(), 5);
        QCOMPARE(summary.first(), qMakePair(QStringLiteral("بازه گزارش"), periodTitle));
    }

    void exportOpensTheDialog()
    {
        ExportHelper::installDialog();
        ActivityPersonLedgerReport *s = open(ali);
        s->exportButton()->click();
        settle();
        ExportDialog *d = ExportDialog::current();
        QVERIFY(d);
        // More than one row means that at least one line follows the heading.
        QVERIFY(d->rows().size() > 1);
        QCOMPARE(d->columns().size(), 8); // no picture column
        QCOMPARE(d->columns().first().name, QStringLiteral("تاریخ"));
        QCOMPARE(d->selectedColumns().size(), 8);
        ScreenHost::closeDialogs();
    }

    void exportWithoutExporterOpensNothing()
    {
        ActivityPersonLedgerReport *s = open(ali);
        s->exportButton()->click();
        settle();
        // No handler is set here: cleanup removes one after every test, so the click must pass
        // without a popup.
        QVERIFY(dialogText().isEmpty());
    }

    void linesOpenTheirDocument_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        // Row 0 is the earlier sale, which is not clicked; rows 1 to 4 are the documents whose ids
        // init kept, in date order.
        QTest::newRow("sale") << 1 << "ActivityViewBuySell"
                              << "buy_sell_id";
        QTest::newRow("payment") << 2 << "ActivityViewPayResive"
                                 << "pay_recive_id";
        QTest::newRow("cheque") << 3 << "ActivityViewCheque"
                                << "cheque_id";
        QTest::newRow("return") << 4 << "ActivityViewBackFromBuySell"
                                << "back_buy_sell_id";
    }
    void linesOpenTheirDocument()
    {
        QFETCH(int, row);
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QString opened;
        ScreenHooks::Args args;
        bool closedCallback = false;
        // The real views are replaced by recorders. The name is captured by value because the loop
        // variable changes, and it points to a string literal, which lives as long as the program.
        for (const char *name :
             {"ActivityViewBuySell", "ActivityViewPayResive", "ActivityViewCheque", "ActivityViewBackFromBuySell"})
            ScreenHooks::set(QString::fromLatin1(name),
                             [&, name](const ScreenHooks::Args &a, std::function<void()> onClose) {
                                 opened = QString::fromLatin1(name);
                                 args = a;
                                 closedCallback = bool(onClose);
                             });
        ActivityPersonLedgerReport *s = open(ali);
        QTableView *t = s->table();
        // The click goes to the viewport, since the rectangle of a cell is given in viewport
        // coordinates. The description column is used to show that the line itself opens the
        // document, not just the button column.
        const QRect cell = t->visualRect(s->model()->index(row, PersonLedgerModel::Description));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(opened, screen);
        // Indexed by table row, with 0 filling the place of the row that is not tested.
        const qint64 ids[] = {0, saleId, paymentId, chequeId, returnId};
        QCOMPARE(args.value(key).toLongLong(), ids[row]);
        QVERIFY(!closedCallback); // the ledger is not read again when the view closes
        QCOMPARE(s->model()->data(s->model()->index(row, PersonLedgerModel::Open), Qt::ToolTipRole).toString(),
                 QStringLiteral("مشاهده سند"));
    }

    void tableKeepsItsWidthAndRowHeight()
    {
        // Resized before opening, so the screen is laid out for the narrow window from the start.
        host->window()->resize(600, 700);
        ActivityPersonLedgerReport *s = open(ali);
        settle();
        QTableView *t = s->table();
        // The columns keep 820 pixels in a 600 pixel window, so the table scrolls sideways instead
        // of squeezing them.
        QCOMPARE(t->horizontalHeader()->length(), 820);
        QVERIFY(t->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(t->rowHeight(0), 64);
        QCOMPARE(t->horizontalHeader()->height(), 38);
        QCOMPARE(s->table()->parentWidget()->height(), 434); // 62% of 700

        host->window()->resize(1200, 1400);
        settle();
        QCOMPARE(t->horizontalHeader()->length(), t->viewport()->width());
        QCOMPARE(t->horizontalScrollBar()->maximum(), 0);
        // 62% of 1400 would be 868, so 720 is the upper limit of the table's height. In the wide
        // window the columns stretch to the viewport and the sideways scrolling ends.
        QCOMPARE(s->table()->parentWidget()->height(), 720);
    }

    void refreshReadsTheDocumentsAgainAndKeepsTheFilters()
    {
        ActivityPersonLedgerReport *s = open(ali);
        s->segment(2)->click();
        payment(ali, -1, "25", at("1403/07/02 - 10:00:00"));
        // The new payment lies inside the week but is not shown yet: the screen works on the
        // entries it has read until the refresh button reads them again.
        QCOMPARE(dates(*s).size(), 3);
        auto *refresh = s->appBar()->findChild<QToolButton *>(QStringLiteral("refreshButton"));
        QVERIFY(refresh);
        QCOMPARE(refresh->toolTip(), QStringLiteral("بروزرسانی گزارش"));
        refresh->click();
        QCOMPARE(dates(*s), (QStringList{"1403/06/28", "1403/07/01", "1403/07/02", "1403/07/03"}));
        QCOMPARE(s->quickPeriod(), 2);
    }

    void scrollToTop()
    {
        // Forty extra payments make the table taller than its view; without them the scroll bar
        // would have no range to test.
        for (int i = 0; i < 40; ++i)
            payment(ali, -1, "1", at("1403/07/04 - 10:00:00"));
        ActivityPersonLedgerReport *s = open(ali);
        QScrollBar *bar = s->table()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        s->topButton()->click();
        // The button may take some time to reach the top, so the position is polled; the filter
        // change below is compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, 1000);
        bar->setValue(bar->maximum());
        s->setTypeChecked(0, false); // an immediate refresh goes to the top at once
        QCOMPARE(bar->value(), 0);
    }

    void withoutTheRightOnlyTheNoPermissionView()
    {
        // The right is set to 0 for an employee login before the screen is opened, since the
        // screen decides between table and refusal view while it is built.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_report_part"), 0);
        ActivityPersonLedgerReport *s = open(ali);
        QVERIFY(s->showsNoPermission());
        // The widgets are not merely hidden, they are never created, so code that uses these
        // accessors must expect null when the right is missing.
        QVERIFY(!s->table());
        QVERIFY(!s->appBar());
        QVERIFY(!s->exportButton());
        QCOMPARE(s->ledger().allEntries().size(), 5); // read all the same

        Access::setValue(QStringLiteral("view_report_part"), 1);
        // A second screen is built directly, without the host, to show that the same employee gets
        // in once the right is 1.
        ActivityPersonLedgerReport granted(ali);
        QVERIFY(!granted.showsNoPermission());
    }

    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("empty"); // the custom period's fields and no kind ticked
        QTest::newRow("light") << 0 << QSize(1280, 900) << false;
        QTest::newRow("dark") << 1 << QSize(1280, 900) << false;
        QTest::newRow("light narrow") << 0 << QSize(800, 600) << false;
        QTest::newRow("dark narrow") << 1 << QSize(800, 600) << false;
        QTest::newRow("light empty") << 0 << QSize(800, 600) << true;
        QTest::newRow("dark empty") << 1 << QSize(800, 600) << true;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        QFETCH(QSize, size);
        QFETCH(bool, empty);
        // The theme is set before the screen is opened, so it is built with the colours under
        // test.
        G::selected_theme_id = theme;
        host->window()->resize(size);
        ActivityPersonLedgerReport *s = open(ali);
        if (empty) {
            s->segment(2)->click();
            s->segment(4)->click();
            s->setTypeChecked(-1, false);
            s->searchField()->setText(QStringLiteral("نقد"));
        }
        settle();
        const QImage img = host->window()->grab().toImage();
        QSet<QRgb> colours;
        // Every seventh pixel in both directions is enough to tell a drawn screen from a blank
        // one, which would give one or two colours.
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7)
                colours.insert(img.pixel(x, y));
        QVERIFY(colours.size() > 3);
        QCOMPARE(s->showsEmptyView(), empty);
        QCOMPARE(s->table()->isVisible(), !empty);
        // The kinds' colours mark their boxes; their labels keep the text colour of the theme,
        // which reads on the grey box (orange or brown on it would not).
        for (int kind = 0; kind < LedgerEntryTypes::count; ++kind)
            QCOMPARE(s->typeBox(kind)->label()->palette().color(QPalette::WindowText), MyColors::text_black());
        // Pictures are written only if the environment variable names a folder. The dark empty
        // row, for example, ends up as person_ledger_800x600_empty_dark.png.
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        if (!shots.isEmpty())
            img.save(shots
                     + QStringLiteral("/person_ledger_%1x%2%3")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(empty ? QStringLiteral("_empty") : QString())
                     + (theme ? "_dark.png" : "_light.png"));
    }
};

QTEST_MAIN(TestPersonLedgerScreen)
#include "tst_person_ledger_screen.moc"
