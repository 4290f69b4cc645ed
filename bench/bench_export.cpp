// The export of a long report: the dialog's alphabetical sort of 100,000 rows beside a plain
// std::sort of the same texts, and the Excel workbook of those rows beside a bare libxlsxwriter
// loop that writes the same strings in the same constant-memory mode with one format, and the
// PDF document of those rows beside a bare loop that draws the same texts on a PDF writer, rows
// of one height, a new page when one is full. Each PDF run is a child process of its own, which
// reports its time and its peak resident size.
//   bench_export [--only sort|xlsx|pdf]

#include "common/Measure.h"

#include "core/ExcelRow.h"
#include "core/Formater.h"
#include "settings/ExcelExport.h"
#include "settings/ExportTable.h"
#include "settings/PdfExport.h"

#include <xlsxwriter.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

// Builds one reproducible table of 100,000 rows under a title row and times three exports of it,
// each beside a bare counterpart. The sort and the workbook run in this process through
// measure::compare, which takes a preparation step, our side and the bare side. The PDF part
// starts this same program again for each run, because peak memory is a figure of a whole process.
// Such a child rebuilds the rows, prints one line, and the parent parses it into medians and
// peaks. A failed workbook or PDF run adds a "_failed" line to the output; the exit code of the
// main run stays 0.
constexpr int kRows = 100'000;
constexpr int kRepeats = 5;

QList<ExcelRow> makeRows()
{
    // The fixed seed makes each call yield the same rows, so PDF children started separately still
    // draw identical tables.
    QRandomGenerator rng(1405);
    const QStringList first{"علی",  "محمد",  "زهرا", "فاطمه", "حسین", "مریم", "رضا",  "سارا", "پارسا", "بهار",
                            "تینا", "یاسمن", "کیان", "آرش",   "نگار", "ژینا", "امیر", "شیما", "حامد",  "الهام"};
    const QStringList last{"احمدی", "رضایی",  "محمدی",   "کریمی",  "حسینی",  "موسوی",  "جعفری",   "قاسمی",
                           "صادقی", "یزدانی", "پورمحمد", "تهرانی", "شیرازی", "کرمانی", "اصفهانی", "گیلانی"};
    const QStringList kinds{"فروش", "خرید", "برگشت از فروش", "دریافت", "پرداخت"};
    const Formater::Style style{0, false};
    QList<ExcelRow> rows;
    // One more than kRows, for the title row at index 0.
    rows.reserve(kRows + 1);
    ExcelRow title;
    for (const char *t : {"ردیف", "نام شخص", "زمان", "مبلغ", "مانده", "نوع سند", "شماره سند", "توضیحات"})
        title.add(QString::fromUtf8(t));
    rows << title;
    for (int i = 0; i < kRows; ++i) {
        ExcelRow r;
        r.add(QString::number(i + 1));
        r.add(first.at(rng.bounded(int(first.size()))) + u' ' + last.at(rng.bounded(int(last.size()))) + u' '
              + QString::number(rng.bounded(1000)));
        // The upper bound of bounded is exclusive: months run 1 to 12 and days 1 to 29. Each part
        // is padded to two digits, so month 7 becomes "07".
        r.add(QStringLiteral("1403/%1/%2 - %3:%4:00")
                  .arg(rng.bounded(1, 13), 2, 10, QLatin1Char('0'))
                  .arg(rng.bounded(1, 30), 2, 10, QLatin1Char('0'))
                  .arg(rng.bounded(24), 2, 10, QLatin1Char('0'))
                  .arg(rng.bounded(60), 2, 10, QLatin1Char('0')));
        r.add(Formater::format(double(rng.bounded(1, 50'000'000)), style));
        // Shifts 0..99,999,999 down to -50,000,000..49,999,999, so balances of both signs reach
        // the formatter.
        r.add(Formater::format(double(rng.bounded(100'000'000)) - 50'000'000, style));
        r.add(kinds.at(rng.bounded(int(kinds.size()))));
        r.add(QString::number(rng.bounded(1, 99999)));
        r.add(QStringLiteral("سند شماره ") + QString::number(i) + QStringLiteral(" بابت فاکتور"));
        rows << r;
    }
    return rows;
}

