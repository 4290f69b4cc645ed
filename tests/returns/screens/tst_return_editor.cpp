// The return editor's page, driven through its widgets: the person sides, the rights, and the
// save from its button and from Ctrl+S.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "lineitems/ListMaker.h"
#include "lists/screens/ActivitySelect.h"
#include "returns/ReturnSave.h"
#include "returns/screens/ActivityAddOrEditProductBack.h"
#include "returns/screens/ReturnScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/UnsavedWork.h"

#include <QAbstractButton>
#include <QtTest>

using namespace drive;
using namespace testdb;

// Opens the return editor through the screen hooks inside a host window, works it with clicks and
// keys, and reads the outcome from the top page, the open dialog and the database. Every test gets
// a new account and a new host, and cleanup takes them down again. Returns that must exist
// beforehand are written through the program's own save, while lines are put straight into the
// page's state, bypassing the line picker. Posted work has to be settled after each action before
// anything is checked.
class TestReturnEditor : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Pages live in the host and work on the account, so the host has to be released first.
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    // Saves a return and then overwrites its recorded user by SQL, so that a test can have a
    // return made by somebody else without logging in as him.
    static qint64 giveBack(qint64 buyer, qint64 seller, const QString &by)
    {
        ReturnSave::Request r;
        r.buyer = buyer;
        r.seller = seller;
        r.dateTime = "1405/09/01 - 10:00:00";
        const qint64 id = ReturnSave::write(r);
        DB::db().exec(QStringLiteral("UPDATE back_buy_sell SET insert_by_user = '%1' WHERE back_buy_sell_id = %2")
                          .arg(by)
                          .arg(id));
        return id;
    }
    // An id of 0 opens a new return. With an existing id both sides may be 0, as the editor then
    // takes the persons from the stored return. The result is null when another page, or none, is
    // on top, so callers check it before use.
    ActivityAddOrEditProductBack *openEditor(qint64 buyer, qint64 seller, qint64 id)
    {
        ScreenHooks::open("ActivityAddOrEditProductBack",
                          {{"buyer_id", buyer}, {"seller_id", seller}, {"back_buy_sell_id", id}});
        settle();
        return host->top<ActivityAddOrEditProductBack>();
    }
    // Clicks the inner editor, because the field found by name is only the wrapper around it. A
    // failed check here leaves this helper, not the test that called it.
    static void tap(QWidget *page, const char *field)
    {
        auto *f = page->findChild<MyEditText *>(QLatin1String(field));
        QVERIFY(f && f->editor());
        QTest::mouseClick(f->editor(), Qt::LeftButton, {}, f->editor()->rect().center());
        settle();
    }
    // Two at a fee of 100 make the 200 that the saving test looks for in the database. The page
    // must not be null.
    static void addLine(ActivityAddOrEditProductBack *page)
    {
        auto line = std::make_shared<ListStruct>();
        line->name = "کرایه";
        line->fee = 100;
        line->count = 2;
        page->state().listMaker->lines.append(line);
    }

