/*
 * Registers the stock screens, sheets and the store chooser under string names, so other code can
 * open them without including their classes. Each hook unpacks its arguments, creates the page or
 * sheet and passes on the closing callback. install() has to run before any of these names is
 * opened. The names and argument keys form a contract with the callers, such as the list and view
 * pages, and the compiler does not check it.
 */
#include "stock/screens/StockScreens.h"

#include "core/ScreenHooks.h"
#include "records/InOut.h"
#include "records/Store.h"
#include "stock/StockSelectKinds.h"
#include "stock/screens/ActivityAddOrEditInputOutput.h"
#include "stock/screens/ActivityAddOrEditProductTransfer.h"
#include "stock/screens/ActivityAddOrEditStore.h"
#include "stock/screens/ActivityStoreList.h"
#include "stock/screens/ActivityTransferList.h"
#include "stock/screens/ActivityViewInOut.h"
#include "stock/screens/ActivityViewStore.h"
#include "stock/screens/ActivityViewTransfer.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/ScreenPages.h"

namespace StockScreens {

// Reads the stores at every call, so the choice reflects the stores of that moment. Nothing is
// returned: the chosen id arrives through onSelect, which is not called if the popup is left
// without a choice.
void storeSelectPopup(std::function<void(qint64 storeId)> onSelect)
{
    QList<BottomSheetStruct> rows;
    for (qint64 id : Store::getStoresId())
        rows.append({.title = Store::getName(id), .icon = MyIcons::Kind::Store, .onClick = [id, onSelect] {
                         // Closes the chooser before reporting. In the opposite order, a popup
                         // opened by onSelect would be the topmost one and would be closed in its
                         // place.
                         MyPopup::closeTopmost();
                         if (onSelect)
                             onSelect(id);
                     }});
    MyPopup::listAlert(rows,
                       {.title = QStringLiteral("انبار مورد نظر را انتخاب کنید."), .title_icon = MyIcons::Kind::Store});
}

void install()
{
    StockSelectKinds::install();
    // An absent id converts to 0. The lambda captures nothing, and the hooks keep it by copy
    // because they outlive this function.
    const auto idOf = [](const ScreenHooks::Args &args) { return args.value(Store::ID).toLongLong(); };
    ScreenHooks::set(QStringLiteral("ActivityStoreList"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivityStoreList, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityViewStore"),
                     [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityViewStore(idOf(args)), std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditStore"),
                     [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityAddOrEditStore(idOf(args)), std::move(onClose));
                     });
    // The sheet's actions that change something answer through onClose.
    ScreenHooks::set(QStringLiteral("ActivityViewStore.openBottomSheet"), [idOf](const ScreenHooks::Args &args,
                                                                                 std::function<void()> onClose) {
        // The sheet has no page of its own here, so it hangs on the host window. The store is read
        // when the hook runs, from the id alone.
        ActivityViewStore::openBottomSheet(Common::hostWindow(), std::move(onClose), Store::getInstance(idOf(args)));
    });
    // Answers with a result and not through the closing callback, which is left unnamed. The
    // arguments are copied into the handler because giveResult() needs them when the user chooses,
    // after the hook has returned.
    ScreenHooks::set(QStringLiteral("Store.selectPopup"), [](const ScreenHooks::Args &args, std::function<void()>) {
        storeSelectPopup([args](qint64 id) { ScreenHooks::giveResult(args, id); });
    });
    // Arguments: in_out_id of a row to edit, or product_id / sku_id with `input` for a new one.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditInputOutput"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         InOutForm::Args a;
                         // Ids that the caller leaves out become 0, so one hook serves products,
                         // variants, services and invoice costs, and the form sees which id was
                         // given.
                         a.movementId = args.value(InOut::ID).toLongLong();
                         a.productId = args.value(InOut::PRODUCT_ID).toLongLong();
                         a.skuId = args.value(InOut::SKU_ID).toLongLong();
                         // Without the argument a new row is an input. A caller that wants an
                         // output must pass false explicitly.
                         a.input = args.value(QStringLiteral("input"), true).toBool();
                         a.serviceId = args.value(InOut::SERVICE_ID).toLongLong();
                         a.invoiceCostId = args.value(InOut::INVOICE_COST_ID).toLongLong();
                         Common::openActivity(new ActivityAddOrEditInputOutput(a), std::move(onClose));
                     });
    // The key given here is the one openers must use for the row's id.
    ScreenPages::page<ActivityViewInOut>(QStringLiteral("ActivityViewInOut"), InOut::ID);
    // The row's sheet for lists of movements: onClose follows an edit or a removal.
    ScreenHooks::set(QStringLiteral("ActivityViewInOut.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                             std::function<void()> onClose) {
        // onClose is copied into both parameters. Moving it into one of them could leave the other
        // empty, and an edit or a removal would then go unreported.
        ActivityViewInOut::openBottomSheet(Common::hostWindow(), InOut::getInstance(args.value(InOut::ID).toLongLong()),
                                           onClose, onClose);
    });
    // Arguments: in_out_id of a transfer to edit, or product_id / sku_id for a new one.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditProductTransfer"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // Built in place with named fields, and again with 0 for each id left
                         // out. The list page sends product and variant, the view and the sheet
                         // send only the transfer's id.
                         Common::openActivity(new ActivityAddOrEditProductTransfer(
                                                  {.transferId = args.value(InOut::ID).toLongLong(),
                                                   .productId = args.value(InOut::PRODUCT_ID).toLongLong(),
                                                   .skuId = args.value(InOut::SKU_ID).toLongLong()}),
                                              std::move(onClose));
                     });
    // Arguments: product_id and, for one variant's transfers, sku_id.
    ScreenHooks::set(QStringLiteral("ActivityTransferList"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // With only sku_id given, the product arrives as 0 and the page looks it
                         // up from the variant.
                         Common::openActivity(new ActivityTransferList(args.value(InOut::PRODUCT_ID).toLongLong(),
                                                                       args.value(InOut::SKU_ID).toLongLong()),
                                              std::move(onClose));
                     });
    // The transfer list opens a tile under this name with InOut::ID, so a change to either must be
    // made in both places.
    ScreenPages::page<ActivityViewTransfer>(QStringLiteral("ActivityViewTransfer"), InOut::ID);
    // The transfer's sheet for other lists: onClose follows an edit or a removal.
    ScreenHooks::set(QStringLiteral("ActivityViewTransfer.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                                std::function<void()> onClose) {
        // The same callback stands for both outcomes, so the differing parameter order of the two
        // sheets does not matter here. It would matter as soon as the callbacks differ.
        ActivityViewTransfer::openBottomSheet(Common::hostWindow(),
                                              InOut::getInstance(args.value(InOut::ID).toLongLong()), onClose, onClose);
    });
}

} // namespace StockScreens
