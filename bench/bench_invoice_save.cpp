// The sale editor's save against bare SQLite on the same file, on the default fixture (1,000
// products, 300 persons, 2,000 invoices; --quick: a tenth):
//   invoice_save: a new 20-line sale with a receipt, from the form's save to its commit (the
//     checks, the invoice row, the lines, the receipt and its deposit, the stock of each product,
//     the totals and the person flag), against one BEGIN IMMEDIATE ... COMMIT writing the same
//     rows, with the per-product stock GROUP BY and upserts, the totals and the flag;
//   invoice_edit: five quantities changed, one product replaced, two lines deleted and two
//     added, and a new customer, against its bare statements.
// Each figure is the median of several repeats; the balance workers are waited for outside the
// timed part.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/TextController.h"
#include "db/DB.h"
#include "db/DbWorker.h"
#include "db/LOAD_DB.h"
#include "lineitems/ListMaker.h"
#include "sales/ActivityAddOrEditBuySellState.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

using Bare = bench::BareDb;

// Takes the place of the screen's prompts so that the form can run without a window. It must
// outlive every form built on it, because newSale and prepareEdit hand the form a plain pointer to
// it.
class Silent : public BuySellPrompts
{
public:
    // A refusal goes to stderr, which keeps it apart from the figures on stdout and shows that a
    // repeat did not save as intended.
    void message(const QString &text) override { std::fprintf(stderr, "refused: %s\n", qPrintable(text)); }
    // The callback is dropped, so whatever the form would do after a confirmed question does not
    // happen here.
    void ask(const QString &, const QString &, const QString &, const QString &, std::function<void()>) override { }
    void snack(const QString &) override { }
};

// Builds one sale line at a fixed fee of 1000, so a count of 3 stands for goods worth 3000. The
// form's list and the caller share ownership of the line.
std::shared_ptr<ListStruct> line(qint64 product, double count)
{
    auto l = std::make_shared<ListStruct>();
    l->product_id = product;
    l->name = QStringLiteral("کالا");
    l->fee = 1000;
    l->count = count;
    l->selectedPriceColumName = QStringLiteral("sell_price");
    return l;
}

// The rows the bare baseline writes for one product's stock: the movement sums per store and
// an upsert of each into the cache.
void bareStock(Bare &bare, qint64 product)
{
    // The casts make the sums numeric even where amounts are held as text, such as the '0' that
    // bareLine writes for input. Removed movements are filtered out, so a line marked with remove
    // = 1 stops counting as soon as this runs again.
    sqlite3_stmt *s = bare.st("SELECT store_id, sum(CAST(input AS REAL)), sum(CAST(output AS REAL)) FROM in_out WHERE "
                              "product_id = ? AND remove = 0 GROUP BY store_id");
    sqlite3_bind_int64(s, 1, product);
    // The sums are copied out first, so the SELECT has been stepped to its end before the updates
    // start.
    std::vector<std::tuple<qint64, double, double>> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2));
    for (auto [store, in, out] : rows) {
        sqlite3_stmt *u =
            bare.st("UPDATE inventory SET input = ?, output = ? WHERE product_id = ? AND sku_id = 0 AND store_id = ?");
        sqlite3_bind_double(u, 1, in);
        sqlite3_bind_double(u, 2, out);
        sqlite3_bind_int64(u, 3, product);
        sqlite3_bind_int64(u, 4, store);
        sqlite3_step(u);
    }
}

// Writes one sold line: the count goes to output and input stays '0', because a sale takes goods
// out of stock. The caller opens the transaction and refreshes the stock afterwards with
// bareStock.
void bareLine(Bare &bare, qint64 invoice, qint64 product, qint64 person, int row, double count)
{
    sqlite3_stmt *s =
        bare.st("INSERT INTO in_out (in_out_id, name, invoice_row_id, product_id, person_id, buy_sell_id, fee, "
                "price, output, input, date_time, year) VALUES (?, 'کالا', ?, ?, ?, ?, '1000.0', '1000.0', ?, "
                "'0', '1402/05/01 - 10:00:00', 0)");
    // The id comes from the program's own generator, so rows written by the two sides share one id
    // scheme.
    sqlite3_bind_int64(s, 1, DB::generateRandomNumber(QStringLiteral("in_out")));
    sqlite3_bind_int(s, 2, row);
    sqlite3_bind_int64(s, 3, product);
    sqlite3_bind_int64(s, 4, person);
    sqlite3_bind_int64(s, 5, invoice);
    sqlite3_bind_double(s, 6, count);
    sqlite3_step(s);
}

} // namespace

