#pragma once

#include "core/ExcelRow.h"

#include <QList>
#include <QSet>
#include <QString>

// What the export dialog works on: the columns it offers, the rows in the chosen order and the
// columns that go into the file.
namespace ExportHelper {

// One column offered by the export dialog: its place in the rows and its cleaned title.
struct ExportColumn
{
    int index = 0;
    QString name;
};

enum SortType { Alphabetical = 1, Numeric = 2 };

// The title as the dialog shows it: new lines become blanks, the currency name and the
// brackets go, the rest is trimmed.
QString columnName(const QString &title, const QString &currency);
// One column per cell of the title row, named with the account's currency.
QList<ExportColumn> exportColumns(const QList<ExcelRow> &rows);
QList<ExportColumn> exportColumns(const QList<ExcelRow> &rows, const QString &currency);
// Every column but the picture column: what the dialog selects when it opens, and what it
// offers to sort by.
QSet<int> initialSelection(const QList<ExportColumn> &columns);
QList<ExportColumn> sortableColumns(const QList<ExportColumn> &columns);
bool isImageColumn(const QString &name);

// The selected indexes in column order, whatever order they were chosen in.
QList<int> selectedColumnIndexes(const QSet<int> &selected);

// The cell's text, or the empty text for a row shorter than the title row.
QString cellTextAt(const ExcelRow &row, int column);

// A cell's value in the numeric order: the number it reads as («-5,000» is -5000, «۱۲٫۵» is
// 12.5); a text that is no number counts its digits alone («1403/05/12» is 14030512, «12 عدد»
// is 12), and a text without digits counts 0.
double sortValue(const QString &text);

// The rows in the chosen order: as given for sortColumn -1, else the title row first and the
// data rows by the column, alphabetically (ascending) or by value (largest first).
QList<ExcelRow> getSortedArray(const QList<ExcelRow> &rows, int sortColumn, int sortType);

} // namespace ExportHelper
