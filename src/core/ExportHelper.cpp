/*
 * Keeps one installed export dialog and readies a table for it. A request is refused without a
 * dialog and ends early for an empty table; otherwise the rows may gain a picture column and go on
 * with a cleaned file name. The rows are changed in place, so the caller's table keeps that
 * column.
 */
#include "core/ExportHelper.h"

#include "core/Common.h"
#include "core/Hook.h"
#include "core/MyDate.h"

namespace ExportHelper {

namespace {
Hook<void(const QList<ExcelRow> &, const QString &, const QString &, const SummaryRows &)> s_dialog;
const QString s_image = QStringLiteral("تصویر");
} // namespace

void setDialog(Dialog dialog) { s_dialog = std::move(dialog); }

bool isAvailable() { return bool(s_dialog); }

QString exportFileName(const QString &fileName)
{
    QString name = fileName;
    name.replace(u' ', u'_');
    name = Common::validateFileName(name);
    return name.isEmpty() ? MyDate::currentDateTimeForExport() : name;
}

void addImageColumn(QList<ExcelRow> &rows)
{
    if (rows.isEmpty())
        return;
    // Only the title row is searched, so exporting the same rows twice adds the column once.
    for (const ExcelCell &c : rows.first().cells)
        if (c.text == s_image)
            return;
    for (ExcelRow &row : rows)
        row.cells.prepend(ExcelCell{s_image, std::nullopt});
}

bool showUserSelectColumePopup(QList<ExcelRow> &rows, const QString &fileName, const QString &title,
                               bool show_chk_attach_images, const SummaryRows &summaryRows)
{
    if (!s_dialog)
        return false;
    if (rows.isEmpty() || rows.first().cells.isEmpty())
        return true;
    if (show_chk_attach_images)
        addImageColumn(rows);
    s_dialog(rows, exportFileName(fileName), title, summaryRows);
    return true;
}

} // namespace ExportHelper
