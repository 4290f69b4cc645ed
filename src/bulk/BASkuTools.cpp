/*
 * Turns the attribute values chosen for a product into variant combinations, and translates
 * between the stored attributes text and readable labels. combos and comboCount walk the same
 * choice by the same skipping rules, one building the combinations and the other only multiplying
 * sizes, so a dialog can show a total without building anything. Lists for the dialogs come
 * through _select, while single names and types come from the catalogue classes. The functions
 * share no state, and the database and catalogue reads here catch standard exceptions, log them
 * and fall back to an empty result or 0.
 */
#include "bulk/BASkuTools.h"

#include "bulk/BulkEditPickers.h"
#include "bulk/BulkQueryRows.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/AttributeStruct.h"
#include "product/SKU_Attribute.h"
#include "product/SKU_Value.h"

#include <QDebug>

#include <exception>

namespace {

// Shared by combos and labelOf, so a label made during generation reads the same as one rebuilt
// later from the stored text.
const QString baSkuToolsJoin = QStringLiteral(" \u060C ");

// A missing column and a database NULL both come out as 0, so callers need no check of their own.
qint64 baSkuToolsInt(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isValid() && !v.isNull() ? Test::tInt(v.toString()) : 0;
}

} // namespace

// With attributes 1 and 3, where 1 has values 14, 15 and 3 has 40, 41, 42, the order is 14/40,
// 14/41, 14/42, 15/40, 15/41, 15/42; a limit of 4 stops after 15/40.
QList<BASkuCombo> BASkuTools::combos(const QList<qint64> &attributeIds, const Chosen &chosen, qint64 limit)
{
    QList<BASkuCombo> out;
    if (limit <= 0)
        return out;
    // The attributes that take part, each with its values; the combinations are counted off
    // like the digits of a number, the last attribute turning fastest, so only the first
    // `limit` of them are ever built.
    QList<qint64> ids;
    QList<QList<qint64>> values;
    for (qint64 id : attributeIds) {
        const QList<qint64> v = chosen.value(id);
        // Skipping empty lists keeps every digit's starting index 0 valid below, and skipping a
        // repeated id keeps one pair per attribute in a combination.
        if (v.isEmpty() || ids.contains(id))
            continue;
        ids.append(id);
        values.append(v);
    }
    // Without this return the loop below would still run once and give a single combination with
    // no attributes.
    if (ids.isEmpty())
        return out;
    // The names are looked up once per value, not once per combination.
    QList<QStringList> names;
    for (const QList<qint64> &v : values) {
        QStringList n;
        for (qint64 valueId : v)
            n.append(valueName(valueId));
        names.append(n);
    }
    QList<int> digit(ids.size(), 0);
    while (qint64(out.size()) < limit) {
        Attrs attrs;
        QStringList label;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            attrs.append({ids[i], values[i][digit[i]]});
            // A value whose name is blank keeps its pair in the attributes text and is left out of
            // the label only.
            if (!names[i][digit[i]].isEmpty())
                label.append(names[i][digit[i]]);
        }
        out.append({encodeAttrs(attrs), label.join(baSkuToolsJoin)});
        qsizetype i = ids.size() - 1;
        // The carry: with sizes 2 and 3, digits (0,2) roll the last one over to 0 and raise the
        // first, giving (1,0). From (1,2) both roll over, i reaches -1 and the counting ends.
        while (i >= 0 && ++digit[i] == values[i].size()) {
            digit[i] = 0;
            --i;
        }
        if (i < 0)
            break;
    }
    return out;
}

quint64 BASkuTools::comboCount(const QList<qint64> &attributeIds, const Chosen &chosen)
{
    // Zero doubles as "no attribute counted yet"; sizes of 0 are skipped, so the product can't
    // fall back to it later.
    quint64 count = 0;
    QList<qint64> seen;
    for (qint64 id : attributeIds) {
        const quint64 n = quint64(chosen.value(id).size());
        if (n == 0 || seen.contains(id))
            continue;
        seen.append(id);
        // The first size is taken as it is, later ones multiply: sizes 2, 3 and 4 give 24.
        // Dividing the maximum by n before multiplying finds an overflow without causing one.
        if (count == 0)
            count = n;
        else if (count > std::numeric_limits<quint64>::max() / n)
            return std::numeric_limits<quint64>::max();
        else
            count *= n;
    }
    return count;
}

