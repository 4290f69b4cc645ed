#pragma once

// The database layer's screens and shared record pieces, registered at start: the record
// information block of every record view, the balance recomputation behind a sale's quick
// print, the repair screen that a failed start-up check opens ("ActivityErrorHandelling") and
// the database statistics ("ActivityDbTablesInfo").
namespace SchemaScreens {
void install();
}
