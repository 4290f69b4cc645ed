#include "records/Cost.h"

#include "db/RecordKind.h"
#include "db/TableTail.h"

QList<Colume> Cost::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {COST_GROUP_ID, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {FROM_DATE, TEXT_DEFAULT},
        {TO_DATE, TEXT_DEFAULT},
        {PAY_FROM_ID, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

RecordKind Cost::kind()
{
    RecordKind k = RecordKind::synced(8, 5);
    k.views = {{QStringLiteral("ActivityViewCost"), QStringLiteral("مشاهده هزینه"), QStringLiteral("هزینه با موفقیت")}};
    return k;
}