void benchSort(const QList<ExcelRow> &rows)
{
    QList<ExcelRow> sorted;
    QStringList texts;
    // Volatile writes cannot be optimised away, so the result of each sort stays in use.
    volatile qsizetype sink = 0;
    measure::compare(
        "export_sort_100k", kRepeats,
        [&] {
            sorted.clear();
            texts.clear();
            // Row 0 is the title and is left out, hence one text fewer than rows. std::sort works
            // in place, so the texts are collected again in their unsorted order; a list left
            // sorted would be a different input.
            texts.reserve(rows.size() - 1);
            for (qsizetype i = 1; i < rows.size(); ++i)
                texts << rows.at(i).cells.at(1).text;
        },
        [&] {
            // Sorts by cell 1, the person's name, the same cell the bare side collects. This side
            // orders whole rows, the bare side only strings.
            sorted = ExportHelper::getSortedArray(rows, 1, ExportHelper::Alphabetical);
            sink = sink + sorted.size();
        },
        [&] {
            // QString::compare goes by UTF-16 code units, not by the collation rules of a
            // language.
            std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
            sink = sink + texts.size();
        });
}

bool bareWorkbook(const QList<ExcelRow> &rows, const QString &path, const QString &tmpdir)
{
    QByteArray tmp = QFile::encodeName(tmpdir);
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and flushes earlier ones to a
    // temporary file, so cells have to be written row by row from the top, as the loop below does.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmp.data();
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *f = workbook_add_format(wb);
    format_set_text_wrap(f);
    format_set_border(f, LXW_BORDER_THIN);
    bool ok = true;
    for (qsizetype i = 0; i < rows.size() && ok; ++i) {
        const QList<ExcelCell> &cells = rows.at(i).cells;
        for (qsizetype j = 0; j < cells.size() && ok; ++j)
            ok = worksheet_write_string(ws, lxw_row_t(i), lxw_col_t(j), cells.at(j).text.toUtf8().constData(), f)
                 == LXW_NO_ERROR;
    }
    // Closing comes first in the expression so that it runs even after a failed write: it both
    // writes the file and frees the workbook.
    return workbook_close(wb) == LXW_NO_ERROR && ok;
}

void benchXlsx(const QList<ExcelRow> &rows)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString bare = dir.filePath(QStringLiteral("bare.xlsx"));
    ExportHelper::ExcelJob job{rows, {0, 1, 2, 3, 4, 5, 6, 7}, {{"بازه گزارش", "کل"}}, Formater::Style{0, false}};
    bool ok = true;
    qint64 size = 0;
    measure::compare(
        "export_xlsx_100k", kRepeats,
        [&] {
            // Both files go before a run, so neither side writes over an earlier workbook.
            QFile::remove(ours);
            QFile::remove(bare);
        },
        [&] {
            QString error;
            // The call stands before "&& ok", so it still runs after an earlier failure, and one
            // failure keeps ok false to the end.
            ok = ExportHelper::writeWorkbook(job, ours, dir.path(), &error) && ok;
            size = QFileInfo(ours).size();
        },
        [&] { ok = bareWorkbook(rows, bare, dir.path()) && ok; });
    std::printf("export_xlsx_100k_size %.1f MB\n", double(size) / 1e6);
    if (!ok)
        std::printf("export_xlsx_100k_failed 1 count\n");
}

double peakMb()
{
    // Linux gives ru_maxrss in KiB, so 204,800 becomes 200.0. It is the highest value since the
    // process began and never falls, which is why two writers measured in one process could not be
    // told apart.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Draws the texts of every row in cells of one width and height, a new page when one is full.
bool barePdf(const QList<ExcelRow> &rows, const QString &path, const ExportHelper::PdfFonts &fonts)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one unit is one point, so the page measures 841.89 by 595.28 in the
    // numbers used below.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    p.setLayoutDirection(Qt::RightToLeft);
    QFont font = fonts.light;
    font.setPointSizeF(9);
    p.setFont(font);
    // Rows start at 40 and must end by 583.28, so 24 rows of 22 fit a page: the 24th ends at 568
    // and a 25th would end at 590. The 100,001 rows take 4,167 pages.
    const double width = 841.89 - 24, top = 40, bottom = 595.28 - 12, height = 22;
    double y = top;
    for (const ExcelRow &row : rows) {
        if (y + height > bottom) {
            writer.newPage();
            y = top;
        }
        // The lower limit of 1 avoids dividing by zero on a row without cells. Eight cells get
        // about 102.2 points each, laid from the right edge leftwards.
        const double cell = width / std::max<qsizetype>(1, row.cells.size());
        double right = 12 + width;
        for (const ExcelCell &c : row.cells) {
            p.drawText(QRectF(right - cell, y, cell, height), Qt::AlignCenter, c.text);
            right -= cell;
        }
        y += height;
    }
    return p.end();
}

