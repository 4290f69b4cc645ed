#include "stock/Inventory.h"

QList<Colume> Inventory::first_columes() const
{
    return {
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_ID, INTEGER},
        {SKU_ID, INTEGER},
        {STORE_ID, INTEGER},
        {INPUT, INTEGER},
        {OUTPUT, INTEGER},
        {SUB_INPUT, INTEGER},
        {SUB_OUTPUT, INTEGER},
        {QStringLiteral("must_update"), INTEGER_DEFAULT},
    };
}
