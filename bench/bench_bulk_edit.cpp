// The bulk editor over a whole catalogue. Sections (--only <name> runs one):
//   load  the rows of the first 30,000 keys of the products tab's select-all (normal products,
//         then variants; a tenth of the 30,000 products are advanced with three variants each,
//         so the keys end with variants whose products come in as headers) vs bare SQLite
//         running the same three statements with the ids bound as one JSON array and reading
//         every column of every row.
//   grid  the screen on the grid kit, offscreen at 1280 × 900: bulk_edit_open (the screen with
//         the 30,000 keys and the default columns to its first painted frame, against the bare
//         read of the rows), bulk_edit_paint (a screenful of 12 columns with pickers, switches
//         and a few hundred entries painted again, against a bare QPainter loop drawing the same
//         boxes and texts) and bulk_edit_keystroke (one digit typed into a price cell at row
//         29,000 with 50,000 entries in the grid, to the painted frame).
//   save  (a) bulk_edit_save: 10,000 changed rows (products with sell_price and name, variants
//         with sell_price, a tenth of the products with qty) from "ثبت" to the refreshed grid,
//         the result dialog closed by the bench, against bare prepared UPDATEs in one
//         transaction writing the same values, stamps and picture fetch times; (b)
//         bulk_edit_validate: _validate of 10,000 changed barcodes and 2,000 product codes
//         against bare SQLite finding which of those values live rows of both tables hold, the
//         values bound as one JSON array.
//   variants  bulk_edit_new_variants (200 variants of a product from two attributes of 20 and
//         10 values, from the dialog's confirm to the reloaded grid, against bare prepared
//         INSERTs of the same rows (the same names and attribute texts, the ids drawn at random
//         and checked as the program draws them) and the product's stamp in one transaction; then
//         the same with the grid's next frame painted, bulk_edit_new_variants_painted) and
//         bulk_edit_thumbs (the first screenful of 18 rows with pictures, 50 distinct ones as
//         make_fixture --pictures 50 leaves them, painted from a cold cache, against decoding
//         the same files at 200 px and drawing them into 34 x 34 boxes).
//   tools the column tools on 10,000 products without a barcode and 40,000 invoice lines:
//         bulk_edit_gen_barcodes ("تولید خودکار بارکد" over every row, confirmed, to the painted
//         frame, against bare SQLite reading the barcodes of both tables once and the same
//         EAN-13 codes built and tested against a set in a plain loop) and
//         bulk_edit_latest_trade (the latest purchase price of 30,000 rows to the painted frame,
//         against bare SQLite running the two reads with the ids bound).
//   undo  one recorded action that sets 50,000 inputs (10,000 rows × the five price columns,
//         relative and plain numbers mixed), then its undo and its redo, each to the painted
//         frame at 1280 × 900 (bulk_edit_undo, bulk_edit_redo), against writing the same 50,000
//         texts into a QHash by an integer cell index and repainting the same screenful of a
//         bare QTableView.
//   paste the clipboard and the bulk bar on the 30,000 keys: bulk_edit_paste (a 10,000 × 5 block
//         of number and price cells, a fifth in Persian digits with separators and a fifth
//         "+10%", pasted from the clipboard's text and confirmed by the bench, to the painted
//         frame) and bulk_edit_apply (the bulk bar's "+10%" on one price column of every selected
//         row, to the painted frame), each against splitting the same text at CR LF and TAB (the
//         apply: the same value per row), writing the texts into a QHash by integer cell index
//         and repainting a bare QTableView screenful.
// The median of alternating repeats. --quick runs on a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "common/FixturePictures.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BECodes.h"
#include "bulk/BENewSku.h"
#include "bulk/BEBulkApply.h"
#include "bulk/screens/BEImage.h"
#include "bulk/screens/BENameCell.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"
#include "bulk/BEColumns.h"
#include "db/JsonDetails.h"
#include "ui/MyPopup.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "core/grid/GridModel.h"
#include "ui/grid/GridView.h"
#include "db/LOAD_DB.h"
#include "product/Product.h"
#include "product/SKU_Value.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QClipboard>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// Under callgrind (--collect-atstart=no), KESTROVA_BENCH_COUNT=ours or bare counts the
// instructions of that side of the new variants alone, past the first three calls of each
// (those pay for fonts and caches once for the program), in the run to the reloaded grid, or with
// KESTROVA_BENCH_PAINTED set in the painted one; the calls counted are printed.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COUNT() ((void)0)
#endif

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

QList<BEColumn> columnsOf(const QStringList &keys)
{
    QList<BEColumn> out;
    for (const BEColumn &c : BEColumns::all())
        if (keys.contains(c.key))
            out.append(c);
    return out;
}

// One synchronous paint of what the change left dirty, as the next frame would draw it: the
// names are marked too, and the body's repaint flushes the window's whole dirty region once.
void paintPage(ActivityBulkEdit &page)
{
    page.view()->names()->viewport()->update();
    page.view()->body()->viewport()->repaint();
}

