#pragma once

// Registers the catalogue screens in the screen registry.
namespace CatalogScreens {

void install();

} // namespace CatalogScreens
