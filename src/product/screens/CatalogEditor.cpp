/*
 * Gives the record editors their picture control, their text fields and the step that saves them.
 * An editor builds its form with `picture` and `field`, then calls `write`, which stores the row
 * first and the picture second under the same id. The same prefix has to go to `picture` and
 * `write`, since it is part of the picture's name.
 */
#include "product/screens/CatalogEditor.h"

#include "core/G.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/Img.h"
#include "product/screens/EditorParts.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"

namespace CatalogEditor {

MyImageView *picture(const QString &prefix, qint64 id, MyIcons::Kind icon)
{
    MyImageView::Options o;
    o.size = 100;
    o.edit_mode = true;
    o.icon = icon;
    return new MyImageView(G::imgDir() + prefix + QString::number(id) + QStringLiteral(".jpg"), o);
}

MyEditText *field(TextController *text, const QString &label, MyIcons::Kind icon, FieldKind kind)
{
    MyEditText::Options o;
    o.controller = text;
    o.labelText = label;
    o.prefixIconData = icon;
    o.isPrice = kind == Price;
    if (kind == Long) {
        o.max_lenght = 1000;
        o.max_line = 3;
    }
    return new MyEditText(o);
}

// `store` reports success with an empty string. `id` changes only after that, so a refused or
// failed new row leaves the caller's id as it was and the next try draws another number. Only
// DbError is caught here.
bool write(MyImageView *img, const QString &table, const QString &prefix, bool isNew, qint64 &id,
           const std::function<QString(qint64 id, bool isNew)> &store)
{
    try {
        const qint64 rowId = isNew ? DB::generateRandomNumber(table) : id;
        if (const QString refused = store(rowId, isNew); !refused.isEmpty()) {
            MyPopup::message(QStringLiteral("توجه"), {.desc = refused});
            return false;
        }
        id = rowId;
    } catch (const DbError &e) {
        EditorParts::saveFailed(e);
        return false;
    }
    // The picture follows the row, so a failed write leaves no picture of a row that is not there.
    if (img) {
        // `id` already holds the number of a new row at this point. A null `img` skips this step
        // and the write still counts as successful.
        Img::TakenPicture picture = img->takenPicture();
        Img::saveImage(picture, prefix, id);
        img->takenPictureSaved(picture);
    }
    return true;
}

} // namespace CatalogEditor
