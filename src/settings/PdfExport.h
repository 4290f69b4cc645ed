#pragma once

#include "core/ExcelRow.h"
#include "core/ExportHelper.h"

#include <QFont>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// The A4 PDF document of an export: right to left, a band with the report's title, the export
// time and the page number at the top of every page, one table of the chosen columns after a
// row-number column (its title row again on every page), the rows' pictures, the item tables of
// product lines, and the report's summary in a framed box after the table. Written row by row
// and page by page, so a long report costs little memory; a row or a summary taller than a page
// goes on over the next pages.
namespace ExportHelper {

// The document's two fonts: the light one for the rows, the regular one for titles.
struct PdfFonts
{
    QFont light;
    QFont regular;
};

// The program's fonts for the shop's font names ("assets/fonts/YekanBakh-Light.ttf" and
// "assets/fonts/YekanBakh-Regular.ttf"), loaded once. Nothing, with the reason, when a font
// cannot be read.
std::optional<PdfFonts> pdfFonts(QString *error = nullptr);

// Everything the writer needs, read on the UI thread before it runs elsewhere.
struct PdfJob
{
    QList<ExcelRow> rows; // title row first, in the order to write
    QList<int> selected; // source columns in ascending order
    SummaryRows summaryRows;
    QString title;
    bool portrait = false;
    QString exportTime; // as the band shows it
    QString imgDir; // where the rows' pictures are
    PdfFonts fonts;
};

// The share a column gets of the width left by the fixed columns, by its title.
double flexForColumn(const QString &title);
// The file of a row's picture.
QString pictureFile(const QString &imgDir, const ExcelRow &row);
// The document's suggested name: the file name as the dialog prepared it.
QString pdfBaseName(const QString &fileName);

// Writes the document to the device as it is laid out. False with the reason when a write
// fails (the device then holds a cut document). progress hears how many rows are written.
bool writePdf(const PdfJob &job, QIODevice &out, QString *error,
              const std::function<void(qsizetype done)> &progress = {});
// The same into a file that appears whole or not at all.
bool writePdfFile(const PdfJob &job, const QString &path, QString *error,
                  const std::function<void(qsizetype done)> &progress = {});

} // namespace ExportHelper
