// The bulk product entry page on the offscreen platform at 1280 x 900 with the quick-entry
// columns: the editor open on a price cell, a key sent to it (a digit, then a backspace, in
// turn) and the frame it causes painted: the key event, the cell store, the typing reaction and
// the repaint of what changed. Medians of 200 samples of at least forty keys each (as many as
// make a sample last five milliseconds), at 5 and at 5,000 filled rows; the ratio is the
// 5,000-row median over the 5-row one.
//
// The undo snapshot of an 800-row grid with every column shown and ten filled cells a row (the
// step taken when an editor opens there), median of 50, against the same texts held in plain
// vectors made into a QJsonObject tree and written by QJsonDocument as compact text.
//
// The barcode generator of the column menu over 5,000 filled rows without barcodes on an
// account of 50,000 products (--products n), median of 7 runs on a fresh grid each, against a
// bare loop that reads the stored barcodes once into a hash set and makes 5,000 EAN-13 codes
// checked against it and against a set of the page's codes. --only gen_barcodes runs it alone.
//
// The defaults applied to the rows already in the grid (unit, tax, group and store, the flag
// on) over 5,000 product rows with names, median of 9 fresh grids, against writing the same
// texts into the same cells of a bare GridCellStore.

#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "bulk/BECodes.h"
#include "db/DB.h"

#include "bulk/screens/ActivityBulkAdd.h"
#include "core/grid/GridCellStore.h"
#include "core/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>

