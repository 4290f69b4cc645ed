#pragma once

#include "records/ProductHelper.h"
#include "reports/ReportDetailStruct.h"

#include <QList>

// The product questions of the report centre. Each one counts into the report state or, given
// a list, appends one row per record found to it and leaves the counts alone.
namespace ProductHelper {

// Products (not advanced ones) and variants with a minimum stock that they have reached or
// fallen below, over the report's stores. Counting adds 1 to Report::lowInventoryCount per
// item, whatever products are chosen; the rows keep the chosen products only (unless all
// are chosen), lowest stock first.
void lowInventory();
void lowInventory(QList<ReportDetailStruct> &rows);

// Live input batches of the fiscal year, in the report's stores, not used up, whose expiry
// date is within their variant's (else product's) `min_expire` days from today, or past.
// Counting sets Report::expireSoonCount to the number of distinct variants and products among
// them; the rows are one per batch of the chosen products (unless all are chosen), latest
// expiry first.
void expireSoon();
void expireSoon(QList<ReportDetailStruct> &rows);

} // namespace ProductHelper
