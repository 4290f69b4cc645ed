/*
 * Puts the process in a known state for one closing or deletion, then gives the test synchronous
 * calls to the service. The constructor resets the static state of G, Login and Sync and registers
 * the user with the server; the destructor empties the recomputation routines and lowers the sync
 * flag. A test sets the year field, writes documents, makes sure G::year() names the intended year
 * and calls close() or deleteLatest(), which wait for the asynchronous answer.
 */
#pragma once

// An administrator's account on the real schema whose fiscal year follows the preference store
// (as in the program), talking to the stand-in's account server, with small writers for the
// documents a closing carries over. Give each test function its own user name.

#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/Year.h"
#include "fiscal/FiscalYearClosingService.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"

#include <QtTest>

#include <optional>

struct YearFixture
{
    // Built before the constructor body and destroyed after the destructor body, so both run while
    // the account exists.
    TestAccount account;

    // serverLastYear is the last year id the server will report; a closing with no later local
    // year takes the next one, so 0 leads to year 1.
    YearFixture(StandInServer &server, const QString &user, std::optional<int> serverLastYear = 0) : account(user)
    {
        // A reader rather than a value, so a later G::setYear() is seen without building the
        // fixture again.
        DB::setCurrentYearSource([] { return qint64(G::year()); });
        G::setLastYearIdReader([] { return int(Year::getLastYearId()); });
        G::onAccountChanged();
        G::year_dispose();
        // A failed check leaves a test function early, before its own reset, so the employee role
        // is cleared here too.
        Login::setLogAsMarketer(false);
        Login::setServer(server.host(StandInServer::Role::Account));
        StandInServer::AccountState state;
        state.userName = user;
        state.password = Login::getLoginPassword();
        state.lastYearId = serverLastYear;
        server.addAccount(state);
        // The server is shared by all tests of a class, and an unused scripted reply would answer
        // the next one.
        server.clearScripts();
        Sync::setRunning(false);
    }
    ~YearFixture()
    {
        // A routine can capture a test's locals by reference, so it must not stay installed once
        // the test has returned.
        for (Recompute::Step s : {Buy_Sell::TABLE, BackBuySell::TABLE, Inventory::TABLE, Person::TABLE, FundAcc::TABLE})
            Recompute::setRoutine(s, {});
        Sync::setRunning(false);
    }

    // Independent of G::year(): a test that works in another year sets both. Persons, products,
    // stock and accounts carry no year.
    qint64 year = 0; // the year the writers below stamp

