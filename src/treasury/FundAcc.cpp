/*
 * Lists the columns of the one table that holds both cash boxes and bank accounts, told apart by
 * TYPE.
 */
#include "treasury/FundAcc.h"

#include "db/TableTail.h"

QList<Colume> FundAcc::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {TYPE, INTEGER},
        {BANK_ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {OWNER_NAME, TEXT_DEFAULT},
        {ACCOUNT_NUMBER, TEXT_DEFAULT},
        {CARD_NUMBER, TEXT_DEFAULT},
        {SHABA_NUMBER, TEXT_DEFAULT},
        {BANK_BRANCH, TEXT_DEFAULT},
        {DEPOSIT, TEXT_DEFAULT},
        {WITHDRAWAL, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    // The tail goes on last, after the holder's own columns, with the MustUpdate option.
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
