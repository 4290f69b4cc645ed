#pragma once

#include "core/ExcelRow.h"
#include "reports/Report.h"
#include "reports/ReportDetailStruct.h"

#include <QList>

// The profit of sales (FIFO, less each invoice's discount once) and the capital held in stock,
// by purchase price (FIFO) and by sale price. Asked for totals a routine fills out.profit;
// asked for a list or an export it appends rows and leaves every total alone. The person and
// service choices act on the profit only; the capital ignores them.
namespace BenefitHelper {

void benefit(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void sarmayeBuy(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void sarmayeSell(const ReportQuery &q, ReportMode mode, ReportOutput &out);

// The product or variant is in the query's product choice: all, its own key, or (a variant)
// the key of its advanced product.
bool _isSelectedProductLeaf(const ReportQuery &q, qint64 productId, qint64 skuId, bool advancedProduct);

// What an invoice's discount takes off: the percentage of what it was before (of its lines
// when the percentage leaves nothing to divide by), else its discount amount.
Decimal invoiceDiscount(qint64 buySellId);

// Rows: id 0 (an empty key) gives the title row.
ReportDetailStruct &getBenefitCusrorForListArray(QList<ReportDetailStruct> &rows, qint64 inOutId,
                                                 const Decimal &profit);
ExcelRow getBenefitCusrorForExcel(qint64 inOutId, const Decimal &profit);
ReportDetailStruct &getSarmayeCusrorForListArray(QList<ReportDetailStruct> &rows, const QString &key,
                                                 const Decimal &value);
ExcelRow getSarmayeCusrorForExcel(const QString &key, const Decimal &value);

} // namespace BenefitHelper
