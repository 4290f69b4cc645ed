#pragma once

// Registers the online shop's screens.
namespace ShopScreens {
void install();
}
