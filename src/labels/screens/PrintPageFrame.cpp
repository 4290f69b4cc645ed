/*
 * Gives the print screens their shared frame and the steps for saving and sharing their output.
 * Layout and buttons are handed on to PageLook, while file dialogs and writing go through
 * ActivityInvoiceA4. A screen that shares a PDF calls savePdf first and passes its result to
 * sharePdf, which takes an absent file as nothing to share. No state is kept between calls.
 */
#include "labels/screens/PrintPageFrame.h"

#include "core/MyDate.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "ui/CommonUi.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/ShareSheet.h"

#include <QBuffer>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace PrintPageFrame {

QVBoxLayout *build(QWidget *page, const QString &title, const QString &barName, std::function<void()> print,
                   std::function<void()> save)
{
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    PageLook::printHead(col, page, title, barName, std::move(print), std::move(save));
    return col;
}

MyBtn *button(QLayout *row, std::function<void()> action, const QString &text, int type, MyIcons::Kind icon,
              const QString &name, const QString &tooltip)
{
    return PageLook::button(row, std::move(action), text, type, icon, name, tooltip);
}

MyPopupDialog *shareList(std::function<void()> asImage, std::function<void()> asPdf)
{
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("فایل تصویری"), .icon = MyIcons::Kind::AddPhoto, .onClick = asImage});
    rows.append({.title = QStringLiteral("فایل PDF"), .icon = MyIcons::Kind::Save, .onClick = asPdf});
    return MyPopup::listAlert(
        rows, {.title = QStringLiteral("اشتراک‌گذاری بصورت: "), .title_icon = MyIcons::Kind::Share});
}

// An empty answer stands for both a cancelled dialog and a failure; only a failure calls `failed`.
std::optional<QString> savePdf(QWidget *page, const QString &prefix, const QString &what,
                               const std::function<std::optional<QByteArray>(QString *error)> &pdf,
                               const std::function<void(const QString &what, const QString &error)> &failed)
{
    // The path is asked for before the PDF is built, so cancelling costs no rendering.
    const QString chosen =
        ActivityInvoiceA4::askSavePath(page, prefix + MyDate::currentDateTimeForExport(), QStringLiteral("Save PDF"));
    if (chosen.isEmpty())
        return std::nullopt;
    QString error;
    const std::optional<QByteArray> bytes = pdf(&error);
    if (!bytes) {
        failed(what, error);
        return std::nullopt;
    }
    // The path with its extension is both written and returned, so sharing opens the file that
    // really exists.
    const QString path = ActivityInvoiceA4::withExtension(chosen, QStringLiteral(".pdf"));
    if (!ActivityInvoiceA4::writeFile(path, *bytes, &error)) {
        failed(what, error);
        return std::nullopt;
    }
    return path;
}

QByteArray jpeg(const QImage &page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding may already have put bytes in the buffer, so an empty array is returned
    // rather than those.
    if (page.isNull() || !page.save(&buffer, "JPEG", 90))
        return {};
    return bytes;
}

void sharePdf(QWidget *page, const std::optional<QString> &file, MyPopupDialog *list)
{
    if (file)
        ShareSheet::shareFile(page, *file, QStringLiteral(" "), QStringLiteral(" "));
    // The list closes also when the save was cancelled or failed.
    if (list)
        list->dismiss();
}

} // namespace PrintPageFrame
