// The person ledger against bare SQLite on the same machine and run:
//   (a) load: the whole ledger of a walk-in customer with 50,000 documents (invoices,
//       payments, cheques and returns): the four selections, the order, the exact running
//       and period balances and the visible lines;
//   (b) keystroke: one search text applied to those lines (what runs 220 ms after a key).
// The baseline of (a) runs the same four selections through bare prepared statements, reads
// the amounts as doubles and sorts the lines by their date key; that of (b) is a bare
// substring scan over the same texts. Each figure is the median of several repeats.

#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "person/PersonLedger.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using measure::compare;

struct BareLine
{
    long long key = 0;
    int kind = 0;
    long long id = 0;
    double debit = 0;
    double credit = 0;
    std::string date;
    std::string number;
    std::string info;
};

long long keyOf(const unsigned char *t)
{
    long long k = 0;
    for (; t && *t; ++t)
        if (*t >= '0' && *t <= '9')
            k = k * 10 + (*t - '0');
    return k;
}

std::string str(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char *>(t) : std::string();
}

double num(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? std::strtod(reinterpret_cast<const char *>(t), nullptr) : 0;
}

// The four selections, one line per row of the person, sorted as the ledger sorts.
void bareLoad(sqlite3 *db, qint64 person, std::vector<BareLine> &out)
{
    out.clear();
    const auto run = [&](const char *sql, auto &&make) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare prepare failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_bind_int64(s, 1, person);
        sqlite3_bind_int64(s, 2, 0);
        while (sqlite3_step(s) == SQLITE_ROW)
            make(s);
        sqlite3_finalize(s);
    };
    run("SELECT buy_sell_id, buyer_id, seller_id, amount, invoice_number, invoice_info, info, date_time FROM buy_sell "
        "WHERE remove = 0 AND year = ?2 AND (buyer_id = ?1 OR seller_id = ?1)",
        [&](sqlite3_stmt *s) {
            const bool sale = sqlite3_column_int64(s, 2) == -1;
            const double a = num(s, 3);
            out.push_back({keyOf(sqlite3_column_text(s, 7)), sale ? 0 : 1, sqlite3_column_int64(s, 0), sale ? a : 0,
                           sale ? 0 : a, str(s, 7), str(s, 4), str(s, 5) + str(s, 6)});
        });
    run("SELECT pay_recive_id, payer_id, receiver_id, amount, info, date_time FROM pay_recive "
        "WHERE remove = 0 AND year = ?2 AND (payer_id = ?1 OR receiver_id = ?1)",
        [&](sqlite3_stmt *s) {
            const bool pay = sqlite3_column_int64(s, 2) == person;
            const double a = num(s, 3);
            out.push_back({keyOf(sqlite3_column_text(s, 5)), pay ? 2 : 3, sqlite3_column_int64(s, 0), pay ? a : 0,
                           pay ? 0 : a, str(s, 5), std::to_string(sqlite3_column_int64(s, 0)), str(s, 4)});
        });
    run("SELECT cheque_id, payer_id, receiver_id, transfer_to_id, amount, cheque_number, transfer_date_time, "
        "due_date, is_passed, info, date_time FROM cheque WHERE remove = 0 AND year = ?2 "
        "AND (payer_id = ?1 OR receiver_id = ?1 OR transfer_to_id = ?1)",
        [&](sqlite3_stmt *s) {
            if (sqlite3_column_int64(s, 8) == 3)
                return;
            const bool pay = sqlite3_column_int64(s, 2) == person || sqlite3_column_int64(s, 3) == person;
            const double a = num(s, 4);
            out.push_back({keyOf(sqlite3_column_text(s, 10)), pay ? 4 : 5, sqlite3_column_int64(s, 0), pay ? a : 0,
                           pay ? 0 : a, str(s, 10), str(s, 5), str(s, 7) + str(s, 9)});
        });
    run("SELECT back_buy_sell_id, buyer_id, seller_id, amount, invoice_info, info, date_time FROM back_buy_sell "
        "WHERE remove = 0 AND year = ?2 AND (buyer_id = ?1 OR seller_id = ?1)",
        [&](sqlite3_stmt *s) {
            const bool toSupplier = sqlite3_column_int64(s, 1) == -1;
            const double a = num(s, 3);
            out.push_back({keyOf(sqlite3_column_text(s, 6)), toSupplier ? 6 : 7, sqlite3_column_int64(s, 0),
                           toSupplier ? a : 0, toSupplier ? 0 : a, str(s, 6),
                           std::to_string(sqlite3_column_int64(s, 0)), str(s, 4) + str(s, 5)});
        });
    std::sort(out.begin(), out.end(), [](const BareLine &a, const BareLine &b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.id < b.id;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick")); // a tenth of the data

    try {
        bench::openAccount(QStringLiteral("walkin"));
        fixture::Options o;
        o.products = 500;
        o.persons = 300;
        o.invoices = 2000;
        o.walkIn = quick ? 5000 : 50000;
        const fixture::Counts counts = fixture::write(o);
        const qint64 person = counts.walkInPerson;
        std::printf("walk_in_documents %d count\n", o.walkIn);

        sqlite3 *bare = nullptr;
        sqlite3_open_v2(LOAD_DB::dbFilePath(QStringLiteral("walkin")).toUtf8().constData(), &bare,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(bare, 20000);

        PersonLedger ledger(person);
        std::vector<BareLine> bareLines;
        compare(
            "ledger_load", 7, [] {}, [&] { ledger.loadReport(); }, [&] { bareLoad(bare, person, bareLines); });
        std::printf("ledger_lines %lld count\n", qint64(ledger.allEntries().size()));
        if (size_t(ledger.allEntries().size()) != bareLines.size())
            std::fprintf(stderr, "line counts differ: %lld and %zu\n", qint64(ledger.allEntries().size()),
                         bareLines.size());

        // A keystroke: a text found in some dates, never in the other fields.
        const QString query = QStringLiteral("1402/03/1");
        const std::string bareQuery = query.toStdString();
        size_t bareHits = 0;
        compare(
            "ledger_keystroke", 15, [] {},
            [&] {
                ledger.searchText = query;
                ledger.rebuildVisibleEntries();
            },
            [&] {
                bareHits = 0;
                for (const BareLine &l : bareLines)
                    if (l.date.find(bareQuery) != std::string::npos || l.number.find(bareQuery) != std::string::npos
                        || l.info.find(bareQuery) != std::string::npos)
                        ++bareHits;
            });
        std::fprintf(stderr, "visible %lld, bare %zu\n", qint64(ledger.visibleEntries().size()), bareHits);
        sqlite3_close(bare);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
