#pragma once

#include "core/ExcelRow.h"
#include "core/ExportHelper.h"
#include "core/Formater.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The Excel workbook of an export: one right-to-left sheet with the chosen columns of every
// row as text cells, a dark title row, banded data rows, widths chosen by the column titles,
// rows as high as their tallest cell, and the report's summary under the table.
namespace ExportHelper {

// Everything the writer needs, read on the UI thread before it runs elsewhere.
struct ExcelJob
{
    QList<ExcelRow> rows; // title row first, in the order to write
    QList<int> selected; // source columns in ascending order
    SummaryRows summaryRows;
    Formater::Style style; // the account's display form of numbers
};

// The most characters a cell takes: a longer text is cut there, at its last line break before
// the limit when it has one.
constexpr qsizetype kMaxCellText = 32767;
QString clipCellText(const QString &text);

// One product line (price, unit, quantity, name) as one line of its cell.
QString cellText(const QStringList &productLine);
// The text a cell is written with: its product lines one per line; a number in the account's
// display form («۱٬۲۵۰») with Latin digits and signs ("1,250"); any other text as it is.
QString excelCellText(const ExcelCell &cell, const Formater::Style &style);

// Width in characters of a column, chosen by its title.
int getColumnWidth(const QString &title);
// Height in points of a row whose tallest cell has the given number of lines.
double rowHeight(int lines);
int lineCount(const QString &text);

// The workbook's suggested name: the file name and the date-time without "/", ":" and blanks.
QString excelBaseName(const QString &fileName, const QString &dateTime);

// Writes the workbook to path, its temporary files in tmpdir (both folders private to the
// run). False with the reason when any step fails. progress hears how many rows are written.
bool writeWorkbook(const ExcelJob &job, const QString &path, const QString &tmpdir, QString *error,
                   const std::function<void(qsizetype done)> &progress = {});

} // namespace ExportHelper
