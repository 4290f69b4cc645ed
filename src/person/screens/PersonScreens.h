#pragma once

// Registers the person screens and the picker's person kinds.
namespace PersonScreens {
void install();
}
