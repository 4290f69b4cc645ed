#include "records/Catalog.h"

#include "db/RecordKind.h"
#include "db/TableTail.h"

QList<Colume> Catalog::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {TITLE, TEXT_DEFAULT},
        {CONTENT, TEXT_DEFAULT},
        {IS_ONLINE, INTEGER_DEFAULT},
        {PRICE_ID, INTEGER_DEFAULT},
        {SHOW_ONLY_AVAILABLE_GOODS, INTEGER_DEFAULT},
        {ORDER_UNAVAILABLE_GOODS, INTEGER_DEFAULT},
        {INVENTORY_UNLIMIT, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}

RecordKind Catalog::kind()
{
    RecordKind k = RecordKind::synced(24);
    k.views = {{QStringLiteral("ActivityViewCatalog"), QStringLiteral("مشاهده کاتالوگ"), QStringLiteral("کاتالوگ با موفقیت")}};
    return k;
}
