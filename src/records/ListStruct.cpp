#include "records/ListStruct.h"

#include "core/JsonText.h"
#include "core/Test.h"
#include "records/Store.h"

namespace {

// Raw control characters are not allowed in JSON strings; whitespace between values is left,
// so a formula written with line breaks between its members still reads.
QString escapeInsideStrings(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inString = false;
    bool escaped = false;
    for (const QChar c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == QLatin1Char('\\')) {
                escaped = true;
            } else if (c == QLatin1Char('"')) {
                inString = false;
            } else if (c == QLatin1Char('\t')) {
                out += QStringLiteral("\\t");
                continue;
            } else if (c == QLatin1Char('\r')) {
                out += QStringLiteral("\\r");
                continue;
            } else if (c == QLatin1Char('\n')) {
                out += QStringLiteral("\\n");
                continue;
            }
        } else if (c == QLatin1Char('"')) {
            inString = true;
        }
        out += c;
    }
    return out;
}

const JsonValue *member(const JsonValue &object, const QString &name)
{
    for (const auto &m : object.members())
        if (m.first == name)
            return &m.second;
    return nullptr;
}

// A member as the text it holds: strings as they are, numbers as written.
QString textOf(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Int:
        return v.numberText().isEmpty() ? QString::number(v.toInt()) : v.numberText();
    case JsonValue::Double:
        return v.numberText().isEmpty() ? JsonText::number(v.toDouble()) : v.numberText();
    case JsonValue::Bool:
        return JsonText::boolean(v.toBool());
    default:
        return {};
    }
}

qint64 intMember(const JsonValue &object, const QString &name)
{
    const JsonValue *v = member(object, name);
    return v ? Test::tInt(textOf(*v)) : 0;
}

double doubleMember(const JsonValue &object, const QString &name)
{
    const JsonValue *v = member(object, name);
    return v ? Test::tDouble(textOf(*v)) : 0;
}

} // namespace

ListStruct::ListStruct() : store_id(Store::defStore()) {}

QString ListStruct::encode4Production(const QList<ListStruct> &lines)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ListStruct &l = lines.at(i);
        if (i > 0)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"product_id\":") + QString::number(l.product_id)
               + QStringLiteral(",\"sku_id\":") + QString::number(l.sku_id)
               + QStringLiteral(",\"service_id\":") + QString::number(l.service_id)
               + QStringLiteral(",\"inout_id\":") + QString::number(l.inout_id)
               + QStringLiteral(",\"fee\":") + JsonText::number(l.fee)
               + QStringLiteral(",\"count\":") + JsonText::number(l.count)
               + QStringLiteral(",\"isSub\":") + JsonText::boolean(l.isSub)
               + QStringLiteral(",\"service_fix_price\":") + JsonText::number(l.service_fix_price)
               + QStringLiteral(",\"store_id\":") + QString::number(l.store_id) + QLatin1Char('}');
    }
    return out + QLatin1Char(']');
}

std::optional<QList<ListStruct>> ListStruct::decode4Production(const QString &text)
{
    QList<ListStruct> lines;
    if (text.isEmpty())
        return lines;
    JsonValue root;
    if (!parseJson(escapeInsideStrings(text), root) || root.kind() != JsonValue::Array)
        return std::nullopt;
    for (const JsonValue &item : root.items()) {
        if (item.kind() != JsonValue::Object)
            return std::nullopt;
        lines.append(fromJson4Production(item));
    }
    return lines;
}

ListStruct ListStruct::fromJson4Production(const JsonValue &object)
{
    ListStruct l;
    l.product_id = intMember(object, QStringLiteral("product_id"));
    l.sku_id = intMember(object, QStringLiteral("sku_id"));
    l.service_id = intMember(object, QStringLiteral("service_id"));
    l.inout_id = intMember(object, QStringLiteral("inout_id"));
    l.count = doubleMember(object, QStringLiteral("count"));
    l.fee = doubleMember(object, QStringLiteral("fee"));
    l.service_fix_price = doubleMember(object, QStringLiteral("service_fix_price"));
    const JsonValue *sub = member(object, QStringLiteral("isSub"));
    l.isSub = sub && (sub->kind() == JsonValue::Bool ? sub->toBool() : textOf(*sub) == QLatin1String("true"));
    l.store_id = intMember(object, QStringLiteral("store_id"));
    return l;
}
