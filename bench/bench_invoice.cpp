// The invoice record at a real shop's size: 50,000 products (a tenth with three variants), 5,000
// persons and 200,000 invoices (a quarter purchases) over three stores, with their payments and
// cheques (--scale f writes that share of it).
//   invoice_next_number: the next sale number and one uniqueness test of it, against bare
//     SQLite's MAX and an existence look-up on a plain index of the number;
//   invoice_totals_update: the stored totals of a 20-line sale with two payments recomputed,
//     against the bare three reads and one write;
//   invoice_view_open: the view of that sale (with a cheque too) opened through the registry to
//     its first painted frame (the profit worker started, not awaited).
//   invoice_editor_open: the sale editor opened through the registry on that sale, to its first
//     painted frame (payments and cheque copied to their working rows, no pictures);
//   invoice_draft_tick: one auto-save of a new 200-line sale with three payments and a cheque
//     (the whole draft built and written to the preferences), against writing the same text.
//   invoice_pay_keystroke: one keystroke in a receipt's amount on the sale editor's page with ten
//     receipts and three cheques (the working row written, the rows read again, the totals and
//     the bottom text, the frame painted), against the 16 ms of one frame; the bare write and the
//     two reads are printed beside it (the data path alone, without the frame).
//   invoice_save: a new 20-line sale (four variant lines, four in the sub-unit) with a receipt and
//     a cheque, from the form's save to the working rows' removal (the checks with the stock
//     check, the number, the invoice row, the lines, the receipt and its deposit, the cheque,
//     the stock of each product and variant, the totals and the person flag), against bare
//     SQLite deciding the number and writing the same rows in one BEGIN IMMEDIATE ... COMMIT
//     (per product and variant the stock GROUP BY over its year's rows and the upserts into the
//     cache, the totals read and written, the flag), then deleting the working rows;
//   invoice_edit: that sale opened again, five quantities changed, one product replaced, two
//     lines deleted and two added and a new customer, against its bare statements (the invoice
//     row, the receipt, its deposit and the cheque rewritten, the lines removed, rewritten and
//     inserted, the stock of every product before and after, the totals, both persons flagged).
// Each figure is the median of alternating repeats of a batch of calls.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/DbWorker.h"
#include "db/LOAD_DB.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "lineitems/ListMaker.h"
#include "records/ListStruct.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/SalesScreens.h"
#include "records/Buy_Sell.h"
#include "records/Pay_Recive_Draft.h"
#include "sales/screens/InvoiceViewScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include <sqlite3.h>

// Under callgrind (--collect-atstart=no), KESTROVA_BENCH_COUNT=ours or bare counts the
// instructions of that side of the pay keystroke alone, past its first rounds (those pay for
// fonts and caches once); the keystrokes counted are printed.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// CALLGRIND_TOGGLE_COLLECT flips the collection state rather than setting it, so the macro must be
// used in pairs: the first call starts counting, the second stops it. That holds only when the run
// began with collection off, which is what --collect-atstart=no gives.
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
// Without the valgrind header the macro is still a complete expression, so its call sites compile
// unchanged and cost nothing.
#define BENCH_TOGGLE_COUNT() ((void)0)
#endif

#include <algorithm>
#include <array>
#include <stdexcept>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Calls in one sample of the number look-ups. The totals run a quarter of it, 50 calls, on both
// sides alike, so the ratio is not touched by the batch size.
constexpr int kBatch = 200;

// A sale of `lines` lines and two receipts, as the editor stores it.
qint64 writeSale(int lines)
{
    // Every line and receipt below carries this person, and -1 takes the other side of the
    // invoice: seller_id = -1 is what the numbering queries further down select sales by.
    const qint64 customer = DB::insert("person", {{"name", "مشتری بزرگ"}}, false);
    // Neither amount nor pay is written here. They are derived from the lines, the receipts and
    // the 3 percent discount when the totals are recomputed.
    const qint64 id = DB::insert("buy_sell",
                                 {{"buyer_id", customer},
                                  {"seller_id", qint64(-1)},
                                  {"off_percent", "3"},
                                  {"date_time", "1402/05/01 - 10:00:00"},
                                  {"year", qint64(0)}},
                                 false);
    // Quantities cycle 1, 2, 3, 4 and prices climb by one from 1250.5. For 20 lines that is 50
    // pieces and a sum of 50 × 1250.5 + 500 = 63025 before the discount.
    for (int l = 0; l < lines; ++l)
        DB::insert("in_out",
                   {{"buy_sell_id", id},
                    {"person_id", customer},
                    {"invoice_row_id", qint64(l + 1)},
                    {"input", "0"},
                    {"output", QString::number(1 + l % 4)},
                    {"price", QString::number(1250.5 + l)},
                    {"year", qint64(0)}},
                   false);
    // The two receipts add up to 12500.75; the fraction makes the recomputed sum a real decimal
    // one.
    for (const char *amount : {"10000", "2500.75"})
        DB::insert("pay_recive",
                   {{"buy_sell_id", id},
                    {"payer_id", customer},
                    {"receiver_id", qint64(-1)},
                    {"fund_acc_id", qint64(1)},
                    {"amount", amount},
                    {"year", qint64(0)}},
                   false);
    // The id is the key to everything measured on a stored sale: numbering leaves it out, the
    // totals rewrite it, and the view and the editor open it.
    return id;
}

// Lets the form state run without a window. What the form would show in a dialog goes to stderr,
// so a save that was refused or stopped at a question leaves a trace beside the figures instead of
// passing as a fast one.
class SilentPrompts : public BuySellPrompts
{
public:
    void message(const QString &text) override { std::fprintf(stderr, "refused: %s\n", qPrintable(text)); }
    // The continuation is left unnamed and never called, so a question counts as unanswered and
    // whatever hangs on a yes does not run. Callers find out by looking at the form's closed flag
    // after save().
    void ask(const QString &, const QString &text, const QString &, const QString &, std::function<void()>) override
    {
        std::fprintf(stderr, "asked: %s\n", qPrintable(text));
    }
    void snack(const QString &) override { }
};

// One good of the saved sale: a product, or one of its variants, sold in the main unit or the
// sub-unit.
struct Good
{
    // A default Good, with product 0 and no variant, is used on the keystroke page, where the
    // lines only have to carry figures.
    qint64 product = 0;
    // 0 means a plain product. bareStock tests sku > 0 to choose between summing by variant and
    // summing by product.
    qint64 sku = 0;
    // Decides the unit and the price column in lineOf, and which pair of columns the quantity is
    // summed into for a plain product's stock.
    bool sub = false;
};

// Builds a form line as if it had been picked in the editor. The row number is 1-based and also
// sets the price, 1000 + 25 × row, so row 1 costs 1025 and row 20 costs 1500. The bare statements
// use the same formula; change both together.
std::shared_ptr<ListStruct> lineOf(const Good &g, double count, int row)
{
    auto l = std::make_shared<ListStruct>();
    l->product_id = g.product;
    l->sku_id = g.sku;
    l->isSub = g.sub;
    l->name = QStringLiteral("کالای فروشی ") + QString::number(row);
    l->unit = g.sub ? QStringLiteral("بسته") : QStringLiteral("عدد");
    l->fee = 1000 + 25 * row;
    l->count = count;
    l->store_id = 1;
    l->invoice_row_id = row;
    // The price column has to follow the same flag as the unit above, or the line would name a
    // sub-unit and point to the main unit's price.
    l->selectedPriceColumName = g.sub ? QStringLiteral("sell_price_sub") : QStringLiteral("sell_price");
    return l;
}

