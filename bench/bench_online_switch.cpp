// The bulk on-line switch of the shop settings on 50,000 products (a tenth advanced with
// variants, a third of the goods on line at the start): the switch's writes for a choice that
// turns about half of the goods over, against bare SQLite reading the same rows and running a
// prepared UPDATE (the same stamps) for each changed row in one transaction. Both sides start
// every round from the same flags. The median of alternating repeats. --quick: a tenth.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "shop/OnlineShopSettingsForm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using bench::BareDb;

// One row shape for both tables: other holds is_advanced_product for a product and the owning
// product_id for a variant.
struct BareFlag
{
    qint64 id = 0, other = 0;
    bool online = false;
};

// The query must give id, other and flag in that order. The flag is read as an integer, so a
// stored text '1' counts as on and NULL as off.
std::vector<BareFlag> bareRead(BareDb &b, const char *sql)
{
    std::vector<BareFlag> out;
    sqlite3_stmt *s = b.st(sql);
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2) == 1});
    return out;
}

void bareWrite(BareDb &b, bool sku, qint64 id, bool on, qint64 now, const std::string &user)
{
    sqlite3_stmt *s = b.st(sku ? "UPDATE sku SET is_online = ?, send_to_server = '0', update_time_milli = ?, "
                                 "update_by_user = ? WHERE sku_id = ?"
                               : "UPDATE product SET is_online = ?, send_to_server = '0', update_time_milli = ?, "
                                 "update_by_user = ? WHERE product_id = ?");
    // SQLITE_STATIC makes SQLite keep the pointer without copying; the literals and the caller's
    // user text both outlive the step.
    sqlite3_bind_text(s, 1, on ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, now);
    sqlite3_bind_text(s, 3, user.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(s, 4, id);
    if (sqlite3_step(s) != SQLITE_DONE) {
        std::fprintf(stderr, "bare update failed\n");
        std::exit(1);
    }
}

// The same steps with bare calls: read both tables once, write the changed flags.
int bareSwitch(BareDb &b, const std::unordered_set<std::string> &chosen, const std::string &user)
{
    int written = 0;
    // Taken once, so all rows changed in one pass carry the same time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // IMMEDIATE takes the write lock before the reading, so no other connection can change a flag
    // between the read and its update.
    b.exec("BEGIN IMMEDIATE");
    std::vector<BareFlag> products =
        bareRead(b, "SELECT product_id, is_advanced_product, is_online FROM product WHERE remove = 0 ORDER BY id");
    const std::vector<BareFlag> skus =
        bareRead(b, "SELECT sku_id, product_id, is_online FROM sku WHERE remove = 0 ORDER BY id");
    for (BareFlag &p : products) {
        // The key is the table's word followed by the id, as in product12, and must match the keys
        // built in main.
        const bool want = chosen.count("product" + std::to_string(p.id)) > 0;
        if (want != p.online) {
            bareWrite(b, false, p.id, want, now, user);
            // The copy in memory follows the write, because the last loop compares against it
            // again.
            p.online = want;
            ++written;
        }
    }
    std::unordered_set<qint64> withVariant;
    for (const BareFlag &s : skus) {
        const bool want = chosen.count("sku" + std::to_string(s.id)) > 0;
        if (want != s.online) {
            bareWrite(b, true, s.id, want, now, user);
            ++written;
        }
        // Stands outside the test for a change: a chosen variant that was already on line still
        // counts for its product.
        if (want)
            withVariant.insert(s.other);
    }
    // An advanced product ends up on line only if one of its variants is chosen, whatever its own
    // key says. Say product 8 is off and chosen, but its sole variant, 5, is not: the first loop
    // turns it on, this one turns it off again, and written grows by two. The result counts
    // updates, not distinct rows.
    for (const BareFlag &p : products) {
        if (p.other != 1)
            continue;
        const bool want = withVariant.count(p.id) > 0;
        if (want != p.online) {
            bareWrite(b, false, p.id, want, now, user);
            ++written;
        }
    }
    b.exec("COMMIT");
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const QString user = QStringLiteral("bonline");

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

        // Opens the file the fixture was just written to, so both sides work on the same tables.
        BareDb bare(LOAD_DB::dbFilePath(user));
        // The choice: every product and variant of an even id.
        QSet<QString> chosen;
        std::unordered_set<std::string> chosenBare;
        // The two zeros only fill the other columns bareRead expects.
        for (const BareFlag &r : bareRead(bare, "SELECT product_id, 0, 0 FROM product WHERE product_id % 2 = 0"))
            chosen.insert(QStringLiteral("product%1").arg(r.id));
        for (const BareFlag &r : bareRead(bare, "SELECT sku_id, 0, 0 FROM sku WHERE sku_id % 2 = 0"))
            chosen.insert(QStringLiteral("sku%1").arg(r.id));
        // The baseline gets its own copy of the keys as std::string, made here so that the
        // conversion is not timed.
        for (const QString &k : std::as_const(chosen))
            chosenBare.insert(k.toStdString());
        // Goes by the row id, while the choice goes by product_id and sku_id. Were the two equal,
        // rows 1 to 6 would start with 3 and 6 on and 2, 4 and 6 chosen, so 2, 3 and 4 change:
        // half. Only the flag is put back, not the stamps.
        const auto reset = [&bare] {
            bare.exec("UPDATE product SET is_online = CASE WHEN id % 3 = 0 THEN '1' ELSE '0' END");
            bare.exec("UPDATE sku SET is_online = CASE WHEN id % 3 = 0 THEN '1' ELSE '0' END");
        };
        int written = 0, writtenBare = 0;
        const std::string userText = user.toStdString();
        measure::compare(
            "online_switch", quick ? 3 : 5, reset,
            [&] {
                const OnlineSwitch::Outcome r = OnlineSwitch::apply(chosen);
                // A failed switch would leave a meaningless time, so the whole bench ends.
                if (!r.ok) {
                    std::fprintf(stderr, "switch failed: %s\n", qPrintable(r.error));
                    std::exit(1);
                }
                written = r.written;
            },
            [&] { writtenBare = bareSwitch(bare, chosenBare, userText); });
        // Both counts come from the last round of each side and show whether the two did the same
        // amount of writing.
        std::printf("rows_written %d count\n", written);
        std::printf("rows_written_bare %d count\n", writtenBare);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_online_switch: %s\n", e.what());
        return 1;
    }
    return 0;
}
