#include "product/SKU.h"

#include "db/TableTail.h"

QList<Colume> SKU::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {TYPE, INTEGER_DEFAULT},
        {FORMULA, TEXT_DEFAULT},
        {SKU_CODE, TEXT_DEFAULT},
        {ATTRIBUTES, TEXT_DEFAULT},
        {BUY_PRICE, TEXT_DEFAULT},
        {SELL_PRICE, TEXT_DEFAULT},
        {SELL_PRICE2, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {BAR_CODE, TEXT_DEFAULT},
        {MIN_EXPIRE, TEXT_DEFAULT},
        {MIN_INVENTORY, TEXT_DEFAULT},
        {WEIGHT, TEXT_DEFAULT},
        {HEIGHT, TEXT_DEFAULT},
        {WIDTH, TEXT_DEFAULT},
        {LENGTH, TEXT_DEFAULT},
        {IS_ONLINE, TEXT_DEFAULT},
        {ONLINE_OFF, TEXT_DEFAULT},
        {ONLINE_INFO, TEXT_DEFAULT},
        {ONLINE_KEY_VALUE, TEXT_DEFAULT},
        {ARCHIVE, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
