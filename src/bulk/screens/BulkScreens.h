#pragma once

// The bulk grids' screens under their names in the screen registry.
namespace BulkScreens {

void install();

} // namespace BulkScreens
