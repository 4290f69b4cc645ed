#include "stock/screens/StockScreens.h"

#include "core/ScreenHooks.h"
#include "records/Store.h"
#include "stock/StockSelectKinds.h"
#include "stock/screens/ActivityAddOrEditStore.h"
#include "stock/screens/ActivityStoreList.h"
#include "stock/screens/ActivityViewStore.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"

namespace StockScreens {

void storeSelectPopup(std::function<void(qint64 storeId)> onSelect)
{
    QList<BottomSheetStruct> rows;
    for (qint64 id : Store::getStoresId())
        rows.append({.title = Store::getName(id), .icon = MyIcons::Kind::Store, .onClick = [id, onSelect] {
                         MyPopup::closeTopmost();
                         if (onSelect)
                             onSelect(id);
                     }});
    MyPopup::listAlert(rows, {.title = QStringLiteral("انبار مورد نظر را انتخاب کنید."), .title_icon = MyIcons::Kind::Store});
}

void install()
{
    StockSelectKinds::install();
    const auto idOf = [](const ScreenHooks::Args &args) { return args.value(Store::ID).toLongLong(); };
    ScreenHooks::set(QStringLiteral("ActivityStoreList"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivityStoreList, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityViewStore"), [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityViewStore(idOf(args)), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditStore"), [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityAddOrEditStore(idOf(args)), std::move(onClose));
    });
    // The sheet's actions that change something answer through onClose.
    ScreenHooks::set(QStringLiteral("ActivityViewStore.openBottomSheet"),
                     [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         ActivityViewStore::openBottomSheet(Common::hostWindow(), std::move(onClose), Store::getInstance(idOf(args)));
                     });
    ScreenHooks::set(QStringLiteral("Store.selectPopup"), [](const ScreenHooks::Args &args, std::function<void()>) {
        storeSelectPopup([args](qint64 id) { ScreenHooks::giveResult(args, id); });
    });
}

} // namespace StockScreens
