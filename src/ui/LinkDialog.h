#pragma once

#include "core/MyIcons.h"

#include <QImage>
#include <QString>

class MyPopupDialog;
class QWidget;

// The dialog that shows an online link of a record: the text, its QR code on a white rounded
// square of 120 × 120, "مشاهده" (the browser, only for an address the caller accepts), "کپی"
// and "اشتراک‌گذاری". The text is outside text: copying and the code work for any of it. A text
// that is not openable keeps its "مشاهده" button (which then does nothing) only with
// `viewButtonAlways`.
namespace LinkDialog {

// `code`, when given, is drawn fitted into the square in place of the plain code of the link.
QWidget *qrBox(const QString &link, const QImage &code = {});
MyPopupDialog *show(const QString &title, const QString &link, bool openable, bool viewButtonAlways,
                    MyIcons::Kind icon);

struct Options
{
    QString copyText = QStringLiteral("کپی");
    QImage code;
};
MyPopupDialog *show(const QString &title, const QString &link, bool openable, bool viewButtonAlways, MyIcons::Kind icon,
                    const Options &options);

} // namespace LinkDialog
