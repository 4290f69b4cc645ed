/*
 * Exercises the editors, views and bottom sheets of cash boxes (type 1) and bank accounts (type 2)
 * against a fresh account database for each test. Screens are opened through ScreenHooks onto the
 * host or built directly on the stack, then driven by field texts, sheet rows and dialog answers,
 * and the outcome is read from dialogs and from the fund_acc, deposit and settings data. Where a
 * sheet leads to another screen, fake() puts a recorder in its place and the calls gather in
 * opened. A holder's removal shows as remove = 1 on its row, and cash box 1 is the default holder
 * at the start.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/Settings.h"
#include "records/FundAcc.h"
#include "treasury/HolderEditing.h"
#include "treasury/screens/ActivityAddOrEditAcc.h"
#include "treasury/screens/ActivityViewAcc.h"
#include "treasury/screens/TreasuryScreens.h"
#include "ui/KitScreens.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/ScreenFallback.h"

#include <QToolButton>
#include <QtTest>

using namespace testdb;
using drive::dialogText;
using drive::dialogTitle;
using drive::settle;

namespace {

// Finds the first table line under root whose title matches exactly, or returns null. A bare check
// on the result therefore tests that the row exists, while callers that read its value need a
// title that is present.
MyTableLine *tableLine(QWidget *root, const QString &title)
{
    for (MyTableLine *l : root->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return l;
    return nullptr;
}

} // namespace

// The cash-box and bank-account editors, views and sheets, driven headless.
class TestHolderScreens : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Numbers the accounts so each run of init gets a name of its own, starting with
    // holder_screens_1.
    int serial = 0;
    // Stands before host so that the host is destroyed first, while its account is still there.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // Name and arguments of each faked screen, in the order opened. The test object lives through
    // the whole run, so init empties the list.
    QList<std::pair<QString, ScreenHooks::Args>> opened;

    // Creates a holder through the same open and save steps of HolderEditing that take an id of 0
    // for a new one, and returns what save gives, which the tests use as the fund_acc_id. Type 1
    // makes a cash box, type 2 a bank account.
    static qint64 holder(int type, const QString &name)
    {
        HolderEditing::Form f = HolderEditing::open(type, 0);
        f.name = name;
        return HolderEditing::save(f);
    }
    // Screens opened by the sheets are recorded instead.
    void fake(const QString &name)
    {
        ScreenHooks::set(name, [this, name](const ScreenHooks::Args &args, std::function<void()> onClose) {
            opened << std::make_pair(name, args);
            // Calls back at once, as if the user had opened the screen and closed it again; this
            // is what makes the view redraw. The check is needed because calling an empty
            // std::function throws.
            if (onClose)
                onClose();
        });
    }
    // Clicks the view's more button and waits for the sheet. The sheet is shown apart from the
    // view, so tests look it up through MyBottomSheet and ScreenHost rather than in the view.
    static void openSheet(QWidget *view)
    {
        view->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
        settle();
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("holder_screens_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        KitScreens::install();
        // Registers the treasury screens under the names the tests open. A test that calls fake()
        // does so after this, so its recorder replaces whatever was registered under that name.
        TreasuryScreens::install();
        opened.clear();
    }
    void cleanup()
    {
        MyBottomSheet::closeShown();
        // Dialogs can be stacked, so they are closed one by one until closeTopmost reports that
        // none is left.
        while (MyPopup::closeTopmost())
            settle();
        host.reset();
        settle();
        Login::setLogAsMarketer(false);
        // A right left at 0 would deny screens in later tests, so these six are cleared whether or
        // not the test touched them.
        for (const char *r : {"add_fund", "edit_fund", "view_fund", "add_acc", "edit_acc", "view_acc"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        acc.reset();
    }

    void addingACashBoxWithItsOpeningBalance()
    {
        ScreenHooks::open("ActivityAddOrEditFund", {{"fund_acc_id", qint64(0)}});
        settle();
        auto *editor = host->top<ActivityAddOrEditFund>();
        QVERIFY(editor && !editor->isDenied());
        QCOMPARE(editor->title(), QStringLiteral("افزودن صندوق"));
        // The card number belongs to bank accounts, so the cash box editor has no such field.
        QVERIFY(!editor->field("card_number"));
        // Saving with an empty title must stop at the message and leave the editor open, as it is
        // filled in and saved again below.
        editor->save();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("عنوان صندوق وارد نشده است."));
        MyPopup::closeTopmost();
        // Counted first because a new account already has a cash box; the test checks for one
        // more, not for a fixed number.
        const qint64 before = count("fund_acc");
        editor->field("name")->setText("صندوق دوم");
        // Typed in Persian digits. Saving turns it into a plain number and books it as a deposit
        // of 250.0 with the opening balance note.
        editor->field("opening")->setText("۲۵۰");
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditFund>());
        QCOMPARE(dialogText(), QStringLiteral("صندوق با موفقیت ثبت شد."));
        QCOMPARE(count("fund_acc"), before + 1);
        QCOMPARE(count("deposit", "price = '250.0' AND info = 'موجودی اولیه'"), qint64(1));
        MyPopup::closeTopmost();

        // Opened again it shows no opening balance.
        const qint64 id = column("SELECT fund_acc_id FROM fund_acc WHERE name = 'صندوق دوم'").value(0).toLongLong();
        ScreenHooks::open("ActivityAddOrEditFund", {{"fund_acc_id", id}});
        settle();
        editor = host->top<ActivityAddOrEditFund>();
        QCOMPARE(editor->title(), QStringLiteral("ویرایش صندوق"));
        QVERIFY(!editor->field("opening"));
        QCOMPARE(editor->field("name")->text(), QStringLiteral("صندوق دوم"));
    }

    void aBankAccountsCardIsChecked()
    {
        ScreenHooks::open("ActivityAddOrEditAcc", {{"fund_acc_id", qint64(0)}});
        settle();
        auto *editor = host->top<ActivityAddOrEditAcc>();
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("افزودن حساب بانکی"));
        editor->field("name")->setText("ملت");
        // Differs from the accepted number below in the last digit alone. By the Luhn rule the
        // digits of this one add up to 101, which is not a multiple of ten, while the one ending
        // in 0 gives 100.
        editor->field("card_number")->setText("6037991199999991");
        editor->save();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("شماره کارت وارد شده معتبر نمی‌باشد."));
        MyPopup::closeTopmost();
        // The refused save must not have written a row.
        QCOMPARE(count("fund_acc", "type = 2"), qint64(0));
        editor->field("card_number")->setText("6037991199999990");
        // Read back before saving, since the editor is gone afterwards. The stored card number is
        // compared with what the field showed, not with the text passed in.
        const QString shown = editor->field("card_number")->text();
        editor->save();
        settle();
        QVERIFY(!host->top<ActivityAddOrEditAcc>());
        QCOMPARE(dialogText(), QStringLiteral("حساب بانکی با موفقیت ثبت شد."));
        QCOMPARE(column("SELECT card_number FROM fund_acc WHERE type = 2").value(0), shown);
    }

    void rights()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("add_fund", 0);
        Access::setValue("add_acc", 1);
        Access::setValue("view_fund", 0);
        // add_fund and view_fund at 0 deny their screens, while add_acc at 1 lets the bank account
        // editor through, so the two kinds of holder are judged by separate rights.
        QVERIFY(ActivityAddOrEditFund(0).isDenied());
        QVERIFY(!ActivityAddOrEditAcc(0).isDenied());
        QVERIFY(ActivityViewFund(1).isDenied());
    }

    void theSheetsEntries()
    {
        fake("ActivityAddOrEditDeposit");
        fake("ActivityAddOrEditWithdrawal");
        fake("ActivityReport");
        const qint64 bank = holder(2, "ملت");
        ActivityViewFund fund(1);
        openSheet(&fund);
        // Five entries, because cash box 1 is already the default and is not offered the choice to
        // become it. The bank account's sheet has that entry as well, hence six.
        QCOMPARE(ScreenHost::sheetTitles(),
                 (QStringList{"واریزی جدید", "برداشت جدید", "لیست واریزی‌ها و برداشت‌ها",
                              "ویرایش", "حذف صندوق"}));
        QVERIFY(ScreenHost::tapSheetRow("واریزی جدید"));
        QVERIFY(!MyBottomSheet::shown());

        ActivityViewAcc view(bank);
        // Taken before the sheet is used, as the redraws are judged by this count having grown.
        const int builds = view.builds();
        openSheet(&view);
        QCOMPARE(ScreenHost::sheetTitles().size(), 6);
        QVERIFY(ScreenHost::tapSheetRow("برداشت جدید"));
        openSheet(&view);
        QVERIFY(ScreenHost::tapSheetRow("لیست واریزی‌ها و برداشت‌ها"));
        QTest::mouseClick(view.findChild<MyBtn *>(QStringLiteral("reportButton")), Qt::LeftButton);
        settle();
        // One deposit from the cash box, then a withdrawal, the movements list and the report
        // button from the bank account. The last two both lead to ActivityReport.
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[0].first, QStringLiteral("ActivityAddOrEditDeposit"));
        QCOMPARE(opened[0].second.value("fund_acc_id").toLongLong(), qint64(1));
        QCOMPARE(opened[0].second.value("deposit_id").toLongLong(), qint64(0));
        QCOMPARE(opened[1].first, QStringLiteral("ActivityAddOrEditWithdrawal"));
        QCOMPARE(opened[1].second.value("fund_acc_id").toLongLong(), bank);
        for (int i : {2, 3}) {
            QCOMPARE(opened[i].first, QStringLiteral("ActivityReport"));
            QCOMPARE(opened[i].second.value("fund_acc_id").toLongLong(), bank);
        }
        // Closing what the sheet opened redraws the view.
        QVERIFY(view.builds() > builds);

        // Making the bank account the default takes it from the cash box.
        openSheet(&view);
        QVERIFY(ScreenHost::tapSheetRow("انتخاب بعنوان حساب پیش‌فرض"));
        QCOMPARE(FundAcc::getDefId(), bank);
        // This view was built while its cash box was still the default. The sixth entry shows that
        // the sheet goes by the default as it is now, not as it was then.
        openSheet(&fund);
        QCOMPARE(ScreenHost::sheetTitles().size(), 6);
        QVERIFY(ScreenHost::sheetTitles().contains("انتخاب بعنوان صندوق پیش‌فرض"));
    }

    void theDefaultAndTheRemovalNeedTheEditRight()
    {
        const qint64 other = holder(1, "صندوق دوم");
        Login::setLogAsMarketer(true);
        Access::setValue("view_fund", 2);
        // Viewing is allowed but editing is not, so the sheet opens and offers its entries, and
        // the refusal comes on the tap.
        Access::setValue("edit_fund", 0);
        ActivityViewFund view(other);
        for (const char *entry : {"انتخاب بعنوان صندوق پیش‌فرض", "حذف صندوق"}) {
            openSheet(&view);
            QVERIFY(ScreenHost::tapSheetRow(QString::fromUtf8(entry)));
            QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
            // A refusal leaves the sheet open beneath the message. Both are closed, message first,
            // so the next entry starts from the bare view.
            QVERIFY(MyBottomSheet::shown());
            MyPopup::closeTopmost();
            MyBottomSheet::closeShown();
            settle();
        }
        QCOMPARE(FundAcc::getDefId(), qint64(1));
        QCOMPARE(count("fund_acc", "remove = 1"), qint64(0));
    }

    void removal()
    {
        const qint64 blocked = holder(1, "صندوق فروش");
        // The deposit is what stands in the way: with it on the cash box, removal is refused with
        // a message instead of a question.
        FundAcc::writeMovement("deposit", 0, {{"fund_acc_id", blocked}, {"price", "5"}, {"pay_recive_id", qint64(9)}});
        {
            ActivityViewFund view(blocked);
            openSheet(&view);
            QVERIFY(ScreenHost::tapSheetRow("حذف صندوق"));
            QCOMPARE(dialogTitle(), QStringLiteral("غیر قابل حذف"));
            QVERIFY(MyBottomSheet::shown());
            MyPopup::closeTopmost();
            MyBottomSheet::closeShown();
            settle();
        }

        const qint64 bank = holder(2, "ملت"), second = holder(2, "صادرات");
        // Makes the bank account the default, so that removing second can be told apart from
        // removing the default.
        Settings::setInt("fund_def", bank);
        // Cancelled: nothing goes, the sheet is closed.
        ScreenHooks::open("ActivityViewAcc", {{"fund_acc_id", second}});
        settle();
        openSheet(host->top());
        QVERIFY(ScreenHost::tapSheetRow("حذف حساب بانکی"));
        QCOMPARE(dialogTitle(), QStringLiteral("حذف حساب بانکی صادرات"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف حساب بانکی مطمئن هستید؟"));
        // Unlike a refusal, the question closes the sheet before it appears.
        QVERIFY(!MyBottomSheet::shown());
        // Closing the question without an answer counts as no.
        QVERIFY(MyPopup::closeTopmost());
        settle();
        QCOMPARE(count("fund_acc", "remove = 1"), qint64(0));
        // Another holder goes and leaves the default; the view closes.
        openSheet(host->top());
        QVERIFY(ScreenHost::tapSheetRow("حذف حساب بانکی"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QVERIFY(!host->top<ActivityViewAcc>());
        // The row must still be there and carry the mark; a real delete would make this count 0.
        QCOMPARE(count("fund_acc", QStringLiteral("fund_acc_id = %1 AND remove = 1").arg(second)), qint64(1));
        QCOMPARE(Settings::getString("fund_def"), QString::number(bank));
        // The default goes: cash box 1 is the default again.
        QStringList answers;
        // Opens the sheet by itself, without the view around it. Whoever opened it learns of the
        // removal through the result callback, which must deliver "deleted" exactly once.
        ScreenHooks::open(
            "ActivityViewAcc.openBottomSheet",
            ScreenHooks::withResult({{"fund_acc_id", bank}}, [&](const QVariant &v) { answers << v.toString(); }));
        settle();
        QVERIFY(ScreenHost::tapSheetRow("حذف حساب بانکی"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QCOMPARE(Settings::getString("fund_def"), QStringLiteral("1"));
        QCOMPARE(answers, QStringList{"deleted"});
    }

    void theTotals()
    {
        const qint64 bank = holder(2, "ملت");
        FundAcc::writeMovement("deposit", 0, {{"fund_acc_id", bank}, {"price", "100"}});
        // The balance is deposits less withdrawals: 100 - 250.5 = -150.5, a negative value with a
        // fraction.
        FundAcc::writeMovement("withdrawal", 0, {{"fund_acc_id", bank}, {"price", "250.5"}});
        // A stale cached total is recomputed when the view opens.
        DB::db().exec(QStringLiteral("UPDATE fund_acc SET deposit = '7' WHERE fund_acc_id = %1").arg(bank).toUtf8());
        ActivityViewAcc view(bank);
        // The minus sign may stand at either end of the shown text, so both forms are accepted.
        // Had the stale 7 been used, the figure would be -243.5 and neither would match.
        QVERIFY(tableLine(&view, "موجودی")->row().value->contains("-150.5")
                || tableLine(&view, "موجودی")->row().value->contains("150.5-"));
        QVERIFY(tableLine(&view, "مجموع واریزی")->row().value->contains("100"));
        // The bank account's seven rows stand even when empty.
        for (const char *t :
             {"عنوان حساب بانکی", "نام دارنده حساب", "شماره حساب", "شماره کارت", "شبا", "شعبه بانک", "اطلاعات بیشتر"})
            QVERIFY(tableLine(&view, QString::fromUtf8(t)));
    }
};

// Generates main() with an application object, which the widgets need. The moc include must follow
// the class because Q_OBJECT is used inside this .cpp.
QTEST_MAIN(TestHolderScreens)
#include "tst_holder_screens.moc"
