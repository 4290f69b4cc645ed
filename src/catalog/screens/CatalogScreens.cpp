#include "catalog/screens/CatalogScreens.h"

#include "catalog/screens/ActivityAddOrEditCatalog.h"
#include "catalog/screens/ActivityViewCatalog.h"
#include "catalog/screens/ActivitycatalogList.h"
#include "core/ScreenHooks.h"
#include "records/Catalog.h"
#include "ui/CommonUi.h"
#include "ui/ScreenPages.h"

namespace CatalogScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivitycatalogList"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivitycatalogList, std::move(onClose));
                     });
    ScreenPages::page<ActivityAddOrEditCatalog>(QStringLiteral("ActivityAddOrEditCatalog"), Catalog::ID);
    ScreenPages::page<ActivityViewCatalog>(QStringLiteral("ActivityViewCatalog"), Catalog::ID);
    // The sheet of one catalogue; the result handler hears "refresh" after a change or a screen
    // opened from it, and "deleted" after a removal. The close callback is not used.
    ScreenHooks::set(QStringLiteral("ActivityViewCatalog.openBottomSheet"),
                     [](const ScreenHooks::Args &args, std::function<void()>) {
                         const qint64 id = args.value(Catalog::ID).toLongLong();
                         ActivityViewCatalog::openBottomSheet(
                             Catalog::getInstance(id), Common::hostWindow(),
                             [args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); },
                             [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
                     });
}

} // namespace CatalogScreens
