// The report centre's totals passes, each read in one go, against the entry routines they
// stand for run one after the other in their totals mode, on a generated account with the
// report mix and the cases a pass can get wrong: documents and movements of another fiscal
// year, removed persons and products with documents, returns, amounts with decimals and
// amounts beyond a double, for all time, for a period and for a choice of persons or products.
// Every figure must be the same, to the last digit.
#include "TempEnv.h"
#include "TestAccount.h"
#include "common/FixtureData.h"

#include "core/MyDate.h"
#include "db/DB.h"
#include "person/Person.h"
#include "records/Inventory.h"
#include "reports/FinancialHelper.h"
#include "reports/PersonHelper.h"
#include "reports/ProductHelper.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QtTest>

Q_DECLARE_METATYPE(ReportQuery)

namespace {

void exec(const QString &sql) { DB::db().exec(sql); }

// The account every case reads: the report mix, then the odd rows written over it.
void writeAccount()
{
    fixture::Options o;
    o.products = 60;
    o.persons = 40;
    o.invoices = 400;
    o.stores = 2;
    o.lines = 900;
    o.payments = 300;
    o.cheques = 40;
    o.costs = 20;
    o.costGroups = 2;
    o.bankAccounts = 2;
    o.fundMovements = 200;
    o.mixedChequeStates = true;
    o.reportMix = true;
    const fixture::Counts n = fixture::write(o);
    QVERIFY(n.returns > 0);
    const QString current = QString::number(DB::currentYear()), other = QString::number(DB::currentYear() + 1);
    // Another fiscal year's documents and movements.
    exec(QStringLiteral("UPDATE buy_sell SET year = %1 WHERE id % 11 = 0").arg(other));
    exec(QStringLiteral("UPDATE pay_recive SET year = %1 WHERE id % 9 = 0").arg(other));
    exec(QStringLiteral("UPDATE in_out SET year = %1 WHERE id % 13 = 0").arg(other));
    // Removed persons and products that have documents of the year.
    exec(QStringLiteral("UPDATE person SET remove = 1 WHERE person_id IN (SELECT seller_id FROM buy_sell WHERE "
                        "buyer_id = -1 AND seller_id >= 1 GROUP BY seller_id LIMIT 2)"));
    exec(QStringLiteral("UPDATE product SET remove = 1 WHERE product_id IN (SELECT product_id FROM in_out WHERE "
                        "product_id >= 1 GROUP BY product_id LIMIT 3)"));
    // Amounts with decimals, amounts a double cannot hold whole, a sum past 2^53.
    exec(QStringLiteral("UPDATE pay_recive SET amount = '0.1' WHERE id % 5 = 2"));
    exec(QStringLiteral("UPDATE pay_recive SET amount = '98765432109876543.21' WHERE id IN "
                        "(SELECT id FROM pay_recive WHERE payer_id = -1 AND year = %1 AND receiver_id IN "
                        "(SELECT person_id FROM person WHERE remove = 0) LIMIT 1)")
             .arg(current));
    exec(QStringLiteral(
        "UPDATE in_out SET input = CAST(CAST(input AS INTEGER) AS TEXT) || '.5' WHERE id % 6 = 1 AND input > 0"));
    exec(QStringLiteral("UPDATE in_out SET price = '0.3' WHERE id % 8 = 3"));
    exec(QStringLiteral("UPDATE deposit SET price = CAST(CAST(price AS INTEGER) AS TEXT) || '.75' WHERE id % 4 = 1"));
    exec(QStringLiteral("UPDATE deposit SET year = %1 WHERE id % 10 = 3").arg(other));
    exec(QStringLiteral("UPDATE withdrawal SET price = '123456789012345678901.5' WHERE id IN "
                        "(SELECT id FROM withdrawal LIMIT 1)"));
    exec(QStringLiteral("UPDATE cheque SET amount = '0.3' WHERE id % 6 = 1"));
    exec(QStringLiteral("UPDATE cheque SET year = %1 WHERE id % 7 = 2").arg(other));
    exec(QStringLiteral("UPDATE cost SET price = CAST(CAST(price AS INTEGER) AS TEXT) || '.5' WHERE id % 3 = 0"));
    Person::updateAll();
    Inventory::updateAllInventory();
    // The invoices' amounts last: the recount above writes them from their lines.
    exec(
        QStringLiteral("UPDATE buy_sell SET amount = CAST(CAST(amount AS INTEGER) AS TEXT) || '.25' WHERE id % 7 = 1"));
    exec(QStringLiteral("UPDATE buy_sell SET amount = '123456789012345678.5' WHERE id IN "
                        "(SELECT id FROM buy_sell WHERE buyer_id = -1 AND year = %1 AND seller_id IN "
                        "(SELECT person_id FROM person WHERE remove = 0) LIMIT 1)")
             .arg(current));
    exec(QStringLiteral("UPDATE buy_sell SET amount = '9007199254740993' WHERE id IN "
                        "(SELECT id FROM buy_sell WHERE seller_id = -1 AND year = %1 AND buyer_id IN "
                        "(SELECT person_id FROM person WHERE remove = 0) LIMIT 2)")
             .arg(current));
}

ReportQuery withPeriod(ReportQuery q)
{
    q.fromLongDate = 14020301;
    q.toLongDate = 14020631;
    q.fromMilli = MyDate::convertDateToMilli(QStringLiteral("1402/03/01"));
    q.toMilli = MyDate::convertDateToMilli(QStringLiteral("1402/07/01"));
    q.hasPeriod = q.hasDatePeriod = true;
    return q;
}

QList<qint64> somePersons()
{
    QList<qint64> ids;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id FROM person ORDER BY id"));
    for (int i = 0; st.step(); ++i)
        if (i % 3 == 0)
            ids << st.int64(0);
    return ids;
}

QStringList someItems()
{
    QStringList keys;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id FROM product ORDER BY id"));
    for (int i = 0; st.step(); ++i)
        if (i % 2 == 0)
            keys << QStringLiteral("product") + QString::number(st.int64(0));
    return keys;
}

// The person pass as the four entry routines give it one after the other.
PersonTotals personsOneByOne(const ReportQuery &q)
{
    ReportOutput out;
    if (q.allPersons)
        PersonHelper::getPersons(q, ReportMode::Totals, out);
    PersonHelper::buy_sell(q, ReportMode::Totals, out);
    PersonHelper::pay_recive(q, ReportMode::Totals, out);
    PersonHelper::personByDebt(q, ReportMode::Totals, out);
    return out.persons;
}

// The product pass as its entry routines give it one after the other.
ProductTotals productsOneByOne(const ReportQuery &q)
{
    ReportOutput out;
    if (q.allProducts)
        ProductHelper::numberOnProducts(q, ReportMode::Totals, out);
    ProductHelper::allPayForProduct(q, ReportMode::Totals, out);
    ProductHelper::getProductByInventory(q, ReportMode::Totals, out);
    ProductHelper::mostProdctInOut(q, out);
    if (q.allProducts && !q.hasPeriod) {
        ProductHelper::expireSoon(q, ReportMode::Totals, out);
        ProductHelper::lowInventory(q, ReportMode::Totals, out);
        out.products.alertsCounted = true;
    }
    return out.products;
}

// The financial pass as its entry routines give it one after the other.
FinancialTotals financialOneByOne(const ReportQuery &q)
{
    using namespace FinancialHelper;
    ReportOutput out;
    for (auto step :
         {fundList, accList, allDepositToFundAcc, allWithdrawalToFundAcc, costs, chequeList, chequeListForDueDate})
        step(q, ReportMode::Totals, out);
    return out.financial;
}

QList<qint64> someCostGroups()
{
    QList<qint64> ids;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT cost_group_id FROM cost_group ORDER BY id LIMIT 1"));
    while (st.step())
        ids << st.int64(0);
    return ids;
}

// A Decimal compared by its exact text, which shows in a failure.
#define SAME(field) QCOMPARE(got.field.toString(), old.field.toString())

} // namespace

