#include "records/Deposit.h"

#include "db/TableTail.h"

QList<Colume> Deposit::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {PRICE, TEXT_DEFAULT},
        {PERSON_ID, INTEGER},
        {PAY_RECIVE_ID, INTEGER},
        {CHEQUE_ID, INTEGER},
        {WITHDRAWAL_ID, INTEGER},
        {DATE_TIME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}
