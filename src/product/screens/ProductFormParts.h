#pragma once

#include "product/screens/OnlineShopSection.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>

class MyEditText;
class MyImageView;
class QObject;
class QVBoxLayout;
class QWidget;

// Pieces the product and variant editors share.
namespace ProductFormParts {

// The record's picture at the top of the form (prefix: table and "_"), editable, size 100.
MyImageView *pictureView(const QString &prefix, qint64 id);
// The field "بارکد" with its button, whose dialog "بارکد" offers "تولید بارکد تصادفی"; that
// entry runs `generate` while `screen` is alive.
MyEditText *barcodeField(QObject *screen, std::function<void()> generate);
// The same, named "field" + `number` for the tests and holding `text`.
MyEditText *barcodeField(QObject *screen, std::function<void()> generate, int number, const QString &text);
// A field of the form, named "field" + `number` for the tests and holding `text`.
MyEditText *field(int number, const QString &label, bool price, int maxLength, int lines, bool required,
                  std::function<void(const QString &)> onChanged, const QString &text);
// Puts a fresh random barcode into the field and moves the focus there.
void generateBarcode(MyEditText *field);
// A write that failed: the form stays open with its contents, the reason under "خطا".
void writeFailed(const std::exception &error);

// The editor's page, right to left and named, and its column without margins.
QVBoxLayout *page(QWidget *editor, const QString &objectName);
// Whether the user may not edit the product `editOwner` (edit) or add to `addOwner`; a refused
// editor shows only the no-permission page in its column.
bool refused(QVBoxLayout *column, bool edit, qint64 editOwner, qint64 addOwner);
// The editor's frame: the picture at the top, the sections and the save button, which calls
// `save`.
QWidget *frame(QWidget *editor, MyImageView *picture, std::function<void()> save, const QList<QWidget *> &sections,
               const QString &title);

// The online-shop section's state held by a product or variant form, and back.
template <class Form>
OnlineShopSection::State onlineState(const Form &form)
{
    OnlineShopSection::State online;
    online.isOnline = form.isOnline;
    online.info = form.text(Form::OnlineInfo);
    online.discount = form.text(Form::OnlineOff);
    online.features = form.features;
    online.unreadable = form.featuresUnreadable;
    return online;
}
template <class Form>
void takeOnline(Form &form, const OnlineShopSection::State &s)
{
    form.isOnline = s.isOnline;
    form.setText(Form::OnlineInfo, s.info);
    form.setText(Form::OnlineOff, s.discount);
    form.features = s.features;
    form.featuresChanged = s.featuresChanged;
}

} // namespace ProductFormParts
