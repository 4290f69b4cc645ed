// The stock cache against bare SQLite on the same machine and run:
//   (a) Inventory::updateAllInventory in one transaction vs one INSERT … SELECT … GROUP BY over
//       the movement rows (transfers as the destination's plus and the source's minus rows);
//   (b) the flagged recomputation of 1,000 products vs a plain walk of each one's rows and an
//       upsert of each store whose figures differ;
//   (c) one product's updateNormalProduct (50 rows, 5 stores) vs its bare GROUP BY store_id
//       beside the cache's rows, and an upsert of each store whose figures differ;
//   (d) getAllProductInventory vs one SUM … GROUP BY product_id.
// Fixture: 20,000 products (a tenth advanced with three variants), 5 stores, 1,000,000
// movement rows, times --scale (0.1 for a quick run).

#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/Recompute.h"
#include "records/Inventory.h"
#include "schema/DBHelper.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <vector>
#include <cstdio>

namespace {

const char *kRows = "FROM in_out WHERE remove = 0 AND year = 0 AND COALESCE(production_inout_id, 0) != -1";

// A cache row is written only when its figures changed, as the program writes it: rewriting
// rows that already hold the right figures is work (and a commit that writes) it never does.
const char *kChangedOnly = "WHERE input IS NOT excluded.input OR output IS NOT excluded.output OR "
                           "sub_input IS NOT excluded.sub_input OR sub_output IS NOT excluded.sub_output";

// The whole cache as one statement; `limit` narrows it to a set of products.
std::string bareInsert(const std::string &limit)
{
    const std::string rows = std::string(kRows) + limit;
    const std::string q = "CAST(input AS REAL)", o = "CAST(output AS REAL)";
    const std::string sub = "(is_sub = 1 AND COALESCE(sku_id, 0) = 0)";
    return "INSERT INTO inventory (product_id, sku_id, store_id, input, output, sub_input, sub_output) "
           "SELECT product_id, sku, store, SUM(CASE WHEN s THEN 0 ELSE i END), SUM(CASE WHEN s THEN 0 ELSE o END), "
           "SUM(CASE WHEN s THEN i ELSE 0 END), SUM(CASE WHEN s THEN o ELSE 0 END) FROM ("
           "SELECT product_id, COALESCE(sku_id, 0) sku, store_id store, "
           + q + " i, " + o + " o, " + sub + " s " + rows
           + " AND COALESCE(from_store_id, 0) = 0 UNION ALL "
             "SELECT product_id, COALESCE(sku_id, 0), store_id, "
           + q + ", 0, " + sub + " " + rows
           + " AND from_store_id != 0 UNION ALL "
             "SELECT product_id, COALESCE(sku_id, 0), from_store_id, -"
           + q + ", 0, " + sub + " " + rows
           + " AND from_store_id != 0) GROUP BY product_id, sku, store "
             "ON CONFLICT (product_id, sku_id, store_id) DO UPDATE SET input = excluded.input, "
             "output = excluded.output, sub_input = excluded.sub_input, sub_output = excluded.sub_output "
           + kChangedOnly;
}

void bareExec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "bare failed: %s\n", err);
        std::exit(1);
    }
}

