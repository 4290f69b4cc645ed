/*
 * Builds the payment draft table's column list, its own columns first and then the tail chosen by
 * the flags; AMOUNT and OFF are text, so their digits do not pass through floating point.
 */
#include "treasury/Pay_Recive_Draft.h"

#include "db/TableTail.h"

QList<Colume> Pay_Recive_Draft::first_columes() const
{
    QList<Colume> columns{
        {ID, INTEGER_PRIMARY_KEY},
        {PARENT_ID, INTEGER},
        {BUY_SELL_ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {PAYER_ID, INTEGER},
        {RECEIVER_ID, INTEGER},
        {AMOUNT, TEXT_DEFAULT},
        {OFF, TEXT_DEFAULT},
        {METHOD, TEXT_DEFAULT},
        {IS_MARKETER, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}
