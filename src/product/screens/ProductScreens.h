#pragma once

// Registers the product screens in the screen registry.
namespace ProductScreens {

void install();

} // namespace ProductScreens
