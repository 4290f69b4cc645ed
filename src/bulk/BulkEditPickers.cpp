/*
 * Turns the id texts stored in a grid's group, tags and attributes cells into the names shown
 * there, converts tags and attributes between text and list, and reads from the database what the
 * pickers can offer. Ids are parsed with Test::tInt, and an id below 1 counts as no id in every
 * one of these texts. The choice lists query their records in bulk and sort them in memory under
 * their parent by hash. A failed statement gives an empty list, so a picker then has fewer choices
 * and sees no exception from _select.
 */
#include "bulk/BulkEditPickers.h"
#include "bulk/BulkQueryRows.h"

#include "core/JsonText.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/SKU_Attribute.h"
#include "product/SKU_Value.h"

#include <QHash>
#include <QStringList>

#include <exception>

namespace {

// The text of a JSON member as Test::tInt reads it: a number as written, a string as it is.
QString bulkEditPickersText(const JsonValue &v)
{
    // A string gives its bare text and any other value its written form, so "5" and 5 both reach
    // Test::tInt as the same characters. A value that has no number text, such as true or a nested
    // list, is passed on as its JSON encoding.
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Null:
        return QStringLiteral("null");
    default:
        return v.numberText().isEmpty() ? v.encode() : v.numberText();
    }
}

// The first member of that name wins when the name repeats. Null means that there is none, which
// decodeAttrs reads as id 0 and so drops the pair.
const JsonValue *bulkEditPickersMember(const JsonValue &object, const QString &name)
{
    for (const auto &member : object.members()) {
        if (member.first == name)
            return &member.second;
    }
    return nullptr;
}

} // namespace

// "3|7" looks up both names, while "3" alone leaves the sub-group id at 0. The sub-group's name is
// shown only behind a main name: "0|7" gives the empty text even if group 7 has a name.
QString BulkEditPickers::groupSummary(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char('|'));
    const qint64 mainId = Test::tInt(parts.value(0));
    const qint64 subId = parts.size() > 1 ? Test::tInt(parts.at(1)) : 0;
    const QString mainName = mainId >= 1 ? ProductCategory::getName(mainId) : QString();
    const QString subName = subId >= 1 ? ProductCategory::getName(subId) : QString();
    if (mainName.isEmpty())
        return QString();
    if (!subName.isEmpty())
        return mainName + QStringLiteral(" / ") + subName;
    return mainName;
}

// Splitting "#3#7#" gives empty parts at both ends, which the id check drops. An id that is
// repeated is named twice here, unlike in tagIds, which keeps each one once.
QString BulkEditPickers::tagsSummary(const QString &value)
{
    QStringList names;
    for (const QString &part : value.split(QLatin1Char('#'))) {
        const qint64 id = Test::tInt(part);
        if (id <= 0)
            continue;
        const QString name = ProductCategory::getName(id);
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(" ، "));
}

// Only the value half of each pair is looked up; the attribute's own name does not appear in the
// cell.
QString BulkEditPickers::attrsSummary(const QString &value)
{
    QStringList names;
    for (const auto &pair : decodeAttrs(value)) {
        const QString name = SKU_Value::getName(pair.second);
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(" ، "));
}

BulkEditPickers::Attrs BulkEditPickers::decodeAttrs(const QString &text)
{
    Attrs out;
    if (text.trimmed().isEmpty())
        return out;
    JsonValue root;
    if (!parseJson(text, root) || root.kind() != JsonValue::Array)
        return out;
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    for (const JsonValue &item : root.items()) {
        if (item.kind() != JsonValue::Object)
            break;
        const JsonValue *av = bulkEditPickersMember(item, a);
        const JsonValue *bv = bulkEditPickersMember(item, b);
        // A missing member counts as 0, so an object without "a" or "b" fails the check below and
        // is passed over without ending the walk.
        const qint64 attributeId = av ? Test::tInt(bulkEditPickersText(*av)) : 0;
        const qint64 valueId = bv ? Test::tInt(bulkEditPickersText(*bv)) : 0;
        if (attributeId < 1 || valueId < 1)
            continue;
        bool found = false;
        // The search runs over the list and not a hash because the order of the text has to
        // survive. The pairs 3→7, 4→1, 3→9 come out as 3→9, 4→1.
        for (auto &pair : out) {
            if (pair.first == attributeId) {
                pair.second = valueId;
                found = true;
                break;
            }
        }
        if (!found)
            out.append({attributeId, valueId});
    }
    return out;
}

// Both halves are whole numbers, so the text can be put together by hand with nothing to escape,
// and decodeAttrs reads it back to the same pairs as long as the ids are at least 1 and no
// attribute repeats.
QString BulkEditPickers::encodeAttrs(const Attrs &attrs)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < attrs.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"a\":%1,\"b\":%2}").arg(attrs.at(i).first).arg(attrs.at(i).second);
    }
    out += QLatin1Char(']');
    return out;
}

// Works on the one pair that holds the attribute and leaves at once, so the index is not used
// again after removeAt has shifted the list. From 3→7, a tap on value 9 gives 3→9, and a second
// tap on 9 removes the pair.
void BulkEditPickers::tapAttrValue(Attrs &attrs, qint64 attributeId, qint64 valueId)
{
    for (qsizetype i = 0; i < attrs.size(); ++i) {
        if (attrs.at(i).first != attributeId)
            continue;
        if (attrs.at(i).second == valueId)
            attrs.removeAt(i);
        else
            attrs[i].second = valueId;
        return;
    }
    attrs.append({attributeId, valueId});
}

