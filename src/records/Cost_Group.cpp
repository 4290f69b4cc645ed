/*
 * Defines the cost group table and looks up or soft-deletes a group by its business id.
 */
#include "records/Cost_Group.h"

#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"

QList<Colume> Cost_Group::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// An id of 0 means no group and is answered without a query.
QString Cost_Group::getName(qint64 id) { return id == 0 ? QString() : Tables::getStringValue(TABLE, NAME, id); }

void Cost_Group::remove(qint64 id) { DB::softDelete(TABLE, {{ID, id}}, true); }

RecordKind Cost_Group::kind() { return RecordKind::synced(9); }
