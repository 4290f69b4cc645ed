// The holders' cached totals against bare SQLite on the same machine and run, on 100,000
// payments and receipts, 20,000 cheques and 10,000 costs in 30 groups over cash box 1 and five
// bank accounts:
//   (a) FundAcc::update of the busiest holder, against reading its year's prices by index and
//       summing them as doubles;
//   (b) FundAcc::updateAll, against one floating SUM ... GROUP BY fund_acc_id per table and the
//       updates.
// Our sums stay exact; the floating sum is only the time to beat. Each figure is the median of
// several repeats. --quick writes a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "records/FundAcc.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using Bare = bench::BareDb;
using bench::bareNumber;

std::string numberText(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

void bareWrite(Bare &b, qint64 holder, double deposits, double withdrawals)
{
    sqlite3_stmt *s = b.st("UPDATE fund_acc SET deposit = ?, withdrawal = ?, must_update = 0 WHERE fund_acc_id = ?");
    const std::string d = numberText(deposits), w = numberText(withdrawals);
    sqlite3_bind_text(s, 1, d.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, w.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 3, holder);
    sqlite3_step(s);
}

void bareUpdate(Bare &b, qint64 holder)
{
    double sums[2] = {0, 0};
    const char *sql[2] = {"SELECT price FROM deposit WHERE fund_acc_id = ? AND remove = 0 AND year = 0",
                          "SELECT price FROM withdrawal WHERE fund_acc_id = ? AND remove = 0 AND year = 0"};
    for (int t = 0; t < 2; ++t) {
        sqlite3_stmt *s = b.st(sql[t]);
        sqlite3_bind_int64(s, 1, holder);
        while (sqlite3_step(s) == SQLITE_ROW)
            sums[t] += bareNumber(s, 0);
    }
    bareWrite(b, holder, sums[0], sums[1]);
}

void bareUpdateAll(Bare &b)
{
    std::map<qint64, std::pair<double, double>> sums;
    sqlite3_stmt *s = b.st("SELECT fund_acc_id FROM fund_acc WHERE remove = 0");
    while (sqlite3_step(s) == SQLITE_ROW)
        sums[sqlite3_column_int64(s, 0)];
    s = b.st(
        "SELECT fund_acc_id, SUM(CAST(price AS REAL)) FROM deposit WHERE remove = 0 AND year = 0 GROUP BY fund_acc_id");
    while (sqlite3_step(s) == SQLITE_ROW)
        if (auto it = sums.find(sqlite3_column_int64(s, 0)); it != sums.end())
            it->second.first = sqlite3_column_double(s, 1);
    s = b.st(
        "SELECT fund_acc_id, SUM(CAST(price AS REAL)) FROM withdrawal WHERE remove = 0 AND year = 0 GROUP BY fund_acc_id");
    while (sqlite3_step(s) == SQLITE_ROW)
        if (auto it = sums.find(sqlite3_column_int64(s, 0)); it != sums.end())
            it->second.second = sqlite3_column_double(s, 1);
    for (const auto &[holder, two] : sums)
        bareWrite(b, holder, two.first, two.second);
}

qint64 busiestHolder()
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT fund_acc_id, COUNT(*) AS n FROM (SELECT fund_acc_id FROM deposit WHERE remove = 0 AND year = 0 "
        "UNION ALL SELECT fund_acc_id FROM withdrawal WHERE remove = 0 AND year = 0) GROUP BY fund_acc_id ORDER BY n DESC LIMIT 1"));
    if (!st.step())
        return 1;
    std::printf("busiest_holder_movements %lld count\n", st.int64(1));
    return st.int64(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    try {
        bench::openAccount(QStringLiteral("treasury"));
        const fixture::Options o = fixture::treasuryOptions(quick, true);
        const fixture::Counts n = fixture::write(o);
        std::printf("payments %lld count\ncheques %lld count\ncosts %lld count\n", n.treasuryPayments,
                    n.treasuryCheques, n.costs);
        const qint64 holder = busiestHolder();
        Bare bare(LOAD_DB::dbFilePath(QStringLiteral("treasury")));
        measure::compare(
            "fund_update", 9, [] {}, [holder] { FundAcc::update(holder); },
            [&] {
                bare.exec("BEGIN IMMEDIATE");
                bareUpdate(bare, holder);
                bare.exec("COMMIT");
            });
        measure::compare(
            "fund_update_all", 7, [] {}, [] { FundAcc::updateAll(); },
            [&] {
                bare.exec("BEGIN IMMEDIATE");
                bareUpdateAll(bare);
                bare.exec("COMMIT");
            });
        std::printf("balance_of_busiest %s\n", qPrintable(QString::number(FundAcc::getCurrentBalance(holder), 'f', 2)));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
