#include "bulk/screens/BulkScreens.h"

#include "bulk/screens/ActivityBulkAdd.h"
#include "core/ScreenHooks.h"

namespace BulkScreens {

void install()
{
    ScreenHooks::set(
        QStringLiteral("ActivityBulkAdd.open"),
        [](const ScreenHooks::Args &, std::function<void()> onClose) { ActivityBulkAdd::open(std::move(onClose)); });
}

} // namespace BulkScreens
