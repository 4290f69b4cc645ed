#pragma once

#include "db/DB.h"
#include "db/KeyValue.h"
#include "db/Tables.h"

#include <QString>

// Small reads and writes of one record's row by its business id, shared by the record classes.
namespace RecordRow {

// The column's text, or `fallback` where it is empty (no row, NULL, or "").
inline QString textOr(const QString &table, const QString &column, qint64 id, const QString &fallback)
{
    const QString text = Tables::getStringValue(table, column, id);
    return text.isEmpty() ? fallback : text;
}

// A user's save of one record: a new one is inserted with its business id first, an existing
// one updated in place.
inline void save(const QString &table, const QString &idColumn, qint64 id, bool isNew, KeyValues row)
{
    if (isNew) {
        row.prepend({idColumn, id});
        DB::insert(table, row, true);
    } else {
        DB::update(table, row, {{idColumn, id}}, true);
    }
}

} // namespace RecordRow
