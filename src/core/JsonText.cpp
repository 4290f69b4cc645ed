/*
 * Keeps JSON texts exact in two separate ways. For QJsonDocument it rewrites raw U+FEFF as an
 * escape, before reading and after writing. For JsonValue it has a reader and writer of its own:
 * parseJson runs a Parser with one shared cursor over the text and builds a tree of values, and
 * encode walks that tree, appending to one string. Numbers carry their source text from the reader
 * through the value to the writer, which prefers it to the number itself. Strings and member names
 * go out through quote, and both reader and quote replace lone surrogates.
 */
#include "JsonText.h"

#include "HexDigit.h"
#include "WellFormedText.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace JsonText {

namespace {
const char kBom[] = "\xEF\xBB\xBF";
const QByteArray kBomEscape = QByteArrayLiteral("\\ufeff");

// True when the three UTF-8 bytes of U+FEFF start at i; the size test comes first, so a mark cut
// off at the end of the array is never read past.
bool bomAt(const QByteArray &s, qsizetype i)
{
    return i + 2 < s.size() && s.at(i) == kBom[0] && s.at(i + 1) == kBom[1] && s.at(i + 2) == kBom[2];
}

// Raw U+FEFF inside strings as escapes; everything else byte for byte, so a text that was not
// valid JSON stays invalid.
QByteArray escapeInnerBoms(const QByteArray &json)
{
    // Without a mark the array is returned as it is, sharing its data instead of being scanned and
    // copied.
    if (!json.contains(kBom))
        return json;
    QByteArray out;
    // Each escape is three bytes longer than the mark it replaces, so the spare room covers five
    // marks before the array has to grow.
    out.reserve(json.size() + 16);
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        // Right after a backslash the mark stays raw. Escaping it there would give two backslashes
        // and the letters ufeff, turning an invalid escape into a valid string.
        if (inString && !escaped && bomAt(json, i)) {
            out += kBomEscape;
            // Two bytes are skipped here and the third by the loop's own step.
            i += 2;
            continue;
        }
        out += c;
        // The escaped state is tested first and lasts one byte, so an escaped quote does not end
        // the string and the second of two backslashes does not escape what follows. Bytes of
        // multi-byte UTF-8 characters are all above 0x7F and cannot be taken for a quote or a
        // backslash.
        if (escaped)
            escaped = false;
        else if (inString && c == '\\')
            escaped = true;
        else if (c == '"')
            inString = !inString;
    }
    return out;
}
} // namespace

QJsonDocument readDocument(const QByteArray &json, QJsonParseError *error)
{
    // An offset reported in error counts bytes of the rewritten text, which is three bytes further
    // on for each mark escaped before it.
    return QJsonDocument::fromJson(escapeInnerBoms(json), error);
}

QByteArray writeDocument(const QJsonDocument &doc, QJsonDocument::JsonFormat format)
{
    // The writer puts U+FEFF only inside strings, where its escape means the same.
    QByteArray bytes = doc.toJson(format);
    if (bytes.contains(kBom))
        bytes.replace(QByteArray(kBom), kBomEscape);
    return bytes;
}

namespace {

// The two-character escapes of JSON, by the character they stand for; null for any other.
const char *jsonTextShortEscape(char16_t u)
{
    static constexpr std::pair<char16_t, const char *> kEscapes[] = {{u'"', "\\\""}, {u'\\', "\\\\"}, {u'\b', "\\b"},
                                                                     {u'\f', "\\f"}, {u'\n', "\\n"},  {u'\r', "\\r"},
                                                                     {u'\t', "\\t"}};
    for (const auto &[from, escape] : kEscapes)
        if (from == u)
            return escape;
    return nullptr;
}

} // namespace

QString quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\') {
            if (const char *e = jsonTextShortEscape(u))
                out += QLatin1String(e);
            else
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            continue;
        }
        if (c.isHighSurrogate()) {
            // A full pair is copied as it is. The inner increment takes the low half too,
            // otherwise the next round would see it alone and replace it.
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
                continue;
            }
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        // Only a low half with no high half before it gets here, as pairs are consumed above.
        if (c.isLowSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

template <typename Ids>
QString jsonTextIdArray(const Ids &ids)
{
    QString out = QStringLiteral("[");
    for (const qint64 id : ids) {
        // A length above 1 means an id already follows the bracket, so the first id gets no comma
        // and an empty container gives "[]".
        if (out.size() > 1)
            out += u',';
        out += QString::number(id);
    }
    return out + u']';
}

} // namespace

