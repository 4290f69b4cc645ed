#pragma once

// Shows the synchronisation's progress overlay and failure dialog with the kit's wait overlay and
// message dialog, and registers the status screen "ActivitySync".
namespace SyncScreens {

void install();

} // namespace SyncScreens
