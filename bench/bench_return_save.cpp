// The return editor's save against bare SQLite on the same file, on a fixture of 100,000
// invoices (1,000 products, 300 persons; --quick: 10,000 invoices):
//   return_save: a new return of 100 lines, each returning one unit of another sale line of one
//     customer, the stock cache fresh: from the form's save to its commit (the person check, the
//     over-return check inside the unit, the header, the lines, the flags and each product's
//     stock), against one BEGIN IMMEDIATE ... COMMIT running the same statements: what the sale
//     lines hold and what earlier returns took of them (one statement each for all lines), the
//     inserts, each product's grouped stock and the flags.
// Each figure is the median of several repeats; every repeat's return is deleted outside the
// timed part, so that each one finds the same lines, and the balance worker is waited for there.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/DbWorker.h"
#include "db/LOAD_DB.h"
#include "lineitems/ListMaker.h"
#include "records/Inventory.h"
#include "returns/ActivityAddOrEditProductBackState.h"

#include <QCoreApplication>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using Bare = bench::BareDb;

// Keeps only the latest message, for the report when a save does not close the form. A question's
// callback is dropped, never run, so nothing that waits for an answer goes on.
class Silent : public BuySellPrompts
{
public:
    QString said;
    void message(const QString &text) override { said = text; }
    void ask(const QString &, const QString &, const QString &, const QString &, std::function<void()>) override { }
    void snack(const QString &) override { }
};

// Filled by position from the columns of the query for the sold lines, so the order of the fields
// here has to match that SELECT.
struct SoldLine
{
    qint64 id = 0;
    qint64 product = 0;
    qint64 store = 0;
    double price = 0;
};

