#pragma once

#include "lists/SelectKinds.h"

// The generic picker's kinds "sku" (the variants of one product) and "service".
namespace ProductSelectKinds {

void install();
SelectKinds::Loaded loadVariants(const SelectKinds::Request &request);
SelectKinds::Loaded loadServices(const SelectKinds::Request &request);

} // namespace ProductSelectKinds
