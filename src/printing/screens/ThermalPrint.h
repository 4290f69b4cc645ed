#pragma once

#include "core/platform/EscPos.h"

class ActivityInvoiceA4;

// The print screen's "چاپ حرارتی": the roll page sent as pictures to an ESC/POS printer, the
// last one of this run or of the stored preference, or one chosen from a scan.
namespace ThermalPrint {

void thermalPrintPopup(ActivityInvoiceA4 *screen);
void _printWithLastDevice(ActivityInvoiceA4 *screen, int paperMm);
void _showEscDeviceList(ActivityInvoiceA4 *screen, int paperMm);
void _connectAndPrint(ActivityInvoiceA4 *screen, const EscPos::Device &device, int paperMm);
// The device as the list shows it: its name, two blanks and its kind.
QString deviceLabel(const EscPos::Device &device);

} // namespace ThermalPrint
