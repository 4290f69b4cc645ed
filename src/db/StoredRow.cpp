/*
 * Loads one whole table row by its business id and answers questions about its columns from
 * memory. The registry checks the table and its id column before their names are joined into the
 * SQL text, since only the id can be bound.
 */
#include "db/StoredRow.h"

#include "db/DB.h"
#include "db/TableRegistry.h"

std::optional<StoredRow> StoredRow::read(const QString &table, qint64 id)
{
    auto t = TableRegistry::require(table);
    const QString idColumn = table + QStringLiteral("_id");
    TableRegistry::requireColumn(*t, idColumn);
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + idColumn
                                       + QStringLiteral(" = ? ORDER BY rowid LIMIT 1"));
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    StoredRow row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.values.insert(st.columnName(i), st.value(i));
    return row;
}

QString StoredRow::text(const QString &column) const
{
    const QVariant v = values.value(column);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return KeyValue::doubleText(v.toDouble());
    return v.toString();
}

bool StoredRow::isInteger(const QString &column, qint64 value) const
{
    // An absent column gives an invalid QVariant, whose type is not LongLong, so the answer is
    // false even for value 0.
    const QVariant v = values.value(column);
    return v.typeId() == QMetaType::LongLong && v.toLongLong() == value;
}
