#pragma once

#include "core/MyIcons.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class MyBtn;
class MyPopupDialog;
class QImage;
class QLayout;
class QVBoxLayout;
class QWidget;

// The frame of the label and receipt print screens: the page's column with no margins under an
// app bar whose back arrow closes the page, Ctrl+P printing and Ctrl+S saving, and the focus
// taken once the page is shown. The actions run only while the page is there.
namespace PrintPageFrame {

QVBoxLayout *build(QWidget *page, const QString &title, const QString &barName, std::function<void()> print,
                   std::function<void()> save);

// A button of the screen's bottom bar, put into `row`: `action` runs on a click.
MyBtn *button(QLayout *row, std::function<void()> action, const QString &text, int type, MyIcons::Kind icon,
              const QString &name, const QString &tooltip = {});
// The share list: "فایل تصویری" runs asImage, "فایل PDF" asPdf.
MyPopupDialog *shareList(std::function<void()> asImage, std::function<void()> asPdf);
// The PDF saved where the user chooses (`prefix` and the time as the name): `pdf` builds it; a
// failure goes to `failed` with `what` and its reason. Answers the file written.
std::optional<QString> savePdf(QWidget *page, const QString &prefix, const QString &what,
                               const std::function<std::optional<QByteArray>(QString *error)> &pdf,
                               const std::function<void(const QString &what, const QString &error)> &failed);
// A page as JPEG bytes (quality 90); none for an empty page or a failed encoding.
QByteArray jpeg(const QImage &page);
// The saved PDF (if one was) handed to the system's share sheet; the share list closes.
void sharePdf(QWidget *page, const std::optional<QString> &file, MyPopupDialog *list);

} // namespace PrintPageFrame
