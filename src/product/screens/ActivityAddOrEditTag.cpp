/*
 * Supplies what NameEmojiEditor needs for tags: the constructor passes the query and texts,
 * store() writes name and emoji, and removeStored() removes the tag by its id.
 */
#include "product/screens/ActivityAddOrEditTag.h"

#include "core/TextController.h"
#include "db/DbError.h"
#include "product/CategoryEditing.h"
#include "product/ProductCategory.h"
#include "product/screens/EditorParts.h"

ActivityAddOrEditTag::ActivityAddOrEditTag(qint64 tagId, QWidget *parent)
    : NameEmojiEditor(tagId,
                      {.objectName = QStringLiteral("ActivityAddOrEditTag"),
                       .readSql = QStringLiteral("SELECT name, emoji FROM product_category WHERE product_category_id "
                                                 "= ? AND remove = 0 LIMIT 1"),
                       .nameLabel = QStringLiteral("نام تگ"),
                       .nameIcon = MyIcons::Kind::Tag,
                       .deleteIcon = MyIcons::Kind::Delete,
                       .deleteName = "deleteTagButton",
                       .addTitle = QStringLiteral("افزودن تگ جدید"),
                       .editTitle = QStringLiteral("ویرایش تگ"),
                       .emptyText = QStringLiteral("نام تگ وارد نشده است.")},
                      parent)
{ }

// On a database error the message is shown and false returned. The assignment is then not reached,
// so m_id keeps its earlier value.
bool ActivityAddOrEditTag::store()
{
    try {
        // Taking over the returned id makes a later store() or removeStored() work on the tag just
        // saved.
        m_id = CategoryEditing::saveTag(m_id, m_name->text(), m_emoji->text());
    } catch (const DbError &e) {
        EditorParts::saveFailed(e);
        return false;
    }
    return true;
}

void ActivityAddOrEditTag::removeStored() { ProductCategory::remove(m_id); }
