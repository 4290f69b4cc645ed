/*
 * Turns short calls into database rows: the helpers put together the columns for one table and
 * pass them to a shared insert wrapper, whose result they return. The caller picks the ids, so a
 * later row can refer to an earlier one by a known number.
 */
#pragma once

// Stores, products and movement rows written straight into a signed-in test account.

#include "TestAccount.h"

#include "db/DB.h"

namespace stocktest {

inline qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

inline qint64 store(qint64 id, const QString &name = QStringLiteral("انبار"))
{
    return put(QStringLiteral("store"), {{QStringLiteral("store_id"), id}, {QStringLiteral("name"), name}});
}

inline qint64 product(qint64 id, bool advanced = false, double zarib = 0)
{
    return put(QStringLiteral("product"), {{QStringLiteral("product_id"), id},
                                           {QStringLiteral("name"), QStringLiteral("کالا ") + QString::number(id)},
                                           {QStringLiteral("is_advanced_product"), qint64(advanced ? 1 : 0)},
                                           {QStringLiteral("zarib"), zarib}});
}

inline qint64 sku(qint64 id, qint64 productId)
{
    return put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), id}, {QStringLiteral("product_id"), productId}});
}

// One movement row; `extra` adds or overrides columns.
inline qint64 move(qint64 productId, qint64 storeId, double in, double out, KeyValues extra = {})
{
    KeyValues v{{QStringLiteral("product_id"), productId},
                {QStringLiteral("store_id"), storeId},
                {QStringLiteral("input"), in},
                {QStringLiteral("output"), out},
                {QStringLiteral("date_time"), QStringLiteral("1404/01/01 10:00:00")}};
    for (const KeyValue &kv : extra) {
        // The default is dropped before the new value is appended, so a column never appears twice
        // in the insert. Passing a date_time in `extra`, for example, leaves five columns with the
        // caller's date, while passing fee makes six.
        v.removeIf([&](const KeyValue &old) { return old.name == kv.name; });
        v.append(kv);
    }
    return put(QStringLiteral("in_out"), v);
}

} // namespace stocktest
