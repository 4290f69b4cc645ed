#pragma once

#include "core/ExcelRow.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The way every report and list hands its table to the export dialog. The dialog (columns,
// order, Excel or PDF) belongs to the screens and is installed with setDialog; until it is,
// showUserSelectColumePopup answers false and nothing opens (the program always installs it).
namespace ExportHelper {

// [label, value] pairs printed under the table ("بازه گزارش", the report's period …).
using SummaryRows = QList<QPair<QString, QString>>;
using Dialog = std::function<void(const QList<ExcelRow> &rows, const QString &fileName, const QString &title,
                                  const SummaryRows &summaryRows)>;

void setDialog(Dialog dialog);
bool isAvailable();

// Every blank becomes "_", then Common::validateFileName; an empty result becomes the export
// time stamp.
QString exportFileName(const QString &fileName);
// Puts the picture column "تصویر" first in every row, unless the title row already has one.
void addImageColumn(QList<ExcelRow> &rows);

// Prepares the table and opens the dialog. Nothing happens for an empty table or a title row
// without cells (true all the same: there is nothing to export). False when no dialog is
// installed.
bool showUserSelectColumePopup(QList<ExcelRow> &rows, const QString &fileName, const QString &title,
                               bool show_chk_attach_images = true, const SummaryRows &summaryRows = {});

} // namespace ExportHelper
