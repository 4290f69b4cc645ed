#pragma once

#include <functional>

// Registers the store screens, the store chooser and the picker's store kind.
namespace StockScreens {

void install();
// The store chooser of Store::selectPopup: one row per live store.
void storeSelectPopup(std::function<void(qint64 storeId)> onSelect);

} // namespace StockScreens
