// The report centre's totals on a generated account with the report mix (discounts, sub-unit
// lines, returns, invoices and payments between persons, removed documents, persons added
// over the year), each against plain SQL over the same rows: for all time and for a period.
#include "TempEnv.h"
#include "TestAccount.h"
#include "common/FixtureData.h"
#include "common/ReportBaseline.h"

#include "core/MyDate.h"
#include "db/DB.h"
#include "person/Person.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QtTest>

#include <cmath>

namespace {

bool near(double ours, double bare) { return std::fabs(ours - bare) <= 1e-9 * std::max(1.0, std::fabs(bare)); }

} // namespace

class tst_ReportTotals : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    void personTotals_data()
    {
        QTest::addColumn<bool>("withPeriod");
        QTest::newRow("all time") << false;
        QTest::newRow("1402/03/01 to 1402/06/31") << true;
    }
    void personTotals()
    {
        QFETCH(bool, withPeriod);
        TestAccount account(QStringLiteral("totals_%1").arg(withPeriod));
        fixture::Options o;
        o.products = 60;
        o.persons = 40;
        o.invoices = 400;
        o.stores = 2;
        o.lines = 900;
        o.payments = 300;
        o.cheques = 40;
        o.costs = 30;
        o.costGroups = 3;
        o.mixedChequeStates = true;
        o.reportMix = true;
        const fixture::Counts n = fixture::write(o);
        QVERIFY(n.costs == 30 && n.returns > 0);
        Person::updateAll();

        ReportQuery q;
        if (withPeriod) {
            q.fromLongDate = 14020301;
            q.toLongDate = 14020631;
            q.fromMilli = MyDate::convertDateToMilli(QStringLiteral("1402/03/01"));
            q.toMilli = MyDate::convertDateToMilli(QStringLiteral("1402/07/01"));
            q.hasPeriod = q.hasDatePeriod = true;
        }
        const PersonTotals t = ReportRuns::calculate(Report::Persons, q).persons;
        const fixture::BarePersonTotals bare =
            fixture::barePersonTotals(DB::currentYear(), q.fromLongDate, q.toLongDate, q.fromMilli, q.toMilli);
        QVERIFY(bare.buy > 0 && bare.sell > 0 && bare.pay > 0 && bare.receive > 0);
        QVERIFY(bare.debtorCount > 0 && bare.creditorCount > 0); // the cached sums are filled
        QVERIFY2(near(t.buyTotal.toDouble(), bare.buy), qPrintable(t.buyTotal.toString()));
        QVERIFY2(near(t.sellTotal.toDouble(), bare.sell), qPrintable(t.sellTotal.toString()));
        QVERIFY2(near(t.payTotal.toDouble(), bare.pay), qPrintable(t.payTotal.toString()));
        QVERIFY2(near(t.receiveTotal.toDouble(), bare.receive), qPrintable(t.receiveTotal.toString()));
        QCOMPARE(t.personCount, bare.personCount);
        QVERIFY(!withPeriod || (t.personCount > 0 && t.personCount < 40)); // persons added over the year
        QCOMPARE(t.debtorCount, bare.debtorCount);
        QCOMPARE(t.creditorCount, bare.creditorCount);
        QVERIFY2(near(t.debtorTotal.toDouble(), bare.debtorTotal), qPrintable(t.debtorTotal.toString()));
        QVERIFY2(near(t.creditorTotal.toDouble(), bare.creditorTotal), qPrintable(t.creditorTotal.toString()));
        QVERIFY(near(t.mostBuyAmount.toDouble(), bare.mostBuy));
        QVERIFY(near(t.mostSellAmount.toDouble(), bare.mostSell));
        QVERIFY(near(t.mostPayAmount.toDouble(), bare.mostPay));
        QVERIFY(near(t.mostReceiveAmount.toDouble(), bare.mostReceive));
    }
};

QTEST_GUILESS_MAIN(tst_ReportTotals)
#include "tst_report_totals.moc"
