#include "orders/screens/OrderCatalogScreens.h"

#include "core/ScreenHooks.h"
#include "orders/screens/ActivityCatalogProductsList.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

namespace OrderCatalogScreens {

void install()
{
    // The start screen's choices: the order edited (0 for a new one), its buyer, the picked
    // products or the catalogue, and whether the screen is locked.
    ScreenHooks::set(QStringLiteral("ActivityCatalogProductsList"), [](const ScreenHooks::Args &args,
                                                                       std::function<void()> onClose) {
        auto *screen = new ActivityCatalogProductsList(
            args.value(QStringLiteral("order_id")).toLongLong(), args.value(QStringLiteral("buyer_id")).toLongLong(),
            args.value(QStringLiteral("selected_products")).toStringList(),
            args.value(QStringLiteral("show_buy_price")).toBool(),
            args.value(QStringLiteral("show_inventory")).toBool(), args.value(QStringLiteral("title")).toString(),
            args.value(QStringLiteral("date_time")).toString(), args.value(QStringLiteral("info")).toString(),
            args.value(QStringLiteral("lock_page")).toBool(), args.value(QStringLiteral("catalog_id")).toLongLong());
        if (!screen->isLoaded()) {
            // An order whose lines cannot be read is not opened: a save here would replace
            // them with only what this screen shows.
            delete screen;
            MyPopup::message(
                QStringLiteral("خطا"),
                {.desc = QStringLiteral(
                     "اقلام این سفارش خوانده نشد و سفارش در این صفحه باز نمی‌شود.")});
            if (onClose)
                onClose();
            return;
        }
        Common::openActivity(screen, std::move(onClose));
    });
}

} // namespace OrderCatalogScreens
