/*
 * Describes the sku_attribute table and fills it with the default colour attribute and its values.
 * Attribute 1 and the value ids from 11 up are fixed numbers, and SKU::getAttributeChips() relies
 * on the 1 to decide which chips carry a colour.
 */
#include "product/SKU_Attribute.h"

#include "product/SKU_Value.h"

#include "db/DB.h"
#include "db/DefaultRows.h"
#include "db/TableTail.h"

QList<Colume> SKU_Attribute::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {TYPE, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// The position decides the id: green is at index 4 and becomes value 15. Putting a colour in the
// middle would shift the ids of those after it, so a new database would disagree with variants
// that already store the old ids.
QList<QPair<QString, QString>> SKU_Attribute::getColors()
{
    return {
        {QStringLiteral("سفید"), QStringLiteral("FFFFFF")},
        {QStringLiteral("مشکی"), QStringLiteral("000000")},
        {QStringLiteral("قرمز"), QStringLiteral("FF0000")},
        {QStringLiteral("آبی"), QStringLiteral("0000FF")},
        {QStringLiteral("سبز"), QStringLiteral("00FF00")},
        {QStringLiteral("زرد"), QStringLiteral("FFFF00")},
        {QStringLiteral("نارنجی"), QStringLiteral("FFBF00")},
        {QStringLiteral("بنفش"), QStringLiteral("8b008b")},
        {QStringLiteral("خاکستری"), QStringLiteral("808080")},
        {QStringLiteral("قهوه\u200cای"), QStringLiteral("8b4513")},
        {QStringLiteral("طلایی"), QStringLiteral("ffd700")},
        {QStringLiteral("نقره\u200cای"), QStringLiteral("dcdcdc")},
    };
}

void SKU_Attribute::createDefColorAttr()
{
    {
        // The query does not filter on remove, so a colour attribute the user removed is not
        // created again. The block ends the statement before the transaction starts.
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT 1 FROM sku_attribute WHERE sku_attribute_id = 1 LIMIT 1"));
        if (st.step())
            return;
    }
    // The attribute and its values belong together: if only some were stored, the check above
    // would find attribute 1 next time and never add the rest.
    Transaction unit;
    KeyValues attr{{ID, qint64(1)}, {NAME, QStringLiteral("رنگ")}, {TYPE, qint64(1)}};
    DefaultRows::addSystemUser(attr);
    DB::insert(TABLE, attr, false);
    const auto colors = getColors();
    for (qsizetype i = 0; i < colors.size(); ++i) {
        KeyValues value{{SKU_Value::ID, qint64(11 + i)},
                        {SKU_Value::ATTRIBUTE_ID, qint64(1)},
                        {SKU_Value::NAME, colors[i].first},
                        {SKU_Value::COLOR_CODE, colors[i].second}};
        DefaultRows::addSystemUser(value);
        DB::insert(SKU_Value::TABLE, value, false);
    }
    unit.commit();
}

QString SKU_Attribute::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

qint64 SKU_Attribute::getType(qint64 id) { return Tables::getIntValue(TABLE, TYPE, id); }
