/*
 * Drives the payment editor, the payment view and their action sheets headless, then judges them
 * by the dialogs shown, the screen on top of the host and the rows in the database. Screens are
 * opened by name through ScreenHooks or built directly, and settle() runs before the result of an
 * opening or a click is read. init() gives each test its own account and host; cleanup() takes
 * popups, host, rights and account down again in that order. A side of -1 is the shop and 0 is a
 * side not chosen yet, so (x, -1) is a receipt and (-1, x) a payment.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "lists/DashboardMenu.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "person/Person.h"
#include "person/screens/PersonScreens.h"
#include "records/FundAcc.h"
#include "treasury/screens/ActivityAddOrEditPayRecive.h"
#include "treasury/screens/ActivityViewPayResive.h"
#include "ui/MyTableRow.h"
#include "treasury/screens/TreasuryScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"
#include "ui/MyPopup.h"
#include "ui/ScreenFallback.h"

#include <QToolButton>
#include <QtTest>

using namespace testdb;
using drive::dialogText;
using drive::dialogTitle;
using drive::settle;

namespace {

// Taps the row of an action sheet by its title.
bool tapSheetRow(const QString &title)
{
    // With no sheet open the tap reports false, so a QVERIFY on the result also proves that a
    // sheet was there.
    QWidget *sheet = MyBottomSheet::shown();
    if (!sheet)
        return false;
    // Rows are found by object name and matched on the whole source text of the title. The first
    // match is clicked in its centre, and settle() runs before returning, so a caller can read the
    // resulting dialog at once.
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

// Keeps the order in which findChildren() yields the rows, which sheetEntries() needs to read the
// first and the last entry. The list is empty when no sheet is shown.
QStringList sheetTitles()
{
    QStringList titles;
    if (QWidget *sheet = MyBottomSheet::shown())
        for (QWidget *r : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                titles << t->sourceText();
    return titles;
}

// Searches the whole widget tree for an exact title. Null means that the view left the line out,
// which viewRows() checks as often as its presence.
MyTableLine *tableLine(QWidget *root, const QString &title)
{
    for (MyTableLine *l : root->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return l;
    return nullptr;
}

} // namespace

// The payment editor driven headless, through the real registry.
class TestPayReciveScreens : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Grows before use, so the accounts are named pay_screens_1, pay_screens_2 and so on, and no
    // two tests share one.
    int serial = 0;
    // Declared before host: members are destroyed in reverse order, so the screens go before the
    // account even if cleanup() did not run.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    // Opens the editor by its registry name and returns the one then on top, or null if none came
    // up. An id of 0 asks for a new record. Ids are passed as qint64, so that the variants hold
    // the same type throughout.
    ActivityAddOrEditPayRecive *open(qint64 payer, qint64 receiver, qint64 id = 0, bool draft = false)
    {
        ScreenHooks::open("ActivityAddOrEditPayRecive", {{"payer_id", payer},
                                                         {"receiver_id", receiver},
                                                         {"pay_recive_id", id},
                                                         {"buy_sell_id", qint64(0)},
                                                         {"is_draft", draft}});
        settle();
        return host->top<ActivityAddOrEditPayRecive>();
    }

private slots:
    // QtTest calls this before each test slot. The installers fill the registry in which
    // ScreenHooks::open() looks up names, so they must run before a test opens a screen.
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("pay_screens_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        ListsScreens::install();
        PersonScreens::install();
        TreasuryScreens::install();
        Person::installLinks();
    }
    // QtTest runs this after a failed check too, so an aborted test does not hand its popups or
    // rights to the next one.
    void cleanup()
    {
        // Popups can be stacked, so they are closed from the top down until closeTopmost() finds
        // none, while the host still exists.
        while (MyPopup::closeTopmost())
            settle();
        // The host goes first and settle() lets its pending work finish, so that no screen is left
        // running when the account is released below.
        host.reset();
        settle();
        // The marketer login and the rights are set through static calls, not on the account
        // object, so they are put back by hand. nullopt removes the value, which differs from 0, a
        // value that denies.
        Login::setLogAsMarketer(false);
        for (const char *r : {"add_pay", "add_recive", "edit_pay", "edit_recive", "view_pay", "view_recive"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        acc.reset();
    }

    // Two ways into the editor have to preset opposite sides: F5 gives a receipt with the shop as
    // receiver, the person's sheet a payment with the shop as payer and that person as receiver.
    void theDashboardAndThePersonSheetOpenTheEditor()
    {
        const DashboardMenu::Target receipt = *DashboardMenu::functionKeyTarget(Qt::Key_F5);
        ScreenHooks::open(receipt.screen, receipt.args);
        settle();
        auto *editor = host->top<ActivityAddOrEditPayRecive>();
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("دریافت جدید"));
        QCOMPARE(editor->form().receiver, qint64(-1));
        // With the first editor closed, the next top() can only find the one that the sheet opens.
        Common::closePage(editor);
        settle();

        const qint64 p = person("رضا");
        ScreenHooks::open("ActivityViewPerson.openBottomSheet", {{"person_id", p}});
        settle();
        QVERIFY(tapSheetRow(QStringLiteral("پرداختی جدید")));
        settle();
        editor = host->top<ActivityAddOrEditPayRecive>();
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("پرداخت جدید"));
        QCOMPARE(editor->form().payer, qint64(-1));
        QCOMPARE(editor->form().receiver, p);
    }

    // The amount is valid here, so the missing payer is the only reason left for the refusal. The
    // editor must stay on top and nothing may be written.
    void aNewReceiptWithoutPayerIsRefused()
    {
        auto *editor = open(0, -1);
        editor->field("amount")->setText("100");
        editor->save();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(dialogText(), QStringLiteral("شخص انتخاب نشده است."));
        QCOMPARE(host->top(), static_cast<QWidget *>(editor));
        QCOMPARE(count("pay_recive"), qint64(0));
    }

    void pickingTheSidesAndSaving()
    {
        const qint64 p = person("رضا");
        DB::insert("buy_sell", {{"buyer_id", p}, {"seller_id", qint64(-1)}, {"amount", "500.0"}}, true);
        // The invoice went straight into the table, so the person is updated before the editor
        // reads the balance.
        Person::update(p, false);
        auto *editor = open(0, -1);
        // true asks for the payer side, as the check of form().payer below confirms.
        editor->openPersonPicker(true);
        settle();
        auto *picker = host->top<ActivitySelect>();
        QVERIFY(picker);
        picker->tapRow(0);
        settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->form().payer, p);
        QVERIFY(editor->field("payer")->text().contains(QStringLiteral(" (مانده: ")));
        // The person owes 500: the settle button is offered until the amount is 500.
        QVERIFY(editor->settleButton());
        // This is the editor's own settle(), which fills in the amount owed; the plain settle() on
        // the next line is the test helper that lets the screen catch up.
        editor->settle();
        settle();
        QCOMPARE(Test::tDouble(editor->field("amount")->text()), 500.0);
        QVERIFY(!editor->settleButton());
        // The shop is one of the sides, so an account has to be offered. Between two persons there
        // is none, see aPaymentToAPersonReplacingTheShopKeepsItsLabels().
        QVERIFY(editor->fundAccField());
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditPayRecive>());
        QCOMPARE(dialogText(), QStringLiteral("دریافت با موفقیت ثبت شد."));
        // No account was picked, so the deposit lands on account 1. Amounts are stored as text
        // with a decimal, so 500 is looked up as '500.0'.
        QCOMPARE(count("deposit", "price = '500.0' AND fund_acc_id = 1 AND remove = 0"), qint64(1));
        // The invoice of 500 less the receipt of 500 leaves a debt of 0.
        QCOMPARE(Person::getDebitOnly(p), 0.0);
    }

    // The form opens as a payment by the shop, then both sides become persons. The title keeps the
    // direction it was opened with, but the account field must go.
    void aPaymentToAPersonReplacingTheShopKeepsItsLabels()
    {
        const qint64 p = person("رضا"), q = person("علی");
        auto *editor = open(-1, 0);
        editor->setReceiver(q);
        editor->setPayer(p);
        settle();
        QCOMPARE(editor->title(), QStringLiteral("پرداخت جدید"));
        QVERIFY(!editor->fundAccField());
        editor->field("amount")->setText("10");
        editor->save();
        settle();
        // No money passes through the shop, so the record is kept with account 0 and no movement
        // is booked. The sum below is 0 only if both tables are empty.
        QCOMPARE(count("pay_recive", "fund_acc_id = 0"), qint64(1));
        QCOMPARE(count("deposit") + count("withdrawal"), qint64(0));
    }

    // Saving an untouched form must leave 1234.567 as it was, in the payment and in its deposit,
    // however the amount field displays it.
    void anUnchangedAmountKeepsEveryDigit()
    {
        const qint64 p = person("رضا");
        PayReciveEditing::Form f = PayReciveEditing::open(p, -1, 0, 0, false);
        f.amount = "1234.567";
        const qint64 id = PayReciveEditing::save(f);
        auto *editor = open(p, -1, id);
        QCOMPARE(editor->title(), QStringLiteral("ویرایش دریافت"));
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditPayRecive>());
        QCOMPARE(Tables::getStringValue("pay_recive", "amount", id), QStringLiteral("1234.567"));
        QCOMPARE(count("deposit", "price = '1234.567' AND remove = 0"), qint64(1));
    }

    // Adding is judged by direction: with add_recive at 1 and add_pay at 0, (0, -1) opens and (-1,
    // 0) is denied.
    void rights()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("add_recive", 1);
        Access::setValue("add_pay", 0);
        Access::setValue("edit_recive", 1);
        QVERIFY(!open(0, -1)->isDenied());
        QVERIFY(open(-1, 0)->isDenied());
        const qint64 p = person("رضا");
        // The row names another user as its author. An edit_recive of 1 does not reach such a
        // record, so the editor opens denied.
        const qint64 theirs = DB::insert(
            "pay_recive", {{"payer_id", p}, {"receiver_id", qint64(-1)}, {"amount", "5"}, {"insert_by_user", "other"}},
            false);
        QVERIFY(open(0, 0, theirs)->isDenied());
    }

    void aFailedSaveKeepsTheForm()
    {
        const qint64 p = person("رضا");
        // The trigger makes SQLite refuse the deposit in the middle of the save. The empty
        // pay_recive table at the end shows that no half-saved payment remains.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON deposit BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto *editor = open(p, -1);
        editor->field("amount")->setText("100");
        editor->save();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("خطا"));
        QVERIFY(dialogText().contains(QStringLiteral("refused")));
        QCOMPARE(host->top(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->field("amount")->text(), QStringLiteral("100"));
        QCOMPARE(count("pay_recive"), qint64(0));
    }

    // The account line depends on the side the shop is on: "paid into" for a receipt, "taken from"
    // for a payment, neither between two persons. The invoice line appears only when an invoice is
    // attached.
    void viewRows()
    {
        const qint64 p = person("رضا"), q = person("علی");
        const qint64 invoice = DB::insert("buy_sell", {{"buyer_id", p}, {"seller_id", qint64(-1)}}, true);
        const auto payment = [](qint64 payer, qint64 receiver, qint64 fund, qint64 buySell) {
            return DB::insert("pay_recive",
                              {{"payer_id", payer},
                               {"receiver_id", receiver},
                               {"fund_acc_id", fund},
                               {"amount", "100"},
                               {"buy_sell_id", buySell}},
                              true);
        };
        QStringList opened;
        // Puts a recorder in place of the invoice screen, so the click is proved by the id it
        // passes on.
        ScreenHooks::set("ActivityViewBuySell", [&](const ScreenHooks::Args &args, std::function<void()>) {
            opened << args.value("buy_sell_id").toString();
        });
        ActivityViewPayResive receipt(payment(p, -1, 1, invoice));
        QVERIFY(tableLine(&receipt, QStringLiteral("واریز به")));
        QVERIFY(!tableLine(&receipt, QStringLiteral("برداشت از")));
        QTest::mouseClick(tableLine(&receipt, QStringLiteral("ضمیمه شده به")), Qt::LeftButton);
        settle();
        QCOMPARE(opened, QStringList{QString::number(invoice)});
        ActivityViewPayResive paid(payment(-1, p, 1, 0));
        QVERIFY(tableLine(&paid, QStringLiteral("برداشت از")));
        QVERIFY(!tableLine(&paid, QStringLiteral("ضمیمه شده به")));
        ActivityViewPayResive between(payment(p, q, 0, 0));
        QVERIFY(!tableLine(&between, QStringLiteral("واریز به")));
        QVERIFY(!tableLine(&between, QStringLiteral("برداشت از")));
    }

    // Compares the sheets of a receipt, a payment and a payment between two persons. Only the
    // receipt starts with the SMS service entry.
    void sheetEntries()
    {
        const qint64 p = person("رضا"), q = person("علی");
        QList<ScreenHooks::Args> prints;
        ScreenHooks::set("ActivityChapResid",
                         [&](const ScreenHooks::Args &args, std::function<void()>) { prints << args; });
        const qint64 receipt =
            DB::insert("pay_recive", {{"payer_id", p}, {"receiver_id", qint64(-1)}, {"amount", "5"}}, true);
        const qint64 payment =
            DB::insert("pay_recive", {{"payer_id", qint64(-1)}, {"receiver_id", p}, {"amount", "5"}}, true);
        const qint64 between = DB::insert("pay_recive", {{"payer_id", p}, {"receiver_id", q}, {"amount", "5"}}, true);
        for (qint64 id : {receipt, payment, between}) {
            ActivityViewPayResive view(id);
            QToolButton *more = view.findChild<QToolButton *>(QStringLiteral("moreButton"));
            QVERIFY(more);
            more->click();
            settle();
            const QStringList titles = sheetTitles();
            QCOMPARE(titles.value(0),
                     id == receipt ? QStringLiteral("ارسال پیامک (سامانه پیامکی)") : QStringLiteral("ارسال پیام"));
            // Only a record paid by the shop is called a payment here; one between two persons
            // gets the wording of a receipt.
            QCOMPARE(titles.last(), id == payment ? QStringLiteral("حذف پرداختی") : QStringLiteral("حذف دریافتی"));
            QVERIFY(tapSheetRow(QStringLiteral("چاپ رسید")));
        }
        QCOMPARE(prints.size(), 3);
        QCOMPARE(prints[0].value("person_id").toLongLong(), p);
        // Between two persons neither is named as the one the slip is for. An absent key also
        // reads as 0.
        QCOMPARE(prints[2].value("person_id").toLongLong(), qint64(0));
        QCOMPARE(prints[2].value("cheque_id").toLongLong(), qint64(0));
    }

    void deletingFromTheView()
    {
        const qint64 p = person("رضا");
        PayReciveEditing::Form f = PayReciveEditing::open(p, -1, 0, 0, false);
        f.amount = "100";
        const qint64 id = PayReciveEditing::save(f);

        // Without the edit right: the message, and the sheet and the record stay.
        Login::setLogAsMarketer(true);
        // Viewing is allowed and editing is not, so the view opens and the refusal can only come
        // from the delete entry.
        Access::setValue("view_recive", 2);
        Access::setValue("edit_recive", 0);
        ScreenHooks::open("ActivityViewPayResive", {{"pay_recive_id", id}});
        settle();
        auto *view = host->top<ActivityViewPayResive>();
        QVERIFY(view && !view->isDenied());
        view->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
        settle();
        QVERIFY(tapSheetRow(QStringLiteral("حذف دریافتی")));
        QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        QVERIFY(MyBottomSheet::shown());
        // The message was raised over the sheet, so it is closed first. The sheet is then closed
        // too, because the second round opens it again.
        MyPopup::closeTopmost();
        MyBottomSheet::closeShown();
        settle();
        QCOMPARE(count("pay_recive", "remove = 0"), qint64(1));

        // The right changes while the same view stays open, so it has to be read at the time of
        // deleting and not kept from the opening.
        Access::setValue("edit_recive", 2);
        view->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
        settle();
        QVERIFY(tapSheetRow(QStringLiteral("حذف دریافتی")));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(!host->top<ActivityViewPayResive>());
        // Deleting marks the row with remove = 1 instead of dropping it, and the deposit booked by
        // the save is withdrawn along with it.
        QCOMPARE(count("pay_recive", "remove = 1"), qint64(1));
        QCOMPARE(count("deposit", "remove = 0"), qint64(0));
    }

    // With is_draft set, the save closes the editor without a success message and leaves both real
    // tables empty.
    void draftModeShowsNoDialog()
    {
        const qint64 p = person("رضا");
        auto *editor = open(p, -1, 0, true);
        editor->field("amount")->setText("100");
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditPayRecive>());
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(count("pay_recive") + count("deposit"), qint64(0));
    }
};

// QTEST_MAIN sets up the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPayReciveScreens)
#include "tst_pay_recive_screens.moc"
