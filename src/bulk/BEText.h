#pragma once

#include <QString>

// The bulk editor's messages that carry a count or a title.
namespace BEText {

// n + " مشخصه": the number of online-shop features of a cell or of the editor sheet.
QString kvCount(int n);
// n + " مشخصه اضافه شد": the note after a paste into the feature sheet.
QString kvPasted(int n);

} // namespace BEText

namespace BEText {

// a + " مورد و " + b + " تغییر ثبت شود؟": the save's question (a changed rows, b changes).
QString saveConfirm(int a, int b);
// "و " + n + " مورد دیگر…": the preview's last line past its first changes.
QString moreChanges(int n);
// n + " مورد با موفقیت ذخیره شد.": the save's result.
QString savedDesc(int n);

} // namespace BEText
