// The persons tab's data on 20,000 persons and 200,000 invoices: the load for the newest-first
// order (8), the last-sale order (3) and the largest-debt order (6), and one keystroke of the
// search over the loaded list. The baseline is bare SQLite reading the same persons (the
// columns the rows show and the search reads) with their six sums and the year's
// cheques in one pass, and for order 3 one grouped query of each buyer's latest sale; it sorts
// the same way. The median of several alternating repeats.
// --quick runs on a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "person/PersonList.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using bench::BareDb;
using bench::bareNumber;

struct BarePerson
{
    qint64 id = 0;
    std::string name, phone;
    std::string texts[7]; // address … person_group: what the rows show and the search reads
    double balance = 0;
    std::string latest; // the last sale's date-time, order 3
};

std::string column(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char *>(t) : std::string();
}

std::vector<BarePerson> bareLoad(BareDb &b, int code)
{
    std::unordered_map<qint64, double> cheques;
    sqlite3_stmt *s = b.st("SELECT payer_id, receiver_id, transfer_to_id, is_passed, amount FROM cheque "
                           "WHERE remove = 0 AND year = ?");
    sqlite3_bind_int64(s, 1, DB::currentYear());
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (sqlite3_column_int64(s, 3) == 3)
            continue;
        const qint64 payer = sqlite3_column_int64(s, 0), receiver = sqlite3_column_int64(s, 1),
                     target = sqlite3_column_int64(s, 2);
        const double amount = bareNumber(s, 4);
        for (qint64 p : {payer, receiver, target}) {
            if (p == 0)
                continue;
            if (p == target)
                cheques[p] += amount;
            else
                cheques[p] += (payer > 0 ? -amount : 0) + (receiver > 0 ? amount : 0);
        }
    }
    std::unordered_map<qint64, std::string> latest;
    if (code == 3) {
        s = b.st("SELECT buyer_id, MAX(date_time) FROM buy_sell WHERE remove = 0 AND year = ? GROUP BY buyer_id");
        sqlite3_bind_int64(s, 1, DB::currentYear());
        while (sqlite3_step(s) == SQLITE_ROW)
            latest[sqlite3_column_int64(s, 0)] = column(s, 1);
    }
    s = b.st(code == 8 ? "SELECT person_id, name, phone, sell, buy, pay, receive, back_from_buy, back_from_sell, "
                         "address, info, birthday, code_shenase_meli, code_eghtesadi, postal_code, person_group "
                         "FROM person WHERE remove = 0 ORDER BY id DESC"
                       : "SELECT person_id, name, phone, sell, buy, pay, receive, back_from_buy, back_from_sell, "
                         "address, info, birthday, code_shenase_meli, code_eghtesadi, postal_code, person_group "
                         "FROM person WHERE remove = 0");
    std::vector<BarePerson> out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        BarePerson p;
        p.id = sqlite3_column_int64(s, 0);
        p.name = column(s, 1);
        p.phone = column(s, 2);
        for (int i = 0; i < 7; ++i)
            p.texts[i] = column(s, 9 + i);
        p.balance = bareNumber(s, 3) - bareNumber(s, 4) + bareNumber(s, 5) - bareNumber(s, 6) + bareNumber(s, 7)
                    - bareNumber(s, 8);
        if (const auto it = cheques.find(p.id); it != cheques.end())
            p.balance += it->second;
        if (const auto it = latest.find(p.id); it != latest.end())
            p.latest = it->second;
        out.push_back(std::move(p));
    }
    if (code == 3)
        std::sort(out.begin(), out.end(), [](const BarePerson &a, const BarePerson &c) { return a.latest > c.latest; });
    if (code == 6)
        std::sort(out.begin(), out.end(),
                  [](const BarePerson &a, const BarePerson &c) { return a.balance > c.balance; });
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    try {
        bench::openAccount(QStringLiteral("plist"));
        fixture::Options o;
        o.products = 2000;
        o.persons = quick ? 2000 : 20000;
        o.invoices = quick ? 20000 : 200000;
        const fixture::Counts c = fixture::write(o);
        std::printf("persons %lld count\n", c.persons);
        std::printf("invoices %lld count\n", c.invoices);
        std::fflush(stdout);

        BareDb bare(LOAD_DB::dbFilePath(QStringLiteral("plist")), true);
        size_t sink = 0;
        // The recomputation of stale totals that a load starts runs beside it and is not
        // waited for: it is left out of the figures.
        for (const auto &[name, code] :
             {std::pair{"load_sort_8", 8}, std::pair{"load_sort_3", 3}, std::pair{"load_sort_6", 6}})
            measure::compare(
                name, 7, [] {}, [&, code = code] { sink += PersonList::load(code, false).all.size(); },
                [&, code = code] { sink += bareLoad(bare, code).size(); });

        // One keystroke: the search runs over the loaded list in memory.
        QList<Person_i> all = PersonList::load(8, false).all;
        const QString name = all.at(all.size() / 2).name;
        for (const auto &[label, text] :
             {std::pair{"filter_keystroke_first", name.left(1)}, std::pair{"filter_keystroke", name.left(3)}}) {
            std::vector<double> times;
            for (int i = 0; i < 15; ++i)
                times.push_back(
                    measure::timeMs([&, text = text] { sink += PersonList::filter(all, text, false, {}, {}).size(); }));
            std::printf("%s %.3f ms\n", label, measure::median(times));
        }
        std::fprintf(stderr, "checksum %zu\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
