#pragma once

class ActivityBulkAdd;

// The windows of the product grid's imports and row pictures: the wizard and its sources, the
// questions and messages, the file dialogs, the crop page and the browser, given to the
// grid's state as its hooks.
namespace BulkAddImportUi {

void install(ActivityBulkAdd *page);

} // namespace BulkAddImportUi
