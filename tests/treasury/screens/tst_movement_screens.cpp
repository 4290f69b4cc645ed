/*
 * Drives the deposit, withdrawal, cost and cost-group editors and views the way a user would, then
 * checks what they show and which rows the database holds. Screens are opened through ScreenHooks
 * by name and id, or built directly when no window stack is needed, and host->top<T>() gives the
 * open screen, or null once it has closed. init() gives every test and data row its own account
 * and host, and cleanup() takes them down again. Tests call settle() after opening, saving or
 * answering, before they look at the result. Access rights, the login kind and the clock outlive a
 * single screen, so tests that change them rely on their being put back.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "records/FundAcc.h"
#include "treasury/CostEditing.h"
#include "treasury/MovementEditing.h"
#include "treasury/screens/ActivityAddOrEditCost.h"
#include "treasury/screens/ActivityAddOrEditCostGroup.h"
#include "treasury/screens/ActivityAddOrEditWithdrawal.h"
#include "treasury/screens/ActivityViewCost.h"
#include "treasury/screens/ActivityViewWithdrawal.h"
#include "treasury/screens/TreasuryScreens.h"
#include "ui/KitScreens.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/ScreenFallback.h"

#include <QToolButton>
#include <QtTest>

using namespace testdb;
using drive::dialogText;
using drive::dialogTitle;
using drive::settle;
using MovementEditing::Side;

namespace {

// Finds the first table line under root whose title matches exactly. The result still belongs to
// the view, so it must not be used after the view closes, and it is null when no line has the
// title.
MyTableLine *tableLine(QWidget *root, const QString &title)
{
    for (MyTableLine *l : root->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return l;
    return nullptr;
}

} // namespace

// The deposit, withdrawal, cost and cost-group screens, driven headless.
class TestMovementScreens : public QObject
{
    Q_OBJECT

    TempEnv env;
    // QtTest runs all the tests on one object, so the counter keeps rising and gives each account
    // a name of its own: movement_screens_1, movement_screens_2 and so on.
    int serial = 0;
    // Members are destroyed in reverse order, so the host goes before the account and the account
    // before env, the same order cleanup() follows.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // Screen name and record id of each opening caught by fake(), in the order they came.
    QList<std::pair<QString, qint64>> opened;

    static qint64 bank(const QString &name)
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, name}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}}, true);
    }
    // Saves a movement through the editing layer, without a screen. With another holder it becomes
    // a transfer of two linked rows; with other = 0 it is a single one. The id returned is that of
    // the row on the given side, and the linked row is found through that row's own column.
    static qint64 transfer(Side side, qint64 holder, qint64 other, const QString &amount)
    {
        MovementEditing::Form f = MovementEditing::open(side, 0, holder);
        f.other = other;
        f.amount = amount;
        return MovementEditing::save(f);
    }
    // Replaces the hook of a screen with one that only records the id passed under key. The real
    // screen does not open, so the view under test stays the only one involved. The callback
    // handed to the hook is not called.
    void fake(const QString &name, const QString &key)
    {
        ScreenHooks::set(name, [this, name, key](const ScreenHooks::Args &args, std::function<void()>) {
            opened << std::make_pair(name, args.value(key).toLongLong());
        });
    }
    // The button is found by its object name and used unchecked, so the view must have one.
    static void openSheet(QWidget *view)
    {
        view->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
        settle();
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("movement_screens_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        KitScreens::install();
        ListsScreens::install();
        TreasuryScreens::install();
        // Tests compare the whole list, so entries left by an earlier test would make them fail.
        opened.clear();
    }
    // Runs even when a check has failed and left the test early, so popups, sheets and rights are
    // cleaned up here and not at the end of each test. The host goes before the account, with a
    // settle() between them, so that screens finish closing while their account still exists.
    void cleanup()
    {
        MyBottomSheet::closeShown();
        while (MyPopup::closeTopmost())
            settle();
        host.reset();
        settle();
        Login::setLogAsMarketer(false);
        // Covers the rights the tests here set. A test that sets another one has to add it to this
        // list.
        for (const char *r : {"add_deposit", "edit_withdrawal", "view_withdrawal", "add_cost", "edit_cost"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        acc.reset();
    }

    void aTransferFromTheDepositEditor()
    {
        const qint64 source = bank("ملت");
        // A deposit_id of 0 asks for a new deposit; fund_acc_id names the holder that receives it.
        ScreenHooks::open("ActivityAddOrEditDeposit", {{"deposit_id", qint64(0)}, {"fund_acc_id", qint64(1)}});
        settle();
        auto *editor = host->top<ActivityAddOrEditDeposit>();
        QVERIFY(editor && !editor->isDenied());
        QCOMPARE(editor->title(), QStringLiteral("افزودن واریزی"));
        QCOMPARE(editor->field("holder")->text(), FundAcc::getName(1));
        // An amount of 0 is refused with the title-only message.
        editor->field("amount")->setText("0");
        editor->save();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("مبلغ واریزی نمی‌تواند صفر باشد."));
        MyPopup::closeTopmost();
        QCOMPARE(count("deposit"), qint64(0));

        // The picker hides the target.
        editor->openOtherPicker();
        settle();
        auto *picker = host->top<ActivitySelect>();
        QVERIFY(picker);
        // The account has the first cash box and the bank made above. The cash box is the target,
        // so the one row left is the bank, and tapRow(0) picks it.
        QCOMPARE(picker->shownRows().size(), 1);
        picker->tapRow(0);
        settle();
        QCOMPARE(editor->form().other, source);
        QCOMPARE(editor->field("other")->text(), QStringLiteral("ملت"));
        editor->field("amount")->setText("250");
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditDeposit>());
        QCOMPARE(dialogText(), QStringLiteral("واریز با موفقیت ثبت شد."));
        // Prices are stored as text, so the typed 250 is looked up as '250.0'. The transfer writes
        // a deposit for holder 1 and a withdrawal for the source, each carrying the id of the
        // other.
        QCOMPARE(count("deposit", "fund_acc_id = 1 AND price = '250.0' AND withdrawal_id > 0"), qint64(1));
        QCOMPARE(
            count("withdrawal", QStringLiteral("fund_acc_id = %1 AND price = '250.0' AND deposit_id > 0").arg(source)),
            qint64(1));
    }

    // The field shows a shortened form of 1234.567. Saving without touching it must keep the
    // stored text, not write back the shorter one.
    void anUnchangedAmountKeepsEveryDigit()
    {
        const qint64 id = FundAcc::writeMovement("deposit", 0, {{"fund_acc_id", qint64(1)}, {"price", "1234.567"}});
        ScreenHooks::open("ActivityAddOrEditDeposit", {{"deposit_id", id}, {"fund_acc_id", qint64(0)}});
        settle();
        auto *editor = host->top<ActivityAddOrEditDeposit>();
        QCOMPARE(editor->title(), QStringLiteral("ویرایش واریزی"));
        // Guards the test itself: if the field showed all the digits, the last check would pass
        // even for an editor that stores whatever it shows.
        QVERIFY(editor->field("amount")->text() != "1234.567");
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditDeposit>());
        QCOMPARE(Tables::getStringValue("deposit", "price", id), QStringLiteral("1234.567"));
    }

    // A marketer login is subject to the rights set here, and 0 withholds one. The denied editor
    // still comes up as the top screen, but in its denied state.
    void rights()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("add_deposit", 0);
        Access::setValue("add_cost", 0);
        ScreenHooks::open("ActivityAddOrEditDeposit", {{"deposit_id", qint64(0)}, {"fund_acc_id", qint64(1)}});
        settle();
        QVERIFY(host->top<ActivityAddOrEditDeposit>()->isDenied());
        // No new cost group without add_cost.
        ActivityAddOrEditCostGroup group(0);
        QVERIFY(group.isDenied());
        // Calls save() directly, past anything the screen might hide, to show that a denied editor
        // writes nothing.
        group.save();
        QCOMPARE(count("cost_group"), qint64(0));
    }

    // Takes three withdrawals with different reasons: one paying a cost, one half of a transfer
    // and one with neither. It then removes the transfer half, first without the right to edit and
    // then with it.
    void theWithdrawalViewsReasonAndRemoval()
    {
        fake("ActivityViewCost", "cost_id");
        fake("ActivityViewDeposit", "deposit_id");
        const qint64 other = bank("ملت");
        CostEditing::Form cost = CostEditing::open(0);
        cost.name = "اجاره";
        cost.amount = "50";
        const qint64 costId = CostEditing::save(cost);
        // save() returns the id of the cost, so the withdrawal that pays it is looked up by its
        // cost_id.
        const qint64 paid =
            column(QStringLiteral("SELECT withdrawal_id FROM withdrawal WHERE cost_id = %1").arg(costId))
                .value(0)
                .toLongLong();
        const qint64 half = transfer(Side::Withdrawal, 1, other, "70");
        const qint64 plain = transfer(Side::Withdrawal, 1, 0, "10");
        for (qint64 id : {paid, half, plain}) {
            ActivityViewWithdrawal view(id);
            QTest::mouseClick(tableLine(&view, "علت برداشت"), Qt::LeftButton);
            settle();
        }
        const qint64 pair = Tables::getIntValue("withdrawal", "deposit_id", half);
        // An exact match of two entries for three clicks also proves that the plain withdrawal
        // opened nothing.
        QCOMPARE(opened,
                 (QList<std::pair<QString, qint64>>{{"ActivityViewCost", costId}, {"ActivityViewDeposit", pair}}));

        // Without edit_withdrawal: the message and nothing removed.
        Login::setLogAsMarketer(true);
        // Viewing stays allowed while editing is not, so the view opens and the refusal can only
        // come from the removal.
        Access::setValue("view_withdrawal", 2);
        Access::setValue("edit_withdrawal", 0);
        ScreenHooks::open("ActivityViewWithdrawal", {{"withdrawal_id", half}});
        settle();
        auto *view = host->top<ActivityViewWithdrawal>();
        QVERIFY(view && !view->isDenied());
        openSheet(view);
        // The sheet offers the removal even without the right; the refusal comes on the tap.
        QCOMPARE(ScreenHost::sheetTitles(), (QStringList{"ویرایش", "حذف برداشت"}));
        QVERIFY(ScreenHost::tapSheetRow("حذف برداشت"));
        QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        MyPopup::closeTopmost();
        MyBottomSheet::closeShown();
        settle();
        QCOMPARE(count("withdrawal", "remove = 1"), qint64(0));

        // With it: both halves go and the view closes.
        Access::setValue("edit_withdrawal", 2);
        // The same view is still open, so the removal has to go by the right as it is now, not as
        // it was when the view opened.
        openSheet(view);
        QVERIFY(ScreenHost::tapSheetRow("حذف برداشت"));
        QVERIFY(dialogTitle().startsWith(QStringLiteral("حذف برداشت ")));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف برداشت مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QVERIFY(!host->top<ActivityViewWithdrawal>());
        // Removal marks rows with remove = 1 and leaves them in the table, so the test counts
        // marked rows instead of missing ones.
        QCOMPARE(count("withdrawal", QStringLiteral("withdrawal_id = %1 AND remove = 1").arg(half)), qint64(1));
        QCOMPARE(count("deposit", QStringLiteral("deposit_id = %1 AND remove = 1").arg(pair)), qint64(1));
    }

    // The cash box holds 100 and the cost is 250, so saving asks first. Refusing writes nothing
    // and keeps the editor open with its input; saving again asks again, and accepting stores the
    // cost although the box is 150 short.
    void theCostEditorAsksAboutTheBalance()
    {
        FundAcc::writeMovement("deposit", 0, {{"fund_acc_id", qint64(1)}, {"price", "100"}});
        ScreenHooks::open("ActivityAddOrEditCost", {{"cost_id", qint64(0)}});
        settle();
        auto *editor = host->top<ActivityAddOrEditCost>();
        QVERIFY(editor && !editor->isDenied());
        QCOMPARE(editor->title(), QStringLiteral("افزودن هزینه"));
        QCOMPARE(editor->form().holder, qint64(1));
        editor->field("name")->setText("اجاره");
        editor->field("amount")->setText("250");
        editor->save();
        settle();
        QCOMPARE(
            dialogText(),
            QStringLiteral(
                "موجودی صندوق یا حساب بانکی انتخاب‌شده کافی نمی‌باشد."));
        QVERIFY(drive::answer(QStringLiteral("نه")));
        QCOMPARE(count("cost"), qint64(0));
        // Compares pointers: the editor on top must be the same one, not a new one. The cast is
        // there because QCOMPARE wants both sides of one type.
        QCOMPARE(host->top(), static_cast<QWidget *>(editor));
        editor->save();
        settle();
        QVERIFY(drive::answer(QStringLiteral("ذخیره کن")));
        settle();
        QVERIFY(!host->top<ActivityAddOrEditCost>());
        QCOMPARE(dialogText(), QStringLiteral("هزینه با موفقیت ثبت شد."));
        QCOMPARE(count("withdrawal", "cost_id > 0 AND price = '250.0' AND fund_acc_id = 1"), qint64(1));
    }

    // Stacks three screens: the cost editor, its group picker and the group editor. Each closes
    // back to the one below, so the editor and picker pointers stay usable throughout.
    void theGroupFieldAndTheGroupEditor()
    {
        ScreenHooks::open("ActivityAddOrEditCost", {{"cost_id", qint64(0)}});
        settle();
        auto *editor = host->top<ActivityAddOrEditCost>();
        editor->openGroupPicker();
        settle();
        auto *picker = host->top<ActivitySelect>();
        QVERIFY(picker);
        QCOMPARE(picker->title(), QStringLiteral("لیست گروه هزینه"));
        picker->addNew();
        settle();
        auto *group = host->top<ActivityAddOrEditCostGroup>();
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("افزودن گروه هزینه"));
        QVERIFY(!group->removeButton());
        group->save();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("عنوان هزینه وارد نشده است."));
        MyPopup::closeTopmost();
        group->nameField()->setText("قبوض");
        group->save();
        settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(picker));
        // The picker was open before the group existed, so it must have reloaded to show this row.
        QCOMPARE(picker->shownRows().size(), 1);
        picker->tapRow(0);
        settle();
        QCOMPARE(editor->field("group")->text(), QStringLiteral("قبوض"));

        // Editing shows the removal; answered yes the group goes.
        const qint64 id = editor->form().groupId;
        ScreenHooks::open("ActivityAddOrEditCostGroup", {{"cost_group_id", id}});
        settle();
        // The first group editor closed on saving, so the pointer has to be fetched anew.
        group = host->top<ActivityAddOrEditCostGroup>();
        QCOMPARE(group->title(), QStringLiteral("ویرایش گروه هزینه"));
        QVERIFY(group->removeButton());
        group->askRemove();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QVERIFY(!host->top<ActivityAddOrEditCostGroup>());
        QCOMPARE(count("cost_group", QStringLiteral("cost_group_id = %1 AND remove = 1").arg(id)), qint64(1));
    }

    // The age after a view's date is that date's, against the program's clock: the row was
    // stamped years before (the account's clock) and that shows nowhere; an empty date shows
    // no age at all.
    void aViewShowsTheAgeOfItsOwnDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("yesterday") << "1405/09/24 - 10:30:00"
                                   << "\u202A1405/09/24 - 10:30:00\u202C<//bold><small> (دیروز)<//small>";
        QTest::newRow("today") << "1405/09/25 - 11:00:00"
                               << "\u202A1405/09/25 - 11:00:00\u202C<//bold><small> (1 ساعت پیش)<//small>";
        // From 1401/02/03 to 1405/09/25 four full years have passed and a fifth has not, hence 4.
        QTest::newRow("years ago") << "1401/02/03 - 10:00:00"
                                   << "\u202A1401/02/03 - 10:00:00\u202C<//bold><small> (4 سال پیش)<//small>";
        QTest::newRow("empty") << ""
                               << "";
    }
    void aViewShowsTheAgeOfItsOwnDate()
    {
        QFETCH(QString, date);
        QFETCH(QString, shown);
        MyDate::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); }); // 1405/09/25
        const qint64 id =
            DB::insert("cost", {{"name", QStringLiteral("اجاره")}, {"price", "50.0"}, {"date_time", date}}, true);
        ScreenHooks::open("ActivityViewCost", {{"cost_id", id}});
        settle();
        auto *view = host->top<ActivityViewCost>();
        // The clock goes back before the first check, because a failing check leaves the function
        // and would hand the fixed time to later tests.
        MyDate::setClock({});
        QVERIFY(view && tableLine(view, "تاریخ ثبت"));
        // The line is there for an empty date too, and its value must be set, since it is
        // dereferenced; it then holds an empty string.
        QCOMPARE(*tableLine(view, "تاریخ ثبت")->row().value,
                 shown.isEmpty() ? QString() : QStringLiteral("<bold>") + shown);
    }

    void deletingACostFromItsView()
    {
        CostEditing::Form cost = CostEditing::open(0);
        cost.name = "اجاره";
        cost.amount = "50";
        const qint64 id = CostEditing::save(cost);
        ScreenHooks::open("ActivityViewCost", {{"cost_id", id}});
        settle();
        auto *view = host->top<ActivityViewCost>();
        QVERIFY(view && tableLine(view, "گروه هزینه"));
        // A cost without a group keeps its group line, with an empty value.
        QCOMPARE(*tableLine(view, "گروه هزینه")->row().value, QString());
        openSheet(view);
        QVERIFY(ScreenHost::tapSheetRow("حذف هزینه"));
        QCOMPARE(dialogTitle(), QStringLiteral("حذف هزینه اجاره"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QVERIFY(!host->top<ActivityViewCost>());
        // Counts cannot be negative, so a sum of 0 means that neither the cost nor the withdrawal
        // that paid it is left unremoved.
        QCOMPARE(count("cost", "remove = 0") + count("withdrawal", "remove = 0"), qint64(0));
        // The box had no deposits, so the cost of 50 had taken it to -50; removal must bring the
        // balance back to 0.
        QCOMPARE(FundAcc::getCurrentBalance(1), 0.0);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a source file, not
// in a header.
QTEST_MAIN(TestMovementScreens)
#include "tst_movement_screens.moc"