QList<QVariantMap> BASkuTools::_select(const QString &sql, const QVariantList &values)
{
    try {
        SqlStatement st = DB::db().prepareOnce(sql);
        // Statement parameters are numbered from 1, list positions from 0.
        for (qsizetype i = 0; i < values.size(); ++i)
            st.bindValue(int(i) + 1, values[i], SqlStatement::Form::Sql);
        return bulkQueryRows(st);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BASkuTools query : ") + QString::fromUtf8(e.what());
        return {};
    }
}

// An attribute without live values has no entry in the result, so look it up with value() or
// contains() and don't expect an empty list under its id.
QHash<qint64, QList<BASkuValue>> BASkuTools::valuesOf(const QList<qint64> &attributeIds)
{
    QHash<qint64, QList<BASkuValue>> out;
    if (attributeIds.isEmpty())
        return out;
    QStringList marks;
    QVariantList values;
    // One placeholder per id keeps the marks and the bound values equal in number. A repeated id
    // does no harm, since IN matches a row once.
    for (qint64 id : attributeIds) {
        marks.append(QStringLiteral("?"));
        values.append(id);
    }
    const QList<QVariantMap> rows =
        _select(QStringLiteral("SELECT sku_value_id,name,color_code,sku_attribute_id FROM sku_value "
                               "WHERE remove = 0 AND sku_attribute_id IN (")
                    + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                values);
    for (const QVariantMap &row : rows) {
        BASkuValue v;
        v.sku_value_id = baSkuToolsInt(row, "sku_value_id");
        v.name = row.value(QStringLiteral("name")).toString();
        v.color_code = row.value(QStringLiteral("color_code")).toString();
        v.sku_attribute_id = baSkuToolsInt(row, "sku_attribute_id");
        out[v.sku_attribute_id].append(v);
    }
    return out;
}

QList<BASkuAttribute> BASkuTools::allAttributes()
{
    QList<BASkuAttribute> out;
    for (const QVariantMap &row :
         _select(QStringLiteral("SELECT sku_attribute_id,name,type FROM sku_attribute WHERE remove = 0"))) {
        BASkuAttribute a;
        a.sku_attribute_id = baSkuToolsInt(row, "sku_attribute_id");
        a.name = row.value(QStringLiteral("name")).toString();
        a.type = baSkuToolsInt(row, "type");
        out.append(a);
    }
    return out;
}

QString BASkuTools::encodeAttrs(const Attrs &attrs)
{
    if (attrs.isEmpty())
        return QString();
    QList<AttributeStruct> pairs;
    for (const auto &[a, b] : attrs)
        pairs.append({a, b});
    return AttributeStruct::encode(pairs);
}

BASkuTools::Attrs BASkuTools::decodeAttrs(const QString &text)
{
    // The bulk editor reads the same text by the same rules.
    return BulkEditPickers::decodeAttrs(text);
}

QString BASkuTools::labelOf(const Attrs &attrs)
{
    QStringList names;
    for (const auto &pair : attrs) {
        // One catalogue look-up per pair. combos keeps its own table of names instead, so a change
        // to the joining or skipping here has to be made there too.
        const QString name = valueName(pair.second);
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(baSkuToolsJoin);
}

QString BASkuTools::summary(const QString &text) { return labelOf(decodeAttrs(text)); }

QString BASkuTools::attributeName(qint64 attributeId)
{
    try {
        return SKU_Attribute::getName(attributeId);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BASkuTools query : ") + QString::fromUtf8(e.what());
        return QString();
    }
}

qint64 BASkuTools::attributeType(qint64 attributeId)
{
    try {
        return SKU_Attribute::getType(attributeId);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BASkuTools query : ") + QString::fromUtf8(e.what());
        return 0;
    }
}

QString BASkuTools::valueName(qint64 valueId)
{
    try {
        return SKU_Value::getName(valueId);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BASkuTools query : ") + QString::fromUtf8(e.what());
        return QString();
    }
}

QString BASkuTools::countText(quint64 count)
{
    // No choice gives a prompt to pick at least one value instead of a count of zero.
    if (count == 0)
        return QStringLiteral("حداقل یک مقدار از یکی از ویژگی‌ها انتخاب کنید.");
    return QString::number(count) + QStringLiteral(" تنوع ایجاد می‌شود");
}
