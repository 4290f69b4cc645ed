#pragma once

#include "lists/SelectKinds.h"

// The generic picker's kinds "sku" (the variants of one product), "service" and "invoice_cost".
namespace ProductSelectKinds {

void install();
SelectKinds::Loaded loadVariants(const SelectKinds::Request &request);
SelectKinds::Loaded loadServices(const SelectKinds::Request &request);
SelectKinds::Loaded loadInvoiceCosts(const SelectKinds::Request &request);

} // namespace ProductSelectKinds