void runGrid(const QStringList &keys, bool quick)
{
    const int repeats = quick ? 5 : 9;
    // (a) To the first painted frame, against the bare read of the same rows.
    {
        std::unique_ptr<ActivityBulkEdit> page;
        std::unique_ptr<_ActivityBulkEditState> bare;
        size_t sink = 0;
        measure::compare(
            "bulk_edit_open", repeats,
            [&] {
                page.reset();
                bare.reset();
                QApplication::processEvents();
            },
            [&] {
                page = std::make_unique<ActivityBulkEdit>(keys);
                page->askColumnsOnStart = false;
                page->applyColumns(columnsOf(BEColumns::defaultKeys()));
                page->resize(1280, 900);
                page->show();
                QApplication::processEvents();
                paintPage(*page);
            },
            [&] {
                bare = std::make_unique<_ActivityBulkEditState>(keys);
                bare->start();
                sink += bare->_rows.size();
            });
        std::printf("open_sink %zu count\n", sink);
    }
    ActivityBulkEdit page(keys);
    page.askColumnsOnStart = false;
    page.resize(1280, 900);
    page.show();
    QApplication::processEvents();
    _ActivityBulkEditState &st = page.state();

    // (b) A screenful of 12 columns with pickers, switches and a few hundred entries.
    {
        const QStringList twelve = {"name",        "bar_code", "main_group", "tags",          "buy_price", "sell_price",
                                    "sell_price2", "tax",      "unit",       "min_inventory", "is_online", "archive"};
        page.applyColumns(columnsOf(twelve));
        QApplication::processEvents();
        GridModel *m = page.model();
        const int sell = int(m->columnKeys().indexOf(QStringLiteral("sell_price")));
        const int online = int(m->columnKeys().indexOf(QStringLiteral("is_online")));
        for (int r = 0; r < qMin(300, m->rowCount()); ++r) {
            m->setEntry(r, sell, QStringLiteral("+10%"));
            if (r % 3 == 0)
                m->setEntry(r, online, QStringLiteral("1"));
        }
        // The bare side draws the same boxes and texts of the rows on screen into an image.
        const int rowsShown = 900 / 48 + 1;
        QList<QStringList> texts;
        for (int r = 0; r < rowsShown && r < m->rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < m->columnCount(); ++c)
                line << m->index(r, c).data().toString();
            texts << line;
        }
        QImage image(1280, 900, QImage::Format_ARGB32_Premultiplied);
        measure::compare(
            "bulk_edit_paint", repeats * 3, [] {}, [&] { paintPage(page); },
            [&] {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.fillRect(image.rect(), Qt::white);
                for (int r = 0; r < texts.size(); ++r) {
                    p.drawText(QRect(1040, 44 + r * 48, 240, 48), Qt::AlignVCenter, QStringLiteral("name"));
                    int x = 1040;
                    for (int c = 0; c < texts[r].size(); ++c) {
                        x -= 110;
                        const QRectF box(x + 3, 44 + r * 48 + 6, 104, 36);
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(0xee, 0xf1, 0xf4));
                        p.drawRoundedRect(box, 9, 9);
                        p.setPen(Qt::black);
                        p.drawText(box, Qt::AlignCenter, texts[r][c]);
                    }
                }
            });
    }

    // (c) One digit typed into a price cell at row 29,000 with 50,000 entries in the grid.
    {
        page.applyColumns(
            columnsOf({"name", "buy_price", "sell_price", "sell_price2", "buy_price_sub", "sell_price_sub"}));
        const QStringList prices = {"buy_price", "sell_price", "sell_price2", "buy_price_sub", "sell_price_sub"};
        const int rows = qMin(10000, int(st._rows.size()));
        for (int r = 0; r < rows; ++r) {
            const int id = st._cells.internRow(st._rows[r]->key());
            for (const QString &k : prices)
                st._cells.setTyped(id, st._cells.internColumn(k),
                                   r % 2 ? QStringLiteral("+5%") : QStringLiteral("1200"));
        }
        st._recountAll();
        GridModel *m = page.model();
        m->entriesChanged({});
        const int target = qMin(29000, m->rowCount() - 1);
        const int col = int(m->columnKeys().indexOf(QStringLiteral("sell_price")));
        int row = target;
        while (row > 0 && !m->cellState(row, col).enterable())
            --row;
        // The editor lives while it has the focus: the page is the active window.
        QApplication::setActiveWindow(&page);
        page.view()->body()->setFocus();
        QApplication::processEvents();
        page.view()->startEdit(row, col);
        QApplication::processEvents();
        QTableView *body = page.view()->body();
        auto *editor = qobject_cast<QLineEdit *>(body->indexWidget(body->currentIndex()));
        if (!editor)
            std::fprintf(stderr, "no editor at row %d (current %d, editing %d, enterable %d)\n", row,
                         body->currentIndex().row(), int(page.view()->editing()),
                         int(m->cellState(row, col).enterable()));
        std::vector<double> times;
        for (int i = 0; editor && i < (quick ? 20 : 60); ++i) {
            if (i % 10 == 0)
                editor->clear();
            times.push_back(measure::timeMs([&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
                QApplication::sendEvent(editor, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
                QApplication::sendEvent(editor, &release);
                paintPage(page);
            }));
        }
        std::printf("entries %lld count\n", qint64(st._cells.size()));
        std::printf("keystroke_row %d count\n", row);
        std::printf("bulk_edit_keystroke %.3f ms\n", times.empty() ? -1.0 : measure::median(times));
        std::fflush(stdout);
    }
}

// The bare side of the save: each row's columns with the stamps, then the picture's fetch time.
struct BulkSaveWrite
{
    std::string table;
    qint64 id = 0;
    std::vector<std::string> columns, values;
    std::string picture;
};

void bareBulkSave(BareDb &b, const std::vector<BulkSaveWrite> &writes, const std::string &user,
                  std::map<std::string, std::string> &sqlOf)
{
    b.exec("BEGIN IMMEDIATE");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const BulkSaveWrite &w : writes) {
        std::string shape = w.table;
        for (const std::string &c : w.columns)
            shape += ',' + c;
        std::string &sql = sqlOf[shape];
        if (sql.empty()) {
            sql = "UPDATE " + w.table + " SET ";
            for (const std::string &c : w.columns)
                sql += c + " = ?, ";
            sql += "send_to_server = '0', update_time_milli = ?, update_by_user = ? WHERE " + w.table + "_id = ?";
        }
        sqlite3_stmt *s = b.st(sql.c_str());
        int n = 1;
        for (const std::string &v : w.values)
            sqlite3_bind_text(s, n++, v.c_str(), int(v.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, n++, now);
        sqlite3_bind_text(s, n++, user.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, n++, w.id);
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "bare update failed\n");
            std::exit(1);
        }
        s = b.st("UPDATE img SET updated = ? WHERE name = ?");
        sqlite3_bind_int64(s, 1, now);
        sqlite3_bind_text(s, 2, w.picture.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "bare picture time failed\n");
            std::exit(1);
        }
        if (sqlite3_changes(sqlite3_db_handle(s)) == 0) {
            s = b.st("INSERT INTO img (name, updated) VALUES (?, ?)");
            sqlite3_bind_text(s, 1, w.picture.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, now);
            if (sqlite3_step(s) != SQLITE_DONE) {
                std::fprintf(stderr, "bare picture time failed\n");
                std::exit(1);
            }
        }
    }
    b.exec("COMMIT");
}

