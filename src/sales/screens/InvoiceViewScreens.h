#pragma once

// The invoice view and its action sheet, opened by name.
namespace InvoiceViewScreens {

void install();

} // namespace InvoiceViewScreens
