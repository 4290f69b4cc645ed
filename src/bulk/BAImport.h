#pragma once

#include "bulk/XlsxReader.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// An incoming table: rows of cell texts, rows of different lengths.
using BATable = QList<QStringList>;

// What the import wizard hands back to the grid: one map of field key to value text per
// imported row, and what the conversion reports.
struct BAImportResult
{
    QList<QMap<QString, QString>> rows;
    bool replaceAll = false;
    int skipped = 0;
    int groupsMade = 0;
    int groupsNotFound = 0;
    // Rows of the source past the reader's cell bound: counted, never read, reported with the
    // rows past the grid's limit.
    qint64 notRead = 0;
};

// The rebuilt workbook package and what the rebuilding changed.
struct XlsxImportRepairResult
{
    QByteArray bytes;
    int skippedCells = 0; // cell elements removed from the worksheets
    int remappedCells = 0; // shared-string cells whose index was rewritten
};

// The import routines of the bulk entry grids that need no window: the one-time repair of a
// workbook the reader rejects, the decoding with that repair, the tables of a workbook and of
// the clipboard's text. The person grid's workbook import uses the same routines. The dialogs
// around them are in bulk/screens/BAImportDialogs.h.
namespace BAImport {

// Duplicate shared strings merged.
struct _SharedStringsRepair
{
    std::optional<QList<int>> indexMap; // old index → new index; none without a shared-string part
    std::optional<QByteArray> rebuiltPart; // none when no duplicate was found
};

// The clipboard is outside input too.
constexpr qsizetype kMaxClipboardChars = 20000000;

// The table without the empty rows at its top and bottom (a row is empty when all its cells
// trim to nothing); empty rows between filled ones stay.
BATable _clean(const BATable &table);

// The package rebuilt in memory: duplicate shared strings merged, worksheet cells that carry
// nothing or point at no shared string removed, shared-string indexes moved with the merge.
// None with `error` when the bytes are no ZIP archive, a worksheet part is not well-formed XML,
// a bound of the reader is passed, or no archive comes out ("Unable to rebuild Excel file").
std::optional<XlsxImportRepairResult> repairExcelBytes(const QByteArray &bytes, QString *error = nullptr,
                                                       const XlsxLimits &limits = {});
std::optional<_SharedStringsRepair> _repairSharedStrings(XlsxPackage &package, QString *error = nullptr);

// The first sheet with a row; when the reader rejects the workbook, the repaired bytes once
// more (the repair's counts go to the debug log, under the name of the grid importing). False
// with the failure to show; the sheet then holds the rows read before the failure.
bool _decodeExcel(const QByteArray &bytes, XlsxSheet *sheet, QString *error, const XlsxReader::Options &options = {},
                  const QString &logName = QStringLiteral("BAImport"));
// The same for a file, read where it lies; its bytes are loaded only for the repair.
bool _decodeExcelFile(const QString &path, XlsxSheet *sheet, QString *error, const XlsxReader::Options &options = {});

// A workbook file read to its table, as the worker of the file import does it.
struct ExcelRead
{
    enum class Outcome { Table, Empty, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    BATable table; // cleaned
    qint64 rowCount = 0; // rows of the sheet, kept or not (past the cell bound only counted)
    qint64 keptRows = 0;
    QString failure;
};
ExcelRead _readExcelFile(const QString &path, const XlsxReader::Options &options = {});

// The extension check of the file import: ".xlsx" or ".xls", any letter case.
bool _isExcelName(const QString &fileName);

// The clipboard's text read to its table.
struct ClipboardRead
{
    enum class Outcome { Table, Empty, TooLong };
    Outcome outcome = Outcome::Empty;
    BATable table; // cleaned
    qint64 rowCount = 0; // rows of the text, kept or not
    qint64 keptRows = 0;
};
ClipboardRead _readClipboardText(const QString &text, qint64 maxCells = XlsxLimits{}.cells);

} // namespace BAImport
