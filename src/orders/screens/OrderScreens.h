#pragma once

// The order list, the order start screen, the order view and its sheet in the screen registry.
namespace OrderScreens {
void install();
}
