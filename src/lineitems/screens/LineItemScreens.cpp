/*
 * Connects each kind of line popup to the function that opens it. ListMakerState receives plain
 * callbacks, so it can open a popup by kind without including the screen classes.
 */
#include "lineitems/screens/LineItemScreens.h"

#include "lineitems/ListMakerState.h"
#include "lineitems/screens/FreeRowPopup.h"
#include "lineitems/screens/InvoiceCostLinePopup.h"
#include "lineitems/screens/ProductLinePopup.h"
#include "lineitems/screens/ReturnLinePopup.h"
#include "lineitems/screens/ServiceLinePopup.h"

namespace LineItemScreens {

// Has to run before the first popup is requested, as it is what registers the five openers. Each
// callback drops the pointer that open returns, so the popup's life does not depend on the caller.
void install()
{
    ListMakerState::setPopup(ListMakerState::Popup::Product,
                             [](const ListMakerState::PopupRequest &request) { ProductLinePopup::open(request); });
    ListMakerState::setPopup(ListMakerState::Popup::ReturnProduct,
                             [](const ListMakerState::PopupRequest &request) { ReturnLinePopup::open(request); });
    ListMakerState::setPopup(ListMakerState::Popup::Service,
                             [](const ListMakerState::PopupRequest &request) { ServiceLinePopup::open(request); });
    ListMakerState::setPopup(ListMakerState::Popup::InvoiceCost,
                             [](const ListMakerState::PopupRequest &request) { InvoiceCostLinePopup::open(request); });
    ListMakerState::setPopup(ListMakerState::Popup::FreeRow,
                             [](const ListMakerState::PopupRequest &request) { FreeRowPopup::open(request); });
}

} // namespace LineItemScreens
