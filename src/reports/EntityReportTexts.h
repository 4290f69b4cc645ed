#pragma once

#include "reports/EntityReport.h"

#include <QStringList>

// What the transaction report shows, as texts with the inline markup: its title, the header and
// cells of a row, and the summary. The screen paints them; the tests read them.
namespace EntityReport {

QString getTitle(const Input &in);

// The header cells from the right: kind, 2nd, 3rd, time and, where the report has one, 5th.
QStringList getFirstRow(Entity entity, bool newToOld);

// One row's cells in the header's order.
QStringList getRow(const MState &state, const Struct &row);
// The text of the time column: the lines of the date and, when it can be read, its age.
QString timeCell(const QString &dateTime);

// The view screen of a row's document and the argument naming it; empty for rows that open
// nothing (opening rows, rows without a kind).
struct RowTarget
{
    QString view;
    QString key;
};
RowTarget targetOf(Entity entity, const Struct &row);

// The summary's lines; `profit` is the sale profit of the shown sales (person reports).
QString summaryText(const MState &state, double profit = 0);
// The shown sale invoices whose profit the summary adds.
QList<qint64> shownSaleIds(const MState &state);

} // namespace EntityReport
