#include "product/AttributeStruct.h"

#include <stdexcept>

namespace {

qint64 member(const JsonValue &object, const QString &name)
{
    for (const auto &[key, value] : object.members()) {
        if (key != name)
            continue;
        if (value.isNull())
            return 0;
        if (value.kind() != JsonValue::Int)
            throw std::runtime_error("an attribute pair member is not an integer");
        return value.toInt();
    }
    return 0;
}

} // namespace

JsonValue AttributeStruct::toMap() const
{
    return JsonValue::object({{QStringLiteral("a"), JsonValue(a)}, {QStringLiteral("b"), JsonValue(b)}});
}

AttributeStruct AttributeStruct::fromJson(const JsonValue &object)
{
    if (object.kind() != JsonValue::Object)
        throw std::runtime_error("an attribute pair is not a JSON object");
    return AttributeStruct{member(object, QStringLiteral("a")), member(object, QStringLiteral("b"))};
}

QString AttributeStruct::encode(const QList<AttributeStruct> &pairs)
{
    QList<JsonValue> items;
    items.reserve(pairs.size());
    for (const AttributeStruct &p : pairs)
        items.append(p.toMap());
    return JsonValue::array(items).encode();
}

QString AttributeStruct::repairKeys(const QString &text)
{
    // The old member names first: the quoting below turns every letter "a" into "\"a\"",
    // which would break a text still holding "attribute_id" or "value_id". Rows with the old
    // names keep arriving by synchronisation after the start-up rewrite.
    QString t = text;
    t.replace(QStringLiteral("\"attribute_id\""), QStringLiteral("\"a\""))
        .replace(QStringLiteral("\"value_id\""), QStringLiteral("\"b\""))
        .replace(QStringLiteral("attribute_id"), QStringLiteral("a"))
        .replace(QStringLiteral("value_id"), QStringLiteral("b"));
    // Unquoted member names ({a: 1, b: 12}) of the oldest rows.
    if (t.contains(QLatin1Char('a')) && !t.contains(QStringLiteral("\"a\"")))
        t.replace(QLatin1Char('a'), QStringLiteral("\"a\"")).replace(QLatin1Char('b'), QStringLiteral("\"b\""));
    return t;
}

QList<AttributeStruct> AttributeStruct::decode(const QString &text)
{
    JsonValue doc;
    if (!parseJson(repairKeys(text), doc))
        throw std::runtime_error("the attribute pairs are not valid JSON");
    if (doc.kind() != JsonValue::Array)
        throw std::runtime_error("the attribute pairs are not a JSON array");
    QList<AttributeStruct> pairs;
    for (const JsonValue &item : doc.items())
        pairs.append(fromJson(item));
    return pairs;
}
