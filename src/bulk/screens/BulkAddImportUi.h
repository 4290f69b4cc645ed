#pragma once

class ActivityBulkAdd;
class QToolButton;

// The windows of the product grid's imports and row pictures: the wizard and its sources, the
// questions and messages, the file dialogs, the crop page and the browser, given to the
// grid's state as its hooks.
namespace BulkAddImportUi {

void install(ActivityBulkAdd *page);
// The app bar's import menu: the workbook, the sample workbook and the batch of pictures.
QToolButton *menuButton(ActivityBulkAdd *page);

} // namespace BulkAddImportUi
