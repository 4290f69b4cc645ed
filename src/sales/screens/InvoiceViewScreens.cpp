/*
 * Makes the invoice view and its action sheet available by name: install() registers the page with
 * the invoice id as its argument key, and a sheet handler that loads the record and passes on the
 * caller's two callbacks. It must run before either is opened by name.
 */
#include "sales/screens/InvoiceViewScreens.h"

#include "core/ScreenHooks.h"
#include "records/Buy_Sell.h"
#include "sales/screens/ActivityViewBuySell.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/ScreenPages.h"

namespace InvoiceViewScreens {

void install()
{
    ScreenPages::page<ActivityViewBuySell>(QStringLiteral("ActivityViewBuySell"), Buy_Sell::ID);
    // The lists' sheet: it answers "deleted" after the invoice was removed, "refresh" after a change.
    ScreenPages::sheet(QStringLiteral("ActivityViewBuySell.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           // Read each time the sheet opens, not at registration.
                           const Buy_Sell_i record = Buy_Sell::getInstance(args.value(Buy_Sell::ID).toLongLong());
                           ActivityViewBuySell::openBottomSheet(record, Common::hostWindow(), std::move(changed),
                                                                std::move(removed));
                       });
}

} // namespace InvoiceViewScreens
