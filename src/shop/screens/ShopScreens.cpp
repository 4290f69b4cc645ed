/*
 * Fills the ScreenHooks table with factories for the online shop and text-message screens, so that
 * other code can open them by name without including their headers. Each factory creates a new
 * screen and gives it to Common::openActivity together with the caller's onClose. install has to
 * run before any of these names is used.
 */
#include "shop/screens/ShopScreens.h"

#include "core/ScreenHooks.h"
#include "shop/screens/ActivityEditDraftMessages.h"
#include "shop/screens/ActivityOnlineComments.h"
#include "shop/screens/ActivityOnlineOffCodes.h"
#include "shop/screens/ActivityOnlineSellList.h"
#include "shop/screens/ActivityOnlineShop.h"
#include "shop/screens/ActivityOnlineSliders.h"
#include "shop/screens/ActivitySmsList.h"
#include "shop/screens/ActivitySmsPanelDraft.h"
#include "shop/screens/SmsPanel.h"
#include "ui/CommonUi.h"

namespace ShopScreens {

void install()
{
    // The screen is created inside the lambda, so registering costs no widget and every opening
    // starts with a fresh one. The arguments are ignored here and in the entries below: these
    // screens are opened without a record.
    ScreenHooks::set(QStringLiteral("ActivityOnlineShop"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityOnlineShop, std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityOnlineSliders"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityOnlineSliders, std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityOnlineOffCodes"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityOnlineOffCodes, std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityOnlineComments"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityOnlineComments, std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityOnlineSellList"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityOnlineSellList, std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivitySmsPanelDraft"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivitySmsPanelDraft, std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivitySmsList"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivitySmsList, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityEditDraftMessages"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityEditDraftMessages, std::move(onClose));
                     });
    // The panel's sends are actions and not screens, and they read a record's id from their
    // arguments, so they register themselves. Calling them from here lets one install cover both.
    SmsPanel::install();
}

} // namespace ShopScreens
