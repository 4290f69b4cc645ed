#include "lineitems/screens/LineItemScreens.h"

#include "lineitems/ListMakerState.h"
#include "lineitems/screens/ProductLinePopup.h"
#include "lineitems/screens/ReturnLinePopup.h"

namespace LineItemScreens {

void install()
{
    ListMakerState::setPopup(ListMakerState::Popup::Product,
                             [](const ListMakerState::PopupRequest &request) { ProductLinePopup::open(request); });
    ListMakerState::setPopup(ListMakerState::Popup::ReturnProduct,
                             [](const ListMakerState::PopupRequest &request) { ReturnLinePopup::open(request); });
}

} // namespace LineItemScreens
