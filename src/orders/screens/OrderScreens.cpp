#include "orders/screens/OrderScreens.h"

#include "core/ScreenHooks.h"
#include "orders/OrderContact.h"
#include "orders/screens/ActivityAddOrEditOrder.h"
#include "orders/screens/ActivityOrderList.h"
#include "orders/screens/ActivityViewOrder.h"
#include "records/Order.h"
#include "ui/CommonUi.h"
#include "ui/ScreenPages.h"

namespace OrderScreens {

void install()
{
    OrderContact::setLauncher([](const QString &address) { Common::openUrl(address); });
    ScreenHooks::set(QStringLiteral("ActivityOrderList"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivityOrderList, std::move(onClose));
    });
    // Arguments: orderr_id (0 for a new order), buyer_id. The close callback runs when the start
    // screen closes, at its next step or when it is left.
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditOrder"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityAddOrEditOrder(args.value(Order::ID).toLongLong(),
                                                            args.value(QStringLiteral("buyer_id")).toLongLong()),
                                 std::move(onClose));
        });
    ScreenPages::page<ActivityViewOrder>(QStringLiteral("ActivityViewOrder"), Order::ID);
    // The sheet of one order; the result handler hears "refresh" after a screen opened from it
    // closes, and "deleted" after a removal. The close callback is not used.
    ScreenHooks::set(QStringLiteral("ActivityViewOrder.openBottomSheet"),
                     [](const ScreenHooks::Args &args, std::function<void()>) {
                         ActivityViewOrder::openBottomSheet(
                             Common::hostWindow(), [args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); },
                             Order::getInstance(args.value(Order::ID).toLongLong()),
                             [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
                     });
}

} // namespace OrderScreens
