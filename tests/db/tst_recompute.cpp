/*
 * Exercises the background run that recalculates stored sums table by table. A test gives a table
 * its routine with Recompute::setRoutine, flags rows with Tables::mustUpdate, calls
 * Recompute::start and waits on the returned future before it looks at the results. The run calls
 * the routines in a fixed slot order with the ids to process, and clears the flags of those rows
 * if the whole run succeeds. Routines outlive a single test and capture its local variables, so
 * cleanup() takes them out again.
 */
#include "DbTestTables.h"
#include "db/Recompute.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"

#include <QtTest>

using namespace dbtest;

class TestRecompute : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void slotsInTheirFixedOrder();
    void emptySlotsChangeNothing();
    void flaggedRowsOfTheYearAreProcessedAndCleared();
    void allRowsMode();
    void failureStoresNothing();
    void uiWriteDuringWorkerSucceeds();
};

// QtTest calls this after each test function, a failed one included. The routines set below hold
// references to local variables of their test, so one left in place would be called with variables
// that no longer exist. An empty routine also restores the state that emptySlotsChangeNothing
// starts from.
void TestRecompute::cleanup()
{
    for (Recompute::Step s : {Buy_Sell::TABLE, BackBuySell::TABLE, Inventory::TABLE, Person::TABLE, FundAcc::TABLE})
        Recompute::setRoutine(s, {});
}

void TestRecompute::slotsInTheirFixedOrder()
{
    DBHelper::registerTables();
    QStringList names, tables;
    // The order is part of the contract, since later slots read what earlier ones wrote: persons
    // sum up the invoices. Name and table differ for one slot, "inventory", whose ids come from
    // the product table.
    for (const Recompute::Slot &s : Recompute::steps()) {
        names << s.name;
        tables << s.table;
    }
    QCOMPARE(names, (QStringList{"buy_sell", "back_buy_sell", "inventory", "person", "fund_acc"}));
    QCOMPARE(tables, (QStringList{"buy_sell", "back_buy_sell", "product", "person", "fund_acc"}));
    QList<bool> yearly;
    for (const Recompute::Slot &s : Recompute::steps())
        yearly << s.yearly;
    // The first two slots, the invoices and their returns, are limited to the year of the run; the
    // other three take rows whatever the year.
    QCOMPARE(yearly, (QList<bool>{true, true, false, false, false}));
}

void TestRecompute::emptySlotsChangeNothing()
{
    Account acc;
    const qint64 id = DB::insert("person", {{"name", "a"}}, false);
    Tables::mustUpdate("person", id);
    Recompute::start(Recompute::Mode::Flagged, "ali_1", Account::year).waitForFinished();
    // With no routine set, nobody has processed the row, so its flag must stay for a later run.
    QCOMPARE(Tables::getIntValue("person", "must_update", id), qint64(1));
    QVERIFY(DB::isOpen());
}

void TestRecompute::flaggedRowsOfTheYearAreProcessedAndCleared()
{
    Account acc;
    const qint64 person = DB::insert("person", {{"name", "a"}}, false);
    const qint64 other = DB::insert("person", {{"name", "b"}}, false);
    const qint64 removed = DB::insert("person", {{"name", "c"}}, false);
    // No year is given here, so the row gets the account's current one. The next row is put into
    // year 2 by hand and has to be left out of the run.
    const qint64 thisYear = DB::insert("buy_sell", {{"buyer_id", person}, {"amount", "0"}}, false);
    const qint64 lastYear = DB::insert("buy_sell", {{"buyer_id", person}, {"year", 2}}, false);
    Tables::mustUpdate("buy_sell", thisYear);
    Tables::mustUpdate("buy_sell", lastYear);
    Tables::mustUpdate("person", person);
    Tables::mustUpdate("person", removed);
    // Flagged first and then removed: a removed row is not handed to the routine, so its flag is
    // still 1 at the end.
    DB::softDelete("person", {{"person_id", removed}}, false);

    QStringList order;
    QList<qint64> invoicesSeen, personsSeen;
    Recompute::setRoutine(Buy_Sell::TABLE, [&](const QList<qint64> &ids, const Recompute::Context &ctx) {
        order << "buy_sell";
        invoicesSeen = ids;
        QCOMPARE(ctx.year, Account::year);
        for (qint64 id : ids) {
            SqlStatement st = DB::db().prepare("UPDATE buy_sell SET amount = '500.0' WHERE buy_sell_id = ?");
            st.bind(1, id).exec();
        }
    });
    Recompute::setRoutine(Person::TABLE, [&](const QList<qint64> &ids, const Recompute::Context &) {
        order << "person";
        personsSeen = ids;
        // Persons come after invoices: the new amount is visible here.
        SqlStatement st = DB::db().prepare("UPDATE person SET sum_buy = (SELECT amount FROM buy_sell "
                                           "WHERE buyer_id = person.person_id AND year = 3) WHERE person_id = ?");
        for (qint64 id : ids) {
            // One prepared statement serves all ids; reset() after each execution makes it ready
            // for the next bind.
            st.bind(1, id).exec();
            st.reset();
        }
        // Flagged while the step runs: not processed, so the flag must stay.
        Tables::mustUpdate("person", other);
    });

    // The lists filled by the routines may be read only after this wait, because the run works on
    // them through references until it ends.
    Recompute::start(Recompute::Mode::Flagged, "ali_1", Account::year).waitForFinished();
    QCOMPARE(order, (QStringList{"buy_sell", "person"}));
    QCOMPARE(invoicesSeen, QList<qint64>{thisYear});
    QCOMPARE(personsSeen, QList<qint64>{person});
    // The sum shows that the person step saw the 500.0 the invoice step had just written, in the
    // same run and before anything was committed.
    QCOMPARE(Tables::getStringValue("person", "sum_buy", person), QString("500.0"));
    QCOMPARE(Tables::getIntValue("person", "must_update", person), qint64(0));
    QCOMPARE(Tables::getIntValue("person", "must_update", other), qint64(1));
    QCOMPARE(Tables::getIntValue("person", "must_update", removed), qint64(1));
    QCOMPARE(Tables::getIntValue("buy_sell", "must_update", thisYear), qint64(0));
    QCOMPARE(Tables::getIntValue("buy_sell", "must_update", lastYear), qint64(1));
    // Plain statements: nothing stamped, nothing to send, no run.
    QCOMPARE(Tables::getIntValue("person", "send_to_server", person), qint64(1));
    // Recalculated sums are derived data, so the run must not set off a synchronisation.
    QCOMPARE(acc.syncStarts(), 0);
}

