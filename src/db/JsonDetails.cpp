#include "db/JsonDetails.h"

#include <charconv>
#include <cmath>

JsonValue::JsonValue(bool b) : m_kind(Bool), m_bool(b) {}
JsonValue::JsonValue(int i) : m_kind(Int), m_int(i) {}
JsonValue::JsonValue(qint64 i) : m_kind(Int), m_int(i) {}
JsonValue::JsonValue(double d) : m_kind(Double), m_double(d) {}
JsonValue::JsonValue(const QString &s) : m_kind(String), m_string(s) {}
JsonValue::JsonValue(const char *s) : m_kind(String), m_string(QString::fromUtf8(s)) {}

JsonValue JsonValue::array(QList<JsonValue> items)
{
    JsonValue v;
    v.m_kind = Array;
    v.m_items = std::make_shared<QList<JsonValue>>(std::move(items));
    return v;
}

JsonValue JsonValue::object(Members members)
{
    JsonValue v;
    v.m_kind = Object;
    v.m_members = std::make_shared<Members>(std::move(members));
    return v;
}

const QList<JsonValue> &JsonValue::items() const
{
    static const QList<JsonValue> none;
    return m_items ? *m_items : none;
}

const JsonValue::Members &JsonValue::members() const
{
    static const Members none;
    return m_members ? *m_members : none;
}

bool JsonValue::operator==(const JsonValue &o) const
{
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Null: return true;
    case Bool: return m_bool == o.m_bool;
    case Int: return m_int == o.m_int;
    case Double: return m_double == o.m_double;
    case String: return m_string == o.m_string;
    case Array: return items() == o.items();
    case Object: return members() == o.members();
    }
    return false;
}

namespace {

void writeString(QString &out, const QString &s)
{
    out += QLatin1Char('"');
    for (QChar c : s) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

void write(QString &out, const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::Null: out += QLatin1String("null"); break;
    case JsonValue::Bool: out += v.toBool() ? QLatin1String("true") : QLatin1String("false"); break;
    case JsonValue::Int: out += QString::number(v.toInt()); break;
    case JsonValue::Double: {
        const double d = v.toDouble();
        // JSON has no NaN or infinity; null is what a reader can take.
        out += std::isfinite(d) ? JsonDetails::doubleText(d) : QStringLiteral("null");
        break;
    }
    case JsonValue::String: writeString(out, v.toString()); break;
    case JsonValue::Array: {
        out += QLatin1Char('[');
        bool first = true;
        for (const JsonValue &item : v.items()) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            write(out, item);
        }
        out += QLatin1Char(']');
        break;
    }
    case JsonValue::Object: {
        out += QLatin1Char('{');
        bool first = true;
        for (const auto &m : v.members()) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            writeString(out, m.first);
            out += QLatin1Char(':');
            write(out, m.second);
        }
        out += QLatin1Char('}');
        break;
    }
    }
}

class Parser
{
public:
    explicit Parser(const QString &t) : s(t) {}

    bool parseDocument(JsonValue &out)
    {
        skipWs();
        if (!parseValue(out, 0))
            return false;
        skipWs();
        return i == s.size();
    }

private:
    const QString &s;
    qsizetype i = 0;

