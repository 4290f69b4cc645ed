#pragma once

// Registers the generic picker under "ActivitySelect": the arguments "kind",
// "is_multi_select", "selected_ids", "hide_ids" and "product_id"; the answer (through
// ScreenHooks::withResult) is the id, or in multi mode the list of ids.
namespace ListsScreens {
void install();
}
