/*
 * Gives column values their text and JSON forms and looks pairs up by name. The text form goes
 * through textOf, which hands decimal numbers to doubleText; the lookups are linear and return the
 * first match.
 */
#include "KeyValue.h"

#include "core/JsonText.h"
#include "db/DbError.h"

#include <charconv>
#include <cmath>

QString KeyValue::doubleText(double d)
{
    // A stored amount is read back by every parser of the program: never "Infinity", "NaN" or
    // an exponent, which some of them read as 0 or as another number.
    if (!std::isfinite(d))
        throw DbError(DbError::NotFinite, QStringLiteral("a number that is not finite cannot be stored"));
    const double a = std::fabs(d);
    // Zero is left out because it is below 1e-6 yet needs no long form.
    if (a != 0 && (a >= 1e21 || a < 1e-6)) {
        // Large enough for any finite double in fixed form: the largest has 309 digits, and the
        // smallest need well over 300 places after the point.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        QString s = QString::fromLatin1(buf, int(r.ptr - buf));
        // Whole numbers get a decimal mark, so 1e21 ends in "000.0".
        if (!s.contains(QLatin1Char('.')))
            s += QStringLiteral(".0");
        return s;
    }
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
    // An array of small objects keeps the order of the pairs and any repeated name, which one
    // object could not.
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
