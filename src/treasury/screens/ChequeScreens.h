#pragma once

// Registers the cheque editor, the cheque view with its action sheet and the cheque filter.
namespace ChequeScreens {
void install();
}