// Recomputes a product's stock from its in_out rows and overwrites the totals instead of adding to
// them, so a repeat does not build on the figures of the one before. A store with inputs 10 and 1
// and an output of 4 gets input 11, output 4.
void bareStock(Bare &bare, qint64 product)
{
    sqlite3_stmt *s = bare.st("SELECT store_id, sum(CAST(input AS REAL)), sum(CAST(output AS REAL)) FROM in_out WHERE "
                              "product_id = ? AND year = 0 AND remove = 0 GROUP BY store_id");
    sqlite3_bind_int64(s, 1, product);
    // The grouped rows are collected first, so the SELECT has run to its end before the first
    // UPDATE starts.
    std::vector<std::tuple<qint64, double, double>> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2));
    for (auto [store, in, out] : rows) {
        // Changes existing rows only: a store without an inventory row for this product and sku 0
        // gets none here.
        sqlite3_stmt *u =
            bare.st("UPDATE inventory SET input = ?, output = ? WHERE product_id = ? AND sku_id = 0 AND store_id = ?");
        sqlite3_bind_double(u, 1, in);
        sqlite3_bind_double(u, 2, out);
        sqlite3_bind_int64(u, 3, product);
        sqlite3_bind_int64(u, 4, store);
        sqlite3_step(u);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    try {
        bench::openAccount(QStringLiteral("return_save"));
        fixture::Options o;
        o.invoices = quick ? 10000 : 100000;
        const fixture::Counts n = fixture::write(o);
        std::printf("invoices %lld count\n", n.invoices);
        Inventory::updateAllInventory();

        // The customer with the most product lines sold, and 100 of those lines that no return
        // took anything of yet.
        qint64 customer = 0;
        {
            // The count here is looser than the next query's filter, which also drops sub-unit
            // lines, outputs under 1 and lines already returned, so a customer's usable lines can
            // be fewer than this count.
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT b.buyer_id FROM in_out l JOIN buy_sell b ON b.buy_sell_id = l.buy_sell_id WHERE b.seller_id = -1 "
                "AND b.buyer_id > 0 AND b.remove = 0 AND l.remove = 0 AND l.product_id > 0 AND IFNULL(l.sku_id, 0) = 0 "
                "GROUP BY b.buyer_id ORDER BY count(*) DESC LIMIT 1"));
            if (st.step())
                customer = st.int64(0);
        }
        QList<SoldLine> sold;
        {
            // An output of at least 1 and no live return attached mean that one unit can be taken
            // back from every line picked. The order by id makes the LIMIT pick the same lines on
            // each run over the same data.
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT l.in_out_id, l.product_id, l.store_id, l.price FROM in_out l JOIN buy_sell b ON b.buy_sell_id = l.buy_sell_id "
                "WHERE b.buyer_id = ? AND b.seller_id = -1 AND b.remove = 0 AND l.remove = 0 AND l.product_id > 0 "
                "AND IFNULL(l.sku_id, 0) = 0 AND IFNULL(l.is_sub, 0) = 0 AND CAST(l.output AS REAL) >= 1 "
                "AND NOT EXISTS (SELECT 1 FROM in_out r WHERE r.back_attach_id = l.in_out_id AND r.remove = 0) "
                "ORDER BY l.id LIMIT 100"));
            st.bind(1, customer);
            while (st.step())
                sold.append({st.int64(0), st.int64(1), st.int64(2), Test::tDouble(st.text(3))});
        }
        // Printed ahead of the check below, so the number is seen even when the run stops there.
        std::printf("return_lines %lld count\n", qint64(sold.size()));
        // The small fixture may give fewer lines; the full one must give them all.
        if (sold.size() < (quick ? 10 : 100))
            throw std::runtime_error("the fixture has too few sale lines for one customer");

        // Declared before the form that gets its address, so it is destroyed after it, also when
        // an exception unwinds the block.
        Silent silent;
        Bare bare(LOAD_DB::dbFilePath(QStringLiteral("return_save")));
        // A JSON array lets one bound parameter carry all the ids for json_each. The size is 1
        // while only the bracket is there, so the first id gets no comma: 12 and 40 give [12,40].
        QString ids = QStringLiteral("[");
        for (const SoldLine &s : sold)
            ids += (ids.size() > 1 ? QStringLiteral(",") : QString()) + QString::number(s.id);
        ids += u']';
        // Bound below with SQLITE_STATIC, which makes SQLite read this buffer in place, so it must
        // stay alive and unchanged while those statements run.
        const std::string idsText = ids.toStdString();

        // Id of the return now in the file, set by both sides so that one cleanup serves either; 0
        // means there is nothing to delete.
        qint64 lastReturn = 0;
        const auto forget = [&] {
            DbWorker::waitForAll();
            if (lastReturn == 0)
                return;
            sqlite3_stmt *s = bare.st("DELETE FROM in_out WHERE back_buy_sell_id = ?");
            sqlite3_bind_int64(s, 1, lastReturn);
            sqlite3_step(s);
            s = bare.st("DELETE FROM back_buy_sell WHERE back_buy_sell_id = ?");
            sqlite3_bind_int64(s, 1, lastReturn);
            sqlite3_step(s);
            lastReturn = 0;
        };
        // Held outside the lambdas because the setup builds the form and the timed part saves it.
        std::unique_ptr<ActivityAddOrEditProductBackState> form;
        measure::compare(
            "return_save", quick ? 7 : 15,
            [&] {
                forget();
                // The new form is built before the assignment destroys the previous one; both fall
                // in the setup, not in the timed save.
                form = std::make_unique<ActivityAddOrEditProductBackState>(
                    ProductBackArgs{.buyer_id = customer, .seller_id = -1}, &silent);
                form->initState();
                for (const SoldLine &s : sold) {
                    auto l = std::make_shared<ListStruct>();
                    l->product_id = s.product;
                    l->name = QStringLiteral("کالا");
                    l->fee = s.price;
                    l->count = 1;
                    l->store_id = s.store;
                    // Ties the returned line to the sale line it takes from; the bare side writes
                    // the same id into back_attach_id.
                    l->back_attach_id = s.id;
                    form->listMaker->lines.append(l);
                }
            },
            [&] {
                form->save();
                // A form still open after the save counts as a failure; it is reported, but the
                // run goes on.
                if (!form->closed)
                    std::fprintf(stderr, "the return was not saved: %s\n", qPrintable(silent.said));
                lastReturn = form->widget.back_buy_sell_id;
            },
            [&] {
                const qint64 id = DB::generateRandomNumber(QStringLiteral("back_buy_sell"));
                lastReturn = id;
                // Takes the write lock at once, so no other connection can write between the
                // checks and the inserts.
                bare.exec("BEGIN IMMEDIATE");
                // The unary plus keeps SQLite from using an index on remove, which leaves the
                // lookup to in_out_id.
                sqlite3_stmt *s = bare.st("SELECT in_out_id, input, output FROM in_out WHERE in_out_id IN "
                                          "(SELECT value FROM json_each(?)) AND +remove = 0");
                sqlite3_bind_text(s, 1, idsText.c_str(), -1, SQLITE_STATIC);
                // One total over all the lines: outputs of 2, 5 and 1 give 8, and whatever earlier
                // returns took is subtracted from it next.
                double held = 0;
                while (sqlite3_step(s) == SQLITE_ROW)
                    held += sqlite3_column_double(s, 2);
                s = bare.st("SELECT back_attach_id, input, output FROM in_out WHERE back_attach_id IN "
                            "(SELECT value FROM json_each(?)) AND +remove = 0");
                sqlite3_bind_text(s, 1, idsText.c_str(), -1, SQLITE_STATIC);
                while (sqlite3_step(s) == SQLITE_ROW)
                    held -= sqlite3_column_double(s, 1);
                if (held < 0)
                    std::fprintf(stderr, "over-returned\n");
                s = bare.st(
                    "INSERT INTO back_buy_sell (back_buy_sell_id, buyer_id, seller_id, amount, date_time, "
                    "info, invoice_info, year) VALUES (?, ?, -1, '100000.0', '1405/09/01 - 10:00:00', '', '', 0)");
                sqlite3_bind_int64(s, 1, id);
                sqlite3_bind_int64(s, 2, customer);
                sqlite3_step(s);
                int row = 0;
                for (const SoldLine &l : sold) {
                    // The name, sku_id, is_sub, date, input and year are literals, so parameter
                    // numbers do not follow column positions: parameter 2 is back_attach_id, the
                    // third column. The unit goes into input because returned goods come back into
                    // stock.
                    s = bare.st("INSERT INTO in_out (in_out_id, name, back_attach_id, invoice_row_id, fee, price, "
                                "product_id, sku_id, store_id, person_id, is_sub, back_buy_sell_id, date_time, "
                                "input, year) VALUES (?, 'کالا', ?, ?, ?, ?, ?, 0, ?, ?, '0', ?, "
                                "'1405/09/01 - 10:00:00', 1, 0)");
                    sqlite3_bind_int64(s, 1, DB::generateRandomNumber(QStringLiteral("in_out")));
                    sqlite3_bind_int64(s, 2, l.id);
                    sqlite3_bind_int(s, 3, ++row);
                    sqlite3_bind_double(s, 4, l.price);
                    sqlite3_bind_double(s, 5, l.price);
                    sqlite3_bind_int64(s, 6, l.product);
                    sqlite3_bind_int64(s, 7, l.store);
                    sqlite3_bind_int64(s, 8, customer);
                    sqlite3_bind_int64(s, 9, id);
                    sqlite3_step(s);
                    s = bare.st("UPDATE product SET must_update = 1 WHERE product_id = ?");
                    sqlite3_bind_int64(s, 1, l.product);
                    sqlite3_step(s);
                }
                // Runs after all the inserts, since bareStock sums the in_out rows, the new ones
                // included. A product on three of the lines is recomputed once, not three times.
                QSet<qint64> done;
                for (const SoldLine &l : sold)
                    if (!done.contains(l.product)) {
                        done.insert(l.product);
                        bareStock(bare, l.product);
                    }
                s = bare.st("UPDATE person SET must_update = 1 WHERE person_id = ?");
                sqlite3_bind_int64(s, 1, customer);
                sqlite3_step(s);
                bare.exec("COMMIT");
            });
        // No setup follows the last repeat, so its return is deleted here.
        forget();
        form.reset();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
