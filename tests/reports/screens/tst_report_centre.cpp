// The report centre driven by its widgets: the right, the choosers and filter sheet, the
// persons panel's lines in their cases, a run on the worker with its overlay (finished,
// stopped, failed), and the detail runs (list, export with and without a dialog, ranking).
#include "../../person/PersonDocs.h"
#include "screens/Settle.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/ExportHelper.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/TimeRange.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "db/DbWorker.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "person/screens/PersonScreens.h"
#include "records/Inventory.h"
#include "reports/Report.h"
#include "reports/screens/ActivityTopsScreen.h"
#include "reports/screens/ReportCentre.h"
#include "reports/screens/ReportDetails.h"
#include "reports/screens/ReportsScreens.h"
#include "settings/screens/ExportDialog.h"
#include "settings/screens/ExportFlow.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"
#include "ui/Waiting.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace persontest;

namespace {

using drive::settle;

// Keeps the event loop turning, which lets the worker's result reach the screen, and gives false
// after 20 seconds. A finished, a stopped and a failed run all end idle, so callers must check the
// outcome separately.
bool waitIdle(ReportCentre *c)
{
    return QTest::qWaitFor([c] { return !c->busy(); }, 20000);
}

// Keeps the order on screen, so comparing with a full list catches a missing, an extra and a
// misplaced line alike.
QStringList labels(const ReportCentre *c)
{
    QStringList out;
    for (const ReportCentre::Line &l : c->lines())
        out << l.label;
    return out;
}

// Gives the first line with this label, or null if there is none. The pointer is to an element of
// c->lines(), so look the line up again after a calculation instead of keeping it; callers use the
// result at once and must ask for a label that the current panels have.
const ReportCentre::Line *lineOf(const ReportCentre *c, const QString &label)
{
    for (const ReportCentre::Line &l : c->lines())
        if (l.label == label)
            return &l;
    return nullptr;
}

// The untranslated source text of the topmost popup. It is empty without a popup and also for a
// popup that has no popupDesc text.
QString dialogText()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *desc = d ? d->findChild<MyText *>(QStringLiteral("popupDesc")) : nullptr;
    return desc ? desc->sourceText() : QString();
}

} // namespace

// The tests share the small ledger written by init() and a clock that stands still, so the
// expected sums can be worked out by hand. Choices and totals live in static members of Report,
// which is why tests both set them and read them there, beside the screen's own lines.
class tst_ReportCentre : public QObject
{
    Q_OBJECT
    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    qint64 ali = 0, reza = 0;

