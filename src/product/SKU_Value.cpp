/*
 * Describes the sku_value table, one row per value of an attribute, and looks up a value's name
 * and colour code by id. Variants refer to these rows by id only, so a renamed value shows its new
 * name on them.
 */
#include "product/SKU_Value.h"

#include "db/DB.h"
#include "db/TableTail.h"

QList<Colume> SKU_Value::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {SKU_ATTRIBUTE_ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {COLOR_CODE, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

QString SKU_Value::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

QString SKU_Value::getColor(qint64 id) { return Tables::getStringValue(TABLE, COLOR_CODE, id); }

void SKU_Value::remove(qint64 id) { DB::softDelete(TABLE, {KeyValue(ID, id)}, true); }
