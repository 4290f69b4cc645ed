#pragma once

// Registers the order-taking catalogue in the screen registry.
namespace OrderCatalogScreens {

void install();

} // namespace OrderCatalogScreens
