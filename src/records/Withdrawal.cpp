#include "records/Withdrawal.h"

#include "db/RecordKind.h"
#include "db/TableTail.h"

QList<Colume> Withdrawal::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {PRICE, TEXT_DEFAULT},
        {PERSON_ID, INTEGER},
        {PAY_RECIVE_ID, INTEGER},
        {COST_ID, INTEGER},
        {CHEQUE_ID, INTEGER},
        {DEPOSIT_ID, INTEGER},
        {DATE_TIME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

RecordKind Withdrawal::kind()
{
    RecordKind k = RecordKind::synced(13, 7);
    k.views = {{QStringLiteral("ActivityViewWithdrawal"), QStringLiteral("مشاهده برداشت"), QStringLiteral("برداشت با موفقیت")}};
    k.unRemoveParents = {{QStringLiteral("person_id"), QStringLiteral("person")},
                         {QStringLiteral("fund_acc_id"), QStringLiteral("fund_acc")}};
    return k;
}
