#pragma once

#include <QString>

#include <exception>
#include <functional>

class MyEditText;
class MyImageView;
class QObject;

// Pieces the product and variant editors share.
namespace ProductFormParts {

// The record's picture at the top of the form (prefix: table and "_"), editable, size 100.
MyImageView *pictureView(const QString &prefix, qint64 id);
// The field "بارکد" with its button, whose dialog "بارکد" offers "تولید بارکد تصادفی"; that
// entry runs `generate` while `screen` is alive.
MyEditText *barcodeField(QObject *screen, std::function<void()> generate);
// Puts a fresh random barcode into the field and moves the focus there.
void generateBarcode(MyEditText *field);
// A write that failed: the form stays open with its contents, the reason under "خطا".
void writeFailed(const std::exception &error);

} // namespace ProductFormParts
