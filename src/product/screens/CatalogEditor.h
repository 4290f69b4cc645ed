#pragma once

#include "core/MyIcons.h"

#include <QString>

#include <functional>

class MyEditText;
class MyImageView;
class QWidget;
class TextController;

// What the service and invoice-cost editors share: their picture control, their fields and
// the write of the row with its picture.
namespace CatalogEditor {

enum FieldKind { Text, Price, Long };

// The editable picture of the row (the table's prefix, the id and ".jpg"), 100 pixels.
MyImageView *picture(const QString &prefix, qint64 id, MyIcons::Kind icon);
// A labelled field: plain text of up to 100 characters, a price grouped while typed, or a
// remark of up to 1000 characters.
MyEditText *field(TextController *text, const QString &label, MyIcons::Kind icon, FieldKind kind = Text);
// Draws the business id of a new row, runs `store` with it and then stores the picture taken
// in the control; a refusal `store` returns or a failed write shows why, keeps the form and
// returns false.
bool write(MyImageView *img, const QString &table, const QString &prefix, bool isNew, qint64 &id,
           const std::function<QString(qint64 id, bool isNew)> &store);

} // namespace CatalogEditor
