#include "product/ProductCategory.h"

#include "db/TableTail.h"

QList<Colume> ProductCategory::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {EMOJI, TEXT_DEFAULT},
        {TYPE, INTEGER},
        {PARENT, INTEGER},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}
