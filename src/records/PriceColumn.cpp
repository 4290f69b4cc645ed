/*
 * Checks a price column's name against the caller's list before the database is touched.
 */
#include "records/PriceColumn.h"

#include "db/DB.h"
#include "db/Tables.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrices, "kestrova.catalog.prices")

namespace PriceColumn {

double read(const QString &table, const QStringList &allowed, qint64 id, const QString &column)
{
    if (!allowed.contains(column)) {
        qCWarning(lcPrices) << "not a price column of" << table << "- read as 0:" << column;
        return 0;
    }
    return Tables::getDoubleValue(table, column, id);
}

void write(const QString &table, const QStringList &allowed, qint64 id, const QString &column, double value)
{
    if (!allowed.contains(column)) {
        qCWarning(lcPrices) << "not a price column of" << table << "- nothing written:" << column;
        return;
    }
    // The key column is built from the table name, as service gives service_id, so this works only
    // for tables that name their business id that way.
    DB::update(table, {KeyValue(column, value)}, {KeyValue(table + QStringLiteral("_id"), id)}, true);
}

} // namespace PriceColumn
