/*
 * Hooks the return editor into the name-based screen registry, so a caller opens it with an
 * argument map and a close callback instead of its class.
 */
#include "returns/screens/ReturnScreens.h"

#include "core/ScreenHooks.h"
#include "returns/screens/ActivityAddOrEditProductBack.h"
#include "ui/CommonUi.h"

namespace ReturnScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditProductBack"), [](const ScreenHooks::Args &args,
                                                                        std::function<void()> onClose) {
        // An absent name gives an empty QVariant, which converts to 0.
        const auto number = [&args](const char *name) { return args.value(QLatin1String(name)).toLongLong(); };
        Common::openActivity(
            new ActivityAddOrEditProductBack(number("buyer_id"), number("seller_id"), number("back_buy_sell_id")),
            std::move(onClose));
    });
}

} // namespace ReturnScreens
