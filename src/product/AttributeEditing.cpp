/*
 * Lists attributes for a picker and loads and stores one attribute with its values for an editor.
 * The picker takes the list from loadAttributes, narrows it with filter and keeps its selection
 * through toggle. The editor gets its rows from read and hands them to save, which relies on the
 * row ids to tell stored values from new ones.
 */
#include "product/AttributeEditing.h"

#include "core/Test.h"
#include "db/DB.h"
#include "product/SKU_Attribute.h"
#include "product/SKU_Value.h"

namespace AttributeEditing {

// The block ends the first statement before the second is prepared.
QList<Item> loadAttributes()
{
    QList<Item> items;
    {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT sku_attribute_id, name FROM sku_attribute WHERE remove = 0 ORDER BY id"));
        while (st.step())
            items.append({Test::tInt(st.text(0)), st.text(1), {}});
    }
    SqlStatement values = DB::db().prepare(
        QStringLiteral("SELECT name FROM sku_value WHERE remove = 0 AND sku_attribute_id = ? ORDER BY id"));
    // One prepared statement serves each attribute in turn, so it is reset before the next id is
    // bound. Values "Red" and "Blue" become "Red - Blue"; an attribute without live values keeps
    // an empty summary.
    for (Item &item : items) {
        values.reset();
        values.bind(1, item.id);
        while (values.step()) {
            if (!item.summary.isEmpty())
                item.summary += QStringLiteral(" - ");
            item.summary += values.text(0);
        }
    }
    return items;
}

QList<Item> filter(const QList<Item> &items, const QString &text)
{
    if (text.isEmpty())
        return items;
    QList<Item> shown;
    for (const Item &item : items)
        if (item.name.contains(text, Qt::CaseSensitive))
            shown.append(item);
    return shown;
}

// The old position is not remembered: toggling 3 twice in [3, 5] gives [5] and then [5, 3].
void toggle(QList<qint64> &chosen, qint64 id)
{
    const qsizetype at = chosen.indexOf(id);
    if (at >= 0)
        chosen.removeAt(at);
    else
        chosen.append(id);
}

Attribute read(qint64 id)
{
    Attribute a;
    // Type 1 is the colour kind, the same number save writes for a new attribute.
    a.isColor = SKU_Attribute::getType(id) == 1;
    {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT name FROM sku_attribute WHERE sku_attribute_id = ? AND remove = 0 LIMIT 1"));
        st.bind(1, id);
        if (st.step())
            a.name = st.text(0);
    }
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT name, color_code, sku_value_id FROM sku_value WHERE sku_attribute_id = ? AND remove = 0 ORDER BY id"));
    st.bind(1, id);
    while (st.step())
        a.rows.append({st.text(0), st.text(1), Test::tInt(st.text(2))});
    return a;
}

qint64 save(qint64 id, bool isColor, const QString &name, const QList<ValueRow> &rows)
{
    Transaction unit;
    qint64 attribute = id;
    if (attribute > 0)
        DB::update(SKU_Attribute::TABLE, {{SKU_Attribute::NAME, name}}, {{SKU_Attribute::ID, attribute}}, true);
    else
        attribute = DB::insert(SKU_Attribute::TABLE,
                               {{SKU_Attribute::TYPE, isColor ? 1 : 0}, {SKU_Attribute::NAME, name}}, true);
    // A stored value that is absent from rows is left untouched, as nothing here deletes.
    for (const ValueRow &r : rows) {
        // This tests the id passed in, not the one just drawn: rows that carry ids from another
        // attribute become new values of a new attribute instead of renaming the other one's.
        if (id > 0 && r.id != 0) {
            DB::update(SKU_Value::TABLE, {{SKU_Value::NAME, r.name}, {SKU_Value::COLOR_CODE, r.color}},
                       {{SKU_Value::ID, r.id}}, true);
        } else if (!r.name.isEmpty()) {
            DB::insert(
                SKU_Value::TABLE,
                {{SKU_Value::ATTRIBUTE_ID, attribute}, {SKU_Value::NAME, r.name}, {SKU_Value::COLOR_CODE, r.color}},
                true);
        }
    }
    unit.commit();
    return attribute;
}

} // namespace AttributeEditing
