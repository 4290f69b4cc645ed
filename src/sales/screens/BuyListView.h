#pragma once

#include <QWidget>

// The table of an invoice's lines (invoice id above 0) or of a return's: header, one row per
// live line, the totals and the button to the printable invoice; "لیست خالی می‌باشد." without a
// line.
namespace BuyListView {

QWidget *getBuyListAsView(qint64 buySellId, qint64 backBuySellId, QWidget *context);

} // namespace BuyListView
