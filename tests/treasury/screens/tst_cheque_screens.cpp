/*
 * Drives the cheque editor, the cheque view and the cheque filter as a user would, then compares
 * dialogs, screens and database rows. A test inserts its persons, accounts and cheques directly,
 * opens a screen by name through ScreenHooks, acts on it, calls settle() and reads the result.
 * init() and cleanup() give each run its own account and screen host and put the global clock and
 * rights back. In the records a person id of -1 stands for the shop and 0 for nobody chosen;
 * cheque state 1 is pending, 2 passed and 3 not passed.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "lists/DashboardMenu.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "person/Person.h"
#include "person/screens/PersonScreens.h"
#include "records/Cheque.h"
#include "records/FundAcc.h"
#include "treasury/screens/ActivityAddOrEditCheque.h"
#include "treasury/screens/ActivityChequeFilter.h"
#include "treasury/screens/ActivityViewCheque.h"
#include "treasury/screens/TreasuryScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QtTest>

using namespace testdb;
using drive::answer;
using drive::dialogText;
using drive::dialogTitle;
using drive::settle;

namespace {

// Finds the row by its title in the open bottom sheet and clicks its centre. Gives false when no
// sheet is open or no title matches, so wrap the call in QVERIFY.
bool tapSheetRow(const QString &title)
{
    QWidget *sheet = MyBottomSheet::shown();
    if (!sheet)
        return false;
    for (QWidget *r : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
        auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
        if (t && t->sourceText() == title) {
            QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
            settle();
            return true;
        }
    }
    return false;
}

// Picks the row of the id in the picker on top.
bool pick(ActivitySelect *picker, qint64 id)
{
    if (!picker)
        return false;
    // The loop returns straight after the tap: a tap can close the picker, and rows may refer to
    // its data.
    const auto &rows = picker->shownRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) {
            picker->tapRow(i);
            settle();
            return true;
        }
    return false;
}

} // namespace

// The cheque editor, the cheque view with its state control and sheet, and the cheque filter,
// driven headless through the real registry.
class TestChequeScreens : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts up over the whole run so that accounts get different names: cheque_screens_1,
    // cheque_screens_2 and so on.
    int serial = 0;
    // cleanup() resets the host before the account, so that the screens are gone while the account
    // they read from still exists.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    // The id it returns is for an account of the bank type, as opposed to account 1, which the
    // tests use as the cash box.
    static qint64 bank()
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, "ملت"}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}}, true);
    }
    // Writes the row directly, past the editor's checks and rights, so a test can start from any
    // state. The defaults give a pending cheque with no account, no endorsee and no due date.
    static qint64 cheque(qint64 payer, qint64 receiver, qint64 state = 1, qint64 account = 0, qint64 endorsee = 0,
                         const QString &due = {})
    {
        // The name comes from the larger id, which picks the person when the other side is the
        // shop's -1. Between two persons it is the one with the higher id.
        return DB::insert("cheque",
                          {{"payer_id", payer},
                           {"receiver_id", receiver},
                           {"amount", "5000000"},
                           {"name", Person::getName(std::max(payer, receiver))},
                           {"is_passed", state},
                           {"fund_acc_id", account},
                           {"transfer_to_id", endorsee},
                           {"due_date", due}},
                          true);
    }
    // Opens the editor by its registered name, as the program does, and returns it from the top of
    // the host. An id of 0 means a new cheque; invoice matters for drafts, which are stored under
    // it.
    ActivityAddOrEditCheque *openEditor(qint64 payer, qint64 receiver, qint64 id = 0, bool draft = false,
                                        qint64 invoice = 0)
    {
        ScreenHooks::open("ActivityAddOrEditCheque", {{"cheque_id", id},
                                                      {"buy_sell_id", invoice},
                                                      {"payer_id", payer},
                                                      {"receiver_id", receiver},
                                                      {"is_draft", draft}});
        settle();
        return host->top<ActivityAddOrEditCheque>();
    }
    ActivityViewCheque *openView(qint64 id)
    {
        ScreenHooks::open("ActivityViewCheque", {{"cheque_id", id}});
        settle();
        return host->top<ActivityViewCheque>();
    }
    // Reads the account's stored deposit and withdrawal totals as text, in that order; a total
    // that was never set comes back empty.
    static QStringList totals(qint64 fund)
    {
        const QVariantMap r = row(FundAcc::TABLE, QStringLiteral("fund_acc_id = %1").arg(fund));
        return {r.value("deposit").toString(), r.value("withdrawal").toString()};
    }

private slots:
    // Qt Test calls this before each test function and each data row, so rows of stateMoves()
    // don't see one another's cheques.
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("cheque_screens_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        // Screens are opened by name, so the ones a test reaches, pickers and person sheets
        // included, have to be registered before it starts.
        ListsScreens::install();
        PersonScreens::install();
        TreasuryScreens::install();
        Person::installLinks();
    }
    // Also runs after a failed test, which may leave dialogs or a sheet open; these are closed
    // before the host goes.
    void cleanup()
    {
        while (MyPopup::closeTopmost())
            settle();
        MyBottomSheet::closeShown();
        host.reset();
        settle();
        // An empty function drops the clock that filterScreen() sets; left in place, it would
        // shift the dates of later tests.
        MyDate::setClock({});
        // The marketer login and the rights are global, so both are put back here, or a right
        // denied in one test would deny it in the next.
        Login::setLogAsMarketer(false);
        for (const char *r : {"add_cheque", "edit_cheque", "view_cheque"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        acc.reset();
    }

    void theDashboardAndThePersonSheetOpenTheEditor()
    {
        // Picks the dashboard action by its title and opens its own target, so the arguments
        // stored in the menu are tested too. If no title matched, no editor would open and the
        // check below would fail.
        for (const DashboardMenu::QuickAction &a : DashboardMenu::quickActions())
            if (a.title == QStringLiteral("چک پرداختی"))
                ScreenHooks::open(a.target.screen, a.target.args);
        settle();
        auto *editor = host->top<ActivityAddOrEditCheque>();
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("افزودن چک"));
        // For an outgoing cheque the shop pays, -1, and the receiver is still open, 0. The account
        // field is shown and the endorsement part is not; for an incoming cheque further down it
        // is the other way round.
        QCOMPARE(editor->form().payer, qint64(-1));
        QCOMPARE(editor->form().receiver, qint64(0));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("acc")));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("endorsement")));
        Common::closePage(editor);
        settle();

        const qint64 p = person("رضا");
        ScreenHooks::open("ActivityViewPerson.openBottomSheet", {{"person_id", p}});
        settle();
        QVERIFY(tapSheetRow(QStringLiteral("چک جدید")));
        // The choice of direction may come as a list row or as a dialog button; answer() is tried
        // only when no such row was tapped.
        QVERIFY(drive::tapRow(QStringLiteral("چک دریافتی")) || answer(QStringLiteral("چک دریافتی")));
        settle();
        editor = host->top<ActivityAddOrEditCheque>();
        QVERIFY(editor);
        QCOMPARE(editor->form().payer, p);
        QCOMPARE(editor->form().receiver, qint64(-1));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("acc")));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("endorsement")));
    }

    void editorSaves()
    {
        const qint64 p = person("رضا");
        const qint64 e = person("مینا");
        // Nobody pays the shop: refused.
        auto *editor = openEditor(0, -1);
        editor->field("amount")->setText("100");
        editor->save();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(dialogText(), QStringLiteral("شخص انتخاب نشده است."));
        drive::closeDialogs();
        // Picking the payer and an endorsee (the payer is hidden from that picker), then the
        // endorsement date cleared.
        editor->openPersonPicker(true);
        settle();
        QVERIFY(pick(host->top<ActivitySelect>(), p));
        QCOMPARE(editor->form().payer, p);
        editor->openEndorseePicker();
        settle();
        // The failed pick doesn't tap anything, so the same picker is still on top for the next
        // line.
        QVERIFY(!pick(host->top<ActivitySelect>(), p));
        QVERIFY(pick(host->top<ActivitySelect>(), e));
        // A date is put in first so that the clear button has something to remove; the row saved
        // below must then hold an empty transfer date.
        editor->transferDate()->setText("1405/01/01 - 10:00:00");
        editor->transferDate()->clearButton()->click();
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditCheque>());
        QCOMPARE(dialogText(), QStringLiteral("چک با موفقیت ثبت شد."));
        drive::closeDialogs();
        // The amount typed as 100 is stored as 100.0, and a new cheque starts in state 1.
        QCOMPARE(count("cheque", QStringLiteral("payer_id = %1 AND transfer_to_id = %2 AND transfer_date_time = '' AND "
                                                "is_passed = 1 AND amount = '100.0'")
                                     .arg(p)
                                     .arg(e)),
                 qint64(1));

        // Nobody pays a person: asked once, saved with payer 0.
        editor = openEditor(0, p);
        editor->field("amount")->setText("50");
        editor->save();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("پرداخت کننده چک انتخاب نشده است."));
        QVERIFY(answer(QStringLiteral("ذخیره کن")));
        settle();
        QVERIFY(!host->top<ActivityAddOrEditCheque>());
        QCOMPARE(count("cheque", QStringLiteral("payer_id = 0 AND receiver_id = %1").arg(p)), qint64(1));
    }

    // A draft belongs to invoice 42: its persons are fixed, and saving writes to cheque_draft
    // rather than to cheque.
    void draftEditorKeepsItsPersons()
    {
        const qint64 p = person("رضا");
        auto *editor = openEditor(p, -1, 0, true, 42);
        editor->openPersonPicker(true);
        settle();
        // The picker must not open, so the editor is still the screen on top.
        QCOMPARE(host->top(), static_cast<QWidget *>(editor));
        editor->field("amount")->setText("75");
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditCheque>());
        // A saved draft closes the editor without the success message that a real cheque shows.
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(count("cheque"), qint64(0));
        QCOMPARE(count("cheque_draft", "buy_sell_id = 42 AND amount = '75.0'"), qint64(1));
    }

    void rights()
    {
        // The denied rights are tried with the marketer login switched on, and value 0 refuses the
        // screen.
        Login::setLogAsMarketer(true);
        Access::setValue("add_cheque", 0);
        QVERIFY(openEditor(-1, 0)->isDenied());
        Access::setValue("view_cheque", 0);
        // The cheque is inserted directly, so the missing right to add one doesn't get in the way
        // of testing the view.
        QVERIFY(openView(cheque(person("رضا"), -1))->isDenied());
    }

    // A row gives the kind of cheque, its state before, the state chosen, the answer to the
    // question, and then what should follow: a picker, the final state, a money movement and a
    // message.
    void stateMoves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("button"); // "" for a choice that asks nothing
        QTest::addColumn<QString>("picker"); // the picker title expected, "" for none
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QString>("message");
        const QString done = QStringLiteral("ثبت شد.");
        // The shop receives the money, so it has to choose where it goes, and a deposit is
        // written.
        QTest::newRow("received into a cash box") << "received" << 1 << 2 << "بله"
                                                  << "fund_acc" << 2 << "deposit"
                                                  << "";
        // The cheque was handed on to another person, so passing it moves no money of the shop; a
        // message confirms it instead.
        QTest::newRow("endorsed") << "endorsed" << 1 << 2 << "بله"
                                  << "" << 2 << "" << done;
        // The account is already on the cheque, so no picker opens and the withdrawal is taken
        // from it.
        QTest::newRow("paid from its account") << "paid" << 1 << 2 << "بله"
                                               << "" << 2 << "withdrawal"
                                               << "";
        QTest::newRow("between persons") << "between" << 3 << 2 << "بله"
                                         << "" << 2 << "" << done;
        // The shop pays but no account is stored on the cheque, so a bank account has to be chosen
        // first.
        QTest::newRow("paid without account") << "paidNoAccount" << 1 << 2 << "بله"
                                              << "acc" << 2 << "withdrawal"
                                              << "";
        // Cancelling the question keeps state 3, not the default 1, so the starting state has to
        // be the one kept.
        QTest::newRow("cancel keeps not passed") << "received" << 3 << 2 << "لغو"
                                                 << "" << 3 << ""
                                                 << "";
        // Only moving to passed asks a question; moves to not passed or back to pending take
        // effect at once.
        QTest::newRow("not passed") << "received" << 1 << 3 << ""
                                    << "" << 3 << ""
                                    << "";
        QTest::newRow("pending again") << "paid" << 3 << 1 << ""
                                       << "" << 1 << ""
                                       << "";
    }
    void stateMoves()
    {
        QFETCH(QString, kind);
        QFETCH(int, from);
        QFETCH(int, choice);
        QFETCH(QString, button);
        QFETCH(QString, picker);
        QFETCH(int, state);
        QFETCH(QString, movement);
        QFETCH(QString, message);
        // p is the person on the other side in most kinds and the payer between two persons; q is
        // the endorsee or the second person.
        const qint64 p = person("رضا"), q = person("مینا");
        const qint64 b = bank();
        qint64 id = 0;
        if (kind == "received")
            id = cheque(p, -1, from);
        else if (kind == "endorsed")
            id = cheque(p, -1, from, 0, q);
        else if (kind == "paid")
            id = cheque(-1, p, from, b);
        else if (kind == "between")
            id = cheque(p, q, from);
        else
            id = cheque(-1, p, from);
        auto *view = openView(id);
        QVERIFY(view && view->stateControl());
        // The control's buttons stand in the order passed, pending, not passed, so a state has to
        // be turned into its position: state 3 is button 2.
        const QList<int> segments{2, 1, 3};
        view->stateControl()->button(int(segments.indexOf(choice)))->click();
        settle();
        if (!button.isEmpty()) {
            QCOMPARE(dialogText(), QStringLiteral("چک پاس شده قابل ویرایش نیست. آیا مطمئن هستید؟"));
            QVERIFY(answer(button));
            settle();
        }
        auto *select = host->top<ActivitySelect>();
        // Checks both directions: a picker where one is expected and none where the row names
        // none.
        QCOMPARE(bool(select), !picker.isEmpty());
        if (select) {
            // Account 1 is the cash box, which can't pay a cheque, so it must be absent from this
            // picker.
            if (picker == "acc")
                QVERIFY(!pick(select, 1)); // bank accounts only
            QVERIFY(pick(select, picker == "acc" ? b : 1));
        }
        // Whichever way it went, the same view is on top again; it was updated and not opened
        // anew.
        QCOMPARE(host->top<ActivityViewCheque>(), view);
        QCOMPARE(dialogText(), message);
        drive::closeDialogs();
        QCOMPARE(Cheque::pass_state(id), qint64(state));
        QCOMPARE(view->shownState(), state);
        // Counts both tables together, so a movement written to the wrong one, or written twice,
        // is noticed as well.
        QCOMPARE(count("deposit") + count("withdrawal"), qint64(movement.isEmpty() ? 0 : 1));
        if (!movement.isEmpty()) {
            const qint64 fund = movement == "deposit" ? 1 : b;
            // %2 is used twice because the movement carries the cheque's id as its own id too, as
            // well as in cheque_id.
            QCOMPARE(
                count(movement, QStringLiteral("%1_id = %2 AND cheque_id = %2 AND fund_acc_id = %3 AND person_id = %4")
                                    .arg(movement)
                                    .arg(id)
                                    .arg(fund)
                                    .arg(p)),
                qint64(1));
            // The account's totals must follow the movement: 5000000 on one side and 0 on the
            // other.
            QCOMPARE(totals(fund).join(' '),
                     movement == "deposit" ? QStringLiteral("5000000.0 0.0") : QStringLiteral("0.0 5000000.0"));
        }
        // A passed cheque can't be moved again, so the control is gone and a text takes its place.
        if (state == Cheque::PASSED) {
            QVERIFY(!view->stateControl());
            auto *passed = view->findChild<MyText *>(QStringLiteral("passedText"));
            QVERIFY(passed && passed->isVisible());
            QCOMPARE(passed->sourceText(), QStringLiteral("پاس شده"));
        } else {
            // chosen() gives a position and not a state: state 1 is position 1, state 3 is
            // position 2.
            QCOMPARE(view->stateControl()->chosen(), int(segments.indexOf(state)));
        }
    }

    // Saying yes isn't enough: as long as no account is picked, the state, the account and the
    // withdrawals stay untouched.
    void closingThePickerChangesNothing()
    {
        const qint64 id = cheque(-1, person("رضا"), 1);
        // Gives the picker a bank account to offer, so that closing it is a real refusal and not
        // the lack of a choice.
        bank();
        auto *view = openView(id);
        view->chooseState(Cheque::PASSED);
        settle();
        QVERIFY(answer(QStringLiteral("بله")));
        settle();
        auto *select = host->top<ActivitySelect>();
        QVERIFY(select);
        Common::closePage(select);
        settle();
        QCOMPARE(Cheque::pass_state(id), qint64(1));
        QCOMPARE(Tables::getIntValue("cheque", "fund_acc_id", id), qint64(0));
        QCOMPARE(count("withdrawal"), qint64(0));
    }

    void aRefusedDepositShowsTheErrorAndKeepsTheState()
    {
        // Starts from state 3, so a fall back to pending would be noticed as well.
        const qint64 id = cheque(person("رضا"), -1, 3);
        // Makes SQLite abort any insert into deposit, which fails the movement after the user has
        // confirmed and picked the account.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON deposit BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto *view = openView(id);
        view->chooseState(Cheque::PASSED);
        settle();
        QVERIFY(answer(QStringLiteral("بله")));
        settle();
        QVERIFY(pick(host->top<ActivitySelect>(), 1));
        QCOMPARE(dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(Cheque::pass_state(id), qint64(3));
        QCOMPARE(view->stateControl()->chosen(), 2);
        // Both totals are still unset: joining two empty texts leaves one blank, which trimmed()
        // removes.
        QCOMPARE(totals(1).join(' ').trimmed(), QString());
    }

    void changingTheStateAsksTheEditRight()
    {
        const qint64 id = cheque(person("رضا"), -1, 1);
        Login::setLogAsMarketer(true);
        // The right to view is given and the right to edit refused, so the screen opens but a
        // change of state must not go through.
        Access::setValue("view_cheque", 2);
        Access::setValue("edit_cheque", 0);
        auto *view = openView(id);
        QVERIFY(view && !view->isDenied());
        view->stateControl()->button(2)->click(); // "پاس نشده"
        settle();
        QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        QCOMPARE(Cheque::pass_state(id), qint64(1));
        // The click chose position 2; after the refusal the control has to show the stored state
        // again.
        QCOMPARE(view->stateControl()->chosen(), 1);
    }

    // Text appears just for a date still to come; today, a past date and an empty date give none.
    void daysLeft_data()
    {
        QTest::addColumn<int>("days"); // -100: no due date
        QTest::addColumn<QString>("text");
        QTest::newRow("no due date") << -100 << "";
        QTest::newRow("due today") << 0 << "";
        QTest::newRow("past") << -4 << "";
        QTest::newRow("in three days") << 3 << "(3 روز دیگر)";
    }
    void daysLeft()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        // Counts from the current date, so the rows hold on whatever day they run; -100 marks the
        // row without a due date and is not added.
        const QString due = days == -100 ? QString() : MyDate::dateAddDay(MyDate::currentDate(), days);
        QCOMPARE(ActivityViewCheque::daysLeftText(due), text);
    }

    void aPassedChequeRefusesEditingAndCanBeRemoved()
    {
        const qint64 p = person("رضا");
        const qint64 id = cheque(p, -1, 2);
        QList<ScreenHooks::Args> prints;
        // Replaces the receipt screen by a function that records its arguments, so the test sees
        // what would be printed without opening it.
        ScreenHooks::set("ActivityChapResid",
                         [&](const ScreenHooks::Args &args, std::function<void()>) { prints << args; });
        auto *view = openView(id);
        QVERIFY(!view->stateControl());
        // Looked up by name as a plain widget and then cast, so the check doesn't depend on the
        // exact button class.
        auto *edit = qobject_cast<QAbstractButton *>(view->findChild<QWidget *>(QStringLiteral("editButton")));
        QVERIFY(edit);
        edit->click();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("چک پاس شده قابل ویرایش نمی‌باشد."));
        QVERIFY(!host->top<ActivityAddOrEditCheque>());
        drive::closeDialogs();

        view->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
        settle();
        QVERIFY(tapSheetRow(QStringLiteral("ویرایش")));
        QCOMPARE(dialogText(), QStringLiteral("چک پاس شده قابل ویرایش نمی‌باشد."));
        // The refusal leaves the sheet open beneath the message, and the receipt row below is
        // tapped in that same sheet.
        QVERIFY(MyBottomSheet::shown());
        drive::closeDialogs();
        QVERIFY(tapSheetRow(QStringLiteral("چاپ رسید")));
        QCOMPARE(prints.size(), 1);
        QCOMPARE(prints[0].value("cheque_id").toLongLong(), id);
        // The receipt is for the cheque alone; the payment id is 0 or left out, both of which read
        // as 0 here.
        QCOMPARE(prints[0].value("pay_recive_id").toLongLong(), qint64(0));

        view->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
        settle();
        // Being passed blocks editing but not removal.
        QVERIFY(tapSheetRow(QStringLiteral("حذف چک")));
        QCOMPARE(dialogTitle(), QStringLiteral("حذف چک رضا"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف چک مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("بله")));
        settle();
        QVERIFY(!host->top<ActivityViewCheque>());
        // Removal keeps the row and marks it with remove = 1, so queries on cheques have to take
        // that column into account.
        QCOMPARE(count("cheque", "remove = 1"), qint64(1));
    }

    // Opens the sheet by name with no cheque view beneath it. The caller learns of the removal
    // through the result, which must arrive exactly once as "deleted".
    void theSheetThroughTheRegistryAnswers()
    {
        const qint64 id = cheque(person("رضا"), -1, 1);
        QVariantList answers;
        ScreenHooks::open("ActivityViewCheque.openBottomSheet",
                          ScreenHooks::withResult({{"cheque_id", id}}, [&](const QVariant &v) { answers << v; }));
        settle();
        QVERIFY(tapSheetRow(QStringLiteral("حذف چک")));
        QVERIFY(answer(QStringLiteral("بله")));
        settle();
        QCOMPARE(answers, QVariantList{QStringLiteral("deleted")});
    }

    void filterScreen()
    {
        // A fixed clock gives the ranges known dates; cleanup() removes it.
        MyDate::setClock([] { return QDateTime(QDate(2026, 3, 25), QTime(10, 0)); }); // 1405/01/05
        std::optional<ChequeFilter> answered;
        bool closed = false;
        // Opens the filter with the given values and two callbacks: one stores the answer, the
        // other notes the closing. It forgets the previous answer first, so a filled answered
        // always comes from the latest screen.
        const auto openFilter = [&](const ChequeFilter &f) {
            answered.reset();
            ScreenHooks::open("ActivityChequeFilter",
                              ScreenHooks::withResult({{"filter", QVariant::fromValue(f)}},
                                                      [&](const QVariant &v) { answered = v.value<ChequeFilter>(); }),
                              [&] { closed = true; });
            settle();
            return host->top<ActivityChequeFilter>();
        };
        auto *screen = openFilter(ChequeFilter{.groupIds = {1}});
        QVERIFY(screen);
        QCOMPARE(screen->dueChoice(), 0);
        screen->dueControl()->button(2)->click(); // "هفته آینده"
        settle();
        // The range starts today and takes in seven days, both ends included: 05 to 11.
        QCOMPARE(screen->dateField("dueFrom")->text(), QStringLiteral("1405/01/05"));
        QCOMPARE(screen->dateField("dueTo")->text(), QStringLiteral("1405/01/11"));
        auto *line = screen->findChild<MyText *>(QStringLiteral("dueRangeText"));
        // For a ready-made range the date fields are filled but hidden, and one line of text shows
        // the range instead.
        QVERIFY(line && !screen->dateField("dueFrom")->isVisible());
        QCOMPARE(line->sourceText(), QStringLiteral("1405/01/05 تا 1405/01/11"));
        screen->dueControl()->button(4)->click(); // "بازه دلخواه"
        settle();
        QVERIFY(screen->dateField("dueFrom")->isVisible());
        // Switching to the custom range keeps the dates already filled in as a starting point.
        QCOMPARE(screen->dateField("dueTo")->text(), QStringLiteral("1405/01/11"));

        // A due start after its end: the message, and the screen stays.
        screen->dateField("dueFrom")->setText("1405/02/01");
        screen->_apply();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("هشدار"));
        QCOMPARE(dialogText(),
                 QStringLiteral(
                     "تاریخ شروع سررسید نمی‌تواند از تاریخ پایان بزرگتر "
                     "باشد."));
        drive::closeDialogs();
        QCOMPARE(host->top<ActivityChequeFilter>(), screen);
        QVERIFY(!answered);

        // A group ticked, then applied.
        screen->dateField("dueFrom")->setText(" 1405/01/06 ");
        // Group 1 was passed in as chosen, so ticking 4 adds to it and doesn't replace it.
        QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("group_4")), Qt::LeftButton);
        settle();
        QCOMPARE(screen->groups(), (QList<int>{1, 4}));
        screen->_apply();
        settle();
        QVERIFY(answered && closed);
        QCOMPARE(*answered, (ChequeFilter{.groupIds = {1, 4}, .dueFrom = "1405/01/06", .dueTo = "1405/01/11"}));

        // Cleared, then applied: nothing is active.
        const ChequeFilter applied = *answered;
        screen = openFilter(applied);
        // The range 06 to 11 is not the ready-made week that starts today, so it comes back as the
        // custom choice, position 4.
        QCOMPARE(screen->dueChoice(), 4);
        // Clearing empties the form but neither closes it nor answers; the caller gets the empty
        // filter once it is applied.
        screen->findChild<QToolButton *>(QStringLiteral("clearFilter"))->click();
        settle();
        QCOMPARE(host->top<ActivityChequeFilter>(), screen);
        QVERIFY(!answered);
        screen->_apply();
        settle();
        QVERIFY(answered && !answered->hasActiveFilters());

        // Back answers nothing.
        closed = false;
        screen = openFilter(ChequeFilter{.onlyDelegated = true});
        Common::closePage(screen);
        settle();
        // The caller can tell going back from applying an empty filter: the closing is reported,
        // but no answer arrives.
        QVERIFY(closed && !answered);
    }
};

// Real widgets are shown and clicked, so this needs the full application and not the one without a
// GUI.
QTEST_MAIN(TestChequeScreens)
#include "tst_cheque_screens.moc"
