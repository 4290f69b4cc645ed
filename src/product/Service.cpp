#include "product/Service.h"

#include "db/TableTail.h"

QList<Colume> Service::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {FIX_PRICE, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {TAX, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
