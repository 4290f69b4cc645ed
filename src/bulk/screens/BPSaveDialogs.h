#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class _ActivityBulkPersonState;

// The dialogs of the person grid's save: the findings that stop it or ask first, the
// confirmation, and the outcome.
namespace BPSaveDialogs {

// "خطا در اطلاعات" with the first 12 errors.
void showErrors(const QStringList &errors);
// "هشدار" with the first 10 warnings; "با این حال ثبت کن" runs go.
void askWarnings(const QStringList &warnings, std::function<void()> go);
// "ثبت اشخاص" with the confirmation text; the confirm button runs go.
void confirm(bool edit, const QString &text, std::function<void()> go);
// "خطا در ثبت" with the failure's text.
void showFailure(const QString &error);
// "ثبت شد": in edit mode one button; in add mode "ثبت بیشتر" and "خروج" (which runs leave).
void showSaved(bool edit, const QString &text, std::function<void()> leave);

// The picture warning appended to the outcome when a picture file could not be written.
QString pictureWarning();

// The person grid's save from its button or Ctrl+S: the checks with their dialogs, the
// confirmation, the writing behind the wait overlay (painted before the unit starts), and the
// outcome. stopEdit closes the open cell editor; leave closes the screen; redraw repaints the
// marked cells.
void save(QWidget *page, _ActivityBulkPersonState *state, std::function<void()> stopEdit, std::function<void()> redraw,
          std::function<void()> leave);

// The draft offer of add mode, after the first frame: "بارگذاری" restores it; the other button
// asks whether to delete it ("انصراف" there restores it after all). No draft: the starting rows.
void checkDraft(_ActivityBulkPersonState *state, std::function<void(const QString &)> toast);

} // namespace BPSaveDialogs
