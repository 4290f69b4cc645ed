#pragma once

#include "reports/EntityReport.h"

class QWidget;

// The transaction report's exports, handed to the export hook: the shown table with its
// summary rows, and a person's sold or bought products.
namespace EntityReportExport {

void generateArray(QWidget *context, const EntityReport::MState &state);
void showProductSummury(QWidget *context, const EntityReport::MState &state, bool sold);

} // namespace EntityReportExport
