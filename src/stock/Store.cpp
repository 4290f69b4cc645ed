#include "stock/Store.h"

#include "db/TableTail.h"

QList<Colume> Store::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {PHONE, TEXT_DEFAULT},
        {ADDRESS, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
