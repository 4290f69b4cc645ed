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
#include "core/Test.h"
#include "records/StockNumbers.h"
#include "reports/ActivityTops.h"
#include "reports/FinancialHelper.h"
#include "reports/PersonHelper.h"
#include "reports/ProductHelper.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QtTest>

// Compares each fast totals pass with a slow reference built here from the single routines or from
// plain SQL summed in Decimals. One generated account is written once in initTestCase, altered by
// raw updates, recounted and then only read, so all cases share it. The person, product and
// financial tests run the same four queries through a xxxOneByOne function and through
// ReportRuns::calculate, then compare field by field. The rankings and the sold products are
// rebuilt row by row and compared through sameRows, where the order counts too.
Q_DECLARE_METATYPE(ReportQuery)

namespace {

// Works on whatever DB::db() gives at the time of the call, so the test account has to be open
// already.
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
    // On a failure QVERIFY records it and leaves only this function; QTest then skips the tests
    // because initTestCase has failed.
    QVERIFY(n.returns > 0);
    const QString current = QString::number(DB::currentYear()), other = QString::number(DB::currentYear() + 1);
    // Another fiscal year's documents and movements.
    exec(QStringLiteral("UPDATE buy_sell SET year = %1 WHERE id % 11 = 0").arg(other));
    // The divisors 11, 9 and 13 differ between the tables, so an invoice and its movements can end
    // up in different years, and a pass may not take the year of one for the other.
    exec(QStringLiteral("UPDATE pay_recive SET year = %1 WHERE id % 9 = 0").arg(other));
    exec(QStringLiteral("UPDATE in_out SET year = %1 WHERE id % 13 = 0").arg(other));
    // Removed persons and products that have documents of the year.
    exec(QStringLiteral("UPDATE person SET remove = 1 WHERE person_id IN (SELECT seller_id FROM buy_sell WHERE "
                        "buyer_id = -1 AND seller_id >= 1 GROUP BY seller_id LIMIT 2)"));
    // Picks products that have movements, so that leaving them out really changes the figures. The
    // updates below that ask for remove = 0 rely on the removals being done first.
    exec(QStringLiteral("UPDATE product SET remove = 1 WHERE product_id IN (SELECT product_id FROM in_out WHERE "
                        "product_id >= 1 GROUP BY product_id LIMIT 3)"));
    // Amounts with decimals, amounts a double cannot hold whole, a sum past 2^53.
    exec(QStringLiteral("UPDATE pay_recive SET amount = '0.1' WHERE id % 5 = 2"));
    // The inner conditions choose a payment by the shop in the current year to a person still
    // there, so the long amount does reach the totals. It has 19 significant digits, more than a
    // double keeps.
    exec(QStringLiteral("UPDATE pay_recive SET amount = '98765432109876543.21' WHERE id IN "
                        "(SELECT id FROM pay_recive WHERE payer_id = -1 AND year = %1 AND receiver_id IN "
                        "(SELECT person_id FROM person WHERE remove = 0) LIMIT 1)")
             .arg(current));
    // The cast drops any decimals before the new ones are appended, so 7 becomes 7.5. Without
    // input > 0 a pure output line would gain an input of 0.5.
    exec(QStringLiteral(
        "UPDATE in_out SET input = CAST(CAST(input AS INTEGER) AS TEXT) || '.5' WHERE id % 6 = 1 AND input > 0"));
    // 0.3 has no exact binary form, so prices summed or multiplied as doubles would drift in the
    // last digits.
    exec(QStringLiteral("UPDATE in_out SET price = '0.3' WHERE id % 8 = 3"));
    exec(QStringLiteral("UPDATE deposit SET price = CAST(CAST(price AS INTEGER) AS TEXT) || '.75' WHERE id % 4 = 1"));
    // Moves deposits 3, 13, 23 and so on out of the current year, so the deposit totals have to
    // look at the year.
    exec(QStringLiteral("UPDATE deposit SET year = %1 WHERE id % 10 = 3").arg(other));
    // The 21 digits before the point are too many even for a 64-bit integer, so a pass summing in
    // integers must fall back to Decimal here.
    exec(QStringLiteral("UPDATE withdrawal SET price = '123456789012345678901.5' WHERE id IN "
                        "(SELECT id FROM withdrawal LIMIT 1)"));
    exec(QStringLiteral("UPDATE cheque SET amount = '0.3' WHERE id % 6 = 1"));
    exec(QStringLiteral("UPDATE cheque SET year = %1 WHERE id % 7 = 2").arg(other));
    exec(QStringLiteral("UPDATE cost SET price = CAST(CAST(price AS INTEGER) AS TEXT) || '.5' WHERE id % 3 = 0"));
    // The recounts have to follow the raw updates, so that what they derive is worked out from the
    // changed years, removals and amounts.
    Person::updateAll();
    Inventory::updateAllInventory();
    // The invoices' amounts last: the recount above writes them from their lines.
    exec(
        QStringLiteral("UPDATE buy_sell SET amount = CAST(CAST(amount AS INTEGER) AS TEXT) || '.25' WHERE id % 7 = 1"));
    // Written after the .25 update so that it is not cut and extended by it. The invoice is a
    // purchase of the current year from a person still there, so it counts in the purchase total.
    exec(QStringLiteral("UPDATE buy_sell SET amount = '123456789012345678.5' WHERE id IN "
                        "(SELECT id FROM buy_sell WHERE buyer_id = -1 AND year = %1 AND seller_id IN "
                        "(SELECT person_id FROM person WHERE remove = 0) LIMIT 1)")
             .arg(current));
    // This is 2^53 + 1, the first whole number a double cannot hold. Two of them make
    // 18014398509481986, while doubles would give 18014398509481984.
    exec(QStringLiteral("UPDATE buy_sell SET amount = '9007199254740993' WHERE id IN "
                        "(SELECT id FROM buy_sell WHERE seller_id = -1 AND year = %1 AND buyer_id IN "
                        "(SELECT person_id FROM person WHERE remove = 0) LIMIT 2)")
             .arg(current));
}

