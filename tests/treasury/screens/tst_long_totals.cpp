// Totals over many treasury records keep every digit when one of them is stored with more digits
// than a double holds: the cost list's summary, a holder's cached totals and balance (its view,
// its list row, the holders' summary and the picker's line), the cheque summary and the cheque
// export's totals. Lists of ordinary amounts are totalled as before.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/Markup.h"
#include "lists/RecordSelectKinds.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Withdrawal.h"
#include "treasury/MState.h"
#include "treasury/screens/ActivityViewFund.h"
#include "ui/MyTableRow.h"
#include "ui/ScreenFallback.h"

#include <QtTest>

using drive::settle;

namespace {

QString plain(const QString &marked) { return Markup::stripTags(marked).trimmed(); }

QString lineValue(QWidget *view, const QString &title)
{
    for (MyTableLine *l : view->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return plain(l->row().value.value_or(QString()));
    return QStringLiteral("<absent>");
}

} // namespace

class TestLongTotals : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("long_totals_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 900));
        ScreenFallback::install();
    }
    void cleanup()
    {
        host.reset();
        settle();
        acc.reset();
    }

    void totalsKeepEveryDigit_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("shown");
        QTest::newRow("23 nines and 1") << QStringList{"99999999999999999999999.0", "1.0"}
                                        << "100,000,000,000,000,000,000,000";
        QTest::newRow("23 nines and 2") << QStringList{"99999999999999999999999.0", "2.0"}
                                        << "100,000,000,000,000,000,000,001";
        QTest::newRow("23 nines alone") << QStringList{"99999999999999999999999.0"} << "99,999,999,999,999,999,999,999";
        QTest::newRow("two long ones") << QStringList{"99999999999999999999999.0", "99999999999999999999999.0"}
                                       << "199,999,999,999,999,999,999,998";
        QTest::newRow("18 digits with decimals and a short one")
            << QStringList{"9999999999999999.99", "0.02", "3.0"} << "10,000,000,000,000,003.01";
        QTest::newRow("short ones") << QStringList{"1500.0", "250.5", "0.1", "0.2"} << "1,750.8";
    }
    void totalsKeepEveryDigit()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, shown);
        const QString money = shown + u' ' + G::currency();
        const qint64 person =
            DB::insert(QStringLiteral("person"), {{QStringLiteral("name"), QStringLiteral("رضا")}}, true);
        for (const QString &amount : amounts) {
            DB::insert(Cost::TABLE, {{Cost::NAME, QStringLiteral("اجاره")}, {Cost::PRICE, amount}}, true);
            DB::insert(Cheque::TABLE,
                       {{Cheque::PAYER_ID, person},
                        {Cheque::RECEIVER_ID, qint64(-1)},
                        {Cheque::IS_PASSED, qint64(Cheque::PENDING)},
                        {Cheque::AMOUNT, amount}},
                       true);
            // Each deposit moves the cash box's cached totals by its amount.
            FundAcc::writeMovement(Deposit::TABLE, 0, {{Deposit::FUND_ACC_ID, qint64(1)}, {Deposit::PRICE, amount}});
        }

        // The cost list's summary.
        {
            Treasury::MState s;
            s.setTab(Treasury::CostTab);
            QCOMPARE(plain(s.summaryLine()).section(u'\n', 0, 0),
                     QStringLiteral("مجموع هزینه‌ها: ") + money);
        }

        // The cash box: the cached totals moved deposit by deposit are the ones a full
        // recomputation writes, and its view, its list row, the holders' summary and the
        // picker show them whole.
        const QString moved = Tables::getStringValue(FundAcc::TABLE, FundAcc::DEPOSIT, 1);
        FundAcc::update(1);
        QCOMPARE(Tables::getStringValue(FundAcc::TABLE, FundAcc::DEPOSIT, 1), moved);
        {
            ActivityViewFund view(1);
            QCOMPARE(lineValue(&view, QStringLiteral("مجموع واریزی")), money);
            QCOMPARE(lineValue(&view, QStringLiteral("موجودی")), money);
        }
        {
            Treasury::MState s;
            s.setTab(Treasury::FundTab);
            QCOMPARE(s.shownCount(), 1);
            QCOMPARE(plain(s.rowSubtitle(s.shownAt(0))), QStringLiteral("موجودی: ") + money);
            QCOMPARE(plain(s.summaryLine()), QStringLiteral("مجموع موجودی‌ها: ") + money);
        }
        {
            SelectKinds::Request r;
            r.userName = Login::getLoginUserName();
            const SelectKinds::Loaded funds = RecordSelectKinds::loadFunds(r);
            QCOMPARE(funds.rows.size(), 1);
            QCOMPARE(funds.rows.at(0).subtitle, QStringLiteral("موجودی:  ") + money);
        }

        // The cheque summary's total of the received ones and the export's totals.
        {
            Treasury::MState s;
            s.setTab(Treasury::ChequeTab);
            const QList<Treasury::MState::SummaryRow> received = s.chequeSummaryRows(s.chequeSummary(), true);
            QCOMPARE(plain(received.constLast().amount), money);
            QCOMPARE(plain(received.constFirst().amount), money); // all of them pending
            const Treasury::ChequeExport out = s.exportFilteredCheques();
            QCOMPARE(out.summary.at(1).second, money);
            QCOMPARE(out.summary.at(2).second, QString::number(amounts.size()) + QStringLiteral(" مورد | ") + money);
        }
    }

    // A withdrawal above the deposits: the shortage is shown whole.
    void longShortageShownWhole()
    {
        FundAcc::writeMovement(Deposit::TABLE, 0, {{Deposit::FUND_ACC_ID, qint64(1)}, {Deposit::PRICE, "1.0"}});
        FundAcc::writeMovement(
            Withdrawal::TABLE, 0,
            {{Withdrawal::FUND_ACC_ID, qint64(1)}, {Withdrawal::PRICE, "99999999999999999999999.0"}});
        const FundAcc_i h = FundAcc::getInstance(1);
        QCOMPARE(h.balanceText(), QStringLiteral("-99999999999999999999998.0"));
        Treasury::MState s;
        s.setTab(Treasury::FundTab);
        QCOMPARE(plain(s.rowSubtitle(s.shownAt(0))),
                 QStringLiteral("کسری: 99,999,999,999,999,999,999,998 ") + G::currency());
    }
};

QTEST_MAIN(TestLongTotals)
#include "tst_long_totals.moc"
