#pragma once

#include <QString>

// The per-user preference names of invoice printing: the signed-in user name followed by a
// fixed suffix. The delivery-note texts are encrypted strings (MyPreferences::getString); the
// page choices are plain entries of the preference store.
namespace InvoicePrefKeys {

QString havaleTitle();
QString havaleInfo();
QString havaleWatermark();
QString havaleShowBuyerInfo();

QString selectedPaperSize();
QString selectedPaperOriation();
QString selectedTheme();
QString margin();

} // namespace InvoicePrefKeys
