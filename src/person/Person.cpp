#include "person/Person.h"

#include "db/TableTail.h"

QList<Colume> Person::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {SELL, TEXT_DEFAULT},
        {BUY, TEXT_DEFAULT},
        {PAY, TEXT_DEFAULT},
        {RECEIVE, TEXT_DEFAULT},
        {BACK_FROM_SELL, TEXT_DEFAULT},
        {BACK_FROM_BUY, TEXT_DEFAULT},
        {PHONE, TEXT_DEFAULT},
        {ADDRESS, TEXT_DEFAULT},
        {POSTAL_CODE, TEXT_DEFAULT},
        {PERSON_GROUP, TEXT_DEFAULT},
        {BIRTHDAY, TEXT_DEFAULT},
        {CODE_SHENASE_MELI, TEXT_DEFAULT},
        {CODE_EGHTESADI, TEXT_DEFAULT},
        {LOCATION, TEXT_DEFAULT},
        {LINK, TEXT_DEFAULT},
        {VIEW, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
