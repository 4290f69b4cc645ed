// The bulk price change on 50,000 products (a tenth advanced with three variants):
//   (a) loadProducts vs bare SQLite reading the same columns of both tables;
//   (b) +10 % on the sell price of every listed row, saved (the unit of work, the stored prices
//       read and compared, the writes with their stamps, the reload after the save) vs bare
//       prepared UPDATEs writing the same values and stamps in one transaction: the row stamps
//       and each written row's picture fetch time, which a user's write sets.
// The median of several alternating repeats. --quick runs on a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/KeyValue.h"
#include "db/LOAD_DB.h"
#include "product/ProductPriceChange.h"

#include <QCoreApplication>
#include <QDateTime>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::BareDb;
using bench::bareNumber;

struct BareRow
{
    qint64 productId = 0, skuId = 0;
    std::string name, unit;
    double prices[6] = {0, 0, 0, 0, 0, 0};
    int zarib = 0;
};

std::string text(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char *>(t) : std::string();
}

std::vector<BareRow> bareLoad(BareDb &b)
{
    std::vector<BareRow> out;
    sqlite3_stmt *s =
        b.st("SELECT product_id, name, buy_price, sell_price, sell_price2, buy_price_sub, sell_price_sub, "
             "sell_price_sub2, zarib, unit, unit_sub, is_advanced_product FROM product WHERE remove = 0 ORDER BY id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (sqlite3_column_int(s, 11) == 1)
            continue;
        BareRow r;
        r.productId = sqlite3_column_int64(s, 0);
        r.name = text(s, 1);
        for (int i = 0; i < 6; ++i)
            r.prices[i] = bareNumber(s, 2 + i);
        r.zarib = int(bareNumber(s, 8));
        r.unit = text(s, 9);
        out.push_back(std::move(r));
    }
    s = b.st(
        "SELECT product_id, sku_id, name, buy_price, sell_price, sell_price2 FROM sku WHERE remove = 0 ORDER BY id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        BareRow r;
        r.productId = sqlite3_column_int64(s, 0);
        r.skuId = sqlite3_column_int64(s, 1);
        r.name = text(s, 2);
        for (int i = 0; i < 3; ++i)
            r.prices[i] = bareNumber(s, 3 + i);
        out.push_back(std::move(r));
    }
    return out;
}

struct Write
{
    bool sku = false;
    qint64 id = 0;
    std::string price, priceSub; // priceSub empty: the row has no sub-unit
    std::string picture; // the row's picture name, whose fetch time a user's write sets
};

// The same values and stamps as the save writes, in one transaction of prepared UPDATEs.
void bareSave(BareDb &b, const std::vector<Write> &writes, const std::string &user)
{
    b.exec("BEGIN IMMEDIATE");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const Write &w : writes) {
        sqlite3_stmt *s = w.sku ? b.st("UPDATE sku SET sell_price = ?, send_to_server = '0', update_time_milli = ?, "
                                       "update_by_user = ? WHERE sku_id = ?")
                          : w.priceSub.empty()
                              ? b.st("UPDATE product SET sell_price = ?, send_to_server = '0', update_time_milli = ?, "
                                     "update_by_user = ? WHERE product_id = ?")
                              : b.st("UPDATE product SET sell_price = ?, sell_price_sub = ?, send_to_server = '0', "
                                     "update_time_milli = ?, update_by_user = ? WHERE product_id = ?");
        int n = 1;
        sqlite3_bind_text(s, n++, w.price.c_str(), -1, SQLITE_STATIC);
        if (!w.sku && !w.priceSub.empty())
            sqlite3_bind_text(s, n++, w.priceSub.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, n++, now);
        sqlite3_bind_text(s, n++, user.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, n++, w.id);
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "bare update failed\n");
            std::exit(1);
        }
        // The picture's fetch time: the row of that name, else a new one.
        s = b.st("UPDATE img SET updated = ? WHERE name = ?");
        sqlite3_bind_int64(s, 1, now);
        sqlite3_bind_text(s, 2, w.picture.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "bare picture time failed\n");
            std::exit(1);
        }
        if (sqlite3_changes(sqlite3_db_handle(s)) == 0) {
            s = b.st("INSERT INTO img (name, updated) VALUES (?, ?)");
            sqlite3_bind_text(s, 1, w.picture.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, now);
            if (sqlite3_step(s) != SQLITE_DONE) {
                std::fprintf(stderr, "bare picture time failed\n");
                std::exit(1);
            }
        }
    }
    b.exec("COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const QString user = QStringLiteral("bprice");

    try {
        bench::openAccount(user);
        fixture::Options o;
        o.products = quick ? 5000 : 50000;
        o.persons = 10;
        o.invoices = 0;
        const fixture::Counts c = fixture::write(o);
        std::printf("products %lld count\n", c.products);
        std::printf("variants %lld count\n", c.skus);
        std::fflush(stdout);

        BareDb bare(LOAD_DB::dbFilePath(user));
        ProductPriceChange change;
        size_t sink = 0;
        measure::compare(
            "bulk_price_load", quick ? 5 : 7, [] {},
            [&] {
                change.loadProducts(std::nullopt);
                sink += change.rows().size();
            },
            [&] { sink += bareLoad(bare).size(); });
        std::printf("rows %lld count\n", qint64(change.rows().size()));

        change.controls.priceField = ProductPriceChange::SellPrice;
        change.controls.changeType = ProductPriceChange::Percent;
        change.controls.direction = 1;
        change.controls.percent = QStringLiteral("10");
        change.loadProducts(std::nullopt);
        // Each round raises every price again, so every row is written by both sides. The bare
        // side gets the values worked out beforehand: it only writes.
        std::vector<Write> writes;
        const std::string userText = user.toStdString();
        int written = 0;
        measure::compare(
            "bulk_price_save", quick ? 3 : 5,
            [&] {
                change.loadProducts(std::nullopt);
                writes.clear();
                for (const ProductPriceChange::Struct &r : change.rows()) {
                    Write w;
                    w.sku = r.isVariant();
                    w.id = w.sku ? r.skuId : r.productId;
                    w.picture = (w.sku ? "sku_" : "product_") + std::to_string(w.id);
                    w.price = KeyValue::doubleText(change.calculatePrice(r, false)).toStdString();
                    if (!w.sku && r.hasSubUnit)
                        w.priceSub = KeyValue::doubleText(change.calculatePrice(r, true)).toStdString();
                    writes.push_back(std::move(w));
                }
            },
            [&] {
                const ProductPriceChange::SaveResult r = change.saveList();
                if (!r.ok) {
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(r.error));
                    std::exit(1);
                }
                written = r.count;
            },
            [&] { bareSave(bare, writes, userText); });
        std::printf("rows_written %d count\n", written);
        std::printf("sink %zu count\n", sink);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_bulk_price: %s\n", e.what());
        return 1;
    }
    return 0;
}
