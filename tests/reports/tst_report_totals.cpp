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
#include "product/Product.h"
#include "records/Benefit.h"
#include "records/Inventory.h"
#include "reports/ActivityTops.h"
#include "reports/EntityReport.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QtTest>

#include <cmath>

namespace {

// Writes a generated account, lets the program compute its report figures, and holds each figure
// against one worked out from the same rows by plain SQL or by summing per-line results. The slots
// share a path: fixture options, write, refresh of cached values where the report needs it,
// calculation, then comparison. Guards on the bare figures come first, because two zeros would
// agree without proving anything. Amounts are compared within 1e-9 of the bare figure's size and
// never tighter than 1e-9 absolute, so 2,000,000,000 allows a difference of 2; a NaN on either
// side fails. Counts must be equal.
bool near(double ours, double bare) { return std::fabs(ours - bare) <= 1e-9 * std::max(1.0, std::fabs(bare)); }

// Every live person's six cached sums against a GROUP BY over the documents of the year:
// a document between two persons counts for both, one naming a person twice once.
void personSumsAgainstTheirDocuments()
{
    // Each branch tags its amounts with a kind k from 0 to 5. An invoice of 500 with buyer 7 and
    // seller 9 yields (7, 0, 500) and (9, 1, 500); with 7 on both sides only the buyer row stays,
    // while a payment to oneself keeps the payer row. IS NOT rather than != keeps a seller whose
    // buyer_id is NULL, and UNION ALL keeps equal amounts that UNION would fold into one.
    SqlStatement grouped = DB::db().prepare(QStringLiteral(
        "WITH d(who, k, amount) AS ("
        " SELECT buyer_id, 0, amount FROM buy_sell WHERE remove = 0 AND year = ?1"
        " UNION ALL SELECT seller_id, 1, amount FROM buy_sell WHERE remove = 0 AND year = ?1 AND seller_id IS NOT buyer_id"
        " UNION ALL SELECT receiver_id, 2, amount FROM pay_recive WHERE remove = 0 AND year = ?1 AND receiver_id IS NOT payer_id"
        " UNION ALL SELECT payer_id, 3, amount FROM pay_recive WHERE remove = 0 AND year = ?1"
        " UNION ALL SELECT buyer_id, 4, amount FROM back_buy_sell WHERE remove = 0 AND year = ?1"
        " UNION ALL SELECT seller_id, 5, amount FROM back_buy_sell WHERE remove = 0 AND year = ?1 AND seller_id IS NOT buyer_id)"
        " SELECT who, k, TOTAL(amount) FROM d GROUP BY who, k"));
    // One bind serves all six branches, since they share the numbered parameter ?1.
    grouped.bind(1, DB::currentYear());
    // Keyed by person and kind. A pair without documents is absent and reads as 0.0 through
    // value(), which is the sum expected of that person.
    QHash<QPair<qint64, int>, double> bare;
    while (grouped.step())
        bare.insert({grouped.int64(0), int(grouped.int64(1))}, grouped.real(2));

    // The column order has to follow k: what a person bought (k 0) is held in sell, what he
    // received (k 2) in pay, so the columns are named from the account's side and the documents
    // from the person's. Moving a column here without its branch above would compare unrelated
    // sums.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT person_id, sell, buy, pay, receive, back_from_sell, back_from_buy FROM person WHERE remove = 0"));
    // Both counters exist for the checks after the loop, which would otherwise pass on an empty
    // person table.
    int persons = 0, twoSided = 0;
    while (st.step()) {
        ++persons;
        const qint64 id = st.int64(0);
        for (int k = 0; k < 6; ++k) {
            // Column 0 is the id, so sum k sits at 1 + k. Text that is not a number reads as 0 and
            // fails against any expected sum of noticeable size.
            const double cached = st.text(1 + k).toDouble(), expected = bare.value({id, k});
            // A failed check returns from this helper only, not from the slot that called it; the
            // caller has nothing left to run afterwards.
            QVERIFY2(near(cached, expected),
                     qPrintable(
                         QStringLiteral("person %1, sum %2: %3 against %4").arg(id).arg(k).arg(cached).arg(expected)));
        }
        twoSided += bare.value({id, 0}) != 0 && bare.value({id, 1}) != 0 ? 1 : 0;
    }
    // The fixture is asked for 40 persons, so fewer live rows would mean that the loop saw only
    // part of them.
    QVERIFY(persons >= 40);
    QVERIFY(twoSided > 0); // some persons bought and sold
}

} // namespace

