#pragma once

#include <QtGlobal>

// The bulk operations on the numbers of the stored sale invoices of the current fiscal year.
// Both change `invoice_number` directly: the rows are not stamped as the user's writes and no
// synchronisation run starts. Purchases, returns, pre-invoices and other years' sales are left
// alone. Each runs in one unit of work: on a failure it throws and no number has changed.
namespace SaleNumbering {

// The stored first sale number ("invoice_number", default 1), read tolerantly.
qint64 startNumber();

// Numbers the year's live sales start, start + 1, … by `date_time` (as text), rows of equal
// times in the order of their rows; the number of sales renumbered.
int renumber(qint64 start);

// Sets the number of every sale of the year to 0, removed sales included; the rows changed.
int zero();

} // namespace SaleNumbering