using Bare = bench::BareDb;

void bindText(sqlite3_stmt *s, int i, const std::string &t)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy during the call. Callers pass temporaries
    // such as std::to_string(count), which are gone before the statement is stepped.
    sqlite3_bind_text(s, i, t.c_str(), -1, SQLITE_TRANSIENT);
}

void step(sqlite3_stmt *s)
{
    // Runs a statement whose rows nobody reads. A row is as good a result as SQLITE_DONE, because
    // the uniqueness look-ups pass through here too; a failure is printed and the run goes on.
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        std::fprintf(stderr, "bare step failed %d\n", rc);
    // The reset ends the statement, so it holds no read open and can be bound again. It does not
    // clear the bindings: each caller has to bind all of its parameters every time.
    sqlite3_reset(s);
}

// One movement row with every column the editor writes.
void bareInsertLine(Bare &bare, qint64 invoice, qint64 person, const Good &g, int row, double count, qint64 now)
{
    // Only twelve values vary; the others are literals, so the statement text is the same for each
    // line. The quantity goes to output and input stays 0.0, which is what makes the row a sale.
    sqlite3_stmt *s = bare.st(
        "INSERT INTO in_out (in_out_id, name, invoice_row_id, product_id, sku_id, service_id, invoice_cost_id, "
        "service_fix_price, store_id, person_id, is_sub, buy_sell_id, fee, price, off, off_percent, expiry_date, "
        "expiry_date_type, unit, invoice_info, date_time, input, output, tax, year, update_time_milli, insert_time_milli, "
        "insert_by_user, update_by_user, send_to_server) VALUES (?, 'کالای فروشی', ?, ?, ?, 0, 0, '0.0', 1, ?, ?, ?, ?, ?, "
        "'0.0', '0.0', '', 0, 'عدد', '', '1402/05/01 - 10:00:00', '0.0', ?, '0.0', 0, ?, ?, 'invoice', 'invoice', 0)");
    // The id comes from the program's own generator, so the baseline pays for drawing one per row
    // as well.
    sqlite3_bind_int64(s, 1, DB::generateRandomNumber(QStringLiteral("in_out")));
    sqlite3_bind_int(s, 2, row);
    sqlite3_bind_int64(s, 3, g.product);
    sqlite3_bind_int64(s, 4, g.sku);
    sqlite3_bind_int64(s, 5, person);
    sqlite3_bind_int(s, 6, g.sub ? 1 : 0);
    sqlite3_bind_int64(s, 7, invoice);
    // The same price rule as lineOf, written to fee and price alike: row 3 gives 1075 in both.
    const std::string fee = std::to_string(1000 + 25 * row);
    bindText(s, 8, fee);
    bindText(s, 9, fee);
    // std::to_string on a double gives six decimals, so a count of 2 is stored as the text
    // 2.000000. The stock queries cast the column to REAL, so the form of the text does not matter
    // to them.
    bindText(s, 10, std::to_string(count));
    sqlite3_bind_int64(s, 11, now);
    sqlite3_bind_int64(s, 12, now);
    step(s);
}

void bareRewriteLine(Bare &bare, qint64 inOut, qint64 person, const Good &g, int row, double count, qint64 now)
{
    // Rewrites a line in place. The row keeps its id, its invoice, its year and its insert stamp;
    // product, variant, row number, price, person and quantity are set anew, and send_to_server
    // goes back to 0.
    sqlite3_stmt *s = bare.st(
        "UPDATE in_out SET name = 'کالای فروشی', product_id = ?, sku_id = ?, service_id = 0, invoice_cost_id = 0, "
        "store_id = 1, invoice_row_id = ?, price = ?, is_sub = ?, fee = ?, off = '0.0', off_percent = '0.0', "
        "invoice_info = '', tax = '0.0', person_id = ?, service_fix_price = '0.0', unit = 'عدد', expiry_date = '', "
        "expiry_date_type = 0, production_inout_id = 0, date_time = '1402/05/01 - 10:00:00', output = ?, "
        "send_to_server = 0, update_time_milli = ?, update_by_user = 'invoice' WHERE in_out_id = ?");
    sqlite3_bind_int64(s, 1, g.product);
    sqlite3_bind_int64(s, 2, g.sku);
    sqlite3_bind_int(s, 3, row);
    const std::string fee = std::to_string(1000 + 25 * row);
    bindText(s, 4, fee);
    sqlite3_bind_int(s, 5, g.sub ? 1 : 0);
    bindText(s, 6, fee);
    sqlite3_bind_int64(s, 7, person);
    bindText(s, 8, std::to_string(count));
    sqlite3_bind_int64(s, 9, now);
    sqlite3_bind_int64(s, 10, inOut);
    step(s);
}

// The stock of one product (main and sub-unit apart) or variant: its year's counted rows summed
// per store and upserted into the cache.
void bareStock(Bare &bare, const Good &g)
{
    // A variant is summed by its sku_id alone and gets constant zeros for the sub-unit columns.
    // Both queries therefore return the same five columns, and one reading loop serves them.
    const bool variant = g.sku > 0;
    // COALESCE keeps rows whose production_inout_id is NULL: NULL != -1 is not true in SQL, so
    // they would drop out of the sum without it. For a plain product, an output of 2 in the main
    // unit and one of 3 in the sub-unit come out as 2 and 3 in separate columns, never as 5.
    sqlite3_stmt *s = bare.st(
        variant
            ? "SELECT store_id, SUM(CAST(input AS REAL)), SUM(CAST(output AS REAL)), 0, 0 FROM in_out WHERE sku_id = ? "
              "AND remove = 0 AND year = 0 AND COALESCE(production_inout_id, 0) != -1 GROUP BY store_id"
            : "SELECT store_id, SUM(CASE WHEN is_sub = 1 THEN 0 ELSE CAST(input AS REAL) END), "
              "SUM(CASE WHEN is_sub = 1 THEN 0 ELSE CAST(output AS REAL) END), "
              "SUM(CASE WHEN is_sub = 1 THEN CAST(input AS REAL) ELSE 0 END), "
              "SUM(CASE WHEN is_sub = 1 THEN CAST(output AS REAL) ELSE 0 END) FROM in_out WHERE product_id = ? "
              "AND remove = 0 AND year = 0 AND COALESCE(production_inout_id, 0) != -1 GROUP BY store_id");
    sqlite3_bind_int64(s, 1, variant ? g.sku : g.product);
    // The groups are collected first and the reading statement is reset before the first upsert,
    // so no read is still in progress on this connection while the cache is written.
    std::vector<std::array<double, 5>> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({sqlite3_column_double(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2),
                        sqlite3_column_double(s, 3), sqlite3_column_double(s, 4)});
    sqlite3_reset(s);
    // One pass per store that has counted rows. A good without such rows yields no group, and
    // nothing is written for it.
    for (const auto &r : rows) {
        // The new sums replace the old ones instead of being added to them, so repeating the call
        // with the same rows leaves the same cache. The conflict target needs a unique key over
        // product, variant and store.
        sqlite3_stmt *u =
            bare.st("INSERT INTO inventory (product_id, sku_id, store_id, input, output, sub_input, sub_output) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (product_id, sku_id, store_id) DO UPDATE SET "
                    "input = excluded.input, output = excluded.output, sub_input = excluded.sub_input, "
                    "sub_output = excluded.sub_output");
        sqlite3_bind_int64(u, 1, g.product);
        sqlite3_bind_int64(u, 2, g.sku);
        // The store id travelled through the array as a double. Whole numbers of this size are
        // held exactly, so the cast returns the id unchanged.
        sqlite3_bind_int64(u, 3, qint64(r[0]));
        // r[0] is the store, so the sums start at index 1 and land on parameters 4 to 7: r[1] is
        // input and r[4] is sub_output.
        for (int i = 1; i < 5; ++i)
            bindText(u, 3 + i, std::to_string(r[i]));
        step(u);
    }
}

