#include "person/PersonGroup.h"

#include "db/TableTail.h"

QList<Colume> PersonGroup::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {TYPE, TEXT_DEFAULT},
        {PARENT, TEXT_DEFAULT},
        {EMOJI, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}
