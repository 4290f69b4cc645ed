#pragma once

#include "lists/SelectKinds.h"

// The generic picker's kind "store".
namespace StockSelectKinds {

void install();
SelectKinds::Loaded loadStores(const SelectKinds::Request &request);

} // namespace StockSelectKinds