namespace {

double keystrokeMs(int rows)
{
    auto *page = new ActivityBulkAdd(5);
    page->resize(1280, 900);
    page->show();
    QCoreApplication::processEvents();
    _ActivityBulkAddState *s = page->state();
    if (s->rowCount() < rows)
        s->_addRows(rows - s->rowCount());
    const BAColumn name = s->_nameColumn;
    const BAColumn bar = *BAColumns::byKey(QStringLiteral("bar_code"));
    const BAColumn buy = *BAColumns::byKey(QStringLiteral("buy_price"));
    const BAColumn sell = *BAColumns::byKey(QStringLiteral("sell_price"));
    s->_defaults.margin = QStringLiteral("15");
    // Filled rows at both sizes, so that the same cells are painted and only the count differs.
    for (int i = 0; i < s->rowCount(); ++i) {
        BARow &r = *s->row(i);
        s->_set(r, name, QStringLiteral("کالای ") + QString::number(i));
        s->_set(r, bar, QString::number(6260000000000 + i));
        s->_set(r, buy, QString::number(1000 + i));
        s->_set(r, sell, QString::number(1300 + i));
    }
    QCoreApplication::processEvents();
    const int col = int(page->gridModel()->columnKeys().indexOf(QStringLiteral("buy_price")));
    const int row = 2;
    page->gridView()->startEdit(row, col);
    QCoreApplication::processEvents();
    QTableView *body = page->gridView()->body();
    auto *editor = qobject_cast<QLineEdit *>(body->indexWidget(body->currentIndex()));
    if (!editor) {
        std::fprintf(stderr, "no editor\n");
        std::exit(1);
    }
    editor->setText(QStringLiteral("1,234"));
    int n = 0;
    const auto key = [&] {
        const bool digit = (n++ % 2) == 0;
        const int k = digit ? Qt::Key_5 : Qt::Key_Backspace;
        const QString text = digit ? QStringLiteral("5") : QString();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &release);
        // The frame: the update requests the key made are delivered and the dirty part painted.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    std::vector<double> samples;
    for (int i = 0; i < 20; ++i)
        key(); // warm the caches of the painter
    // A key takes a fraction of a millisecond: each sample sends as many keys as make it last at
    // least measure::kMinSampleMs (an even number, digits and backspaces in pairs), 40 at least.
    const double once = measure::timeMs([&] {
                            for (int i = 0; i < 20; ++i)
                                key();
                        })
                        / 20;
    const int keys = std::max(40, (measure::callsPerSample(once, 0) + 1) / 2 * 2);
    std::printf("bulk_add_keystroke_%d_keys_per_sample %d calls\n", rows, keys);
    for (int i = 0; i < 200; ++i)
        samples.push_back(measure::timeMs([&] {
                              for (int j = 0; j < keys; ++j)
                                  key();
                          })
                          / keys);
    delete page;
    QCoreApplication::processEvents();
    return measure::median(samples);
}

void snapshot800()
{
    _ActivityBulkAddState s;
    s.initState();
    s._columns = BAColumns::all();
    s._addRows(800);
    const QStringList keys = {"name", "product_code", "bar_code", "buy_price", "sell_price",
                              "tax",  "__inventory",  "unit",     "weight",    "info"};
    struct BareRow
    {
        qint64 id;
        std::vector<std::pair<QString, QString>> cells;
    };
    std::vector<BareRow> bare;
    for (int i = 0; i < s.rowCount(); ++i) {
        BARow &r = *s.row(i);
        BareRow b{r.id, {}};
        for (const QString &k : keys) {
            const BAColumn c = *BAColumns::byKey(k);
            const QString text =
                c.isNumeric() ? QString::number(1000 + i) : k + QStringLiteral(" کالای ") + QString::number(i);
            s._set(r, c, text);
            b.cells.emplace_back(k, s._raw(r, c));
        }
        bare.push_back(std::move(b));
    }
    size_t sink = 0;
    // Both sides take a few milliseconds: measure::compare repeats a short one inside each sample.
    measure::compare(
        "bulk_add_snapshot_800", 25, [] {}, [&] { sink += size_t(s._snapshot().size()); },
        [&] {
            QJsonArray rows;
            for (const BareRow &b : bare) {
                QJsonObject v;
                for (const auto &[k, t] : b.cells)
                    v.insert(k, t);
                QJsonObject row;
                row.insert(QStringLiteral("i"), b.id);
                row.insert(QStringLiteral("v"), v);
                rows.append(row);
            }
            QJsonObject top;
            top.insert(QStringLiteral("v"), 1);
            top.insert(QStringLiteral("r"), rows);
            sink += size_t(QJsonDocument(top).toJson(QJsonDocument::Compact).size());
        });
    if (sink == 0)
        std::printf("empty\n");
}

void genBarcodes5000(int products)
{
    bench::openAccount(QStringLiteral("bulk_add_codes"));
    const fixture::Counts n = fixture::write(fixture::catalogueOptions(products));
    std::printf("products %lld count\nvariants %lld count\n", n.products, n.skus);
    std::fflush(stdout);
    const BAColumn name = BAColumns::name();
    const BAColumn bar = *BAColumns::byKey(QStringLiteral("bar_code"));
    const BAColumn buy = *BAColumns::byKey(QStringLiteral("buy_price"));
    std::unique_ptr<_ActivityBulkAddState> grid;
    const auto prepare = [&] {
        grid = std::make_unique<_ActivityBulkAddState>(0);
        grid->initState();
        grid->_addRows(5000);
        for (int i = 0; i < grid->rowCount(); ++i) {
            grid->_set(*grid->row(i), name, QStringLiteral("کالای ") + QString::number(i));
            grid->_set(*grid->row(i), buy, QString::number(1000 + i));
        }
    };
    std::vector<double> ours, base;
    size_t sink = 0;
    for (int round = 0; round < 7; ++round) {
        prepare();
        ours.push_back(measure::timeMs([&] { sink += size_t(grid->_genBarcodesRun(bar, QStringLiteral("200"))); }));
        prepare();
        base.push_back(measure::timeMs([&] {
            QSet<QString> stored;
            for (const char *sql :
                 {"SELECT bar_code FROM product WHERE remove = 0", "SELECT bar_code FROM sku WHERE remove = 0"}) {
                SqlStatement st = DB::db().prepare(QString::fromLatin1(sql));
                while (st.step())
                    stored.insert(st.text(0));
            }
            QSet<QString> page;
            for (int i = 0; i < grid->rowCount(); ++i) {
                const QString v = grid->_raw(*grid->row(i), bar);
                if (!v.isEmpty())
                    page.insert(v);
            }
            qint64 serial = 1;
            for (int i = 0; i < 5000; ++i) {
                QString c = BECodes::ean13(200, serial);
                while (stored.contains(c) || page.contains(c))
                    c = BECodes::ean13(200, ++serial);
                page.insert(c);
                ++serial;
            }
            sink += size_t(page.size());
        }));
    }
    const double a = measure::median(ours), b = measure::median(base);
    std::printf("bulk_add_gen_barcodes_5000 %.3f ms\n", a);
    std::printf("bulk_add_gen_barcodes_5000_bare %.3f ms\n", b);
    std::printf("ratio bulk_add_gen_barcodes %.2f\n", a / b);
    if (sink == 0)
        std::printf("empty\n");
}

void defaults5000()
{
    // A second store brings the store column.
    DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار شعبه")}}, false, false);
    BADefaults d;
    d.unit = QStringLiteral("عدد");
    d.tax = QStringLiteral("9");
    d.group = QStringLiteral("3|7");
    d.store = QStringLiteral("2");
    const QStringList keys = {QStringLiteral("unit"), QStringLiteral("tax"), QStringLiteral("main_group"),
                              QStringLiteral("__store")};
    size_t sink = 0;
    // Both sides on fresh rows each call (the defaults fill what is empty); a side of a few
    // milliseconds is repeated inside its sample, each call after its own preparation.
    std::unique_ptr<_ActivityBulkAddState> s;
    std::unique_ptr<GridCellStore> bare;
    QStringList rowKeys;
    const auto prepare = [&] {
        s = std::make_unique<_ActivityBulkAddState>();
        s->initState();
        s->_addRows(5000 - s->rowCount());
        rowKeys.clear();
        for (int i = 0; i < s->rowCount(); ++i) {
            s->_set(*s->row(i), s->_nameColumn, QStringLiteral("کالای ") + QString::number(i));
            rowKeys << s->row(i)->key();
        }
        bare = std::make_unique<GridCellStore>();
        for (const QString &k : std::as_const(rowKeys))
            bare->setTyped(bare->internRow(k), bare->internColumn(QStringLiteral("name")), k);
    };
    measure::compare(
        "bulk_add_defaults_5000", 9, prepare,
        [&] {
            sink += size_t(s->_applyDefaultsResult({d, true}));
        },
        [&] {
            for (const QString &k : std::as_const(rowKeys)) {
                const int r = bare->internRow(k);
                for (const QString &c : keys) {
                    const QString value = d.valueFor(c);
                    if (c == QLatin1String("unit") || c == QLatin1String("tax"))
                        bare->setTyped(r, bare->internColumn(c), value);
                    else
                        bare->setPicked(r, bare->internColumn(c), value);
                }
            }
            sink += size_t(bare->size());
        });
    if (sink == 0)
        std::printf("empty\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment environment;
    const QStringList args = app.arguments();
    int products = 50000;
    if (const qsizetype at = args.indexOf(QStringLiteral("--products")); at >= 0 && at + 1 < args.size())
        products = args.at(at + 1).toInt();
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    if (only >= 0 && only + 1 < args.size() && args.at(only + 1) == QLatin1String("gen_barcodes")) {
        genBarcodes5000(products);
        return 0;
    }
    bench::openAccount(QStringLiteral("bulk_add"));
    const double few = keystrokeMs(5);
    const double many = keystrokeMs(5000);
    std::printf("bulk_add_keystroke_5 %.3f ms\n", few);
    std::printf("bulk_add_keystroke_5000 %.3f ms\n", many);
    std::printf("ratio bulk_add_keystroke %.2f\n", many / few);
    std::fflush(stdout);
    snapshot800();
    std::fflush(stdout);
    genBarcodes5000(products);
    std::fflush(stdout);
    defaults5000();
    return 0;
}
