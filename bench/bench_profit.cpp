// FIFO profit and stock value against bare reads of the same rows, same machine and run:
//   (a) Benefit::getProductBenefit of one product with 100,000 rows (inputs, sales, returns of
//       both kinds, some sub-unit rows) vs stepping through its rows in date order;
//   (b) getPersonBenefit of a customer with 2,000 invoices over 500 products vs reading those
//       invoices' lines and their products' rows;
//   (c) getProductFundInventory of every key of a 20,000-product fixture (the form for many
//       keys, as the stock-value report asks) vs one read of all their rows ordered by product;
//       --per-key also checks that both forms agree and times the keys valued one call each.
// Sizes times --scale (0.1 for a quick run); --plans prints the bare statements' query plans.

#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "product/Product.h"
#include "records/Benefit.h"
#include "schema/DBHelper.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Ends the whole process on an error, since timings over half-written rows would mean nothing.
void bareExec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "bare failed: %s\n", err);
        std::exit(1);
    }
}

// Steps a statement to its end, touching every column as text.
void stepAll(sqlite3_stmt *s)
{
    // Adding up the sizes makes SQLite produce every value and gives the reads a use. A NULL
    // column adds nothing.
    size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            bytes += size_t(sqlite3_column_bytes(s, c)) + (sqlite3_column_text(s, c) ? 1 : 0);
    // Reset, not finalized, so the caller can bind new values and step the same statement again in
    // the next repeat.
    sqlite3_reset(s);
    (void)bytes;
}

// bounded() leaves out its upper limit, so months run from 1 to 12, days from 1 to 29 and hours
// from 8 to 21. Every part is padded to two digits, as in "1402/03/09 - 14:05:00", which makes
// text order the same as date order.
std::string date(QRandomGenerator &rng)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "1402/%02u/%02u - %02u:%02u:00", rng.bounded(1u, 13u), rng.bounded(1u, 30u),
                  rng.bounded(8u, 22u), rng.bounded(60u));
    return buf;
}

