/*
 * Connects the names of the staff, message and referral screens to code that opens them, and holds
 * the one routine that refreshes stale totals. install() only stores lambdas; a screen object is
 * built when its lambda runs and goes to Common::openActivity together with the caller's onClose.
 * The refresh routine is set from outside through setStaleTotalsRefresh() and run by
 * refreshStaleTotals().
 */
#include "account/screens/StaffScreens.h"

#include "account/ServerMessages.h"
#include "account/screens/ActivityAddOrEditMarketer.h"
#include "account/screens/ActivityMarketerList.h"
#include "account/screens/ActivityMessage.h"
#include "account/screens/ActivitySalesCooperation.h"
#include "core/ScreenHooks.h"
#include "ui/CommonUi.h"
#include "ui/ScreenPages.h"

#include <QCoreApplication>

namespace StaffScreens {

namespace {
std::function<void()> &staleTotals()
{
    // Being local to the function, the holder is constructed on the first call, so it exists
    // whichever of the setter and the refresher comes first.
    static std::function<void()> f;
    return f;
}
} // namespace

void setStaleTotalsRefresh(std::function<void()> refresh) { staleTotals() = std::move(refresh); }

void refreshStaleTotals()
{
    // Until a routine is set, or after an empty one is set, the call does nothing. Otherwise the
    // routine runs here, before the call returns.
    if (staleTotals())
        staleTotals()();
}

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityMarketerList"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityMarketerList, std::move(onClose));
                     });
    ScreenPages::page<ActivityAddOrEditMarketer>(QStringLiteral("ActivityAddOrEditMarketer"),
                                                 QStringLiteral("marketer_id"));
    ScreenHooks::set(QStringLiteral("ActivityMessage"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivityMessage, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivitySalesCooperation"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivitySalesCooperation, std::move(onClose));
                     });
    // The dashboard's check: its closing routine runs once the count is stored.
    ScreenHooks::set(QStringLiteral("ActivityMessage.checkNewMessage"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         // Opens no screen: the application object is passed where a page might
                         // be, so the check is not tied to a widget.
                         ServerMessages::checkNewMessage(QCoreApplication::instance(), std::move(onClose));
                     });
}

} // namespace StaffScreens