// The stored totals: the lines and payments read, the amount and payment written.
void bareTotals(Bare &bare, qint64 invoice)
{
    // Runs inside the caller's transaction and on its connection, so it sees the lines and the
    // receipt just written. No discount is taken off, since the invoices that come here carry an
    // off of 0.0. For the new 20-line sale the lines come to 49325 and the payment to 5000.
    double lines = 0, pay = 0;
    sqlite3_stmt *s = bare.st("SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0");
    sqlite3_bind_int64(s, 1, invoice);
    // A line has its quantity in input or in output, depending on the direction; the larger of the
    // two is the quantity either way.
    while (sqlite3_step(s) == SQLITE_ROW)
        lines += std::max(bench::bareNumber(s, 0), bench::bareNumber(s, 1)) * bench::bareNumber(s, 2);
    sqlite3_reset(s);
    s = bare.st("SELECT amount FROM pay_recive WHERE buy_sell_id = ? AND remove = 0");
    sqlite3_bind_int64(s, 1, invoice);
    while (sqlite3_step(s) == SQLITE_ROW)
        pay += bench::bareNumber(s, 0);
    sqlite3_reset(s);
    s = bare.st("UPDATE buy_sell SET amount = ?, pay = ?, must_update = 0 WHERE buy_sell_id = ?");
    bindText(s, 1, std::to_string(lines));
    bindText(s, 2, std::to_string(pay));
    sqlite3_bind_int64(s, 3, invoice);
    step(s);
}

void bareFlagPerson(Bare &bare, qint64 person)
{
    // Only raises the flag; none of the person's figures is computed here.
    sqlite3_stmt *s = bare.st("UPDATE person SET must_update = 1 WHERE person_id = ?");
    sqlite3_bind_int64(s, 1, person);
    step(s);
}

