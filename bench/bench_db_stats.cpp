// The database statistics screen's counts (DbTablesInfo::load: each table read once for all its
// counts and its unsent rows) on an account of 20,000 persons, 5,000 products and about
// 200,000 invoice lines with their payments, cheques and fund movements, against the same
// counts as bare SQL: one COUNT per row of the screen and one per synchronised table.
//   bench_db_stats [--repeats N]

#include "common/BenchAccount.h"
#include "common/BareDb.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "schema/DBHelper.h"
#include "schema/DbTablesInfo.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// Fills an account from the fixture, marks some rows unsent or removed, then times
// DbTablesInfo::load against the same figures fetched by separate COUNT statements. The bare side
// runs this list in order and appends one total of unsent rows, so it gives 22 numbers. Both sides
// are compared position by position before the timing starts, so the order here has to follow the
// order in which load() returns its counts. A mismatch ends the run with exit code 1 and no
// timing.
const char *const kBareCounts[] = {
    "SELECT COUNT(*) FROM person WHERE remove = 0",
    "SELECT COUNT(*) FROM buy_sell WHERE remove = 0 AND seller_id = -1",
    "SELECT COUNT(*) FROM buy_sell WHERE remove = 0 AND buyer_id = -1",
    "SELECT COUNT(*) FROM pay_recive WHERE remove = 0 AND receiver_id = -1",
    "SELECT COUNT(*) FROM pay_recive WHERE remove = 0 AND payer_id = -1",
    "SELECT COUNT(*) FROM product WHERE remove = 0",
    "SELECT COUNT(*) FROM in_out WHERE remove = 0 AND CAST(input AS REAL) > 0",
    "SELECT COUNT(*) FROM in_out WHERE remove = 0 AND CAST(output AS REAL) > 0",
    "SELECT COUNT(*) FROM fund_acc WHERE remove = 0 AND type = 1",
    "SELECT COUNT(*) FROM fund_acc WHERE remove = 0 AND type = 2",
    "SELECT COUNT(*) FROM deposit WHERE remove = 0",
    "SELECT COUNT(*) FROM withdrawal WHERE remove = 0",
    "SELECT COUNT(*) FROM cheque WHERE remove = 0",
    "SELECT COUNT(*) FROM cost WHERE remove = 0",
    "SELECT COUNT(*) FROM pre_invoice WHERE remove = 0",
    "SELECT COUNT(*) FROM sku WHERE remove = 0",
    "SELECT COUNT(*) FROM sku_attribute WHERE remove = 0",
    "SELECT COUNT(*) FROM catalog WHERE remove = 0",
    "SELECT COUNT(*) FROM service WHERE remove = 0",
    "SELECT COUNT(*) FROM back_buy_sell WHERE remove = 0 AND seller_id = -1",
    "SELECT COUNT(*) FROM back_buy_sell WHERE remove = 0 AND buyer_id = -1",
};

qint64 one(bench::BareDb &bare, const char *sql)
{
    // The statement is only reset after its single row is read, not finalized here, so the next
    // call can step it from the start. A step that gives no row counts as 0.
    sqlite3_stmt *s = bare.st(sql);
    qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return n;
}

QList<qint64> bareCounts(bench::BareDb &bare, const QList<QByteArray> &unsentSql)
{
    QList<qint64> out;
    for (const char *sql : kBareCounts)
        out << one(bare, sql);
    // The unsent rows of all the tables are added into one number, placed last to line up with the
    // last entry of load().
    qint64 unsent = 0;
    for (const QByteArray &sql : unsentSql)
        unsent += one(bare, sql.constData());
    out << unsent;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int repeats = 9;
    // A --repeats with no value after it is ignored and 9 stays; a value that is zero, negative or
    // not a number becomes 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::max(1, std::atoi(argv[++i]));
    bench::Environment env;
    MyPreferences::loadPref(true);
    const QString user = QStringLiteral("stats");
    bench::openAccount(user);
    fixture::Options o;
    o.persons = 20000;
    o.products = 5000;
    o.invoices = 66667; // one to five lines each: about 200,000 lines
    o.stores = 3;
    o.bankAccounts = 20;
    o.fundMovements = 20000;
    o.movements = 20000;
    o.chequeEvery = 21;
    const fixture::Counts n = fixture::write(o);
    // A share of every table not sent yet, deleted rows among them.
    for (const QString &t : DBHelper::tabels())
        DB::db().exec(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET send_to_server = 0 WHERE id % 7 = 0"));
    // Row 350 is a multiple of both 7 and 50: it drops out of the remove = 0 counts but still
    // enters the unsent total, whose SQL has no condition on remove.
    DB::db().exec(QStringLiteral("UPDATE buy_sell SET remove = 1 WHERE id % 50 = 0"));
    std::printf("lines %lld\n", n.lines);

    // Built once, outside the timed part, so the baseline does not pay for joining these texts on
    // each repeat.
    QList<QByteArray> unsentSql;
    for (const QString &t : DBHelper::tabels())
        unsentSql
            << (QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE send_to_server = 0")).toUtf8();
    bench::BareDb bare(LOAD_DB::dbFilePath(user), true);

    QList<qint64> ours;
    for (const DbTablesInfo::Count &c : DbTablesInfo::load())
        ours << c.value;
    if (ours != bareCounts(bare, unsentSql)) {
        std::fprintf(stderr, "the counts differ from the bare ones\n");
        return 1;
    }
    // Being volatile, the sink keeps the compiler from dropping the results as unused.
    volatile qint64 sink = 0;
    measure::compare(
        "db_stats_load", repeats, [] {}, [&] { sink = sink + DbTablesInfo::load().last().value; },
        [&] { sink = sink + bareCounts(bare, unsentSql).last(); });
    return 0;
}
