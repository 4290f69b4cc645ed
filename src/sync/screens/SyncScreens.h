#pragma once

// Shows the synchronisation's progress overlay and failure dialog with the kit's wait overlay and
// message dialog.
namespace SyncScreens {

void install();

} // namespace SyncScreens
