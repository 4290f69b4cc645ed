#pragma once

class ActivityInvoiceA4;
class MyPopupDialog;

// The print screen's dialog "تنظیمات نمایش": what the invoice page shows (switches kept for the
// whole shop), its font, weight and size, and the printed sizes of the logo, stamp and
// signature (kept for the signed-in user). Each change is stored at once and the screen
// rebuilt; there is no save step, and closing the dialog undoes nothing.
namespace InvoiceDisplayOptions {

MyPopupDialog *open(ActivityInvoiceA4 *screen);

} // namespace InvoiceDisplayOptions