// Prepares one account file, then runs two comparisons on it, each with an untimed preparation,
// the form's save and the bare statements. The edit comparison reuses newSale, so a change to the
// sale built there alters both figures.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    try {
        bench::openAccount(QStringLiteral("invoice_save"));
        fixture::Options o;
        if (quick) {
            o.products = 100;
            o.persons = 30;
            o.invoices = 200;
        }
        const fixture::Counts n = fixture::write(o);
        std::printf("invoices %lld count\n", n.invoices);
        QList<qint64> products;
        {
            // Products with a sku are left out because bareStock only touches inventory rows with
            // sku_id = 0. The edit reaches index 27, so at least 28 of the 30 products asked for
            // must be found. The block ends the statement's life before the inserts below.
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT product_id FROM product WHERE remove = 0 AND product_id NOT IN (SELECT product_id FROM sku) ORDER BY id LIMIT 30"));
            while (st.step())
                products << st.int64(0);
        }
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, false);
        const qint64 other = DB::insert("person", {{"name", "مشتری دوم"}}, false);
        // Declared ahead of both form pointers, so it is destroyed after them.
        Silent silent;
        // A second connection to the file the program has open, so both sides write to the same
        // tables with the same contents.
        Bare bare(LOAD_DB::dbFilePath(QStringLiteral("invoice_save")));

        // Returns a filled but unsaved sale. The order matters: initState comes first, then the
        // lines, then the sum over them, and last the payment.
        auto newSale = [&](qint64 buyer) {
            auto f = std::make_unique<ActivityAddOrEditBuySellState>(BuySellArgs{.buyer_id = buyer, .seller_id = -1},
                                                                     &silent);
            f->initState();
            f->checkStock = false;
            f->invoice_number->clear();
            // Counts run 1, 2, 3, 1 and so on; line index 4 gets 1 + 4 % 3 = 2. The bare insert
            // uses the same formula, so both sides move the same quantities.
            for (int i = 0; i < 20; ++i)
                f->listMaker->lines.append(line(products.at(i), 1 + i % 3));
            f->calculateSum();
            f->setPayAmount(f->quickPayDraftId, QStringLiteral("5000"));
            return f;
        };
        std::unique_ptr<ActivityAddOrEditBuySellState> form;
        // Both repeat counts are odd, so the median is the time of an actual run.
        measure::compare(
            "invoice_save", quick ? 7 : 15,
            [&] {
                // Background work left by the previous repeat has to finish here, or it would
                // compete with the timed save for the file.
                DbWorker::waitForAll();
                form = newSale(customer);
            },
            [&] { form->save(); },
            [&] {
                const qint64 id = DB::generateRandomNumber(QStringLiteral("buy_sell"));
                // IMMEDIATE takes the write lock at the start rather than at the first insert, and
                // the single COMMIT at the end makes all the rows durable together.
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *s = bare.st("INSERT INTO buy_sell (buy_sell_id, name, buyer_id, seller_id, amount, "
                                          "pay, invoice_number, date_time, year) VALUES (?, 'مشتری', ?, -1, "
                                          "'30000.0', '5000.0', 99999, '1402/05/01 - 10:00:00', 0)");
                sqlite3_bind_int64(s, 1, id);
                sqlite3_bind_int64(s, 2, customer);
                sqlite3_step(s);
                for (int i = 0; i < 20; ++i)
                    bareLine(bare, id, products.at(i), customer, i + 1, 1 + i % 3);
                s = bare.st("INSERT INTO pay_recive (pay_recive_id, payer_id, receiver_id, fund_acc_id, amount, "
                            "buy_sell_id, date_time, year) VALUES (?, ?, -1, 1, '5000.0', ?, '1402/05/01', 0)");
                // Kept in a variable because the deposit needs it twice: its own id is this value
                // plus one, and its pay_recive_id points back to the receipt.
                const qint64 pay = DB::generateRandomNumber(QStringLiteral("pay_recive"));
                sqlite3_bind_int64(s, 1, pay);
                sqlite3_bind_int64(s, 2, customer);
                sqlite3_bind_int64(s, 3, id);
                sqlite3_step(s);
                s = bare.st("INSERT INTO deposit (deposit_id, fund_acc_id, price, person_id, pay_recive_id, "
                            "date_time, year) VALUES (?, 1, '5000.0', ?, ?, '1402/05/01', 0)");
                sqlite3_bind_int64(s, 1, pay + 1);
                sqlite3_bind_int64(s, 2, customer);
                sqlite3_bind_int64(s, 3, pay);
                sqlite3_step(s);
                // Has to follow the line inserts: the sums read in_out on this same connection,
                // which sees its own uncommitted rows.
                for (int i = 0; i < 20; ++i)
                    bareStock(bare, products.at(i));
                s = bare.st("UPDATE buy_sell SET amount = '30000.0', pay = '5000.0' WHERE buy_sell_id = ?");
                sqlite3_bind_int64(s, 1, id);
                sqlite3_step(s);
                s = bare.st("UPDATE person SET must_update = 1 WHERE person_id = ?");
                sqlite3_bind_int64(s, 1, customer);
                sqlite3_step(s);
                bare.exec("COMMIT");
            });
        DbWorker::waitForAll();

        // The edit: a saved 20-line sale opened afresh each time.
        std::unique_ptr<ActivityAddOrEditBuySellState> edit;
        // Set by prepareEdit and read by the bare side, which has no form to ask for the invoice.
        qint64 editedId = 0;
        int turn = 0;
        // Saves a new sale through the form and opens it again, so that an edit starts from 20
        // untouched lines and not from the result of an earlier edit.
        auto prepareEdit = [&] {
            DbWorker::waitForAll();
            edit.reset();
            auto f = newSale(customer);
            f->save();
            // The sale's background work is let finish before the invoice is reopened, so it falls
            // neither into the loading nor into the timed edit.
            DbWorker::waitForAll();
            editedId = f->invoiceId();
            f.reset();
            edit = std::make_unique<ActivityAddOrEditBuySellState>(BuySellArgs{.buy_sell_id = editedId}, &silent);
            edit->initState();
            // Runs the event loop in slices of at most 5 ms until the form reports its attachments
            // ready, which keeps that loading out of the timed part.
            while (!edit->attachmentsReady)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Nothing is painted under a QCoreApplication, so this step is called by hand.
            edit->afterFirstFrame();
            edit->checkStock = false;
        };
        measure::compare(
            "invoice_edit", quick ? 7 : 15, prepareEdit,
            [&] {
                // The edits use separate positions: 0 to 4 change count, 5 changes product, 6 and
                // 7 are removed. Removal only sets a mark, so the other lines keep their indices.
                // Products 25 to 27 lie outside the first 20 and are therefore new to this sale.
                auto &lines = edit->listMaker->lines;
                for (int i = 0; i < 5; ++i)
                    lines[i]->count += 1;
                lines[5]->product_id = products.at(25);
                lines[6]->is_remove = true;
                lines[7]->is_remove = true;
                lines.append(line(products.at(26), 1));
                lines.append(line(products.at(27), 2));
                edit->setPerson(++turn % 2 ? other : customer);
                edit->save();
                // The save is expected to be complete when the call returns, with the form closed.
                // Otherwise the repeat is reported on stderr, but the run goes on.
                if (edit->saving || !edit->closed)
                    std::fprintf(stderr, "the edit was not saved\n");
            },
            [&] {
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *s = bare.st("UPDATE buy_sell SET buyer_id = ?, name = 'مشتری دوم' WHERE buy_sell_id = ?");
                sqlite3_bind_int64(s, 1, other);
                sqlite3_bind_int64(s, 2, editedId);
                sqlite3_step(s);
                std::vector<qint64> ids;
                // The order by row number makes position i in ids match products.at(i), on which
                // the special cases for 5, 6 and 7 below rely.
                s = bare.st(
                    "SELECT in_out_id FROM in_out WHERE buy_sell_id = ? AND remove = 0 ORDER BY invoice_row_id");
                sqlite3_bind_int64(s, 1, editedId);
                while (sqlite3_step(s) == SQLITE_ROW)
                    ids.push_back(sqlite3_column_int64(s, 0));
                for (size_t i = 0; i < ids.size(); ++i) {
                    if (i == 6 || i == 7) {
                        // The row stays in the table with its mark set, and the remove = 0 filter
                        // in bareStock then leaves it out of the sums.
                        s = bare.st("UPDATE in_out SET remove = 1 WHERE in_out_id = ?");
                        sqlite3_bind_int64(s, 1, ids[i]);
                    } else {
                        // Every line that stays is rewritten, not just the changed ones, because
                        // each carries the customer in person_id.
                        s = bare.st("UPDATE in_out SET person_id = ?, output = ?, product_id = ?, invoice_row_id = ? "
                                    "WHERE in_out_id = ?");
                        sqlite3_bind_int64(s, 1, other);
                        sqlite3_bind_double(s, 2, 2);
                        sqlite3_bind_int64(s, 3, products.at(i == 5 ? 25 : int(i)));
                        sqlite3_bind_int64(s, 4, qint64(i));
                        sqlite3_bind_int64(s, 5, ids[i]);
                    }
                    sqlite3_step(s);
                }
                bareLine(bare, editedId, products.at(26), other, 19, 1);
                bareLine(bare, editedId, products.at(27), other, 20, 2);
                // The range takes in the replaced product 5 and the deleted 6 and 7 as well as the
                // new 25 to 27, since stock changes for products leaving the sale too.
                for (int i = 0; i < 28; ++i)
                    bareStock(bare, products.at(i));
                s = bare.st("UPDATE buy_sell SET amount = '30000.0' WHERE buy_sell_id = ?");
                sqlite3_bind_int64(s, 1, editedId);
                sqlite3_step(s);
                // Both people are flagged because the sale leaves one account and enters the
                // other.
                for (qint64 p : {customer, other}) {
                    s = bare.st("UPDATE person SET must_update = 1 WHERE person_id = ?");
                    sqlite3_bind_int64(s, 1, p);
                    sqlite3_step(s);
                }
                bare.exec("COMMIT");
            });
        // The last form is closed before the final wait, so work it may have started is finished
        // before the objects above are destroyed.
        edit.reset();
        DbWorker::waitForAll();
    } catch (const std::exception &e) {
        // An exception ends the run with exit code 1, while a refused save only leaves a message
        // on stderr and does not change the exit code.
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
