/*
 * Keeps product groups and sub-groups in one table, where a sub-group points to its group through
 * the parent column, and builds the "main / sub" labels shown for them.
 */
#include "product/ProductCategory.h"

#include "product/Product.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/TableTail.h"

QList<Colume> ProductCategory::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {EMOJI, TEXT_DEFAULT},
        {TYPE, INTEGER},
        {PARENT, INTEGER},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}

QString ProductCategory::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

QString ProductCategory::getEmoji(qint64 id) { return Tables::getStringValue(TABLE, EMOJI, id); }

qint64 ProductCategory::getType(qint64 id) { return Tables::getIntValue(TABLE, TYPE, id); }

QString ProductCategory::getProductGroup(qint64 mainGroup, qint64 subGroup)
{
    // With a main group "Food" and no sub-group name the text is "Food / ", which ends in a slash
    // once trimmed, so that slash is replaced.
    const QString text = getName(mainGroup) + QStringLiteral(" / ") + getName(subGroup);
    if (text.trimmed().endsWith(QLatin1Char('/')))
        return Test::replace_last(text, QStringLiteral("/"));
    return text;
}

QString ProductCategory::getGroupLongName(qint64 productId)
{
    const Product_i p = Product::getInstance(productId);
    const QString main = getName(p.MAIN_GROUP);
    // Without a main group name the result is empty, even if the sub-group has one.
    if (main.isEmpty())
        return {};
    const QString sub = getName(p.SUB_GROUP);
    return sub.isEmpty() ? main : main + QStringLiteral(" / ") + sub;
}

void ProductCategory::remove(qint64 id)
{
    // The group and its sub-groups go together: a failure leaves neither half removed.
    Transaction unit;
    DB::softDelete(TABLE, {KeyValue(ID, id)}, true);
    // Only a main group can have sub-groups, so for other types the parent column is not searched.
    if (getType(id) == MainGroup)
        DB::softDelete(TABLE, {KeyValue(PARENT, id)}, true);
    unit.commit();
}
