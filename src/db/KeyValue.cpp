#include "KeyValue.h"

#include <charconv>
#include <cmath>

QString KeyValue::doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Plain decimal notation up to 1e21 as the stored texts have always used; exponent form
    // only beyond, like the shortest-form writer that produced the existing rows.
    char buf[64];
    const double a = std::fabs(d);
    std::to_chars_result r;
    if (a != 0 && (a >= 1e21 || a < 1e-6))
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    else
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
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