void bareRemoveDrafts(Bare &bare, qint64 invoice)
{
    // Called after COMMIT, so each DELETE is a transaction of its own with its own wait for the
    // disk. The working rows are found by the invoice's id.
    for (const char *sql :
         {"DELETE FROM pay_recive_draft WHERE buy_sell_id = ?", "DELETE FROM cheque_draft WHERE buy_sell_id = ?"}) {
        sqlite3_stmt *s = bare.st(sql);
        sqlite3_bind_int64(s, 1, invoice);
        step(s);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set before that. A value given from outside wins; otherwise the run needs no display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const bench::Environment env;
    double scale = 1;
    const QStringList args = app.arguments();
    // A --scale at the very end, with no value after it, is ignored and the full size is kept.
    // Text that is not a number converts to 0, which the clamp raises to 0.001.
    if (const qsizetype i = args.indexOf(QStringLiteral("--scale")); i >= 0 && i + 1 < args.size())
        scale = std::clamp(args[i + 1].toDouble(), 0.001, 1.0);
    try {
        const QString user = QStringLiteral("invoice");
        bench::openAccount(user);
        fixture::Options o;
        // At the lowest scale this gives 50 products, 5 persons and 200 invoices. The save and
        // edit part needs 19 plain products and 4 variants out of them and stops the run if they
        // are not there.
        o.products = std::max(1, int(50000 * scale));
        o.persons = std::max(1, int(5000 * scale));
        o.invoices = std::max(1, int(200000 * scale));
        o.stores = 3;
        const fixture::Counts n = fixture::write(o);
        std::printf("invoices %lld count\n", n.invoices);
        // Written after the fixture, on a customer of its own, and shared by the measurements up
        // to the keystroke page. The save and edit part makes its own sales.
        const qint64 sale = writeSale(20);

        // A second connection to the file the program has open. SQLite lets one connection write
        // at a time, which is why reads are ended before writes and background work is waited for
        // throughout the code below.
        bench::BareDb bare(LOAD_DB::dbFilePath(user));
        // The program writes with synchronous FULL: so does the baseline.
        bare.exec("PRAGMA synchronous=FULL");
        // Its look-ups are held to this index: the program's numbering index holds the plain
        // number too, and without statistics the planner could take it and walk the whole year.
        bare.exec(
            "CREATE INDEX IF NOT EXISTS bench_plain_number ON buy_sell (seller_id, year, remove, invoice_number)");
        // Collects results from both sides and is printed at the end, so the optimiser cannot drop
        // a look-up whose answer nobody uses.
        qint64 sink = 0;
        // The first function prepares, the second is the program's side and the third is the bare
        // side. Here there is nothing to prepare.
        measure::compare(
            "invoice_next_number", 15, [] {},
            [&] {
                for (int i = 0; i < kBatch; ++i) {
                    const qint64 next = Buy_Sell::getNextSellInvoiceNumber();
                    // next - 1 is the highest number in use, so the test looks for a number that
                    // is there rather than one past the end. The sale passed as second argument is
                    // the invoice left out of the comparison.
                    sink += next + (Buy_Sell::isSellInvoiceNumberExist(next - 1, sale) ? 1 : 0);
                }
            },
            [&] {
                for (int i = 0; i < kBatch; ++i) {
                    // INDEXED BY turns a wrong plan into an error instead of a slow query. With
                    // seller, year and remove fixed, the highest number is the last entry of that
                    // stretch of the index, so MAX is one seek.
                    sqlite3_stmt *s = bare.st("SELECT MAX(invoice_number) FROM buy_sell INDEXED BY bench_plain_number "
                                              "WHERE seller_id = -1 AND year = ? AND remove = 0");
                    sqlite3_bind_int64(s, 1, 0);
                    sqlite3_step(s);
                    // MAX over no rows still returns one row, holding NULL, which
                    // sqlite3_column_int64 reads as 0; an empty year would therefore start at 1.
                    const qint64 next = sqlite3_column_int64(s, 0) + 1;
                    s = bare.st(
                        "SELECT 1 FROM buy_sell INDEXED BY bench_plain_number WHERE seller_id = -1 AND year = ? "
                        "AND remove = 0 AND invoice_number = ? AND buy_sell_id != ? LIMIT 1");
                    sqlite3_bind_int64(s, 1, 0);
                    sqlite3_bind_int64(s, 2, next - 1);
                    sqlite3_bind_int64(s, 3, sale);
                    sink += next + (sqlite3_step(s) == SQLITE_ROW ? 1 : 0);
                }
            });

        // Ends the bare connection's read snapshot, held by the last look-ups left on their row.
        measure::compare(
            "invoice_totals_update", 15, [&] { bare.exec("SELECT 1"); },
            [&] {
                // Fewer calls than for the look-ups, because each of these ends in a write.
                for (int i = 0; i < kBatch / 4; ++i)
                    Buy_Sell::update(sale);
            },
            [&] {
                for (int i = 0; i < kBatch / 4; ++i) {
                    double lines = 0, pay = 0, off = 0, percent = 0;
                    sqlite3_stmt *s =
                        bare.st("SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0");
                    sqlite3_bind_int64(s, 1, sale);
                    // Stepping on to SQLITE_DONE ends the read by itself, so this query and the
                    // payments query need no reset before the write. The LIMIT 1 query further
                    // down stops on its row and does need one.
                    while (sqlite3_step(s) == SQLITE_ROW)
                        lines += std::max(bench::bareNumber(s, 0), bench::bareNumber(s, 1)) * bench::bareNumber(s, 2);
                    s = bare.st("SELECT amount FROM pay_recive WHERE buy_sell_id = ? AND remove = 0");
                    sqlite3_bind_int64(s, 1, sale);
                    while (sqlite3_step(s) == SQLITE_ROW)
                        pay += bench::bareNumber(s, 0);
                    s = bare.st("SELECT off, off_percent FROM buy_sell WHERE buy_sell_id = ? AND remove = 0 LIMIT 1");
                    sqlite3_bind_int64(s, 1, sale);
                    if (sqlite3_step(s) == SQLITE_ROW) {
                        off = bench::bareNumber(s, 0);
                        percent = bench::bareNumber(s, 1);
                    }
                    // A statement left on its row keeps its snapshot: the write would fail.
                    sqlite3_reset(s);
                    // A percentage takes precedence over a fixed discount; the two are never
                    // combined. For this sale: 63025 - 63025 × 3 / 100 = 61134.25.
                    const double amount = lines - (percent > 0 ? lines * percent / 100 : off);
                    const std::string a = std::to_string(amount), p = std::to_string(pay);
                    s = bare.st("UPDATE buy_sell SET amount = ?, pay = ?, must_update = 0 WHERE buy_sell_id = ?");
                    sqlite3_bind_text(s, 1, a.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(s, 2, p.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(s, 3, sale);
                    // Outside a transaction, so every UPDATE commits on its own. If the step
                    // fails, sqlite3_reset returns that same error code, which is how it gets into
                    // the message.
                    if (sqlite3_step(s) != SQLITE_DONE)
                        std::fprintf(stderr, "bare write failed %d\n", sqlite3_reset(s));
                    sqlite3_reset(s);
                }
            });
        // Added only now, so the cheque was not there while the totals were measured; the bare
        // statements above read no cheques. The view and the editor are opened with it.
        DB::insert("cheque",
                   {{"buy_sell_id", sale},
                    {"payer_id", Buy_Sell::get_buyer_id(sale)},
                    {"receiver_id", qint64(-1)},
                    {"amount", "5000"},
                    {"is_passed", qint64(1)},
                    {"year", qint64(0)}},
                   false);
        // Has to come before the first ScreenHooks::open, which finds the screen by its name.
        InvoiceViewScreens::install();
        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        layout->addWidget(stack);
        StackedPageNavigator nav(stack);
        // The host keeps pointing to two locals of this block. It is taken away again near the
        // end, before they are destroyed.
        Common::setHost(&window, &nav);
        // An empty page at the bottom of the stack, so that closing an opened screen has something
        // to go back to.
        nav.push(new QWidget);
        window.show();
        QCoreApplication::processEvents();
        std::vector<double> opens;
        for (int i = 0; i < 9; ++i) {
            // processEvents runs what the opening queued, and repaint() paints at once instead of
            // leaving an update for later, so the painted frame falls inside the timed span.
            opens.push_back(measure::timeMs([&] {
                ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{Buy_Sell::ID, sale}});
                QCoreApplication::processEvents();
                window.repaint();
            }));
            // The profit worker of this opening ends before the next one is timed.
            QThreadPool::globalInstance()->waitForDone();
            // Delivers whatever the worker posted while the page still exists; only then is the
            // page closed.
            QCoreApplication::processEvents();
            Common::closePage(nav.top());
            QCoreApplication::processEvents();
            // No exec() loop is running here, so processEvents leaves objects given to deleteLater
            // alive. Sending their events by hand destroys the closed page now, and the next
            // opening does not start with the remains of the last.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("invoice_view_open %.3f ms\n", measure::median(opens));

        SalesScreens::install();
        std::vector<double> editorOpens;
        for (int i = 0; i < 9; ++i) {
            editorOpens.push_back(measure::timeMs([&] {
                ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"), {{Buy_Sell::ID, sale}});
                QCoreApplication::processEvents();
                window.repaint();
            }));
            Common::closePage(nav.top());
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("invoice_editor_open %.3f ms\n", measure::median(editorOpens));

        {
            // Drops all prompts without a word, unlike SilentPrompts. This block only writes
            // drafts and never calls save(), so there is no refusal to report.
            struct Silent : BuySellPrompts
            {
                void message(const QString &) override { }
                void ask(const QString &, const QString &, const QString &, const QString &,
                         std::function<void()>) override
                { }
                void snack(const QString &) override { }
            } silent;
            // The state runs without its page. It holds a pointer to the prompts, so they are
            // declared first and outlive it. With no buy_sell_id given, the form is a new sale.
            ActivityAddOrEditBuySellState form({.buyer_id = Buy_Sell::get_buyer_id(sale), .seller_id = -1}, &silent);
            form.initState();
            // Product ids are simply 1 to 200 and the lines go straight into the list; nothing
            // here looks the products up. Quantities cycle through 1 to 4, and fees run from
            // 1250.5 to 1449.5.
            for (int l = 0; l < 200; ++l) {
                auto line = std::make_shared<ListStruct>();
                line->product_id = 1 + l;
                line->name = QStringLiteral("کالای شماره ") + QString::number(l);
                line->fee = 1250.5 + l;
                line->count = 1 + l % 4;
                line->unit = QStringLiteral("عدد");
                line->invoice_row_id = l + 1;
                line->selectedPriceColumName = QStringLiteral("sell_price");
                form.listMaker->lines.append(line);
            }
            // The quick receipt's row is already there after initState(); it is filled rather than
            // added. With the two below that makes three receipts and 10000 + 2500.75 + 125 =
            // 12625.75.
            form.setPayAmount(form.quickPayDraftId, QStringLiteral("10000"));
            form.addPayAsDraft(2500.75);
            form.addPayAsDraft(125);
            // Written straight into the working table under the form's invoice id, the key by
            // which the form's cheques are found.
            DB::insert("cheque_draft",
                       {{"buy_sell_id", form.invoiceId()},
                        {"payer_id", form.widget.buyer_id},
                        {"receiver_id", qint64(-1)},
                        {"amount", 5000.0},
                        {"cheque_number", "4471203"},
                        {"is_passed", qint64(0)}},
                       false);
            form.edtOff->setText(QStringLiteral("1,000"));
            // Key and text are taken once, ahead of the timing. A tick builds the text anew each
            // time, while the bare side only writes the finished text, so the difference includes
            // the building. The suffix on the bare key keeps the two from overwriting each other.
            const QString key = form._draftPreferenceKey();
            const QString text = form._draftText();
            // Counted in UTF-8, where a Persian letter takes two bytes, so the figure is larger
            // than the number of characters.
            std::printf("draft_bytes %lld bytes\n", qint64(text.toUtf8().size()));
            // A tick and its bare write take about a millisecond: each is repeated inside its sample.
            measure::compare(
                "invoice_draft_tick", 15, [] {}, [&] { form._saveFormAsDraft(true); },
                [&] { MyPreferences::setString(key + QStringLiteral("_bare"), text); });
            form.dispose();
            // The draft written by the ticks would be offered to the next new sale, in a dialog
            // that takes the keys typed on the page beneath it.
            MyPreferences::setString(key, QString());
        }
        // One keystroke in a receipt's amount, on the page.
        {
            const qint64 customer = Buy_Sell::get_buyer_id(sale);
            // Opened with a buyer and no invoice id, so the page starts a new sale with empty
            // lines and one empty receipt.
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                              {{QStringLiteral("buyer_id"), customer}, {QStringLiteral("seller_id"), qint64(-1)}});
            QCoreApplication::processEvents();
            // Null if another page is on top, which means the opening failed. Throwing ends the
            // run with exit code 1 instead of printing a figure for a page that is not there.
            auto *page = qobject_cast<ActivityAddOrEditBuySell *>(nav.top());
            if (!page)
                throw std::runtime_error("the sale editor did not open");
            ActivityAddOrEditBuySellState &st = page->state();
            for (int l = 0; l < 5; ++l)
                st.listMaker->lines.append(lineOf({}, 1 + l, l + 1));
            // Nine receipts, 1000 to 9000, beside the quick one the form starts with: the ten that
            // are checked below.
            for (int i = 1; i < 10; ++i)
                st.addPayAsDraft(1000.0 * i);
            for (int c = 0; c < 3; ++c)
                DB::insert("cheque_draft",
                           {{"buy_sell_id", st.invoiceId()},
                            {"payer_id", customer},
                            {"receiver_id", qint64(-1)},
                            {"amount", 2500.0 * (c + 1)},
                            {"cheque_number", QString::number(4471203 + c)},
                            {"is_passed", qint64(1)}},
                           false);
            // The cheques went into the table behind the form's back. This call makes the form
            // read its rows again, so that payRows and chequeRows match what is stored.
            st.calculateSum();
            // Handling events can queue more of them, such as layout requests and deferred
            // deletions. Several passes let the page settle before its fields are looked up.
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            // The id is kept, not a reference to the row, because the rows are read again after
            // each key. This first receipt has no amount yet, so the digits typed into it are its
            // whole value.
            const qint64 typed = st.payRows.first().id;
            MyEditText *field = page->payAmountField(typed);
            if (!field || st.payRows.size() != 10 || st.chequeRows.size() != 3)
                throw std::runtime_error("the payment rows are not shown");
            QWidget *editor = field->editor();
            auto *bottom = page->findChild<QLabel *>(QStringLiteral("bottomText"));
            if (!editor || !bottom)
                throw std::runtime_error("the amount field or the bottom text is missing");
            // A widget only gets the focus while its window is active, so the window is activated
            // first. The check below catches the case where that did not work.
            QApplication::setActiveWindow(&window);
            editor->setFocus();
            QCoreApplication::processEvents();
            if (!editor->hasFocus())
                throw std::runtime_error("the amount field did not take the focus");
            // One key from press to painted frame. sendEvent returns after the key is handled,
            // processEvents runs what it queued, and repaint() paints without waiting for the
            // loop.
            auto type = [&](int key, const QString &text) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QCoreApplication::sendEvent(editor, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
                QCoreApplication::sendEvent(editor, &release);
                QCoreApplication::processEvents();
                window.repaint();
            };
            // The key must reach the field and drive the figures under it: the field's text, the
            // stored amount, the receipts' sum and the bottom text all change with one digit.
            {
                // A trial key before any timing. Each figure on the way from the field to the
                // bottom text is noted, so a broken link stops the run here instead of showing up
                // as a very fast keystroke.
                const QString fieldBefore = field->text();
                const double sumBefore = st.paySum;
                const QString bottomBefore = st.bottomText;
                const QString shownBefore = bottom->text();
                const double storedBefore = Pay_Recive_Draft::getAmount(typed);
                type(Qt::Key_7, QStringLiteral("7"));
                const bool reached = field->text() != fieldBefore && st.paySum != sumBefore
                                     && st.bottomText != bottomBefore && bottom->text() != shownBefore
                                     && Pay_Recive_Draft::getAmount(typed) != storedBefore;
                if (!reached)
                    throw std::runtime_error("a keystroke in the amount field did not reach its figures");
                // Takes the trial digit out again, so the rounds that follow start from the empty
                // field.
                type(Qt::Key_Backspace, QString());
                if (field->text() != fieldBefore || st.paySum != sumBefore || st.bottomText != bottomBefore)
                    throw std::runtime_error("taking the digit back did not restore the figures");
            }
            const qint64 invoice = st.invoiceId();
            auto bareKey = [&](double amount) {
                // Outside a transaction, so the UPDATE commits by itself before the reads begin.
                // It writes the very working row the page edits.
                sqlite3_stmt *u = bare.st(
                    "UPDATE pay_recive_draft SET amount = ?, update_time_milli = ? WHERE pay_recive_draft_id = ?");
                bindText(u, 1, std::to_string(amount));
                sqlite3_bind_int64(u, 2, QDateTime::currentMSecsSinceEpoch());
                sqlite3_bind_int64(u, 3, typed);
                step(u);
                double sum = 0;
                // Both queries put the amount in column 2, so one loop reads the receipts and then
                // the cheques.
                for (const char *sql :
                     {"SELECT pay_recive_draft_id, fund_acc_id, amount FROM pay_recive_draft WHERE buy_sell_id = ? "
                      "AND remove = 0 ORDER BY pay_recive_draft_id",
                      "SELECT cheque_draft_id, is_passed, amount FROM cheque_draft WHERE buy_sell_id = ? AND "
                      "remove = 0 ORDER BY cheque_draft_id"}) {
                    sqlite3_stmt *r = bare.st(sql);
                    sqlite3_bind_int64(r, 1, invoice);
                    while (sqlite3_step(r) == SQLITE_ROW)
                        sum += bench::bareNumber(r, 2);
                    sqlite3_reset(r);
                }
                sink += qint64(sum);
            };
            // A keystroke follows the one before: a round types four digits and takes them back
            // (the field ends as it began), each key's whole work done before the next (the
            // stored amount, the receipts read again, the bottom text, the frame painted), and
            // each sample runs as many rounds as make it long enough to time; the figures are per
            // keystroke.
            const double sumAtRest = st.paySum;
            const auto oursRound = [&] {
                // The field grows 1, 12, 123, 1234, and as it was empty the receipts' sum must
                // have risen by exactly 1234. Whole amounts are exact in a double, so the
                // comparison needs no tolerance.
                for (int k = 0; k < 4; ++k)
                    type(Qt::Key_1 + k, QString::number(k + 1));
                if (st.paySum != sumAtRest + 1234)
                    throw std::runtime_error("the typed digits did not reach the receipts' sum");
                for (int k = 0; k < 4; ++k)
                    type(Qt::Key_Backspace, QString());
            };
            // Also eight keys, so both sides are divided by the same number. It leaves 12 in the
            // stored row; the next typed digit writes the field's own amount over it.
            const auto bareRound = [&] {
                for (int k = 0; k < 4; ++k)
                    bareKey(1234.0);
                for (int k = 0; k < 4; ++k)
                    bareKey(12.0);
            };
            // The least of three rounds: the first of all is slower (caches, first allocations).
            double oursOnce = 1e300, bareOnce = 1e300;
            for (int i = 0; i < 3; ++i) {
                oursOnce = std::min(oursOnce, measure::timeMs(oursRound));
                bareOnce = std::min(bareOnce, measure::timeMs(bareRound));
            }
            const int oursRounds = measure::callsPerSample(oursOnce, 0);
            const int bareRounds = measure::callsPerSample(bareOnce, 0);
            // Any other value, or none, skips the counting. By now the trial key and three rounds
            // of each side have run, so the first-time costs lie outside the counted part: 5
            // rounds of 8 keys, 40 in all.
            if (const QByteArray count = qgetenv("KESTROVA_BENCH_COUNT"); count == "ours" || count == "bare") {
                const bool ours = count == "ours";
                constexpr int countedRounds = 5;
                BENCH_TOGGLE_COUNT();
                for (int i = 0; i < countedRounds; ++i)
                    ours ? oursRound() : bareRound();
                BENCH_TOGGLE_COUNT();
                std::printf("invoice_pay_keystroke_counted %d keys\n", countedRounds * 8);
            }
            std::vector<double> keys, bareKeys;
            // The two sides take turns within each round, so a slow spell of the machine falls on
            // both instead of on one. A round holds eight keys, hence the division.
            for (int round = 0; round < 9; ++round) {
                keys.push_back(measure::sampleMs([] {}, oursRound, oursRounds) / 8);
                bareKeys.push_back(measure::sampleMs([] {}, bareRound, bareRounds) / 8);
            }
            std::printf("invoice_pay_keystroke_rounds_per_sample %d calls\n", oursRounds);
            std::printf("invoice_pay_keystroke_bare_rounds_per_sample %d calls\n", bareRounds);
            // Checked before any of the timings is printed: had the focus gone astray midway, the
            // later keys would have reached nothing and looked cheap.
            if (!editor->hasFocus() || field->text() != QString() || st.paySum != sumAtRest)
                throw std::runtime_error("the amount field lost the focus or did not end as it began");
            std::printf("invoice_pay_keystroke %.3f ms\n", measure::median(keys));
            // The data path alone, for reference: the key's frame (the editor's rows and totals
            // painted again) is most of the work, and no bare form paints it, so the keystroke
            // is held to one frame's time instead of a ratio to the bare statements.
            std::printf("invoice_pay_keystroke_bare %.3f ms\n", measure::median(bareKeys));
            // 1.00 means a key takes a whole frame; a keystroke of 4 ms would give 0.25.
            std::printf("ratio invoice_pay_keystroke_16ms %.2f\n", measure::median(keys) / 16.0);
            std::fflush(stdout);
            // The page is closed and destroyed here, so field, editor and bottom must not be used
            // after this.
            Common::closePage(page);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        // The save of a new sale and the edit of a saved one.
        {
            // This time refusals are printed, because a save can be turned down by its checks.
            SilentPrompts silent;
            QList<Good> normal, variants;
            {
                // Nineteen plain goods: sixteen for the sale and three that only the edit brings
                // in. The fixed order picks the same goods each time for the same data.
                SqlStatement st = DB::db().prepare(QStringLiteral(
                    "SELECT product_id FROM product WHERE remove = 0 AND is_advanced_product = 0 ORDER BY id LIMIT 19"));
                while (st.step())
                    normal.append({st.int64(0), 0, false});
                SqlStatement v = DB::db().prepare(
                    QStringLiteral("SELECT product_id, sku_id FROM sku WHERE remove = 0 ORDER BY id LIMIT 4"));
                while (v.step())
                    variants.append({v.int64(0), v.int64(1), false});
            }
            // The lists are indexed without further checks below, so a shortage has to stop the
            // run here.
            if (normal.size() < 19 || variants.size() < 4)
                throw std::runtime_error("the fixture has too few goods");
            for (int i = 0; i < 4; ++i) {
                // Marked before mid() copies the list, so the flag goes along into saleGoods. The
                // sale then has four sub-unit lines, twelve in the main unit and four variants.
                normal[i].sub = true;
                DB::update("product", {{"zarib", 12.0}}, {{"product_id", normal[i].product}}, false);
            }
            const QList<Good> saleGoods = normal.mid(0, 16) + variants;
            const QList<Good> extra = normal.mid(16, 3);
            const qint64 supplier = DB::insert("person", {{"name", "تامین‌کننده"}}, false);
            const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, false);
            const qint64 other = DB::insert("person", {{"name", "مشتری دوم"}}, false);
            // There is no page to pop, so the callback runs what should follow the closing at
            // once. The continuation may be empty, hence the test.
            auto noPage = [](ActivityAddOrEditBuySellState &f) {
                f.popPage = [](std::function<void()> after) {
                    if (after)
                        after();
                };
            };
            {
                // Enough stock for every sale of the runs, bought through the editor.
                ActivityAddOrEditBuySellState buy({.buyer_id = -1, .seller_id = supplier}, &silent);
                noPage(buy);
                buy.initState();
                int row = 0;
                for (const Good &g : saleGoods + extra)
                    buy.listMaker->lines.append(lineOf(g, 100000, ++row));
                buy.calculateSum();
                buy.save();
                // Fatal here, where later saves only print: without this stock every sale below
                // would meet the stock check empty-handed.
                if (!buy.closed)
                    throw std::runtime_error("the purchase was not saved");
                // The save leaves work to the background. It has to finish first, or its writes
                // would compete with the bare connection's for the lock.
                DbWorker::waitForAll();
            }
            auto newSale = [&](qint64 buyer) {
                auto f = std::make_unique<ActivityAddOrEditBuySellState>(
                    BuySellArgs{.buyer_id = buyer, .seller_id = -1}, &silent);
                noPage(*f);
                f->initState();
                // The number field is emptied, so finding the number falls to the save, as the
                // bare side finds its own inside the transaction.
                f->invoice_number->clear();
                // Counts repeat 1, 2, 3, and together with the fees 1025 to 1500 the lines come to
                // 49325.
                for (int i = 0; i < 20; ++i)
                    f->listMaker->lines.append(lineOf(saleGoods[i], 1 + i % 3, i + 1));
                f->calculateSum();
                f->setPayAmount(f->quickPayDraftId, QStringLiteral("5000"));
                DB::insert("cheque_draft",
                           {{"buy_sell_id", f->invoiceId()},
                            {"payer_id", buyer},
                            {"receiver_id", qint64(-1)},
                            {"amount", 3000.0},
                            {"cheque_number", "4471203"},
                            {"bank_name", "ملی"},
                            {"due_date", "1402/06/01"},
                            {"is_passed", qint64(1)},
                            {"fund_acc_id", qint64(1)}},
                           false);
                // A second time, because the receipt's amount and the cheque arrived after the
                // first; the save has to start from sums that include them.
                f->calculateSum();
                return f;
            };
            std::unique_ptr<ActivityAddOrEditBuySellState> form;
            measure::compare(
                "invoice_save", 15,
                [&] {
                    // The preceding save's background work ends before a new form is built.
                    // Building it belongs to the preparation, so only save() itself is timed.
                    DbWorker::waitForAll();
                    form = newSale(customer);
                },
                [&] {
                    form->save();
                    if (!form->closed)
                        std::fprintf(stderr, "the sale was not saved\n");
                },
                [&] {
                    const qint64 id = DB::generateRandomNumber(QStringLiteral("buy_sell"));
                    const qint64 now = QDateTime::currentMSecsSinceEpoch();
                    // IMMEDIATE takes the write lock before the number is read, so no other
                    // connection can use the same number between the read and the insert.
                    bare.exec("BEGIN IMMEDIATE");
                    // The cast compares numbers by value: as text, 9 would sort after 10.
                    sqlite3_stmt *s =
                        bare.st("SELECT CAST(invoice_number AS INTEGER) FROM buy_sell WHERE seller_id = -1 AND "
                                "year = 0 AND remove = 0 ORDER BY CAST(invoice_number AS INTEGER) DESC LIMIT 1");
                    const qint64 number = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) + 1 : 1;
                    sqlite3_reset(s);
                    s = bare.st("SELECT 1 FROM buy_sell WHERE seller_id = -1 AND year = 0 AND remove = 0 AND "
                                "CAST(invoice_number AS INTEGER) = ? AND buy_sell_id != ? LIMIT 1");
                    sqlite3_bind_int64(s, 1, number);
                    sqlite3_bind_int64(s, 2, id);
                    // Looked up for its cost alone; the answer is dropped. The number was read
                    // under the lock as the highest plus one, so it cannot be taken.
                    step(s);
                    // The amount literal does not last: bareTotals further down replaces it with
                    // the sum of the lines, 49325.
                    s = bare.st(
                        "INSERT INTO buy_sell (buy_sell_id, name, buyer_id, seller_id, amount, pay, off, tracking_code, "
                        "have_tax, invoice_number, info, invoice_info, date_time, year, update_time_milli, "
                        "insert_time_milli, insert_by_user, update_by_user, send_to_server) VALUES (?, 'مشتری', ?, -1, "
                        "'41000.0', '5000.0', '0.0', '', 0, ?, '', '', '1402/05/01 - 10:00:00', 0, ?, ?, 'invoice', "
                        "'invoice', 0)");
                    sqlite3_bind_int64(s, 1, id);
                    sqlite3_bind_int64(s, 2, customer);
                    sqlite3_bind_int64(s, 3, number);
                    sqlite3_bind_int64(s, 4, now);
                    sqlite3_bind_int64(s, 5, now);
                    step(s);
                    for (int i = 0; i < 20; ++i)
                        bareInsertLine(bare, id, customer, saleGoods[i], i + 1, 1 + i % 3, now);
                    // Kept in a variable because the deposit below refers to its receipt by this
                    // id.
                    const qint64 pay = DB::generateRandomNumber(QStringLiteral("pay_recive"));
                    s = bare.st(
                        "INSERT INTO pay_recive (pay_recive_id, payer_id, receiver_id, fund_acc_id, amount, off, method, "
                        "is_marketer, info, date_time, buy_sell_id, must_update, year, update_time_milli, "
                        "insert_time_milli, insert_by_user, update_by_user, send_to_server) VALUES (?, ?, -1, 1, "
                        "'5000.0', '', '', '', '', '1402/05/01 - 10:00:00', ?, 0, 0, ?, ?, 'invoice', 'invoice', 0)");
                    sqlite3_bind_int64(s, 1, pay);
                    sqlite3_bind_int64(s, 2, customer);
                    sqlite3_bind_int64(s, 3, id);
                    sqlite3_bind_int64(s, 4, now);
                    sqlite3_bind_int64(s, 5, now);
                    step(s);
                    s = bare.st(
                        "INSERT INTO deposit (deposit_id, fund_acc_id, price, person_id, pay_recive_id, date_time, year, "
                        "update_time_milli, insert_time_milli, insert_by_user, update_by_user, send_to_server) VALUES "
                        "(?, 1, '5000.0', ?, ?, '1402/05/01 - 10:00:00', 0, ?, ?, 'invoice', 'invoice', 0)");
                    sqlite3_bind_int64(s, 1, DB::generateRandomNumber(QStringLiteral("deposit")));
                    sqlite3_bind_int64(s, 2, customer);
                    sqlite3_bind_int64(s, 3, pay);
                    sqlite3_bind_int64(s, 4, now);
                    sqlite3_bind_int64(s, 5, now);
                    step(s);
                    s = bare.st(
                        "INSERT INTO cheque (cheque_id, payer_id, receiver_id, amount, name, cheque_number, due_date, "
                        "fund_acc_id, bank_name, transfer_to_id, transfer_date_time, is_passed, pay_for, info, date_time, "
                        "buy_sell_id, year, update_time_milli, insert_time_milli, insert_by_user, update_by_user, "
                        "send_to_server) VALUES (?, ?, -1, '3000.0', '', '4471203', '1402/06/01', '1', 'ملی', '', '', "
                        "'1', '', '', '1402/05/01 - 10:00:00', ?, 0, ?, ?, 'invoice', 'invoice', 0)");
                    sqlite3_bind_int64(s, 1, DB::generateRandomNumber(QStringLiteral("cheque")));
                    sqlite3_bind_int64(s, 2, customer);
                    sqlite3_bind_int64(s, 3, id);
                    sqlite3_bind_int64(s, 4, now);
                    sqlite3_bind_int64(s, 5, now);
                    step(s);
                    // Has to follow the lines: the sums are read on the same connection and
                    // include the rows just inserted. That is 20 GROUP BY queries and an upsert
                    // for each store found.
                    for (const Good &g : saleGoods)
                        bareStock(bare, g);
                    bareTotals(bare, id);
                    bareFlagPerson(bare, customer);
                    bare.exec("COMMIT");
                    bareRemoveDrafts(bare, id);
                });
            form.reset();
            DbWorker::waitForAll();

            std::unique_ptr<ActivityAddOrEditBuySellState> edit;
            // Filled by the preparation and used by the bare statements, which address the stored
            // rows directly by id.
            qint64 editedId = 0, payId = 0, depositId = 0, chequeId = 0;
            std::vector<qint64> rows;
            // Each preparation saves a fresh sale and opens it again, since an edit uses its sale
            // up: two lines are removed and the customer changes. The waits on either side of the
            // save keep background writes out of the timed part.
            auto prepareEdit = [&] {
                DbWorker::waitForAll();
                edit.reset();
                auto f = newSale(customer);
                f->save();
                DbWorker::waitForAll();
                // Read before the form is released; the saved invoice is known by the form's own
                // id.
                editedId = f->invoiceId();
                f.reset();
                edit = std::make_unique<ActivityAddOrEditBuySellState>(BuySellArgs{.buy_sell_id = editedId}, &silent);
                noPage(*edit);
                edit->initState();
                // The flag is set from work delivered through the event loop, so events are
                // handled, at most 5 ms at a time, until it appears.
                while (!edit->attachmentsReady)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                // Called by hand, as there is no page here whose first painted frame would trigger
                // it.
                edit->afterFirstFrame();
                rows.clear();
                // Ordered by row number, so rows[i] is the line that was built from saleGoods[i].
                // The bare edit relies on that match.
                SqlStatement st = DB::db().prepare(QStringLiteral(
                    "SELECT in_out_id FROM in_out WHERE buy_sell_id = ? AND remove = 0 ORDER BY invoice_row_id"));
                st.bind(1, editedId);
                while (st.step())
                    rows.push_back(st.int64(0));
                // The form's payRows are working rows. Each names the stored receipt it was copied
                // from in pay_recive_id, and that stored row is the one the bare side has to
                // rewrite.
                payId = Tables::getIntValue(QStringLiteral("pay_recive_draft"), QStringLiteral("pay_recive_id"),
                                            edit->payRows.isEmpty() ? 0 : edit->payRows.first().id);
                SqlStatement d = DB::db().prepare(
                    QStringLiteral("SELECT deposit_id FROM deposit WHERE pay_recive_id = ? AND remove = 0"));
                d.bind(1, payId);
                depositId = d.step() ? d.int64(0) : 0;
                SqlStatement c = DB::db().prepare(
                    QStringLiteral("SELECT cheque_id FROM cheque WHERE buy_sell_id = ? AND remove = 0"));
                c.bind(1, editedId);
                chequeId = c.step() ? c.int64(0) : 0;
                // An id of 0 means the row was not found; the bare UPDATEs would then match
                // nothing and be too cheap. It is reported, not fatal.
                if (rows.size() != 20 || payId == 0 || depositId == 0 || chequeId == 0)
                    std::fprintf(stderr, "the saved sale is not whole\n");
            };
            measure::compare(
                "invoice_edit", 15, prepareEdit,
                [&] {
                    auto &lines = edit->listMaker->lines;
                    for (int i = 0; i < 5; ++i)
                        lines[i]->count += 1;
                    // Only the product changes; name, fee and count of the line stay as they were.
                    lines[5]->product_id = extra[0].product;
                    // Removed lines are flagged and stay in the list, so the positions of the
                    // others do not shift.
                    lines[6]->is_remove = true;
                    lines[7]->is_remove = true;
                    lines.append(lineOf(extra[1], 1, 21));
                    lines.append(lineOf(extra[2], 2, 22));
                    edit->setPerson(other);
                    edit->save();
                    // Both flags count: the save must have ended and the form must have closed.
                    if (edit->saving || !edit->closed)
                        std::fprintf(stderr, "the edit was not saved\n");
                },
                [&] {
                    const qint64 now = QDateTime::currentMSecsSinceEpoch();
                    bare.exec("BEGIN IMMEDIATE");
                    // An edit keeps its number, so none is sought and the UPDATE below does not
                    // write one; only the uniqueness look-up is run, and its answer is dropped.
                    sqlite3_stmt *s =
                        bare.st("SELECT 1 FROM buy_sell WHERE seller_id = -1 AND year = 0 AND remove = 0 AND "
                                "CAST(invoice_number AS INTEGER) = ? AND buy_sell_id != ? LIMIT 1");
                    sqlite3_bind_int64(s, 1, 1);
                    sqlite3_bind_int64(s, 2, editedId);
                    step(s);
                    s = bare.st(
                        "UPDATE buy_sell SET name = 'مشتری دوم', buyer_id = ?, seller_id = -1, amount = '41000.0', "
                        "pay = '5000.0', off_percent = '0.0', off = '0.0', tracking_code = '', have_tax = 0, "
                        "invoice_info = '', info = '', date_time = '1402/05/01 - 10:00:00', send_to_server = 0, "
                        "update_time_milli = ?, update_by_user = 'invoice' WHERE buy_sell_id = ?");
                    sqlite3_bind_int64(s, 1, other);
                    sqlite3_bind_int64(s, 2, now);
                    sqlite3_bind_int64(s, 3, editedId);
                    step(s);
                    s = bare.st(
                        "UPDATE cheque SET payer_id = ?, receiver_id = -1, amount = '3000.0', "
                        "date_time = '1402/05/01 - 10:00:00', send_to_server = 0, update_time_milli = ? WHERE cheque_id = ?");
                    sqlite3_bind_int64(s, 1, other);
                    sqlite3_bind_int64(s, 2, now);
                    sqlite3_bind_int64(s, 3, chequeId);
                    step(s);
                    s = bare.st(
                        "UPDATE pay_recive SET payer_id = ?, receiver_id = -1, amount = '5000.0', fund_acc_id = 1, "
                        "date_time = '1402/05/01 - 10:00:00', send_to_server = 0, update_time_milli = ? WHERE pay_recive_id = ?");
                    sqlite3_bind_int64(s, 1, other);
                    sqlite3_bind_int64(s, 2, now);
                    sqlite3_bind_int64(s, 3, payId);
                    step(s);
                    s = bare.st(
                        "UPDATE deposit SET person_id = ?, price = '5000.0', fund_acc_id = 1, send_to_server = 0, "
                        "update_time_milli = ? WHERE deposit_id = ?");
                    sqlite3_bind_int64(s, 1, other);
                    sqlite3_bind_int64(s, 2, now);
                    sqlite3_bind_int64(s, 3, depositId);
                    step(s);
                    // Numbers the lines that remain. The two removed ones use no number, so the
                    // line at index 8 becomes row 7, the kept lines end at 18 and the two new ones
                    // get 19 and 20.
                    int live = 0;
                    for (size_t i = 0; i < rows.size(); ++i) {
                        if (i == 6 || i == 7) {
                            // A line is removed by its flag, not deleted. Every sum here filters
                            // on remove = 0, so the row stops counting from now on.
                            s = bare.st(
                                "UPDATE in_out SET remove = 1, send_to_server = 0, update_time_milli = ? WHERE in_out_id = ?");
                            sqlite3_bind_int64(s, 1, now);
                            sqlite3_bind_int64(s, 2, rows[i]);
                            step(s);
                            continue;
                        }
                        // The count from newSale plus the edit's one more for the first five:
                        // index 4 had 2 and becomes 3, index 5 stays at 3.
                        const double count = 1 + int(i) % 3 + (i < 5 ? 1 : 0);
                        bareRewriteLine(bare, rows[i], other, i == 5 ? extra[0] : saleGoods[int(i)], ++live, count,
                                        now);
                    }
                    bareInsertLine(bare, editedId, other, extra[1], ++live, 1, now);
                    bareInsertLine(bare, editedId, other, extra[2], ++live, 2, now);
                    // All 23 goods, including the replaced one and the two removed: their sold
                    // quantity came back, so their stock changes as much as that of the goods
                    // added.
                    for (const Good &g : saleGoods + extra)
                        bareStock(bare, g);
                    // After the rewrite the live lines add up to 54400; the removed ones are left
                    // out.
                    bareTotals(bare, editedId);
                    // The sale moved from one customer to the other, so the figures of both are
                    // out of date.
                    bareFlagPerson(bare, customer);
                    bareFlagPerson(bare, other);
                    bare.exec("COMMIT");
                    bareRemoveDrafts(bare, editedId);
                });
            edit.reset();
            DbWorker::waitForAll();
        }
        // The window and the navigator are locals of this block, so the host lets go of them
        // before they are destroyed.
        Common::setHost(nullptr, nullptr);
        // Goes to stderr, so stdout holds the figures alone.
        std::fprintf(stderr, "checksum %lld\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        // Figures already printed stay valid; the exit code tells a script that the list is not
        // complete.
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