    void skipWs()
    {
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
                ++i;
            else
                break;
        }
    }

    bool literal(const char *word)
    {
        const QLatin1String w(word);
        if (s.mid(i, w.size()) != w)
            return false;
        i += w.size();
        return true;
    }

    bool parseValue(JsonValue &out, int depth)
    {
        if (depth > 512 || i >= s.size())
            return false;
        const QChar c = s[i];
        if (c == u'{')
            return parseObject(out, depth);
        if (c == u'[')
            return parseArray(out, depth);
        if (c == u'"') {
            QString str;
            if (!parseString(str))
                return false;
            out = JsonValue(str);
            return true;
        }
        if (c == u't') {
            out = JsonValue(true);
            return literal("true");
        }
        if (c == u'f') {
            out = JsonValue(false);
            return literal("false");
        }
        if (c == u'n') {
            out = JsonValue();
            return literal("null");
        }
        return parseNumber(out);
    }

    bool parseObject(JsonValue &out, int depth)
    {
        ++i;
        JsonValue::Members members;
        skipWs();
        if (i < s.size() && s[i] == u'}') {
            ++i;
            out = JsonValue::object(members);
            return true;
        }
        while (true) {
            skipWs();
            if (i >= s.size() || s[i] != u'"')
                return false;
            QString key;
            if (!parseString(key))
                return false;
            skipWs();
            if (i >= s.size() || s[i] != u':')
                return false;
            ++i;
            skipWs();
            JsonValue v;
            if (!parseValue(v, depth + 1))
                return false;
            // A repeated key keeps its first place and takes the later value.
            bool replaced = false;
            for (auto &m : members) {
                if (m.first == key) {
                    m.second = v;
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                members.append({key, v});
            skipWs();
            if (i >= s.size())
                return false;
            if (s[i] == u',') {
                ++i;
                continue;
            }
            if (s[i] == u'}') {
                ++i;
                out = JsonValue::object(std::move(members));
                return true;
            }
            return false;
        }
    }

    bool parseArray(JsonValue &out, int depth)
    {
        ++i;
        QList<JsonValue> items;
        skipWs();
        if (i < s.size() && s[i] == u']') {
            ++i;
            out = JsonValue::array(items);
            return true;
        }
        while (true) {
            skipWs();
            JsonValue v;
            if (!parseValue(v, depth + 1))
                return false;
            items.append(v);
            skipWs();
            if (i >= s.size())
                return false;
            if (s[i] == u',') {
                ++i;
                continue;
            }
            if (s[i] == u']') {
                ++i;
                out = JsonValue::array(std::move(items));
                return true;
            }
            return false;
        }
    }

    bool hex4(ushort &u)
    {
        if (i + 4 > s.size())
            return false;
        bool ok = false;
        u = s.mid(i, 4).toUShort(&ok, 16);
        i += 4;
        return ok;
    }

    bool parseString(QString &out)
    {
        ++i; // opening quote
        while (i < s.size()) {
            const QChar c = s[i++];
            if (c == u'"')
                return true;
            if (c.unicode() < 0x20)
                return false;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (i >= s.size())
                return false;
            const QChar e = s[i++];
            switch (e.unicode()) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                ushort u = 0;
                if (!hex4(u))
                    return false;
                out += QChar(u);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    bool parseNumber(JsonValue &out)
    {
        const qsizetype start = i;
        if (i < s.size() && s[i] == u'-')
            ++i;
        if (i >= s.size() || !s[i].isDigit() || s[i].unicode() > 127)
            return false;
        if (s[i] == u'0')
            ++i;
        else
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
                ++i;
        bool isDouble = false;
        if (i < s.size() && s[i] == u'.') {
            isDouble = true;
            ++i;
            if (i >= s.size() || !(s[i] >= u'0' && s[i] <= u'9'))
                return false;
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
                ++i;
        }
        if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
            isDouble = true;
            ++i;
            if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
                ++i;
            if (i >= s.size() || !(s[i] >= u'0' && s[i] <= u'9'))
                return false;
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
                ++i;
        }
        const QString text = s.mid(start, i - start);
        if (!isDouble) {
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            if (ok) {
                out = JsonValue(v);
                return true;
            }
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok && !std::isinf(d))
            return false;
        out = JsonValue(d);
        return true;
    }
};

// The text a value shows when a caller wants it as text.
QString textForm(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::Null: return QString();
    case JsonValue::String: return v.toString();
    default: return v.encode();
    }
}

} // namespace

QString JsonValue::encode() const
{
    QString out;
    write(out, *this);
    return out;
}

bool parseJson(const QString &text, JsonValue &out)
{
    Parser p(text);
    JsonValue v;
    if (!p.parseDocument(v))
        return false;
    out = v;
    return true;
}

namespace JsonDetails {

Map::Map(std::initializer_list<QPair<QString, JsonValue>> members)
{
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
    m_members.append({key, value});
}

void Map::remove(const QString &key)
{
    m_members.removeIf([&](const QPair<QString, JsonValue> &m) { return m.first == key; });
}

QString Map::encode() const
{
    return JsonValue::object(m_members).encode();
}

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
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
            return def;
        return qint64(d);
    }
    const QString t = textForm(v).trimmed();
    // Only an optional sign and decimal digits: "2.5" and "7.0" are not integers.
    qsizetype k = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    if (k >= t.size())
        return def;
    for (qsizetype j = k; j < t.size(); ++j)
        if (!(t[j] >= u'0' && t[j] <= u'9'))
            return def;
    bool ok = false;
    const qint64 r = t.toLongLong(&ok);
    return ok ? r : def;
}

template <>
int extract<int>(const Map &map, const QString &key, int def)
{
    const qint64 v = extract<qint64>(map, key, qint64(def));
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
    case JsonValue::Bool: return v.toBool();
    case JsonValue::Int:
    case JsonValue::Double:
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
    default: return def;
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
        if (c.second.isNull())
            map.remove(c.first);
        else
            map.set(c.first, c.second);
    }
    return map.encode();
}

QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buf[64];
    const double a = std::fabs(d);
    std::to_chars_result r;
    if (a >= 1e-6 && a < 1e21)
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    QString out = QString::fromLatin1(buf, int(r.ptr - buf));
    if (a >= 1e-6 && a < 1e21) {
        if (!out.contains(u'.'))
            out += QLatin1String(".0");
        return out;
    }
    // Exponent form as "1e+21" / "1.5e-7": no leading zeros in the exponent.
    const qsizetype e = out.indexOf(u'e');
    QString mant = out.left(e);
    QString exp = out.mid(e + 1);
    QChar sign = u'+';
    if (exp.startsWith(u'-') || exp.startsWith(u'+')) {
        sign = exp[0];
        exp = exp.mid(1);
    }
    while (exp.size() > 1 && exp.startsWith(u'0'))
        exp = exp.mid(1);
    return mant + u'e' + sign + exp;
}

} // namespace JsonDetails
