#pragma once

#include "core/Decimal.h"

// The invoice discount and the invoice amount, exactly. The stored `amount` (Buy_Sell::update),
// the editor's running total and the lines table of the invoice view all come from here, so
// a settled invoice never shows a remainder in the last digit.
//
// The editor's total: sum the live lines with the line editor's row sum
// (ListMakerState::rowSumDecimal(line, haveTax)), then
//     InvoiceAmount::amount(lineSum, off, offPercent).toDouble()
// with offPercent the typed value when the discount is a percentage (and off 0), else off the
// typed amount (and offPercent 0). The stored invoice does the same with Σ quantity × price of
// its live movement rows and the header's `off` / `off_percent`.
namespace InvoiceAmount {

// A percentage above 0 wins: lineSum × offPercent / 100; otherwise the amount `off`.
Decimal discount(const Decimal &lineSum, const Decimal &off, const Decimal &offPercent);
// lineSum − discount.
Decimal amount(const Decimal &lineSum, const Decimal &off, const Decimal &offPercent);

// The same from doubles (NaN and infinities count as 0), converted back once.
double discount(double lineSum, double off, double offPercent);
double amount(double lineSum, double off, double offPercent);

// One line of a document, exactly: the discount per unit (a percentage above 0 of the fee
// replaces the amount), the tax per unit on what is left (only when the document has tax and
// the rate is above 0), the unit total and the line total.
struct Line
{
    Decimal discount;
    Decimal tax;
    Decimal unit;
    Decimal total;
};
Line line(double fee, double off, double offPercent, double taxPercent, bool haveTax, double count);
Line line(const Decimal &fee, const Decimal &off, const Decimal &offPercent, const Decimal &taxPercent, bool haveTax,
          const Decimal &count);

// The exact value of a double, 0 for NaN and infinities.
Decimal exact(double value);

} // namespace InvoiceAmount
