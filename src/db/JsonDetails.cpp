/*
 * Turns the text of a JSON object into an ordered list of key/value pairs, converts single values
 * to C++ types, and writes the list back as JSON. Text enters through read, which fills a Map;
 * each extract looks its key up there and falls back to the caller's default when the value does
 * not convert. The merge function runs the full circle of read, change and encode.
 */
#include "db/JsonDetails.h"

#include <cmath>

namespace JsonDetails {

QString textForm(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::Null:
        return QString();
    case JsonValue::String:
        return v.toString();
    default:
        return v.encode();
    }
}

std::optional<QString> scalarText(const JsonValue &v, const QString &yes, const QString &no)
{
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Int:
    case JsonValue::Double:
        // The number's own text goes first, because a trip through double could change how it
        // looks.
        if (!v.numberText().isEmpty())
            return v.numberText();
        return v.kind() == JsonValue::Int ? QString::number(v.toInt()) : JsonText::number(v.toDouble());
    case JsonValue::Bool:
        return v.toBool() ? yes : no;
    default:
        return std::nullopt;
    }
}

Map::Map(std::initializer_list<QPair<QString, JsonValue>> members)
{
    // Going through set keeps keys unique: a, b, a with the values 1, 2, 3 ends as a = 3, b = 2.
    for (const auto &m : members)
        set(m.first, m.second);
}

bool Map::contains(const QString &key) const
{
    for (const auto &m : m_members)
        if (m.first == key)
            return true;
    return false;
}

JsonValue Map::value(const QString &key) const
{
    for (const auto &m : m_members)
        if (m.first == key)
            return m.second;
    // A missing key and a key stored as null look the same here; contains tells them apart.
    return JsonValue();
}

void Map::set(const QString &key, const JsonValue &value)
{
    for (auto &m : m_members) {
        if (m.first == key) {
            m.second = value;
            return;
        }
    }
    // Reached only when no member has the key, so a Map never holds a key twice.
    m_members.append({key, value});
}

void Map::remove(const QString &key)
{
    m_members.removeIf([&](const QPair<QString, JsonValue> &m) { return m.first == key; });
}

QString Map::encode() const { return JsonValue::object(m_members).encode(); }

Map read(const QString &text)
{
    Map map;
    if (text.trimmed().isEmpty())
        return map;
    JsonValue v;
    if (!parseJson(text, v) || v.kind() != JsonValue::Object)
        return map;
    for (const auto &m : v.members())
        map.set(m.first, m.second);
    return map;
}

template <>
qint64 extract<qint64>(const Map &map, const QString &key, qint64 def)
{
    const JsonValue v = map.value(key);
    if (v.kind() == JsonValue::Int)
        return v.toInt();
    if (v.kind() == JsonValue::Double) {
        const double d = std::trunc(v.toDouble());
        // The range is tested before the cast, since casting a double that does not fit is
        // undefined. The limit is 2^63, one above the largest qint64, hence >= at the top, while
        // -2^63 itself still fits. A value of -2.9 was already cut to -2.
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
            return def;
        return qint64(d);
    }
    const QString t = textForm(v).trimmed();
    // Only an optional sign and decimal digits: "2.5" and "7.0" are not integers.
    qsizetype k = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    // Ends the search for empty text, which a null or missing value gives, and for a sign alone.
    if (k >= t.size())
        return def;
    for (qsizetype j = k; j < t.size(); ++j)
        if (!(t[j] >= u'0' && t[j] <= u'9'))
            return def;
    bool ok = false;
    const qint64 r = t.toLongLong(&ok);
    // Digits can still overflow: 9223372036854775808 fails here and gives def.
    return ok ? r : def;
}

template <>
int extract<int>(const Map &map, const QString &key, int def)
{
    const qint64 v = extract<qint64>(map, key, qint64(def));
    // A value such as 3000000000 fits qint64 but not int, so it gives def instead of being cut.
    return (v > INT_MAX || v < INT_MIN) ? def : int(v);
}

template <>
double extract<double>(const Map &map, const QString &key, double def)
{
    const JsonValue v = map.value(key);
    if (v.isNumber())
        return v.toDouble();
    const QString t = textForm(v).trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? d : def;
}

template <>
bool extract<bool>(const Map &map, const QString &key, bool def)
{
    const JsonValue v = map.value(key);
    switch (v.kind()) {
    case JsonValue::Bool:
        return v.toBool();
    case JsonValue::Int:
    case JsonValue::Double:
        // Only exactly 1 and 0 count as booleans; 2 or 0.5 gives def.
        if (v.toDouble() == 1)
            return true;
        if (v.toDouble() == 0)
            return false;
        return def;
    case JsonValue::String:
        if (v.toString() == QLatin1String("1"))
            return true;
        if (v.toString() == QLatin1String("0"))
            return false;
        return def;
    default:
        return def;
    }
}

template <>
QString extract<QString>(const Map &map, const QString &key, QString def)
{
    const JsonValue v = map.value(key);
    if (v.isNull())
        return def;
    return textForm(v);
}

QString merge(const QString &text, const Map &changes)
{
    Map map = read(text);
    for (const auto &c : changes.members()) {
        // With {"a":1,"b":2}, the changes a = null and c = 3 give {"b":2,"c":3}.
        if (c.second.isNull())
            map.remove(c.first);
        else
            map.set(c.first, c.second);
    }
    return map.encode();
}

} // namespace JsonDetails
