// The workbook import: a 20,000 × 20 workbook written once by libxlsxwriter (shared strings,
// numbers, bar codes, dates) read to its table by the import's reader, beside a bare loop in the
// same run that inflates the same sheet and shared-string parts with minizip and runs
// QXmlStreamReader::readNext over them to the end. Medians of 5.
//
// The rows of an import applied to the product grid: _applyImport of 5,000 rows × 10 fields
// (names, codes, bar codes, prices, stock, a unit; no lookups) into the empty grid of a shown
// page, to the end of its state change, beside filling the kit's GridCellStore of a bare grid
// model with the same texts in the same run. Medians of 11.
//
// The wizard over a wide table: opening it on 2,000 columns × 50 rows until it is drawn, and
// one choice of a field in it, drawn again. Medians of 3.

#include "common/BenchAccount.h"
#include "common/Measure.h"

#include "bulk/XlsxReader.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BAImportWizard.h"
#include "core/grid/GridCellStore.h"
#include "core/grid/GridModel.h"

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

#include <unzip.h>
#include <xlsxwriter.h>

// Under callgrind (--collect-atstart=no), KESTROVA_BENCH_COUNT=ours or bare counts the
// instructions of that side of the applied rows alone.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COUNT() ((void)0)
#endif

namespace {

constexpr int kRows = 20000;
constexpr int kColumns = 20;
constexpr int kRepeats = 5;

bool writeWorkbook(const QString &path)
{
    const QByteArray p = path.toUtf8();
    lxw_workbook *wb = workbook_new(p.constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), QStringLiteral("ستون %1").arg(c + 1).toUtf8().constData(), nullptr);
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            switch (c % 5) {
            case 0:
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                       QStringLiteral("کالای %1").arg((r * 7 + c) % 3000).toUtf8().constData(),
                                       nullptr);
                break;
            case 1:
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), 6260000000000.0 + r * 31 + c, nullptr);
                break;
            case 2:
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), (r % 1000) * 1.25 + c, nullptr);
                break;
            case 3: {
                lxw_datetime d = {2020 + r % 5, 1 + r % 12, 1 + r % 28, 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &d, date);
                break;
            }
            default:
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r % 97, nullptr);
                break;
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Inflates one part and reads its XML to the end, token by token.
qint64 bareRead(unzFile zip, const char *name)
{
    if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return -1;
    QXmlStreamReader xml;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 tokens = 0;
    bool done = false;
    while (!done) {
        const int n = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()));
        if (n <= 0)
            done = true;
        else
            xml.addData(QByteArray(chunk.constData(), n));
        for (;;) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::Invalid)
                break;
            ++tokens;
        }
        if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError && xml.error() != QXmlStreamReader::NoError)
            break;
    }
    unzCloseCurrentFile(zip);
    return tokens;
}

