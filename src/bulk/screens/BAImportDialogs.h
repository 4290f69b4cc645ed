#pragma once

#include "bulk/BAImport.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The imports of the bulk product entry that talk to the user: the clipboard's table and a
// workbook chosen in the file dialog (or dropped), each handed to the import wizard, whose
// answer comes back to `answer` (none when nothing was imported).
namespace BAImport {

using Answer = std::function<void(const std::optional<BAImportResult> &result)>;
// The import wizard: the incoming table and the rows of its source past the cell bound (counted,
// not kept).
using Wizard = std::function<void(QWidget *context, const BATable &table, qint64 unkeptRows, Answer answer)>;
using FileChooser = std::function<QString(QWidget *parent)>;

// The wizard is the grid's; until one is installed it answers none.
void setWizard(Wizard wizard);
void showWizard(QWidget *context, const BATable &table, qint64 unkeptRows, Answer answer);
// Where the file dialog is asked for a workbook (tests answer it themselves).
void setFileChooser(FileChooser chooser);
// A workbook asked for in the file dialog (or of the chooser installed); empty when none.
QString _chooseExcelFile(QWidget *context);

void fromClipboard(QWidget *context, Answer answer);
// Reads the workbook on a worker while the cancellable overlay shows how much of the sheet has
// been read; a cancelled read shows nothing more. `file` is one already chosen (dropped).
void fromExcelFile(QWidget *context, Answer answer, const QString &file = {});

} // namespace BAImport
