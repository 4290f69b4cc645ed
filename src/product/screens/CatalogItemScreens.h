#pragma once

// Registers the service and invoice-cost screens and the transaction report in the screen
// registry.
namespace CatalogItemScreens {

void install();

} // namespace CatalogItemScreens
