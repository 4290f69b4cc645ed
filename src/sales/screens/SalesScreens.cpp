/*
 * Connects the sales editors to the rest of the program: install() gives the editor's state its
 * draft removal and registers two screens whose handlers turn named arguments into a new page. It
 * must run before either screen is opened by name.
 */
#include "sales/screens/SalesScreens.h"

#include "core/ScreenHooks.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/ActivityThreeSaleSessions.h"
#include "schema/DBHelper.h"
#include "ui/CommonUi.h"

namespace SalesScreens {

void install()
{
    // DBHelper ignores ids of zero or less, and with unsavedImage deletes the picture only if no
    // live invoice has that id.
    ActivityAddOrEditBuySellState::removeDrafts = [](qint64 id, bool unsavedImage) {
        DBHelper::removeDrafts(id, unsavedImage);
    };
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditBuySell"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         BuySellArgs a;
                         // The default applies only to an absent key: without buyer_id the result
                         // is -1, while a present value that is not a number converts to 0.
                         auto number = [&args](const char *name, qint64 def) {
                             const QString key = QLatin1String(name);
                             return args.contains(key) ? args.value(key).toLongLong() : def;
                         };
                         a.buy_sell_id = number("buy_sell_id", 0);
                         a.buyer_id = number("buyer_id", -1);
                         a.seller_id = number("seller_id", -1);
                         a.pre_invoice_id = number("pre_invoice_id", 0);
                         a.order_id = number("order_id", 0);
                         a.suggestedInvoiceNumber = number("suggestedInvoiceNumber", 0);
                         Common::openActivity(new ActivityAddOrEditBuySell(a), std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityThreeSaleSessions"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // An absent buyer is 0 here, not -1 as above.
                         const qint64 buyer = args.value(QStringLiteral("buyer_id"), qint64(0)).toLongLong();
                         Common::openActivity(new ActivityThreeSaleSessions(buyer), std::move(onClose));
                     });
}

} // namespace SalesScreens
