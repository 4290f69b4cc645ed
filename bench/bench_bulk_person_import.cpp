// The person grid's import. A workbook of 5,000 persons × 12 columns (names, phones, groups
// out of 30, birthdays as date cells, debts, addresses, postal and national codes, links,
// notes) written once by libxlsxwriter:
// (a) read, walked, cleaned, capped, its header guessed, mapped and built to rows (what the
//     wizard does when it is accepted as it stands) beside the workbook reader alone reading
//     the same sheet and walking its cells;
// (b) the result applied to an empty add-mode grid (_applyImport) beside the same rows applied
//     as a draft (_applyData);
// (c) the same rows as tab-separated clipboard text read to the wizard's table beside bare
//     BATsv::parse.
// Medians of alternating runs.

#include "common/BenchAccount.h"
#include "common/Measure.h"

#include "bulk/ActivityBulkPersonState.h"
#include "bulk/BPImport.h"
#include "bulk/XlsxReader.h"
#include "core/grid/BPPickers.h"
#include "core/grid/GridTsv.h"
#include "db/DB.h"
#include "person/PersonGroup.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <xlsxwriter.h>

namespace {

constexpr int kRows = 5000;

const char *kHeaders[12] = {"نام",     "موبایل", "گروه", "تاریخ تولد", "بدهی",   "آدرس",
                            "کد پستی", "کد ملی", "لینک", "توضیحات",    "مختصات", "کد اقتصادی"};

QString cellText(int r, int c)
{
    switch (c) {
    case 0:
        return QStringLiteral("شخص شماره %1").arg(r);
    case 1:
        return QStringLiteral("0912%1").arg(1000000 + r);
    case 2:
        return QStringLiteral("گروه %1، گروه %2").arg(r % 30).arg((r + 7) % 30);
    case 5:
        return QStringLiteral("تهران، خیابان %1، پلاک %2").arg(r % 200).arg(r % 50);
    case 6:
        return QString::number(1000000000LL + r);
    case 7:
        return QString::number(2000000000LL + r);
    case 8:
        return QStringLiteral("https://shop.example/p/%1").arg(r);
    case 9:
        return QStringLiteral("یادداشت %1").arg(r);
    case 10:
        return QStringLiteral("35.%1, 51.%2").arg(r % 1000).arg(r % 997);
    default:
        return QString::number(3000000000LL + r);
    }
}

bool writeWorkbook(const QString &path)
{
    const QByteArray p = path.toUtf8();
    lxw_workbook *wb = workbook_new(p.constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < 12; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), kHeaders[c], nullptr);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < 12; ++c) {
            if (c == 3) {
                lxw_datetime d = {1960 + r % 50, 1 + r % 12, 1 + r % 28, 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &d, date);
            } else if (c == 4) {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), (r % 500) * 1000.0 - 100000.0, nullptr);
            } else {
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cellText(r, c).toUtf8().constData(), nullptr);
            }
        }
    return workbook_close(wb) == LXW_NO_ERROR;
}

BPImportResult importWorkbook(const QString &path)
{
    const BPImport::Read read = BPImport::_readExcelFile(path);
    if (read.outcome != BPImport::Read::Outcome::Table) {
        std::fprintf(stderr, "the workbook was not read\n");
        std::exit(1);
    }
    const bool header = BPImport::_looksLikeHeader(read.table.first());
    BAImportMapping mapping;
    BPImport::_autoMap(read.table, BAImport::_columnCount(read.table), header, BPImport::fields(), mapping);
    return BPImport::_build(read.table, mapping, header, false, false, false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Environment environment;
    bench::openAccount(QStringLiteral("bulk_person_import"));
    for (int g = 0; g < 30; ++g)
        DB::insert(
            QStringLiteral("person_group"),
            {KeyValue(QStringLiteral("name"), QStringLiteral("گروه %1").arg(g)), KeyValue(QStringLiteral("type"), 3)},
            false, false);
    PersonGroup::getPersonGroupArray(true);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("persons.xlsx"));
    if (!writeWorkbook(path)) {
        std::fprintf(stderr, "the workbook could not be written\n");
        return 1;
    }
    std::printf("bulk_person_import_file %.1f KiB\n", double(QFile(path).size()) / 1024.0);

    // (a) The workbook to rows, beside the reader alone.
    BPImportResult result;
    qint64 walked = 0;
    measure::compare(
        "bulk_person_import_xlsx", 7, [] {}, [&] { result = importWorkbook(path); },
        [&] {
            XlsxSheet sheet;
            QString error;
            if (!XlsxReader::readFirstSheet(path, &sheet, &error)) {
                std::fprintf(stderr, "read failed: %s\n", qPrintable(error));
                std::exit(1);
            }
            walked = 0;
            for (const QStringList &row : std::as_const(sheet.rows))
                for (const QString &cell : row)
                    walked += cell.size();
        });
    std::printf("bulk_person_import_rows %lld\nbulk_person_import_fields %lld\n", qint64(result.rows.size()),
                qint64(result.rows.value(0).size()));
    if (result.rows.size() != kRows || walked == 0)
        return 1;

    // (b) The result into an empty grid, beside the same rows as a draft.
    BPDraftData draft;
    qint64 id = 1000000;
    for (const QMap<QString, QString> &row : std::as_const(result.rows)) {
        BPDraftRow d;
        d.id = ++id;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            d.values.append({it.key(), it.value()});
        draft.r.append(d);
    }
    {
        _ActivityBulkPersonState s;
        s.initState();
        s.setAutoDraft(false);
        s._importUi.message = [](const QString &, const QString &) {};
        measure::compare(
            "bulk_person_apply", 7, [&] { s._applyData(BPDraftData{}, false); }, [&] { s._applyImport(result); },
            [&] { s._applyData(draft, false); });
        if (s.rowCount() != kRows)
            return 1;
    }

    // (c) The clipboard's text to the wizard's table, beside the bare parser.
    QStringList lines;
    lines << QStringList(std::begin(kHeaders), std::end(kHeaders)).join(QLatin1Char('\t'));
    for (int r = 1; r <= kRows; ++r) {
        QStringList cells;
        for (int c = 0; c < 12; ++c)
            cells << (c == 3 ? QStringLiteral("13%1/%2/%3").arg(40 + r % 50).arg(1 + r % 12).arg(1 + r % 28)
                             : cellText(r, c));
        lines << cells.join(QLatin1Char('\t'));
    }
    const QString text = lines.join(QStringLiteral("\r\n"));
    qsizetype kept = 0;
    measure::compare(
        "bulk_person_import_clip", 11, [] {}, [&] { kept = BPImport::_readClipboardText(text).table.size(); },
        [&] { kept = BATsv::parse(text).size(); });
    return kept == kRows + 1 ? 0 : 1;
}
