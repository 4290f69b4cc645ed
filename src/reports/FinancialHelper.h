#pragma once

#include "core/ExcelRow.h"
#include "reports/Report.h"
#include "reports/ReportDetailStruct.h"

#include <QList>

// The money questions of the report centre: cash boxes and bank accounts, deposits and
// withdrawals by the kind of holder, cheques (paid, received, passed on, falling due), costs
// with the part of each that falls in the period, and invoice costs. Asked for totals a routine
// fills out.financial; asked for a list or an export it appends rows and leaves every total
// alone.
namespace FinancialHelper {

void fundList(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void accList(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void allDepositToFundAcc(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void allWithdrawalToFundAcc(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void chequeList(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void chequeListForDueDate(const ReportQuery &q, ReportMode mode, ReportOutput &out);
// The financial pass of the totals in one go: the figures fundList, accList,
// allDepositToFundAcc, allWithdrawalToFundAcc, costs, chequeList and chequeListForDueDate
// leave in out.financial asked for totals, the cheques read once for both cheque steps and
// the stored amounts summed as scaled integers: the same figures, to the last digit. Marks
// seven steps done as it goes.
void financialTotals(const ReportQuery &q, ReportOutput &out);
void costs(const ReportQuery &q, ReportMode mode, ReportOutput &out);
void invoiceCost(const ReportQuery &q, ReportMode mode, ReportOutput &out);

// The part of a cost's price that falls in the period (long dates of the user's calendar): its
// price spread evenly over the days from `from` to `to` (both included, dates of the user's
// calendar), the days in the period counted. An end before the start gives 0.
Decimal costInPeriod(const Decimal &price, const QString &from, const QString &to, qint64 fromLongDate,
                     qint64 toLongDate);

// Export rows: id 0 gives the title row.
ExcelRow getFundForExcel(qint64 id);
ExcelRow getAccForExcel(qint64 id);
ExcelRow getDepositCusrorForExcel(qint64 id);
ExcelRow getWithdrawalCusrorForExcel(qint64 id);
ExcelRow getChequeForExcel(qint64 id);
ExcelRow getCostForExcel(qint64 id, const Decimal &counted);

// The cheque state's text: "پاس شده", "در انتظار", "پاس نشده", or "".
QString chequeState(qint64 isPassed);

} // namespace FinancialHelper