QList<qint64> BulkEditPickers::tagIds(const QString &value)
{
    QList<qint64> ids;
    for (const QString &part : value.split(QLatin1Char('#'))) {
        const qint64 id = Test::tInt(part);
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// A separator stands on both sides of each id, so a search for "#3#" does not hit 13 or 30.
QString BulkEditPickers::encodeTags(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return QString();
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('#') + parts.join(QLatin1Char('#')) + QLatin1Char('#');
}

// A failure part way through the steps also gives an empty list, not the rows read so far. Callers
// cannot tell a failed statement from one without rows.
QList<QVariantMap> BulkEditPickers::_select(const QString &sql)
{
    try {
        SqlStatement st = DB::db().prepareOnce(sql);
        return bulkQueryRows(st);
    } catch (const std::exception &) {
        return {};
    }
}

QString BulkEditPickers::chipLabel(const QString &emoji, const QString &name)
{
    const QString e = emoji.trimmed();
    return e.isEmpty() ? name : e + QLatin1Char(' ') + name;
}

namespace {

BulkEditPickers::Choice bulkEditPickersChoice(const QVariantMap &row)
{
    BulkEditPickers::Choice c;
    c.id = Test::tInt(row.value(QStringLiteral("product_category_id")).toString());
    c.name = row.value(QStringLiteral("name")).toString();
    c.emoji = row.value(QStringLiteral("emoji")).toString();
    return c;
}

} // namespace

// Two statements are enough for the whole tree: the subs are first gathered by parent id, then
// each main takes its own. A sub whose parent is not among the live mains does not appear.
QList<BulkEditPickers::GroupChoice> BulkEditPickers::groupChoices()
{
    const QList<QVariantMap> mains = _select(
        QStringLiteral("SELECT product_category_id,name,emoji FROM product_category WHERE remove = 0 AND type = 1"));
    const QList<QVariantMap> subs = _select(QStringLiteral(
        "SELECT product_category_id,name,emoji,parent FROM product_category WHERE remove = 0 AND type = 2"));
    QHash<qint64, QList<Choice>> byParent;
    for (const QVariantMap &row : subs) {
        const QVariant parent = row.value(QStringLiteral("parent"));
        // A parent without a valid value is filed under 0, beside those whose parent is really 0.
        const QString parentText = parent.isValid() ? parent.toString() : QStringLiteral("0");
        byParent[Test::tInt(parentText)].append(bulkEditPickersChoice(row));
    }
    QList<GroupChoice> out;
    for (const QVariantMap &row : mains) {
        GroupChoice g;
        g.main = bulkEditPickersChoice(row);
        // value() gives an empty list for a main without subs and, unlike operator[], adds no
        // entry to the hash.
        g.subs = byParent.value(g.main.id);
        out.append(g);
    }
    return out;
}

QList<BulkEditPickers::Choice> BulkEditPickers::tagChoices()
{
    QList<Choice> out;
    for (const QVariantMap &row : _select(QStringLiteral(
             "SELECT product_category_id,name,emoji FROM product_category WHERE remove = 0 AND type = 3")))
        out.append(bulkEditPickersChoice(row));
    return out;
}

// The product's variables text decides which attributes appear and in what order. An attribute
// without live values is still listed, with an empty list of values.
QList<BulkEditPickers::AttributeChoice> BulkEditPickers::attributeChoices(qint64 productId)
{
    QList<qint64> ids;
    for (const QString &part : Product::getVariables(productId).split(QLatin1Char('#'))) {
        const qint64 id = Test::tInt(part);
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    QList<AttributeChoice> out;
    // Leaves before the statement is built, since its IN list would have nothing in it.
    if (ids.isEmpty())
        return out;
    QStringList idTexts;
    for (qint64 id : ids)
        idTexts.append(QString::number(id));
    // The ids are whole numbers written by this routine, never text from outside.
    const QList<QVariantMap> rows = _select(QStringLiteral("SELECT sku_value_id,name,color_code,sku_attribute_id "
                                                           "FROM sku_value WHERE remove = 0 AND sku_attribute_id IN (")
                                            + idTexts.join(QLatin1Char(',')) + QLatin1Char(')'));
    QHash<qint64, QList<Choice>> byAttribute;
    for (const QVariantMap &row : rows) {
        Choice c;
        c.id = Test::tInt(row.value(QStringLiteral("sku_value_id")).toString());
        c.name = row.value(QStringLiteral("name")).toString();
        c.color = row.value(QStringLiteral("color_code")).toString();
        byAttribute[Test::tInt(row.value(QStringLiteral("sku_attribute_id")).toString())].append(c);
    }
    // Walks the ids and not the hash, whose order is undefined. Type 1 is what marks an attribute
    // as a colour.
    for (qint64 id : ids) {
        AttributeChoice a;
        a.id = id;
        a.name = SKU_Attribute::getName(id);
        a.isColor = SKU_Attribute::getType(id) == 1;
        a.values = byAttribute.value(id);
        out.append(a);
    }
    return out;
}
