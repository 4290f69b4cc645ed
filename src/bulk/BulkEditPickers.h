#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// The bulk grids' fields whose values are ids of other records, as the grids store and show them:
//   group       main group id, "|", sub-group id ("0|0" for none)
//   tags        "#", the tag ids joined by "#", "#" ("" for none; "3#7#" reads the same)
//   attributes  compact JSON list of {"a": attribute id, "b": value id} ("[]" for none)
// Here are the summaries a cell shows, the attribute codec, and the lists the pickers offer;
// the picker dialogs themselves are in bulk/screens/BulkEditPickerDialogs.h.
namespace BulkEditPickers {

// Attribute id -> value id, one value per attribute, in the order of the text.
using Attrs = QList<QPair<qint64, qint64>>;

// "main / sub", the main name alone without a sub-group name, "" without a main group name.
QString groupSummary(const QString &value);
// The tag names joined by " ، "; ids without a name left out.
QString tagsSummary(const QString &value);
// The value names of the attributes joined by " ، "; "" for none or an unreadable text.
QString attrsSummary(const QString &value);

// Blank, not JSON or not a list: empty. Each object's "a" and "b" are read through Test::tInt
// of their text (so "5" and 5 are the same); pairs below 1 are skipped; a repeated attribute
// keeps its first place and takes the later value; the walk stops at an element that is not an
// object, keeping the pairs before it.
Attrs decodeAttrs(const QString &text);
// "[]" for none, else [{"a":3,"b":7},…] in map order, numbers as JSON numbers.
QString encodeAttrs(const Attrs &attrs);
// Sets or removes an attribute's value as a chip tap does: tapping the chosen value removes
// the attribute; another value replaces it in place; a new attribute goes last.
void tapAttrValue(Attrs &attrs, qint64 attributeId, qint64 valueId);

// The tag ids of a tags text (Test::tInt > 0), each once, in order.
QList<qint64> tagIds(const QString &value);
// "#3#7#" for the ids in order, "" for none.
QString encodeTags(const QList<qint64> &ids);

// The rows of a read-only statement, each a map from column name to value; a failing
// statement gives no rows.
QList<QVariantMap> _select(const QString &sql);

// A chip's text: the emoji, a blank and the name when there is an emoji, else the name.
QString chipLabel(const QString &emoji, const QString &name);

struct Choice
{
    qint64 id = 0;
    QString name;
    QString emoji;
    QString color; // a value's colour code, as stored
};

struct GroupChoice
{
    Choice main;
    QList<Choice> subs;
};

struct AttributeChoice
{
    qint64 id = 0;
    QString name;
    bool isColor = false;
    QList<Choice> values;
};

// The live main groups, each with its live sub-groups, in the database's order.
QList<GroupChoice> groupChoices();
// The live tags, in the database's order.
QList<Choice> tagChoices();
// The product's attributes (its variables text, each id once, in order) with their live values.
QList<AttributeChoice> attributeChoices(qint64 productId);

} // namespace BulkEditPickers
