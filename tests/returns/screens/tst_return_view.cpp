/*
 * Checks the page that shows one stored return, together with its action sheet, against rows
 * written straight to the database. Each test stores a return with its lines, opens the page or
 * the sheet by name through ScreenHooks, and then compares the information table, the line table
 * and the database. The editor and the person view are replaced by hooks that record their
 * arguments; the editor hook can also change data before it reports that it closed, which is how
 * an edit is imitated. Login and access settings are changed through static calls, so cleanup has
 * to put them back for the next test.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "db/DB.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "returns/screens/ActivityViewBackFromBuySell.h"
#include "returns/screens/ReturnViewScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"

#include <QToolButton>
#include <QtTest>

using namespace testdb;
using drive::answer;
using drive::closeDialogs;
using drive::dialogText;
using drive::dialogTitle;
using drive::settle;

namespace {

// Finds an information line by its exact title and returns the first match, or null when the page
// has no such line. Some callers rely on the null to prove that a line is absent.
MyTableLine *tableLine(QWidget *root, const QString &title)
{
    for (MyTableLine *l : root->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return l;
    return nullptr;
}

// What a line of the information table shows: its value, or the texts of its value widget.
QString shown(QWidget *root, const QString &title)
{
    const MyTableLine *l = tableLine(root, title);
    // A marker text keeps an absent line apart from one that is there but blank, which gives an
    // empty string.
    if (!l)
        return QStringLiteral("<no line>");
    if (l->row().value)
        return *l->row().value;
    QStringList parts;
    // findChildren looks at descendants only, so a value widget that is itself a label is not
    // found here and is handled by the cast below.
    if (l->row().valueWidget)
        for (QLabel *t : l->row().valueWidget->findChildren<QLabel *>())
            parts << drive::labelText(t);
    if (auto *t = qobject_cast<QLabel *>(l->row().valueWidget))
        parts << drive::labelText(t);
    return parts.join(u' ');
}

} // namespace

// The return view and its action sheet, opened by name as the lists, the person's ledger and the
// post-save dialog open them; the editor and the person view are stand-ins that record how
// they were opened.
class TestReturnView : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    qint64 customer = 0, supplier = 0;
    QList<ScreenHooks::Args> personViews, editors;
    // What the imitated editor does while it is open. Empty by default, in which case the editor
    // hook only records and closes.
    std::function<void()> editorWork;

    // Stores a return and its lines and gives back the id of the head row. The shop is the -1
    // side: the seller for the return of a sale, the buyer for the return of a purchase. The
    // amount is wrong on purpose and must_update is set, so a page showing the right sum must have
    // worked it out from the lines: 2 × 1500 + 1 × 2000 = 5000. Columns in extra go to the head
    // row only, not to the lines.
    qint64 giveBack(bool ofSale, KeyValues extra = {},
                    const QList<std::pair<QString, QString>> &lines = {{"2", "1500"}, {"1", "2000"}})
    {
        KeyValues v{{"buyer_id", ofSale ? customer : qint64(-1)},
                    {"seller_id", ofSale ? qint64(-1) : supplier},
                    {"amount", "1"},
                    {"must_update", 1},
                    {"date_time", "1405/09/20 - 09:15:00"},
                    {"invoice_info", "کالای معیوب"},
                    {"info", "با جعبه"}};
        v << extra;
        const qint64 id = DB::insert(BackBuySell::TABLE, v, true);
        // Incremented inside the braces below, where the elements are evaluated from left to
        // right. The name and the later invoice_row_id therefore get the same number, starting at
        // 1. Goods coming back from a customer count as input, goods going back to a supplier as
        // output.
        int row = 0;
        for (const auto &[qty, fee] : lines)
            DB::insert("in_out",
                       {{"back_buy_sell_id", id},
                        {"name", QStringLiteral("کالا %1").arg(++row)},
                        {ofSale ? "input" : "output", qty},
                        {"fee", fee},
                        {"price", fee},
                        {"invoice_row_id", qint64(row)}},
                       true);
        return id;
    }
    ActivityViewBackFromBuySell *open(qint64 id)
    {
        ScreenHooks::open(QStringLiteral("ActivityViewBackFromBuySell"), {{BackBuySell::ID, id}});
        settle();
        return host->top<ActivityViewBackFromBuySell>();
    }
    // Needs a view with a moreButton; the sheet it brings up is then reached through ScreenHost,
    // not through the view.
    static void openMenu(QWidget *view)
    {
        QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("moreButton")), Qt::LeftButton);
        settle();
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("return_view_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        ReturnViewScreens::install();
        customer = DB::insert("person", {{"name", "مشتری برگشتی"}}, true);
        supplier = DB::insert("person", {{"name", "تامین کننده"}}, true);
        personViews.clear();
        editors.clear();
        // Dropped here because a function left by an earlier test would go on changing the return
        // whose id it captured.
        editorWork = {};
        ScreenHooks::set(QStringLiteral("ActivityViewPerson"),
                         [this](const ScreenHooks::Args &args, std::function<void()>) { personViews << args; });
        ScreenHooks::set(QStringLiteral("ActivityAddOrEditProductBack"),
                         [this](const ScreenHooks::Args &args, std::function<void()> onClose) {
                             // The order matters: the arguments are recorded, the data is changed,
                             // and only then is onClose called, so a page that reads again on
                             // closing finds the new values.
                             editors << args;
                             if (editorWork)
                                 editorWork();
                             if (onClose)
                                 onClose();
                         });
    }
    void cleanup()
    {
        // The sheet, the dialogs and the host go first, and settle lets pending events run while
        // the account still exists.
        MyBottomSheet::closeShown();
        closeDialogs();
        host.reset();
        settle();
        Login::setLogAsMarketer(false);
        Login::setStoreName(QString());
        // rights() sets these four values; nullopt takes them back, so that the limits do not
        // reach the tests that follow.
        for (const char *r : {"view_back_sell", "view_back_buy", "edit_back_sell", "edit_back_buy"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        acc.reset();
    }

    void showsTheStoredReturn()
    {
        // The seller of this return is the shop itself (-1), so the seller line is expected to
        // show this name and not a person.
        Login::setStoreName(QStringLiteral("فروشگاه نمونه"));
        const qint64 id = giveBack(true);
        ActivityViewBackFromBuySell *view = open(id);
        QVERIFY(view && !view->isDenied());
        // The stale amount is rewritten from the lines before the page is read.
        QCOMPARE(row(BackBuySell::TABLE, QStringLiteral("back_buy_sell_id = %1").arg(id)).value("must_update").toInt(),
                 0);
        // The stored amount was 1; the page has 2 × 1500 + 1 × 2000.
        QCOMPARE(view->state().record.amount, 5000.0);
        QVERIFY(shown(view, QStringLiteral("خریدار")).contains(QStringLiteral("مشتری برگشتی")));
        QCOMPARE(shown(view, QStringLiteral("فروشنده")).trimmed(), QStringLiteral("فروشگاه نمونه"));
        QVERIFY(shown(view, QStringLiteral("تاریخ برگشت")).contains(QStringLiteral("1405/09/20 - 09:15:00")));
        {
            // The age beside the date is how long ago the row was written, not the date typed.
            const qint64 written = view->state().record.insert_time_milli;
            QVERIFY(written > 0);
            const QString age = Common::ageNoteOfMilli(written);
            QVERIFY(!age.isEmpty());
            // Makes sure the two ages differ in wording; if they were equal, the check below could
            // not tell which of the two dates the page used.
            QVERIFY(age != Common::ageNoteOf(QStringLiteral("1405/09/20 - 09:15:00")));
            auto *date = qobject_cast<MyText *>(tableLine(view, QStringLiteral("تاریخ برگشت"))->row().valueWidget);
            QVERIFY(date);
            QVERIFY(date->sourceText().endsWith(age));
        }
        QCOMPARE(shown(view, QStringLiteral("شرح فاکتور")), Test::bold(QStringLiteral("کالای معیوب")));
        QCOMPARE(shown(view, QStringLiteral("اطلاعات بیشتر")), Test::bold(QStringLiteral("با جعبه")));
        // The information table has no amount line of its own; the totals stand in the line table.
        QVERIFY(!tableLine(view, QStringLiteral("مبلغ")));
        QWidget *lines = view->findChild<QWidget *>(QStringLiteral("returnLines"));
        QVERIFY(lines && lines->findChild<QWidget *>(QStringLiteral("buyListPrint")));
        QVERIFY(lines->findChild<QWidget *>(QStringLiteral("cell_3_1"))); // two lines and the totals
        // The buyer opens the customer's view; the shop as seller opens nothing.
        QTest::mouseClick(tableLine(view, QStringLiteral("خریدار")), Qt::LeftButton);
        // This click must leave no trace: the single recorded view below belongs to the buyer.
        QTest::mouseClick(tableLine(view, QStringLiteral("فروشنده")), Qt::LeftButton);
        settle();
        QCOMPARE(personViews.size(), 1);
        QCOMPARE(personViews.first().value(Person::ID).toLongLong(), customer);
    }

    void editFromTheMenu()
    {
        const qint64 id = giveBack(true);
        ActivityViewBackFromBuySell *view = open(id);
        // Plays the part of a user who changes the date and both notes and drops the second line.
        // The line is marked with remove = 1 rather than deleted, so the page has to filter it out
        // itself. id is captured by value because the function runs later, from the editor hook.
        editorWork = [id] {
            DB::update(BackBuySell::TABLE,
                       {{"date_time", "1405/09/22 - 18:00:00"}, {"invoice_info", "تعویض"}, {"info", "بدون جعبه"}},
                       {{"back_buy_sell_id", id}}, true);
            DB::db().exec(
                QStringLiteral("UPDATE in_out SET remove = 1 WHERE back_buy_sell_id = %1 AND invoice_row_id = 2")
                    .arg(id));
        };
        openMenu(view);
        QCOMPARE(ScreenHost::sheetTitles(), (QStringList{"ویرایش", "حذف برگشت کالا"}));
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("ویرایش")));
        settle();
        QCOMPARE(editors.size(), 1);
        QCOMPARE(editors.first().value(BackBuySell::ID).toLongLong(), id);
        // Zero for both parties shows that the editor was told which return to open, but no buyer
        // or seller.
        QCOMPARE(editors.first().value(QStringLiteral("buyer_id")).toLongLong(), 0);
        QCOMPARE(editors.first().value(QStringLiteral("seller_id")).toLongLong(), 0);
        // The top page is fetched again, so the checks hold whether the page was refreshed in
        // place or replaced.
        view = host->top<ActivityViewBackFromBuySell>();
        QVERIFY(shown(view, QStringLiteral("تاریخ برگشت")).contains(QStringLiteral("1405/09/22 - 18:00:00")));
        QCOMPARE(shown(view, QStringLiteral("شرح فاکتور")), Test::bold(QStringLiteral("تعویض")));
        QCOMPARE(shown(view, QStringLiteral("اطلاعات بیشتر")), Test::bold(QStringLiteral("بدون جعبه")));
        // Only the first line is left: 2 × 1500 = 3000.
        QCOMPARE(view->state().record.amount, 3000.0);
        QWidget *lines = view->findChild<QWidget *>(QStringLiteral("returnLines"));
        QVERIFY(lines->findChild<QWidget *>(QStringLiteral("cell_2_1")));
        // One line and the totals make two rows, so the third row of the earlier layout must be
        // gone.
        QVERIFY(!lines->findChild<QWidget *>(QStringLiteral("cell_3_1")));
        // The floating edit button opens the same editor.
        QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("editButton")), Qt::LeftButton);
        settle();
        // editorWork runs again on this second visit but writes the same values, so only the
        // number of openings changes.
        QCOMPARE(editors.size(), 2);
    }

    void removal()
    {
        const qint64 id = giveBack(true);
        ActivityViewBackFromBuySell *view = open(id);
        QPointer<ActivityViewBackFromBuySell> guard(view);
        // Declining leaves everything as it was.
        openMenu(view);
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف برگشت کالا")));
        QCOMPARE(dialogTitle(), QStringLiteral("حذف"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        // Closes the question without the yes answer, which has to count as a refusal.
        closeDialogs();
        QVERIFY(guard);
        QCOMPARE(count(BackBuySell::TABLE, QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(id)), 1);
        openMenu(view);
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف برگشت کالا")));
        QVERIFY(answer(QStringLiteral("بله")));
        QCOMPARE(count(BackBuySell::TABLE, QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(id)), 0);
        // The lines must go with the head row; live lines of a removed return would still be in
        // in_out.
        QCOMPARE(count("in_out", QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(id)), 0);
        // The page may need more turns of the event loop before it is destroyed, so this polls
        // instead of checking once.
        QTRY_VERIFY(!guard);
    }

    // Each row names the kind of return and the edit right that should govern it, so that both
    // kinds run through the same steps.
    void rights_data()
    {
        QTest::addColumn<bool>("ofSale");
        QTest::addColumn<QString>("editRight");
        QTest::newRow("return of a sale") << true << "edit_back_sell";
        QTest::newRow("return of a purchase") << false << "edit_back_buy";
    }
    void rights()
    {
        QFETCH(bool, ofSale);
        QFETCH(QString, editRight);
        // Entered by a different user, which matters once the view right is lowered to own records
        // at the end.
        const qint64 id = giveBack(ofSale, {{"insert_by_user", "another"}});
        Login::setLogAsMarketer(true);
        // All four rights start at 2 and only the one under test is lowered. A check against the
        // right of the other kind would find 2, let the removal through and fail the test.
        Access::setValue(QStringLiteral("view_back_sell"), 2);
        Access::setValue(QStringLiteral("view_back_buy"), 2);
        Access::setValue(QStringLiteral("edit_back_sell"), 2);
        Access::setValue(QStringLiteral("edit_back_buy"), 2);
        // Without the edit right of its kind: the message, and nothing removed.
        Access::setValue(editRight, 0);
        QStringList results;
        ScreenHooks::open(
            QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet"),
            ScreenHooks::withResult({{BackBuySell::ID, id}}, [&](const QVariant &r) { results << r.toString(); }));
        settle();
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف برگشت کالا")));
        QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        closeDialogs();
        MyBottomSheet::closeShown();
        settle();
        QCOMPARE(count(BackBuySell::TABLE, QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(id)), 1);
        // With it, the sheet removes and answers the list.
        Access::setValue(editRight, 2);
        ScreenHooks::open(
            QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet"),
            ScreenHooks::withResult({{BackBuySell::ID, id}}, [&](const QVariant &r) { results << r.toString(); }));
        settle();
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف برگشت کالا")));
        QVERIFY(answer(QStringLiteral("بله")));
        // Exactly one entry: the refused attempt above answered nothing, and the successful one
        // answered the text its opener waits for.
        QCOMPARE(results, QStringList{QStringLiteral("deleted")});
        // Own records only: another user's return is not shown.
        Access::setValue(ofSale ? QStringLiteral("view_back_sell") : QStringLiteral("view_back_buy"), 1);
        QVERIFY(open(id)->isDenied());
        // The denied page is closed first, so that the top page found by the next open is the new
        // one.
        Common::closePage(host->top());
        settle();
        QVERIFY(!open(giveBack(ofSale, {{"insert_by_user", acc->user}}))->isDenied());
    }

    void returnOfAnotherYear()
    {
        // The year column is moved one past the account's year, while the id stays valid.
        const qint64 id = giveBack(true, {{"year", acc->year + 1}});
        ActivityViewBackFromBuySell *view = open(id);
        QVERIFY(view && !view->isDenied());
        // The page opens without a denial but with a blank record: the id is 0 although a row with
        // the requested id exists.
        QCOMPARE(view->state().record.back_buy_sell_id, 0);
        // An empty string, not the marker for an absent line, so the line is on the page without a
        // value.
        QCOMPARE(shown(view, QStringLiteral("شرح فاکتور")), QString());
        QVERIFY(!shown(view, QStringLiteral("خریدار")).contains(QStringLiteral("مشتری برگشتی")));
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("returnLines"))
                    ->findChild<QWidget *>(QStringLiteral("buyListEmpty")));
    }
};

// Widgets are clicked and laid out here, so the runner has to provide a full application object.
QTEST_MAIN(TestReturnView)
#include "tst_return_view.moc"
