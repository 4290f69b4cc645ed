// The export of a long report: the dialog's alphabetical sort of 100,000 rows beside a plain
// std::sort of the same texts, and the Excel workbook of those rows beside a bare libxlsxwriter
// loop that writes the same strings in the same constant-memory mode with one format.
//   bench_export [--only sort|xlsx]

#include "common/Measure.h"

#include "core/ExcelRow.h"
#include "core/Formater.h"
#include "settings/ExcelExport.h"
#include "settings/ExportTable.h"

#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 100'000;
constexpr int kRepeats = 5;

QList<ExcelRow> makeRows()
{
    QRandomGenerator rng(1405);
    const QStringList first{"علی",  "محمد",  "زهرا", "فاطمه", "حسین", "مریم", "رضا",  "سارا", "پارسا", "بهار",
                            "تینا", "یاسمن", "کیان", "آرش",   "نگار", "ژینا", "امیر", "شیما", "حامد",  "الهام"};
    const QStringList last{"احمدی", "رضایی",  "محمدی",   "کریمی",  "حسینی",  "موسوی",  "جعفری",   "قاسمی",
                           "صادقی", "یزدانی", "پورمحمد", "تهرانی", "شیرازی", "کرمانی", "اصفهانی", "گیلانی"};
    const QStringList kinds{"فروش", "خرید", "برگشت از فروش", "دریافت", "پرداخت"};
    const Formater::Style style{0, false};
    QList<ExcelRow> rows;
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
        r.add(QStringLiteral("1403/%1/%2 - %3:%4:00")
                  .arg(rng.bounded(1, 13), 2, 10, QLatin1Char('0'))
                  .arg(rng.bounded(1, 30), 2, 10, QLatin1Char('0'))
                  .arg(rng.bounded(24), 2, 10, QLatin1Char('0'))
                  .arg(rng.bounded(60), 2, 10, QLatin1Char('0')));
        r.add(Formater::format(double(rng.bounded(1, 50'000'000)), style));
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
    volatile qsizetype sink = 0;
    measure::compare(
        "export_sort_100k", kRepeats,
        [&] {
            sorted.clear();
            texts.clear();
            texts.reserve(rows.size() - 1);
            for (qsizetype i = 1; i < rows.size(); ++i)
                texts << rows.at(i).cells.at(1).text;
        },
        [&] {
            sorted = ExportHelper::getSortedArray(rows, 1, ExportHelper::Alphabetical);
            sink = sink + sorted.size();
        },
        [&] {
            std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
            sink = sink + texts.size();
        });
}

bool bareWorkbook(const QList<ExcelRow> &rows, const QString &path, const QString &tmpdir)
{
    QByteArray tmp = QFile::encodeName(tmpdir);
    lxw_workbook_options options{};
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
            QFile::remove(ours);
            QFile::remove(bare);
        },
        [&] {
            QString error;
            ok = ExportHelper::writeWorkbook(job, ours, dir.path(), &error) && ok;
            size = QFileInfo(ours).size();
        },
        [&] { ok = bareWorkbook(rows, bare, dir.path()) && ok; });
    std::printf("export_xlsx_100k_size %.1f MB\n", double(size) / 1e6);
    if (!ok)
        std::printf("export_xlsx_100k_failed 1 count\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--only"));
    const QString only = at >= 0 ? args.value(at + 1) : QString();
    const QList<ExcelRow> rows = makeRows();
    if (only.isEmpty() || only == u"sort")
        benchSort(rows);
    if (only.isEmpty() || only == u"xlsx")
        benchXlsx(rows);
    return 0;
}
