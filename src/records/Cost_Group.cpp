#include "records/Cost_Group.h"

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

RecordKind Cost_Group::kind() { return RecordKind::synced(9); }
