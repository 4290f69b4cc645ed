#include "product/Product.h"

#include "db/TableTail.h"

QList<Colume> Product::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_CODE, TEXT_DEFAULT},
        {IS_ADVANCED_PRODUCT, INTEGER_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {TYPE, INTEGER_DEFAULT},
        {FORMULA, TEXT_DEFAULT},
        {MAIN_GROUP, TEXT_DEFAULT},
        {SUB_GROUP, TEXT_DEFAULT},
        {TAGS, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {UNIT_SUB, TEXT_DEFAULT},
        {BUY_PRICE, TEXT_DEFAULT},
        {SELL_PRICE, TEXT_DEFAULT},
        {SELL_PRICE2, TEXT_DEFAULT},
        {BUY_PRICE_SUB, TEXT_DEFAULT},
        {SELL_PRICE_SUB, TEXT_DEFAULT},
        {SELL_PRICE_SUB2, TEXT_DEFAULT},
        {ZARIB, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {VARIABLES, TEXT_DEFAULT},
        {BAR_CODE, TEXT_DEFAULT},
        {MIN_EXPIRE, TEXT_DEFAULT},
        {MIN_INVENTORY, TEXT_DEFAULT},
        {TAX, TEXT_DEFAULT},
        {WEIGHT, TEXT_DEFAULT},
        {HEIGHT, TEXT_DEFAULT},
        {WIDTH, TEXT_DEFAULT},
        {LENGTH, TEXT_DEFAULT},
        {ARCHIVE, INTEGER_DEFAULT},
        {ONLINE_OFF, TEXT_DEFAULT},
        {IS_ONLINE, INTEGER},
        {ONLINE_INFO, TEXT_DEFAULT},
        {ONLINE_KEY_VALUE, TEXT_DEFAULT},
        {VIEW, INTEGER_DEFAULT},
        {LINK, TEXT_DEFAULT},
        {DETAILS, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