QString idArray(const QList<qint64> &ids) { return jsonTextIdArray(ids); }

// A QSet has no fixed iteration order, so two texts made from the same ids can differ and are not
// fit for comparing.
QString idArray(const QSet<qint64> &ids) { return jsonTextIdArray(ids); }

QString number(double d)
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
    // Zero is kept out of the exponent branch, which its size alone would choose, and ends as
    // "0.0". Without a precision, to_chars gives the shortest digits that read back as the same
    // double: 2 gives "2" and then "2.0" below, while 1e21 gives "1e+21" and stays so.
    if (a != 0 && (a >= 1e21 || a < 1e-6))
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    else
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

} // namespace JsonText

JsonValue::JsonValue(bool b) : m_kind(Bool), m_bool(b) { }
JsonValue::JsonValue(int i) : m_kind(Int), m_int(i) { }
JsonValue::JsonValue(qint64 i) : m_kind(Int), m_int(i) { }
JsonValue::JsonValue(double d) : m_kind(Double), m_double(d) { }
JsonValue::JsonValue(const QString &s) : m_kind(String), m_string(s) { }
// Takes UTF-8. Without this overload a string literal would become a Bool, because the built-in
// conversion from pointer to bool wins over the one to QString.
JsonValue::JsonValue(const char *s) : m_kind(String), m_string(QString::fromUtf8(s)) { }

// The text is not checked against the number, and encode writes the text; the caller must pass two
// forms of the same number.
JsonValue JsonValue::number(qint64 i, const QString &text)
{
    JsonValue v(i);
    v.m_numberText = text;
    return v;
}

JsonValue JsonValue::number(double d, const QString &text)
{
    JsonValue v(d);
    v.m_numberText = text;
    return v;
}

// The list is moved behind a shared pointer, so copies of the value share it cheaply. No method
// changes it afterwards, so the sharing cannot be noticed.
JsonValue JsonValue::array(QList<JsonValue> items)
{
    JsonValue v;
    v.m_kind = Array;
    v.m_items = std::make_shared<QList<JsonValue>>(std::move(items));
    return v;
}

// Members are stored in the given order and repeated names are not looked for; the parser removes
// repeats before it calls this.
JsonValue JsonValue::object(Members members)
{
    JsonValue v;
    v.m_kind = Object;
    v.m_members = std::make_shared<Members>(std::move(members));
    return v;
}

// Any value that is not an array gives the one static empty list, so callers can loop without
// testing the kind. Otherwise the reference points into the shared list and is good only while
// some value still holds it.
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

