/*
 * Writes a product group with its sub-groups, or a tag, into the one category table, where the
 * type column tells the three kinds apart. An id above 0 updates the stored row without touching
 * its type, and other ids insert a new one.
 */
#include "product/CategoryEditing.h"

#include "db/DB.h"
#include "product/ProductCategory.h"

namespace CategoryEditing {

namespace {
using PC = ProductCategory;

void insertSub(qint64 groupId, const QString &name)
{
    DB::insert(PC::TABLE, {{PC::TYPE, PC::SubGroup}, {PC::PARENT, groupId}, {PC::NAME, name}}, true);
}
} // namespace

// Sub-groups missing from rows stay as they are, since nothing is deleted here.
qint64 saveGroup(qint64 groupId, const QString &name, const QList<SubRow> &rows)
{
    Transaction unit;
    qint64 id = groupId;
    if (id > 0) {
        DB::update(PC::TABLE, {{PC::NAME, name}}, {{PC::ID, id}}, true);
        for (const SubRow &r : rows) {
            if (r.id != 0)
                DB::update(PC::TABLE, {{PC::NAME, r.name}}, {{PC::ID, r.id}}, true);
            else
                insertSub(id, r.name);
        }
    } else {
        // The group goes in first because its new id is the parent of the rows below. Ids in the
        // rows are ignored here, so the rows of a copied group become new sub-groups.
        id = DB::insert(PC::TABLE, {{PC::TYPE, PC::MainGroup}, {PC::NAME, name}}, true);
        for (const SubRow &r : rows)
            insertSub(id, r.name);
    }
    unit.commit();
    return id;
}

qint64 saveTag(qint64 tagId, const QString &name, const QString &emoji)
{
    if (tagId > 0) {
        DB::update(PC::TABLE, {{PC::NAME, name}, {PC::EMOJI, emoji}}, {{PC::ID, tagId}}, true);
        return tagId;
    }
    return DB::insert(PC::TABLE, {{PC::TYPE, PC::Tag}, {PC::NAME, name}, {PC::EMOJI, emoji}}, true);
}

} // namespace CategoryEditing
