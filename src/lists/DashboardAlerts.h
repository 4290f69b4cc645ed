#pragma once

#include "core/ProductAlertHooks.h"

#include <QList>
#include <QString>

// The counts and rows of the dashboard's alerts card.
namespace DashboardAlerts {

// Pending cheques of the fiscal year (state 0 read as 1) due from today to
// "cheque_due_alert_days" days ahead; with "view_cheque" 1 only the user's own.
int dueSoonChequeCount();
// Persons whose birthday comes within "birthday_alert_days" days, today included; with
// "view_person" 1 only the user's own.
int birthdayAlertCount();

enum class Row { Expiry, LowStock, DueCheques, Birthdays };

struct RowInfo
{
    Row row;
    int count;
    QString title;
    QString subtitle;
};

// The rows to show, in their order, each only when its count is above 0 (and, for the two
// product rows, when the user may see products).
QList<RowInfo> rows(const ProductAlertHooks::Counts &products, int dueCheques, int birthdays);

// How the rows share the width w inside the card.
struct Arrangement
{
    bool oneLine = false; // all rows in one line, sharing it equally
    int rowWidth = 0; // otherwise the width of each row in the flow
};
Arrangement arrange(int w);
constexpr int kRowGap = 6;

} // namespace DashboardAlerts