namespace {

// A linear search in stored order, written once for both name types so that neither has to be
// turned into a QString. The pointer leads into the shared member list and must not outlive the
// values holding it.
template <typename Name>
const JsonValue *jsonTextMember(const JsonValue::Members &members, Name name)
{
    for (const auto &m : members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

} // namespace

const JsonValue *JsonValue::member(QStringView name) const { return jsonTextMember(members(), name); }

const JsonValue *JsonValue::member(QLatin1String name) const { return jsonTextMember(members(), name); }

// The kind is compared first, so the integer 2 and the decimal 2.0 are different values.
bool JsonValue::operator==(const JsonValue &o) const
{
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Null:
        return true;
    case Bool:
        return m_bool == o.m_bool;
    case Int:
        return m_int == o.m_int;
    case Double:
        // Two numbers that were read compare by text, which tells 1e400 from 1e500 although both
        // are held as infinity, and also 1.5 from 1.50. If either was made in the program, only
        // the values count.
        if (!m_numberText.isEmpty() && !o.m_numberText.isEmpty())
            return m_numberText == o.m_numberText;
        return m_double == o.m_double;
    case String:
        return m_string == o.m_string;
    case Array:
        return items() == o.items();
    case Object:
        // Order matters here: the same members in another order make a different object.
        return members() == o.members();
    }
    return false;
}

namespace {

void writeString(QString &out, const QString &s) { out += JsonText::quote(s); }

// Appends v to out and calls itself for items and members, so the whole tree is written into one
// string.
void write(QString &out, const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::Null:
        out += QLatin1String("null");
        break;
    case JsonValue::Bool:
        out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
        break;
    case JsonValue::Int:
    case JsonValue::Double:
        // The kept text goes before the finite test below: 1e400 is held as infinity and would
        // otherwise be written as null.
        if (!v.numberText().isEmpty()) {
            out += v.numberText();
            break;
        }
        if (v.kind() == JsonValue::Int) {
            out += QString::number(v.toInt());
            break;
        }
        {
            const double d = v.toDouble();
            // JSON has no NaN or infinity; null is what a reader can take.
            out += std::isfinite(d) ? JsonText::number(d) : QStringLiteral("null");
        }
        break;
    case JsonValue::String:
        writeString(out, v.toString());
        break;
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

// A recursive descent parser in which each step starts at the cursor i and leaves it just past
// what it read. A false result ends the whole parse: the cursor and the output value may then be
// half changed, so neither is to be used again.
class Parser
{
public:
    explicit Parser(const QString &t) : s(t) { }

    bool parseDocument(JsonValue &out)
    {
        skipWs();
        if (!parseValue(out, 0))
            return false;
        skipWs();
        // Anything but blanks after the value makes the text invalid, as in "1 2".
        return i == s.size();
    }

private:
    // Only a reference, so the text must outlive the parser.
    const QString &s;
    qsizetype i = 0;

    void skipWs()
    {
        // Just the four blanks JSON allows; other Unicode spaces end the run and are then refused
        // as a value or a mark.
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
                ++i;
            else
                break;
        }
    }

    // Moves the cursor only on a full match. Letters that follow, as in "nullx", are refused by
    // whoever reads on after the value.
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
        // The outermost value has depth 0 and each array or object adds one. The limit bounds the
        // recursion, and with it the stack that a deeply nested text can use.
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
            // The value is set before the word is checked, which is harmless because the output
            // counts for nothing when the result is false.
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

    // Past the opening mark of an array or an object: true when `close` follows at once.
    bool closesAtOnce(char16_t close)
    {
        // When the list is not empty, the cursor is left on its first item.
        ++i;
        skipWs();
        if (i < s.size() && s[i] == close) {
            ++i;
            return true;
        }
        return false;
    }

    // After an item of an array or an object: a comma goes on to the next item, `close` ends
    // the list; anything else is no JSON.
    enum class AfterItem { Next, Closed, Bad };
    AfterItem afterItem(char16_t close)
    {
        skipWs();
        if (i >= s.size())
            return AfterItem::Bad;
        if (s[i] == u',') {
            ++i;
            return AfterItem::Next;
        }
        if (s[i] == close) {
            ++i;
            return AfterItem::Closed;
        }
        return AfterItem::Bad;
    }

    bool parseObject(JsonValue &out, int depth)
    {
        JsonValue::Members members;
        if (closesAtOnce(u'}')) {
            out = JsonValue::object(members);
            return true;
        }
        while (true) {
            skipWs();
            // This also refuses a comma before the closing brace, since a name must follow each
            // comma.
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
            // Names are compared after their escapes are resolved. {"a":1,"b":2,"a":3} becomes
            // {"a":3,"b":2}, so member, which stops at the first match, finds the later value.
            for (auto &m : members) {
                if (m.first == key) {
                    m.second = v;
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                members.append({key, v});
            const AfterItem next = afterItem(u'}');
            if (next == AfterItem::Bad)
                return false;
            if (next == AfterItem::Closed) {
                out = JsonValue::object(std::move(members));
                return true;
            }
        }
    }

    bool parseArray(JsonValue &out, int depth)
    {
        QList<JsonValue> items;
        if (closesAtOnce(u']')) {
            out = JsonValue::array(items);
            return true;
        }
        while (true) {
            skipWs();
            JsonValue v;
            // After a comma a value has to follow: in "[1,]" the bracket reaches parseNumber,
            // which refuses it.
            if (!parseValue(v, depth + 1))
                return false;
            items.append(v);
            const AfterItem next = afterItem(u']');
            if (next == AfterItem::Bad)
                return false;
            if (next == AfterItem::Closed) {
                out = JsonValue::array(std::move(items));
                return true;
            }
        }
    }

    // Exactly four hex digits: no sign, no "0x", no blanks.
    bool hex4(char16_t &u)
    {
        // The cursor moves only once all four digits are good. Each digit shifts the earlier ones
        // by 16, so 00e9 runs through 0, 0, 14 and 233; the largest, ffff, still fits the 16 bits.
        if (i + 4 > s.size())
            return false;
        u = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hexDigitValue(s[i + k].unicode());
            if (d < 0)
                return false;
            u = char16_t(u * 16 + d);
        }
        i += 4;
        return true;
    }

    // After "\\u": one escaped code unit, or an escaped surrogate pair. Half a pair, escaped or
    // not, reads as U+FFFD, so no text taken from JSON holds a lone surrogate.
    bool unicodeEscape(QString &out)
    {
        char16_t u = 0;
        if (!hex4(u))
            return false;
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i] == u'\\' && s[i + 1] == u'u') {
            const qsizetype at = i;
            i += 2;
            char16_t low = 0;
            if (!hex4(low))
                return false;
            if (QChar::isLowSurrogate(low)) {
                out += QChar(u);
                out += QChar(low);
                return true;
            }
            i = at; // the second escape is read on its own
            out += QChar(QChar::ReplacementCharacter);
            return true;
        }
        // Replacing an escaped half at once also keeps it from joining a raw half that stands next
        // to it in the text.
        out += QChar::isSurrogate(u) ? QChar(QChar::ReplacementCharacter) : QChar(u);
        return true;
    }

