// The product picker on 50,000 products (a tenth advanced with three variants, three stores,
// the stock cache fresh):
//   (a) opening it: the load and the first painted frame of the list, against bare SQLite
//       reading the same products, variants and stock per variant;
//   (b) a keystroke that makes the search three letters long, to the repainted list.
//   bench_product_picker [--products N]

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "product/screens/ActivitySelectProduct.h"
#include "records/Inventory.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QListView>

#include <cstdio>
#include <vector>

namespace {

QString text(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t) : QString();
}

// What the picker reads, read plainly: the products with their stock, the variants and the
// stock per variant.
size_t bareLoad(bench::BareDb &db)
{
    struct Row
    {
        qint64 id;
        QString name, code;
        double stock;
    };
    QHash<qint64, double> stock;
    sqlite3_stmt *s =
        db.st("SELECT product_id, input, output, sub_input, sub_output FROM inventory ORDER BY product_id");
    while (sqlite3_step(s) == SQLITE_ROW)
        stock[sqlite3_column_int64(s, 0)] += sqlite3_column_double(s, 1) - sqlite3_column_double(s, 2);
    std::vector<Row> rows;
    rows.reserve(60000);
    s = db.st("SELECT product_id, name, product_code, bar_code, sell_price, buy_price FROM product "
              "WHERE remove = 0 AND archive = 0 ORDER BY id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(s, 0);
        rows.push_back({id, text(s, 1), text(s, 2) + u' ' + text(s, 3), stock.value(id)});
    }
    QHash<qint64, double> skuStock;
    s = db.st("SELECT sku_id, TOTAL(input) - TOTAL(output) FROM inventory WHERE sku_id > 0 GROUP BY sku_id");
    while (sqlite3_step(s) == SQLITE_ROW)
        skuStock.insert(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1));
    s = db.st("SELECT sku_id, product_id, name, sell_price, buy_price FROM sku WHERE remove = 0 AND archive = 0 "
              "ORDER BY product_id, id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(s, 0);
        rows.push_back({id, text(s, 2), QString(), skuStock.value(id)});
    }
    return rows.size();
}

void paintNow(ActivitySelectProduct *page) { page->list()->view()->viewport()->repaint(); }

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment env;
    MyPreferences::loadPref(false);
    const QString user = QStringLiteral("product_picker");
    bench::openAccount(user);

    int products = 50000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--products"));
    if (at >= 0 && at + 1 < args.size())
        products = args.at(at + 1).toInt();
    fixture::Options o;
    o.products = products;
    o.persons = 10;
    o.invoices = 0;
    o.stores = 3;
    const fixture::Counts n = fixture::write(o);
    Inventory::mustUpdate();
    std::printf("products %lld count\nvariants %lld count\n", n.products, n.skus);
    std::fflush(stdout);

    bench::BareDb bare(LOAD_DB::dbFilePath(user), true);
    QWidget window;
    window.resize(800, 600);
    window.show();

    // (a) Construction runs the load; the first frame follows.
    measure::compare(
        "product_picker_open", 5, [] {},
        [&] {
            auto *page = new ActivitySelectProduct({}, std::make_shared<QStringList>(), true, &window);
            page->resize(window.size());
            page->show();
            paintNow(page);
            delete page;
        },
        [&] { bareLoad(bare); });

    // (b) The third letter of a search, through the search field, to the repainted list.
    auto *page = new ActivitySelectProduct({}, std::make_shared<QStringList>(), true, &window);
    page->resize(window.size());
    page->show();
    paintNow(page);
    page->appBar()->toggleSearch();
    QLineEdit *field = page->appBar()->searchField();
    std::vector<double> keys;
    for (int i = 0; i < 7; ++i) {
        field->setText(QStringLiteral("شی"));
        paintNow(page);
        keys.push_back(measure::timeMs([&] {
            field->insert(QStringLiteral("ر"));
            paintNow(page);
        }));
    }
    std::printf("product_picker_key %.3f ms\n", measure::median(keys));
    std::printf("product_picker_key_rows %lld count\n", qint64(page->lines().size()));
    delete page;
    return 0;
}
