#pragma once

#include "core/ExcelRow.h"
#include "core/ExportHelper.h"
#include "reports/EntityReport.h"

// The transaction report's export tables, built without widgets (on a worker, checked for a
// stop between rows): the table of the shown rows by the kind of record with its summary rows,
// and a person's sold or bought products.
namespace EntityReport {

struct ExportTable
{
    QList<ExcelRow> rows; // the title row first
    QString fileName; // before the export hook's file-name rule
    QString title;
    ExportHelper::SummaryRows summary;
};

// The shown rows in their order, one of the five tables. The lines of all shown invoices and
// returns come from one read, their numbers from another.
ExportTable generateArray(const MState &state);
ExportHelper::SummaryRows getSummaryRowsForExport(const MState &state);
// The products of the shown sales (sold) or purchases, one row per product or variant, the
// largest quantity first; their movement rows come from one read.
ExportTable showProductSummury(const MState &state, bool sold);

} // namespace EntityReport
