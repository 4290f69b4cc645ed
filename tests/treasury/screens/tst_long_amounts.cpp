// Amounts stored with more digits than a double holds (as the server or an earlier version may
// have written them) are shown whole by the treasury: a cost's, a payment's, a cheque's and a
// deposit's or withdrawal's view, the cost and cheque lists' rows and each editor; an editor
// saved unchanged stores the very text it read.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/Markup.h"
#include "core/TextController.h"
#include "person/Person.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Pay_Recive.h"
#include "records/Withdrawal.h"
#include "treasury/MState.h"
#include "treasury/screens/ActivityAddOrEditCheque.h"
#include "treasury/screens/ActivityAddOrEditCost.h"
#include "treasury/screens/ActivityAddOrEditPayRecive.h"
#include "treasury/screens/ActivityAddOrEditWithdrawal.h"
#include "treasury/screens/ActivityViewCheque.h"
#include "treasury/screens/ActivityViewCost.h"
#include "treasury/screens/ActivityViewPayResive.h"
#include "treasury/screens/ActivityViewWithdrawal.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/ScreenFallback.h"

#include <QPointer>
#include <QtTest>

using drive::settle;

namespace {

QString plain(const QString &marked) { return Markup::stripTags(marked).trimmed(); }

// The value of the view's table line with the title, without its markup.
QString lineValue(QWidget *view, const QString &title)
{
    for (MyTableLine *l : view->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return plain(l->row().value.value_or(QString()));
    return QStringLiteral("<absent>");
}

QString storedAmount(const QString &table, const QString &column, qint64 id)
{
    return Tables::getStringValue(table, column, id);
}

// The row subtitle the treasury tab shows for the record, on its tab.
QString listRow(Treasury::FinancialTab tab, qint64 id)
{
    Treasury::MState s;
    s.setTab(tab);
    for (int i = 0; i < s.shownCount(); ++i)
        if (s.shownAt(i).id == id)
            return plain(s.rowSubtitle(s.shownAt(i)));
    return QStringLiteral("<absent>");
}

} // namespace

class TestLongAmounts : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

    // Opens the editor, checks the amount it shows and saves it unchanged: the stored text is
    // the one it read, whether the save is taken or refused (an amount the kind does not take).
    template <typename Editor>
    static void saveUnchanged(Editor *editor, const QString &shown, bool taken)
    {
        QPointer<Editor> e = editor;
        Common::openActivity(e);
        settle();
        QCOMPARE(e->field(QStringLiteral("amount"))->text(), shown);
        e->save();
        settle();
        QVERIFY2(e.isNull() == taken,
                 qPrintable((e ? e->objectName() : QString()) + QStringLiteral(": ") + drive::dialogText()));
        while (MyPopup::closeTopmost())
            settle();
        if (e)
            Common::closePage(e);
        settle();
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("long_amounts_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 900));
        ScreenFallback::install();
    }
    void cleanup()
    {
        while (MyPopup::closeTopmost())
            settle();
        host.reset();
        settle();
        acc.reset();
    }

    void shownWholeAndKeptOnSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999";
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99";
        QTest::newRow("a half") << "0.5"
                                << "0.5";
        QTest::newRow("1500") << "1500.0"
                              << "1,500";
        QTest::newRow("zero") << "0.0"
                              << "0";
    }
    void shownWholeAndKeptOnSave()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString money = shown + u' ' + G::currency();
        const double value = text.toDouble();
        const qint64 person =
            DB::insert(QStringLiteral("person"), {{QStringLiteral("name"), QStringLiteral("رضا")}}, true);

        // A cost: its view, the cost list's row and its editor.
        const qint64 cost = DB::generateRandomNumber(Cost::TABLE);
        DB::insert(Cost::TABLE, {{Cost::ID, cost}, {Cost::NAME, QStringLiteral("اجاره")}, {Cost::PRICE, text}}, true);
        {
            ActivityViewCost view(cost);
            QCOMPARE(lineValue(&view, QStringLiteral("مبلغ هزینه")), money);
        }
        QCOMPARE(listRow(Treasury::CostTab, cost), QStringLiteral("مبلغ هزینه: ") + money);
        saveUnchanged(new ActivityAddOrEditCost(cost), shown, true);
        QCOMPARE(storedAmount(Cost::TABLE, Cost::PRICE, cost), text);

        // A payment to a person: its view and its editor.
        const qint64 pay = DB::generateRandomNumber(Pay_Recive::TABLE);
        DB::insert(Pay_Recive::TABLE,
                   {{Pay_Recive::ID, pay},
                    {Pay_Recive::PAYER_ID, qint64(-1)},
                    {Pay_Recive::RECEIVER_ID, person},
                    {Pay_Recive::FUND_ACC_ID, qint64(1)},
                    {Pay_Recive::AMOUNT, text}},
                   true);
        {
            ActivityViewPayResive view(pay);
            QCOMPARE(lineValue(&view, QStringLiteral("مبلغ (") + G::currency() + QStringLiteral(") ")), shown);
        }
        saveUnchanged(new ActivityAddOrEditPayRecive(-1, person, pay, 0, false), shown, value > 0);
        QCOMPARE(storedAmount(Pay_Recive::TABLE, Pay_Recive::AMOUNT, pay), text);

