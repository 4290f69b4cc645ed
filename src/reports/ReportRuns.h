#pragma once

#include "reports/Report.h"

#include <QString>

// The report centre's two kinds of run, written to work on a worker's own connection: the
// totals passes of a section, and the detail run of one total's key. Both read only the query
// they are given and hand back their result; the UI thread copies totals into Report.
namespace ReportRuns {

// The totals passes of a section (Report::Section), in their order.
ReportOutput calculate(int section, const ReportQuery &query);
// How many steps calculate takes for a section (the progress line's end).
int stepsOf(int section);
// Copies a section's totals into the report state.
void applyTotals(int section, const ReportOutput &output);

// The Persian title of a key ("" for an unknown key).
QString titleOf(const QString &key);
// The six keys that open a ranking in place of a list.
bool isRanking(const QString &key);
// The key's routine in list or export mode (a ranking key: its rows); an unknown key gives
// nothing.
ReportOutput detail(const ReportQuery &query, bool isExcel);

} // namespace ReportRuns
