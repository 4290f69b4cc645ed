#include "product/screens/ProductScreens.h"

#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/SKU.h"
#include "product/SKU_Attribute.h"
#include "product/ProductSelectKinds.h"
#include "product/screens/ActivityArchiveProduct.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivityChangeProductPrice.h"
#include "product/screens/ActivityAddOrEditProduct_advanced.h"
#include "product/screens/ActivityAddOrEditProduct_normal.h"
#include "product/screens/ActivityAddOrEditSKU.h"
#include "product/screens/ActivityViewProduct_advanced.h"
#include "product/screens/ActivityViewProduct_normal.h"
#include "product/screens/CatalogItemScreens.h"
#include "product/screens/VariantScreens.h"
#include "product/screens/ActivityAddOrEditAttribute.h"
#include "product/screens/ActivityAddOrEditCategory.h"
#include "product/screens/ActivityAddOrEditTag.h"
#include "product/screens/ActivitySelectAttributes.h"
#include "product/screens/ActivitySelectProduct.h"
#include "product/screens/ActivitySelectProductCategory.h"
#include "ui/MyTagSelector.h"
#include "ui/CommonUi.h"
#include "ui/ScreenPages.h"

namespace ProductScreens {

namespace {

// A menu's callback for a caller through the registry: the answer to its result handler, then
// its close callback.
std::function<void()> answering(const ScreenHooks::Args &args, const QString &answer, std::function<void()> onClose)
{
    return [args, answer, onClose] {
        ScreenHooks::giveResult(args, answer);
        if (onClose)
            onClose();
    };
}

} // namespace

void install()
{
    ProductSelectKinds::install();
    VariantScreens::install();
    ActivitySelectProduct::install();
    CatalogItemScreens::install();
    ActivityArchiveProduct::install();
    ActivityChangeProductPrice::install();
    MyTagSelector::setTagEditorFactory([](qint64 id) { return new ActivityAddOrEditTag(id); });
    // The "simple or advanced" question, then the product editor. The result handler gets the new
    // product's id, 0 when the editor saved none.
    ScreenHooks::set(QStringLiteral("ActivityListProduct.startCreateNewPoroduct"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         ActivityListProduct::startCreateNewPoroduct([args, onClose](qint64 id) {
                             ScreenHooks::giveResult(args, id);
                             if (onClose)
                                 onClose();
                         });
                     });
    // Arguments: main_group, sub_group, selectMode, selected_tags (a list of ids). The answer
    // goes to the result handler as a map with the same three keys.
    ScreenHooks::set(QStringLiteral("ActivitySelectProductCategory"), [](const ScreenHooks::Args &args,
                                                                         std::function<void()> onClose) {
        QList<qint64> tags;
        for (const QVariant &v : args.value(QStringLiteral("selected_tags")).toList())
            tags.append(v.toLongLong());
        Common::openActivity(
            new ActivitySelectProductCategory(
                [args](qint64 main, qint64 sub, const QList<qint64> &chosen) {
                    QVariantList ids;
                    for (qint64 id : chosen)
                        ids.append(id);
                    ScreenHooks::giveResult(args, QVariantMap{{QStringLiteral("main_group"), main},
                                                              {QStringLiteral("sub_group"), sub},
                                                              {QStringLiteral("tags"), ids}});
                },
                args.value(QStringLiteral("main_group")).toLongLong(),
                args.value(QStringLiteral("sub_group")).toLongLong(),
                {.selectMode = args.value(QStringLiteral("selectMode")).toBool(), .selected_tags = tags}),
            std::move(onClose));
    });
    ScreenPages::page<ActivityAddOrEditCategory>(QStringLiteral("ActivityAddOrEditCategory"), ProductCategory::ID);
    ScreenPages::page<ActivityAddOrEditTag>(QStringLiteral("ActivityAddOrEditTag"), ProductCategory::ID);
    // Arguments: sku_attribute_id (0 for a new one) and, for a new one, isColor.
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditAttribute"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityAddOrEditAttribute(args.value(SKU_Attribute::ID).toLongLong(),
                                                                args.value(QStringLiteral("isColor")).toBool()),
                                 std::move(onClose));
        });
    // Arguments: product_id (0 for a new product), copy. The close callback follows the save;
    // before it, the result handler receives the new product's id (0 after an edit).
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditProduct_normal"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         auto *page = new ActivityAddOrEditProduct_normal(args.value(Product::ID).toLongLong(),
                                                                          args.value(QStringLiteral("copy")).toBool());
                         page->onSaved = [args](qint64 newId) { ScreenHooks::giveResult(args, newId); };
                         Common::openActivity(page, std::move(onClose));
                     });
    // Arguments: product_id (0 for a new product). A new product's id goes to the result handler.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditProduct_advanced"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         auto *editor = new ActivityAddOrEditProduct_advanced(args.value(Product::ID).toLongLong());
                         editor->onSaved = [args](qint64 id) {
                             if (id > 0)
                                 ScreenHooks::giveResult(args, id);
                         };
                         Common::openActivity(editor, std::move(onClose));
                     });
    // Arguments: sku_id (0 for a new variant), product_id of a new variant's product, copy.
    // The saved variant's id goes to the result handler.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditSKU"), [](const ScreenHooks::Args &args,
                                                                std::function<void()> onClose) {
        auto *editor = new ActivityAddOrEditSKU(args.value(Product::ID).toLongLong(), args.value(SKU::ID).toLongLong(),
                                                args.value(QStringLiteral("copy")).toBool());
        editor->onSaved = [args](qint64 id) { ScreenHooks::giveResult(args, id); };
        Common::openActivity(editor, std::move(onClose));
    });
    ScreenPages::page<ActivityViewProduct_normal>(QStringLiteral("ActivityViewProduct_normal"), Product::ID);
    // The product's menu for the products tab: onClose follows a screen opened from it and a
    // removal; the result handler hears "refresh" or "deleted" first.
    ScreenHooks::set(QStringLiteral("ActivityViewProduct_normal.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                                      std::function<void()> onClose) {
        ActivityViewProduct_normal::openBottomSheet(Common::hostWindow(),
                                                    answering(args, QStringLiteral("refresh"), onClose),
                                                    Product::getInstance(args.value(Product::ID).toLongLong()),
                                                    answering(args, QStringLiteral("deleted"), onClose));
    });
    ScreenPages::page<ActivityViewProduct_advanced>(QStringLiteral("ActivityViewProduct_advanced"), Product::ID);
    ScreenHooks::set(QStringLiteral("ActivityViewProduct_advanced.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                                        std::function<void()> onClose) {
        ActivityViewProduct_advanced::openBottomSheet(Common::hostWindow(),
                                                      answering(args, QStringLiteral("refresh"), onClose),
                                                      Product::getInstance(args.value(Product::ID).toLongLong()),
                                                      answering(args, QStringLiteral("deleted"), onClose));
    });
}

} // namespace ProductScreens
