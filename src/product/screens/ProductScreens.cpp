#include "product/screens/ProductScreens.h"

#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/screens/ActivityAddOrEditProduct_normal.h"
#include "ui/CommonUi.h"

namespace ProductScreens {

void install()
{
    // Arguments: product_id (0 for a new product), copy. The close callback follows the save.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditProduct_normal"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityAddOrEditProduct_normal(
                                                  args.value(Product::ID).toLongLong(),
                                                  args.value(QStringLiteral("copy")).toBool()),
                                              std::move(onClose));
                     });
}

} // namespace ProductScreens
