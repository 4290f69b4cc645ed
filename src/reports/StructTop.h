#pragma once

#include "core/Decimal.h"

#include <QString>

// One row of a ranking: a person, a product or a variant, with what it added up to and how many
// documents or movement rows are behind it.
struct StructTop
{
    qint64 id = 0; // person or product id
    QString name;
    QString amount; // the total as shown, with the currency or the product's unit
    Decimal total;
    qint64 count = 0;
    qint64 skuId = 0; // the variant, 0 for none
};
