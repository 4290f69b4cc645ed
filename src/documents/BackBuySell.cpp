/*
 * Lists the columns of one table: a row key, a business id, buyer and seller ids and text fields,
 * then the bookkeeping columns with must_update and year.
 */
#include "documents/BackBuySell.h"

#include "db/TableTail.h"

QList<Colume> BackBuySell::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {BUYER_ID, INTEGER},
        {SELLER_ID, INTEGER},
        {AMOUNT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}
