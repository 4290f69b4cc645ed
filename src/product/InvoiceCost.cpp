#include "product/InvoiceCost.h"

#include "db/TableTail.h"

QList<Colume> InvoiceCost::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