// Each slot builds its own account, so no slot depends on the rows or cached values of another.
class tst_ReportTotals : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // Two rows, without and with a period. The product totals and the ranking leaders take their
    // rows from here too, so a row added or renamed changes three tests.
    void personTotals_data()
    {
        QTest::addColumn<bool>("withPeriod");
        QTest::newRow("all time") << false;
        QTest::newRow("1402/03/01 to 1402/06/31") << true;
    }
    void personTotals()
    {
        QFETCH(bool, withPeriod);
        // The flag is part of the name, which gives the two data rows separate accounts.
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
        // Has to follow the write and precede the calculation: the debtor and creditor figures
        // rest on the cached sums, and so does the per-person check at the end.
        Person::updateAll();

        // For all time the query keeps its default fields, and those same defaults go to the bare
        // calculation below.
        ReportQuery q;
        if (withPeriod) {
            // The period is given in two forms that must describe the same days. The long date is
            // year, month and day in one number, so 14020631 is the last day included.
            q.fromLongDate = 14020301;
            q.toLongDate = 14020631;
            q.fromMilli = MyDate::convertDateToMilli(QStringLiteral("1402/03/01"));
            // The millisecond end is taken from the day after the last one, 1402/07/01, so that
            // the hours of 1402/06/31 still lie before it.
            q.toMilli = MyDate::convertDateToMilli(QStringLiteral("1402/07/01"));
            q.hasPeriod = q.hasDatePeriod = true;
        }
        const PersonTotals t = ReportRuns::calculate(Report::Persons, q).persons;
        // Receives the bounds out of q itself rather than repeated literals, so both sides cannot
        // drift apart when the period is changed.
        const fixture::BarePersonTotals bare =
            fixture::barePersonTotals(DB::currentYear(), q.fromLongDate, q.toLongDate, q.fromMilli, q.toMilli);
        // Holds for the period row as well: the fixture must place documents of all four kinds
        // inside those months.
        QVERIFY(bare.buy > 0 && bare.sell > 0 && bare.pay > 0 && bare.receive > 0);
        QVERIFY(bare.debtorCount > 0 && bare.creditorCount > 0); // the cached sums are filled
        QVERIFY2(near(t.buyTotal.toDouble(), bare.buy), qPrintable(t.buyTotal.toString()));
        QVERIFY2(near(t.sellTotal.toDouble(), bare.sell), qPrintable(t.sellTotal.toString()));
        QVERIFY2(near(t.payTotal.toDouble(), bare.pay), qPrintable(t.payTotal.toString()));
        QVERIFY2(near(t.receiveTotal.toDouble(), bare.receive), qPrintable(t.receiveTotal.toString()));
        QCOMPARE(t.personCount, bare.personCount);
        // With a period the count must be above zero and below the 40 persons written. A count
        // that ignored the period would give all of them, one that filtered wrongly might give
        // none.
        QVERIFY(!withPeriod || (t.personCount > 0 && t.personCount < 40)); // persons added over the year
        QCOMPARE(t.debtorCount, bare.debtorCount);
        QCOMPARE(t.creditorCount, bare.creditorCount);
        QVERIFY2(near(t.debtorTotal.toDouble(), bare.debtorTotal), qPrintable(t.debtorTotal.toString()));
        QVERIFY2(near(t.creditorTotal.toDouble(), bare.creditorTotal), qPrintable(t.creditorTotal.toString()));
        // Only the leader's amount is compared, not who leads, so two persons with an equal top
        // amount cannot upset the check.
        QVERIFY(near(t.mostBuyAmount.toDouble(), bare.mostBuy));
        QVERIFY(near(t.mostSellAmount.toDouble(), bare.mostSell));
        QVERIFY(near(t.mostPayAmount.toDouble(), bare.mostPay));
        QVERIFY(near(t.mostReceiveAmount.toDouble(), bare.mostReceive));

        // The cached sums cover the whole year whatever the query says, so checking them in the
        // all-time row is enough.
        if (!withPeriod)
            personSumsAgainstTheirDocuments();
    }

    void productTotals_data() { personTotals_data(); }
    void productTotals()
    {
        QFETCH(bool, withPeriod);
        TestAccount account(QStringLiteral("product_totals_%1").arg(withPeriod));
        fixture::Options o;
        o.products = 60;
        o.persons = 20;
        o.invoices = 300;
        o.stores = 2;
        o.lines = 900;
        o.reportMix = true;
        fixture::write(o);
        // The stock figures depend on this step, and it can only take in lines that are already
        // written.
        Inventory::updateAllInventory();

        ReportQuery q;
        if (withPeriod) {
            q.fromLongDate = 14020301;
            q.toLongDate = 14020631;
            q.fromMilli = MyDate::convertDateToMilli(QStringLiteral("1402/03/01"));
            q.toMilli = MyDate::convertDateToMilli(QStringLiteral("1402/07/01"));
            q.hasPeriod = q.hasDatePeriod = true;
        }
        const ProductTotals t = ReportRuns::calculate(Report::Products, q).products;
        const fixture::BareProductTotals bare =
            fixture::bareProductTotals(DB::currentYear(), q.fromLongDate, q.toLongDate, q.fromMilli, q.toMilli);
        // Movement in both directions is required; otherwise the quantity comparisons could be met
        // by zeros.
        QVERIFY(bare.inputQuantity > 0 && bare.outputQuantity > 0 && bare.mostInput > 0);
        QCOMPARE(t.productCount, bare.productCount);
        QVERIFY2(near(t.inputQuantity.toDouble(), bare.inputQuantity), qPrintable(t.inputQuantity.toString()));
        QVERIFY2(near(t.inputPaid.toDouble(), bare.inputPaid), qPrintable(t.inputPaid.toString()));
        QVERIFY2(near(t.outputQuantity.toDouble(), bare.outputQuantity), qPrintable(t.outputQuantity.toString()));
        QVERIFY2(near(t.outputReceived.toDouble(), bare.outputReceived), qPrintable(t.outputReceived.toString()));
        QCOMPARE(t.inStockCount, bare.inStockCount);
        QCOMPARE(t.outOfStockCount, bare.outOfStockCount);
        QVERIFY2(near(t.stockTotal.toDouble(), bare.stockTotal), qPrintable(t.stockTotal.toString()));
        QVERIFY2(near(t.mostInputAmount.toDouble(), bare.mostInput), qPrintable(t.mostInputAmount.toString()));
        QVERIFY2(near(t.mostOutputAmount.toDouble(), bare.mostOutput), qPrintable(t.mostOutputAmount.toString()));
        // Alerts are counted for all time only: the flag must be true without a period and false
        // with one.
        QCOMPARE(t.alertsCounted, !withPeriod);
    }

    // One person's and one product's transaction report against plain SQL over the same rows:
    // the summary figures, the closing balance and the closing stock.
    void transactionReport()
    {
        TestAccount account(QStringLiteral("transaction_totals"));
        fixture::Options o;
        o.products = 40;
        o.persons = 20;
        o.invoices = 300;
        o.stores = 2;
        o.lines = 700;
        o.payments = 200;
        o.cheques = 40;
        o.walkIn = 60;
        o.movements = 200;
        o.mixedChequeStates = true;
        o.reportMix = true;
        const fixture::Counts n = fixture::write(o);
        QVERIFY(n.walkInPerson > 0);
        const qint64 year = DB::currentYear();

        // Three ledgers are followed: the walk-in person, then the two sellers with the most
        // invoices whose buyer_id is -1. When several sellers have equally many invoices,
        // whichever the database returns will do, as the bare ledger is computed for the same id.
        QList<qint64> persons{n.walkInPerson};
        for (const QString &id :
             testdb::column(QStringLiteral("SELECT seller_id FROM buy_sell WHERE buyer_id = -1 AND seller_id >= 1 "
                                           "GROUP BY seller_id ORDER BY COUNT(*) DESC LIMIT 2")))
            persons << id.toLongLong();
        // Fewer than two such sellers would silently shorten the loop, so the size is checked
        // first.
        QCOMPARE(persons.size(), 3);
        for (const qint64 person : persons) {
            EntityReport::MState s(EntityReport::Input{.personId = person});
            s.readReport();
            const EntityReport::Summary got = EntityReport::summaryOf(s);
            const fixture::BarePersonLedger bare = fixture::barePersonLedger(year, person);
            // A person without invoices would reduce most comparisons to zero against zero.
            QVERIFY(bare.sell > 0 || bare.buy > 0);
            QVERIFY2(near(got.buy, bare.buy), qPrintable(QString::number(got.buy)));
            QVERIFY2(near(got.sell, bare.sell), qPrintable(QString::number(got.sell)));
            QVERIFY2(near(got.pay, bare.pay), qPrintable(QString::number(got.pay)));
            QVERIFY2(near(got.receive, bare.receive), qPrintable(QString::number(got.receive)));
            QVERIFY(near(got.chequePay, bare.chequePay));
            QVERIFY(near(got.chequeReceive, bare.chequeReceive));
            QVERIFY(near(got.backFromBuy, bare.backFromBuy));
            QVERIFY(near(got.backFromSell, bare.backFromSell));
            // Must come before last(), which may not be called on an empty list.
            QVERIFY(!s.allRows.isEmpty());
            // The balance runs from row to row, so the last row carries the closing figure and an
            // error in an earlier row shows up here.
            QVERIFY2(near(s.allRows.last().balance, bare.closing()),
                     qPrintable(QString::number(s.allRows.last().balance)));
            // Attached, the same closing balance.
            s.merge = true;
            // Reads again into the same state. Nothing of the first reading may carry over: a
            // closing balance of 500 that started from the old one would come out as 1000.
            s.readReport();
            QVERIFY(near(s.allRows.last().balance, bare.closing()));
        }

        const qint64 product = fixture::busiestProduct(year);
        EntityReport::MState p(EntityReport::Input{.productId = product});
        p.readProduct();
        p.readReport();
        const fixture::BareStock stock = fixture::bareProductStock(year, product);
        // A product with a handful of rows would hardly test a running stock.
        QVERIFY(p.allRows.size() > 10);
        // The last row shows its figures unborrowed only when the sub figure is not negative.
        double main = 0, sub = 0;
        // Adds main and sub quantities separately, without carrying between them, because the bare
        // stock is kept as two raw sums as well. Every kind other than input counts as outgoing.
        for (const EntityReport::Struct &r : p.allRows) {
            const double sign = r.kind == EntityReport::kindInput ? 1 : -1;
            main += sign * r.goods().quantity;
            sub += sign * r.goods().subQuantity;
        }
        QVERIFY2(near(main, stock.main), qPrintable(QString::number(main)));
        QVERIFY2(near(sub, stock.sub), qPrintable(QString::number(sub)));
        const EntityReport::Struct &last = p.allRows.last();
        // One main unit is broken up when the sub figure is negative and at least one main unit is
        // there. With zarib 12, main 5 and sub -3 the last row shows 4 and 12 - 3 = 9. With main 0
        // and sub -3 there is nothing to borrow from, and the row shows 0 and -3.
        const bool borrowed = stock.sub < 0 && stock.main >= 1;
        QVERIFY(near(last.goods().stockMain, borrowed ? stock.main - 1 : stock.main));
        QVERIFY(near(last.goods().stockSub, borrowed ? p.zarib + stock.sub : stock.sub));
    }

    // The financial totals for all time against bare GROUP BY over the same rows.
    void financialTotals()
    {
        TestAccount account(QStringLiteral("financial_totals"));
        fixture::Options o;
        o.persons = 30;
        o.invoices = 100;
        o.lines = 200;
        o.payments = 300;
        o.cheques = 80;
        o.costs = 40;
        o.costGroups = 3;
        o.bankAccounts = 3;
        o.fundMovements = 200;
        o.mixedChequeStates = true;
        o.reportMix = true;
        fixture::write(o);
        // A default query has no period, which matches the bare side: it is given the year and
        // nothing else.
        const FinancialTotals t = ReportRuns::calculate(Report::Financial, ReportQuery{}).financial;
        const fixture::BareFinancialTotals bare = fixture::bareFinancialTotals(DB::currentYear());
        // Deposits, cheques in both directions and costs must be present in the generated rows
        // before their totals mean anything.
        QVERIFY(bare.depositToFund > 0 && bare.receivedCheques > 0 && bare.payedCheques > 0 && bare.costs > 0);
        QCOMPARE(t.fundCount, bare.fundCount);
        QCOMPARE(t.accCount, bare.accCount);
        QVERIFY(near(t.depositToFundTotal.toDouble(), bare.depositToFund));
        QVERIFY(near(t.depositToAccTotal.toDouble(), bare.depositToAcc));
        QVERIFY(near(t.withdrawalFromFundTotal.toDouble(), bare.withdrawalFromFund));
        QVERIFY(near(t.withdrawalFromAccTotal.toDouble(), bare.withdrawalFromAcc));
        QVERIFY2(near(t.costTotal.toDouble(), bare.costs), qPrintable(t.costTotal.toString()));
        QCOMPARE(t.payedChequeCount, bare.payedChequeCount);
        QCOMPARE(t.receivedChequeCount, bare.receivedChequeCount);
        QCOMPARE(t.transferChequeCount, bare.transferChequeCount);
        QVERIFY(near(t.payedChequeTotal.toDouble(), bare.payedCheques));
        QVERIFY(near(t.receivedChequeTotal.toDouble(), bare.receivedCheques));
        QVERIFY(near(t.transferChequeTotal.toDouble(), bare.transferCheques));
        // The cheques still due are compared by number only; their amounts are not part of this
        // check.
        QCOMPARE(t.dueInChequeCount, bare.dueInChequeCount);
        QCOMPARE(t.dueOutChequeCount, bare.dueOutChequeCount);
    }

    // The profit panel over the report mix: the discounts of the invoices of counted lines and
    // the capital by sale price against bare SQL, the profit and the capital by purchase price
    // against the profit calculator's double forms over the same lines and keys.
    void profitTotals()
    {
        TestAccount account(QStringLiteral("profit_totals"));
        fixture::Options o;
        o.products = 40;
        o.persons = 20;
        o.invoices = 200;
        o.stores = 2;
        o.lines = 600;
        o.reportMix = true;
        fixture::write(o);
        Inventory::updateAllInventory();
        const ProfitTotals t = ReportRuns::calculate(Report::Profit, ReportQuery{}).profit;

        const qint64 year = DB::currentYear();
        // Shared by the discount and the profit queries, so both look at the same lines. It starts
        // at FROM, letting each put its own SELECT in front, and has one parameter, the year. A
        // line is judged by its sku if it has one, else by its product, else by its service; ids
        // that are NULL or below 1 count as absent. A line whose sku is removed is left out, even
        // when its product is live.
        const QString counted = QStringLiteral(
            "FROM in_out m WHERE m.remove = 0 AND m.year = ? AND CAST(m.output AS REAL) != 0 AND ("
            "(m.sku_id >= 1 AND m.sku_id IN (SELECT sku_id FROM sku WHERE remove = 0)) OR "
            "(COALESCE(m.sku_id, 0) < 1 AND m.product_id >= 1 AND m.product_id IN (SELECT product_id FROM product WHERE remove = 0)) OR "
            "(COALESCE(m.sku_id, 0) < 1 AND COALESCE(m.product_id, 0) < 1 AND m.service_id >= 1 "
            "AND m.service_id IN (SELECT service_id FROM service WHERE remove = 0)))");
        double bareDiscount = 0, bareProfit = 0;
        {
            // Each invoice counts once, however many counted lines it has. Between 0 and 100
            // percent the stored amount is already reduced, so the full price is recovered first:
            // 900 at 10 percent gives 900 * 100 / 90 - 900 = 100. From 100 percent on that
            // division would hit zero or turn negative, so the percentage is taken from the sum of
            // the invoice's lines instead. Without a percentage the fixed off applies.
            SqlStatement st = DB::db().prepare(
                QStringLiteral("WITH inv AS (SELECT DISTINCT m.buy_sell_id id ") + counted
                + QStringLiteral(
                    "), b AS (SELECT b.buy_sell_id, CAST(b.off_percent AS REAL) p, CAST(b.amount AS REAL) a, CAST(b.off AS REAL) o "
                    "FROM buy_sell b JOIN inv ON inv.id = b.buy_sell_id GROUP BY b.buy_sell_id), "
                    "l AS (SELECT buy_sell_id, TOTAL(MAX(CAST(input AS REAL), CAST(output AS REAL)) * CAST(price AS REAL)) s "
                    "FROM in_out WHERE remove = 0 GROUP BY buy_sell_id) "
                    "SELECT TOTAL(CASE WHEN p >= 100 THEN IFNULL(l.s, 0) * p / 100 WHEN p > 0 THEN a * 100 / (100 - p) - a "
                    "ELSE o END) FROM b LEFT JOIN l ON l.buy_sell_id = b.buy_sell_id"));
            st.bind(1, year);
            st.step();
            bareDiscount = st.real(0);
        }
        {
            // The profit is asked for line by line and summed here, while the report gives it as
            // one total, so this also shows that no line is missed or counted twice.
            Benefit fifo;
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT m.in_out_id ") + counted);
            st.bind(1, year);
            while (st.step())
                bareProfit += fifo.getOutputBenefit(st.int64(0));
        }
        QVERIFY(bareDiscount > 0 && bareProfit != 0);
        QVERIFY2(near(t.discountTotal.toDouble(), bareDiscount), qPrintable(t.discountTotal.toString()));
        // Looser than near(), 1e-6 instead of 1e-9, because rounding gathers in a long sum of
        // doubles. A profit of 2,000,000 may differ by 2.
        QVERIFY2(std::fabs(t.benefitTotal.toDouble() - bareProfit) <= 1e-6 * std::max(1.0, std::fabs(bareProfit)),
                 qPrintable(t.benefitTotal.toString()));

        double bareSell = 0;
        {
            // Values stock above zero at its sale price. Sku rows use the sku's price and main
            // quantity alone; product rows add the sub quantity as a fraction of zarib: main 5,
            // sub 6 and zarib 12 make 5.5 units, worth 1100 at a price of 200. A zarib of 0 leaves
            // the sub quantity out instead of dividing by it. A removed sku makes the product
            // NULL, which TOTAL skips, and the join drops rows of removed products.
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT TOTAL(CASE WHEN COALESCE(i.sku_id, 0) > 0 THEN (SELECT CAST(s.sell_price AS REAL) FROM sku s WHERE s.sku_id = i.sku_id "
                "AND s.remove = 0) * (CAST(i.input AS REAL) - CAST(i.output AS REAL)) ELSE CAST(p.sell_price AS REAL) * "
                "(CAST(i.input AS REAL) - CAST(i.output AS REAL) + CASE WHEN CAST(p.zarib AS REAL) != 0 THEN (CAST(i.sub_input AS REAL) - "
                "CAST(i.sub_output AS REAL)) / CAST(p.zarib AS REAL) ELSE 0 END) END) FROM inventory i JOIN product p ON p.product_id = "
                "i.product_id AND p.remove = 0 WHERE (CASE WHEN COALESCE(i.sku_id, 0) > 0 THEN CAST(i.input AS REAL) - CAST(i.output AS REAL) "
                "ELSE CAST(i.input AS REAL) - CAST(i.output AS REAL) + CASE WHEN CAST(p.zarib AS REAL) != 0 THEN (CAST(i.sub_input AS REAL) - "
                "CAST(i.sub_output AS REAL)) / CAST(p.zarib AS REAL) ELSE 0 END END) > 0"));
            st.step();
            bareSell = st.real(0);
        }
        QVERIFY(bareSell > 0);
        QVERIFY2(near(t.capitalBySell.toDouble(), bareSell), qPrintable(t.capitalBySell.toString()));
        // A second calculator, separate from the one used for the profit, so nothing left in that
        // one can influence the capital.
        Benefit fifo;
        double bareBuy = 0;
        // Only the sum over all keys is compared, so a mismatch does not tell which product caused
        // it.
        for (const double v : fifo.getProductFundInventory(Product::product_and_sku()))
            bareBuy += v;
        QVERIFY2(std::fabs(t.capitalByBuy.toDouble() - bareBuy) <= 1e-6 * std::max(1.0, std::fabs(bareBuy)),
                 qPrintable(t.capitalByBuy.toString()));
    }

    // Each ranking's first row against the largest group of a bare GROUP BY.
    void rankingLeaders_data() { personTotals_data(); }
    // Runs every ranking key in one account per data row, since the rankings are only read and do
    // not disturb each other.
    void rankingLeaders()
    {
        QFETCH(bool, withPeriod);
        TestAccount account(QStringLiteral("leaders_%1").arg(withPeriod));
        fixture::Options o;
        o.products = 40;
        o.persons = 30;
        o.invoices = 300;
        o.stores = 2;
        o.lines = 700;
        o.payments = 200;
        o.reportMix = true;
        fixture::write(o);
        ReportQuery q;
        if (withPeriod) {
            q.fromLongDate = 14020301;
            q.toLongDate = 14020631;
            // A window of two milliseconds at the start of the epoch holds none of these
            // documents, and the bare leader is not given it at all. The rankings must go by the
            // long dates; one that filtered by milliseconds would come out empty and fail below.
            q.fromMilli = 1;
            q.toMilli = 2;
            q.hasPeriod = true;
        }
        // The keys go unchanged to the program and to the bare query, so their spelling must stay
        // exactly as it is, "most_recive" included.
        for (const char *key : {"most_buy", "most_sell", "most_pay", "most_recive", "most_input", "most_output"}) {
            const QString k = QString::fromLatin1(key);
            const QList<StructTop> rows = ActivityTops::loadData(q, k);
            const fixture::BareLeader bare =
                fixture::bareRankingLeader(k, DB::currentYear(), q.fromLongDate, q.toLongDate);
            QVERIFY2(!rows.isEmpty() && bare.count > 0, key);
            QVERIFY2(near(rows.first().total.toDouble(), bare.total),
                     qPrintable(k + u' ' + rows.first().total.toString()));
            // With two leaders at 700, one from 2 documents and the other from 5, either order is
            // right but the counts differ. The count is therefore compared only when the first
            // total stands alone; the total itself is checked in both cases.
            const bool tie = rows.size() > 1 && rows.at(1).total == rows.first().total; // either may lead
            QVERIFY2(tie || rows.first().count == bare.count, key);
        }
    }
};

// No widget is created here, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(tst_ReportTotals)
#include "tst_report_totals.moc"
