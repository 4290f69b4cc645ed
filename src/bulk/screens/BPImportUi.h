#pragma once

#include "bulk/BPImport.h"
#include "bulk/screens/BAImportWizard.h"

#include <QString>

#include <functional>
#include <optional>

class ActivityBulkPerson;
class MyPopupDialog;
class QWidget;

// The person grid's imports that talk to the user: the clipboard's table and a workbook chosen
// in the file dialog (or dropped), each shown in the mapping wizard (the product grid's,
// with the person grid's fields, proposal and texts). `answer` gets the result, or none when
// nothing was imported.
namespace BPImportUi {

using Answer = std::function<void(const std::optional<BPImportResult> &result)>;

// Fills the state's import hooks with these dialogs.
void install(ActivityBulkPerson *page);

void fromExcelFile(QWidget *context, Answer answer, const QString &file = {}, int dateType = 0);
void fromClipboard(QWidget *context, Answer answer, int dateType = 0);
// The wizard over the table; none at once for an empty table.
MyPopupDialog *showWizard(QWidget *context, const BATable &table, Answer answer, int dateType = 0);
BAImportWizardKind wizardKind(int dateType);

} // namespace BPImportUi