// Writes movement rows through one prepared INSERT that is reused for all of them. Variant 0,
// store 1 and year 0 are fixed in the statement, and year 0 is what the bare reads bind.
class RowWriter
{
public:
    // The in_out table must already exist, because preparing the statement looks it up.
    explicit RowWriter(sqlite3 *db)
    {
        sqlite3_prepare_v2(
            db,
            "INSERT INTO in_out (in_out_id, product_id, sku_id, store_id, buy_sell_id, person_id, input, output, "
            "price, is_sub, back_buy_sell_id, back_attach_id, date_time, year) "
            "VALUES (?, ?, 0, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
            -1, &m_st, nullptr);
    }
    // Has to run before the connection is closed, as sqlite3_close refuses while a statement is
    // still open. The block around the writer in main sees to that.
    ~RowWriter() { sqlite3_finalize(m_st); }
    // Returns the new row's id, so that a later return can name the row it gives back through the
    // attach argument.
    qint64 put(qint64 product, qint64 invoice, qint64 person, double in, double out, double price, bool sub,
               qint64 back, qint64 attach, const std::string &when)
    {
        const qint64 id = m_next++;
        sqlite3_bind_int64(m_st, 1, id);
        sqlite3_bind_int64(m_st, 2, product);
        sqlite3_bind_int64(m_st, 3, invoice);
        sqlite3_bind_int64(m_st, 4, person);
        // The amounts are stored as text: an input of 12 is bound as "12.000000".
        const std::string i = std::to_string(in), o = std::to_string(out), p = std::to_string(price);
        // SQLITE_TRANSIENT makes SQLite take its own copy. The strings die when this method
        // returns, while the binding lasts until the next one replaces it.
        sqlite3_bind_text(m_st, 5, i.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_st, 6, o.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_st, 7, p.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_st, 8, sub ? 1 : 0);
        sqlite3_bind_int64(m_st, 9, back);
        sqlite3_bind_int64(m_st, 10, attach);
        sqlite3_bind_text(m_st, 11, when.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(m_st);
        // A statement has to be reset before it can be bound again. Each call binds all eleven
        // parameters, so no value of the previous row is carried over.
        sqlite3_reset(m_st);
        return id;
    }

private:
    sqlite3_stmt *m_st = nullptr;
    // The ids start beyond the 32-bit range and must stay in 64-bit variables wherever they are
    // passed on.
    qint64 m_next = 7000000000LL;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double scale = 1;
    const QStringList args = app.arguments();
    // The loop stops one short of the end so that a value always follows the option. A value that
    // is not a number reads as 0, which brings every size down to 1.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toDouble();
    // Rounds and never goes below one: at scale 0.1 the 2,000 invoices become 200.
    const auto scaled = [scale](double n) { return std::max(1, int(std::lround(n * scale))); };

    // The folders named by these variables are pointed at a temporary directory before anything is
    // created. QTemporaryDir deletes it when main returns.
    QTemporaryDir dir;
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, dir.path().toUtf8());
    qputenv("KESTROVA_SETTINGS", (dir.path() + QStringLiteral("/kestrova.ini")).toUtf8());
    const QString user = QStringLiteral("bench");
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("bench"));
    DB::setUserNameSource([user] { return user; });
    // Year 0 matches the year written into the rows and bound by the bare statements.
    DB::setCurrentYearSource([] { return qint64(0); });
    Sync::setStartHandler([] {});

    // Comes before the bare connection, which is opened without the create flag and so needs an
    // existing file.
    DBHelper::createFoldersAndDB();
    fixture::Options o;
    o.products = scaled(20000);
    o.persons = 100;
    o.invoices = scaled(2000);
    o.stores = 5;
    o.movements = scaled(200000);
    fixture::write(o);
    // Gives one product in ten a zarib, so that part of the fixture has a unit conversion to work
    // through.
    DB::db().exec(QStringLiteral("UPDATE product SET zarib = '12' WHERE id % 10 = 3"));

    sqlite3 *bare = nullptr;
    sqlite3_open_v2(LOAD_DB::dbFilePath(user).toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    // A second connection to the same file: it waits up to 20 seconds for a lock to clear instead
    // of failing at once.
    sqlite3_busy_timeout(bare, 20000);
    // The fixed seed gives the same rows on every run at the same scale.
    QRandomGenerator rng(7);

    // (a) one product with 100,000 rows.
    const qint64 big = 900000001;
    const qint64 customer = 900000002;
    // One transaction around all the inserts. Without it each row would be committed to disk
    // separately.
    bareExec(bare, "BEGIN");
    {
        bareExec(bare, "INSERT INTO product (product_id, name, zarib) VALUES (900000001, 'bench', '12')");
        RowWriter w(bare);
        const int rows = scaled(100000);
        qint64 lastIn = 0, lastOut = 0;
        for (int i = 0; i < rows; ++i) {
            // Of every hundred draws about 40 are inputs, 56 sales, 2 returns of a sale and 2
            // returns of an input. Draws 0 to 3 and 93 to 95 are in sub units. A sale return drawn
            // before the first sale falls through to the input return, and with no input yet
            // either, no row is written.
            const quint32 k = rng.bounded(100u);
            // The dates are random, so date order differs from insertion order and the sort in the
            // reads has real work to do.
            const std::string when = date(rng);
            if (k < 40)
                lastIn = w.put(big, 0, 0, rng.bounded(1u, 50u), 0, rng.bounded(90u, 120u), k < 4, 0, 0, when);
            else if (k < 96)
                lastOut = w.put(big, 0, 0, 0, rng.bounded(1u, 30u), rng.bounded(130u, 160u), k > 92, 0, 0, when);
            else if (k < 98 && lastOut)
                w.put(big, 0, 0, 1, 0, 140, false, 1, lastOut, when);
            else if (lastIn)
                w.put(big, 0, 0, 0, 1, 100, false, 1, lastIn, when);
        }
        // (b) a customer with 2,000 invoices over 500 products.
        std::vector<qint64> products;
        // The invoice lines below pick from this list by random index, so it must hold at least
        // one product.
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bare,
                           "SELECT product_id FROM product WHERE is_advanced_product = 0 AND remove = 0 LIMIT 500", -1,
                           &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            products.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        sqlite3_prepare_v2(
            bare,
            "INSERT INTO buy_sell (buy_sell_id, buyer_id, seller_id, off, off_percent, amount, date_time, year) "
            "VALUES (?, ?, -1, '10', '0', '0', ?, 0)",
            -1, &s, nullptr);
        // Each invoice is sold by -1 to the customer and gets three lines with its own date. At
        // full scale that makes 6,000 lines.
        for (int i = 0; i < scaled(2000); ++i) {
            const qint64 invoice = 800000000 + i;
            const std::string when = date(rng);
            sqlite3_bind_int64(s, 1, invoice);
            sqlite3_bind_int64(s, 2, customer);
            sqlite3_bind_text(s, 3, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
            for (int l = 0; l < 3; ++l)
                w.put(products[rng.bounded(quint32(products.size()))], invoice, customer, 0, rng.bounded(1u, 5u),
                      rng.bounded(100u, 300u), false, 0, 0, when);
        }
        sqlite3_finalize(s);
    }
    bareExec(bare, "COMMIT");

    // Used by both the single-product and the customer comparison. Rows with the same date come in
    // id order.
    sqlite3_stmt *productRows = nullptr;
    sqlite3_prepare_v2(bare,
                       "SELECT in_out_id, input, output, price, is_sub, date_time, back_attach_id FROM in_out "
                       "WHERE product_id = ? AND year = ? AND remove = 0 ORDER BY date_time, id",
                       -1, &productRows, nullptr);
    // The bare statements' plans go to stderr, apart from the results. The fourth column of
    // EXPLAIN QUERY PLAN holds the readable step.
    if (args.contains(QLatin1String("--plans"))) {
        for (
            const char *sql :
            {"SELECT in_out_id, input, output, price, is_sub, date_time, back_attach_id FROM in_out "
             "WHERE product_id = ? AND year = ? AND remove = 0 ORDER BY date_time, id",
             "SELECT buy_sell_id, off, off_percent, amount FROM buy_sell WHERE buyer_id = ? AND remove = 0 AND year = ?",
             "SELECT in_out_id, product_id, output, price FROM in_out INDEXED BY idx_in_out_buy_sell_remove "
             "WHERE buy_sell_id = ? AND remove = 0 AND year = ? ORDER BY product_id"}) {
            sqlite3_stmt *plan = nullptr;
            sqlite3_prepare_v2(bare, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &plan, nullptr);
            std::fprintf(stderr, "plan of %s\n", sql);
            while (sqlite3_step(plan) == SQLITE_ROW)
                std::fprintf(stderr, "  %s\n", reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
            sqlite3_finalize(plan);
        }
    }
    measure::compare(
        "profit_product_100k", 5, [] {}, [&] { (void)Benefit::getProductBenefit(big, QStringLiteral("product")); },
        [&] {
            sqlite3_bind_int64(productRows, 1, big);
            sqlite3_bind_int64(productRows, 2, 0);
            stepAll(productRows);
        });

    sqlite3_stmt *lines = nullptr, *invoices = nullptr;
    sqlite3_prepare_v2(
        bare,
        "SELECT buy_sell_id, off, off_percent, amount FROM buy_sell WHERE buyer_id = ? AND remove = 0 AND year = ?", -1,
        &invoices, nullptr);
    // Through the invoice's own index, as the program reads them: left to itself SQLite (no
    // statistics) takes the year's index and walks the whole year once per invoice.
    sqlite3_prepare_v2(bare,
                       "SELECT in_out_id, product_id, output, price FROM in_out INDEXED BY idx_in_out_buy_sell_remove "
                       "WHERE buy_sell_id = ? AND remove = 0 AND year = ? ORDER BY product_id",
                       -1, &lines, nullptr);
    // The bare side works in three steps: the customer's invoices, the product of each of their
    // lines, then every row of each product found.
    measure::compare(
        "profit_person", 5, [] {}, [&] { (void)Benefit().getPersonBenefit(customer); },
        [&] {
            std::vector<qint64> ids, seen;
            // The year bound, as the program binds it: written as a literal it would steer the
            // plan to the year's index and walk the whole year once per invoice.
            sqlite3_bind_int64(invoices, 1, customer);
            sqlite3_bind_int64(invoices, 2, 0);
            while (sqlite3_step(invoices) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(invoices, 0));
            sqlite3_reset(invoices);
            for (qint64 id : ids) {
                sqlite3_bind_int64(lines, 1, id);
                sqlite3_bind_int64(lines, 2, 0);
                while (sqlite3_step(lines) == SQLITE_ROW)
                    seen.push_back(sqlite3_column_int64(lines, 1));
                sqlite3_reset(lines);
            }
            // unique() drops only neighbouring duplicates, so the ids are sorted first. The 6,000
            // lines then shrink to at most 500 products, each read once.
            std::sort(seen.begin(), seen.end());
            seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
            for (qint64 p : seen) {
                sqlite3_bind_int64(productRows, 1, p);
                sqlite3_bind_int64(productRows, 2, 0);
                stepAll(productRows);
            }
        });

    // The same list goes to both forms of the calculation, and a value is matched to its key by
    // position.
    const QStringList keys = Product::product_and_sku();
    sqlite3_stmt *allRows = nullptr;
    sqlite3_prepare_v2(bare,
                       "SELECT product_id, sku_id, in_out_id, input, output, price, is_sub, date_time FROM in_out "
                       "WHERE remove = 0 AND year = 0 ORDER BY product_id",
                       -1, &allRows, nullptr);
    std::printf("stock_value_keys %lld keys\n", qint64(keys.size()));
    measure::compare(
        "stock_value_all", 3, [] {},
        [&] {
            double total = 0;
            for (double v : Benefit().getProductFundInventory(keys))
                total += v;
            (void)total;
        },
        [&] { stepAll(allRows); });
    // The comparison is exact, with no tolerance. The number of differing keys is printed and
    // leaves the exit code as it is.
    if (args.contains(QLatin1String("--per-key"))) {
        // Both forms must give every key the same value.
        const QList<double> many = Benefit().getProductFundInventory(keys);
        Benefit b;
        int differing = 0;
        for (qsizetype i = 0; i < keys.size(); ++i)
            differing += many.at(i) != b.getProductFundInventory(keys.at(i)) ? 1 : 0;
        std::printf("stock_value_keys_differing %d keys\n", differing);
        measure::compare(
            "stock_value_per_key", 3, [] {},
            [&] {
                // A new calculator in each repeat, so nothing one repeat has gathered can shorten
                // the next.
                Benefit b;
                double total = 0;
                for (const QString &k : keys)
                    total += b.getProductFundInventory(k);
                (void)total;
            },
            [&] { stepAll(allRows); });
    }

    // All statements are finalized before sqlite3_close, which otherwise leaves the connection
    // open.
    sqlite3_finalize(productRows);
    sqlite3_finalize(lines);
    sqlite3_finalize(invoices);
    sqlite3_finalize(allRows);
    sqlite3_close(bare);
    DB::dispose();
    return 0;
}
