#include "product/SKU_Value.h"

#include "db/TableTail.h"

QList<Colume> SKU_Value::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {SKU_ATTRIBUTE_ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {COLOR_CODE, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