    qint64 person(const QString &name, bool removed = false)
    {
        return DB::insert("person", {{"name", name}, {"remove", qint64(removed ? 1 : 0)}}, false);
    }
    // Id -1 is the user's own side. A sale of 1000 less a receipt of 400 leaves the buyer owing
    // 600.
    qint64 sale(qint64 buyer, const QString &amount)
    {
        return DB::insert("buy_sell",
                          {{"buyer_id", buyer}, {"seller_id", qint64(-1)}, {"amount", amount}, {"year", year}}, false);
    }
    qint64 purchase(qint64 seller, const QString &amount)
    {
        return DB::insert("buy_sell",
                          {{"buyer_id", qint64(-1)}, {"seller_id", seller}, {"amount", amount}, {"year", year}}, false);
    }
    qint64 receipt(qint64 payer, const QString &amount)
    {
        return DB::insert("pay_recive",
                          {{"payer_id", payer}, {"receiver_id", qint64(-1)}, {"amount", amount}, {"year", year}},
                          false);
    }
    // State 1 is pending, 2 passed and 3 not passed. A transferTo of 0 means the cheque was not
    // handed on, and a buySell of 0 that it belongs to no invoice.
    qint64 cheque(qint64 payer, qint64 receiver, qint64 transferTo, const QString &amount, int state,
                  const QString &info = {}, qint64 buySell = 0)
    {
        return DB::insert("cheque",
                          {{"payer_id", payer},
                           {"receiver_id", receiver},
                           {"transfer_to_id", transferTo},
                           {"amount", amount},
                           {"is_passed", qint64(state)},
                           {"info", info},
                           {"buy_sell_id", buySell},
                           {"cheque_number", "77"},
                           {"due_date", "1405/10/01"},
                           {"year", year}},
                          false);
    }
    // For an advanced product the prices come from its sku rows, so its own may stay 0.
    qint64 product(const QString &buy, const QString &sell, const QString &buySub = "0", const QString &sellSub = "0",
                   bool advanced = false)
    {
        return DB::insert("product",
                          {{"name", "کالا"},
                           {"buy_price", buy},
                           {"sell_price", sell},
                           {"buy_price_sub", buySub},
                           {"sell_price_sub", sellSub},
                           {"is_advanced_product", qint64(advanced ? 1 : 0)}},
                          false);
    }
    qint64 sku(qint64 product, const QString &buy, const QString &sell)
    {
        return DB::insert("sku", {{"product_id", product}, {"buy_price", buy}, {"sell_price", sell}}, false);
    }
    // One row of the stock cache.
    void stock(qint64 product, qint64 sku, qint64 store, double input, double output, double subInput = 0,
               double subOutput = 0)
    {
        // A closing carries input less output: 3 in and 5 out become a shortage of 2. Sub units
        // are kept in their own pair of columns.
        SqlStatement st = DB::db().prepareOnce(
            "INSERT INTO inventory (inventory_id, product_id, sku_id, store_id, input, output, sub_input, sub_output) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        st.bind(1, DB::generateRandomNumber("inventory"));
        st.bind(2, product);
        st.bind(3, sku);
        st.bind(4, store);
        st.bind(5, input);
        st.bind(6, output);
        st.bind(7, subInput);
        st.bind(8, subOutput);
        st.exec();
    }
    qint64 fund(int type = 2) { return DB::insert("fund_acc", {{"name", "حساب"}, {"type", qint64(type)}}, false); }
    // The price stays text, so 0.1 and 0.2 can add up to 0.3 exactly.
    qint64 deposit(qint64 fund, const QString &price)
    {
        return DB::insert("deposit", {{"fund_acc_id", fund}, {"price", price}, {"year", year}}, false);
    }
    qint64 withdrawal(qint64 fund, const QString &price)
    {
        return DB::insert("withdrawal", {{"fund_acc_id", fund}, {"price", price}, {"year", year}}, false);
    }

    // The next year as the program makes it: a row and the choice of it.
    void addYear(qint64 id, bool removed = false)
    {
        // Inserts the row without selecting it, so a test can leave an older year current; call
        // G::setYear() to switch.
        DB::insert("year",
                   {{"year_id", id}, {"name", QStringLiteral("دوره %1").arg(id)}, {"remove", qint64(removed ? 1 : 0)}},
                   false);
    }

    // Rows of the eight yearly tables in a year.
    static qint64 rowsOfYear(qint64 y, const QString &extra = QStringLiteral("1"))
    {
        // Deleted rows count unless extra excludes them. It is joined with AND as raw SQL, so a
        // condition with OR needs brackets.
        qint64 n = 0;
        for (const QString &t : Year::tabelsByYear())
            n += testdb::count(t, QStringLiteral("year = %1 AND %2").arg(y).arg(extra));
        return n;
    }

    // The default remark has blanks at both ends, so that a check can see them trimmed.
    static FiscalYearOutcome<FiscalYearClosingResult> close(const QString &name = QStringLiteral("دوره دوم"),
                                                            const QString &remark = QStringLiteral(" یادداشت "))
    {
        std::optional<FiscalYearOutcome<FiscalYearClosingResult>> got;
        QObject context;
        FiscalYearClosingService::close(remark, name, &context, [&](const auto &o) { got = o; });
        // Waiting runs the event loop that delivers the answer. After 30 seconds a failure without
        // a result is returned, so the optional is not read while empty.
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 30000))
            return {std::nullopt, {FiscalYearFailure::Kind::Other, "no answer", {}, {}}};
        return *got;
    }
    // Takes no year: the latest one must already be current, or the service refuses.
    static FiscalYearOutcome<FiscalYearDeletionResult> deleteLatest()
    {
        std::optional<FiscalYearOutcome<FiscalYearDeletionResult>> got;
        QObject context;
        FiscalYearClosingService::deleteLatestYear(&context, [&](const auto &o) { got = o; });
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 30000))
            return {std::nullopt, {FiscalYearFailure::Kind::Other, "no answer", {}, {}}};
        return *got;
    }
};
