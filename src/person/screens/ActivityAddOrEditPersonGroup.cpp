/*
 * Fits the shared name and emoji editor to person groups. The constructor gives the base class its
 * query, texts and icons, and the two overrides write to the group table's own helpers, using the
 * id and the fields the base class holds.
 */
#include "person/screens/ActivityAddOrEditPersonGroup.h"

#include "core/TextController.h"
#include "person/PersonEditing.h"
#include "person/PersonGroup.h"

ActivityAddOrEditPersonGroup::ActivityAddOrEditPersonGroup(qint64 groupId, QWidget *parent)
    : NameEmojiEditor(groupId,
                      {.objectName = QStringLiteral("ActivityAddOrEditPersonGroup"),
                       .readSql = QStringLiteral(
                           "SELECT name, emoji FROM person_group WHERE person_group_id = ? AND remove = 0 LIMIT 1"),
                       .nameLabel = QStringLiteral("عنوان گروه اشخاص"),
                       .nameIcon = MyIcons::Kind::Badge,
                       .deleteIcon = MyIcons::Kind::Close,
                       .deleteName = "deleteGroupButton",
                       .addTitle = QStringLiteral("افزودن گروه اشخاص"),
                       .editTitle = QStringLiteral("ویرایش گروه اشخاص"),
                       .emptyText = QStringLiteral("نام گروه وارد نشده است."),
                       .roomBelow = 30},
                      parent)
{ }

// Reports success whenever saveGroup() returns; a failure can leave here only as an exception,
// which is not caught at this point.
bool ActivityAddOrEditPersonGroup::store()
{
    PersonEditing::saveGroup(m_id, m_name->text(), m_emoji->text());
    return true;
}

void ActivityAddOrEditPersonGroup::removeStored() { PersonGroup::remove(m_id); }
