#include "product/screens/VariantScreens.h"

#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/screens/ActivityProduction.h"
#include "product/screens/ActivitySKUList.h"
#include "product/screens/ActivityViewSKU.h"
#include "ui/CommonUi.h"
#include "ui/ScreenPages.h"

namespace VariantScreens {

void install()
{
    ScreenPages::page<ActivityViewSKU>(QStringLiteral("ActivityViewSKU"), SKU::ID);
    // The variant's sheet for other lists: onClose follows a change or the removal.
    ScreenHooks::set(QStringLiteral("ActivityViewSKU.openBottomSheet"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         ActivityViewSKU::openBottomSheet(Common::hostWindow(), onClose, onClose,
                                                          SKU::getInstance(args.value(SKU::ID).toLongLong()));
                     });
    ScreenPages::page<ActivitySKUList>(QStringLiteral("ActivitySKUList"), Product::ID);
    // Arguments: key ("product7", "sku12" or empty) and formula (the stored text). The rows
    // handed back go to the result handler as a formula text.
    ScreenHooks::set(
        QStringLiteral("ActivityProduction"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            auto rows = std::make_shared<QList<ListStruct>>(
                ListStruct::decode4Production(args.value(QStringLiteral("formula")).toString())
                    .value_or(QList<ListStruct>{}));
            Common::openActivity(new ActivityProduction(
                                     [args](const QList<ListStruct> &result) {
                                         ScreenHooks::giveResult(args, ListStruct::encode4Production(result));
                                     },
                                     rows, args.value(QStringLiteral("key")).toString()),
                                 std::move(onClose));
        });
}

} // namespace VariantScreens
