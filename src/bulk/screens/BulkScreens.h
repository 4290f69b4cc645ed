#pragma once

// The bulk grids' names in the screen registry.
namespace BulkScreens {

void install();

} // namespace BulkScreens
