/*
 * Checks returns of sold or bought goods against a test database: the amount cached in the header,
 * the record and its getters, the removal of a header with its lines, and the lookup of lines that
 * return movements outside invoices. Tests build rows with giveBack() and line(), which go through
 * DB::insert(), and use raw() for direct changes such as moving a row to another year. Recompute
 * routines and screen hooks live outside the class, so removal() installs the routines it needs
 * and cleanup() clears both before the next test.
 */
#include "TestAccount.h"

#include "core/ScreenHooks.h"
#include "db/Recompute.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/Inventory.h"

#include <QtTest>

using namespace testdb;

// The return header: its cached total, its removal with its lines, the lookup of lines that
// return movements outside invoices, and the small getters.
class TestBackBuySell : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("back_buy_sell_%1").arg(++serial); }

    // A fiscal year other than the account's; rows moved into it with raw() show which reads keep
    // to the current year.
    static constexpr qint64 otherYear = 99;

    // Buyer and seller are those of the original trade: a customer as buyer and -1 as seller is
    // what isBackFromSell() accepts as the return of a sale.
    static qint64 giveBack(qint64 buyer, qint64 seller)
    {
        return DB::insert(BackBuySell::TABLE,
                          {{"buyer_id", buyer}, {"seller_id", seller}, {"date_time", "1405/09/01 - 10:00:00"}}, true);
    }
    static qint64 line(KeyValues values) { return DB::insert("in_out", values, true); }
    static void raw(const QString &sql) { DB::db().exec(sql); }
    static QString amountOf(qint64 id)
    {
        return row(BackBuySell::TABLE, QStringLiteral("back_buy_sell_id = %1").arg(id)).value("amount").toString();
    }