// Takes the query by value and sets only the period, so a choice of persons or products already in
// it stays.
ReportQuery withPeriod(ReportQuery q)
{
    // The sixth month of this calendar has 31 days, so the last long date is the day before the
    // milli end of 1402/07/01.
    q.fromLongDate = 14020301;
    q.toLongDate = 14020631;
    q.fromMilli = MyDate::convertDateToMilli(QStringLiteral("1402/03/01"));
    q.toMilli = MyDate::convertDateToMilli(QStringLiteral("1402/07/01"));
    q.hasPeriod = q.hasDatePeriod = true;
    return q;
}

// Takes the first, fourth, seventh person and so on by position, not by id. Removed persons are
// not filtered out, so a choice can name one and the passes must agree on it.
QList<qint64> somePersons()
{
    QList<qint64> ids;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id FROM person ORDER BY id"));
    for (int i = 0; st.step(); ++i)
        if (i % 3 == 0)
            ids << st.int64(0);
    return ids;
}

// Every second product by position, removed ones included, as a key such as "product3". No variant
// key is among them.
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
    // The person count is asked for only when all persons are chosen. For a choice it stays at its
    // default, and the pass must leave it there too.
    if (q.allPersons)
        PersonHelper::getPersons(q, ReportMode::Totals, out);
    // All routines write into the same out, so each one adds its own figures to those already
    // there.
    PersonHelper::buy_sell(q, ReportMode::Totals, out);
    PersonHelper::pay_recive(q, ReportMode::Totals, out);
    PersonHelper::personByDebt(q, ReportMode::Totals, out);
    return out.persons;
}

// The product pass as its entry routines give it one after the other.
ProductTotals productsOneByOne(const ReportQuery &q)
{
    ReportOutput out;
    // As with the persons, the product count is left at its default when products are chosen.
    if (q.allProducts)
        ProductHelper::numberOnProducts(q, ReportMode::Totals, out);
    ProductHelper::allPayForProduct(q, ReportMode::Totals, out);
    ProductHelper::getProductByInventory(q, ReportMode::Totals, out);
    ProductHelper::mostProdctInOut(q, out);
    // The alerts belong only to the run over all products and all time. The flag is set by hand so
    // that productPass also checks that the pass counts them in this case and in no other.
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
    // The list compiles only while all seven routines have the same signature, because the loop
    // deduces one function pointer type for them.
    for (auto step :
         {fundList, accList, allDepositToFundAcc, allWithdrawalToFundAcc, costs, chequeList, chequeListForDueDate})
        step(q, ReportMode::Totals, out);
    return out.financial;
}