std::string jsonStrings(const std::vector<std::string> &values)
{
    QJsonArray a;
    for (const std::string &v : values)
        a.append(QString::fromStdString(v));
    return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

// Which of the values live rows hold, as bar code or as code, in both tables.
size_t bareHolders(BareDb &b, const std::string &barcodes, const std::string &codes)
{
    size_t found = 0;
    for (const char *sql : {"SELECT product_id, bar_code, product_code FROM product WHERE remove = 0 AND (bar_code IN "
                            "(SELECT value FROM json_each(?1)) OR product_code IN (SELECT value FROM json_each(?2)))",
                            "SELECT sku_id, bar_code, sku_code FROM sku WHERE remove = 0 AND (bar_code IN (SELECT "
                            "value FROM json_each(?1)) OR sku_code IN (SELECT value FROM json_each(?2)))"}) {
        sqlite3_stmt *s = b.st(sql);
        sqlite3_bind_text(s, 1, barcodes.c_str(), int(barcodes.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, codes.c_str(), int(codes.size()), SQLITE_STATIC);
        found += touchAll(s);
    }
    return found;
}

void runSave(const QStringList &allKeys, const QString &user, bool quick)
{
    const int target = quick ? 1000 : 10000;
    QList<BEColumn> cols;
    for (const BEColumn &c : BEColumns::all())
        if (QStringList({"name", "bar_code", "product_code", "sell_price", "qty"}).contains(c.key))
            cols << c;
    // The keys of the first products and variants, four products to one variant: a product's
    // row takes a price and a name, a variant's a price.
    QStringList keys;
    {
        QStringList products, skus;
        for (const QString &k : allKeys)
            (k.startsWith(QLatin1String("sku")) ? skus : products) << k;
        const int extra = target / 5; // rows that turn out locked (advanced products)
        keys = products.mid(0, target * 4 / 5 + extra) + skus.mid(0, target / 5 + extra);
    }
    auto page = std::make_unique<ActivityBulkEdit>(keys);
    page->askColumnsOnStart = false;
    page->resize(1280, 900);
    page->show();
    page->applyColumns(cols);
    QCoreApplication::processEvents();
    _ActivityBulkEditState &st = page->state();
    const BEColumn *price = nullptr, *name = nullptr, *qty = nullptr, *bar = nullptr, *code = nullptr;
    for (const BEColumn &c : std::as_const(st._cols)) {
        if (c.key == QLatin1String("sell_price"))
            price = &c;
        else if (c.key == QLatin1String("name"))
            name = &c;
        else if (c.key == QLatin1String("qty"))
            qty = &c;
        else if (c.key == QLatin1String("bar_code"))
            bar = &c;
        else if (c.key == QLatin1String("product_code"))
            code = &c;
    }
    std::vector<BERow *> rows;
    int productRows = 0, skuRows = 0;
    for (const auto &row : st._rows) {
        if (row->isHeader || _ActivityBulkEditState::_lockReason(*row, *price))
            continue;
        int &n = row->isSku ? skuRows : productRows;
        if (n < (row->isSku ? target / 5 : target * 4 / 5)) {
            ++n;
            rows.push_back(row.get());
        }
    }
    std::printf("save_rows %lld count\n", qint64(rows.size()));

    int round = 0;
    QList<_Change> changes;
    std::vector<BulkSaveWrite> writes;
    const auto fill = [&] {
        ++round;
        page->_clearAllInputs(true);
        int products = 0;
        for (BERow *row : rows) {
            const QString key = row->key();
            st._inputs.set(_ActivityBulkEditState::_ck(key, price->key), QString::number(1000 + round));
            if (!row->isSku) {
                st._inputs.set(_ActivityBulkEditState::_ck(key, name->key),
                               QStringLiteral("کالا %1-%2").arg(round).arg(row->id));
                if (products++ % 10 == 0 && !_ActivityBulkEditState::_lockReason(*row, *qty))
                    st._inputs.set(_ActivityBulkEditState::_ck(key, qty->key), QString::number(round + 1));
            }
        }
        st._recountAll();
        changes = st._changes();
        // The bare side gets the values worked out beforehand, the details merged: it only writes.
        writes.clear();
        QString rowKey;
        for (const _Change &c : std::as_const(changes)) {
            if (c.row->key() != rowKey) {
                rowKey = c.row->key();
                BulkSaveWrite w;
                w.table = c.row->kind.toStdString();
                w.id = c.row->id;
                w.picture = w.table + '_' + std::to_string(w.id);
                writes.push_back(std::move(w));
            }
            BulkSaveWrite &w = writes.back();
            if (c.column.key == QLatin1String("qty")) {
                w.columns.push_back("details");
                w.values.push_back(
                    JsonDetails::merge(c.row->data.text(QStringLiteral("details")),
                                       JsonDetails::Map{{QStringLiteral("qty"),
                                                         JsonValue::number(c.newValue.toDouble(), c.newValue + ".0")}})
                        .toStdString());
            } else {
                w.columns.push_back(c.column.key.toStdString());
                w.values.push_back(c.newValue.toStdString());
            }
        }
    };
    BareDb bare(LOAD_DB::dbFilePath(user));
    std::map<std::string, std::string> sqlOf;
    const std::string userText = user.toStdString();
    size_t changeCount = 0;
    measure::compare(
        "bulk_edit_save", quick ? 3 : 5,
        [&] {
            fill();
            changeCount = size_t(changes.size());
        },
        [&] {
            page->_writeChanges(changes);
            page->view()->body()->viewport()->repaint();
            if (!page->state()._changes().isEmpty() || MyPopup::topmost() == nullptr) {
                std::fprintf(stderr, "the save did not go through\n");
                std::exit(1);
            }
            MyPopup::closeTopmost();
        },
        [&] { bareBulkSave(bare, writes, userText, sqlOf); });
    std::printf("save_changes %zu count\n", changeCount);
    std::printf("save_statements_bare %zu count\n", sqlOf.size());

    // (b) 10,000 new barcodes and 2,000 product codes, one in 50 of them held by another row.
    page->_clearAllInputs(true);
    std::vector<std::string> barcodes, codes;
    std::vector<BERow *> codeRows;
    for (BERow *row : rows)
        if (!row->isSku && !_ActivityBulkEditState::_lockReason(*row, *code) && int(codeRows.size()) < target / 5)
            codeRows.push_back(row);
    for (size_t i = 0; i < rows.size(); ++i) {
        const BERow *row = rows[i];
        const QString b = i % 50 == 0 ? rows[(i + 1) % rows.size()]->data.text(QStringLiteral("bar_code"))
                                      : QStringLiteral("79%1").arg(row->id, 11, 10, QLatin1Char('0'));
        st._inputs.set(_ActivityBulkEditState::_ck(row->key(), bar->key), b);
        barcodes.push_back(b.toStdString());
    }
    for (size_t i = 0; i < codeRows.size(); ++i) {
        const BERow *row = codeRows[i];
        const QString c = i % 50 == 0 ? codeRows[(i + 1) % codeRows.size()]->data.text(QStringLiteral("product_code"))
                                      : QStringLiteral("KB-%1").arg(row->id);
        st._inputs.set(_ActivityBulkEditState::_ck(row->key(), code->key), c);
        codes.push_back(c.toStdString());
    }
    st._recountAll();
    const QList<_Change> toCheck = st._changes();
    size_t sink = 0, messages = 0;
    measure::compare(
        "bulk_edit_validate", quick ? 5 : 9, [] {}, [&] { messages = size_t(st._validate(toCheck).size()); },
        [&] { sink += bareHolders(bare, jsonStrings(barcodes), jsonStrings(codes)); });
    std::printf("validate_changes %lld count\n", qint64(toCheck.size()));
    std::printf("validate_messages %zu count\n", messages);
    std::printf("sink %zu count\n", sink);
    page.reset();
}

// New variants and row thumbnails.
void runVariants(bool quick)
{
    const int repeats = quick ? 3 : 7;
    // Two attributes of 20 and 10 values: 200 combinations.
    const qint64 big = DB::insert(QStringLiteral("sku_attribute"), {{"name", QStringLiteral("طرح")}}, true);
    const qint64 size = DB::insert(QStringLiteral("sku_attribute"), {{"name", QStringLiteral("اندازه")}}, true);
    for (int i = 0; i < 20; ++i)
        DB::insert(QStringLiteral("sku_value"), {{"sku_attribute_id", big}, {"name", QStringLiteral("طرح %1").arg(i)}},
                   true);
    for (int i = 0; i < 10; ++i)
        DB::insert(QStringLiteral("sku_value"),
                   {{"sku_attribute_id", size}, {"name", QStringLiteral("اندازه %1").arg(i)}}, true);
    const QString variables = QStringLiteral("#%1#%2").arg(big).arg(size);
    {
        std::unique_ptr<ActivityBulkEdit> page;
        QPointer<MyPopupDialog> dialog;
        int madeRows = 0;
        BareDb bare(LOAD_DB::dbFilePath(DB::openedForUserName()));
        qint64 bareProduct = 0;
        QStringList bareNames;
        QList<QByteArray> bareTitles;
        const QString productName = QStringLiteral("پیراهن طرح‌دار");
        const QByteArray count = qgetenv("KESTROVA_BENCH_COUNT");
        const bool countOurs = count == "ours";
        const bool countBare = count == "bare";
        // Counted in the painted run with KESTROVA_BENCH_PAINTED set, else in the first.
        const bool countPainted = !qEnvironmentVariableIsEmpty("KESTROVA_BENCH_PAINTED");
        int counted = 0, oursCalls = 0, bareCalls = 0;
        const auto newProduct = [&] {
            return DB::insert(QStringLiteral("product"), {{"name", productName}, {"variables", variables}}, true);
        };
        // Twice: to the reloaded grid (the rows written and the grid holding them, as the figure
        // is defined), then with the grid's next frame painted as well.
        bool painted = false;
        const auto prepare = [&] {
            // The screen of a product and its dialog with every value chosen.
            if (dialog)
                dialog->dismiss();
            QApplication::processEvents();
            page.reset();
            const qint64 product = newProduct();
            bareProduct = newProduct();
            page =
                std::make_unique<ActivityBulkEdit>(QStringList{QStringLiteral("product") + QString::number(product)});
            page->askColumnsOnStart = false;
            page->resize(1280, 900);
            page->show();
            page->applyColumns(columnsOf(BEColumns::defaultKeys()));
            QApplication::processEvents();
            // Through the grid's own entry, so the reload of the rows is timed too.
            page->_newSkuForProduct(product);
            dialog = nullptr;
            for (MyPopupDialog *d : MyPopup::openDialogs())
                if (d->objectName() == QLatin1String("newSkuDialog"))
                    dialog = d;
            for (QCheckBox *all : dialog->findChildren<QCheckBox *>(QStringLiteral("newSkuAll")))
                all->click();
            // The rows the dialog makes: each combination's attribute text and its name, the
            // product's name and the values' names as the dialog joins them.
            bareNames.clear();
            bareTitles.clear();
            for (const auto &c : BENewSku::combinations(BENewSku::_variablesOf(product), [&] {
                     QHash<qint64, QList<qint64>> chosen;
                     for (const qint64 id : BENewSku::_variablesOf(product))
                         for (const BENewSku::Value &v : BENewSku::_valuesOf({id}).value(id))
                             chosen[id].append(v.id);
                     return chosen;
                 }())) {
                bareNames << BENewSku::_encode(c);
                QStringList valueNames;
                for (const auto &p : c)
                    valueNames << SKU_Value::getName(p.second);
                bareTitles << (productName + u' ' + valueNames.join(QStringLiteral(" ، "))).toUtf8();
            }
            QApplication::processEvents();
        };
        const auto ours = [&] {
            const bool countThis = countOurs && painted == countPainted && ++oursCalls > 3;
            if (countThis) {
                BENCH_TOGGLE_COUNT();
                ++counted;
            }
            dialog->findChild<QPushButton *>(QStringLiteral("newSkuConfirm"))->click();
            if (painted)
                paintPage(*page);
            if (countThis)
                BENCH_TOGGLE_COUNT();
            madeRows = int(page->state()._rows.size()) - 1;
        };
        const auto bareSide = [&] {
            const bool countThis = countBare && painted == countPainted && ++bareCalls > 3;
            if (countThis) {
                BENCH_TOGGLE_COUNT();
                ++counted;
            }
            bare.exec("BEGIN IMMEDIATE");
            // The ids drawn as the program draws them, in the timed part as it does: at random
            // over the whole range, each checked against the table and the ones drawn before.
            sqlite3_stmt *probe = bare.st("SELECT 1 FROM sku WHERE sku_id = ? LIMIT 1");
            std::vector<qint64> ids;
            ids.reserve(size_t(bareNames.size()));
            std::unordered_set<qint64> drawn;
            while (ids.size() < size_t(bareNames.size())) {
                const qint64 id = qint64(QRandomGenerator::global()->bounded(DB::idRange)) + DB::idOffset;
                if (drawn.count(id))
                    continue;
                sqlite3_reset(probe);
                sqlite3_bind_int64(probe, 1, id);
                if (sqlite3_step(probe) == SQLITE_ROW)
                    continue;
                drawn.insert(id);
                ids.push_back(id);
            }
            sqlite3_reset(probe);
            sqlite3_stmt *ins =
                bare.st("INSERT INTO sku (sku_id, product_id, name, attributes, insert_by_user, update_by_user, "
                        "insert_time_milli, update_time_milli) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            const QByteArray user = DB::openedForUserName().toUtf8();
            for (int i = 0; i < bareNames.size(); ++i) {
                sqlite3_reset(ins);
                const QByteArray attrs = bareNames[i].toUtf8();
                const QByteArray &name = bareTitles[i];
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                sqlite3_bind_int64(ins, 1, ids[size_t(i)]);
                sqlite3_bind_int64(ins, 2, bareProduct);
                sqlite3_bind_text(ins, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 4, attrs.constData(), int(attrs.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 5, user.constData(), int(user.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 6, user.constData(), int(user.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(ins, 7, now);
                sqlite3_bind_int64(ins, 8, now);
                sqlite3_step(ins);
            }
            sqlite3_stmt *up = bare.st("UPDATE product SET is_advanced_product = 1, update_time_milli = ?, "
                                       "send_to_server = 0 WHERE product_id = ?");
            sqlite3_bind_int64(up, 1, QDateTime::currentMSecsSinceEpoch());
            sqlite3_bind_int64(up, 2, bareProduct);
            sqlite3_step(up);
            sqlite3_reset(up);
            bare.exec("COMMIT");
            if (countThis)
                BENCH_TOGGLE_COUNT();
        };
        measure::compare("bulk_edit_new_variants", repeats, prepare, ours, bareSide);
        painted = true;
        measure::compare("bulk_edit_new_variants_painted", repeats, prepare, ours, bareSide);
        if (countOurs || countBare)
            std::printf("bulk_edit_new_variants_counted %d calls\n", counted);
        std::printf("new_variants_made %d count\n", madeRows);
        if (dialog)
            dialog->dismiss();
        QApplication::processEvents();
    }

    // (b) The thumbnails of the first 18 rows, cold.
    {
        QList<qint64> ids;
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id FROM product WHERE remove = 0 AND is_advanced_product = 0 ORDER BY id LIMIT 18"));
        while (st.step())
            ids << st.int64(0);
        std::printf("product_pictures %d count\n", fixture::writeProductPictures(G::imgDir(), ids, 50));
        QStringList keys;
        for (const qint64 id : ids)
            keys << QStringLiteral("product") + QString::number(id);
        ActivityBulkEdit page(keys);
        page.askColumnsOnStart = false;
        // Tall enough for the 18 rows under the app bar and the header.
        page.resize(1280, 56 + 44 + 18 * 48 + 30);
        page.show();
        page.applyColumns(columnsOf(BEColumns::defaultKeys()));
        QApplication::processEvents();
        BEImage *images = page.nameCell()->images();
        QWidget *names = page.view()->names()->viewport();
        QImage canvas(240, 18 * 48, QImage::Format_ARGB32_Premultiplied);
        measure::compare(
            "bulk_edit_thumbs", repeats * 2, [&] { images->clearCache(); },
            [&] {
                names->repaint();
                images->waitIdle();
                names->repaint();
            },
            [&] {
                QPainter p(&canvas);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                for (int i = 0; i < ids.size(); ++i) {
                    const QImage img =
                        ImageDecode::fromFileCovering(G::imgDir() + QStringLiteral("product_%1.jpg").arg(ids[i]),
                                                      ImageDecode::Source::Local, QSize(200, 200));
                    p.drawImage(QRect(200, i * 48 + 7, 34, 34), img);
                }
            });
        int shown = 0;
        for (const qint64 id : ids)
            shown += images->showsPicture(QStringLiteral("product") + QString::number(id));
        std::printf("thumbs_shown %d count\n", shown);
    }
}

// Undo and redo of one action over 50,000 cells.
void runUndo(const QStringList &keys, bool quick)
{
    const QStringList prices = {"buy_price", "sell_price", "sell_price2", "buy_price_sub", "sell_price_sub"};
    ActivityBulkEdit page(keys);
    page.askColumnsOnStart = false;
    page.resize(1280, 900);
    page.show();
    page.applyColumns(columnsOf(prices));
    QApplication::processEvents();
    paintPage(page);
    _ActivityBulkEditState &st = page.state();
    GridHistory *history = page.history();
    QList<int> rowIds;
    for (const auto &row : st._rows) {
        if (rowIds.size() >= (quick ? 1000 : 10000))
            break;
        if (!row->isHeader)
            rowIds << st._cells.internRow(row->key());
    }
    QList<int> colIds;
    for (const QString &k : prices)
        colIds << st._cells.internColumn(k);
    QStringList texts;
    for (int r = 0; r < rowIds.size(); ++r)
        for (int c = 0; c < colIds.size(); ++c)
            texts << ((r + c) % 2 ? QStringLiteral("+5%") : QString::number(1200 + r));
    // The one recorded action, as the column tools record theirs.
    history->history(QStringLiteral("اعمال فرمول"), [&] {
        int i = 0;
        for (const int r : std::as_const(rowIds))
            for (const int c : std::as_const(colIds))
                st._cells.setTyped(r, c, texts[i++]);
        st._recountAll();
    });
    page.model()->entriesChanged({});
    QApplication::processEvents();
    paintPage(page);
    const int changed = st._changeCount.value();

    // The bare side: the same texts by an integer cell index, and a bare table's screenful.
    QStandardItemModel bareModel(40, int(prices.size()));
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < prices.size(); ++c)
            bareModel.setItem(r, c, new QStandardItem(texts[(r * int(prices.size()) + c) % texts.size()]));
    QTableView bareView;
    bareView.setModel(&bareModel);
    bareView.resize(1280, 900);
    bareView.show();
    QApplication::processEvents();
    QHash<quint64, QString> bareCells;
    bareCells.reserve(texts.size());
    size_t sink = 0;
    const auto bare = [&](bool empty) {
        int i = 0;
        for (const int r : std::as_const(rowIds))
            for (const int c : std::as_const(colIds)) {
                const quint64 k = (quint64(quint32(r)) << 32) | quint32(c);
                if (empty)
                    bareCells.remove(k);
                else
                    bareCells.insert(k, texts[i]);
                ++i;
            }
        bareView.viewport()->repaint();
        sink += size_t(bareCells.size());
    };
    std::vector<double> undo, redo, bareTimes;
    const int repeats = quick ? 7 : 20;
    const auto undoPainted = [&] {
        history->undoOnce();
        paintPage(page);
    };
    const auto redoPainted = [&] {
        history->redoOnce();
        paintPage(page);
    };
    // A step and its bare side may take only a few milliseconds: each sample runs as many undo
    // and redo pairs (and bare pairs) as make its shortest side long enough to time.
    const double undoOnce = measure::timeMs(undoPainted);
    const double bareOnce = measure::timeMs([&] { bare(true); });
    const double redoOnce = measure::timeMs(redoPainted);
    bare(false);
    const int pairs = measure::callsPerSample(std::min({undoOnce, redoOnce, bareOnce}), 0);
    if (pairs > 1)
        std::printf("bulk_edit_undo_pairs_per_sample %d calls\n", pairs);
    for (int i = 0; i < repeats; ++i) {
        double u = 0, r = 0, b = 0;
        for (int k = 0; k < pairs; ++k) {
            u += measure::timeMs(undoPainted);
            b += measure::timeMs([&] { bare(true); });
            r += measure::timeMs(redoPainted);
            b += measure::timeMs([&] { bare(false); });
        }
        undo.push_back(u / pairs);
        redo.push_back(r / pairs);
        bareTimes.push_back(b / (2 * pairs));
    }
    // The same without the frame: what the history, the store and the flags cost.
    std::vector<double> written;
    for (int i = 0; i < repeats; ++i) {
        written.push_back(measure::timeMs([&] { history->undoOnce(); }));
        written.push_back(measure::timeMs([&] { history->redoOnce(); }));
    }
    QApplication::processEvents();
    std::printf("bulk_edit_undo_unpainted %.3f ms\n", measure::median(written));
    const double u = measure::median(undo), r = measure::median(redo), b = measure::median(bareTimes);
    std::printf("undo_cells %lld count\n", qint64(texts.size()));
    std::printf("undo_changed %d count\n", changed);
    std::printf("undo_sink %zu count\n", sink);
    std::printf("bulk_edit_undo %.3f ms\n", u);
    std::printf("bulk_edit_redo %.3f ms\n", r);
    std::printf("bulk_edit_undo_bare %.3f ms\n", b);
    std::printf("ratio bulk_edit_undo %.2f\n", u / b);
    std::printf("ratio bulk_edit_redo %.2f\n", r / b);
    std::fflush(stdout);
}

// The column tools' section: the first `noBarcode` products lose their barcodes and
// `lines` invoice lines (purchases and sales, a few in the sub-unit) are spread over the keys.
void runTools(const QString &user, const QStringList &keys, int noBarcode, int lines, bool quick)
{
    const int repeats = quick ? 5 : 7;
    QStringList productKeys;
    for (const QString &k : keys)
        if (k.startsWith(QLatin1String("product")) && productKeys.size() < noBarcode)
            productKeys << k;
    {
        SqlConnection &db = DB::db();
        db.exec(QStringLiteral("BEGIN"));
        SqlStatement clear = db.prepare(QStringLiteral("UPDATE product SET bar_code = '' WHERE product_id = ?"));
        for (const QString &k : productKeys) {
            clear.bind(1, k.mid(7).toLongLong());
            clear.exec();
            clear.reset();
        }
        SqlStatement line = db.prepare(QStringLiteral(
            "INSERT INTO in_out (in_out_id, product_id, sku_id, buy_sell_id, input, output, fee, is_sub, remove) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        for (int i = 0; i < lines; ++i) {
            const QString &k = keys[(qsizetype(i) * 7919) % keys.size()];
            const bool sku = k.startsWith(QLatin1String("sku"));
            const qint64 id = (sku ? k.mid(3) : k.mid(7)).toLongLong();
            const bool buy = i % 3 != 0;
            line.bind(1, qint64(900000000 + i));
            line.bind(2, sku ? qint64(0) : id);
            line.bind(3, sku ? id : qint64(0));
            line.bind(4, qint64(1 + i / 4));
            line.bind(5, buy ? QStringLiteral("2") : QStringLiteral("0"));
            line.bind(6, buy ? QStringLiteral("0") : QStringLiteral("1"));
            line.bind(7, QString::number(1000 + (i % 977) * 10));
            line.bind(8, qint64(i % 17 == 0 ? 1 : 0));
            line.exec();
            line.reset();
        }
        db.exec(QStringLiteral("COMMIT"));
    }
    BareDb bare(LOAD_DB::dbFilePath(user), true);

    // (a) Barcodes for every empty row.
    {
        ActivityBulkEdit page(productKeys);
        page.askColumnsOnStart = false;
        page.applyColumns(columnsOf({"name", "bar_code", "buy_price", "sell_price"}));
        page.resize(1280, 900);
        page.show();
        QApplication::processEvents();
        const BEColumn barCode = *page.columnOf(QStringLiteral("bar_code"));
        int made = 0;
        size_t sink = 0;
        measure::compare(
            "bulk_edit_gen_barcodes", repeats,
            [&] {
                page._clearAllInputs(true);
                page.history()->clearHistory();
                QApplication::processEvents();
            },
            [&] {
                page.syncVisible();
                made = page.state()._genBarcodesRun(barCode, QStringLiteral("200"), 1);
                paintPage(page);
            },
            [&] {
                std::unordered_set<std::string> taken;
                for (const char *sql :
                     {"SELECT bar_code FROM product WHERE remove = 0", "SELECT bar_code FROM sku WHERE remove = 0"}) {
                    sqlite3_stmt *st = bare.st(sql);
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
                        taken.emplace(t ? t : "");
                    }
                }
                qint64 serial = 1;
                for (int i = 0; i < int(productKeys.size()); ++i) {
                    std::string code = BECodes::ean13(200, serial).toStdString();
                    while (taken.count(code))
                        code = BECodes::ean13(200, ++serial).toStdString();
                    taken.insert(code);
                    ++serial;
                    sink += code.size();
                }
            });
        std::printf("gen_barcodes_rows %lld count\n", qint64(productKeys.size()));
        std::printf("gen_barcodes_made %d count\n", made);
        std::printf("gen_barcodes_sink %zu count\n", sink);
        std::fflush(stdout);
    }

    // (b) The latest purchase price of every row.
    {
        ActivityBulkEdit page(keys);
        page.askColumnsOnStart = false;
        page.applyColumns(columnsOf({"name", "buy_price", "sell_price"}));
        page.resize(1280, 900);
        page.show();
        QApplication::processEvents();
        const BEColumn buy = *page.columnOf(QStringLiteral("buy_price"));
        std::vector<qint64> productIds, skuIds;
        for (const QString &k : keys) {
            if (k.startsWith(QLatin1String("sku")))
                skuIds.push_back(k.mid(3).toLongLong());
            else
                productIds.push_back(k.mid(7).toLongLong());
        }
        int set = 0;
        size_t sink = 0;
        measure::compare(
            "bulk_edit_latest_trade", repeats,
            [&] {
                page._clearAllInputs(true);
                page.history()->clearHistory();
                QApplication::processEvents();
            },
            [&] {
                page.syncVisible();
                set = page.state()._updateFromLatestTrade(buy);
                paintPage(page);
            },
            [&] {
                std::unordered_map<qint64, std::string> products, skus;
                const auto read = [&](const char *sql, const std::vector<qint64> &ids,
                                      std::unordered_map<qint64, std::string> &out) {
                    sqlite3_stmt *st = bare.st(sql);
                    const std::string json = idArray(ids);
                    sqlite3_bind_text(st, 1, json.c_str(), int(json.size()), SQLITE_TRANSIENT);
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        const auto *fee = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                        out.emplace(sqlite3_column_int64(st, 0), fee ? fee : "0");
                    }
                };
                read("SELECT product_id, fee FROM in_out WHERE remove = 0 AND CAST(input AS REAL) > 0 AND "
                     "COALESCE(CAST(is_sub AS INTEGER), 0) = 0 AND COALESCE(CAST(sku_id AS INTEGER), 0) = 0 AND "
                     "CAST(buy_sell_id AS INTEGER) > 0 AND product_id IN (SELECT value FROM json_each(?)) "
                     "ORDER BY id DESC",
                     productIds, products);
                read("SELECT sku_id, fee FROM in_out WHERE remove = 0 AND CAST(input AS REAL) > 0 AND "
                     "COALESCE(CAST(is_sub AS INTEGER), 0) = 0 AND CAST(buy_sell_id AS INTEGER) > 0 AND "
                     "sku_id IN (SELECT value FROM json_each(?)) ORDER BY id DESC",
                     skuIds, skus);
                sink += products.size() + skus.size();
            });
        std::printf("latest_trade_rows %lld count\n", qint64(keys.size()));
        std::printf("latest_trade_set %d count\n", set);
        std::printf("latest_trade_sink %zu count\n", sink);
        std::fflush(stdout);
    }
}

// A bare table of the same screenful: the baseline's repaint.
struct BarePasteTable
{
    QStandardItemModel model{19, 5};
    QTableView view;
    BarePasteTable()
    {
        for (int r = 0; r < 19; ++r)
            for (int c = 0; c < 5; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("12,500")));
        view.setModel(&model);
        view.resize(1280, 900);
        view.show();
        QApplication::processEvents();
    }
    void paint() { view.viewport()->repaint(); }
};

// Clicks the topmost dialog's button of that text; false without one.
bool pressDialogButton(const QString &text)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == text) {
            b->click();
            return true;
        }
    return false;
}

void runPaste(const QStringList &keys, bool quick)
{
    const int repeats = quick ? 5 : 7;
    const int blockRows = quick ? 1000 : 10000;
    ActivityBulkEdit page(keys);
    page.askColumnsOnStart = false;
    page.applyColumns(columnsOf({"name", "buy_price", "sell_price", "sell_price2", "min_inventory", "weight"}));
    page.resize(1280, 900);
    page.show();
    QApplication::processEvents();
    BarePasteTable table;

    // (a) The block through the clipboard, the question confirmed by the bench.
    {
        QString text;
        for (int r = 0; r < blockRows; ++r) {
            for (int c = 0; c < 5; ++c) {
                if (c)
                    text += u'\t';
                const int kind = (r * 5 + c) % 5;
                if (kind == 0)
                    text += QStringLiteral("۱۲٬۵۰۰");
                else if (kind == 1)
                    text += QStringLiteral("+10%");
                else
                    text += QString::number(1000 + r * 7 + c);
            }
            text += QStringLiteral("\r\n");
        }
        QApplication::clipboard()->setText(text);
        int filled = 0;
        size_t sink = 0;
        measure::compare(
            "bulk_edit_paste", repeats,
            [&] {
                MyPopup::closeTopmost();
                page._clearAllInputs(true);
                page.history()->clearHistory();
                page.model()->entriesChanged({});
                QApplication::processEvents();
            },
            [&] {
                page._pasteInto(0, 1);
                if (!pressDialogButton(QStringLiteral("اعمال کن")))
                    std::fprintf(stderr, "no paste question\n");
                filled = int(page.state()._cells.size());
                paintPage(page);
            },
            [&] {
                const QString clip = QApplication::clipboard()->text();
                QHash<quint64, QString> cells;
                quint64 r = 0;
                for (const QStringView line : QStringView(clip).split(QStringLiteral("\r\n"))) {
                    quint64 c = 0;
                    for (const QStringView cell : line.split(u'\t'))
                        cells.insert(r * 64 + c++, cell.toString());
                    ++r;
                }
                sink += cells.size();
                table.paint();
            });
        std::printf("paste_entries %d count\n", filled);
        std::printf("paste_sink %zu count\n", sink);
        std::fflush(stdout);
        MyPopup::closeTopmost();
    }

    // (b) The bulk bar's "+10%" on one price column of every selected row.
    {
        _ActivityBulkEditState &st = page.state();
        st._selRows.clear();
        for (const auto &row : st._rows)
            if (!row->isHeader)
                st._selRows.insert(row->key());
        BEBulkApply::ensureBulkRow(st);
        const BEColumn sell = *page.columnOf(QStringLiteral("sell_price"));
        int count = 0;
        size_t sink = 0;
        measure::compare(
            "bulk_edit_apply", repeats,
            [&] {
                MyPopup::closeTopmost();
                page._clearAllInputs(true);
                page.history()->clearHistory();
                page.model()->entriesChanged({});
                st._inputs.set(BEBulkApply::_bk(sell), QStringLiteral("+10%"));
                QApplication::processEvents();
            },
            [&] {
                count = page._applyBulk();
                paintPage(page);
            },
            [&] {
                QHash<quint64, QString> cells;
                const QString value = QStringLiteral("+10%");
                for (quint64 r = 0; r < quint64(st._selRows.size()); ++r)
                    cells.insert(r * 64 + 2, value);
                sink += cells.size();
                table.paint();
            });
        std::printf("apply_rows %lld count\n", qint64(st._selRows.size()));
        std::printf("apply_cells %d count\n", count);
        std::printf("apply_sink %zu count\n", sink);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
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
        if (only.isEmpty() || only == QLatin1String("save")) {
            runSave(Product::product_and_sku(), user, quick);
            printLoad();
        }
        if (only.isEmpty() || only == QLatin1String("variants")) {
            runVariants(quick);
            printLoad();
        }
        if (only.isEmpty() || only == QLatin1String("grid")) {
            runGrid(Product::product_and_sku().mid(0, o.products), quick);
            printLoad();
        }
        if (only.isEmpty() || only == QLatin1String("undo")) {
            runUndo(Product::product_and_sku().mid(0, o.products), quick);
            printLoad();
        }
        if (only.isEmpty() || only == QLatin1String("paste")) {
            runPaste(Product::product_and_sku().mid(0, o.products), quick);
            printLoad();
        }
        if (only.isEmpty() || only == QLatin1String("tools")) {
            runTools(user, Product::product_and_sku().mid(0, o.products), quick ? 1000 : 10000, quick ? 4000 : 40000,
                     quick);
            printLoad();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_bulk_edit: %s\n", e.what());
        return 1;
    }
    return 0;
}
