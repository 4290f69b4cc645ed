#pragma once

#include "core/MyIcons.h"

#include <QString>

class MyPopupDialog;
class QWidget;

// The dialog that shows an online link of a record: the text, its QR code on a white rounded
// square of 120 × 120, "مشاهده" (the browser, only for an address the caller accepts), "کپی"
// and "اشتراک‌گذاری". The text is outside text: copying and the code work for any of it. A text
// that is not openable keeps its "مشاهده" button (which then does nothing) only with
// `viewButtonAlways`.
namespace LinkDialog {

QWidget *qrBox(const QString &link);
MyPopupDialog *show(const QString &title, const QString &link, bool openable, bool viewButtonAlways, MyIcons::Kind icon);

} // namespace LinkDialog
