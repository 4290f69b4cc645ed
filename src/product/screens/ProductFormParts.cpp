/*
 * Creates the fields, picture view and page frame of the product forms and connects them to
 * callbacks given by the screen. page makes the column, which refused may fill with the
 * no-permission page; otherwise frame joins picture, sections and save action into the form. No
 * state is kept here, so texts must be read back from the returned widgets.
 */
#include "product/screens/ProductFormParts.h"

#include "account/Access.h"
#include "core/G.h"
#include "product/Product.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ProductFormParts {

// Without an image directory the fixed path "f" is used, as the joined path would shrink to a
// relative name such as the prefix and "7.jpg". The directory must end in a separator, since none
// is added.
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
                                                             // The dialog can outlast the screen, so the guard is
                                                             // tested when the entry is chosen, not when the
                                                             // dialog opens.
                                                             if (guard)
                                                                 generate();
                                                             // Runs after generate and closes whatever popup is
                                                             // on top, so generate must not leave one of its own
                                                             // open.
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
    // A field without an inner editor still gets the barcode; just the focus stays where it was.
    if (QWidget *editor = field->editor())
        editor->setFocus();
}

// The exception's own text is shown to the user, so errors thrown by the writes should be readable
// and in UTF-8.
void writeFailed(const std::exception &error)
{
    MyPopup::message(QStringLiteral("خطا"), {.desc = QString::fromUtf8(error.what())});
}

MyEditText *barcodeField(QObject *screen, std::function<void()> generate, int number, const QString &text)
{
    MyEditText *barcode = barcodeField(screen, std::move(generate));
    barcode->setObjectName(QStringLiteral("field%1").arg(number));
    barcode->setText(text);
    return barcode;
}

// The number only forms the object name: 3 gives "field3". barcodeField uses the same scheme, so
// numbers must be unique within a form for a lookup by name to be clear.
MyEditText *field(int number, const QString &label, bool price, int maxLength, int lines, bool required,
                  std::function<void(const QString &)> onChanged, const QString &text)
{
    MyEditText::Options o;
    o.labelText = label;
    o.isPrice = price;
    o.max_lenght = maxLength;
    o.max_line = lines;
    o.required = required;
    o.onChanged = std::move(onChanged);
    auto *e = new MyEditText(o);
    e->setObjectName(QStringLiteral("field%1").arg(number));
    e->setText(text);
    return e;
}

QVBoxLayout *page(QWidget *editor, const QString &objectName)
{
    editor->setObjectName(objectName);
    editor->setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(editor);
    outer->setContentsMargins(0, 0, 0, 0);
    return outer;
}

// edit selects both the permission and the owner: when true, "edit_product" is checked against
// editOwner and addOwner is ignored; when false, "add_product" is checked against addOwner. The
// caller must stop building the form on true.
bool refused(QVBoxLayout *column, bool edit, qint64 editOwner, qint64 addOwner)
{
    const bool denied = edit ? Access::isDeny(QStringLiteral("edit_product"), editOwner)
                             : Access::isDeny(QStringLiteral("add_product"), addOwner);
    if (denied)
        column->addWidget(Common::noPermissionUi());
    return denied;
}

QWidget *frame(QWidget *editor, MyImageView *picture, std::function<void()> save, const QList<QWidget *> &sections,
               const QString &title)
{
    MyScaffold::AddEditOptions options;
    options.img = picture;
    return MyScaffold::getAddEditUi(std::move(save), sections, editor, title, options);
}

} // namespace ProductFormParts
