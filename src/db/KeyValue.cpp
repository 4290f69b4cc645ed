#include "KeyValue.h"

#include "core/JsonText.h"

#include <charconv>
#include <cmath>

QString KeyValue::doubleText(double d)
{
    return JsonText::number(d);
}

QString KeyValue::textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QJsonObject KeyValue::toJson() const
{
    QJsonObject o;
    o.insert(name, QJsonValue::fromVariant(value));
    return o;
}

QJsonArray KeyValue::toJson(const QList<KeyValue> &pairs)
{
    QJsonArray a;
    for (const KeyValue &kv : pairs)
        a.append(kv.toJson());
    return a;
}

bool KeyValue::isArrayHaveKey(const QList<KeyValue> &pairs, const QString &name)
{
    return find(pairs, name) != nullptr;
}

KeyValue *KeyValue::find(QList<KeyValue> &pairs, const QString &name)
{
    for (KeyValue &kv : pairs)
        if (kv.name == name)
            return &kv;
    return nullptr;
}

const KeyValue *KeyValue::find(const QList<KeyValue> &pairs, const QString &name)
{
    for (const KeyValue &kv : pairs)
        if (kv.name == name)
            return &kv;
    return nullptr;
}
