/*
 * Builds each name at the moment of the call, so a name kept across a change of user still points
 * at the former user's entry.
 */
#include "printing/InvoicePrefKeys.h"

#include "core/Login.h"

namespace InvoicePrefKeys {

namespace {
// The suffix is read as Latin-1, so it can hold no Persian letters.
QString forUser(const char *suffix) { return Login::getLoginUserName() + QLatin1String(suffix); }
} // namespace

QString havaleTitle() { return forUser("__havaleTitle"); }
QString havaleInfo() { return forUser("__havaleInfo"); }
QString havaleWatermark() { return forUser("__havaleWatermark"); }
QString havaleShowBuyerInfo() { return forUser("__havaleShowBuyerInfo"); }

QString selectedPaperSize() { return forUser("__selectedPaperSize"); }
QString selectedPaperOriation() { return forUser("__selectedPaperOriation"); }
QString selectedTheme() { return forUser("__selectedTheme"); }
QString margin() { return forUser("__margin"); }

} // namespace InvoicePrefKeys
