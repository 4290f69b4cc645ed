#include "records/Order.h"

#include "db/RecordKind.h"
#include "db/TableTail.h"

QList<Colume> Order::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PERSON_ID, TEXT_DEFAULT},
        {TITLE, TEXT_DEFAULT},
        {MOBILE, TEXT_DEFAULT},
        {NOTE, TEXT_DEFAULT},
        {CONTENT, TEXT_DEFAULT},
        {ADDRESS, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}

RecordKind Order::kind() { return RecordKind::synced(22); }
