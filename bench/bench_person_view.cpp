// The figures of the person view of a walk-in customer with 50,000 documents (the six counts,
// the four last documents, the cheque totals and the balance) against bare SQLite computing
// the same counts and maxima: one pass over the invoices and one over the payments for both
// sides' counts and latest dates, COUNT(*) per side of the returns, one pass over the cheques. The median of several
// alternating repeats.

#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "person/Person.h"
#include "person/PersonView.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Bare
{
    sqlite3 *db = nullptr;
    explicit Bare(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // The program's page cache: with the default one each call reads most pages again.
        sqlite3_exec(db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    }
    ~Bare() { sqlite3_close(db); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare prepare failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        return s;
    }
};

long long digits(const unsigned char *t)
{
    long long v = 0;
    for (; t && *t; ++t)
        if (*t >= '0' && *t <= '9')
            v = v * 10 + (*t - '0');
    return v;
}

double num(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? std::strtod(reinterpret_cast<const char *>(t), nullptr) : 0;
}

double bareView(Bare &b, qint64 p)
{
    double sink = 0;
    for (const char *sql : {"SELECT COUNT(*) FROM back_buy_sell WHERE seller_id = ?1 AND remove = 0 AND year = 0",
                            "SELECT COUNT(*) FROM back_buy_sell WHERE buyer_id = ?1 AND remove = 0 AND year = 0"}) {
        sqlite3_stmt *s = b.prepare(sql);
        sqlite3_bind_int64(s, 1, p);
        if (sqlite3_step(s) == SQLITE_ROW)
            sink += double(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    // The invoices and the payments: one walk each over the person's rows, counting each side
    // and keeping its latest date (of equal dates the lower local id).
    for (const char *sql : {"SELECT id, buy_sell_id, date_time, buyer_id, seller_id FROM buy_sell "
                            "WHERE remove = 0 AND year = 0 AND (buyer_id = ?1 OR seller_id = ?1)",
                            "SELECT id, pay_recive_id, date_time, payer_id, receiver_id FROM pay_recive "
                            "WHERE remove = 0 AND year = 0 AND (payer_id = ?1 OR receiver_id = ?1)"}) {
        sqlite3_stmt *s = b.prepare(sql);
        sqlite3_bind_int64(s, 1, p);
        long long best[2] = {0, 0};
        qint64 row[2] = {0, 0}, id[2] = {0, 0}, count[2] = {0, 0};
        while (sqlite3_step(s) == SQLITE_ROW) {
            const long long d = digits(sqlite3_column_text(s, 2));
            const qint64 local = sqlite3_column_int64(s, 0);
            for (int side = 0; side < 2; ++side) {
                if (sqlite3_column_int64(s, 3 + side) != p)
                    continue;
                ++count[side];
                if (d > best[side] || (d == best[side] && d > 0 && local < row[side])) {
                    best[side] = d;
                    row[side] = local;
                    id[side] = sqlite3_column_int64(s, 1);
                }
            }
        }
        sqlite3_finalize(s);
        sink += double(count[0] + count[1] + id[0] % 7 + id[1] % 7);
    }
    sqlite3_stmt *s =
        b.prepare("SELECT payer_id, receiver_id, transfer_to_id, amount, is_passed FROM cheque "
                  "WHERE remove = 0 AND year = 0 AND (payer_id = ?1 OR receiver_id = ?1 OR transfer_to_id = ?1)");
    sqlite3_bind_int64(s, 1, p);
    double paid = 0, received = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (sqlite3_column_int64(s, 4) == 3)
            continue;
        if (sqlite3_column_int64(s, 2) == p || sqlite3_column_int64(s, 0) == -1)
            paid += num(s, 3);
        else if (sqlite3_column_int64(s, 1) == -1)
            received += num(s, 3);
    }
    sqlite3_finalize(s);
    s = b.prepare("SELECT sell, buy, pay, receive, back_from_sell, back_from_buy FROM person WHERE person_id = ?1");
    sqlite3_bind_int64(s, 1, p);
    if (sqlite3_step(s) == SQLITE_ROW)
        sink += num(s, 0) - num(s, 1) + num(s, 2) - num(s, 3) - num(s, 4) + num(s, 5) + paid - received;
    sqlite3_finalize(s);
    return sink;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Environment environment;
    const bool quick = app.arguments().contains(QStringLiteral("--quick")); // a tenth of the data

    try {
        const QString user = QStringLiteral("walkin");
        bench::openAccount(user);
        fixture::Options o;
        o.products = 500;
        o.persons = 300;
        o.invoices = 2000;
        o.walkIn = quick ? 5000 : 50000;
        const fixture::Counts w = fixture::write(o);
        std::printf("walk_in_documents %d count\n", o.walkIn);
        const qint64 p = w.walkInPerson;
        Bare bare(LOAD_DB::dbFilePath(user));
        double sink = 0;
        measure::compare(
            "person_view", 9, [] {},
            [&] {
                const PersonView::Counts c = PersonView::loadCounts(p);
                const PersonView::ChequeTotals t = PersonView::chequeTotals(p);
                sink += c.sell + c.lastSellId % 7 + PersonView::balance(Person::getInstance(p), t);
            },
            [&] { sink += bareView(bare, p); });
        std::fprintf(stderr, "checksum %.2f\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
