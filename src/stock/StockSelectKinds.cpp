/*
 * Makes the live stores selectable in the generic picker. install registers the kind with its
 * title, icon and loader, and has to run before the kind is requested; loadStores then supplies
 * the rows for each request.
 */
#include "stock/StockSelectKinds.h"

#include "records/Store.h"

namespace StockSelectKinds {

SelectKinds::Loaded loadStores(const SelectKinds::Request &request)
{
    return SelectKinds::loadNames(
        QStringLiteral("view_store"),
        QStringLiteral("SELECT id, store_id, name, insert_by_user FROM store WHERE remove = 0"), request, true);
}

void install()
{
    SelectKinds::set(QStringLiteral("store"), {.title = QStringLiteral("لیست انبارها"),
                                               .rowIcon = MyIcons::Kind::Store,
                                               .picturePrefix = Store::preImageName,
                                               .load = loadStores});
}

} // namespace StockSelectKinds
