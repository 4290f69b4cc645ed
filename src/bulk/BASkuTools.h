#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <limits>

// One variant to be made from a choice of values: its attributes text and its name suffix.
struct BASkuCombo
{
    QString attributes; // [{"a":attribute id,"b":value id},…], as sku.attributes stores it
    QString label; // the value names joined by " ، "
};

// A live value of an attribute, as the dialogs offer it.
struct BASkuValue
{
    qint64 sku_value_id = 0;
    QString name;
    QString color_code; // RRGGBB, may be empty
    qint64 sku_attribute_id = 0;
};

// A live attribute, as the attribute dialog offers it; type 1 is a colour.
struct BASkuAttribute
{
    qint64 sku_attribute_id = 0;
    QString name;
    qint64 type = 0;
};

// The attributes of advanced products in the product grid, without windows: the text of a
// variant's values, its summary, the combinations a generation makes and the lists the
// dialogs offer. The dialogs are in bulk/screens/BASkuDialogs.h.
//
// A product's choice of attributes is an id-list text ("#3#1#", BPPickers); a variant's values
// are the JSON of sku.attributes, one pair per attribute in the order of the map.
namespace BASkuTools {

// Attribute id -> value id, one value per attribute, in insertion order.
using Attrs = QList<QPair<qint64, qint64>>;
// Attribute id -> the chosen value ids, in the order they were chosen.
using Chosen = QHash<qint64, QList<qint64>>;

constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

// Every combination of the chosen values, the first attribute changing slowest; attributes
// without chosen values take no part. At most `limit` are built, the first ones of the full
// order: a grid never holds more rows than that, and the full product can run to millions.
QList<BASkuCombo> combos(const QList<qint64> &attributeIds, const Chosen &chosen, qint64 limit = kNoLimit);
// How many combinations the choice makes (0 when nothing is chosen), saturating at the largest
// 64-bit count.
quint64 comboCount(const QList<qint64> &attributeIds, const Chosen &chosen);

// The live values of the attributes, by attribute id, in the database's order; none for no ids.
QHash<qint64, QList<BASkuValue>> valuesOf(const QList<qint64> &attributeIds);
// The live attributes, in the database's order.
QList<BASkuAttribute> allAttributes();
// The rows of a read-only statement with its bound values; a failure goes to the debug log
// as "BASkuTools query : " and the error, and gives no rows.
QList<QVariantMap> _select(const QString &sql, const QVariantList &values = {});

// "" for none, else the text AttributeStruct::encode writes: [{"a":1,"b":14},{"a":3,"b":40}].
QString encodeAttrs(const Attrs &attrs);
// Tolerant: blank, not JSON or not an array give none; pairs below 1 are dropped; a later pair
// of an attribute replaces its value in place; a fault ends the walk with the pairs before it.
Attrs decodeAttrs(const QString &text);
// The value names in map order joined by " ، ", names no longer found left out; "" for none.
QString summary(const QString &text);
// The value names of a combination's values, as its label.
QString labelOf(const Attrs &attrs);

// The catalogue's names and types of one id; a missing row, or a read that fails, gives "" and 0
// (a name is drawn in a dialog or a cell, where a failure has nowhere to go).
QString attributeName(qint64 attributeId);
qint64 attributeType(qint64 attributeId);
QString valueName(qint64 valueId);

// The count line of the generation dialog.
QString countText(quint64 count);

} // namespace BASkuTools