// One timed write in this process: "<ms> <peak MB>" on the output.
int pdfChild(const QString &which, const QString &path)
{
    // Rows and fonts are made before the timer starts, so they are not in the time, though the
    // peak includes them on both sides.
    const QList<ExcelRow> rows = makeRows();
    const std::optional<ExportHelper::PdfFonts> fonts = ExportHelper::pdfFonts();
    if (!fonts)
        return 2;
    bool ok = false;
    QElapsedTimer t;
    t.start();
    if (which == u"ours") {
        ExportHelper::PdfJob job{
            rows,  {0, 1, 2, 3, 4, 5, 6, 7}, {{"بازه گزارش", "کل"}}, "گزارش", false, "1405/09/27 - 10:20:30", QString(),
            *fonts};
        QString error;
        ok = ExportHelper::writePdfFile(job, path, &error);
    } else {
        ok = barePdf(rows, path, *fonts);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // The file size is a third field; benchPdf rejects a line with fewer than three.
    std::printf("%.3f %.1f %lld\n", ms, peakMb(), qlonglong(QFileInfo(path).size()));
    return ok ? 0 : 1;
}

void benchPdf(const QString &self)
{
    QTemporaryDir dir;
    std::vector<double> ours, bare;
    double oursPeak = 0, barePeak = 0;
    qint64 size = 0;
    bool ok = true;
    const auto child = [&](const char *which, std::vector<double> &times, double &peak) {
        QProcess p;
        p.start(self, {QStringLiteral("--pdf-child"), QString::fromLatin1(which),
                       dir.filePath(QString::fromLatin1(which) + QStringLiteral(".pdf"))});
        // Waits without a time limit. A child that cannot start or exits with a nonzero code marks
        // the whole benchmark as failed.
        ok = p.waitForFinished(-1) && p.exitCode() == 0 && ok;
        const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        // A child that stopped early, for instance with code 2 for missing fonts, printed no
        // figures, so it adds no sample.
        if (parts.size() < 3) {
            ok = false;
            return;
        }
        times.push_back(parts[0].toDouble());
        peak = std::max(peak, parts[1].toDouble());
        // The string_view makes this a comparison of characters, not of two pointers.
        if (which == std::string_view("ours"))
            size = parts[2].toLongLong();
    };
    // The sides alternate, so a slow spell of the machine is less likely to fall on one of them
    // alone.
    for (int i = 0; i < 3; ++i) {
        child("ours", ours, oursPeak);
        child("bare", bare, barePeak);
    }
    // Without a sample on each side there is no median and no ratio to print.
    if (ours.empty() || bare.empty()) {
        std::printf("export_pdf_100k_failed 1 count\n");
        return;
    }
    const double a = measure::median(ours), b = measure::median(bare);
    std::printf("export_pdf_100k %.3f ms\n", a);
    std::printf("export_pdf_100k_bare %.3f ms\n", b);
    std::printf("ratio export_pdf_100k %.2f\n", a / b);
    std::printf("pdf_100k_peak_mb %.1f\n", oursPeak);
    std::printf("pdf_100k_bare_peak_mb %.1f\n", barePeak);
    std::printf("export_pdf_100k_size %.1f MB\n", double(size) / 1e6);
    if (!ok)
        std::printf("export_pdf_100k_failed 1 count\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object, which reads it when it is made; a platform chosen by the
    // caller is kept. The child processes inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Checked before anything else: a child that went on to the benchmarks would start children of
    // its own. A missing argument arrives as an empty string.
    if (const qsizetype c = args.indexOf(QStringLiteral("--pdf-child")); c >= 0)
        return pdfChild(args.value(c + 1), args.value(c + 2));
    const qsizetype at = args.indexOf(QStringLiteral("--only"));
    const QString only = at >= 0 ? args.value(at + 1) : QString();
    // With only the PDF part chosen the parent needs no rows, since each child makes its own.
    const QList<ExcelRow> rows = only == u"pdf" ? QList<ExcelRow>{} : makeRows();
    if (only.isEmpty() || only == u"sort")
        benchSort(rows);
    if (only.isEmpty() || only == u"xlsx")
        benchXlsx(rows);
    if (only.isEmpty() || only == u"pdf")
        benchPdf(app.applicationFilePath());
    return 0;
}