    bool parseString(QString &out)
    {
        // Only the part appended by this call is tested and repaired; whatever out held before
        // stays untouched.
        const qsizetype from = out.size();
        if (!parseStringRaw(out))
            return false;
        // Raw lone surrogates in the text given.
        if (!WellFormedText::isWellFormed(QStringView(out).mid(from)))
            out = out.left(from) + WellFormedText::repaired(QStringView(out).mid(from));
        return true;
    }

    // Expects the cursor on the opening quote, which both parseValue and parseObject have tested,
    // and on success leaves it past the closing one.
    bool parseStringRaw(QString &out)
    {
        ++i; // opening quote
        while (i < s.size()) {
            const QChar c = s[i++];
            if (c == u'"')
                return true;
            // Control characters must be escaped in JSON, so a raw line break or tab inside a
            // string is an error.
            if (c.unicode() < 0x20)
                return false;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (i < s.size() && s[i] == u'u') {
                ++i;
                if (!unicodeEscape(out))
                    return false;
                continue;
            }
            // The text ended right after a backslash.
            if (i >= s.size())
                return false;
            const QChar e = s[i++];
            switch (e.unicode()) {
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            case '/':
                out += u'/';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool parseNumber(JsonValue &out)
    {
        const qsizetype start = i;
        if (i < s.size() && s[i] == u'-')
            ++i;
        // isDigit also accepts digits of other scripts, such as Persian ones; the second test
        // leaves only ASCII.
        if (i >= s.size() || !s[i].isDigit() || s[i].unicode() > 127)
            return false;
        // A leading zero stands alone. In "012" the number ends after the 0, and the caller then
        // refuses the 1.
        if (s[i] == u'0')
            ++i;
        else
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
                ++i;
        bool isDouble = false;
        if (i < s.size() && s[i] == u'.') {
            isDouble = true;
            ++i;
            // At least one digit must follow the point, so "1." is no number; the exponent below
            // has the same rule, with or without a sign.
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
        // The number keeps its text, so a merge writes it back exactly: integers beyond 64 bits
        // and numbers beyond a double's range are not rounded or turned into null.
        const QString text = s.mid(start, i - start);
        // An integer outside 64 bits, such as 9223372036854775808, fails here and goes on as a
        // Double that still carries its exact digits.
        if (!isDouble) {
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            if (ok) {
                out = JsonValue::number(v, text);
                return true;
            }
        }
        // The text is a number by now. One too large for a double reads as infinity, one too
        // small as zero of its sign, not as a broken text that would take every other value of
        // the document with it; either way it keeps its text and is written back as it came.
        double d = text.toDouble();
        // Sets the sign of a zero from the text, so "-1e-400" becomes -0.0.
        if (d == 0)
            d = std::copysign(0.0, text.startsWith(u'-') ? -1.0 : 1.0);
        out = JsonValue::number(d, text);
        return true;
    }
};

} // namespace

// Blanks between the parts of a parsed text are not kept, and strings are escaped afresh: an
// escaped slash comes back as a plain one.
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
    // Assigned only after the whole text was accepted, so on failure the caller's value stays as
    // it was.
    out = v;
    return true;
}