private slots:
    // Runs before every test and every data row; the static counter keeps growing, so no two of
    // them share an account name.
    void init()
    {
        static int round = 0;
        acc = std::make_unique<TestAccount>(QStringLiteral("return_editor_%1").arg(++round));
        host = std::make_unique<ScreenHost>(QSize(800, 700));
        ReturnScreens::install();
    }
    // Runs after failed tests too. Dialogs go first, then the host with its pages, then the
    // account under them. The marketer flag is global, and left on it would put the following
    // tests under restricted rights.
    void cleanup()
    {
        closeDialogs();
        host.reset();
        acc.reset();
        Login::setLogAsMarketer(false);
    }

    // Opened from the view on a return of a purchase: the supplier shows in "فروشنده", and only
    // that side picks a person.
    void aReturnOfAPurchaseFromItsView()
    {
        const qint64 supplier = person("پخش البرز");
        const qint64 id = giveBack(-1, supplier, acc->user);
        // Neither side is passed in, so the supplier's name checked below can only come from the
        // stored return.
        ActivityAddOrEditProductBack *page = openEditor(0, 0, id);
        QVERIFY(page);
        QCOMPARE(page->state().title(), QStringLiteral("ویرایش برگشت کالا"));
        QCOMPARE(page->findChild<MyEditText *>("seller")->text(), QStringLiteral("پخش البرز"));
        QCOMPARE(page->state().listMaker->mode, 4);
        // The side that must not react is tapped first; after the other tap the selection page
        // would cover the editor.
        tap(page, "buyer");
        QCOMPARE(host->top(), page);
        tap(page, "seller");
        QVERIFY(host->top<ActivitySelect>());
    }

    void escapeAsksFirst()
    {
        ActivityAddOrEditProductBack *page = openEditor(0, -1, 0);
        QVERIFY(page);
        QTest::keyClick(page, Qt::Key_Escape);
        settle();
        QCOMPARE(dialogText(), QStringLiteral("آیا برای خروج مطمئن هستید؟"));
        // The question alone must not close the page: it is still on top until the answer is
        // given.
        QCOMPARE(host->top(), page);
        QVERIFY(answer(QStringLiteral("بله")));
        settle();
        QVERIFY(!host->top<ActivityAddOrEditProductBack>());
    }

    // Quitting the program with lines typed in a new return asks first; «لغو» stays.
    void quittingAsksWithLines()
    {
        ActivityAddOrEditProductBack *page = openEditor(0, -1, 0);
        QVERIFY(page);
        // An untouched new return does not count as unsaved work; the line added next is what
        // makes the difference.
        QVERIFY(!page->hasUnsavedWork());
        addLine(page);
        QVERIFY(page->hasUnsavedWork());
        // Counts how often the quit callback runs: 0 after staying, and 1 after leaving without
        // saving. Asking twice also shows that a refusal does not block the next attempt.
        int quits = 0;
        page->askBeforeQuit([&] { ++quits; });
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("خروج از برنامه"));
        QVERIFY(dialogText().contains(page->state().title()));
        QVERIFY(answer(QStringLiteral("لغو")));
        QCOMPARE(quits, 0);
        page->askBeforeQuit([&] { ++quits; });
        settle();
        QVERIFY(answer(QStringLiteral("خروج بدون ثبت")));
        QCOMPARE(quits, 1);
    }

    // Right 0 refuses even one's own return, 1 admits only one's own, and 2 admits another user's
    // as well.
    void rights_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("opens");
        QTest::newRow("own records, another user's") << 1 << false << false;
        QTest::newRow("own records, one's own") << 1 << true << true;
        QTest::newRow("none") << 0 << true << false;
        QTest::newRow("all") << 2 << false << true;
    }
    void rights()
    {
        QFETCH(int, value);
        QFETCH(bool, own);
        QFETCH(bool, opens);
        const qint64 customer = person("مشتری");
        const qint64 id = giveBack(customer, -1, own ? acc->user : QStringLiteral("someone_else"));
        // Set only after the return is written, so the right is tried on opening the editor and
        // not on preparing the record.
        Login::setLogAsMarketer(true);
        Access::setValue("edit_back_sell", value);
        ActivityAddOrEditProductBack *page = openEditor(0, 0, id);
        settle();
        if (opens) {
            QVERIFY(page);
            QCOMPARE(host->top(), page);
            QCOMPARE(dialogText(), QString());
            return;
        }
        // A refusal has two sides: no editor is left on top, and the user is told why.
        QVERIFY(!host->top<ActivityAddOrEditProductBack>());
        QCOMPARE(dialogTitle(), QStringLiteral("دسترسی محدود"));
        QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
    }

    void saving_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("the button") << false;
        QTest::newRow("Ctrl+S") << true;
    }
    // A new return saves, closes, and offers its view.
    void saving()
    {
        QFETCH(bool, byKey);
        const qint64 customer = person("مشتری");
        // The customer is the buyer here, which makes this a return from a sale; the message at
        // the end depends on that.
        ActivityAddOrEditProductBack *page = openEditor(customer, -1, 0);
        QVERIFY(page);
        QCOMPARE(page->state().title(), QStringLiteral("افزودن برگشت کالا"));
        addLine(page);
        if (byKey) {
            // The key goes to the page itself, not to a field, so the shortcut must work without a
            // particular field being clicked first.
            QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        } else {
            auto *button = page->findChild<QAbstractButton *>("saveButton");
            QVERIFY(button);
            button->click();
        }
        settle();
        // The amount is compared as stored text: 2 * 100 is written as '200.0', and '200' would
        // not match. Exactly one row is expected, so a double save fails too.
        QCOMPARE(count("back_buy_sell", QStringLiteral("buyer_id = %1 AND amount = '200.0'").arg(customer)), qint64(1));
        QVERIFY(!host->top<ActivityAddOrEditProductBack>());
        QVERIFY2(dialogText().contains(QStringLiteral("برگشت از فروش با موفقیت ثبت شد.")), qPrintable(dialogText()));
    }
};

// Real widgets are clicked, so a full application object is needed.
QTEST_MAIN(TestReturnEditor)
#include "tst_return_editor.moc"
