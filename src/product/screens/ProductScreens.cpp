#include "product/screens/ProductScreens.h"

#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/ProductSelectKinds.h"
#include "product/screens/ActivityAddOrEditInputOutput.h"
#include "product/screens/ActivityAddOrEditProduct_normal.h"
#include "product/screens/ActivityViewInOut.h"
#include "stock/InOut.h"
#include "ui/CommonUi.h"

namespace ProductScreens {

void install()
{
    ProductSelectKinds::install();
    // Arguments: product_id (0 for a new product), copy. The close callback follows the save.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditProduct_normal"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityAddOrEditProduct_normal(
                                                  args.value(Product::ID).toLongLong(),
                                                  args.value(QStringLiteral("copy")).toBool()),
                                              std::move(onClose));
                     });
    // Arguments: in_out_id of a row to edit, or product_id / sku_id with `input` for a new one.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditInputOutput"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        InOutForm::Args a;
        a.movementId = args.value(InOut::ID).toLongLong();
        a.productId = args.value(InOut::PRODUCT_ID).toLongLong();
        a.skuId = args.value(InOut::SKU_ID).toLongLong();
        a.input = args.value(QStringLiteral("input"), true).toBool();
        a.serviceId = args.value(InOut::SERVICE_ID).toLongLong();
        a.invoiceCostId = args.value(InOut::INVOICE_COST_ID).toLongLong();
        Common::openActivity(new ActivityAddOrEditInputOutput(a), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityViewInOut"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityViewInOut(args.value(InOut::ID).toLongLong()), std::move(onClose));
    });
    // The row's sheet for lists of movements: onClose follows an edit or a removal.
    ScreenHooks::set(QStringLiteral("ActivityViewInOut.openBottomSheet"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        ActivityViewInOut::openBottomSheet(Common::hostWindow(), InOut::getInstance(args.value(InOut::ID).toLongLong()), onClose,
                                           onClose);
    });
}

} // namespace ProductScreens
