#include "records/Deposit.h"

#include "db/RecordKind.h"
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

RecordKind Deposit::kind()
{
    RecordKind k = RecordKind::synced(12, 6);
    k.views = {{QStringLiteral("ActivityViewDeposit"), QStringLiteral("مشاهده واریز"), QStringLiteral("واریز با موفقیت")}};
    k.unRemoveParents = {{QStringLiteral("person_id"), QStringLiteral("person")},
                         {QStringLiteral("fund_acc_id"), QStringLiteral("fund_acc")}};
    return k;
}
