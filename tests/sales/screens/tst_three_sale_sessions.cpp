/*
 * Drives the three-slot sale screen through its widgets: it clicks slot buttons, fills fields,
 * presses Ctrl+S and Escape, then compares the controller, the open editors and the buy_sell
 * table. init() gives every test a fresh account and host, with slot 0 opened for one customer and
 * a second person stored as the login's default buyer. The helpers find the screen again on each
 * call, so they work only while it is open; once the last sale ends screen() is null and just the
 * table helpers remain usable. Actions finish in the event loop and in database workers, which is
 * why they are followed by settle() and, after a save, by DbWorker::waitForAll().
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DbWorker.h"
#include "lineitems/ListMaker.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/ActivityThreeSaleSessions.h"
#include "sales/screens/SalesScreens.h"

#include <QApplication>
#include <QToolButton>
#include <QtTest>

using namespace testdb;
using drive::answer;
using drive::closeDialogs;
using drive::dialogText;
using drive::settle;

// Three sales at the counter: their numbers, switching between them and ending them.
class TestThreeSaleSessions : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Goes up by one per test, so accounts are named three_sales_1, three_sales_2 and so on and no
    // two tests share one.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    qint64 customer = 0, regular = 0;

    ActivityThreeSaleSessions *screen() const { return host->top<ActivityThreeSaleSessions>(); }
    // Dereferences the editor unchecked: the slot must be open, since editor() is null for a sale
    // that was saved or closed.
    ActivityAddOrEditBuySellState &sale(int slot) const { return screen()->editor(slot)->state(); }
    QString number(int slot) const { return sale(slot).invoice_number->text(); }
    // The button is looked up inside the editor of `inSlot`, so pass the slot on show and the one
    // to go to. A failed QVERIFY leaves only this helper; the test itself carries on.
    void press(int inSlot, int button)
    {
        auto *b = screen()->editor(inSlot)->findChild<QToolButton *>(QStringLiteral("saleSession_%1").arg(button));
        QVERIFY(b);
        b->click();
        settle();
    }
    // Adds a line with no product id. Its row id is the old list size plus one, so the first line
    // gets 1, and the sum is recalculated last so that it includes the new line.
    static void addLine(ActivityAddOrEditBuySellState &s, double fee)
    {
        auto line = std::make_shared<ListStruct>();
        line->name = QStringLiteral("کرایه");
        line->fee = fee;
        line->count = 1;
        line->invoice_row_id = s.listMaker->lines.size() + 1;
        ListMaker::loadControllers(*line);
        s.listMaker->lines.append(line);
        s.calculateSum();
    }
    // Saves whichever sale is active, so repeated calls work through the open slots. The second
    // settle() handles what the workers post back. After a refused save, closeDialogs() removes
    // the refusal text instead.
    void saveShown()
    {
        sale(screen()->controller().activeSaleIndex()).save();
        settle();
        DbWorker::waitForAll();
        settle();
        closeDialogs(); // the post-save dialog
    }
    static QStringList numbers()
    {
        // The cast sorts the numbers by value; as text, 10 would come before 2.
        return column("SELECT invoice_number FROM buy_sell ORDER BY CAST(invoice_number AS INTEGER)");
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("three_sales_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        SalesScreens::install();
        customer = DB::insert("person", {{"name", "مشتری"}}, true);
        regular = DB::insert("person", {{"name", "مشتری ثابت"}}, true);
        MyPreferences::setString(Login::getLoginUserName() + "def_buyer_id", QString::number(regular));
        ScreenHooks::open("ActivityThreeSaleSessions", {{"buyer_id", customer}});
        settle();
        QVERIFY(screen());
    }
    void cleanup()
    {
        closeDialogs();
        // The screen goes before the account, because its editors work on that account's database.
        host.reset();
        acc.reset();
    }

    void numbersAcrossSlots()
    {
        QCOMPARE(number(0), QStringLiteral("1"));
        press(0, 1);
        press(1, 2);
        QCOMPARE(number(1), QStringLiteral("2"));
        QCOMPARE(number(2), QStringLiteral("3"));
        QCOMPARE(sale(1).widget.buyer_id, regular); // a later slot takes the default buyer
        QCOMPARE(sale(0).widget.buyer_id, customer);

        // Slot 0 saved as 1, then opened again: the number after those the others hold.
        press(2, 0);
        addLine(sale(0), 100);
        saveShown();
        QCOMPARE(numbers(), QStringList{"1"});
        QVERIFY(!screen()->editor(0));
        // Slots 1 and 2 are still open after slot 0 ends, and slot 1 is the one shown.
        QCOMPARE(screen()->controller().activeSaleIndex(), 1);
        press(1, 0);
        QCOMPARE(number(0), QStringLiteral("4"));

        // A number another open sale holds is refused; the other sale keeps it.
        sale(0).invoice_number->setText("2");
        addLine(sale(0), 100);
        saveShown();
        QCOMPARE(numbers(), QStringList{"1"});
        QVERIFY(screen()->editor(0));
        QCOMPARE(number(1), QStringLiteral("2"));

        // Emptied fields release their numbers; each save draws one nobody holds.
        for (int slot : {0, 1, 2})
            sale(slot).invoice_number->clear();
        QVERIFY(screen()->reservations().numberOf(0) == 0);
        // Slot 0 still has the line from its refused save, so only the other two need one.
        for (int slot : {1, 2}) {
            press(screen()->controller().activeSaleIndex(), slot);
            addLine(sale(slot), 100);
        }
        // A successful save ends its slot and shows another, so three calls save three sales. With
        // the earlier number 1 that makes four rows.
        for (int i = 0; i < 3; ++i)
            saveShown();
        const QStringList saved = numbers();
        QCOMPARE(saved.size(), 4);
        QCOMPARE(QSet<QString>(saved.begin(), saved.end()).size(), 4);
        settle();
        QVERIFY(!screen()); // the last sale gone, the screen closed
    }

    void aRefusedNumberSaysWhy()
    {
        press(0, 1);
        sale(1).invoice_number->setText("1");
        addLine(sale(1), 100);
        // Saved directly, because saveShown() would close the dialog before its text could be
        // read.
        sale(1).save();
        settle();
        QCOMPARE(
            dialogText(),
            QStringLiteral(
                "این شماره فاکتور در یکی از فروش‌های باز استفاده شده است."));
        QCOMPARE(count("buy_sell"), qint64(0));
    }

    void switchingAndClosing()
    {
        // The shown slot's own button does nothing.
        press(0, 0);
        QCOMPARE(screen()->controller().activeCount(), 1);
        addLine(sale(0), 700);
        sale(0).setPayAmount(sale(0).quickPayDraftId, "300");
        sale(0).edtInfo->setText("یادداشت");
        press(0, 2);
        QCOMPARE(screen()->controller().activeSaleIndex(), 2);
        QVERIFY(!screen()->editor(0)->isVisible());
        QVERIFY(screen()->editor(2)->isVisible());
        press(2, 0);
        QCOMPARE(sale(0).listMaker->lines.size(), 1);
        QCOMPARE(sale(0).paySum, 300.0);
        QCOMPARE(sale(0).edtInfo->text(), QStringLiteral("یادداشت"));

        // Ctrl+S of a hidden sale does nothing; the shown one saves.
        addLine(sale(2), 100);
        QTest::keyClick(screen()->editor(2), Qt::Key_S, Qt::ControlModifier);
        settle();
        QCOMPARE(count("buy_sell"), qint64(0));

        // Two open: closing says only this sale closes, and the other is shown.
        const qint64 closedId = sale(0).invoiceId();
        QTest::keyClick(screen()->editor(0), Qt::Key_Escape);
        QCOMPARE(
            dialogText(),
            QStringLiteral(
                "فقط همین فروش بسته می‌شود و فروش‌های دیگر باز می‌مانند. ادامه می‌دهید؟"));
        QVERIFY(answer(QStringLiteral("بستن همین فروش")));
        settle();
        QVERIFY(!screen()->editor(0));
        QCOMPARE(screen()->controller().activeSaleIndex(), 2);
        QCOMPARE(count("pay_recive_draft", QStringLiteral("buy_sell_id = %1").arg(closedId)), qint64(0));
        QTest::keyClick(screen()->editor(2), Qt::Key_S, Qt::ControlModifier);
        settle();
        DbWorker::waitForAll();
        settle();
        QCOMPARE(count("buy_sell"), qint64(1));
        QVERIFY(!screen());
    }

    void theLastCloseAsksPlainly()
    {
        QTest::keyClick(screen()->editor(0), Qt::Key_Escape);
        QCOMPARE(dialogText(), QStringLiteral("آیا برای خروج مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("خروج")));
        settle();
        QVERIFY(!screen());
    }
};

QTEST_MAIN(TestThreeSaleSessions)
#include "tst_three_sale_sessions.moc"
