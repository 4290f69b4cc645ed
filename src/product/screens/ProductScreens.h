#pragma once

// Registers the product screens in the screen registry and the products tab of the main screen.
namespace ProductScreens {

void install();

} // namespace ProductScreens
