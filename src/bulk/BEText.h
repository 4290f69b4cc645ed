#pragma once

#include <QString>

// The bulk editor's messages that carry a count or a title.
namespace BEText {

// n + " مشخصه": the number of online-shop features of a cell or of the editor sheet.
QString kvCount(int n);
// n + " مشخصه اضافه شد": the note after a paste into the feature sheet.
QString kvPasted(int n);

} // namespace BEText