void applyRows()
{
    const QStringList keys = {"name",        "product_code", "bar_code",      "buy_price", "sell_price",
                              "sell_price2", "__inventory",  "min_inventory", "unit",      "tax"};
    BAImportResult result;
    for (int i = 0; i < 5000; ++i) {
        QMap<QString, QString> row;
        row.insert(QStringLiteral("name"), QStringLiteral("کالای شماره ") + QString::number(i));
        row.insert(QStringLiteral("product_code"), QStringLiteral("P-") + QString::number(i));
        row.insert(QStringLiteral("bar_code"), QString::number(6260000000000LL + i));
        row.insert(QStringLiteral("buy_price"), QString::number(100000 + i * 10));
        row.insert(QStringLiteral("sell_price"), QString::number(125000 + i * 10));
        row.insert(QStringLiteral("sell_price2"), QString::number(120000 + i * 10));
        row.insert(QStringLiteral("__inventory"), QString::number(i % 50));
        row.insert(QStringLiteral("min_inventory"), QString::number(i % 7));
        row.insert(QStringLiteral("unit"), QStringLiteral("عدد"));
        row.insert(QStringLiteral("tax"), QString::number(i % 10));
        result.rows.append(row);
    }

    auto *page = new ActivityBulkAdd(5);
    page->resize(1280, 900);
    page->show();
    QCoreApplication::processEvents();
    _ActivityBulkAddState *s = page->state();
    s->_importUi.message = {};

    // The bare side: the same texts written into a cell store under a grid model.
    GridCellStore store;
    GridConfig cfg;
    for (const BAColumn &c : BAColumns::all())
        cfg.catalogue.append(c.toGrid());
    int bareRows = 0;
    cfg.rowCount = [&bareRows] { return bareRows; };
    cfg.rowKey = [](int r) -> QString { return QStringLiteral("r") + QString::number(1000 + r); };
    GridModel model(cfg, &store);
    model.setColumns(keys);

    const QByteArray count = qgetenv("KESTROVA_BENCH_COUNT");
    const bool countOurs = count == "ours";
    const bool countBare = count == "bare";
    measure::compare(
        "bulk_add_apply_5000", 11,
        [&] {
            s->_loadFrom(BADraftData{}, false);
            QCoreApplication::processEvents();
            store.clear();
            bareRows = 0;
            model.rowsChanged();
        },
        [&] {
            if (countOurs)
                BENCH_TOGGLE_COUNT();
            s->_applyImport(result);
            if (countOurs)
                BENCH_TOGGLE_COUNT();
        },
        [&] {
            if (countBare)
                BENCH_TOGGLE_COUNT();
            QList<int> cols;
            for (const QString &k : keys)
                cols.append(store.internColumn(k));
            for (int i = 0; i < result.rows.size(); ++i) {
                const int r = store.internRow(QStringLiteral("r") + QString::number(1000 + i));
                const QMap<QString, QString> &row = result.rows[i];
                for (int k = 0; k < keys.size(); ++k)
                    store.setTyped(r, cols[k], row.value(keys[k]));
            }
            bareRows = int(result.rows.size());
            model.rowsChanged();
            if (countBare)
                BENCH_TOGGLE_COUNT();
        });
    delete page;
}

void wideWizard()
{
    constexpr int kWide = 2000;
    BATable table;
    QStringList titles;
    for (int c = 0; c < kWide; ++c)
        titles << QStringLiteral("ستون %1").arg(c + 1);
    table.append(titles);
    for (int r = 0; r < 50; ++r) {
        QStringList row;
        for (int c = 0; c < kWide; ++c)
            row << QString::number(r * kWide + c);
        table.append(row);
    }
    std::vector<double> open, choose;
    for (int i = 0; i < 3; ++i) {
        BAImportWizardBody *body = nullptr;
        open.push_back(measure::timeMs([&] {
            body = new BAImportWizardBody(table, 0, 700);
            body->show();
            QCoreApplication::processEvents();
        }));
        choose.push_back(measure::timeMs([&] {
            body->choose(kWide - 1, QStringLiteral("name"));
            QCoreApplication::processEvents();
        }));
        delete body;
    }
    std::printf("bulk_add_wizard_open_2000 %.3f ms\n", measure::median(open));
    std::printf("bulk_add_wizard_choose_2000 %.3f ms\n", measure::median(choose));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment environment;
    bench::openAccount(QStringLiteral("bulk_import"));
    // "--only apply" runs the applied rows alone (for a profiler).
    const QStringList args = QCoreApplication::arguments();
    const bool applyOnly =
        args.size() > 2 && args.at(1) == QLatin1String("--only") && args.at(2) == QLatin1String("apply");
    applyRows();
    if (applyOnly)
        return 0;
    wideWizard();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.xlsx"));
    if (!writeWorkbook(path)) {
        std::fprintf(stderr, "the workbook could not be written\n");
        return 1;
    }
    std::printf("xlsx_file %.1f KiB\n", double(QFile(path).size()) / 1024.0);

    qint64 cells = 0;
    qint64 tokens = 0;
    const QByteArray local = path.toLocal8Bit();
    measure::compare(
        "xlsx_read_20000", kRepeats, [] {},
        [&] {
            XlsxSheet sheet;
            QString error;
            if (!XlsxReader::readFirstSheet(path, &sheet, &error)) {
                std::fprintf(stderr, "read failed: %s\n", qPrintable(error));
                std::exit(1);
            }
            cells = sheet.keptCells;
        },
        [&] {
            unzFile zip = unzOpen64(local.constData());
            tokens = bareRead(zip, "xl/sharedStrings.xml") + bareRead(zip, "xl/worksheets/sheet1.xml");
            unzClose(zip);
        });
    std::printf("xlsx_cells %lld\nxlsx_bare_tokens %lld\n", cells, tokens);
    return 0;
}
