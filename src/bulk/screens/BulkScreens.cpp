#include "bulk/screens/BulkScreens.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "ui/CommonUi.h"

namespace BulkScreens {

void install()
{
    // The bulk product entry grid.
    ScreenHooks::set(
        QStringLiteral("ActivityBulkAdd.open"),
        [](const ScreenHooks::Args &, std::function<void()> onClose) { ActivityBulkAdd::open(std::move(onClose)); });
    // The bulk editor over the picked products and variants. Arguments: keys ("product12",
    // "sku734211"). Opens only when the user may edit every product the keys name.
    ScreenHooks::set(QStringLiteral("ActivityBulkEdit.open"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         const QStringList keys = args.value(QStringLiteral("keys")).toStringList();
                         if (keys.isEmpty() || !ActivityBulkEdit::mayOpen(keys))
                             return;
                         Common::openActivity(new ActivityBulkEdit(keys), std::move(onClose));
                     });
    // The bulk editor of one advanced product's variants. Arguments: product_id,
    // openSkuCreatorOnStart. The close callback runs when it closes.
    ScreenHooks::set(QStringLiteral("ActivityBulkEdit.openForProductSkus"), [](const ScreenHooks::Args &args,
                                                                               std::function<void()> onClose) {
        const qint64 productId = args.value(Product::ID).toLongLong();
        if (productId <= 0 || !ActivityBulkEdit::mayOpenProduct(productId))
            return;
        Common::openActivity(new ActivityBulkEdit(_ActivityBulkEditState::productSkuKeys(productId), true, productId,
                                                  args.value(QStringLiteral("openSkuCreatorOnStart")).toBool()),
                             std::move(onClose));
    });
    // The bulk person entry for new persons.
    ScreenHooks::set(QStringLiteral("ActivityBulkPerson.add"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         ActivityBulkPerson::openAdd(std::move(onClose));
                     });
    // The bulk person entry over chosen persons. Arguments: ids (the person ids, in the order
    // chosen); only the persons the employee may edit are loaded.
    ScreenHooks::set(QStringLiteral("ActivityBulkPerson.edit"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         QList<qint64> ids;
                         for (const QVariant &v : args.value(QStringLiteral("ids")).toList())
                             ids.append(v.toLongLong());
                         ActivityBulkPerson::openEdit(ids, std::move(onClose));
                     });
}

} // namespace BulkScreens
