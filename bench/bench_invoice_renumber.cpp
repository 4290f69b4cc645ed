// Renumbering the year's sales by time against bare SQLite on the same file: one select of the
// ids in time order and one prepared update per sale, in one BEGIN IMMEDIATE ... COMMIT. The
// fixture holds some 20,000 sales of the year beside its purchases (--quick: a tenth). Each figure is the
// median of several repeats.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "printing/SaleNumbering.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    try {
        bench::openAccount(QStringLiteral("invoice_renumber"));
        fixture::Options o;
        o.products = 200;
        o.persons = 100;
        // About three in four of the fixture's invoices are sales: some 20,000 sales in the year.
        o.invoices = quick ? 2700 : 26700;
        o.lines = o.invoices;
        fixture::write(o);
        const qint64 year = DB::currentYear();
        qint64 sales = 0;
        {
            SqlStatement st = DB::db().prepare(
                QStringLiteral("SELECT count(*) FROM buy_sell WHERE seller_id = -1 AND remove = 0 AND year = ?"));
            st.bind(1, year);
            if (st.step())
                sales = st.int64(0);
        }
        std::printf("sales %lld count\n", sales);
        bench::BareDb bare(LOAD_DB::dbFilePath(QStringLiteral("invoice_renumber")));
        // The program's own connection settings, so that both sides commit and cache alike.
        bare.exec("PRAGMA synchronous=FULL");
        bare.exec("PRAGMA cache_size=-65536");
        qint64 start = 1;
        measure::compare(
            quick ? "invoice_renumber_2000" : "invoice_renumber_20000", quick ? 3 : 7, [&] { start += 3; },
            [&] { SaleNumbering::renumber(start); },
            [&] {
                bare.exec("BEGIN IMMEDIATE");
                std::vector<sqlite3_int64> ids;
                sqlite3_stmt *s =
                    bare.st("SELECT buy_sell_id FROM buy_sell WHERE seller_id = -1 AND remove = 0 AND year = ? "
                            "ORDER BY date_time, id");
                sqlite3_bind_int64(s, 1, year);
                while (sqlite3_step(s) == SQLITE_ROW)
                    ids.push_back(sqlite3_column_int64(s, 0));
                qint64 n = start;
                sqlite3_stmt *u = bare.st("UPDATE buy_sell SET invoice_number = ? WHERE buy_sell_id = ? AND year = ?");
                for (sqlite3_int64 id : ids) {
                    sqlite3_bind_int64(u, 1, n++);
                    sqlite3_bind_int64(u, 2, id);
                    sqlite3_bind_int64(u, 3, year);
                    sqlite3_step(u);
                    sqlite3_reset(u);
                }
                bare.exec("COMMIT");
            });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