void TestRecompute::allRowsMode()
{
    Account acc;
    const qint64 a = DB::insert("product", {{"name", "a"}}, false);
    const qint64 b = DB::insert("product", {{"name", "b"}}, false);
    const qint64 gone = DB::insert("product", {{"name", "c"}}, false);
    DB::softDelete("product", {{"product_id", gone}}, false);
    QList<qint64> seen;
    // Starts as the opposite mode, so the comparison below can succeed only if the routine really
    // ran and reported All.
    Recompute::Mode seenMode = Recompute::Mode::Flagged;
    Recompute::setRoutine(Inventory::TABLE, [&](const QList<qint64> &ids, const Recompute::Context &ctx) {
        seen = ids;
        seenMode = ctx.mode;
    });
    Recompute::start(Recompute::Mode::All, "ali_1", Account::year).waitForFinished();
    QCOMPARE(seenMode, Recompute::Mode::All);
    // The order in which the ids are handed over is not promised, so both lists are sorted before
    // comparing. None of the products was flagged; the removed one is missing even in this mode.
    std::sort(seen.begin(), seen.end());
    QList<qint64> expected{a, b};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(seen, expected);
}

void TestRecompute::failureStoresNothing()
{
    Account acc;
    const qint64 invoice = DB::insert("buy_sell", {{"amount", "1.0"}}, false);
    Tables::mustUpdate("buy_sell", invoice);
    Recompute::setRoutine(Buy_Sell::TABLE, [](const QList<qint64> &ids, const Recompute::Context &) {
        for (qint64 id : ids) {
            SqlStatement st = DB::db().prepare("UPDATE buy_sell SET amount = '9.0' WHERE buy_sell_id = ?");
            st.bind(1, id).exec();
        }
    });
    Recompute::setRoutine(Person::TABLE, [](const QList<qint64> &, const Recompute::Context &) {
        DB::db().exec("UPDATE no_such_table SET x = 1");
    });
    // The error arises in the worker; the future keeps it and throws it again from
    // waitForFinished, in the thread that waits.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             Recompute::start(Recompute::Mode::Flagged, "ali_1", Account::year).waitForFinished());
    QCOMPARE(Tables::getStringValue("buy_sell", "amount", invoice), QString("1.0"));
    QCOMPARE(Tables::getIntValue("buy_sell", "must_update", invoice), qint64(1));
}

// The worker holds the write lock from its first statement (BEGIN IMMEDIATE); a UI write
// meanwhile waits for it instead of failing.
void TestRecompute::uiWriteDuringWorkerSucceeds()
{
    Account acc;
    const qint64 invoice = DB::insert("buy_sell", {{"amount", "1.0"}}, false);
    Tables::mustUpdate("buy_sell", invoice);
    // Released from inside the routine, it tells this thread that the worker's transaction is
    // open. Without it the insert could run before the worker began and would prove nothing.
    QSemaphore inStep;
    Recompute::setRoutine(Buy_Sell::TABLE, [&](const QList<qint64> &ids, const Recompute::Context &) {
        // A read comes before the write on purpose. In a transaction that takes the write lock
        // only when it first writes, another writer could slip in between the two and make the
        // later UPDATE fail.
        SqlStatement read = DB::db().prepare("SELECT COUNT(*) FROM person");
        read.step();
        read.reset();
        inStep.release();
        // Keeps the transaction open long enough for the insert of the other thread to run into
        // the lock and wait.
        QThread::msleep(300);
        for (qint64 id : ids) {
            SqlStatement st = DB::db().prepare("UPDATE buy_sell SET amount = '2.0' WHERE buy_sell_id = ?");
            st.bind(1, id).exec();
        }
    });
    QFuture<void> worker = Recompute::start(Recompute::Mode::Flagged, "ali_1", Account::year);
    inStep.acquire();
    DB::insert("person", {{"name", "during"}}, true);
    worker.waitForFinished();
    QCOMPARE(count("person"), qint64(1));
    QCOMPARE(Tables::getStringValue("buy_sell", "amount", invoice), QString("2.0"));
}

QTEST_GUILESS_MAIN(TestRecompute)
#include "tst_recompute.moc"
