/*
 * Ties four screen names to their page classes; install stores an opener for each name, and a page
 * is built only when its opener runs.
 */
#include "settings/screens/HelpScreens.h"

#include "core/ScreenHooks.h"
#include "settings/screens/ActivityAPI.h"
#include "settings/screens/ActivityContactUs.h"
#include "settings/screens/ActivityFAQ.h"
#include "settings/screens/ActivityHelpVideo.h"
#include "ui/CommonUi.h"

namespace HelpScreens {

namespace {
template <typename Page>
void page(const QString &name)
{
    // The arguments are ignored. Each opening creates a new Page, and onClose is passed on to
    // openActivity.
    ScreenHooks::set(name, [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new Page, std::move(onClose));
    });
}
} // namespace

void install()
{
    page<ActivityFAQ>(QStringLiteral("ActivityFAQ"));
    page<ActivityHelpVideo>(QStringLiteral("ActivityHelpVideo"));
    page<ActivityContactUs>(QStringLiteral("ActivityContactUs"));
    page<ActivityAPI>(QStringLiteral("ActivityAPI"));
}

} // namespace HelpScreens
