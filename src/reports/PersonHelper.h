#pragma once

#include "core/ExcelRow.h"
#include "core/Formater.h"
#include "core/G.h"
#include "person/Person.h"
#include "person/PersonGroup.h"
#include "reports/Report.h"

#include <QHash>
#include <QList>

#include <memory>

// The person questions of the report centre: the person list, purchases, sales, payments,
// receipts, debtors and creditors, and the four largest turnovers of the period. Each entry
// routine reads its tables once and works in memory; asked for totals it fills out.persons,
// asked for a list or export it appends to out.rows or out.excel and leaves the totals alone.
namespace PersonHelper {

// Persons (only those added in the period when the query has one); personCount.
void getPersons(const ReportQuery &q, ReportMode mode, ReportOutput &out);
// Purchases ("buy") and sales ("sell"); buyTotal and sellTotal. An invoice between two persons
// belongs to neither.
void buy_sell(const ReportQuery &q, ReportMode mode, ReportOutput &out);
// Payments of the shop ("pay") and receipts ("recive"), each with the payments between two
// persons; is_pay chooses which side a row names.
void pay_recive(const ReportQuery &q, ReportMode mode, ReportOutput &out, bool is_pay = false);
// Debtors ("person_by_debt") and creditors ("person_by_request"); their counts and sums, and
// the four largest turnovers of the period.
void personByDebt(const ReportQuery &q, ReportMode mode, ReportOutput &out);

// The person pass of the totals in one go: the figures getPersons, buy_sell, pay_recive and
// personByDebt leave in out.persons asked for totals, from one read of each table (the
// invoices and payments once for both their totals and the turnovers). Marks four steps done
// as it goes, like the four routines one after the other.
void personTotals(const ReportQuery &q, ReportOutput &out);

// One person's turnover between two long dates (both 0: the whole year), in the four fields
// sell, buy, pay and receive.
Person_i getPersonTransactionInLongDate(qint64 personId, qint64 fromLongDate, qint64 toLongDate);

// The turnovers of every person at once, from one read of each table; the same figures as
// getPersonTransactionInLongDate gives one by one.
struct Turnover
{
    Decimal sell, buy, pay, receive;
};
QHash<qint64, Turnover> turnovers(qint64 fromLongDate, qint64 toLongDate);

// The rows of the result list: a person, a payment, an invoice. A payment's and an invoice's
// row read the same of their document, and its two sides.
struct DocumentRow
{
    qint64 id = 0;
    double amount = 0;
    // The stored amount's text when a double cannot hold it whole; else empty.
    QString amountText;
    QString dateTime;
};
struct PaymentRow : DocumentRow
{
    qint64 payer = 0;
    qint64 receiver = 0;
};
struct InvoiceRow : DocumentRow
{
    qint64 buyer = 0;
    qint64 seller = 0;
};
// How a list writes its amounts, read once per list: the number style and the currency.
struct RowTexts
{
    Formater::Style style = Formater::currentStyle();
    QString currency = G::currency();
    // The forms of the invoice and payment rows, whose lines are made when first read; made
    // for the first such row of a list.
    mutable std::shared_ptr<const ReportRowForm> invoiceForm, paymentForm;
    const std::shared_ptr<const ReportRowForm> &form(std::shared_ptr<const ReportRowForm> &slot,
                                                     QStringView amountLabel, QStringView whenLabel) const
    {
        if (!slot)
            slot = std::make_shared<const ReportRowForm>(
                ReportRowForm{amountLabel.toString(), whenLabel.toString(), style, currency});
        return slot;
    }
};
ReportDetailStruct &getPersonCusrorForListArray(QList<ReportDetailStruct> &rows, qint64 personId, const QString &name);
ReportDetailStruct &getPayReciveCusrorForListArray(QList<ReportDetailStruct> &rows, const PaymentRow &row,
                                                   const QString &personName, bool is_pay, const RowTexts &texts);
ReportDetailStruct &getBuySellCusrorForListArray(QList<ReportDetailStruct> &rows, const InvoiceRow &row,
                                                 const QString &personName, const RowTexts &texts);

// Export rows: id 0 gives the title row, any other id the record's data row. The person row
// reads its groups from `groups` (the live person groups).
ExcelRow getPersonForExcel(qint64 personId, const QList<PersonGroup_i> &groups = {});
ExcelRow getPayReciveForExcel(qint64 payReciveId, bool is_pay = false);
ExcelRow getBuySellForExcel(qint64 buySellId, const QString &reportKey);

// The plain decimal text of a number as the export shows unformatted amounts: the shortest
// text that reads back to it, a whole number with ".0" ("1500.0", "0.25").
QString plainNumberText(double value);

} // namespace PersonHelper
