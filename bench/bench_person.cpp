// Person sums and balances against bare SQLite on the same machine and run:
//   (a) Person::update (not deep) of a walk-in customer with 50,000 documents;
//   (b) the same, deep (every invoice and return recomputed first);
//   (c) Person::mustUpdate with 20,000 flagged persons over about 200,000 documents;
//   (d) Person::getDebitOnly of 20,000 persons.
// The baseline runs the same selections and writes through bare prepared statements and sums
// the amounts as plain doubles. Each figure is the median of several repeats.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/CountSides.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "person/Person.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using measure::compareOrCount;

using Bare = bench::BareDb;
using bench::bareNumber;

// Formats with 17 significant digits, enough for the text to read back as exactly the same double;
// 0.1, for instance, becomes 0.10000000000000001.
std::string text(double d)
{
    // The longest %.17g result, such as -1.7976931348623157e+308, is 24 characters, so 64 bytes
    // never truncate it.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

// Recomputes one invoice from its rows, stores amount and pay with the stale flag cleared, and
// returns the new amount so that barePerson can add it without reading it back. Each line counts
// the larger of input and output times its price. With no live lines, payments or discount it
// writes zeros.
double bareInvoice(Bare &b, qint64 id)
{
    sqlite3_stmt *s = b.st("SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0");
    sqlite3_bind_int64(s, 1, id);
    double lines = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        lines += std::max(bareNumber(s, 0), bareNumber(s, 1)) * bareNumber(s, 2);
    s = b.st("SELECT amount FROM pay_recive WHERE buy_sell_id = ? AND remove = 0");
    sqlite3_bind_int64(s, 1, id);
    double pay = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        pay += bareNumber(s, 0);
    // A percentage above zero replaces the fixed discount instead of adding to it. With lines of
    // 300, off 20 and off_percent 10, the discount becomes 30 and the amount 270; with off_percent
    // 0 the amount is 280.
    s = b.st("SELECT off, off_percent FROM buy_sell WHERE buy_sell_id = ? AND remove = 0 LIMIT 1");
    sqlite3_bind_int64(s, 1, id);
    double off = 0;
    if (sqlite3_step(s) == SQLITE_ROW) {
        off = bareNumber(s, 0);
        if (bareNumber(s, 1) > 0)
            off = lines * bareNumber(s, 1) / 100;
    }
    const double amount = lines - off;
    s = b.st("UPDATE buy_sell SET amount = ?, pay = ?, must_update = 0 WHERE buy_sell_id = ?");
    const std::string a = text(amount), p = text(pay);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on these local
    // strings once the function returns.
    sqlite3_bind_text(s, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, p.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 3, id);
    sqlite3_step(s);
    return amount;
}

// The counterpart of bareInvoice for returns: it finds the lines by back_buy_sell_id and
// multiplies by fee, with no discount or payments, then stores and returns the sum.
double bareReturn(Bare &b, qint64 id)
{
    sqlite3_stmt *s = b.st("SELECT input, output, fee FROM in_out WHERE back_buy_sell_id = ? AND remove = 0");
    sqlite3_bind_int64(s, 1, id);
    double sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        sum += std::max(bareNumber(s, 0), bareNumber(s, 1)) * bareNumber(s, 2);
    s = b.st("UPDATE back_buy_sell SET amount = ?, must_update = 0 WHERE back_buy_sell_id = ?");
    const std::string a = text(sum);
    sqlite3_bind_text(s, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, id);
    sqlite3_step(s);
    return sum;
}

// The person's six sums the same way as Person::update, inside the caller's transaction.
void barePerson(Bare &b, qint64 person, bool deep)
{
    double sums[6] = {0, 0, 0, 0, 0, 0}; // sell, buy, pay, receive, back_from_sell, back_from_buy
    // Adds each document to sums[first] when the person stands in the third selected column and to
    // sums[second] when in the fourth, so every query passed in must select id, amount, first
    // side, second side in that order. With a null recompute the stored amount is used.
    const auto collect = [&](const char *sql, int first, int second, double (*recompute)(Bare &, qint64)) {
        sqlite3_stmt *s = b.st(sql);
        sqlite3_bind_int64(s, 1, person);
        // ?1 appears several times in each query but is one parameter, so two binds are enough;
        // the second is the year, 0 here.
        sqlite3_bind_int64(s, 2, 0);
        // The rows are gathered before anything is recomputed, because bareInvoice and bareReturn
        // update the very table being read, and SQLite leaves it undefined whether a running
        // SELECT sees such changes.
        std::vector<std::pair<qint64, std::pair<double, bool>>> docs;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // A document with the same person on both sides counts once, on the first side. The
            // payment query agrees with this: its second half drops rows whose payer is the
            // person, and IS NOT still keeps those with a null payer.
            const bool asFirst = sqlite3_column_int64(s, 2) == person;
            if (!asFirst && sqlite3_column_int64(s, 3) != person)
                continue;
            docs.push_back({sqlite3_column_int64(s, 0), {bareNumber(s, 1), asFirst}});
        }
        for (auto &[id, d] : docs)
            sums[d.second ? first : second] += recompute ? recompute(b, id) : d.first;
    };
    // As buyer the person adds to sell, as seller to buy. Payments below pass 3 and 2, so a payer
    // adds to receive and a receiver to pay.
    collect("SELECT buy_sell_id, amount, buyer_id, seller_id FROM buy_sell "
            "WHERE (buyer_id = ?1 OR seller_id = ?1) AND remove = 0 AND year = ?2",
            0, 1, deep ? &bareInvoice : nullptr);
    // Two halves, as the program reads them: with one OR the planner walks the year's index
    // over all the year's payments for every person.
    collect("SELECT pay_recive_id, amount, payer_id, receiver_id FROM pay_recive "
            "WHERE payer_id = ?1 AND remove = 0 AND year = ?2 "
            "UNION ALL SELECT pay_recive_id, amount, payer_id, receiver_id FROM pay_recive "
            "WHERE receiver_id = ?1 AND payer_id IS NOT ?1 AND remove = 0 AND year = ?2",
            3, 2, nullptr);
    collect("SELECT back_buy_sell_id, amount, buyer_id, seller_id FROM back_buy_sell "
            "WHERE (buyer_id = ?1 OR seller_id = ?1) AND remove = 0 AND year = ?2",
            4, 5, deep ? &bareReturn : nullptr);
    sqlite3_stmt *s = b.st("SELECT sell, buy, pay, receive, back_from_sell, back_from_buy FROM person "
                           "WHERE person_id = ? LIMIT 1");
    sqlite3_bind_int64(s, 1, person);
    double old = 0;
    if (sqlite3_step(s) == SQLITE_ROW)
        for (int i = 0; i < 6; ++i)
            old += bareNumber(s, i);
    (void)old;
    // The order of the columns must match the indices of sums, since the loop below binds sums[i]
    // to parameter i + 1.
    s = b.st("UPDATE person SET sell = ?, buy = ?, pay = ?, receive = ?, back_from_sell = ?, back_from_buy = ?, "
             "must_update = 0 WHERE person_id = ?");
    std::string t[6];
    for (int i = 0; i < 6; ++i) {
        t[i] = text(sums[i]);
        sqlite3_bind_text(s, i + 1, t[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_bind_int64(s, 7, person);
    sqlite3_step(s);
}

// Balance from the six stored sums plus the cheques of year 0. Sell 500, receive 200 and
// back_from_sell 50 give 250; a cheque of 100 with the person as payer and no positive receiver_id
// lowers that to 150. An unknown person starts from 0.
double bareDebit(Bare &b, qint64 person)
{
    sqlite3_stmt *s = b.st("SELECT sell, buy, pay, receive, back_from_sell, back_from_buy FROM person "
                           "WHERE person_id = ? LIMIT 1");
    sqlite3_bind_int64(s, 1, person);
    double balance = 0;
    if (sqlite3_step(s) == SQLITE_ROW)
        balance = bareNumber(s, 0) - bareNumber(s, 1) + bareNumber(s, 2) - bareNumber(s, 3) - bareNumber(s, 4)
                  + bareNumber(s, 5);
    s = b.st("SELECT payer_id, receiver_id, transfer_to_id, is_passed, amount FROM cheque "
             "WHERE (payer_id = ?1 OR receiver_id = ?1 OR transfer_to_id = ?1) AND remove = 0 AND year = ?2");
    sqlite3_bind_int64(s, 1, person);
    sqlite3_bind_int64(s, 2, 0);
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Cheques with is_passed 3 do not enter the balance.
        if (sqlite3_column_int64(s, 3) == 3)
            continue;
        const double amount = bareNumber(s, 4);
        // Being the transfer target takes precedence over the other two roles and adds the amount
        // once.
        if (sqlite3_column_int64(s, 2) == person)
            balance += amount;
        else {
            // The signs of the ids decide, not which one is the person: when payer and receiver
            // are both positive, the amount is subtracted and added again, leaving the balance
            // unchanged.
            if (sqlite3_column_int64(s, 0) > 0)
                balance -= amount;
            if (sqlite3_column_int64(s, 1) > 0)
                balance += amount;
        }
    }
    return balance;
}

std::vector<qint64> livePersons()
{
    std::vector<qint64> ids;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0"));
    while (st.step())
        ids.push_back(st.int64(0));
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick")); // a tenth of the data

    try {
        // (a), (b): one walk-in customer with 50,000 documents among a small shop's data.
        bench::openAccount(QStringLiteral("walkin"));
        fixture::Options wo;
        wo.products = 500;
        wo.persons = 300;
        wo.invoices = 2000;
        wo.walkIn = quick ? 5000 : 50000;
        const fixture::Counts w = fixture::write(wo);
        std::printf("walk_in_documents %d count\n", wo.walkIn);
        {
            // The enclosing block ends this object's lifetime before the next account is opened.
            Bare bare(LOAD_DB::dbFilePath(QStringLiteral("walkin")));
            const qint64 p = w.walkInPerson;
            compareOrCount(
                "update_walk_in", 7, [] {}, [p] { Person::update(p, false); },
                [&] {
                    // barePerson opens no transaction itself, so its reads and writes are wrapped
                    // here and committed once per run.
                    bare.exec("BEGIN IMMEDIATE");
                    barePerson(bare, p, false);
                    bare.exec("COMMIT");
                });
            compareOrCount(
                "update_walk_in_deep", 5, [] {}, [p] { Person::update(p, true); },
                [&] {
                    bare.exec("BEGIN IMMEDIATE");
                    barePerson(bare, p, true);
                    bare.exec("COMMIT");
                });
        }

        // (c), (d): 20,000 persons over about 200,000 documents.
        bench::openAccount(QStringLiteral("many"));
        fixture::Options mo;
        mo.products = 2000;
        mo.persons = quick ? 2000 : 20000;
        mo.invoices = quick ? 12000 : 120000;
        const fixture::Counts m = fixture::write(mo);
        std::printf("many_documents %lld count\n", m.invoices + m.payments + m.cheques);
        // Read once, outside the measured lambdas, so both sides of the debit comparison walk the
        // same ids.
        const std::vector<qint64> persons = livePersons();
        {
            Bare bare(LOAD_DB::dbFilePath(QStringLiteral("many")));
            // Passed as the setup step, since barePerson clears must_update: without setting it
            // again, a later bare run would select nobody.
            const auto flagAll = [] { DB::db().exec(QStringLiteral("UPDATE person SET must_update = 1")); };
            compareOrCount(
                "must_update_persons", 3, flagAll, [] { Person::mustUpdate(); },
                [&] {
                    bare.exec("BEGIN IMMEDIATE");
                    // Collected first because barePerson changes must_update, the column this
                    // SELECT filters on.
                    std::vector<qint64> ids;
                    sqlite3_stmt *s =
                        bare.st("SELECT person_id FROM person WHERE must_update = 1 AND remove = 0 ORDER BY id");
                    while (sqlite3_step(s) == SQLITE_ROW)
                        ids.push_back(sqlite3_column_int64(s, 0));
                    for (qint64 id : ids)
                        barePerson(bare, id, true);
                    bare.exec("COMMIT");
                });
            // Both sides add their results here and the total is printed, so the computed balances
            // are actually used; it goes to stderr, apart from the figures on stdout.
            double sink = 0;
            compareOrCount(
                "debit_only_persons", 5, [] {},
                [&] {
                    for (qint64 id : persons)
                        sink += Person::getDebitOnly(id);
                },
                [&] {
                    for (qint64 id : persons)
                        sink += bareDebit(bare, id);
                });
            std::fprintf(stderr, "checksum %.2f\n", sink);
        }
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
