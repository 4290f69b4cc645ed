#pragma once

// Registers the variant view and list, their sheet, and the production formula screen.
namespace VariantScreens {

void install();

} // namespace VariantScreens