class tst_ReportPasses : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> account;

private slots:
    void initTestCase()
    {
        account = std::make_unique<TestAccount>(QStringLiteral("report_passes"));
        writeAccount();
    }

    void cases_data()
    {
        QTest::addColumn<ReportQuery>("query");
        ReportQuery all;
        QTest::newRow("all time") << all;
        QTest::newRow("period") << withPeriod(all);
        ReportQuery chosen;
        chosen.allPersons = false;
        chosen.selectedPersons = somePersons();
        chosen.allProducts = false;
        chosen.selectedProducts = someItems();
        chosen.allCostGroups = false;
        chosen.selectedCostGroups = someCostGroups();
        QTest::newRow("chosen") << chosen;
        QTest::newRow("chosen in a period") << withPeriod(chosen);
    }

    void personPass_data() { cases_data(); }
    void personPass()
    {
        QFETCH(ReportQuery, query);
        const PersonTotals old = personsOneByOne(query);
        const PersonTotals got = ReportRuns::calculate(Report::Persons, query).persons;
        QVERIFY(old.buyTotal.toDouble() > 0 && old.sellTotal.toDouble() > 0);
        QVERIFY(old.debtorCount > 0 && old.mostSellAmount.toDouble() > 0);
        QCOMPARE(got.personCount, old.personCount);
        SAME(buyTotal);
        SAME(sellTotal);
        SAME(payTotal);
        SAME(receiveTotal);
        QCOMPARE(got.debtorCount, old.debtorCount);
        QCOMPARE(got.creditorCount, old.creditorCount);
        SAME(debtorTotal);
        SAME(creditorTotal);
        SAME(mostBuyAmount);
        SAME(mostSellAmount);
        SAME(mostPayAmount);
        SAME(mostReceiveAmount);
        QCOMPARE(got.mostBuyName, old.mostBuyName);
        QCOMPARE(got.mostSellName, old.mostSellName);
        QCOMPARE(got.mostPayName, old.mostPayName);
        QCOMPARE(got.mostReceiveName, old.mostReceiveName);
    }

    void productPass_data() { cases_data(); }
    void productPass()
    {
        QFETCH(ReportQuery, query);
        const ProductTotals old = productsOneByOne(query);
        const ProductTotals got = ReportRuns::calculate(Report::Products, query).products;
        QVERIFY(old.inputQuantity.toDouble() > 0 && old.outputReceived.toDouble() > 0);
        QVERIFY(old.mostInputAmount.toDouble() > 0);
        QCOMPARE(got.productCount, old.productCount);
        SAME(inputQuantity);
        SAME(inputPaid);
        SAME(outputQuantity);
        SAME(outputReceived);
        SAME(stockTotal);
        QCOMPARE(got.inStockCount, old.inStockCount);
        QCOMPARE(got.outOfStockCount, old.outOfStockCount);
        SAME(mostInputAmount);
        SAME(mostOutputAmount);
        QCOMPARE(got.mostInputProductId, old.mostInputProductId);
        QCOMPARE(got.mostOutputProductId, old.mostOutputProductId);
        QCOMPARE(got.alertsCounted, old.alertsCounted);
        QCOMPARE(got.expireSoonCount, old.expireSoonCount);
        QCOMPARE(got.lowInventoryCount, old.lowInventoryCount);
    }

    void financialPass_data() { cases_data(); }
    void financialPass()
    {
        QFETCH(ReportQuery, query);
        const FinancialTotals old = financialOneByOne(query);
        const FinancialTotals got = ReportRuns::calculate(Report::Financial, query).financial;
        QVERIFY(old.depositToFundTotal.toDouble() > 0 && old.receivedChequeTotal.toDouble() > 0);
        QVERIFY(old.costTotal.toDouble() > 0 && old.dueInChequeCount > 0);
        QCOMPARE(got.fundCount, old.fundCount);
        QCOMPARE(got.accCount, old.accCount);
        SAME(depositToFundTotal);
        SAME(depositToAccTotal);
        SAME(withdrawalFromFundTotal);
        SAME(withdrawalFromAccTotal);
        SAME(costTotal);
        QCOMPARE(got.receivedChequeCount, old.receivedChequeCount);
        QCOMPARE(got.transferChequeCount, old.transferChequeCount);
        QCOMPARE(got.payedChequeCount, old.payedChequeCount);
        SAME(receivedChequeTotal);
        SAME(payedChequeTotal);
        SAME(transferChequeTotal);
        QCOMPARE(got.dueInChequeCount, old.dueInChequeCount);
        QCOMPARE(got.dueOutChequeCount, old.dueOutChequeCount);
    }

    // A run counts every step of its passes.
    void steps()
    {
        ReportQuery q;
        q.control = std::make_shared<ReportRunControl>();
        (void)ReportRuns::calculate(Report::All, q);
        QCOMPARE(q.control->done.load(), ReportRuns::stepsOf(Report::All));
    }

    void cleanupTestCase() { account.reset(); }
};

QTEST_GUILESS_MAIN(tst_ReportPasses)
#include "tst_report_passes.moc"