        // A received cheque: its view, the cheque list's row and its editor (whole units only).
        const qint64 cheque = DB::generateRandomNumber(Cheque::TABLE);
        DB::insert(Cheque::TABLE,
                   {{Cheque::ID, cheque},
                    {Cheque::PAYER_ID, person},
                    {Cheque::RECEIVER_ID, qint64(-1)},
                    {Cheque::IS_PASSED, qint64(Cheque::PENDING)},
                    {Cheque::AMOUNT, text}},
                   true);
        {
            ActivityViewCheque view(cheque);
            QCOMPARE(lineValue(&view, QStringLiteral("مبلغ چک")), money);
        }
        QCOMPARE(listRow(Treasury::ChequeTab, cheque), QStringLiteral("مبلغ چک: ") + money);
        saveUnchanged(new ActivityAddOrEditCheque(cheque, 0, person, -1, false), shown, value >= 1);
        QCOMPARE(storedAmount(Cheque::TABLE, Cheque::AMOUNT, cheque), text);

        // A deposit and a withdrawal of the first cash box: their views and editors.
        const qint64 deposit =
            FundAcc::writeMovement(Deposit::TABLE, 0, {{Deposit::FUND_ACC_ID, qint64(1)}, {Deposit::PRICE, text}});
        const qint64 withdrawal = FundAcc::writeMovement(
            Withdrawal::TABLE, 0, {{Withdrawal::FUND_ACC_ID, qint64(1)}, {Withdrawal::PRICE, text}});
        {
            ActivityViewDeposit view(deposit);
            QCOMPARE(lineValue(&view, QStringLiteral("مبلغ واریزی")), money);
            ActivityViewWithdrawal other(withdrawal);
            QCOMPARE(lineValue(&other, QStringLiteral("مبلغ برداشت")), money);
        }
        saveUnchanged(new ActivityAddOrEditDeposit(deposit, 0), shown, value > 0);
        QCOMPARE(storedAmount(Deposit::TABLE, Deposit::PRICE, deposit), text);
        saveUnchanged(new ActivityAddOrEditWithdrawal(withdrawal, 0), shown, value > 0);
        QCOMPARE(storedAmount(Withdrawal::TABLE, Withdrawal::PRICE, withdrawal), text);
    }

    // Two long amounts that share one double are ordered by their digits, and each is found by
    // its own digits, in the cost list and in the cheque list.
    void longAmountsOrderedAndSearchedByTheirDigits()
    {
        const qint64 person =
            DB::insert(QStringLiteral("person"), {{QStringLiteral("name"), QStringLiteral("رضا")}}, true);
        const QString high = QStringLiteral("99999999999999999999999.0"),
                      low = QStringLiteral("99999999999999999999998.0");
        QCOMPARE(high.toDouble(), low.toDouble());
        QList<qint64> costs, cheques;
        for (const QString &amount : {low, QStringLiteral("1500.0"), high}) {
            costs << DB::insert(Cost::TABLE, {{Cost::NAME, QStringLiteral("اجاره")}, {Cost::PRICE, amount}}, true);
            cheques << DB::insert(Cheque::TABLE,
                                  {{Cheque::PAYER_ID, person},
                                   {Cheque::RECEIVER_ID, qint64(-1)},
                                   {Cheque::IS_PASSED, qint64(Cheque::PENDING)},
                                   {Cheque::AMOUNT, amount}},
                                  true);
        }
        for (const auto &[tab, ids] : {std::pair{Treasury::CostTab, costs}, std::pair{Treasury::ChequeTab, cheques}}) {
            Treasury::MState s;
            s.setTab(tab);
            s.setSort(QStringLiteral("most_to_least"));
            QCOMPARE(s.shownIds(), (QList<qint64>{ids[2], ids[0], ids[1]}));
            s.setSort(QStringLiteral("least_to_most"));
            QCOMPARE(s.shownIds(), (QList<qint64>{ids[1], ids[0], ids[2]}));
            s.setSearchText(QStringLiteral("99999999999999999999999"));
            QCOMPARE(s.shownIds(), QList<qint64>{ids[2]});
            s.setSearchText(QStringLiteral("99999999999999999999998"));
            QCOMPARE(s.shownIds(), QList<qint64>{ids[0]});
        }
    }
};

QTEST_MAIN(TestLongAmounts)
#include "tst_long_amounts.moc"