QList<qint64> someCostGroups()
{
    QList<qint64> ids;
    // LIMIT 1 takes a single group of those written, so the costs of any other group must drop out
    // of the chosen totals.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT cost_group_id FROM cost_group ORDER BY id LIMIT 1"));
    while (st.step())
        ids << st.int64(0);
    return ids;
}

// The rankings summed value by value in Decimals, as they always were.
QList<StructTop> rankingOneByOne(const ReportQuery &q, const QString &key)
{
    // Both ends of the period count as inside, and without a period nothing is outside. column is
    // the place of date_time in the statement, 2 for the documents and 6 for the movements.
    const auto outside = [&q](const SqlStatement &st, int column) {
        if (!q.hasPeriod)
            return false;
        const qint64 day = MyDate::convertOnlyDateToLongDate(st.text(column));
        return day < q.fromLongDate || day > q.toLongDate;
    };
    ActivityTops::TopRows rows;
    if (ActivityTops::isPersonKey(key)) {
        // The shop is -1 on one side and the other side is ranked, so a purchase counts for its
        // seller. A key that matches none of the three tests falls through to the payments.
        const QString sql = key == QLatin1String("most_buy")
                                ? QStringLiteral("SELECT seller_id, amount, date_time FROM buy_sell WHERE remove = 0 "
                                                 "AND year = ? AND buyer_id = -1 ORDER BY id")
                            : key == QLatin1String("most_sell")
                                ? QStringLiteral("SELECT buyer_id, amount, date_time FROM buy_sell WHERE remove = 0 "
                                                 "AND year = ? AND seller_id = -1 ORDER BY id")
                            : key == QLatin1String("most_recive")
                                ? QStringLiteral("SELECT payer_id, amount, date_time FROM pay_recive WHERE remove = 0 "
                                                 "AND year = ? AND receiver_id = -1 ORDER BY id")
                                : QStringLiteral("SELECT receiver_id, amount, date_time FROM pay_recive WHERE remove "
                                                 "= 0 AND year = ? AND payer_id = -1 ORDER BY id");
        QSet<qint64> live;
        SqlStatement persons = DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0"));
        while (persons.step())
            live.insert(persons.int64(0));
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, DB::currentYear());
        while (st.step()) {
            const qint64 person = Test::tIntUtf8(st.utf8(0));
            // The shop itself, removed persons and ids without a person record are skipped before
            // add(), so they raise neither a total nor a count.
            if (person == -1 || !live.contains(person) || outside(st, 2))
                continue;
            rows.add(person, 0, stocknum::read(st, 1), [person] { return Person::getName(person); });
        }
    } else {
        // Holds zarib and name by product id. Inserting into a QHash replaces an existing entry,
        // so the contains test is what lets the first stored record win.
        QHash<qint64, QPair<double, QString>> products;
        SqlStatement p = DB::db().prepare(
            QStringLiteral("SELECT product_id, zarib, name FROM product WHERE remove = 0 ORDER BY id"));
        while (p.step())
            if (!products.contains(p.int64(0)))
                products.insert(p.int64(0), {Test::tDoubleUtf8(p.utf8(1)), p.text(2)});
        // Only variants not removed are kept, so absence from this map is what later drops a
        // movement of a removed variant.
        QHash<qint64, QString> variants;
        SqlStatement v = DB::db().prepare(QStringLiteral("SELECT sku_id, name FROM sku WHERE remove = 0 ORDER BY id"));
        while (v.step())
            if (!variants.contains(v.int64(0)))
                variants.insert(v.int64(0), v.text(1));
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id, sku_id, input, output, is_sub, "
                                                          "from_store_id, date_time FROM in_out WHERE remove = 0 AND "
                                                          "year = ? ORDER BY id"));
        st.bind(1, DB::currentYear());
        while (st.step()) {
            // A source store of 1 or more marks a transfer between stores, which is neither an
            // input nor an output of the shop.
            if (Test::tIntUtf8(st.utf8(5)) >= 1)
                continue;
            const qint64 productId = Test::tIntUtf8(st.utf8(0)), skuId = Test::tIntUtf8(st.utf8(1));
            const auto product = products.constFind(productId);
            // A sku_id below 1 means no variant and passes; a real one has to be in the map.
            if (product == products.constEnd() || (skuId >= 1 && !variants.contains(skuId)))
                continue;
            Decimal quantity = stocknum::read(st, key == QLatin1String("most_input") ? 2 : 3);
            // A zero is skipped before add(), as it would raise the count or open a row with
            // nothing in it.
            if (quantity.isZero() || outside(st, 6))
                continue;
            // Turns sub-units into main units, so 24 at zarib 12 become 2. A zarib of 0 or less
            // leaves the quantity as it is, which avoids a division by zero.
            if (Test::tIntUtf8(st.utf8(4)) == 1 && product->first > 0)
                quantity = quantity / Decimal::fromDouble(product->first).value_or(Decimal());
            rows.add(productId, skuId, quantity, [&] {
                return skuId >= 1 ? product->second + QStringLiteral(" - ") + variants.value(skuId) : product->second;
            });
        }
    }
    QList<StructTop> out = rows.take();
    // Equal totals keep the order in which they were first met. sameRows compares by position, so
    // loadData has to settle ties in the same way.
    std::stable_sort(out.begin(), out.end(), [](const StructTop &a, const StructTop &b) { return a.total > b.total; });
    return out;
}