private slots:
    void cleanup()
    {
        // Replaces the routines installed by removal() with empty ones, so that later tests do not
        // run them.
        for (Recompute::Step s : {Buy_Sell::TABLE, BackBuySell::TABLE, Inventory::TABLE, Person::TABLE})
            Recompute::setRoutine(s, {});
        ScreenHooks::reset();
    }

    void total_data()
    {
        QTest::addColumn<QString>("lines"); // input/output/fee per line; "r" first removes it
        QTest::addColumn<QString>("amount");
        // 2 x 1500 + 1 x 2000 = 5000, the same sum whether the quantities stand in input or, as in
        // the next row, in output.
        QTest::newRow("inputs") << "2/0/1500 1/0/2000"
                                << "5000.0";
        QTest::newRow("outputs") << "0/2/1500 0/1/2000"
                                 << "5000.0";
        // Input and output are neither added nor offset: the larger, 5, times the fee 100 gives
        // 500.
        QTest::newRow("the larger of both") << "2/5/100"
                                            << "500.0";
        // The unreadable fee counts as 0 and its line adds nothing, while the other line still
        // gives 1 x 10.
        QTest::newRow("a fee that does not parse") << "2/0/abc 1/0/10"
                                                   << "10.0";
        // No live line is left, so the amount must become 0.0 and not keep the 77 stored
        // beforehand.
        QTest::newRow("only removed lines") << "r2/0/1500"
                                            << "0.0";
        QTest::newRow("no line") << ""
                                 << "0.0";
    }
    void total()
    {
        QFETCH(QString, lines);
        QFETCH(QString, amount);
        TestAccount a(nextUser());
        const qint64 id = giveBack(5, -1);
        for (QString l : lines.split(u' ', Qt::SkipEmptyParts)) {
            const bool removed = l.startsWith(u'r');
            const QStringList p = l.mid(removed ? 1 : 0).split(u'/');
            line({{"back_buy_sell_id", id},
                  {"input", p[0]},
                  {"output", p[1]},
                  {"fee", p[2]},
                  {"remove", qint64(removed ? 1 : 0)}});
        }
        // Plants a wrong amount and sets the flag, so that update() has to write both: the new
        // total, and must_update back to 0.
        raw(QStringLiteral("UPDATE back_buy_sell SET must_update = 1, amount = '77' WHERE back_buy_sell_id = %1")
                .arg(id));
        BackBuySell::update(id);
        QCOMPARE(amountOf(id), amount);
        QCOMPARE(Tables::getIntValue(BackBuySell::TABLE, "must_update", id), qint64(0));
    }

    // The record belongs to its fiscal year; the getters answer from the stored row anyway.
    void recordAndGetters()
    {
        TestAccount a(nextUser());
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 fromSale = DB::insert(BackBuySell::TABLE,
                                           {{"buyer_id", customer},
                                            {"seller_id", qint64(-1)},
                                            {"amount", "3000.0"},
                                            {"invoice_info", "شرح"},
                                            {"info", "بیشتر"},
                                            {"date_time", "1405/09/01 - 10:00:00"}},
                                           true);
        // The opposite direction: the customer is the seller, so this goes back to a supplier and
        // isBackFromSell() must deny it.
        const qint64 toSupplier = giveBack(-1, customer);
        const BackBuySell_i r = BackBuySell::getInstance(fromSale);
        QCOMPARE(r.back_buy_sell_id, fromSale);
        QCOMPARE(r.buyer_id, customer);
        QCOMPARE(r.seller_id, qint64(-1));
        QCOMPARE(r.amount, 3000.0);
        QCOMPARE(r.invoice_info, QStringLiteral("شرح"));
        QCOMPARE(r.info, QStringLiteral("بیشتر"));
        QCOMPARE(r.date_time, QStringLiteral("1405/09/01 - 10:00:00"));
        // No insert time was given above; DB::insert() filled it in from the test clock.
        QCOMPARE(r.insert_time_milli, TestAccount::clock);
        QVERIFY(BackBuySell::isBackFromSell(fromSale));
        QVERIFY(!BackBuySell::isBackFromSell(toSupplier));
        QCOMPARE(BackBuySell::getSellerId(toSupplier), customer);
        QCOMPARE(BackBuySell::getBuyerId(toSupplier), qint64(-1));

        // Moves the row to another year and marks it removed in one go. From then on getInstance()
        // gives a record with id 0 and an empty date.
        raw(QStringLiteral("UPDATE back_buy_sell SET year = %1, remove = 1 WHERE back_buy_sell_id = %2")
                .arg(otherYear)
                .arg(fromSale));
        QCOMPARE(BackBuySell::getInstance(fromSale).back_buy_sell_id, qint64(0));
        QCOMPARE(BackBuySell::getInstance(fromSale).date_time, QString());
        QVERIFY(BackBuySell::isBackFromSell(fromSale));
        QCOMPARE(BackBuySell::getBuyerId(fromSale), customer);
        // No such return: not one of a sale.
        QVERIFY(!BackBuySell::isBackFromSell(12345));
        QCOMPARE(BackBuySell::getSellerId(12345), qint64(0));

        ScreenHooks::Args opened;
        ScreenHooks::set("ActivityViewBackFromBuySell",
                         [&](const ScreenHooks::Args &args, std::function<void()>) { opened = args; });
        BackBuySell::view(toSupplier);
        QCOMPARE(opened.value("back_buy_sell_id").toLongLong(), toSupplier);
    }

    void removal_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("removed") << false;
        QTest::newRow("a failure leaves it whole") << true;
    }
    // Every live line goes with the header, an earlier year's too; stock and the person's
    // totals follow once the recomputation has run.
    void removal()
    {
        QFETCH(bool, fail);
        TestAccount a(nextUser());
        // The stock and person totals checked at the end come from these routines, so they are
        // installed before anything is written.
        Buy_Sell::installRecompute();
        BackBuySell::installRecompute();
        Inventory::installRecompute();
        Person::installRecompute();
        Person::installLinks();
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 product = DB::insert("product", {{"name", "کالا"}, {"sell_price", "1500"}}, true);
        const qint64 sale = DB::insert(Buy_Sell::TABLE, {{"buyer_id", customer}, {"seller_id", qint64(-1)}}, true);
        const qint64 sold = line({{"buy_sell_id", sale},
                                  {"product_id", product},
                                  {"person_id", customer},
                                  {"output", "5"},
                                  {"price", "1500"},
                                  {"store_id", qint64(1)}});
        const qint64 id = giveBack(customer, -1);
        for (const char *q : {"2", "1"})
            line({{"back_buy_sell_id", id},
                  {"back_attach_id", sold},
                  {"product_id", product},
                  {"person_id", customer},
                  {"input", q},
                  {"fee", "1500"},
                  {"price", "1500"},
                  {"store_id", qint64(1)}});
        // Has no back_attach_id and a lower fee. The raw update below puts it in another year, yet
        // it still belongs to the same header.
        const qint64 earlier = line({{"back_buy_sell_id", id},
                                     {"product_id", product},
                                     {"person_id", customer},
                                     {"input", "1"},
                                     {"fee", "1000"},
                                     {"store_id", qint64(1)}});
        raw(QStringLiteral("UPDATE in_out SET year = %1 WHERE in_out_id = %2").arg(otherYear).arg(earlier));
        Buy_Sell::update(sale);
        BackBuySell::update(id);
        Inventory::updateNormalProduct(product);
        Person::update(customer);
        // (2 + 1) x 1500 + 1 x 1000 = 5500: the person's total counts the line of the other year.
        // The stock in the next check does not: its input is 2 + 1 = 3.
        QCOMPARE(Tables::getStringValue("person", "back_from_sell", customer), QStringLiteral("5500.0"));
        QCOMPARE(Inventory::getProductInventorySlow(product).INPUT, 3.0);

        if (fail) {
            // Lets the header's update fail inside remove(). The three lines and the header must
            // be live afterwards, so they have to change in one transaction. The exception leaves
            // the call itself, before there is anything to wait for.
            raw("CREATE TEMP TRIGGER header_fails BEFORE UPDATE ON back_buy_sell BEGIN SELECT RAISE(ABORT, 'injected'); END");
            QVERIFY_THROWS_EXCEPTION(std::exception, BackBuySell::remove(id));
            QCOMPARE(count("in_out", QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(id)), 3);
            QCOMPARE(count("back_buy_sell", "remove = 0"), 1);
            return;
        }
        a.resetSyncStarts();
        // The totals are read after the wait because recomputation follows the removal of the
        // rows; without it the old figures could still be there.
        BackBuySell::remove(id).waitForFinished();
        QCOMPARE(count("in_out", QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(id)), 0);
        QCOMPARE(count("back_buy_sell", "remove = 0"), 0);
        QVERIFY(a.syncStarts() > 0);
        QCOMPARE(Tables::getStringValue("person", "back_from_sell", customer), QStringLiteral("0.0"));
        QCOMPARE(Inventory::getProductInventorySlow(product).INPUT, 0.0);
        // The sale is untouched by the removal of its return: its 5 are still out.
        QCOMPARE(Inventory::getProductInventorySlow(product).OUTPUT, 5.0);
        QCOMPARE(count("product", "must_update = 1"), 0);
    }

    void linesReturningMovementsOutsideInvoices()
    {
        TestAccount a(nextUser());
        const qint64 sale = DB::insert(Buy_Sell::TABLE, {{"buyer_id", qint64(5)}, {"seller_id", qint64(-1)}}, true);
        const qint64 invoiceLine = line({{"buy_sell_id", sale}, {"output", "3"}});
        const qint64 id = giveBack(5, -1);
        const auto returning = [id](qint64 movement) {
            return line({{"back_buy_sell_id", id}, {"back_attach_id", movement}, {"input", "1"}});
        };
        returning(invoiceLine);
        QCOMPARE(BackBuySell::getBuySellBackIDs(), QList<qint64>());

        // Movements outside invoices: one without an invoice id at all, one with 0; one removed,
        // one of another year.
        const qint64 loose = line({{"input", "4"}});
        const qint64 zero = line({{"buy_sell_id", qint64(0)}, {"output", "4"}});
        const qint64 gone = line({{"output", "4"}, {"remove", qint64(1)}});
        const qint64 elsewhere = line({{"output", "4"}});
        raw(QStringLiteral("UPDATE in_out SET year = %1 WHERE in_out_id = %2").arg(otherYear).arg(elsewhere));

        // zero is returned first although loose was stored first, and the lines of both alternate.
        // Sorting by movement id would give l1, l2, z1, z2, sorting by line id z1, l1, z2, l2;
        // neither passes the final check.
        const qint64 z1 = returning(zero);
        const qint64 l1 = returning(loose);
        returning(invoiceLine);
        // Neither this removed movement nor the next one, of another year, may show up, though the
        // lines returning them are live.
        returning(gone);
        returning(elsewhere);
        const qint64 z2 = returning(zero);
        const qint64 removedLine = returning(loose);
        // Here the returning line is removed, not the movement: this line drops out while l1 and
        // l2 stay.
        raw(QStringLiteral("UPDATE in_out SET remove = 1 WHERE in_out_id = %1").arg(removedLine));
        const qint64 l2 = returning(loose);
        // Grouped by the returned movement, in the order the movements were first returned.
        QCOMPARE(BackBuySell::getBuySellBackIDs(), (QList<qint64>{z1, z2, l1, l2}));
    }
};

QTEST_GUILESS_MAIN(TestBackBuySell)
#include "tst_back_buy_sell.moc"