    // Opens a centre as a page of the host and lets it lay itself out before the test looks for
    // widgets. The tests keep the plain pointer and never delete it themselves.
    ReportCentre *open()
    {
        auto *c = new ReportCentre;
        Common::openActivity(c);
        settle();
        return c;
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("centre_%1").arg(++serial));
        // Today is fixed as 1403/05/12 at noon. The records of that day at 09:00 and 10:00 fall
        // within Today, and the purchase of 1403/02/01 falls outside both Today and the last week.
        MyDate::setClock([] { return QDateTime(MyDate::jalali().dateFromParts(1403, 5, 12), QTime(12, 0)); });
        ali = person(QStringLiteral("علی"));
        reza = person(QStringLiteral("رضا"));
        // The party -1 is the account's own side. Ali buys for 1000 and pays 300, so he owes 700;
        // Reza sells for 400 and is owed 400. Sales are thus 1000, purchases 400, receipts 300,
        // and the balance is 700 - 400 = 300.
        invoice(ali, -1, "1000", {{"date_time", QStringLiteral("1403/05/12 - 09:00:00")}});
        invoice(-1, reza, "400", {{"date_time", QStringLiteral("1403/02/01 - 09:00:00")}});
        payment(ali, -1, "300", {{"date_time", QStringLiteral("1403/05/12 - 10:00:00")}});
        for (qint64 id : {ali, reza})
            Person::update(id, false);
        host = std::make_unique<ScreenHost>(QSize(1000, 900));
        ScreenFallback::install();
        PersonScreens::install();
        ReportsScreens::install();
    }
    void cleanup()
    {
        // Screens are taken down before the workers are waited for, and the account goes last
        // because a worker may still be reading from it.
        while (MyPopup::closeTopmost())
            settle();
        Waiting::_shared().hide();
        host.reset();
        settle();
        DbWorker::waitForAll();
        ExportHelper::setDialog({});
        // The marketer login, the right and the clock are held outside this object, so they must
        // be put back here. Otherwise the test without the right would leave the following ones on
        // the no-permission view.
        Login::setLogAsMarketer(false);
        Access::setValue(QStringLiteral("view_report_part"), std::nullopt);
        MyDate::setClock({});
        acc.reset();
    }

    void withoutTheRightTheNoPermissionView()
    {
        // Both settings are made before open(), so the screen is built without the right from the
        // start and the calculate button is never there to find.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_report_part"), 0);
        ReportCentre *c = open();
        QVERIFY(c->showsNoAccess());
        QVERIFY(!c->findChild<QPushButton *>(QStringLiteral("calculateButton")));
    }

    void calculatesOnAWorkerBehindTheOverlay()
    {
        ReportCentre *c = open();
        QVERIFY(!c->resultsShown());
        c->findChild<QPushButton *>(QStringLiteral("calculateButton"))->click();
        // Checked straight after the click, before events are handled again: the run must be
        // marked and the overlay raised at once, not when the worker reports back.
        QVERIFY(c->busy());
        QWidget *overlay = Waiting::_shared().overlay();
        QVERIFY(overlay);
        QCOMPARE(overlay->findChild<MyText *>(QStringLiteral("waitText"))->sourceText(),
                 QStringLiteral("درحال پردازش اطلاعات..."));
        // This run shows a progress bar in place of the spinner, so both the absence of one and
        // the presence of the other are checked.
        QVERIFY(!overlay->findChild<QWidget *>(QStringLiteral("waitSpinner")));
        QVERIFY(overlay->findChild<QProgressBar *>(QStringLiteral("waitProgress")));
        QCOMPARE(overlay->findChild<QPushButton *>(QStringLiteral("waitCancel"))->text(), QStringLiteral("انصراف"));
        QVERIFY(waitIdle(c));
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(c->resultsShown());
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("personsPanel")));
        // All time, all persons: the count, the four sums, the balance, debtors and creditors,
        // and the largest figures above 0 (nothing was paid to anyone).
        QCOMPARE(labels(c),
                 (QStringList{"تعداد اشخاص", "مجموع خرید", "مجموع فروش", "مجموع پرداخت", "مجموع دریافت",
                              "جمع مانده حساب‌ها (با احتساب بدهی‌های شما)",
                              "تعداد اشخاص بدهکار", "تعداد اشخاص طلبکار", "بیشترین خرید", "بیشترین فروش",
                              "بیشترین دریافت"}));
        QCOMPARE(Report::sellTotal.toString(), QStringLiteral("1000"));
        QCOMPARE(Report::balanceTotal.toString(), QStringLiteral("300")); // 700 owed, 400 owing
        // The creditor line shows the amount without its sign.
        QVERIFY(lineOf(c, "تعداد اشخاص طلبکار")->value.contains(Formater::formaterBold(400)));
        QVERIFY(!lineOf(c, "تعداد اشخاص طلبکار")->value.contains(u'-'));
        // Ali is the only buyer, so the largest sale must name him.
        QVERIFY(lineOf(c, "بیشترین فروش")->value.endsWith(QStringLiteral("به: علی")));

        // Tags become buttons: none, one chart button for a ranking, list and download else.
        const auto buttons = [&](const char *label) {
            QStringList names;
            for (auto *b : lineOf(c, QString::fromUtf8(label))->row->findChildren<QToolButton *>())
                names << b->objectName() + u':' + b->toolTip();
            // Sorted so that the expected text does not depend on the order in which the buttons
            // were added to the row; downloadButton comes before listButton.
            names.sort();
            return names.join(u',');
        };
        QCOMPARE(buttons("جمع مانده حساب‌ها (با احتساب بدهی‌های شما)"), QString());
        QCOMPARE(buttons("بیشترین فروش"), QStringLiteral("listButton:نمایش لیست"));
        QCOMPARE(buttons("مجموع فروش"), QStringLiteral("downloadButton:دریافت فایل,listButton:نمایش لیست"));

        // Another section or period hides the panels until the next calculation.
        auto *section = c->findChild<QComboBox *>(QStringLiteral("sectionChooser"));
        // The signal is sent by hand because QComboBox emits activated only for a choice made by
        // the user, not when the index is set from code.
        emit section->activated(1);
        settle();
        QVERIFY(!c->resultsShown());
        QVERIFY(!c->findChild<QWidget *>(QStringLiteral("personsPanel")));
    }

    void linesWithAPeriodOrAPersonChoice()
    {
        ReportCentre *c = open();
        c->setPeriod(Report::Today);
        c->calculate();
        QVERIFY(waitIdle(c));
        // Today needs no date text, so the label stays empty; the last week below gets its two
        // dates.
        QCOMPARE(c->periodLabel(), QString());
        // With a period the count becomes that of new persons, and the balance, debtor and
        // creditor lines go. The largest purchase goes too, since nothing was bought today, while
        // the plain purchase sum stays and shows 0.
        QCOMPARE(labels(c), (QStringList{"تعداد اشخاص جدید", "مجموع خرید", "مجموع فروش", "مجموع پرداخت", "مجموع دریافت",
                                         "بیشترین فروش", "بیشترین دریافت"}));
        QVERIFY(lineOf(c, "مجموع خرید")->value.startsWith(Formater::formaterBold(0))); // the purchase was in 1403/02

        c->setPeriod(Report::LastWeek);
        c->calculate();
        QVERIFY(waitIdle(c));
        // The week is seven days with today counted in: from the 6th up to and including the 12th.
        QCOMPARE(c->periodLabel(), QStringLiteral("1403/05/06 تا 1403/05/12"));
        QVERIFY(c->findChild<QLabel *>(QStringLiteral("periodLabel")));

        c->setPeriod(Report::AllTime);
        // The box starts ticked, so one real click unticks it and brings out the picker button,
        // which starts with nobody chosen.
        QTest::mouseClick(c->findChild<MyCheckBox *>(QStringLiteral("allPersons")), Qt::LeftButton);
        settle();
        QVERIFY(!Report::allPersons);
        QCOMPARE(c->findChild<QPushButton *>(QStringLiteral("pickPersons"))->text(),
                 QStringLiteral("انتخاب اشخاص (0)"));
        // Written straight into Report, past the picker; calculate() reads the choice from there.
        // The picker's own path is tested in filterSheetAndPickers().
        Report::selectedPersons = {ali};
        c->calculate();
        QVERIFY(waitIdle(c));
        // No count, debtor or ranking lines for a choice of persons; the balance stays.
        QCOMPARE(labels(c),
                 (QStringList{"مجموع خرید", "مجموع فروش", "مجموع پرداخت", "مجموع دریافت",
                              "جمع مانده حساب‌ها (با احتساب بدهی‌های شما)"}));
        // The only purchase, 400, was from Reza. A total of 0 shows that the choice of Ali alone
        // also limits the sums and not just the lines.
        QCOMPARE(Report::buyTotal.toString(), QStringLiteral("0"));
    }

    void rangeEndingBeforeItsStart()
    {
        ReportCentre *c = open();
        c->setPeriod(Report::Range);
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("edtFrom")));
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("edtTo")));
        // The start, the 10th, lies after the end, the 1st. The run still goes through to its end,
        // but the refusal is shown, the panels stay hidden and the start falls back to 0, meaning
        // no lower limit.
        c->setRange(QStringLiteral("1403/05/10"), QStringLiteral("1403/05/01"));
        c->calculate();
        QVERIFY(waitIdle(c));
        QCOMPARE(dialogText(), TimeRange::refusalText());
        QVERIFY(!c->resultsShown());
        QCOMPARE(Report::fromMilli, qint64(0));
        QCOMPARE(Report::sellTotal.toString(), QStringLiteral("1000")); // computed over all time
    }

    void filterSheetAndPickers()
    {
        ReportCentre *c = open();
        c->setSection(Report::Products);
        settle();
        QVERIFY(c->findChild<MyCheckBox *>(QStringLiteral("allProducts")));
        QVERIFY(!c->findChild<MyCheckBox *>(QStringLiteral("allStores"))); // one store only
        // The store is added behind the screen's back, so rebuild() is needed before the sheet can
        // offer the choice of stores. With a single store there is nothing to choose and the box
        // is left out.
        DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار دوم")}}, false);
        c->rebuild();
        settle();
        QVERIFY(c->findChild<MyCheckBox *>(QStringLiteral("allStores")));
        c->setSection(Report::All);
        settle();
        // The section for everything has no filter sheet at all, so the test goes back to the
        // persons section before it uses a picker.
        QVERIFY(!c->findChild<QWidget *>(QStringLiteral("filterSheet")));

        // The persons picker starts from the current choice; its answer replaces it.
        c->setSection(Report::Persons);
        // The choice must be in place before rebuild(), so that the sheet is built with the picker
        // button, which is clicked next.
        Report::allPersons = false;
        Report::selectedPersons = {reza};
        c->rebuild();
        settle();
        c->findChild<QPushButton *>(QStringLiteral("pickPersons"))->click();
        settle();
        auto *picker = host->top<ActivitySelect>();
        QVERIFY(picker);
        QCOMPARE(picker->selectedIds(), QList<qint64>{reza});
        // Finds the row by Ali's id, so the test does not depend on how the picker sorts its rows.
        // The distance from the start of shownRows() is the index that tapRow() wants.
        const int aliRow = int(std::find_if(picker->shownRows().begin(), picker->shownRows().end(),
                                            [&](const SelectKinds::Row &r) { return r.id == ali; })
                               - picker->shownRows().begin());
        picker->tapRow(aliRow);
        picker->apply();
        settle();
        // Reza was chosen beforehand and the tap added Ali, so applying gives two. A picker that
        // started empty would have given one.
        QCOMPARE(Report::selectedPersons.size(), 2);
        QVERIFY(Report::selectedPersons.contains(ali));
        QCOMPARE(c->findChild<QPushButton *>(QStringLiteral("pickPersons"))->text(),
                 QStringLiteral("انتخاب اشخاص (2)"));
    }

    void stoppedOrFailedRunChangesNothing()
    {
        // The first run sets the state that must survive: sales of 1000 and a visible panel.
        ReportCentre *c = open();
        c->calculate();
        QVERIFY(waitIdle(c));
        // Makes the old and new results differ: had a later run been taken over, sales would read
        // 6000 instead of 1000.
        invoice(ali, -1, "5000", {{"date_time", QStringLiteral("1403/05/12 - 11:00:00")}});

        c->calculate();
        // The screen is idle as soon as the run is cancelled, even if the worker has not finished.
        // That is why busy() is checked first and the worker waited for afterwards.
        Waiting::_shared().overlay()->findChild<QPushButton *>(QStringLiteral("waitCancel"))->click();
        QVERIFY(!c->busy());
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(DbWorker::waitForAll());
        // A worker's result may still be queued for this thread after the worker has ended. The
        // short wait lets it be delivered, so an unchanged total shows that it was ignored and not
        // merely late.
        QTest::qWait(50);
        settle();
        QCOMPARE(Report::sellTotal.toString(), QStringLiteral("1000"));
        QVERIFY(c->resultsShown());
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("personsPanel")));

        // A worker that fails: the table it reads is gone.
        DB::db().exec(QStringLiteral("DROP TABLE pay_recive"));
        c->calculate();
        // A failed run must end like any other: the screen becomes idle and the overlay goes,
        // while the earlier totals and panels stay as they were.
        QVERIFY(waitIdle(c));
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(Report::sellTotal.toString(), QStringLiteral("1000"));
        QVERIFY(c->resultsShown());
    }

    void detailRuns()
    {
        ReportCentre *c = open();
        c->calculate();
        QVERIFY(waitIdle(c));

        // A list opens the result list, with its rows and title.
        lineOf(c, "مجموع فروش")->row->findChild<QToolButton *>(QStringLiteral("listButton"))->click();
        // A list is gathered by a run of its own, so the test waits for the centre to be idle
        // before it looks for the new page.
        QVERIFY(waitIdle(c));
        settle();
        QVERIFY(host->top<ReportDetails>());
        QCOMPARE(Report::title, QStringLiteral("فروش"));
        // The single row is Ali's invoice, the only sale in the ledger.
        QCOMPARE(ReportDetails::arrayAll.size(), 1);
        Common::closePage(host->top());
        settle();

        // An export without the dialog opens nothing; with one, the dialog gets the rows.
        lineOf(c, "مجموع فروش")->row->findChild<QToolButton *>(QStringLiteral("downloadButton"))->click();
        QVERIFY(waitIdle(c));
        settle();
        QVERIFY(dialogText().isEmpty());
        // The recorder below writes into these locals by reference, so it may be called only while
        // this test is running. installDialog() replaces it further down.
        QList<ExcelRow> rows;
        QString fileName, title;
        ExportHelper::setDialog(
            [&](const QList<ExcelRow> &r, const QString &f, const QString &t, const ExportHelper::SummaryRows &) {
                rows = r;
                fileName = f;
                title = t;
            });
        // The flag picks the way out for the gathered rows: true hands them to the export dialog,
        // false opens a page with them.
        c->execute(QStringLiteral("recive"), true);
        QVERIFY(waitIdle(c));
        QCOMPARE(title, QStringLiteral("دریافت"));
        // The expected name is built after the run, yet its time part can match because the clock
        // from init() does not move.
        QCOMPARE(fileName,
                 ExportHelper::exportFileName(QStringLiteral("دریافت_") + MyDate::currentDateTimeForExport()));
        // The title row and Ali's payment of 300. Index 1 is the payment, and its picture is
        // looked up under the payments table.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).imageTable, QStringLiteral("pay_recive"));

        // A ranking is gathered by a run and opens by name with its rows.
        c->execute(QStringLiteral("most_sell"), false);
        QVERIFY(waitIdle(c));
        settle();
        QCOMPARE(Report::title, QStringLiteral("بیشترین فروش"));
        QCOMPARE(Report::reportKey, QStringLiteral("most_sell"));
        auto *tops = host->top<ActivityTopsScreen>();
        QVERIFY(tops);
        QCOMPARE(tops->key(), QStringLiteral("most_sell"));
        // The key names the account's sales, so the rows are buyers. Only Ali bought, which leaves
        // one row, and as the largest it has a full bar.
        QCOMPARE(tops->rows().size(), 1);
        QCOMPARE(tops->rows().at(0).id, ali);
        QCOMPARE(tops->barFraction(0), 1.0); // the first bar is full
        Common::closePage(tops);
        settle();

        // A stopped ranking run opens nothing.
        c->execute(QStringLiteral("most_sell"), false);
        // Stops the run from code and not by the overlay's button. The worker is then waited for
        // and events are handled, so a page opened by a late result would be seen.
        c->cancelRun();
        DbWorker::waitForAll();
        settle();
        QVERIFY(!host->top<ActivityTopsScreen>());

        // With the program's dialog the list's export opens it with the list's rows.
        ExportHelper::installDialog();
        c->execute(QStringLiteral("recive"), true);
        QVERIFY(waitIdle(c));
        QVERIFY(ExportDialog::current());
        QCOMPARE(ExportDialog::current()->rows().size(), 2);
        QCOMPARE(ExportDialog::current()->columns().first().name, QStringLiteral("تصویر"));
        MyPopup::closeTopmost();
        settle();
    }

    // The products panel: its lines over all time, with a period (no stock or alert lines,
    // the new products), the largest input with its unit and product, "همه" with both panels,
    // and a list of its own.
    void productsPanel()
    {
        // The least stock of 5 is chosen above the 3 units that come in below, so this one product
        // has stock and also counts as low.
        DB::insert(QStringLiteral("product"),
                   {{QStringLiteral("product_id"), qint64(7)},
                    {QStringLiteral("name"), QStringLiteral("چای")},
                    {QStringLiteral("unit"), QStringLiteral("بسته")},
                    {QStringLiteral("min_inventory"), QStringLiteral("5")}},
                   false, false);
        // 3 units at 20 each give the 60 expected as paid for purchases. With an output of 0 there
        // is no line for the largest output.
        DB::insert(QStringLiteral("in_out"),
                   {{QStringLiteral("product_id"), qint64(7)},
                    {QStringLiteral("store_id"), qint64(1)},
                    {QStringLiteral("input"), 3.0},
                    {QStringLiteral("output"), 0.0},
                    {QStringLiteral("price"), 20.0},
                    {QStringLiteral("date_time"), QStringLiteral("1403/02/01 - 09:00:00")}},
                   false, false);
        // The rows were written straight into the tables, so the stock figures have to be worked
        // out again before the report reads them.
        Inventory::updateAllInventory();
        ReportCentre *c = open();
        c->setSection(Report::Products);
        c->calculate();
        QVERIFY(waitIdle(c));
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("productsPanel")));
        QCOMPARE(
            labels(c),
            (QStringList{
                "نوع کالا", "تعداد ورودی", "تعداد خروجی",
                "مجموع موجودی کل کالاها (بدون احتساب کسری‌ها)",
                "تعداد کالاهایی که موجودی دارند", "تعداد کالاهایی که موجودی ندارند",
                "کل مبلغ پرداختی در ازای خرید کالاها (بدون احتساب تخفیف‌ها)",
                "کل مبلغ دریافتی در ازای فروش کالاها (بدون احتساب تخفیف‌ها)",
                "بیشترین ورودی", "کالاهای با تاریخ انقضای کمتر از حد مجاز", "کالاهای با موجودی کمتر از حد مجاز"}));
        QCOMPARE(lineOf(c, "نوع کالا")->value, Formater::formaterBold(1) + QStringLiteral(" واحد "));
        QCOMPARE(lineOf(c, "بیشترین ورودی")->value, Formater::formaterBold(3) + QStringLiteral(" بسته\nبرای: چای"));
        QCOMPARE(lineOf(c, "کالاهای با موجودی کمتر از حد مجاز")->value,
                 Formater::formaterBold(1) + QStringLiteral(" کالا"));
        QVERIFY(
            lineOf(
                c,
                "کل مبلغ پرداختی در ازای خرید کالاها (بدون احتساب تخفیف‌ها)")
                ->value.startsWith(Formater::formaterBold(60)));

        lineOf(c, "تعداد ورودی")->row->findChild<QToolButton *>(QStringLiteral("listButton"))->click();
        QVERIFY(waitIdle(c));
        settle();
        QVERIFY(host->top<ReportDetails>());
        QCOMPARE(Report::title, QStringLiteral("ورودی کالا"));
        // One row for the one input of 3 units: the list holds movements, not units.
        QCOMPARE(ReportDetails::arrayAll.size(), 1);
        Common::closePage(host->top());
        settle();

        c->setPeriod(Report::Today);
        c->calculate();
        QVERIFY(waitIdle(c));
        // The input dates from 1403/02/01, so today has none and the line for the largest input
        // goes along with the stock and alert lines. The input and output counts remain even at
        // zero.
        QCOMPARE(
            labels(c),
            (QStringList{
                "کالای جدید", "تعداد ورودی", "تعداد خروجی",
                "کل مبلغ پرداختی در ازای خرید کالاها (بدون احتساب تخفیف‌ها)",
                "کل مبلغ دریافتی در ازای فروش کالاها (بدون احتساب تخفیف‌ها)"}));
        QCOMPARE(Report::lowInventoryCount, 1); // kept from the pass without a period

        c->setSection(Report::All);
        c->setPeriod(Report::AllTime);
        c->calculate();
        QVERIFY(waitIdle(c));
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("personsPanel")));
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("productsPanel")));
    }

    // The financial panel: its fifteen lines always, counts with their units, and a list.
    void financialPanel()
    {
        ReportCentre *c = open();
        c->setSection(Report::Financial);
        QVERIFY(c->findChild<MyCheckBox *>(QStringLiteral("allCostGroups")));
        c->calculate();
        QVERIFY(waitIdle(c));
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("financialPanel")));
        QCOMPARE(c->lines().size(), 15);
        // No test data adds a cash box; the one counted here comes with the new account.
        QCOMPARE(lineOf(c, "تعداد صندوق")->value, Formater::formaterBold(1) + QStringLiteral(" عدد "));
        // The key names the detail run behind a line's buttons. A line without details, such as
        // the next one, has an empty key.
        QCOMPARE(lineOf(c, "تعداد چک دریافتی")->key, QStringLiteral("recived_cheque"));
        QVERIFY(lineOf(c, "مجموع چک‌های واگذار شده")->key.isEmpty());
        lineOf(c, "تعداد صندوق")->row->findChild<QToolButton *>(QStringLiteral("listButton"))->click();
        QVERIFY(waitIdle(c));
        settle();
        QVERIFY(host->top<ReportDetails>());
        QCOMPARE(Report::title, QStringLiteral("صندوق‌ها"));
        QCOMPARE(ReportDetails::arrayAll.size(), 1);
    }

    // The profit panel: the net line from the exact totals, the capital lines only without a
    // period; "همه" shows all four panels.
    void profitPanel()
    {
        ReportCentre *c = open();
        c->setSection(Report::Profit);
        c->calculate();
        QVERIFY(waitIdle(c));
        QVERIFY(c->findChild<QWidget *>(QStringLiteral("profitPanel")));
        QCOMPARE(labels(c),
                 (QStringList{"سود فروش", "تخفیف کل", "هزینه‌ها", "هزینه‌های فاکتور",
                              "سود با کسر هزینه‌ها و تخفیف‌ها",
                              "سرمایه انبار بر اساس قیمت خرید", "سرمایه انبار بر اساس قیمت فروش"}));
        c->setPeriod(Report::Today);
        c->calculate();
        QVERIFY(waitIdle(c));
        // The seven lines above less the two on the capital in stock.
        QCOMPARE(c->lines().size(), 5);
        c->setSection(Report::All);
        c->setPeriod(Report::AllTime);
        c->calculate();
        QVERIFY(waitIdle(c));
        // The panel's name is passed as the failure message, since otherwise a failure in the loop
        // would not tell which of the four is absent.
        for (const char *panel : {"personsPanel", "productsPanel", "financialPanel", "profitPanel"})
            QVERIFY2(c->findChild<QWidget *>(QString::fromLatin1(panel)), panel);
    }
};

// The test object comes from a Q_OBJECT class defined in this source file, so its generated moc
// code has to be included at the end, after the class.
QTEST_MAIN(tst_ReportCentre)
#include "tst_report_centre.moc"