// Totals are compared by their text, so a difference in the last digit fails and can be read in
// the message. A failing QCOMPARE leaves this function only, not the test that called it.
void sameRows(const QList<StructTop> &got, const QList<StructTop> &old)
{
    QCOMPARE(got.size(), old.size());
    // The size check above makes every index valid in both lists.
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).id, old.at(i).id);
        QCOMPARE(got.at(i).skuId, old.at(i).skuId);
        QCOMPARE(got.at(i).name, old.at(i).name);
        QCOMPARE(got.at(i).count, old.at(i).count);
        QCOMPARE(got.at(i).total.toString(), old.at(i).total.toString());
    }
}

// A Decimal compared by its exact text, which shows in a failure.
#define SAME(field) QCOMPARE(got.field.toString(), old.field.toString())

} // namespace

class tst_ReportPasses : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Held by pointer because the account is opened only in initTestCase. It is declared after
    // env, so it would be destroyed before env even without the reset in cleanupTestCase.
    std::unique_ptr<TestAccount> account;

private slots:
    void initTestCase()
    {
        // The account must be open before writeAccount, which writes to the current database.
        account = std::make_unique<TestAccount>(QStringLiteral("report_passes"));
        writeAccount();
    }

    // QTest does not run a slot ending in _data by itself; the three pass tests call this one from
    // their own data slots.
    void cases_data()
    {
        QTest::addColumn<ReportQuery>("query");
        ReportQuery all;
        QTest::newRow("all time") << all;
        QTest::newRow("period") << withPeriod(all);
        // One query carries the choices of persons, products and cost groups together, so the same
        // four rows serve all three passes.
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
        // Guards against two empty results agreeing with each other. It holds for every data row,
        // so the period and the choice must both contain purchases and sales.
        QVERIFY(old.buyTotal.toDouble() > 0 && old.sellTotal.toDouble() > 0);
        QVERIFY(old.debtorCount > 0 && old.mostSellAmount.toDouble() > 0);
        QCOMPARE(got.personCount, old.personCount);
        // SAME expands to the locals got and old, so these two names must stay as they are.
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
        // The names are compared beside the amounts, because two persons with the same amount
        // could be picked differently.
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
        // Makes sure there is a largest input to find before its amount and product are compared.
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
        // True only for the row over all products without a period; in the other three neither
        // side may have counted the alerts.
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
        // The due cheques have to be there in the period rows as well, or the comparison of their
        // counts would say little.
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

    void rankings_data()
    {
        QTest::addColumn<ReportQuery>("query");
        QTest::addColumn<QString>("key");
        // Six keys with two queries each give twelve rows. The choice of persons or products is
        // not tried on the rankings.
        for (const char *key : {"most_buy", "most_sell", "most_pay", "most_recive", "most_input", "most_output"}) {
            QTest::addRow("%s, all time", key) << ReportQuery{} << QString::fromLatin1(key);
            QTest::addRow("%s, period", key) << withPeriod(ReportQuery{}) << QString::fromLatin1(key);
        }
    }
    void rankings()
    {
        QFETCH(ReportQuery, query);
        QFETCH(QString, key);
        const QList<StructTop> old = rankingOneByOne(query, key);
        // With more than three rows, a wrong order has a chance to show.
        QVERIFY(old.size() > 3);
        sameRows(ActivityTops::loadData(query, key), old);
    }

    // The products of some sales (one named twice), against the same sum in Decimals.
    void soldProducts()
    {
        QList<qint64> sales;
        // No year is asked for, because the sum of sold products takes sales of any year.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT buy_sell_id FROM buy_sell WHERE seller_id = -1 AND remove = 0 ORDER BY id LIMIT 60"));
        while (st.step())
            sales << st.int64(0);
        // Names the first sale again at the end, so its quantities and counts must come in twice
        // on both sides.
        sales << sales.first();
        ActivityTops::TopRows rows;
        for (const qint64 sale : std::as_const(sales)) {
            // The inner join drops the lines of removed products, while the left join keeps lines
            // without a variant. A removed variant is not filtered here, unlike in
            // rankingOneByOne. ORDER BY m.id fixes the order in which rows are first met.
            SqlStatement m = DB::db().prepare(QStringLiteral(
                "SELECT m.product_id, m.sku_id, m.output, m.is_sub, m.from_store_id, p.zarib, p.name, s.name FROM "
                "in_out m JOIN product p ON p.product_id = m.product_id AND p.remove = 0 LEFT JOIN sku s ON "
                "s.sku_id = m.sku_id WHERE m.buy_sell_id = ? AND m.remove = 0 ORDER BY m.id"));
            m.bind(1, sale);
            while (m.step()) {
                Decimal quantity = stocknum::read(m, 2);
                // Transfers and lines with no output are passed over, so a purchase line adds no
                // count.
                if (Test::tIntUtf8(m.utf8(4)) >= 1 || quantity.isZero())
                    continue;
                const double zarib = Test::tDoubleUtf8(m.utf8(5));
                if (Test::tIntUtf8(m.utf8(3)) == 1 && zarib > 0)
                    quantity = quantity / Decimal::fromDouble(zarib).value_or(Decimal());
                const qint64 sku = Test::tIntUtf8(m.utf8(1));
                const QString name = sku > 0 ? m.text(6) + QStringLiteral(" - ") + m.text(7) : m.text(6);
                rows.add(Test::tIntUtf8(m.utf8(0)), sku, quantity, [name] { return name; });
            }
        }
        // Not sorted, since tajmiSells is expected to give the rows in the order of first meeting.
        const QList<StructTop> old = rows.take();
        QVERIFY(old.size() > 3);
        sameRows(ActivityTops::tajmiSells(sales), old);
    }

    // A run counts every step of its passes.
    void steps()
    {
        ReportQuery q;
        q.control = std::make_shared<ReportRunControl>();
        (void)ReportRuns::calculate(Report::All, q);
        // stepsOf has to change together with the passes. A step added to a pass but not to this
        // number, or the reverse, fails here.
        QCOMPARE(q.control->done.load(), ReportRuns::stepsOf(Report::All));
    }

    // Closes the account at the end of the run, while env is still alive.
    void cleanupTestCase() { account.reset(); }
};

// No GUI application is started, as the passes are run directly without any window.
QTEST_GUILESS_MAIN(tst_ReportPasses)
#include "tst_report_passes.moc"
