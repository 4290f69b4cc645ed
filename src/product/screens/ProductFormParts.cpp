#include "product/screens/ProductFormParts.h"

#include "core/G.h"
#include "product/Product.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"

#include <QPointer>
#include <QToolButton>

namespace ProductFormParts {

MyImageView *pictureView(const QString &prefix, qint64 id)
{
    const QString dir = G::imgDir();
    return new MyImageView(dir.isEmpty() ? QStringLiteral("f")
                                         : dir + prefix + QString::number(id) + QStringLiteral(".jpg"),
                           {.edit_mode = true, .size = 100});
}

MyEditText *barcodeField(QObject *screen, std::function<void()> generate)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("barcodeButton"));
    button->setText(QStringLiteral("|||"));
    button->setToolTip(QStringLiteral("بارکد"));
    button->setAutoRaise(true);
    QPointer<QObject> guard(screen);
    QObject::connect(button, &QToolButton::clicked, button, [guard, generate] {
        MyPopup::listAlert(QList<BottomSheetStruct>{{.title = QStringLiteral("تولید بارکد تصادفی"),
                                                     .onClick =
                                                         [guard, generate] {
                                                             if (guard)
                                                                 generate();
                                                             MyPopup::closeTopmost();
                                                         }}},
                           {.title = QStringLiteral("بارکد")});
    });
    MyEditText::Options o;
    o.labelText = QStringLiteral("بارکد");
    o.isOnlyNum = true;
    o.left_icons = {button};
    return new MyEditText(o);
}

void generateBarcode(MyEditText *field)
{
    field->setText(Product::generateBarcodeNumber());
    if (QWidget *editor = field->editor())
        editor->setFocus();
}

void writeFailed(const std::exception &error)
{
    MyPopup::message(QStringLiteral("خطا"), {.desc = QString::fromUtf8(error.what())});
}

} // namespace ProductFormParts
