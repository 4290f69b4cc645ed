// The stock alerts' recount (products at or below their minimum stock, batches near expiry) on
// 50,000 products (a tenth advanced with three variants, a tenth with a minimum stock) and
// 20,000 input rows with expiry dates, the stock cache fresh: Report::refreshProductAlerts(true)
// against bare SQLite counting the same from one grouped read of the cache joined to the
// products and variants and one read of the qualifying movement rows with their products.
// The median of alternating repeats. --quick runs on a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/MyDate.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "records/Inventory.h"
#include "reports/ProductHelper.h"
#include "reports/Report.h"

#include <QCoreApplication>
#include <QDate>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using bench::BareDb;
using bench::bareNumber;

// The two totals of one bare recount, set against Report::lowInventoryCount and
// Report::expireSoonCount at the end of main.
struct BareCounts
{
    int low = 0, expiring = 0;
};

// Steps through three queries in turn: products by stock, variants by stock, then dated input
// rows. The first two add to the same low total; the third collects distinct ids, because one item
// can have several batches.
BareCounts bareCount(BareDb &b)
{
    BareCounts c;
    // The LEFT JOIN keeps a product without cache rows: its sums are NULL, which
    // sqlite3_column_double reads as 0, so it counts as having no stock.
    sqlite3_stmt *s =
        b.st("SELECT p.min_inventory, p.zarib, SUM(i.input) - SUM(i.output), SUM(i.sub_input) - SUM(i.sub_output) "
             "FROM product p LEFT JOIN inventory i ON i.product_id = p.product_id "
             "WHERE p.remove = 0 AND p.is_advanced_product != '1' AND p.min_inventory NOT IN ('', '0') "
             "GROUP BY p.id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const double min = bareNumber(s, 0), zarib = bareNumber(s, 1);
        // The SQL drops only the texts '' and '0'; a minimum that converts to zero from another
        // spelling is skipped here.
        if (min == 0)
            continue;
        // Sub-units are turned into main units before the comparison: with zarib 12, a main
        // balance of 3 and a sub balance of 6 give 3 + 6 / 12 = 3.5, which is low for a minimum of
        // 4. A zero zarib leaves the sub balance out and avoids the division.
        const double stock = sqlite3_column_double(s, 2) + (zarib != 0 ? sqlite3_column_double(s, 3) / zarib : 0);
        c.low += stock <= min;
    }
    // Variants are compared on the main balance alone, and the join needs both ids to match.
    s = b.st("SELECT s.min_inventory, SUM(i.input) - SUM(i.output) FROM sku s "
             "LEFT JOIN inventory i ON i.product_id = s.product_id AND i.sku_id = s.sku_id "
             "WHERE s.remove = 0 AND s.min_inventory NOT IN ('', '0') GROUP BY s.id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const double min = bareNumber(s, 0);
        c.low += min != 0 && sqlite3_column_double(s, 1) <= min;
    }

    // A row with sku_id below 1 belongs to the product itself. The last condition drops rows whose
    // variant is removed or absent, which the LEFT JOIN alone would keep.
    s = b.st("SELECT io.sku_id, io.product_id, io.expiry_date, io.expiry_date_type, p.min_expire, sk.min_expire "
             "FROM in_out io JOIN product p ON p.product_id = io.product_id AND p.remove = 0 "
             "LEFT JOIN sku sk ON sk.sku_id = io.sku_id AND sk.remove = 0 "
             "WHERE io.remove = 0 AND io.year = 0 AND io.expiry_date != '' AND io.is_finish != 1 AND io.input != '0' "
             "AND (io.sku_id < 1 OR sk.sku_id IS NOT NULL)");
    const QDate today = MyDate::now().date();
    // Rows share few distinct windows, so each limit date is converted once and then looked up.
    std::unordered_map<qint64, qint64> limits;
    std::unordered_set<qint64> variants, products;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 sku = sqlite3_column_int64(s, 0);
        const bool gregorian = sqlite3_column_int64(s, 3) != 0;
        const int window = int(bareNumber(s, sku >= 1 ? 5 : 4));
        // Packs window and calendar into one number: 30 days gives 60 for Jalali and 61 for
        // Gregorian, so the two calendars never share a limit.
        const qint64 key = qint64(window) * 2 + gregorian;
        auto it = limits.find(key);
        if (it == limits.end())
            it = limits
                     .emplace(key, MyDate::convertDateToLongDate(MyDate::dateText(
                                       today.addDays(window), gregorian ? MyDate::gregorian() : MyDate::jalali())))
                     .first;
        // Keeps only the digits, so 2025/03/09 becomes 20250309 and compares as a number with the
        // limit of the same calendar.
        qint64 expiry = 0;
        for (const unsigned char *t = sqlite3_column_text(s, 2); t && *t; ++t)
            if (*t >= '0' && *t <= '9')
                expiry = expiry * 10 + (*t - '0');
        // The limit day itself still counts, and so do dates already past.
        if (expiry > it->second)
            continue;
        // Separate sets, since a variant and a product may carry the same id number; repeated
        // batches of one item count once.
        if (sku >= 1)
            variants.insert(sku);
        else
            products.insert(sqlite3_column_int64(s, 1));
    }
    c.expiring = int(variants.size() + products.size());
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    try {
        bench::openAccount(QStringLiteral("alerts"));
        fixture::Options o;
        o.products = quick ? 5000 : 50000;
        o.persons = 20;
        o.invoices = 0;
        o.stores = 3;
        o.minInventoryEvery = 10;
        o.expiryMovements = quick ? 2000 : 20000;
        const fixture::Counts c = fixture::write(o);
        Inventory::mustUpdate(); // the cache fresh
        std::printf("products %lld count\n", c.products);
        std::printf("variants %lld count\n", c.skus);
        std::printf("min_inventory_items %lld count\n", c.minInventory);
        std::printf("expiry_movements %lld count\n", c.expiryMovements);
        std::fflush(stdout);

        // Opened after the fixture and the cache are written, so the bare queries find both in
        // place.
        BareDb bare(LOAD_DB::dbFilePath(QStringLiteral("alerts")), true);
        BareCounts b;
        // Each bare run overwrites b, so the last one supplies the counts checked below.
        measure::compare(
            "alerts_recount", 9, [] {}, [] { Report::refreshProductAlerts(true); }, [&] { b = bareCount(bare); });
        // The two halves of ours, for where the time goes.
        std::vector<double> low, expiring;
        for (int i = 0; i < 9; ++i) {
            low.push_back(measure::timeMs([] { ProductHelper::lowInventory(); }));
            expiring.push_back(measure::timeMs([] { ProductHelper::expireSoon(); }));
        }
        std::printf("alerts_low_part %.3f ms\n", measure::median(low));
        std::printf("alerts_expiry_part %.3f ms\n", measure::median(expiring));
        // Refills Report's counters just before they are printed and compared.
        Report::refreshProductAlerts(true);
        std::printf("alerts_low %d count\n", Report::lowInventoryCount);
        std::printf("alerts_low_bare %d count\n", b.low);
        std::printf("alerts_expiring %d count\n", Report::expireSoonCount);
        std::printf("alerts_expiring_bare %d count\n", b.expiring);
        DB::dispose();
        // Timings mean something only if both sides counted the same items, so a mismatch makes
        // the run exit with 1.
        if (b.low != Report::lowInventoryCount || b.expiring != Report::expireSoonCount) {
            std::fprintf(stderr, "the counts differ from the baseline's\n");
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
