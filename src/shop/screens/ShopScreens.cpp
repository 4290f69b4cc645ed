#include "shop/screens/ShopScreens.h"

#include "core/ScreenHooks.h"
#include "shop/screens/ActivityOnlineOffCodes.h"
#include "shop/screens/ActivityOnlineSliders.h"
#include "ui/CommonUi.h"

namespace ShopScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityOnlineSliders"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityOnlineSliders, std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityOnlineOffCodes"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityOnlineOffCodes, std::move(onClose));
                     });
}

} // namespace ShopScreens
