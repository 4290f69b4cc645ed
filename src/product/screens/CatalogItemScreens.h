#pragma once

// Registers the service and invoice-cost screens in the screen registry.
namespace CatalogItemScreens {

void install();

} // namespace CatalogItemScreens
