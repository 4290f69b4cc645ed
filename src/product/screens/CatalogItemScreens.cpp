/*
 * Registers one factory per screen in ScreenHooks under the screen's name, so other code can open
 * these screens by name and arguments without including their headers. Each call of a factory
 * builds a new widget and hands it, with the caller's closing callback, to Common::openActivity.
 * install has to run before one of these names is first opened.
 */
#include "product/screens/CatalogItemScreens.h"

#include "core/ScreenHooks.h"
#include "product/screens/ActivityAddOrEditInvoiceCost.h"
#include "product/screens/ActivityAddOrEditService.h"
#include "product/screens/ActivityListInvoiceCost.h"
#include "product/screens/ActivityListService.h"
#include "product/screens/ActivityViewInvoiceCost.h"
#include "product/screens/ActivityViewService.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"
#include "ui/CommonUi.h"

namespace CatalogItemScreens {

void install()
{
    using Args = ScreenHooks::Args;
    using OnClose = std::function<void()>;
    // The id is looked up under the record's own key, so whoever opens the screen must use
    // Service::ID or InvoiceCost::ID as the argument's name. A missing argument is read as 0.
    const auto serviceId = [](const Args &a) { return a.value(Service::ID).toLongLong(); };
    const auto costId = [](const Args &a) { return a.value(InvoiceCost::ID).toLongLong(); };
    ScreenHooks::set(QStringLiteral("ActivityListService"), [](const Args &, OnClose onClose) {
        Common::openActivity(new ActivityListService, std::move(onClose));
    });
    // The reader is captured by value because the factory stays in the registry after install has
    // returned.
    ScreenHooks::set(QStringLiteral("ActivityViewService"), [serviceId](const Args &a, OnClose onClose) {
        Common::openActivity(new ActivityViewService(serviceId(a)), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditService"), [serviceId](const Args &a, OnClose onClose) {
        Common::openActivity(new ActivityAddOrEditService(serviceId(a)), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityListInvoiceCost"), [](const Args &, OnClose onClose) {
        Common::openActivity(new ActivityListInvoiceCost, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityViewInvoiceCost"), [costId](const Args &a, OnClose onClose) {
        Common::openActivity(new ActivityViewInvoiceCost(costId(a)), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditInvoiceCost"), [costId](const Args &a, OnClose onClose) {
        Common::openActivity(new ActivityAddOrEditInvoiceCost(costId(a)), std::move(onClose));
    });
}

} // namespace CatalogItemScreens
