#pragma once

#include "core/ExcelRow.h"
#include "core/ExportHelper.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// What the export dialog's buttons start: the writers, which work off the UI thread and then
// save through the platform's save dialog, and the notice of a saved file.
namespace ExportHelper {

// Writes the workbook of the rows (the selected columns, ascending) and saves it as the user
// chooses; a wait overlay with the progress shows when it takes a while. Returns at once.
void export_excel(const QList<ExcelRow> &rows, const QList<int> &selected, const QString &fileName,
                  const SummaryRows &summaryRows);
// Writes the PDF document of the rows (landscape unless portrait) and saves it as the user
// chooses, as export_excel does.
void export_pdf(const QList<ExcelRow> &rows, const QString &fileName, bool portrait, const QList<int> &selected,
                const SummaryRows &summaryRows, const QString &title);

// The notice that a file was saved, with "مشاهده فایل" and "اشتراک‌گذاری".
void showSaveFile(const QString &path);

// Where the save dialog asks for the file (the base name suggested, the file's extension such as
// ".xlsx"); an empty answer is a cancel. Tests answer it themselves; an empty picker restores
// the system's dialog.
using SavePicker = std::function<QString(QWidget *parent, const QString &suggestedName, const QString &extension)>;
void setSavePicker(SavePicker picker);
// Opens a saved file in the system's viewer, with its type when it has one; true when the
// system took it. Tests replace it.
using FileOpener = std::function<bool(const QString &path, const QString &mimeType)>;
void setFileOpener(FileOpener opener);
// Called whenever an export has ended, saved or not (tests wait on it).
void setFinishedHandler(std::function<void()> handler);

// Installs the dialog behind showUserSelectColumePopup.
void installDialog();

} // namespace ExportHelper
