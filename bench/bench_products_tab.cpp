// The products tab on 50,000 products (a tenth advanced with three variants, three stores,
// groups and tags, the stock cache fresh):
//   (a) the tab's construction to its first painted frame vs bare SQLite reading the products by
//       id, the stock cache grouped by product and the variants' barcodes and names;
//   (b) a three-letter search, from the search timer firing to the painted list;
//   (c) a store filter to the painted list vs its bare grouped query of the cache;
// and the open with every product flagged stale (its stock rebuilt first), without a baseline.
// The median of several alternating repeats. --quick runs on a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "product/ProductListData.h"
#include "product/screens/ActivityListProduct.h"
#include "records/Inventory.h"
#include "ui/MyAppBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using bench::BareDb;
using bench::bareNumber;

// Main and sub hold net stock, inputs less outputs, in the two units. They start at zero because a
// product that has no row in the stock cache is still listed, with nothing in stock.
struct BareProduct
{
    qint64 id = 0;
    std::string name, barcode, variants;
    double main = 0, sub = 0;
};

// SQLite hands back a null pointer for a NULL column, and a std::string must not be built from
// one, so NULL is read as the empty string.
std::string column(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char *>(t) : std::string();
}

// Joins three reads in memory by product_id. The stock and variant hashes are filled first, so
// each product row is completed by two lookups while the last statement is stepped.
std::vector<BareProduct> bareOpen(BareDb &b)
{
    std::unordered_map<qint64, std::pair<double, double>> stock;
    sqlite3_stmt *s = b.st("SELECT product_id, SUM(input) - SUM(output), SUM(sub_input) - SUM(sub_output) "
                           "FROM inventory GROUP BY product_id");
    while (sqlite3_step(s) == SQLITE_ROW)
        stock[sqlite3_column_int64(s, 0)] = {sqlite3_column_double(s, 1), sqlite3_column_double(s, 2)};
    std::unordered_map<qint64, std::pair<std::string, std::string>> variants;
    s = b.st("SELECT product_id, bar_code, name FROM sku WHERE remove = 0");
    while (sqlite3_step(s) == SQLITE_ROW) {
        // The first variant of a product creates its pair. Each piece starts with a space, so
        // codes 11 and 12 become " 11 12" and can be appended straight after the product's own
        // barcode.
        auto &v = variants[sqlite3_column_int64(s, 0)];
        v.first += ' ' + column(s, 1);
        v.second += ' ' + column(s, 2);
    }
    s = b.st("SELECT * FROM product WHERE remove = 0 AND archive = 0 ORDER BY id DESC");
    const int cols = sqlite3_column_count(s);
    // SELECT * returns columns in table order, so the positions are found by name, once before the
    // walk instead of once per row.
    int idCol = 0, nameCol = 0, barCol = 0;
    for (int c = 0; c < cols; ++c) {
        const std::string n = sqlite3_column_name(s, c);
        if (n == "product_id")
            idCol = c;
        else if (n == "name")
            nameCol = c;
        else if (n == "bar_code")
            barCol = c;
    }
    std::vector<BareProduct> out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        BareProduct p;
        p.id = sqlite3_column_int64(s, idCol);
        p.name = column(s, nameCol);
        p.barcode = column(s, barCol);
        if (const auto it = variants.find(p.id); it != variants.end()) {
            p.barcode += it->second.first;
            p.variants = it->second.second;
        }
        if (const auto it = stock.find(p.id); it != stock.end()) {
            p.main = it->second.first;
            p.sub = it->second.second;
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Counts the products with stock in one store. A product with 5 in and 5 out in the main unit and
// nothing in the sub unit nets to zero twice and is not counted.
size_t bareStore(BareDb &b, qint64 store)
{
    sqlite3_stmt *s = b.st("SELECT product_id, SUM(input) - SUM(output), SUM(sub_input) - SUM(sub_output) "
                           "FROM inventory WHERE store_id = ? GROUP BY product_id");
    sqlite3_bind_int64(s, 1, store);
    size_t n = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        n += bareNumber(s, 1) != 0 || bareNumber(s, 2) != 0;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which reads the variable while it is constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    try {
        bench::openAccount(QStringLiteral("ptab"));
        fixture::Options o;
        o.products = quick ? 5000 : 50000;
        o.persons = 50;
        o.invoices = 0;
        o.stores = 3;
        o.groups = 40;
        const fixture::Counts c = fixture::write(o);
        Inventory::mustUpdate(); // the cache fresh
        std::printf("products %lld count\n", c.products);
        std::printf("variants %lld count\n", c.skus);
        std::fflush(stdout);

        BareDb bare(LOAD_DB::dbFilePath(QStringLiteral("ptab")), true);
        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        QApplication::processEvents();
        // Every measured step adds its row count here and the sum is printed at the end, so the
        // work has a visible use.
        size_t sink = 0;
        ActivityListProduct *tab = nullptr;
        // Deleting a null tab does nothing, so this also works before the first open. Clearing the
        // pointer keeps a second close from deleting the same tab again.
        const auto close = [&] {
            delete tab;
            tab = nullptr;
            QApplication::processEvents();
        };
        // repaint() paints at once instead of queuing an update, so the painting falls inside the
        // measured time.
        const auto open = [&] {
            tab = new ActivityListProduct;
            layout->addWidget(tab);
            tab->show();
            window.repaint();
            sink += tab->itemCount();
        };

        measure::compare("products_tab_open", 7, close, open, [&] { sink += bareOpen(bare).size(); });

        // A three-letter search: the field holds the text and the timer fires.
        close();
        open();
        // A name from the middle of the loaded list, which must not be empty.
        const QString name = tab->data().fullList().at(tab->data().fullList().size() / 2).NAME;
        std::vector<double> times;
        for (int i = 0; i < 15; ++i) {
            // The text alternates between two and three letters, so each pass searches for
            // something other than the pass before. It is set outside the timed part.
            tab->appBar()->searchField()->setText(i % 2 ? name.left(3) : name.left(2));
            times.push_back(measure::timeMs([&] {
                // Called directly, so the search timer's own delay is not measured.
                tab->filter();
                window.repaint();
                sink += tab->itemCount();
            }));
        }
        std::printf("products_tab_search %.3f ms\n", measure::median(times));
        // Back to the full list, so the store filter does not start from a search result.
        tab->appBar()->searchField()->clear();
        tab->filter();

        const qint64 store = 1;
        // The selected store is shared static state. It is set back to 0 between repeats, and once
        // more after the comparison so that the later opens are not filtered by store.
        measure::compare(
            "products_tab_store_filter", 7, [&] { ProductListFilters::selected_store = 0; },
            [&] {
                ProductListFilters::selected_store = store;
                tab->filter();
                window.repaint();
                sink += tab->itemCount();
            },
            [&] { sink += bareStore(bare, store); });
        ProductListFilters::selected_store = 0;

        times.clear();
        // The flag is set again in each pass because opening the tab rebuilds the stale stock.
        // Closing and flagging stay outside the timing.
        for (int i = 0; i < 3; ++i) {
            close();
            DB::db().exec(QStringLiteral("UPDATE product SET must_update = 1"));
            times.push_back(measure::timeMs(open));
        }
        std::printf("products_tab_open_stale %.3f ms\n", measure::median(times));
        // The tab goes before DB::dispose, so it does not outlive what it was reading from.
        close();
        std::fprintf(stderr, "checksum %zu\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
