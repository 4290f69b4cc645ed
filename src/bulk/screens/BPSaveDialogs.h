#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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

} // namespace BPSaveDialogs
