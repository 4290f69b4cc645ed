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
    SelectKinds::Kind store;
    store.title = QStringLiteral("لیست انبارها");
    store.rowIcon = MyIcons::Kind::Store;
    store.picturePrefix = Store::preImageName;
    store.load = loadStores;
    SelectKinds::set(QStringLiteral("store"), store);
}

} // namespace StockSelectKinds
