#include "reports/screens/ReportsScreens.h"

#include "core/ProductAlertHooks.h"
#include "core/ScreenHooks.h"
#include "reports/ProductHelper.h"
#include "reports/Report.h"
#include "reports/screens/ReportCentre.h"
#include "reports/screens/ReportDetails.h"
#include "ui/CommonUi.h"

namespace ReportsScreens {

void openAlertList(ProductAlertHooks::List list)
{
    ReportDetails::arrayAll.clear();
    Report::title = list == ProductAlertHooks::List::LowInventory ? QStringLiteral("کالاهای با موجودی کمتر از حد مجاز")
                                                    : QStringLiteral("کالاهای با تاریخ انقضای کمتر از حد مجاز");
    struct ProductChoice
    {
        bool all = Report::allProducts;
        ~ProductChoice() { Report::allProducts = all; }
    } kept;
    Report::allProducts = true;
    if (list == ProductAlertHooks::List::LowInventory)
        ProductHelper::lowInventory(ReportDetails::arrayAll);
    else
        ProductHelper::expireSoon(ReportDetails::arrayAll);
    Common::openActivity(new ReportDetails);
}

void install()
{
    ScreenHooks::set(QStringLiteral("Report"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ReportCentre, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ReportDetails"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ReportDetails, std::move(onClose));
    });
    ProductAlertHooks::install(
        [] {
            Report::lastAlertRefreshMilli = 0;
            Report::refreshProductAlerts(true);
        },
        [] { return ProductAlertHooks::Counts{Report::expireSoonCount, Report::lowInventoryCount}; },
        openAlertList);
    ProductAlertHooks::installRefresh([](bool force) { Report::refreshProductAlerts(force); });
}

} // namespace ReportsScreens
