/*
 * Drives the treasury tab through Qt Test with real widgets and database rows, checking what it
 * shows after a tab choice, a filter, an export or a loss of rights. Each test starts from a fresh
 * account and screen host made by init, seeds rows with DB::insert, acts on the tab and calls
 * settle() before reading the outcome. Some tests reach the tab through ActivityMain or the host,
 * others build ActivityFinancial on the stack. cleanup takes the screens down before the account
 * and resets the login and access settings, which are static and would otherwise reach the next
 * test.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "app/AppScreens.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "records/FundAcc.h"
#include "settings/screens/ExportDialog.h"
#include "shell/screens/ActivityMain.h"
#include "treasury/screens/ActivityChequeFilter.h"
#include "treasury/screens/ActivityFinancial.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using drive::dialogText;
using drive::settle;

// The treasury tab driven headless: the main screen's tab and the dashboard's way to it, the
// new-cheque chooser, the cost-group picker, the export button and the no-access view.
class TestFinancialScreen : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Raised by each init so that runs do not share an account name. Qt Test calls init for each
    // data row too, so in a full run the chooser test's two rows take financial_screen_3 and
    // financial_screen_4.
    int serial = 0;
    // Declared before host: members are destroyed in reverse order, so the screens go before the
    // account beneath them.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

    // Seeds one cheque due dueIn days from today and returns the insert's result. The tests put -1
    // on the receiver's side for an incoming cheque and on the payer's side for an outgoing one.
    // Counting from the current date keeps the expected counts the same whichever day the tests
    // run.
    static qint64 cheque(qint64 payer, qint64 receiver, int dueIn)
    {
        return DB::insert("cheque",
                          {{"payer_id", payer},
                           {"receiver_id", receiver},
                           {"amount", "1000"},
                           {"is_passed", 1},
                           {"due_date", MyDate::dateAddDay(MyDate::currentDate(), dueIn)}},
                          true);
    }
    // Joins the source texts of the filter chips with a bar, so a test can look for wording
    // without knowing which chip holds it. With no chips the result is empty.
    static QString chipText(ActivityFinancial *tab)
    {
        QStringList out;
        for (MyText *t : tab->chips()->findChildren<MyText *>())
            out << t->sourceText();
        return out.join(QLatin1Char('|'));
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("financial_screen_%1").arg(++serial));
        AppScreens::install(nullptr);
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
    }
    void cleanup()
    {
        // Dialogs go first, then the host, and settle() lets pending work finish while the account
        // still exists. Resetting acc earlier would leave screens alive without their data.
        drive::closeDialogs();
        host.reset();
        settle();
        ActivityMain::clearTabFactories();
        Access::setValue("view_cheque", std::nullopt);
        Login::setLogAsMarketer(false);
        acc.reset();
    }

    void theMainScreenAndTheDashboardOpenTheTab()
    {
        const qint64 person = DB::insert("person", {{"name", "علی"}}, true);
        // Due in 1 and 40 days: the dashboard's way must show the first alone, and clearing the
        // filter must bring the second back.
        cheque(person, -1, 1);
        cheque(person, -1, 40);
        auto *main = new ActivityMain(ActivityMain::Financial);
        Common::openActivity(main);
        settle();
        auto *tab = qobject_cast<ActivityFinancial *>(main->currentPage());
        QVERIFY(tab);
        QCOMPARE(tab->state().tab(), int(Treasury::CostTab));
        QCOMPARE(tab->addButton()->text(), QStringLiteral("هزینه جدید"));

        main->openDueCheques();
        settle();
        // Fetched again because the current page may be another object after openDueCheques; the
        // old pointer is not relied on.
        tab = qobject_cast<ActivityFinancial *>(main->currentPage());
        QVERIFY(tab);
        QCOMPARE(tab->state().tab(), int(Treasury::ChequeTab));
        QCOMPARE(tab->state().shownCount(), 1);
        QVERIFY(chipText(tab).contains(QStringLiteral("1 مورد")));
        QToolButton *due = tab->findChild<QToolButton *>(QStringLiteral("dueSoonButton"));
        QVERIFY(due);
        QCOMPARE(due->text(), QStringLiteral("1"));
        QVERIFY(tab->summaryButton()->isVisibleTo(tab));
        tab->findChild<QToolButton *>(QStringLiteral("clearChequeFilter"))->click();
        settle();
        QCOMPARE(tab->state().shownCount(), 2);
        QVERIFY(tab->chips()->isHidden());
    }

    // The bar's filter button opens the real filter screen with the tab's criteria; what it
    // applies filters the tab.
    void theFilterScreenFiltersTheTab()
    {
        const qint64 person = DB::insert("person", {{"name", "علی"}}, true);
        cheque(person, -1, 0);
        cheque(person, -1, 40);
        auto *main = new ActivityMain(ActivityMain::Financial);
        Common::openActivity(main);
        settle();
        // Used as a route to the cheque tab. It arrives with the due filter on, so that filter is
        // cleared first to give a baseline of 2.
        main->openDueCheques();
        settle();
        auto *tab = qobject_cast<ActivityFinancial *>(main->currentPage());
        QVERIFY(tab);
        tab->findChild<QToolButton *>(QStringLiteral("clearChequeFilter"))->click();
        settle();
        QCOMPARE(tab->state().shownCount(), 2);

        tab->openChequeFilter();
        settle();
        auto *screen = host->window()->findChild<ActivityChequeFilter *>();
        QVERIFY2(screen, "the filter button opens the filter screen");
        screen->_selectDueRange(1); // today
        screen->_apply();
        settle();
        QVERIFY(tab->state().chequeFilter().hasActiveFilters());
        // The cheque due today stays and the one due in 40 days drops out, taking the count from 2
        // to 1.
        QCOMPARE(tab->state().shownCount(), 1);
    }

    void theChooserOpensTheChequeEditor_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("payer");
        QTest::addColumn<qint64>("receiver");
        // The received entry must hand the editor -1 as receiver and the paid entry -1 as payer;
        // the side still to be picked is 0.
        QTest::newRow("received") << QStringLiteral("چک دریافتی") << qint64(0) << qint64(-1);
        QTest::newRow("paid") << QStringLiteral("چک پرداختی") << qint64(-1) << qint64(0);
    }
    void theChooserOpensTheChequeEditor()
    {
        QFETCH(QString, entry);
        QFETCH(qint64, payer);
        QFETCH(qint64, receiver);
        ScreenHooks::Args opened;
        // Replaces the real editor with a recorder, so the test can check the arguments without
        // opening the editor. It must be set before the row is tapped.
        ScreenHooks::set("ActivityAddOrEditCheque",
                         [&opened](const ScreenHooks::Args &args, std::function<void()>) { opened = args; });
        ActivityFinancial tab({}, false);
        tab.chooseTab(Treasury::ChequeTab);
        QCOMPARE(tab.addButton()->text(), QStringLiteral("چک جدید"));
        tab.addButton()->click();
        settle();
        QVERIFY(drive::tapRow(entry));
        // The chooser has to be gone once a row is picked, not left lying over the editor.
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(opened.value("cheque_id").toLongLong(), qint64(0));
        QCOMPARE(opened.value("buy_sell_id").toLongLong(), qint64(0));
        QCOMPARE(opened.value("payer_id").toLongLong(), payer);
        QCOMPARE(opened.value("receiver_id").toLongLong(), receiver);
        QCOMPARE(opened.value("is_draft").toBool(), false);
    }

    void aCostGroupPickerLeftUnappliedChangesNothing()
    {
        const qint64 group = DB::insert("cost_group", {{"name", "اجاره"}}, true);
        DB::insert("cost", {{"name", "اجاره مغازه"}, {"price", "100"}, {"cost_group_id", group}}, true);
        // This cost has no group, so it is the one that must vanish when the group filter is
        // applied.
        DB::insert("cost", {{"name", "قبض"}, {"price", "50"}}, true);
        auto *tab = new ActivityFinancial({}, false);
        Common::openActivity(tab);
        settle();
        tab->openCostGroupPicker();
        settle();
        auto *picker = host->top<ActivitySelect>();
        QVERIFY(picker);
        picker->tapRow(0);
        // Closes the picker after a row was tapped but without apply(), so the choice must be
        // dropped.
        Common::closePage(picker);
        settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(tab));
        // Setting and clearing the search text stirs the list after the picker has closed. A group
        // that leaked from the abandoned choice would then show as a count of 1 instead of 2.
        tab->appBar()->setText(QStringLiteral("ا"));
        tab->appBar()->setText(QString());
        settle();
        QCOMPARE(tab->state().shownCount(), 2);
        QVERIFY(tab->chips()->isHidden());

        tab->openCostGroupPicker();
        settle();
        picker = host->top<ActivitySelect>();
        picker->tapRow(0);
        // The same tap followed by apply() does filter: one of the two costs remains and a chip
        // names the filter.
        picker->apply();
        settle();
        QCOMPARE(tab->state().shownCount(), 1);
        QVERIFY(chipText(tab).contains(QStringLiteral("فیلترها: ")));
    }

    void exportAndNoAccess()
    {
        ActivityFinancial tab({}, false);
        tab.chooseTab(Treasury::ChequeTab);
        QVERIFY(!tab.summaryButton()->isVisibleTo(&tab));
        // With no cheques there is nothing to export: a snack bar answers and no dialog opens.
        tab.barButton(QStringLiteral("خروجی اکسل یا پی‌دی‌اف"))->click();
        settle();
        QVERIFY(Common::currentSnackBar());
        QVERIFY(!MyPopup::topmost());

        cheque(-1, 0, 3);
        // Choosing the tab again makes it pick up the cheque inserted behind its back.
        tab.chooseTab(Treasury::ChequeTab);
        tab.barButton(QStringLiteral("خروجی اکسل یا پی‌دی‌اف"))->click();
        settle();
        // The export dialog opens with the shown cheques and the picture column first.
        ExportDialog *d = ExportDialog::current();
        QVERIFY(d);
        // One cheque gives two rows here, so rows() is not a plain count of cheques.
        QCOMPARE(d->rows().size(), 2);
        QCOMPARE(d->columns().first().name, QStringLiteral("تصویر"));
        QVERIFY(d->excelButton()->isEnabled());
        drive::closeDialogs();

        Login::setLogAsMarketer(true);
        // The right is set to 0 for a marketer login, and the tab is chosen again so that it is
        // rebuilt under the new rights.
        Access::setValue("view_cheque", 0);
        tab.chooseTab(Treasury::ChequeTab);
        // The list is swapped for another widget carrying a label, while the add button and the
        // filter button stay.
        QVERIFY(tab.listArea() != static_cast<QWidget *>(tab.list()));
        QVERIFY(!tab.listArea()->findChildren<QLabel *>().isEmpty());
        QVERIFY(tab.addButton()->isVisibleTo(&tab));
        QVERIFY(tab.barButton(QStringLiteral("فیلتر چک‌ها")));
    }
};

// Supplies main() and runs the private slots. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestFinancialScreen)
#include "tst_financial_screen.moc"
