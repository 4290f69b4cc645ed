/*
 * Connects two screen names with factories that create the widget and open it, passing the
 * caller's close callback on to the opened page.
 */
#include "fiscal/screens/FiscalScreens.h"

#include "core/ScreenHooks.h"
#include "db/Year.h"
#include "fiscal/screens/ActivityAddOrEditYear.h"
#include "fiscal/screens/ActivityYear.h"
#include "ui/CommonUi.h"

namespace FiscalScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityYear"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivityYear, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditYear"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         std::optional<qint64> id;
                         // The presence of the key decides and not its value: an id of 0 still
                         // opens the edit form, a missing key the new-year form.
                         if (args.contains(Year::ID))
                             id = args.value(Year::ID).toLongLong();
                         Common::openActivity(new ActivityAddOrEditYear(id), std::move(onClose));
                     });
}

} // namespace FiscalScreens
