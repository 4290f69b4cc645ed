#pragma once

// Production formula rows and the stored formula of a product or variant, for the tests.

#include "TestAccount.h"

#include "records/ListStruct.h"

namespace productiontest {

inline ListStruct line(qint64 product, qint64 sku, qint64 service, double fee, double count)
{
    ListStruct l;
    l.product_id = product;
    l.sku_id = sku;
    l.service_id = service;
    l.fee = fee;
    l.count = count;
    return l;
}

// The `formula` column of a product or variant row ("product" or "sku").
inline QString formulaOf(const QString &table, qint64 id)
{
    return testdb::row(table, QStringLiteral("%1_id = %2").arg(table).arg(id))
        .value(QStringLiteral("formula"))
        .toString();
}

} // namespace productiontest
