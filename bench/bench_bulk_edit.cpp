// The bulk editor over a whole catalogue. Sections (--only <name> runs one):
//   load  the rows of the first 30,000 keys of the products tab's select-all (normal products,
//         then variants; a tenth of the 30,000 products are advanced with three variants each,
//         so the keys end with variants whose products come in as headers) vs bare SQLite
//         running the same three statements with the ids bound as one JSON array and reading
//         every column of every row.
// The median of alternating repeats. --quick runs on a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "bulk/ActivityBulkEditState.h"
#include "db/LOAD_DB.h"
#include "product/Product.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using bench::BareDb;

std::string idArray(const std::vector<qint64> &ids)
{
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(ids[i]);
    }
    return out + ']';
}

// Every column of every row of the statement, read as SQLite holds it; the product_id column's
// values (when asked) collected.
size_t touchAll(sqlite3_stmt *s, std::vector<qint64> *productIds = nullptr, int productIdColumn = -1)
{
    size_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                sum += size_t(sqlite3_column_int64(s, i));
                break;
            case SQLITE_FLOAT:
                sum += size_t(sqlite3_column_double(s, i));
                break;
            case SQLITE_TEXT:
                sum += size_t(sqlite3_column_bytes(s, i)) + size_t(*sqlite3_column_text(s, i));
                break;
            default:
                break;
            }
        }
        if (productIds)
            productIds->push_back(sqlite3_column_int64(s, productIdColumn));
    }
    return sum;
}

int columnIndex(sqlite3_stmt *s, const char *name)
{
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        if (qstrcmp(sqlite3_column_name(s, i), name) == 0)
            return i;
    std::fprintf(stderr, "no column %s\n", name);
    std::exit(1);
}

// The three statements of the load, each with its ids bound as one JSON array.
size_t bareLoad(BareDb &b, const std::vector<qint64> &productIds, const std::vector<qint64> &skuIds)
{
    size_t sum = 0;
    std::unordered_set<qint64> found;
    sqlite3_stmt *p = b.st("SELECT * FROM product WHERE remove = 0 AND product_id IN (SELECT value FROM json_each(?))");
    const std::string products = idArray(productIds);
    sqlite3_bind_text(p, 1, products.c_str(), int(products.size()), SQLITE_STATIC);
    std::vector<qint64> read;
    sum += touchAll(p, &read, columnIndex(p, "product_id"));
    found.insert(read.begin(), read.end());

    sqlite3_stmt *v = b.st("SELECT * FROM sku WHERE remove = 0 AND sku_id IN (SELECT value FROM json_each(?))");
    const std::string skus = idArray(skuIds);
    sqlite3_bind_text(v, 1, skus.c_str(), int(skus.size()), SQLITE_STATIC);
    std::vector<qint64> parentsOfVariants;
    sum += touchAll(v, &parentsOfVariants, columnIndex(v, "product_id"));
    std::vector<qint64> parents;
    std::unordered_set<qint64> asked;
    for (qint64 id : parentsOfVariants)
        if (id >= 1 && !found.count(id) && asked.insert(id).second)
            parents.push_back(id);
    if (!parents.empty()) {
        sqlite3_stmt *h = b.st("SELECT * FROM product WHERE product_id IN (SELECT value FROM json_each(?))");
        const std::string ids = idArray(parents);
        sqlite3_bind_text(h, 1, ids.c_str(), int(ids.size()), SQLITE_STATIC);
        sum += touchAll(h);
    }
    return sum;
}

void printLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load_average %s", f.readLine().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1] : QString();
    const QString user = QStringLiteral("bbulkedit");

    try {
        bench::openAccount(user);
        fixture::Options o;
        o.products = quick ? 3000 : 30000;
        o.persons = 10;
        o.invoices = 0;
        const fixture::Counts c = fixture::write(o);
        std::printf("products %lld count\n", c.products);
        std::printf("variants %lld count\n", c.skus);
        printLoad();
        std::fflush(stdout);

        if (only.isEmpty() || only == QLatin1String("load")) {
            const QStringList keys = Product::product_and_sku().mid(0, o.products);
            std::vector<qint64> productIds, skuIds;
            for (const QString &k : keys) {
                if (k.startsWith(QLatin1String("sku")))
                    skuIds.push_back(k.mid(3).toLongLong());
                else
                    productIds.push_back(k.mid(7).toLongLong());
            }
            BareDb bare(LOAD_DB::dbFilePath(user), true);
            std::unique_ptr<_ActivityBulkEditState> state;
            size_t sink = 0;
            measure::compare(
                "bulk_edit_load", quick ? 5 : 9, [&] { state = std::make_unique<_ActivityBulkEditState>(keys); },
                [&] {
                    state->start();
                    sink += state->_rows.size();
                },
                [&] { sink += bareLoad(bare, productIds, skuIds); });
            // The last round left a fresh state behind: its rows, counted once more.
            state = std::make_unique<_ActivityBulkEditState>(keys);
            state->start();
            int headers = 0;
            for (const auto &row : state->_rows)
                headers += row->isHeader;
            std::printf("keys %lld count\n", qint64(keys.size()));
            std::printf("rows %lld count\n", qint64(state->_rows.size()));
            std::printf("header_rows %d count\n", headers);
            std::printf("columns_per_product_row %lld count\n",
                        qint64(state->_rows.empty() ? 0 : state->_rows.front()->data.columns().size()));
            std::printf("sink %zu count\n", sink);
            printLoad();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_bulk_edit: %s\n", e.what());
        return 1;
    }
    return 0;
}
