#pragma once

#include "core/Decimal.h"

#include <QHash>
#include <QSet>
#include <QString>

// What the live returns took back of invoice lines: an invoice line may not shrink below, nor
// go, while a return still holds goods of it, and an invoice with such lines may not be removed.
// Read inside the unit of work that changes the invoice, so that no return can come between
// the check and the write.
namespace ReturnedLines {

// For each of the invoice lines (`in_out_id`) that a live line of a live return names, the
// quantity returned of it, in main units (a sub-unit quantity ÷ its product's zarib).
QHash<qint64, Decimal> ofLines(const QSet<qint64> &lineIds);

// A quantity in main units, from one counted in sub-units when `isSub` (÷ the product's zarib;
// unchanged for a product without one), and back.
Decimal toMainUnits(const Decimal &quantity, bool isSub, qint64 productId);
Decimal fromMainUnits(const Decimal &quantity, bool isSub, qint64 productId);

// Whether a live return takes back any live line of the invoice.
bool anyOnInvoice(qint64 invoiceId);

// The refusals, in the editor's words: the line's name, its row in the invoice and what was
// returned of it in the line's own unit.
QString lessThanReturned(const QString &name, qint64 row, const Decimal &returned);
QString removedReturned(const QString &name, qint64 row, const Decimal &returned);
QString invoiceHasReturns();

} // namespace ReturnedLines
