/*
 * Declares the columns of the draft cheque table. Amounts and dates are text, while ids and the
 * passed state are integers.
 */
#include "treasury/Cheque_Draft.h"

#include "db/TableTail.h"

QList<Colume> Cheque_Draft::first_columes() const
{
    QList<Colume> columns{
        {ID, INTEGER_PRIMARY_KEY},
        {PARENT_ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {BUY_SELL_ID, INTEGER},
        {CHEQUE_NUMBER, TEXT_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {BANK_NAME, TEXT_DEFAULT},
        {PAYER_ID, INTEGER},
        {RECEIVER_ID, INTEGER},
        {TRANSFER_TO_ID, INTEGER},
        {PAY_FOR, TEXT_DEFAULT},
        {AMOUNT, TEXT_DEFAULT},
        {TRANSFER_DATE_TIME, TEXT_DEFAULT},
        {DUE_DATE, TEXT_DEFAULT},
        {IS_PASSED, INTEGER},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    // Called last, so the shared closing columns come after the cheque's own.
    TableTail::append(columns, *this, TableTail::Year);
    return columns;
}
