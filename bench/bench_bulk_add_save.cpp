// Saving the bulk product entry on an account of 50,000 products (--products N to change it),
// WAL and synchronous FULL as the program runs.
//
// bulk_add_save: the writes of 5,000 new simple products with opening stock and prices, from
// the unit's begin to its commit (the check the save makes of its own included; no pause and no
// dialogs), against bare prepared INSERTs of the same product, movement and stock rows in one
// BEGIN IMMEDIATE. bulk_add_validate: the check of those 5,000 rows against bare SELECTs reading
// the stored names, codes and barcodes of products and variants once. Medians of 5 rounds each.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "bulk/BASave.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "records/Inventory.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <functional>
#include <vector>
#include <memory>

namespace {

// Times the program's save and check of a filled grid against the same work done in plain SQL, on
// one database file. The prepare step in main builds a new grid and its list of rows under a new
// round number, and the save closures read these through references, so it has to run before them.
// Nothing here removes rows between calls, so the tables grow, and the round number in the texts
// keeps each batch apart from the earlier ones. The check comes second and reads tables that
// already hold those batches.
constexpr int kRows = 5000;
// Raised by prepare, and read by the bare side too, whose prefixes keep the two sides apart within
// a round: NP5_0 against BP5_0.
int g_round = 0;

std::unique_ptr<_ActivityBulkAddState> makeGrid(int round)
{
    auto s = std::make_unique<_ActivityBulkAddState>(0);
    s->initState();
    s->_addRows(kRows);
    const BAColumn name = s->_nameColumn;
    const BAColumn code = *BAColumns::byKey(QStringLiteral("product_code"));
    const BAColumn bar = *BAColumns::byKey(QStringLiteral("bar_code"));
    const BAColumn buy = *BAColumns::byKey(QStringLiteral("buy_price"));
    const BAColumn sell = *BAColumns::byKey(QStringLiteral("sell_price"));
    const BAColumn stock = *BAColumns::byKey(QStringLiteral("__inventory"));
    // The flag is up for the whole loop, so every _set call runs under it, and it is down again
    // before the grid is handed out.
    s->_filling = true;
    for (int i = 0; i < s->rowCount(); ++i) {
        BARow &r = *s->row(i);
        const QString tag = QString::number(round) + QLatin1Char('_') + QString::number(i);
        s->_set(r, name, QStringLiteral("new product ") + tag);
        s->_set(r, code, QStringLiteral("NP") + tag);
        // Round 3, row 42 gives 99300042. Rounds cannot overlap while kRows stays below 100000,
        // and the product is an int, so the round has to stay below 21475.
        s->_set(r, bar, QStringLiteral("99") + QString::number(round * 100000 + i));
        s->_set(r, buy, QString::number(1000 + i));
        s->_set(r, sell, QString::number(1300 + i));
        // Runs from 1 to 40 and starts over (row 39 gets 40, row 40 gets 1), so no row is left
        // with zero stock.
        s->_set(r, stock, QString::number(1 + i % 40));
    }
    s->_filling = false;
    return s;
}

// Alternating rounds of ours and the bare side; the figures under the names the account is
// judged by.
void benchBulkAddSaveCompare(const char *name, const char *ratio, int repeats, const std::function<void()> &prepare,
                             const std::function<void()> &ours, const std::function<void()> &bare)
{
    // A side shorter than a sample can be timed in (the bare scan of the validation) is
    // repeated inside each sample, its preparation before every call.
    double prepareMs = 1e300, oursOnce = 1e300, bareOnce = 1e300;
    // The shorter of two trial runs is kept, so the extra cost of a first call does not distort
    // the number of calls per sample.
    for (int i = 0; i < 2; ++i) {
        prepareMs = std::min(prepareMs, measure::timeMs(prepare));
        oursOnce = std::min(oursOnce, measure::timeMs(ours));
        // Timing prepare above also readied our side; the bare side gets its own preparation here.
        // In the save section the two passes use up rounds 1 to 4, and sampling starts at round 5.
        prepare();
        bareOnce = std::min(bareOnce, measure::timeMs(bare));
    }
    const int oursCalls = measure::callsPerSample(oursOnce, prepareMs);
    const int bareCalls = measure::callsPerSample(bareOnce, prepareMs);
    std::vector<double> a, b;
    for (int i = 0; i < repeats; ++i) {
        // Both sides are sampled in the same pass, so the growth of the tables weighs on them
        // about equally.
        a.push_back(measure::sampleMs(prepare, ours, oursCalls));
        b.push_back(measure::sampleMs(prepare, bare, bareCalls));
    }
    if (oursCalls > 1 || bareCalls > 1)
        std::printf("%s_calls_per_sample %d calls\n%s_bare_calls_per_sample %d calls\n", name, oursCalls, name,
                    bareCalls);
    std::printf("%s %.3f ms\n", name, measure::median(a));
    std::printf("%s_bare %.3f ms\n", name, measure::median(b));
    // Above 1 means the program is slower than the bare side: medians of 30 ms and 20 ms print
    // 1.50.
    std::printf("ratio %s %.2f\n", ratio, measure::median(a) / measure::median(b));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Environment env;
    const QString user = QStringLiteral("bulk_add_save");
    bench::openAccount(user);
    int products = 50000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--products"));
    // With the flag as the last argument there is no value to read and the default stays; a value
    // that is not a number becomes 0.
    if (at >= 0 && at + 1 < args.size())
        products = args.at(at + 1).toInt();
    const fixture::Counts n = fixture::write(fixture::catalogueOptions(products));
    Inventory::mustUpdate();
    std::printf("products %lld count\nvariants %lld count\n", n.products, n.skus);
    std::fflush(stdout);
    bench::BareDb bare(LOAD_DB::dbFilePath(user));

    std::unique_ptr<_ActivityBulkAddState> grid;
    QList<BARow *> rows;
    const auto prepare = [&] {
        // The grid is replaced first and the row pointers are taken from the new one straight
        // after, so the two must be renewed together.
        grid = makeGrid(++g_round);
        rows = grid->_rowsToSave();
    };
    // Runs on across rounds, so no bare id comes twice. A product, its movement and its stock row
    // share one id.
    qint64 bareId = 9000000000;
    const auto bareSave = [&] {
        const QByteArray when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd - HH:mm:ss")).toUtf8();
        // Takes the write lock at once and puts all 15,000 rows under a single commit.
        bare.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < kRows; ++i) {
            const qint64 id = ++bareId;
            const QByteArray tag = QByteArray::number(g_round) + '_' + QByteArray::number(i);
            // Row 41 gets buy price 1041 and quantity 2: the movement stores the texts 1041.0 and
            // 2.0, the stock row the integer 2.
            const QByteArray name = "bare product " + tag, code = "BP" + tag,
                             barcode = "88" + QByteArray::number(g_round * 100000 + i),
                             buy = QByteArray::number(1000 + i), sell = QByteArray::number(1300 + i),
                             qty = QByteArray::number(1 + i % 40) + ".0", price = buy + ".0";
            sqlite3_stmt *p =
                bare.st("INSERT INTO product (product_id, is_advanced_product, insert_by_user, update_by_user, name, "
                        "product_code, bar_code, buy_price, sell_price, update_time_milli, insert_time_milli) "
                        "VALUES (?, '0', 'u', 'u', ?, ?, ?, ?, ?, 1, 1)");
            sqlite3_bind_int64(p, 1, id);
            // SQLITE_TRANSIENT makes SQLite copy the text, as these byte arrays end with the loop
            // pass; -1 reads up to the terminating zero.
            sqlite3_bind_text(p, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(p, 3, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(p, 4, barcode.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(p, 5, buy.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(p, 6, sell.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(p);
            sqlite3_stmt *m = bare.st(
                "INSERT INTO in_out (in_out_id, product_id, store_id, input, price, expiry_date, expiry_date_type, "
                "date_time, info, send_to_server, insert_by_user, update_by_user, update_time_milli, "
                "insert_time_milli, year) VALUES (?, ?, 1, ?, ?, '', 0, ?, 'opening', '0', 'u', 'u', 1, 1, 1)");
            sqlite3_bind_int64(m, 1, id);
            sqlite3_bind_int64(m, 2, id);
            sqlite3_bind_text(m, 3, qty.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m, 4, price.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m, 5, when.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(m);
            sqlite3_stmt *v = bare.st("INSERT INTO inventory (inventory_id, product_id, sku_id, store_id, input, "
                                      "output, sub_input, sub_output) VALUES (?, ?, 0, 1, ?, 0, 0, 0)");
            sqlite3_bind_int64(v, 1, id);
            sqlite3_bind_int64(v, 2, id);
            sqlite3_bind_int(v, 3, 1 + i % 40);
            sqlite3_step(v);
        }
        bare.exec("COMMIT");
    };
    benchBulkAddSaveCompare(
        "bulk_add_save_5000", "bulk_add_save", 5, prepare,
        [&] {
            BASave save(*grid);
            const BASaveOutcome out = save.write(rows);
            // A failed save ends the program with status 1, so no median is printed from rounds
            // that wrote nothing.
            if (!out.ok) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(out.error));
                std::exit(1);
            }
        },
        bareSave);

    // The preparation passed below is empty, so every validation call checks this one grid. Its
    // round number is new, so its texts differ from those saved above.
    prepare();
    benchBulkAddSaveCompare(
        "bulk_add_validate_5000", "bulk_add_validate", 5, [] {}, [&] { grid->_validate(rows); },
        [&] {
            qint64 seen = 0;
            sqlite3_stmt *p = bare.st("SELECT product_id, name, product_code, bar_code FROM product WHERE remove = 0");
            // Asking for the byte length makes SQLite fetch each text without the loop copying it.
            while (sqlite3_step(p) == SQLITE_ROW)
                seen += sqlite3_column_bytes(p, 1) + sqlite3_column_bytes(p, 2) + sqlite3_column_bytes(p, 3);
            sqlite3_stmt *s = bare.st("SELECT sku_id, sku_code, bar_code FROM sku WHERE remove = 0");
            while (sqlite3_step(s) == SQLITE_ROW)
                seen += sqlite3_column_bytes(s, 1) + sqlite3_column_bytes(s, 2);
            // A sum of lengths is not negative, so nothing is printed; the test only gives the sum
            // a use.
            if (seen < 0)
                std::printf("%lld\n", seen);
        });
    return 0;
}