// The flagged products' cache, plainly: each product's counted rows read once through the
// product's index and summed per variant and store (a transfer as the destination's plus and
// the source's minus), then each store's figures upserted where they differ, the flags cleared.
// (The whole-cache statement, limited to the flagged products, reads their rows once for each
// of its three parts.)
void bareFlagged(sqlite3 *db)
{
    struct Figures
    {
        double in = 0, out = 0, subIn = 0, subOut = 0;
    };
    std::vector<qint64> flagged;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT product_id FROM product WHERE must_update = 1", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        flagged.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_stmt *rows = nullptr, *put = nullptr;
    sqlite3_prepare_v2(db,
                       (std::string("SELECT COALESCE(sku_id, 0), store_id, COALESCE(from_store_id, 0), is_sub = 1, "
                                    "CAST(input AS REAL), CAST(output AS REAL) ")
                        + kRows + " AND product_id = ?")
                           .c_str(),
                       -1, &rows, nullptr);
    sqlite3_prepare_v2(db,
                       (std::string("INSERT INTO inventory (product_id, sku_id, store_id, input, output, sub_input, "
                                    "sub_output) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (product_id, sku_id, "
                                    "store_id) DO UPDATE SET input = excluded.input, output = excluded.output, "
                                    "sub_input = excluded.sub_input, sub_output = excluded.sub_output ")
                        + kChangedOnly)
                           .c_str(),
                       -1, &put, nullptr);
    std::map<std::pair<qint64, qint64>, Figures> sums;
    for (const qint64 product : flagged) {
        sums.clear();
        sqlite3_bind_int64(rows, 1, product);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const qint64 sku = sqlite3_column_int64(rows, 0), store = sqlite3_column_int64(rows, 1),
                         from = sqlite3_column_int64(rows, 2);
            const bool sub = sqlite3_column_int64(rows, 3) == 1 && sku == 0;
            const double in = sqlite3_column_double(rows, 4), out = sqlite3_column_double(rows, 5);
            Figures &f = sums[{sku, store}];
            if (from == 0) {
                (sub ? f.subIn : f.in) += in;
                (sub ? f.subOut : f.out) += out;
            } else {
                (sub ? f.subIn : f.in) += in;
                Figures &source = sums[{sku, from}];
                (sub ? source.subIn : source.in) -= in;
            }
        }
        sqlite3_reset(rows);
        for (const auto &[key, f] : sums) {
            sqlite3_bind_int64(put, 1, product);
            sqlite3_bind_int64(put, 2, key.first);
            sqlite3_bind_int64(put, 3, key.second);
            sqlite3_bind_double(put, 4, f.in);
            sqlite3_bind_double(put, 5, f.out);
            sqlite3_bind_double(put, 6, f.subIn);
            sqlite3_bind_double(put, 7, f.subOut);
            sqlite3_step(put);
            sqlite3_reset(put);
        }
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(put);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double scale = 1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toDouble();

    QTemporaryDir dir;
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, dir.path().toUtf8());
    qputenv("KESTROVA_SETTINGS", (dir.path() + QStringLiteral("/kestrova.ini")).toUtf8());
    const QString user = QStringLiteral("bench");
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("bench"));
    DB::setUserNameSource([user] { return user; });
    DB::setCurrentYearSource([] { return qint64(0); });
    Sync::setStartHandler([] {});
    Inventory::installRecompute();

    DBHelper::createFoldersAndDB();
    fixture::Options o;
    o.products = std::max(1, int(std::lround(20000 * scale)));
    o.persons = 300;
    o.invoices = std::max(1, int(std::lround(2000 * scale)));
    o.stores = 5;
    o.movements = std::max(1, int(std::lround(1000000 * scale)));
    const fixture::Counts n = fixture::write(o);
    std::printf("products %lld\nvariants %lld\nmovement_rows %lld\n", n.products, n.skus,
                n.movements + n.lines + n.products);

    sqlite3 *bare = nullptr;
    sqlite3_open_v2(LOAD_DB::dbFilePath(user).toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(bare, 20000);
    // The program's page cache: with the default one the bare statements read most pages again.
    bareExec(bare, "PRAGMA cache_size=-65536");
    const int repeats = scale < 0.5 ? 5 : 3;

    // (a) the whole cache.
    measure::compare(
        "stock_rebuild_all", repeats, [] {},
        [] {
            DB::begin();
            Inventory::updateAllInventory(0);
            DB::commit();
        },
        [&] {
            bareExec(bare, "BEGIN IMMEDIATE");
            bareExec(bare, "DELETE FROM inventory");
            bareExec(bare, bareInsert(""));
            bareExec(bare, "COMMIT");
        });

    // The cache agrees with the baseline (to float rounding).
    {
        DB::begin();
        Inventory::updateAllInventory(0);
        DB::commit();
        bareExec(bare, "CREATE TEMP TABLE b AS SELECT * FROM inventory WHERE 0");
        std::string into = bareInsert("");
        into.replace(into.find("INSERT INTO inventory"), 21, "INSERT INTO b");
        into = into.substr(0, into.find(" ON CONFLICT"));
        bareExec(bare, into);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(
            bare,
            "SELECT COUNT(*) FROM b JOIN inventory i ON i.product_id = b.product_id AND i.sku_id = b.sku_id "
            "AND i.store_id = b.store_id WHERE abs(i.input - b.input) > 1e-6 OR abs(i.output - b.output) > 1e-6 "
            "OR abs(COALESCE(i.sub_input, 0) - COALESCE(b.sub_input, 0)) > 1e-6 "
            "OR abs(COALESCE(i.sub_output, 0) - COALESCE(b.sub_output, 0)) > 1e-6",
            -1, &s, nullptr);
        sqlite3_step(s);
        std::printf("stock_rows_disagreeing %lld rows\n", sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        bareExec(bare, "DROP TABLE b");
    }

    // (b) 1,000 flagged products.
    std::string flaggedList;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bare, "SELECT product_id FROM product WHERE remove = 0 ORDER BY id LIMIT 1000", -1, &s,
                           nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (!flaggedList.empty())
                flaggedList += ',';
            flaggedList += std::to_string(sqlite3_column_int64(s, 0));
        }
        sqlite3_finalize(s);
    }
    const std::string flag =
        "UPDATE product SET must_update = CASE WHEN product_id IN (" + flaggedList + ") THEN 1 ELSE 0 END";
    measure::compare(
        "stock_rebuild_flagged", repeats, [&] { bareExec(bare, flag); },
        [] {
            DB::begin();
            Recompute::runStep(Inventory::TABLE, Recompute::Context{Recompute::Mode::Flagged, 0});
            DB::commit();
        },
        [&] {
            bareExec(bare, "BEGIN IMMEDIATE");
            bareFlagged(bare);
            bareExec(bare, "UPDATE product SET must_update = 0 WHERE must_update = 1");
            bareExec(bare, "COMMIT");
        });

    // (c) one product of 50 rows over 5 stores.
    qint64 one = 0;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bare, "SELECT product_id FROM product WHERE is_advanced_product = 0 ORDER BY id LIMIT 1", -1,
                           &s, nullptr);
        sqlite3_step(s);
        one = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        bareExec(bare, "BEGIN");
        bareExec(bare, "DELETE FROM in_out WHERE product_id = " + std::to_string(one) + " AND info = 'ورودی دستی'");
        sqlite3_prepare_v2(bare,
                           "INSERT INTO in_out (in_out_id, product_id, sku_id, store_id, input, output, year) "
                           "VALUES (?, ?, 0, ?, ?, ?, 0)",
                           -1, &s, nullptr);
        for (int i = 0; i < 50; ++i) {
            sqlite3_bind_int64(s, 1, 9000000000LL + i);
            sqlite3_bind_int64(s, 2, one);
            sqlite3_bind_int64(s, 3, 1 + i % 5);
            sqlite3_bind_text(s, 4, i % 2 ? "3.0" : "0", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 5, i % 2 ? "0" : "1.5", -1, SQLITE_STATIC);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        bareExec(bare, "COMMIT");
    }
    const int oneRepeats = 201;
    sqlite3_stmt *group = nullptr, *up = nullptr;
    sqlite3_prepare_v2(bare,
                       "SELECT g.store_id, g.i, g.o FROM (SELECT store_id, SUM(CAST(input AS REAL)) i, "
                       "SUM(CAST(output AS REAL)) o FROM in_out WHERE product_id = ?1 AND remove = 0 AND year = 0 "
                       "GROUP BY store_id) g LEFT JOIN inventory v ON v.product_id = ?1 AND v.sku_id = 0 AND "
                       "v.store_id = g.store_id WHERE v.input IS NOT g.i OR v.output IS NOT g.o",
                       -1, &group, nullptr);
    const std::string upsertOne =
        std::string("INSERT INTO inventory (product_id, sku_id, store_id, input, output, sub_input, sub_output) "
                    "VALUES (?, 0, ?, ?, ?, 0, 0) ON CONFLICT (product_id, sku_id, store_id) DO UPDATE SET "
                    "input = excluded.input, output = excluded.output ")
        + kChangedOnly;
    sqlite3_prepare_v2(bare, upsertOne.c_str(), -1, &up, nullptr);
    measure::compare(
        "stock_one_product", oneRepeats, [] {}, [&] { Inventory::updateNormalProduct(one, 0); },
        [&] {
            // Only the stores whose figures differ from the cache's are written, as the program
            // writes them; with none, the unit never takes the write lock.
            bareExec(bare, "BEGIN");
            sqlite3_bind_int64(group, 1, one);
            while (sqlite3_step(group) == SQLITE_ROW) {
                sqlite3_bind_int64(up, 1, one);
                sqlite3_bind_int64(up, 2, sqlite3_column_int64(group, 0));
                sqlite3_bind_double(up, 3, sqlite3_column_double(group, 1));
                sqlite3_bind_double(up, 4, sqlite3_column_double(group, 2));
                sqlite3_step(up);
                sqlite3_reset(up);
            }
            sqlite3_reset(group);
            bareExec(bare, "COMMIT");
        });

    // (d) every product's stock.
    sqlite3_stmt *all = nullptr;
    sqlite3_prepare_v2(bare,
                       "SELECT product_id, SUM(input - output), SUM(sub_input - sub_output) FROM inventory "
                       "GROUP BY product_id",
                       -1, &all, nullptr);
    measure::compare(
        "stock_read_all", repeats * 2, [] {}, [] { (void)Inventory::getAllProductInventory(); },
        [&] {
            double s = 0;
            while (sqlite3_step(all) == SQLITE_ROW)
                s += sqlite3_column_double(all, 1);
            sqlite3_reset(all);
            (void)s;
        });

    sqlite3_finalize(group);
    sqlite3_finalize(up);
    sqlite3_finalize(all);
    sqlite3_close(bare);
    DB::dispose();
    return 0;
}
