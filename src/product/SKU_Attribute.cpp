#include "product/SKU_Attribute.h"

#include "db/TableTail.h"

QList<Colume> SKU_Attribute::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {TYPE, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
